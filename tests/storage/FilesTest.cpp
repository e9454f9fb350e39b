#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/storage/Files.h"
#include "storage/StorageTestSupport.h"

namespace storage {
namespace {

using storage_test::FileSizeLimit;
using storage_test::ReadFile;
using storage_test::TempFolder;
using storage_test::WriteFile;

TEST(FilesPathJoin, JoinsWithExactlyOneSeparator) {
    struct Case {
        std::string a, b, joined;
    };
    const Case cases[] = {
        {"data", "levels.json", "data/levels.json"},
        {"data/", "levels.json", "data/levels.json"},
        {"/", "levels.json", "/levels.json"},
        {"", "levels.json", "levels.json"},
        {"data", "", "data"},
        {"data", "/abs/levels.json", "/abs/levels.json"},
        {"a/b", "c/d", "a/b/c/d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Files::PathJoin(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(FilesReadText, ReadsEveryByte) {
    TempFolder folder;
    const std::string bytes =
        std::string("line one\r\nzero \0 byte, caf\xc3\xa9\n", 30) + std::string(40000, 'x');
    WriteFile(folder.File("f.txt"), bytes);
    std::string out, error;
    ASSERT_TRUE(Files::ReadText(folder.File("f.txt"), out, error)) << error;
    EXPECT_EQ(out, bytes);
}

TEST(FilesReadText, FailureNamesThePathAndKeepsOut) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("dir"));
    for (const std::string& path : {folder.File("missing.json"), folder.File("dir")}) {
        std::string out = "before", error;
        EXPECT_FALSE(Files::ReadText(path, out, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(out, "before");
    }
}

TEST(FilesWriteTextAtomic, CreatesAndReplacesWholeContent) {
    TempFolder folder;
    const std::string path = folder.File("levels.json");
    std::string error;
    ASSERT_TRUE(Files::WriteTextAtomic(path, "a much longer first content", error)) << error;
    EXPECT_EQ(ReadFile(path), "a much longer first content");
    ASSERT_TRUE(Files::WriteTextAtomic(path, "short", error)) << error;
    EXPECT_EQ(ReadFile(path), "short");
    ASSERT_TRUE(Files::WriteTextAtomic(path, "", error)) << error;
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"levels.json"});
}

// Every way a write can fail must leave the folder exactly as it was: the old target
// content in place and no temporary file behind. Each failure here stops root as well.
TEST(FilesWriteTextAtomic, FailureLeavesTargetAndFolderUntouched) {
    struct Case {
        const char* name;
        std::function<std::string(TempFolder&)> prepare;  // returns the path to write
        std::function<void()> during = [] {};
    };
    const std::string text(120, 'j');
    const Case cases[] = {
        {"folder does not exist", [](TempFolder& f) { return f.File("missing/levels.json"); }},
        {"parent is a regular file",
         [](TempFolder& f) {
             WriteFile(f.File("plain"), "x");
             return f.File("plain/levels.json");
         }},
        // Fails only at the rename, after the temporary file was written and synced.
        {"target is a folder",
         [](TempFolder& f) {
             std::filesystem::create_directory(f.File("levels.json"));
             WriteFile(f.File("levels.json/inside"), "kept");
             return f.File("levels.json");
         }},
        {"name too long", [](TempFolder& f) { return f.File(std::string(300, 'n')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteFile(folder.File("other.json"), "old");
        const std::string path = c.prepare(folder);
        const auto before = folder.Names();
        std::string error;
        EXPECT_FALSE(Files::WriteTextAtomic(path, text, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(folder.Names(), before);
        EXPECT_EQ(ReadFile(folder.File("other.json")), "old");
    }
}

TEST(FilesWriteTextAtomic, FullDiskKeepsOldContent) {
    TempFolder folder;
    const std::string path = folder.File("levels.json");
    WriteFile(path, "old content");
    std::string error;
    bool written;
    {
        FileSizeLimit full(0);
        written = Files::WriteTextAtomic(path, std::string(120, 'n'), error);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(ReadFile(path), "old content");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"levels.json"});
}

TEST(FilesMoveAside, NeverOverwritesAnEarlierCopy) {
    TempFolder folder;
    const std::string path = folder.File("prefs.sqlite3");
    std::string error;

    WriteFile(path, "first");
    const std::string first = Files::MoveAside(path, ".corrupt-100", error);
    EXPECT_EQ(first, path + ".corrupt-100") << error;

    WriteFile(path, "second");
    const std::string second = Files::MoveAside(path, ".corrupt-100", error);
    EXPECT_EQ(second, path + ".corrupt-100.1") << error;

    EXPECT_FALSE(Files::Exists(path));
    EXPECT_EQ(ReadFile(first), "first");
    EXPECT_EQ(ReadFile(second), "second");
}

TEST(FilesMoveAside, MissingFileGivesEmptyPathAndError) {
    TempFolder folder;
    std::string error;
    EXPECT_EQ(Files::MoveAside(folder.File("none"), ".old", error), "");
    EXPECT_NE(error.find(folder.File("none")), std::string::npos) << error;
}

TEST(FilesEnsureWritableFolder, CreatesParentsAndLeavesNoProbe) {
    TempFolder folder;
    const std::string nested = folder.File("a/b/c");
    std::string error;
    ASSERT_TRUE(Files::EnsureWritableFolder(nested, error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(std::filesystem::is_empty(nested));
    // An existing folder is fine too.
    EXPECT_TRUE(Files::EnsureWritableFolder(nested, error)) << error;
}

TEST(FilesEnsureWritableFolder, RejectsWhatCannotHoldFiles) {
    TempFolder folder;
    WriteFile(folder.File("plain"), "x");
    for (const std::string& path :
         {folder.File("plain"), folder.File("plain/sub"), std::string("/proc/orderup")}) {
        std::string error;
        EXPECT_FALSE(Files::EnsureWritableFolder(path, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(Files::EnsureWritableFolder("", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace storage
