#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "storage/StorageTestSupport.h"

namespace {

using core::Log;
using core::LogFileLimits;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The file stays attached to the log only for the test's own lines.
struct LogFile {
    explicit LogFile(const std::string& path, LogFileLimits limits = {}) {
        Log::SetFile(path, limits);
    }
    ~LogFile() { Log::SetFile(""); }
};

TEST(LogFile, AWarningPutsItselfAndEverythingBeforeItOnDiskAtOnce) {
    storage_test::TempFolder folder;
    LogFile file(folder.File("orderup.log"));
    Log::Info("the level starts");
    Log::Warning("the save file was kept aside");
    // Read while the log still holds the file open: only what was flushed is there.
    const std::string text = Read(folder.File("orderup.log"));
    EXPECT_NE(text.find("[info] the level starts"), std::string::npos) << text;
    EXPECT_NE(text.find("[warning] the save file was kept aside"), std::string::npos) << text;
}

TEST(LogFile, AFullFileIsSetAsideAndOnlyTheNewestAreKept) {
    storage_test::TempFolder folder;
    const std::string line(100, 'x');
    {
        LogFile file(folder.File("orderup.log"), {.maxBytes = 2000, .keptFiles = 2});
        for (int i = 0; i < 200; ++i) Log::Info(std::to_string(i) + " " + line);
        Log::Warning("the last line");
    }
    const auto names = folder.Names();
    EXPECT_EQ(names, (std::set<std::string>{"orderup.log", "orderup.1.log", "orderup.2.log"}));
    for (const auto& name : names)
        EXPECT_LE(std::filesystem::file_size(folder.File(name)), 2000u) << name;
    EXPECT_NE(Read(folder.File("orderup.log")).find("the last line"), std::string::npos);
    // The oldest lines went with the files beyond the two kept.
    for (const auto& name : names)
        EXPECT_EQ(Read(folder.File(name)).find("] 0 x"), std::string::npos) << name;
}

TEST(LogFile, ANewRunAppendsToTheFileOfTheLastOne) {
    storage_test::TempFolder folder;
    {
        LogFile file(folder.File("orderup.log"));
        Log::Warning("first run");
    }
    {
        LogFile file(folder.File("orderup.log"));
        Log::Warning("second run");
    }
    const std::string text = Read(folder.File("orderup.log"));
    EXPECT_NE(text.find("first run"), std::string::npos);
    EXPECT_NE(text.find("second run"), std::string::npos);
}

// Other threads log (the HTTP worker, the once-a-second flusher) while the game attaches
// and detaches its file: every line reaches exactly one of the files, and nothing races.
TEST(LogFile, SwitchingTheFileWhileAnotherThreadLogsLosesNoLine) {
    storage_test::TempFolder folder;
    constexpr int kLines = 2000;
    Log::SetConsole(false);
    Log::SetFile(folder.File("a.log"));
    std::thread writer([] {
        for (int i = 0; i < kLines; ++i) Log::Info("line " + std::to_string(i));
    });
    for (int i = 0; i < 50; ++i) Log::SetFile(folder.File(i % 2 ? "a.log" : "b.log"));
    writer.join();
    Log::SetFile("");
    Log::SetConsole(true);
    const std::string both = Read(folder.File("a.log")) + Read(folder.File("b.log"));
    for (int i = 0; i < kLines; ++i)
        ASSERT_NE(both.find("] line " + std::to_string(i) + "\n"), std::string::npos) << i;
}

// Something else where the log file goes: opening a FIFO for writing used to wait for a
// reader that never comes, and a folder stopped the game with an unexpected error.
TEST(LogFile, APathThatHoldsNoFileIsRefusedNamingItAndTheLogGoesOnWithoutAFile) {
    storage_test::TempFolder folder;
    const std::string fifo = folder.File("fifo.log"), dir = folder.File("folder.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directory(dir);
    for (const std::string& path : {fifo, dir}) {
        std::string error;
        EXPECT_FALSE(Log::SetFile(path, {}, &error)) << path;
        EXPECT_EQ(error, "log file " + path + ": not a regular file");
        Log::Warning("a line for nobody's file");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
