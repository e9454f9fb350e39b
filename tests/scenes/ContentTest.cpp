// The content file: the shipped one is valid, and each kind of mistake in it is
// reported with the file and the entry.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "game/Customer.h"
#include "platform/storage/Files.h"
#include "scenes/Content.h"

namespace {

using nlohmann::json;

// Checks the loader from both ends: LoadContent reads the shipped file by path and its values are
// compared with what the level screens, shop and customers need, while ParseContent gets text from
// memory and has to refuse it. Shipped() supplies a freshly parsed copy of the real file. A broken
// case edits one place in that copy, writes it back to text and parses it, so the expected message
// can only come from that edit. The file is found through ORDERUP_SOURCE_DIR, so the working
// directory does not matter.
json Shipped() {
    std::string text, error;
    EXPECT_TRUE(storage::Files::ReadText(std::string(ORDERUP_SOURCE_DIR) + "/assets/content.json",
                                         text, error))
        << error;
    // A failed read is recorded without stopping here; parsing empty text then throws, which ends
    // the calling test.
    return json::parse(text);
}

TEST(Content, ShippedFileDescribesEveryLevelScreen) {
    scenes::Content content;
    std::string error;
    ASSERT_TRUE(scenes::LoadContent(std::string(ORDERUP_SOURCE_DIR) + "/assets/content.json",
                                    content, error))
        << error;
    // Levels are looked up by screen number, 1 to 8, although the file lists them in an array
    // counted from 0. The count is asserted first because the at() calls below throw on a screen
    // that is not there.
    ASSERT_EQ(content.levels.size(), 8u);
    EXPECT_EQ(content.levels.at(1).main.size(), 4u) << "the guided first order has four parts";
    EXPECT_TRUE(content.levels.at(1).sides.empty());
    // The screens that purchases open use the ingredients that open them.
    auto uses = [&](int scene, const std::string& name) {
        // An ingredient counts as used whether it is a part of the dish or a side item, so moving
        // one between the two lists does not break the checks below.
        const auto& l = content.levels.at(scene);
        return std::find(l.main.begin(), l.main.end(), name) != l.main.end() ||
               std::find(l.sides.begin(), l.sides.end(), name) != l.sides.end();
    };
    EXPECT_TRUE(uses(2, "drink yellow"));
    EXPECT_TRUE(uses(3, "drink yellow") && uses(3, "fries"));
    for (int scene : {4, 5})
        EXPECT_TRUE(uses(scene, "bread") && uses(scene, "egg") && uses(scene, "drink yellow"));
    EXPECT_TRUE(uses(6, "bread") && uses(6, "egg") && uses(6, "drink yellow") && uses(6, "fries"));
    EXPECT_TRUE(uses(7, "donut pink") && uses(7, "donut dark"));
    EXPECT_EQ(content.levels.at(8).main,
              (std::vector<std::string>{"hot dog bottom", "hot dog middle", "hot dog top"}));
}

// The ingredient shop sells what the rotation rules ask for, and no more than its grid
// holds; the first purchase is one the starting coins pay for, every later one takes
// more than a won level's 15 coins.
TEST(Content, ShippedShopSellsTheNineIngredientsThatOpenScreens) {
    scenes::Content content;
    std::string error;
    ASSERT_TRUE(scenes::LoadContent(std::string(ORDERUP_SOURCE_DIR) + "/assets/content.json",
                                    content, error))
        << error;
    std::vector<std::string> sold;
    for (const auto& offer : content.shop) sold.push_back(offer.ingredient);
    // Comparing whole vectors fixes the order too, and the checks by index below build on it:
    // offer 0 is "drink yellow" and offer 6 is "hot dog bottom".
    EXPECT_EQ(sold, (std::vector<std::string>{"drink yellow", "fries", "bread", "egg", "donut pink",
                                              "donut dark", "hot dog bottom", "hot dog middle",
                                              "hot dog top"}));
    // The comparison above does not stop the test when it fails, so an empty shop has to be caught
    // here before shop[0] is read.
    ASSERT_FALSE(content.shop.empty());
    EXPECT_LE(content.shop[0].price, 35) << "the starting coins";
    // Starts at 1 because the first offer has an upper limit instead. Prices must be above 15, so
    // 16 is the lowest whole price that passes.
    for (size_t i = 1; i < content.shop.size(); ++i)
        EXPECT_GT(content.shop[i].price, 15) << content.shop[i].ingredient;
    EXPECT_EQ(content.shop[0].label, "Lemonade") << "the ingredient's own label by default";
    EXPECT_EQ(content.shop[6].label, "Hot dog bun");
}

// Five or more customers, each with a picture for every face they make.
TEST(Content, ShippedCustomersHaveEveryFace) {
    scenes::Content content;
    std::string error;
    ASSERT_TRUE(scenes::LoadContent(std::string(ORDERUP_SOURCE_DIR) + "/assets/content.json",
                                    content, error))
        << error;
    EXPECT_GE(content.customers.size(), 5u);
    // Each pair of customer and face is checked without stopping at a failure, so one run lists
    // all the missing pictures.
    for (const std::string& name : content.customers)
        for (const char* face : game::Customer::Faces()) {
            const std::string file = std::string(ORDERUP_SOURCE_DIR) + "/assets/sprites/" +
                                     game::Customer::Sprite(name, face) + ".svg";
            EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
        }
}

// One mistake and the message it must cause. The name becomes the end of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct BrokenCase {
    const char* name;
    std::function<void(json&)> breakIt;
    const char* expected;  // part of the message
};

