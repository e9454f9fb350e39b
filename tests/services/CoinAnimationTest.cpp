// The coin flight on its own: a burst of at most fifteen coins named in order, each
// scattered within a square that grows with the screen and flown to the end point,
// landing coins destroyed at once, the node gone after the last (or at once, with no
// coins at all), and the coins going with a flight that is cut short.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"
#include "services/CoinAnimation.h"

namespace {

using engine::Node;
using engine::Vec3;
using services::CoinAnimation;

constexpr double kFrame = 1.0 / 60.0;

engine::EngineConfig Screen(int width, int height) {
    engine::EngineConfig config;
    config.assetsFolder = std::string(ORDERUP_SOURCE_DIR) + "/assets";
    config.platform.screen = {
        width, height, {0, 0, static_cast<float>(width), static_cast<float>(height)}};
    config.seed = 11;
    return config;
}

// An interface canvas with a layer for the coins and a coin fly node beside it, as the
// reward panel has them.
struct Flight {
    engine::Engine world;
    Node* layer = nullptr;
    Node* fly = nullptr;
    CoinAnimation* coins = nullptr;

    explicit Flight(int width = 1080, int height = 1920) : world(Screen(width, height)) {
        Node& canvas = world.CreateNode("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::CanvasScaler>();
        canvas.AddComponent<engine::RectTransform>();
        layer = &canvas.AddChild("Coins");
        layer->AddComponent<engine::RectTransform>().Stretch();
        fly = &canvas.AddChild("CoinFly");
        fly->AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {80, 80});
        coins = &fly->AddComponent<CoinAnimation>();
        coins->parentClass = layer;
        coins->canvas = &canvas;
        world.Frame(kFrame);
    }
    engine::Ref<Node> Start(int total, Vec3 from, Vec3 to) {
        engine::Ref<Node> node(fly);
        coins->Initialize(1, total, from, to);
        return node;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < layer->ChildCount(); ++i)
            if (!layer->Child(i)->IsDestroyed()) names.push_back(layer->Child(i)->name);
        return names;
    }
};

TEST(CoinAnimation, ABurstHasAtMostFifteenCoinsNamedInOrderOfBirth) {
    for (const auto& [total, made] : std::map<int, int>{{18, 15}, {15, 15}, {3, 3}, {1, 1}}) {
        SCOPED_TRACE(total);
        Flight flight;
        flight.Start(total, {300, 500, 0}, {540, 1700, 0});
        EXPECT_EQ(flight.coins->totalRemove, made);
        flight.world.Advance(0.75, kFrame);  // every coin is born by 0.7 s
        std::vector<std::string> expected;
        for (int i = 0; i < made; ++i) expected.push_back(std::to_string(i));
        EXPECT_EQ(flight.Names(), expected);
        for (int i = 0; i < flight.layer->ChildCount(); ++i) {
            const auto* image = flight.layer->Child(i)->GetComponent<engine::Image>();
            ASSERT_TRUE(image);
            EXPECT_EQ(image->sprite.resourcePath, "RewardPanel/Star-Coin");
            EXPECT_FALSE(image->raycastTarget) << "a coin in the air must not take a tap";
        }
        EXPECT_EQ(flight.coins->resourceSprite.size(), static_cast<size_t>(made));
    }
}

