/*
 * Runs the file helpers and the folder lock against real files, FIFOs, pipes, links and folders,
 * mostly inside a temporary folder made anew for the test or the case. The calls report failure
 * through their return value and fill an error text, which the tests search for the path
 * concerned. Failures are then checked for side effects: the output string keeps its old value,
 * the old file content stays and no extra name appears in the folder. The helpers share one naming
 * scheme, since temporary files that an interrupted atomic write could leave are what the stale
 * cleanup looks for. A folder lock lasts as long as the object that Acquire returns, so the tests
 * keep or reset that object to decide who holds the folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/storage/Files.h"
#include "platform/storage/FolderLock.h"
#include "storage/StorageTestSupport.h"

namespace storage {
namespace {

using storage_test::FileSizeLimit;
using storage_test::ReadFile;
using storage_test::TempFolder;
using storage_test::WriteFile;

// A separator already at the end of the first part is reused, so "data/" and "levels.json" give
// one slash, not two. An absolute second part replaces the first altogether: "data" with
// "/abs/levels.json" gives "/abs/levels.json".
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
    // The explicit length is needed because a string built from the bare literal would stop at the
    // embedded zero. 30 takes the 29 written bytes and the literal's closing zero, so the file
    // holds 40030 bytes. The carriage return and the two-byte letter would show up any newline or
    // character conversion.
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
    // The two paths fail in different ways: the first cannot be opened at all, while a folder can
    // be opened for reading on Linux and gives its error only later.
    for (const std::string& path : {folder.File("missing.json"), folder.File("dir")}) {
        // The text set beforehand tells an untouched output from one that was cleared or partly
        // filled before the failure.
        std::string out = "before", error;
        EXPECT_FALSE(Files::ReadText(path, out, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(out, "before");
    }
}

TEST(FilesReadText, WhatCouldHangOrNeverEndIsRefusedAtOnce) {
    TempFolder folder;
    const std::string fifo = folder.File("levels.json");
    // Nothing opens this FIFO for writing, so a reader that opened it in blocking mode would hang
    // the test here instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(folder.File("big.json"), std::string(2000, 'x'));
    struct Case {
        const char* name;
        std::string path;
        // Default limits accept regular files only; a case must set regularFileOnly to false to
        // let a pipe through.
        Files::ReadLimits limits;
        const char* reason;
    };
    const Case cases[] = {
        // Without a writer, a blocking open of a FIFO never returns.
        {"a FIFO", fifo, {}, "not a regular file"},
        {"a device", "/dev/zero", {}, "not a regular file"},
        {"a file above the limit",
         folder.File("big.json"),
         {.maxBytes = 1999},
         "larger than 1999 bytes"},
        // Where a pipe is allowed, a named FIFO (which may have no writer ever) and a
        // device still are not.
        {"a FIFO where pipes are allowed", fifo, {.regularFileOnly = false}, "not a regular file"},
        {"a device where pipes are allowed",
         "/dev/zero",
         {.regularFileOnly = false},
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "before", error;
        EXPECT_FALSE(Files::ReadText(c.path, out, error, c.limits));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(out, "before");
    }
    // The limit is inclusive: the same 2000-byte file is refused at 1999 and read at 2000.
    std::string out, error;
    EXPECT_TRUE(Files::ReadText(folder.File("big.json"), out, error, {.maxBytes = 2000}))
        << "exactly the limit";
    EXPECT_EQ(out.size(), 2000u);
}

// The second text is shorter than the first on purpose: writing over the old bytes without cutting
// the file would leave the tail of the longer text behind. The final listing shows that three
// successful writes left no temporary file next to the target.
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
             // The file inside keeps the folder from being empty, so it could not be swapped away
             // even by code that first removed an empty folder in its place.
             WriteFile(f.File("levels.json/inside"), "kept");
             return f.File("levels.json");
         }},
        {"name too long", [](TempFolder& f) { return f.File(std::string(300, 'n')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // A bystander file, present in all the cases, shows that a failed write does not touch its
        // neighbours.
        WriteFile(folder.File("other.json"), "old");
        const std::string path = c.prepare(folder);
        // The listing is taken after prepare has run, so the obstacle it built counts as part of
        // the state to be kept.
        const auto before = folder.Names();
        std::string error;
        EXPECT_FALSE(Files::WriteTextAtomic(path, text, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(folder.Names(), before);
        EXPECT_EQ(ReadFile(folder.File("other.json")), "old");
    }
}

// A shell's `<(...)`: a pipe without a name, with a writer of its own.
TEST(FilesReadText, APipeIsReadWhereAllowedWithinTheLimit) {
    struct Case {
        const char* name;
        std::string written;
        Files::ReadLimits limits;
        bool read;
    };
    const Case cases[] = {
        {"where pipes are allowed", "tap Play\n", {.regularFileOnly = false}, true},
        {"above the limit",
         std::string(3000, '#'),
         {.maxBytes = 2000, .regularFileOnly = false},
         false},
        {"where only files are", "tap Play\n", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // The writing and the reading happen in one thread, so the whole text must fit into the
        // pipe's buffer, or this write would block with nobody to drain it. The largest case, 3000
        // bytes, fits well within the usual Linux capacity of 64 KiB. The write end is then closed
        // because a reader meets the end of a pipe only when no writer is left.
        ASSERT_EQ(::write(ends[1], c.written.data(), c.written.size()),
                  static_cast<ssize_t>(c.written.size()));
        ::close(ends[1]);
        // The path refers to the read end by its descriptor number, so that end has to stay open
        // until ReadText has returned.
        const std::string path = "/dev/fd/" + std::to_string(ends[0]);
        std::string out, error;
        EXPECT_EQ(Files::ReadText(path, out, error, c.limits), c.read) << error;
        if (c.read) {
            EXPECT_EQ(out, c.written);
        }
        ::close(ends[0]);
    }
}

TEST(FilesAppendText, AddsToAFileAndRefusesWhatIsNoFileNamingIt) {
    TempFolder folder;
    const std::string fifo = folder.File("analytics.jsonl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder.File("folder.jsonl"));
    // The append follows links when it judges the target: the error carries the link's own path,
    // but the reason describes the FIFO behind it.
    std::filesystem::create_symlink(fifo, folder.File("link.jsonl"));
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    // A FIFO without a reader used to hold start-up for good, through every stop signal.
    const Case cases[] = {
        {"a FIFO", fifo, "it is a FIFO, not a regular file"},
        {"a folder", folder.File("folder.jsonl"), "it is a folder, not a regular file"},
        {"a link to a FIFO", folder.File("link.jsonl"), "it is a FIFO, not a regular file"},
        {"a device", "/dev/null", "it is a device, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Files::AppendText(c.path, "{}\n", error));
        EXPECT_NE(error.find("cannot append to " + c.path + ": " + c.reason), std::string::npos)
            << error;
    }
    // The FIFO's type is looked up again because a refusal must not swap it for a regular file
    // either.
    struct stat info {};
    ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it was";

    const std::string file = folder.File("events.jsonl");
    std::string error;
    // The first append creates the file and the second adds to its end, with no separator of its
    // own: the newlines come from the caller.
    EXPECT_TRUE(Files::AppendText(file, "one\n", error)) << error;
    EXPECT_TRUE(Files::AppendText(file, "two\n", error)) << error;
    EXPECT_EQ(ReadFile(file), "one\ntwo\n");
}

TEST(FilesWriteTextAtomic, FullDiskKeepsOldContent) {
    TempFolder folder;
    const std::string path = folder.File("levels.json");
    WriteFile(path, "old content");
    std::string error;
    bool written;
    {
        // The limit object lives for the write alone, so the checks below run after it is gone.
        // That is why the result is declared outside the block.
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
    // The suffix is the same as before, so the wanted name is taken and a counter is added:
    // ".corrupt-100" becomes ".corrupt-100.1". The caller has to use the returned path, as it may
    // differ from path plus suffix.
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
    // Whether a folder is writable is found out by creating a file in it, and that probe must be
    // gone again on success.
    EXPECT_TRUE(std::filesystem::is_empty(nested));
    // An existing folder is fine too.
    EXPECT_TRUE(Files::EnsureWritableFolder(nested, error)) << error;
}

TEST(FilesEnsureWritableFolder, RejectsWhatCannotHoldFiles) {
    TempFolder folder;
    WriteFile(folder.File("plain"), "x");
    // The three fail at different points: a regular file stands where the folder should be, a
    // regular file stands where a parent should be, and /proc takes no new folders even from root.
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

namespace storage {
namespace {

TEST(FilesRemoveStaleTemporaries, RemovesOnlyTheHalfWrittenFilesOfOurWrites) {
    storage_test::TempFolder folder;
    // A leftover is recognised by a name from the caller's list, then ".tmp-" and exactly six
    // letters or digits. Write probes belong to no target file, so they are matched by their fixed
    // prefix and the same six characters.
    const std::set<std::string> ours = {"levels.json.tmp-AbC123", "device-id.tmp-000000",
                                        ".write-probe-x1Y2z3"};
    // These are near misses. "notes.tmp-backup" has a valid six-character ending, but "notes" is
    // not on the list. "vice-id.tmp-000000" is the tail of a listed name, so the whole name has to
    // match, and "levels.json.tmp-AbC1234" has seven characters after the marker.
    const std::set<std::string> others = {
        "levels.json", "prefs.sqlite3", "levels.json.corrupt-1798000000",
        "levels.json.tmp-abc",     // not what mkstemp makes
        "notes.tmp-ABCDEF.txt",    // the marker is not at the end
        ".tmp-ABCDEF",             // no file it was written for
        "levels.json.tmp-AB$123",  // not letters and digits
        "x.write-probe-ABCDEF",
        // the player's own, named like ours
        "notes.tmp-backup", "report.txt.tmp-final1", "levels.jsonx.tmp-AbC123",
        "vice-id.tmp-000000", "levels.json.tmp-AbC1234"};
    for (const auto& name : ours) storage_test::WriteFile(folder.File(name), "half");
    for (const auto& name : others) storage_test::WriteFile(folder.File(name), "keep");
    // A folder or a link with such a name is none of ours.
    std::filesystem::create_directory(folder.File("saves.tmp-DIR123"));
    // The link points at levels.json, so the last check of this test also covers the target behind
    // it.
    std::filesystem::create_symlink(folder.File("levels.json"), folder.File("link.tmp-LNK123"));

    std::string error;
    // The result is the number of files removed, here the three names in ours.
    EXPECT_EQ(Files::RemoveStaleTemporaries(folder.Path(), {"levels.json", "device-id"}, error), 3);
    EXPECT_EQ(error, "");
    std::set<std::string> left = others;
    left.insert({"saves.tmp-DIR123", "link.tmp-LNK123"});
    EXPECT_EQ(folder.Names(), left);
    EXPECT_EQ(storage_test::ReadFile(folder.File("levels.json")), "keep");
}

TEST(FolderLock, ASecondCopyOnTheSameFolderIsToldWhoHoldsIt) {
    storage_test::TempFolder folder;
    std::string error;
    auto first = FolderLock::Acquire(folder.Path(), error);
    ASSERT_TRUE(first) << error;

    // Both attempts come from one process, so the lock has to conflict within a process too.
    // Classic fcntl record locks would not do, because a process never conflicts with its own. It
    // also means that the holder named in the error is this test's own process id.
    EXPECT_EQ(FolderLock::Acquire(folder.Path(), error), nullptr);
    EXPECT_NE(error.find("another copy of the game (process " + std::to_string(::getpid()) + ")"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(folder.Path()), std::string::npos) << error;
    EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;

    // Another folder is no conflict; the same one is free again once the first lets go.
    storage_test::TempFolder other;
    // The returned lock is a temporary that ends with this statement, so nothing stays held on the
    // other folder.
    EXPECT_TRUE(FolderLock::Acquire(other.Path(), error)) << error;
    first.reset();
    EXPECT_TRUE(FolderLock::Acquire(folder.Path(), error)) << error;
}

// A lock tied only to the file would be lost here: after the unlink, a second copy would create or
// find a new file that nobody has locked. The folder must therefore stay refused while the first
// object lives, whatever happens to the file.
TEST(FolderLock, HoldsWhenItsFileIsDeletedOrReplaced) {
    storage_test::TempFolder folder;
    std::string error;
    auto first = FolderLock::Acquire(folder.Path(), error);
    ASSERT_TRUE(first) << error;
    const std::string note = folder.File(FolderLock::kFileName);
    ASSERT_EQ(::unlink(note.c_str()), 0);
    for (const char* how : {"deleted", "replaced by a new file"}) {
        SCOPED_TRACE(how);
        if (std::string(how) != "deleted") storage_test::WriteFile(note, "");
        EXPECT_EQ(FolderLock::Acquire(folder.Path(), error), nullptr);
        EXPECT_NE(error.find("another copy of the game"), std::string::npos) << error;
    }
}

TEST(FolderLock, ALockFileThatIsNoFileIsNamedWithWhatItIs) {
    struct Case {
        const char* name;
        // It returns void so that an ASSERT can be used inside it; a failed one leaves only this
        // function, and the loop goes on.
        std::function<void(const std::string&)> make;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"a link to /dev/zero",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "it is a symbolic link to /dev/zero, not a file"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         "it is a folder, not a file"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "it is a FIFO, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage_test::TempFolder folder;
        const std::string note = folder.File(FolderLock::kFileName);
        // The obstacle must be in place before Acquire, which would otherwise create its own lock
        // file there. Unlike the append, the lock does not look through a link: it reports the
        // link itself and where it points.
        c.make(note);
        std::string error;
        EXPECT_EQ(FolderLock::Acquire(folder.Path(), error), nullptr);
        EXPECT_NE(error.find("cannot use the lock file " + note + ": " + c.said), std::string::npos)
            << error;
    }
}

// Acquire does not create a missing folder, so the folder has to exist before the lock is taken.
// The error gives the full path of the lock file, not just the folder.
TEST(FolderLock, AFolderWithoutRoomForTheLockIsNamed) {
    std::string error;
    EXPECT_EQ(FolderLock::Acquire("/nonexistent/orderup", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/orderup/orderup.lock"), std::string::npos) << error;
}

}  // namespace
}  // namespace storage
