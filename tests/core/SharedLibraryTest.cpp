// The libraries the game loads when first needed are named by the file the loader found,
// and one that cannot be loaded by its name and the package that has it.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/SharedLibrary.h"

namespace {

using core::SharedLibrary;

TEST(SharedLibrary, ALoadedLibraryIsNamedByTheFileTheLoaderFound) {
    std::string error;
    void* zlib = SharedLibrary::Open("libz.so.1", "zlib1g", error);
    ASSERT_NE(zlib, nullptr) << error;
    const std::string path = SharedLibrary::PathOf(zlib, "libz.so.1");
    EXPECT_EQ(path.front(), '/') << path;
    EXPECT_NE(path.find("libz.so.1"), std::string::npos) << path;

    int (*missingCall)() = nullptr;
    std::string missing;
    EXPECT_FALSE(SharedLibrary::Find(zlib, "no_such_call_in_zlib", missingCall, missing));
    EXPECT_EQ(missing, "no_such_call_in_zlib");
}

TEST(SharedLibrary, OneThatCannotBeLoadedIsNamedWithItsPackage) {
    std::string error;
    EXPECT_EQ(SharedLibrary::Open("liborderup-absent.so.9", "orderup-absent", error), nullptr);
    EXPECT_NE(error.find("cannot load liborderup-absent.so.9"), std::string::npos) << error;
    EXPECT_NE(error.find("install orderup-absent"), std::string::npos) << error;
    EXPECT_EQ(SharedLibrary::PathOf(nullptr, "liborderup-absent.so.9"), "liborderup-absent.so.9");
}

}  // namespace
