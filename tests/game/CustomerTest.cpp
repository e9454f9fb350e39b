// Who comes to the diner: one of the customers for each level, drawn from the game's
// generator, so that a seed replays the same customers.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/Customer.h"
#include "game/GameFixture.h"
#include "platform/engine/Widgets.h"

namespace game_test {
namespace {

// The customer of each of `levels` level screens loaded one after the other, by the
// picture they show.
std::vector<std::string> CustomersMet(uint64_t seed, int levels) {
    progress_test::TempFolder data;
    GameRun game(data.Path(), {}, seed);
    std::vector<std::string> met;
    for (int i = 0; i < levels; ++i) {
        game.Load(2 + i % 7);
        met.push_back(game.Ui().customer->GetComponent<engine::Image>()->sprite.resourcePath);
    }
    return met;
}

TEST(Customers, ASeedReplaysTheSameCustomersAndAnotherSeedOthers) {
    const std::vector<std::string> first = CustomersMet(11, 12);
    EXPECT_EQ(CustomersMet(11, 12), first);
    EXPECT_NE(CustomersMet(12, 12), first);
    // Not the same one every time.
    EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 1u);
}

TEST(Customers, EveryCustomerComesAndShowsTheirPleasedFace) {
    const std::vector<std::string> met = CustomersMet(5, 60);
    std::set<std::string> seen(met.begin(), met.end());
    std::set<std::string> everyone;
    for (const char* name : {"kid", "granny", "builder", "girl", "grandpa", "lady"})
        everyone.insert(game::Customer::Sprite(name, game::Customer::kPleased));
    EXPECT_EQ(seen, everyone);
}

TEST(Customers, TheLevelsCustomerMakesEveryFaceOfTheirOwn) {
    progress_test::TempFolder data;
    GameRun game(data.Path(), {}, 3);
    game.Load(2);
    engine::Node& customer = *game.Ui().customer;
    const std::string pleased = customer.GetComponent<engine::Image>()->sprite.resourcePath;
    const std::string who = pleased.substr(std::string("Customers/").size(),
                                           pleased.size() - std::string("Customers/-idle").size());
    // A wrong tap: the cross face, of the same customer.
    game.TapIngredient("patty");
    game.Wait(0.1);
    EXPECT_EQ(customer.GetComponent<engine::Image>()->sprite.resourcePath,
              game::Customer::Sprite(who, game::Customer::kCross));
    game.Wait(1.0);
    EXPECT_EQ(customer.GetComponent<engine::Image>()->sprite.resourcePath, pleased);
}

}  // namespace
}  // namespace game_test
