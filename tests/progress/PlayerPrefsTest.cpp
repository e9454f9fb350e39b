/*
 * Checks the static preference calls with and without a store behind them. The first test writes
 * through a scoped engine and store, lets both go, then opens the same folder again and reads the
 * values back. The second runs an engine that has no store, where reads fall back to defaults and
 * writes are dropped with an error.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "progress/PlayerPrefs.h"
#include "progress/ProgressFixture.h"

namespace {

using core::LogCapture;
using core::LogLevel;
using progress::PlayerPrefs;
using progress_test::ScopedPrefs;
using progress_test::TempFolder;

TEST(PlayerPrefs, ValuesGoThroughTheStoreAndSurviveReopening) {
    TempFolder folder;
    {
        // The inner block ends this store before the folder is opened again, so the later reads
        // can come only from what was kept on disk.
        ScopedPrefs prefs(folder.Path());
        EXPECT_EQ(PlayerPrefs::Store(), &prefs.Store());
        // Capturing starts after the store is open, so the two lines counted below belong to the
        // two writes.
        LogCapture log;
        PlayerPrefs::SetInt("gameOpenCounter", 3);
        PlayerPrefs::SetString("sessionStartTimeStamp", "1700000000");
        EXPECT_EQ(prefs.Store().GetInt("gameOpenCounter"), 3);
        // Each value is in the log in the form the store keeps it: a string in quotes, so
        // that it reads apart from a number of the same digits.
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].text, "PlayerPrefs -> \"gameOpenCounter\" = 3");
        EXPECT_EQ(lines[1].text, "PlayerPrefs -> \"sessionStartTimeStamp\" = \"1700000000\"");
    }
    EXPECT_EQ(PlayerPrefs::Store(), nullptr);

    ScopedPrefs reopened(folder.Path());
    EXPECT_EQ(PlayerPrefs::GetInt("gameOpenCounter"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("sessionStartTimeStamp", "0"), "1700000000");
    EXPECT_TRUE(PlayerPrefs::HasKey("gameOpenCounter"));
    EXPECT_FALSE(PlayerPrefs::HasKey("isAppRated"));
    EXPECT_EQ(PlayerPrefs::GetInt("isAppRated"), 0);
    // An absent key gives the caller's default, here 7; without one, an integer reads as 0.
    EXPECT_EQ(PlayerPrefs::GetInt("remindRating", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("fristTimePlayedDateStr", "0"), "0");
}

TEST(PlayerPrefs, WithoutAStoreReadsGiveDefaultsAndEachWriteLogsTheKeyItDropped) {
    engine::Engine storeless;
    LogCapture log;
    PlayerPrefs::SetInt("DomainId", 2);
    PlayerPrefs::SetString("sessionStartTimeStamp", "1700000000");

    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "\"DomainId\""));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "\"sessionStartTimeStamp\""));
    // The dropped 2 is not remembered in memory either.
    EXPECT_EQ(PlayerPrefs::GetInt("DomainId"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("remindRating", 5), 5);
    EXPECT_EQ(PlayerPrefs::GetString("sessionStartTimeStamp", "0"), "0");
    EXPECT_FALSE(PlayerPrefs::HasKey("DomainId"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << "reads are silent";
}

}  // namespace