// The end point is the start point, so each coin's farthest point from the start is its
// scatter point. The square is the rule's in screen pixels: 175 across the reference
// width, twice that on a screen twice as wide.
TEST(CoinAnimation, CoinsScatterWithinASquareThatGrowsWithTheScreen) {
    struct Case {
        int width, height;
        float half;  // pixels
    };
    for (const Case c : {Case{1080, 1920, 175}, Case{2160, 3840, 350}, Case{540, 960, 87.5f}}) {
        SCOPED_TRACE(c.width);
        Flight flight(c.width, c.height);
        const float pixelsPerUnit = static_cast<float>(c.width) / 1080;
        const Vec3 start{540, 700, 0};
        flight.Start(15, start, start);
        std::map<std::string, float> farX, farY, highZ;
        for (int f = 0; f < static_cast<int>(2.3 / kFrame); ++f) {
            flight.world.Frame(kFrame);
            for (int i = 0; i < flight.layer->ChildCount(); ++i) {
                Node& coin = *flight.layer->Child(i);
                if (coin.IsDestroyed()) continue;
                const Vec3 p = coin.Position();
                farX[coin.name] =
                    std::max(farX[coin.name], std::abs(p.x - start.x) * pixelsPerUnit);
                farY[coin.name] =
                    std::max(farY[coin.name], std::abs(p.y - start.y) * pixelsPerUnit);
                highZ[coin.name] = std::max(highZ[coin.name], p.z);
            }
        }
        ASSERT_EQ(farX.size(), 15u);
        float widest = 0;
        for (const auto& [name, x] : farX) {
            // Integer pixels from [start - half, start + half), truncated.
            EXPECT_LE(x, c.half + 1) << name;
            EXPECT_LE(farY[name], c.half + 1) << name;
            EXPECT_NEAR(highZ[name], 100, 0.5f) << name << ": the scatter point's z is 100";
            widest = std::max({widest, x, farY[name]});
        }
        EXPECT_GT(widest, c.half * 0.6f) << "the square is as wide as the screen makes it";
    }
}

TEST(CoinAnimation, EachCoinIsDestroyedAsItLandsAndTheNodeAfterTheLast) {
    struct Case {
        int total;
        double lastLanding;  // after Initialize: 0.05 (n - 1) + 1.5
    };
    for (const Case c : {Case{1, 1.5}, Case{3, 1.6}, Case{18, 2.2}}) {
        SCOPED_TRACE(c.total);
        Flight flight;
        const Vec3 end{540, 1700, 0};
        engine::Ref<Node> node = flight.Start(c.total, {300, 500, 0}, end);
        // The coins turn about their vertical axis during their first second.
        flight.world.Advance(0.5, kFrame);
        EXPECT_NEAR(flight.layer->Find("0")->LocalEulerAngles().y, 180, 15);
        // A coin born during a frame starts moving in it: times are good to a few frames.
        flight.world.Advance(1.0 - 3 * kFrame, kFrame);  // just before the first landing
        Node* first = flight.layer->Find("0");
        ASSERT_TRUE(first);
        EXPECT_NEAR(first->LocalEulerAngles().y, 360, 0.01);
        EXPECT_LT(std::hypot(first->Position().x - end.x, first->Position().y - end.y), 10.0f);
        flight.world.Advance(4 * kFrame, kFrame);  // the second coin lands 0.05 s later
        EXPECT_EQ(flight.layer->Find("0"), nullptr) << "landed and destroyed";
        if (c.total == 1) {
            EXPECT_FALSE(node);
            continue;
        }
        EXPECT_TRUE(node) << "the node waits for the last coin";
        EXPECT_EQ(flight.Names().size(), static_cast<size_t>(std::min(c.total, 15) - 1));
        flight.world.Advance(c.lastLanding - 1.5 - 4 * kFrame, kFrame);
        EXPECT_TRUE(node);
        flight.world.Advance(5 * kFrame, kFrame);
        EXPECT_FALSE(node);
        EXPECT_TRUE(flight.Names().empty());
    }
}

TEST(CoinAnimation, ABurstOfNoCoinsRemovesItsNodeAtOnce) {
    for (int total : {0, -3}) {
        SCOPED_TRACE(total);
        Flight flight;
        engine::Ref<Node> node = flight.Start(total, {300, 500, 0}, {540, 1700, 0});
        flight.world.Frame(kFrame);
        EXPECT_FALSE(node);
        EXPECT_TRUE(flight.Names().empty());
    }
}

TEST(CoinAnimation, AFlightCutShortTakesItsCoinsAlong) {
    Flight flight;
    flight.Start(6, {300, 500, 0}, {540, 1700, 0});
    flight.world.Advance(0.4, kFrame);
    ASSERT_FALSE(flight.Names().empty());
    flight.world.Destroy(*flight.fly);
    flight.world.Frame(kFrame);
    EXPECT_TRUE(flight.Names().empty());
    flight.world.Advance(2, kFrame);
    EXPECT_TRUE(flight.Names().empty());
}

}  // namespace
