// The progress kept as one snapshot in a key-value area (the browser's localStorage):
// a reload gives back what the last flush kept, preferences and files together; a refused
// write leaves the old snapshot whole; a snapshot that cannot be read is kept aside.
// Each "reload" here is a new store on a fresh data folder over the same area, as a page
// reload starts from an empty file system in memory.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/SnapshotStore.h"
#include "storage/StorageTestSupport.h"

namespace storage {
namespace {

using core::LogCapture;
using core::LogLevel;
using storage_test::ReadFile;
using storage_test::TempFolder;
using storage_test::WriteFile;

constexpr const char* kKey = "progress";

// An area in memory whose writes can be refused, as a full localStorage refuses them.
class MemoryArea final : public KeyValueArea {
  public:
    bool Read(const std::string& key, std::optional<std::string>& value,
              std::string& error) override {
        if (unreadable) {
            error = "storage is turned off";
            return false;
        }
        const auto it = values.find(key);
        value = it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
        return true;
    }
    bool Write(const std::string& key, const std::string& value, std::string& error) override {
        ++writeAttempts;
        if (full) {
            error = "QuotaExceededError: the quota has been exceeded";
            return false;
        }
        values[key] = value;
        return true;
    }
    std::string Describe() const override { return "the test's area"; }

    std::map<std::string, std::string> values;
    bool full = false;
    bool unreadable = false;
    int writeAttempts = 0;
};

class SnapshotStoreTest : public ::testing::Test {
  protected:
    SnapshotStoreTest() { core::Log::SetConsole(false); }
    ~SnapshotStoreTest() override { core::Log::SetConsole(true); }

    // A page load: a fresh folder in memory, the snapshot restored into it.
    std::unique_ptr<SnapshotStore> Load() {
        folders.push_back(std::make_unique<TempFolder>());
        std::string error;
        auto store = SnapshotStore::Open(Folder().Path() + "/data", area, kKey, &error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    const TempFolder& Folder() const { return *folders.back(); }
    std::string DataFile(const std::string& name) const {
        return Folder().Path() + "/data/" + name;
    }
    void Write(const std::string& name, const std::string& text) {
        std::string error;
        ASSERT_TRUE(Files::WriteTextAtomic(DataFile(name), text, error)) << error;
    }

    MemoryArea area;
    std::vector<std::unique_ptr<TempFolder>> folders;
};

TEST_F(SnapshotStoreTest, AReloadGivesBackPreferencesAndFilesOfTheLastFlush) {
    {
        auto store = Load();
        store->SetInt("COINS", 42);
        store->SetInt("NEGATIVE", -2147483647 - 1);
        store->SetString("NAME", "caf\xc3\xa9 \"quoted\"\n");
        store->SetString("DIGITS", "7");  // a string of digits stays a string
        Write("levels.json", R"({"coinNumber":42.5})");
        std::filesystem::create_directories(DataFile("sub"));
        Write("sub/notes.txt", "line one\nline two\n");
        ASSERT_TRUE(store->Flush());
    }
    auto store = Load();
    EXPECT_EQ(store->GetInt("COINS"), 42);
    EXPECT_EQ(store->GetInt("NEGATIVE"), -2147483647 - 1);
    EXPECT_EQ(store->GetString("NAME"), "caf\xc3\xa9 \"quoted\"\n");
    EXPECT_EQ(store->GetString("DIGITS"), "7");
    EXPECT_EQ(store->GetInt("DIGITS", -1), -1);
    EXPECT_EQ(ReadFile(DataFile("levels.json")), R"({"coinNumber":42.5})");
    EXPECT_EQ(ReadFile(DataFile("sub/notes.txt")), "line one\nline two\n");
}

TEST_F(SnapshotStoreTest, WhatWasNotFlushedIsNotThereAfterAReload) {
    {
        auto store = Load();
        store->SetInt("COINS", 35);
        Write("levels.json", "old");
        ASSERT_TRUE(store->Flush());
        store->SetInt("COINS", 50);
        Write("levels.json", "new");
    }
    auto store = Load();
    EXPECT_EQ(store->GetInt("COINS"), 35);
    EXPECT_EQ(ReadFile(DataFile("levels.json")), "old");
}

// A purchase's batch and the save file it goes with reach the area in one snapshot: a
// reload has both or neither, and the batch's removal is kept as one.
TEST_F(SnapshotStoreTest, ABatchAndTheFileWrittenWithItGoInOneSnapshot) {
    {
        auto store = Load();
        store->SetInt("basepricekey", 10);
        store->SetString("pendingPurchaseBalance", "5");
        Write("levels.json", R"({"coinNumber":35})");
        ASSERT_TRUE(store->Flush());
        const uint64_t writes = store->Writes();
        EXPECT_TRUE(store->Commit({{"p1item2unlocked", 1},
                                   {"basepricekey", 20},
                                   {"pendingPurchaseBalance", std::nullopt}}));
        Write("levels.json", R"({"coinNumber":25})");
        area.full = true;  // the first try is refused: the area keeps the last snapshot whole
        EXPECT_FALSE(store->Flush());
        {
            auto reloaded = SnapshotStore::Open(Folder().Path() + "/other", area, kKey);
            ASSERT_TRUE(reloaded);
            EXPECT_EQ(reloaded->GetInt("basepricekey"), 10);
            EXPECT_FALSE(reloaded->HasKey("p1item2unlocked"));
            EXPECT_EQ(ReadFile(Folder().Path() + "/other/levels.json"), R"({"coinNumber":35})");
        }
        area.full = false;
        for (int i = 0; i < SnapshotStore::kRetryAfterFlushes && store->Writes() == writes; ++i)
            store->Flush();
        EXPECT_EQ(store->Writes(), writes + 1);
    }
    auto store = Load();
    EXPECT_EQ(store->GetInt("p1item2unlocked"), 1);
    EXPECT_EQ(store->GetInt("basepricekey"), 20);
    EXPECT_FALSE(store->HasKey("pendingPurchaseBalance"));
    EXPECT_EQ(ReadFile(DataFile("levels.json")), R"({"coinNumber":25})");
}

TEST_F(SnapshotStoreTest, ARefusedWriteLeavesTheOldSnapshotWholeAndIsTriedAgain) {
    auto store = Load();
    store->SetInt("COINS", 35);
    store->SetInt("TUTORIAL", 0);
    Write("levels.json", "before");
    ASSERT_TRUE(store->Flush());
    const std::string kept = area.values[kKey];

    area.full = true;
    store->SetInt("COINS", 42);
    store->SetInt("TUTORIAL", 1);
    Write("levels.json", "after");
    LogCapture log;
    EXPECT_FALSE(store->Flush());
    EXPECT_EQ(area.values[kKey], kept) << "neither the new preferences nor the new file";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "QuotaExceededError"));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "\"progress\""));