class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, NamesTheFileAndTheEntry) {
    // Each case edits its own copy, so no mistake carries over into the next.
    json content = Shipped();
    GetParam().breakIt(content);
    scenes::Content out;
    std::string error;
    // The edited tree goes back to text so that the case passes through the same parsing as a real
    // file. No file is opened: "content.json" is only the name that the message has to begin its
    // report with.
    EXPECT_FALSE(scenes::ParseContent(content.dump(), "content.json", out, error));
    EXPECT_NE(error.find("content.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// Paths in the expected messages count from 0, so levels[7] is the eighth entry. Several cases
// lean on what the shipped file holds: "fries" at shop[4] is a repeat only because shop[1] already
// sells it. Reordering the shipped lists can therefore mean changing the indices here.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenContent,
    ::testing::Values(
        BrokenCase{"UnknownPart", [](json& c) { c["levels"][1]["main"][0] = "pickle"; },
                   "levels[1].main: unknown ingredient \"pickle\""},
        BrokenCase{"PartTwice", [](json& c) { c["levels"][0]["main"][1] = "bun bottom"; },
                   "levels[0].main: \"bun bottom\" occurs twice"},
        BrokenCase{"SideAsPart", [](json& c) { c["levels"][0]["main"][1] = "fries"; },
                   "is a side item"},
        BrokenCase{"SideOutOfPlace",
                   [](json& c) {
                       // Only the path of the list is expected, which leaves the rest of the
                       // message free to change.
                       c["levels"][2]["sides"] = json::array({"fries", "drink yellow"});
                   },
                   "levels[2].sides"},
        BrokenCase{"NoButtonForAPart",
                   [](json& c) { c["levels"][0]["buttons"] = json::array({"patty"}); },
                   "levels[0].buttons: no button for"},
        BrokenCase{"MissingLevel", [](json& c) { c["levels"].erase(7); },
                   "no entry for level screen 8"},
        BrokenCase{"SceneTwice", [](json& c) { c["levels"][7]["scene"] = 1; }, "is given twice"},
        BrokenCase{"SceneOutOfRange", [](json& c) { c["levels"][7]["scene"] = 9; },
                   "levels[7].scene"},
        BrokenCase{"UpperCaseName",
                   [](json& c) { c["ingredients"]["Patty"] = c["ingredients"]["patty"]; },
                   "lower case"},
        BrokenCase{"BadColour",
                   [](json& c) {
                       c["colors"]["timerAtEnd"] = json::array({300, 0, 0, 255});
                   },
                   "colors.timerAtEnd"},
        BrokenCase{"MissingColour", [](json& c) { c["colors"].erase("buttonLocked"); },
                   "\"buttonLocked\""},
        BrokenCase{"BadSize", [](json& c) { c["ingredients"]["egg"]["size"] = "big"; },
                   "[\"egg\"].size"},
        BrokenCase{"NoShop", [](json& c) { c.erase("shop"); }, "missing \"shop\""},
        BrokenCase{"NoCustomers", [](json& c) { c.erase("customers"); }, "missing \"customers\""},
        BrokenCase{"EmptyDiner", [](json& c) { c["customers"] = json::array(); },
                   "customers: the diner needs at least one"},
        BrokenCase{"CustomerOutOfTheirFolder", [](json& c) { c["customers"][1] = "../UI/coin"; },
                   "customers[1]: \"../UI/coin\" should be lower-case letters only"},
        BrokenCase{"CustomerTwice", [](json& c) { c["customers"][2] = "kid"; },
                   "customers[2]: \"kid\" is given twice"},
        BrokenCase{"ShopUnknownIngredient", [](json& c) { c["shop"][3]["ingredient"] = "pickle"; },
                   "shop[3].ingredient: unknown ingredient \"pickle\""},
        BrokenCase{"ShopOfferTwice", [](json& c) { c["shop"][4]["ingredient"] = "fries"; },
                   "shop[4].ingredient: \"fries\" is offered twice"},
        BrokenCase{"ShopPriceText", [](json& c) { c["shop"][1]["price"] = "45"; }, "shop[1].price"},
        BrokenCase{"ShopPriceZero", [](json& c) { c["shop"][2]["price"] = 0; }, "shop[2].price"},
        BrokenCase{"ShopPriceNegative", [](json& c) { c["shop"][0]["price"] = -5; },
                   "shop[0].price"},
        BrokenCase{"ShopNoPrice", [](json& c) { c["shop"][5].erase("price"); },
                   "shop[5]: missing \"price\""},
        BrokenCase{"ShopEmptyLabel", [](json& c) { c["shop"][6]["label"] = ""; },
                   "shop[6].label: is empty"},
        BrokenCase{"ShopTooManyOffers",
                   [](json& c) {
                       // The shipped shop is full with nine offers, so this one makes ten. It
                       // names a known ingredient that is not on sale and has a positive price,
                       // which leaves the count as the only mistake. The list of pairs turns into
                       // a JSON object.
                       c["shop"].push_back({{"ingredient", "patty"}, {"price", 5}});
                   },
                   "shop: should hold 1 to 9 offers, not 10"},
        // Numbers the loader used to wrap or overflow into values it then took.
        BrokenCase{"SceneBeyondAnInt", [](json& c) { c["levels"][0]["scene"] = 4294967297u; },
                   "levels[0].scene: should be a level screen from 1 to 8"},
        BrokenCase{"NegativeSceneBeyondAnInt",
                   [](json& c) { c["levels"][0]["scene"] = -4294967295; },
                   "levels[0].scene: should be a level screen from 1 to 8"},
        BrokenCase{"ChannelBeyondAnInt",
                   [](json& c) {
                       // 4294967296 is 2^32, which cut to 32 bits becomes 0, a valid channel. In
                       // the same way the two scene numbers above, 4294967297 and -4294967295,
                       // both become 1, a valid screen. The range has to be checked before
                       // narrowing.
                       c["colors"]["timerStart"] = json::array({4294967296u, 0, 0, 255});
                   },
                   "colors.timerStart: channels are integers from 0 to 255"},
        BrokenCase{"SizeBeyondAFloat",
                   [](json& c) {
                       // A float ends near 3.4e38, so 1e300 would become infinity, which still
                       // passes a test for being positive.
                       c["ingredients"]["patty"]["size"] = json::array({1e300, 90});
                   },
                   "[\"patty\"].size: should be [width, height], both positive"},
        BrokenCase{"SizeTooSmallForAFloat",
                   [](json& c) {
                       // Positive as a double, but below the smallest float, about 1.4e-45, so it
                       // would become 0.
                       c["ingredients"]["patty"]["size"] = json::array({1e-60, 90});
                   },
                   "[\"patty\"].size: should be [width, height], both positive"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Content, TextThatIsNotJsonNamesTheFile) {
    scenes::Content out;
    std::string error;
    EXPECT_FALSE(scenes::ParseContent("{\"levels\": [", "content.json", out, error));
    // rfind with position 0 can only match at the very start, so this is a test for a prefix. The
    // text is 12 characters long, and the parser reports the end of input at column 13.
    EXPECT_EQ(error.rfind("content.json: not valid JSON: parse error at line 1, column 13", 0), 0u)
        << error;
}

// Text the parser used to take without a word: the whole file before a NUL byte, the last
// of a key given twice. And text it used to spend gigabytes on.
TEST(Content, TextThatIsNoSoundContentIsRefusedNamingTheFile) {
    const std::string shipped = Shipped().dump(2);
    std::string twice = shipped;
    // The repeat is made in the text because a parsed object cannot hold one key twice. The 7
    // characters replaced are the five letters of patty and its two quotes.
    twice.replace(twice.find("\"patty\""), 7, "\"bun bottom\"");
    const struct {
        const char* name;
        // A std::string keeps the NUL bytes that a plain C string would end at. The binary case
        // passes its length, 10, for the same reason: eight bytes come first, so the first NUL is
        // at offset 8.
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "not valid JSON: parse error at line 1, column 1"},
        {"a NUL byte after the whole file", shipped + '\0' + "junk", "a NUL byte at offset"},
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\x00\x00", 10), "a NUL byte at offset 8"},
        {"an ingredient given twice", twice, "ingredients.bun bottom: is given twice"},
        {"a number beyond a double", "{\"ingredients\": {\"patty\": {\"size\": [1e999, 90]}}}",
         "number overflow parsing '1e999' at ingredients.patty.size[0]"},
        {"nested too deep", "{\"ingredients\": " + std::string(1u << 20, '['),
         "nested deeper than 100 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scenes::Content out;
        std::string error;
        EXPECT_FALSE(scenes::ParseContent(c.text, "content.json", out, error));
        EXPECT_EQ(error.rfind("content.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // A byte-order mark before the text is no fault.
    scenes::Content out;
    std::string error;
    EXPECT_TRUE(scenes::ParseContent("\xEF\xBB\xBF" + shipped, "content.json", out, error))
        << error;
}

// 17u << 20 is 17825792 bytes of spaces, above the limit of 16777216. Spaces before JSON are
// allowed and the shipped content follows them, so size is the only thing wrong.
TEST(Content, AFileLargerThanContentCanBeIsNamed) {
    const std::string file = ::testing::TempDir() + "orderup-content-huge.json";
    {
        // The inner block closes the stream, so everything is on disk before LoadContent opens the
        // file.
        std::ofstream out(file, std::ios::binary);
        out << std::string(17u << 20, ' ') << Shipped().dump();
    }
    scenes::Content out;
    std::string error;
    EXPECT_FALSE(scenes::LoadContent(file, out, error));
    EXPECT_NE(error.find(file + ": larger than 16777216 bytes"), std::string::npos) << error;
    // Reached even when a check above fails, since EXPECT does not leave the test.
    std::remove(file.c_str());
}

}  // namespace
