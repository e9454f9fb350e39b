#include <gtest/gtest.h>

#include <atomic>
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

// The HTTP worker logs from its own thread, and a warning flushes every sink, while the
// main thread opens the file at start-up and closes it at exit: the sinks those threads
// walk must stay put. (The thread sanitizer run is what sees a race here.)
TEST(LogFile, TheFileOpensAndClosesSafelyWhileAnotherThreadLogs) {
    storage_test::TempFolder folder;
    const std::string path = folder.File("orderup.log");
    Log::SetConsole(false);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread worker([&] {
        while (!stop) {
            Log::Warning("from the worker");
            ++written;
        }
    });
    for (int i = 0; i < 200; ++i) {
        Log::SetFile(path);
        Log::SetFile("");
    }
    Log::SetFile(path);
    const int before = written.load();
    while (written.load() < before + 5) std::this_thread::yield();
    stop = true;
    worker.join();
    Log::Warning("the main thread's last line");
    Log::SetFile("");
    Log::SetConsole(true);
    const std::string text = Read(path);
    EXPECT_NE(text.find("[warning] from the worker"), std::string::npos);
    EXPECT_NE(text.find("[warning] the main thread's last line"), std::string::npos);
}

}  // namespace