    // A second later (a frame's worth of flushes), once there is room again.
    const int attempts = area.writeAttempts;
    for (int i = 1; i < SnapshotStore::kRetryAfterFlushes; ++i) store->Flush();
    EXPECT_EQ(area.writeAttempts, attempts) << "a full storage is not asked at every frame";
    area.full = false;
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "the failure is said once";

    auto reloaded = Load();
    EXPECT_EQ(reloaded->GetInt("COINS"), 42);
    EXPECT_EQ(reloaded->GetInt("TUTORIAL"), 1);
    EXPECT_EQ(ReadFile(DataFile("levels.json")), "after");
}

TEST_F(SnapshotStoreTest, WritesOnlyWhenSomethingChanged) {
    auto store = Load();
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(area.writeAttempts, 0) << "nothing to keep yet";
    store->SetInt("COINS", 35);
    store->Flush();
    store->Flush();
    EXPECT_EQ(store->Writes(), 1u);
    store->SetInt("COINS", 35);  // the same value again
    store->Flush();
    EXPECT_EQ(store->Writes(), 1u);
    // A file rewritten with the same size in the same instant is still seen.
    Write("levels.json", R"({"coinNumber":35.0})");
    store->Flush();
    Write("levels.json", R"({"coinNumber":42.5})");
    store->Flush();
    EXPECT_EQ(store->Writes(), 3u);
    auto reloaded = Load();
    EXPECT_EQ(ReadFile(DataFile("levels.json")), R"({"coinNumber":42.5})");
}

TEST_F(SnapshotStoreTest, FilesWrittenOutsideTheStorageLayerAreKeptToo) {
    auto store = Load();
    store->Flush();
    // An append, as a log or an event file makes it: no atomic write to count.
    WriteFile(DataFile("events.jsonl"), "{\"name\":\"a\"}\n");
    store->Flush();
    auto reloaded = Load();
    EXPECT_EQ(ReadFile(DataFile("events.jsonl")), "{\"name\":\"a\"}\n");
}

