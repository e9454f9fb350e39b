// The shop section of the content file: a price the shop could not charge, or an ingredient
// that opens level screens missing from the shop, stops start-up naming the file and the
// entry, instead of selling for nothing, failing at the tap or at the shop's help panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/storage/Files.h"
#include "scenes/Content.h"

namespace shop_test {
namespace {

using nlohmann::json;

json ShippedContent() {
    std::string text, error;
    EXPECT_TRUE(storage::Files::ReadText(std::string(ORDERUP_SOURCE_DIR) + "/assets/content.json",
                                         text, error))
        << error;
    return json::parse(text);
}

json::iterator OfferOf(json& content, const std::string& ingredient) {
    json& shop = content["shop"];
    for (auto it = shop.begin(); it != shop.end(); ++it)
        if ((*it)["ingredient"] == ingredient) return it;
    ADD_FAILURE() << "the shipped shop offers no " << ingredient;
    return shop.end();
}

TEST(ShopContent, APriceThatIsNoCoinAmountAboveZeroStopsStartUp) {
    struct Case {
        const char* name;
        double price;
    };
    // Each passes as a JSON number above 0, but not as the coins the shop charges.
    const std::vector<Case> cases = {
        {"too small for a coin amount: it would be 0, a free ingredient", 1e-50},
        {"too large for a coin amount: it would be infinite", 1e300},
        {"just beyond the largest coin amount", 3.5e38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json content = ShippedContent();
        content["shop"][2]["price"] = c.price;
        scenes::Content out;
        std::string error;
        EXPECT_FALSE(scenes::ParseContent(content.dump(), "content.json", out, error));
        EXPECT_NE(error.find("content.json: shop[2].price"), std::string::npos) << error;
    }
}

TEST(ShopContent, TheLargestAndSmallestCoinAmountsArePrices) {
    for (double price : {3.4e38, 1e-30, 0.5}) {
        SCOPED_TRACE(price);
        json content = ShippedContent();
        content["shop"][2]["price"] = price;
        scenes::Content out;
        std::string error;
        EXPECT_TRUE(scenes::ParseContent(content.dump(), "content.json", out, error)) << error;
    }
}

TEST(ShopContent, AnIngredientThatOpensLevelScreensMustBeSold) {
    struct Case {
        const char* name;
        const char* ingredient;
        std::function<void(json&)> alsoBreak;
    };
    const std::vector<Case> cases = {
        {"left out of the shop", "donut dark", [](json&) {}},
        {"left out of the shop", "hot dog top", [](json&) {}},
        // Then no label for it is known either: the help panel must not be the one to find
        // out.
        {"gone from the ingredients too", "donut dark",
         [](json& c) {
             c["ingredients"].erase("donut dark");
             c["levels"][6]["sides"] = json::array({"donut pink"});
             json& buttons = c["levels"][6]["buttons"];
             buttons.erase(std::find(buttons.begin(), buttons.end(), "donut dark"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ingredient) + ", " + c.name);
        json content = ShippedContent();
        content["shop"].erase(OfferOf(content, c.ingredient));
        c.alsoBreak(content);
        scenes::Content out;
        std::string error;
        EXPECT_FALSE(scenes::ParseContent(content.dump(), "content.json", out, error));
        EXPECT_NE(error.find("content.json: shop"), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("\"") + c.ingredient + "\""), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace shop_test
