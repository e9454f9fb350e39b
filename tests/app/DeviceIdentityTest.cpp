/*
 * Checks how the game gets a stable identifier for a desktop. A usable machine id is turned into a
 * hash and nothing is stored; otherwise a random identifier is made and written to device-id in
 * the data folder, where later calls find it. Each test passes its own machine-id path and
 * temporary folder, so the real machine's id plays no part, and collects warnings to see whether
 * keeping the identifier failed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "DeviceIdentity.h"
#include "app/AppTestSupport.h"

namespace {

using app::DeviceIdentity;
using app_test::TempDir;

bool IsId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(DeviceIdentity, TheMachineIdIsHashedForThisGameAlone) {
    TempDir dir;
    const std::string machineId = "0123456789abcdef0123456789abcdef";
    const std::string file = dir.Write("machine-id", machineId + "\n");
    std::vector<std::string> warnings;
    const std::string id = DeviceIdentity::ForThisDesktop(dir.File("data"), warnings, file);
    // Pinned: a change would give every installed game a new identity.
    EXPECT_EQ(id, "6d14eaa483654c83bad3ddb132734e70");
    EXPECT_NE(id, machineId);
    EXPECT_EQ(DeviceIdentity::ForThisDesktop(dir.File("data"), warnings, file), id);
    // Only the first digit differs from the id above, yet the result must change.
    EXPECT_NE(DeviceIdentity::AppSpecific("1123456789abcdef0123456789abcdef"), id);
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/device-id")));  // nothing to keep
}

TEST(DeviceIdentity, WithoutAUsableMachineIdARandomOneIsKeptInTheDataFolder) {
    // The null entry stands for a missing file. The last text has the right length but ends in g,
    // which is not a hex digit.
    for (const char* content : std::initializer_list<const char*>{
             nullptr, "uninitialized\n", "", "00000000000000000000000000000000\n",
             "0123456789abcdef0123456789abcdeg\n"}) {
        SCOPED_TRACE(content ? content : "(no file)");
        TempDir dir;
        const std::string file =
            content ? dir.Write("machine-id", content) : dir.File("machine-id");
        std::vector<std::string> warnings;
        const std::string first = DeviceIdentity::ForThisDesktop(dir.Path(), warnings, file);
        EXPECT_TRUE(IsId(first)) << first;
        EXPECT_EQ(app_test::ReadFile(dir.File("device-id")), first + "\n");
        // The second call must read the stored identifier back, not draw a new one.
        EXPECT_EQ(DeviceIdentity::ForThisDesktop(dir.Path(), warnings, file), first);
        // An empty folder with the same machine-id file gives another identifier, so it is not
        // derived from that file.
        TempDir other;
        EXPECT_NE(DeviceIdentity::ForThisDesktop(other.Path(), warnings, file), first);
        EXPECT_TRUE(warnings.empty());
    }
}

TEST(DeviceIdentity, AnIdentifierThatCannotBeKeptIsStillGivenWithAWarning) {
    TempDir dir;
    std::vector<std::string> warnings;
    // The parent folders do not exist, so device-id cannot be written.
    const std::string id = DeviceIdentity::ForThisDesktop(dir.File("no/such/folder"), warnings,
                                                          dir.File("machine-id"));
    EXPECT_TRUE(IsId(id)) << id;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("device-id"), std::string::npos) << warnings[0];
}

}  // namespace