TEST_F(SnapshotStoreTest, AFileThatIsNoTextIsLeftOutAndNamedOnce) {
    auto store = Load();
    Write("levels.json", "{}");
    WriteFile(DataFile("picture.bin"), std::string("\x89PNG\r\n\x1a\n\xff\xfe", 10));
    LogCapture log;
    store->SetInt("COINS", 1);
    EXPECT_TRUE(store->Flush());
    store->SetInt("COINS", 2);
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "picture.bin"));
    auto reloaded = Load();
    EXPECT_EQ(ReadFile(DataFile("levels.json")), "{}");
    EXPECT_FALSE(std::filesystem::exists(DataFile("picture.bin")));
    EXPECT_EQ(reloaded->GetInt("COINS"), 2);
}

struct Unreadable {
    const char* what;
    std::string snapshot;
};

class UnreadableSnapshot : public SnapshotStoreTest,
                           public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableSnapshot, IsKeptAsideAndTheGameStartsAfreshWritingNothingOfIt) {
    const std::string snapshot = GetParam().snapshot;
    area.values[kKey] = snapshot;
    LogCapture log;
    auto store = Load();
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_TRUE(std::filesystem::is_empty(Folder().Path() + "/data"))
        << "no file of a bad snapshot is written, not even the good ones";
    EXPECT_FALSE(std::filesystem::exists(Folder().Path() + "/escaped.txt"));
    EXPECT_EQ(area.values[std::string(kKey) + SnapshotStore::kCorruptSuffix], snapshot);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "\"progress\""));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "progress.corrupt"));
    // The next flush replaces it, so the next load does not meet it again.
    EXPECT_TRUE(store->Flush());
    LogCapture next;
    auto reloaded = Load();
    EXPECT_EQ(next.Count(LogLevel::Warning), 0) << area.values[kKey];
}

nlohmann::json Valid() {
    return {{"format", SnapshotStore::kFormat},
            {"version", SnapshotStore::kVersion},
            {"prefs", {{"COINS", 3}}},
            {"files", {{"levels.json", "{}"}}}};
}

std::string With(const char* pointer, nlohmann::json value) {
    nlohmann::json j = Valid();
    j[nlohmann::json::json_pointer(pointer)] = std::move(value);
    return j.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableSnapshot,
    ::testing::Values(Unreadable{"NotJson", "{\"format\": \"orderup-progress\", "},
                      Unreadable{"SomethingElse", "[1, 2, 3]"},
                      Unreadable{"AnotherFormat", With("/format", "someone-else")},
                      Unreadable{"NewerVersion", With("/version", SnapshotStore::kVersion + 1)},
                      Unreadable{"PrefOutsideInt32", With("/prefs/COINS", 2147483648LL)},
                      Unreadable{"PrefOfAnotherType", With("/prefs/COINS", 1.5)},
                      Unreadable{"FileOutsideTheFolder", With("/files/..~1escaped.txt", "x")},
                      Unreadable{"FileWithAnAbsolutePath", With("/files/~1tmp~1escaped.txt", "x")},
                      Unreadable{"FileThatIsNoText", With("/files/levels.json", 5)}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

TEST_F(SnapshotStoreTest, AnAreaThatCannotBeReadLetsTheGamePlayAndIsNeverWritten) {
    // What a page with its storage turned off finds; whatever the area holds stays there,
    // since the progress this session makes was never built on it.
    area.values[kKey] = "the progress of an earlier session";
    area.unreadable = true;
    folders.push_back(std::make_unique<TempFolder>());
    std::string error;
    LogCapture log;
    auto store = SnapshotStore::Open(Folder().Path() + "/data", area, kKey, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "storage is turned off"));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "the test's area"));

    store->SetInt("COINS", 42);
    Write("levels.json", "this session's");
    EXPECT_EQ(store->GetInt("COINS"), 42) << "the game plays on with its progress in memory";
    area.unreadable = false;  // turned on again while the game runs
    for (int i = 0; i < 2 * SnapshotStore::kRetryAfterFlushes; ++i) EXPECT_FALSE(store->Flush());
    EXPECT_EQ(area.writeAttempts, 0);
    EXPECT_EQ(area.values[kKey], "the progress of an earlier session");
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "said once, at the start";
}

}  // namespace
}  // namespace storage
