// The disk fills up while the game runs: every write that fails leaves the files as they
// were, says so in an error line, and the game plays on; once there is room again, the
// next change is saved.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AppTestSupport.h"

namespace {

using app_test::RunOrderup;
using app_test::RunResult;
using app_test::TempDir;
using nlohmann::json;

// A small file system of its own, so that filling it touches nothing else. Needs the
// right to mount (root, as on the test machines); without it the test is skipped and
// the in-process full-disk tests of the storage layer still run.
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& path) : path_(path) {
        std::filesystem::create_directories(path);
        mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=2m") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }

    // Writes a file until no byte more fits.
    void Fill() {
        std::ofstream filler(path_ + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
        // What is left is smaller than a block: fill it byte by byte.
        filler.clear();
        while (filler.put('x') && filler.flush()) {
        }
    }
    void Free() { std::filesystem::remove(path_ + "/filler"); }

  private:
    std::string path_;
    bool mounted_ = false;
};

double CoinsOf(const RunResult& r) {
    for (const std::string& line : r.OutLines())
        if (!line.empty() && line.front() == '{') return json::parse(line)["coins"].get<double>();
    ADD_FAILURE() << "no dump in\n" << r.out;
    return -1;
}

TEST(FullDisk, FailedWritesKeepThePreviousFilesAndTheNextChangeAfterIsSaved) {
    TempDir dir;
    SmallDisk disk(dir.File("disk"));
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    const std::string data = dir.File("disk/data");
    const std::vector<std::string> play = {
        "--headless", "--data-dir", data, "--script",
        dir.Write("play.txt", "tap LevelNextStart\nwait 1\nautoplay\nwait 3\ndump\nquit\n")};

    // The first order, with room to spare.
    const RunResult first = RunOrderup(dir, play);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(CoinsOf(first), 42.5);
    const std::string saved = app_test::ReadFile(data + "/levels.json");

    // The next order is won on a full disk: the reward cannot be saved.
    disk.Fill();
    const RunResult full = RunOrderup(dir, play);
    EXPECT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(CoinsOf(full), 50);  // played and paid, in memory
    // The preference database in WAL mode cannot even be read without room for its
    // shared-memory file; the game used to refuse to start.
    EXPECT_NE(full.err.find("most likely the disk is full"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("[error] SaveJson"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
    EXPECT_EQ(app_test::ReadFile(data + "/levels.json"), saved);
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
    }

    // Room again: the game starts from what was saved and the next win is kept.
    disk.Free();
    const RunResult after = RunOrderup(dir, play);
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(CoinsOf(after), 50);  // 42.5 as saved, and the first order's 7.5 again
    const json record = json::parse(app_test::ReadFile(data + "/levels.json"));
    EXPECT_EQ(record["coinNumber"], 50.0);
}

}  // namespace
