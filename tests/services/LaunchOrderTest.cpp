// A launch in the Overview's order, as far as the ads, the attribution start and the
// rating prompt take part: the save file is read, then the attribution SDK connects,
// all while the first scene is created; then the scene starts (the wallet writes) and
// the rating prompt reads the launch count that already includes this launch; the ad
// package starts a second later.

#include <gtest/gtest.h>

#include <string>

#include "game/GameFixture.h"
#include "services/MobileAdsManager.h"
#include "services/RateGame.h"

namespace services_test {
namespace {

int FirstLine(const core::LogCapture& log, const std::string& text) {
    const std::vector<core::LogLine> lines = log.Lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text == text) return static_cast<int>(i);
    return -1;
}

TEST(LaunchOrder, SaveFileThenAttributionThenTheStartsThenTheAdsASecondLater) {
    core::Log::SetConsole(false);
    progress_test::TempFolder data;
    game_test::GameRun game(data.Path());
    core::LogCapture log;
    game.Relaunch();

    const int loaded = FirstLine(log, "Load is Complete - Levels");
    const int attribution = FirstLine(log, "inside InitAttriva");
    const int started = FirstLine(log, "Save is Complete - Levels");
    ASSERT_GE(loaded, 0);
    EXPECT_LT(loaded, attribution);
    EXPECT_LT(attribution, started);
    EXPECT_EQ(services::RateGame::Instance->GameOpenCounter, 2);

    EXPECT_EQ(FirstLine(log, "MobileAdsManager -> InitializeAds."), -1);
    game.Wait(1);
    EXPECT_GT(FirstLine(log, "MobileAdsManager -> InitializeAds."), started);
}

}  // namespace
}  // namespace services_test
