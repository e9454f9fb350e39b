/*
 * Turns JSON text into a Content, or into one error message that names the place of the first
 * fault found. LoadContent reads the file and hands its text to ParseContent, which refuses bad
 * JSON and repeated keys and then runs Parse over ingredients, levels, shop, customers and colors.
 * Ingredients go first, because levels and offers are checked against them. The small readers
 * throw ContentError with a path such as levels[2].scene, and ParseContent turns that into the
 * returned message. The caller's Content is replaced only when every check has passed.
 */
#include "scenes/Content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "platform/storage/Files.h"
#include "platform/storage/JsonRecord.h"

namespace scenes {

namespace {

using nlohmann::json;

// Thrown inside the parser only; turned into the error message at the top.
struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parse demands each key listed here and copies no others, so an extra color in the file is
// ignored.
const char* kColorKeys[] = {"timerStart",   "timerBeforeMiddle", "timerAtMiddle",    "timerAtEnd",
                            "buttonLocked", "iconLocked",        "buttonActive",     "panelActive",
                            "darkPanelDim", "darkPanelClear",    "cardAfterTutorial"};

// The side container has fixed places: a drink with fries, or two donuts.
bool ValidSides(const std::vector<std::string>& sides) {
    // Whole lists are compared, order included: fries alone, or fries before the drink, is
    // refused. The error message in Parse spells these lists out and has to change with them.
    static const std::vector<std::vector<std::string>> allowed = {{},
                                                                  {"drink yellow"},
                                                                  {"drink yellow", "fries"},
                                                                  {"donut pink"},
                                                                  {"donut pink", "donut dark"}};
    return std::find(allowed.begin(), allowed.end(), sides) != allowed.end();
}

// The ingredients whose purchase opens level screens (the wallet's rotation rules, and
// the shop's help panel that lists them). A shop without one of them leaves screens that
// can never be played.
const char* kOpeningIngredients[] = {
    "drink yellow", "fries",          "bread",          "egg",        "donut pink",
    "donut dark",   "hot dog bottom", "hot dog middle", "hot dog top"};

// Names the items that ValidSides can accept, so that Parse can keep them out of an order's main
// part. A new side item belongs in both places; added to ValidSides alone, it would still pass as
// a main part.
bool IsSide(const std::string& name) {
    return name == "drink yellow" || name == "fries" || name == "donut pink" ||
           name == "donut dark";
}

// The result refers into the parsed tree and is valid only as long as that tree. Testing for the
// key first keeps the failure a ContentError: at() would throw the JSON library's own exception,
// which the catch in ParseContent does not take.
const json& Member(const json& object, const char* key, const std::string& where) {
    if (!object.is_object() || !object.contains(key))
        throw ContentError(where + ": missing \"" + key + "\"");
    return object.at(key);
}

std::string String(const json& value, const std::string& where) {
    if (!value.is_string()) throw ContentError(where + ": should be a string");
    std::string s = value.get<std::string>();
    if (s.empty()) throw ContentError(where + ": is empty");
    return s;
}

// An empty array passes, as a level without sides needs; main and customers are tested for
// emptiness by Parse itself.
std::vector<std::string> Names(const json& value, const std::string& where) {
    if (!value.is_array()) throw ContentError(where + ": should be an array of names");
    std::vector<std::string> names;
    for (size_t i = 0; i < value.size(); ++i)
        names.push_back(String(value[i], where + "[" + std::to_string(i) + "]"));
    return names;
}

// Compared as the parser holds the number: get<int>() would wrap 4294967297 to 1.
bool IntegerFromTo(const json& value, int64_t lowest, int64_t highest) {
    // The upper bound is compared unsigned, so a number too large for int64_t fails there, before
    // the cast could make it negative. This relies on `highest` not being negative. A number
    // written as 3.0 is held as a float and refused by both branches.
    if (value.is_number_unsigned())
        return value.get<uint64_t>() <= static_cast<uint64_t>(highest) &&
               static_cast<int64_t>(value.get<uint64_t>()) >= lowest;
    return value.is_number_integer() && value.get<int64_t>() >= lowest &&
           value.get<int64_t>() <= highest;
}

// A size of the art, above 0 and within a float (converting a larger double is undefined).
bool PositiveFloat(const json& value) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    // The last test catches a double that is positive but becomes 0 as a float, such as 1e-50.
    return d > 0 && d <= std::numeric_limits<float>::max() && static_cast<float>(d) > 0;
}

engine::Color32 ColorOf(const json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 4)
        throw ContentError(where + ": should be [r, g, b, a]");
    uint8_t c[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!IntegerFromTo(value[i], 0, 255))
            throw ContentError(where + ": channels are integers from 0 to 255");
        c[i] = static_cast<uint8_t>(value[i].get<int>());
    }
    return {c[0], c[1], c[2], c[3]};
}

// Expects an empty `out`: a level already in it would count as given twice, and an old ingredient
// would satisfy a reference the file does not define. A throw leaves `out` partly filled.
void Parse(const json& root, Content& out) {
    const json& ingredients = Member(root, "ingredients", "content");
    if (!ingredients.is_object()) throw ContentError("ingredients: should be an object");
    for (auto it = ingredients.begin(); it != ingredients.end(); ++it) {
        std::string where = "ingredients[\"" + it.key() + "\"]";
        Ingredient ing;
        ing.name = it.key();
        // References are looked up by exact spelling, so a name must equal its own lower-case
        // copy: "Egg" is refused, while the spaces in "hot dog top" do no harm.
        if (ing.name != [&] {
                std::string lower = ing.name;
                std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                return lower;
            }())
            throw ContentError(where + ": ingredient names are lower case");
        ing.sprite = String(Member(it.value(), "sprite", where), where + ".sprite");
        ing.label = String(Member(it.value(), "label", where), where + ".label");
        const json& size = Member(it.value(), "size", where);
        if (!size.is_array() || size.size() != 2 || !PositiveFloat(size[0]) ||
            !PositiveFloat(size[1]))
            throw ContentError(where + ".size: should be [width, height], both positive");
        ing.size = {size[0].get<float>(), size[1].get<float>()};
        out.ingredients[ing.name] = ing;
    }

    const json& levels = Member(root, "levels", "content");
    if (!levels.is_array()) throw ContentError("levels: should be an array");
    for (size_t i = 0; i < levels.size(); ++i) {
        std::string where = "levels[" + std::to_string(i) + "]";
        const json& entry = levels[i];
        LevelContent level;
        const json& scene = Member(entry, "scene", where);
        // Entries name their own screen and may come in any order. This range, the test for a
        // repeated screen and the scan after the loop together leave exactly one level for each
        // screen from 1 to 8.
        if (!IntegerFromTo(scene, 1, 8))
            throw ContentError(where + ".scene: should be a level screen from 1 to 8");
        level.scene = scene.get<int>();
        if (out.levels.count(level.scene))
            throw ContentError(where + ".scene: level screen " + std::to_string(level.scene) +
                               " is given twice");
        level.title = String(Member(entry, "title", where), where + ".title");
        level.main = Names(Member(entry, "main", where), where + ".main");
        level.sides = Names(Member(entry, "sides", where), where + ".sides");
        level.buttons = Names(Member(entry, "buttons", where), where + ".buttons");

        if (level.main.empty())
            throw ContentError(where + ".main: an order needs at least one part");
        std::set<std::string> seen;
        for (const auto& part : level.main) {
            if (!out.ingredients.count(part))
                throw ContentError(where + ".main: unknown ingredient \"" + part + "\"");
            // Keeping side items out of main also means that no name can be in both lists of an
            // order.
            if (IsSide(part)) throw ContentError(where + ".main: \"" + part + "\" is a side item");
            if (!seen.insert(part).second)
                throw ContentError(where + ".main: \"" + part + "\" occurs twice");
        }
        if (!ValidSides(level.sides))
            throw ContentError(
                where +
                ".sides: must be [], [\"drink yellow\"], [\"drink yellow\", \"fries\"], "
                "[\"donut pink\"] or [\"donut pink\", \"donut dark\"]");
        std::set<std::string> buttons;
        for (const auto& b : level.buttons) {
            if (!out.ingredients.count(b))
                throw ContentError(where + ".buttons: unknown ingredient \"" + b + "\"");
            if (!buttons.insert(b).second)
                throw ContentError(where + ".buttons: \"" + b + "\" occurs twice");
        }
        // Every part of the order needs a button, or the player could not complete it. The reverse
        // is not demanded: a button may stand for an ingredient the order does not use.
        for (const auto& needed : level.main)
            if (!buttons.count(needed))
                throw ContentError(where + ".buttons: no button for \"" + needed + "\"");
        for (const auto& needed : level.sides)
            if (!buttons.count(needed))
                throw ContentError(where + ".buttons: no button for \"" + needed + "\"");
        // Main parts and sides are all different and each needs a button, so this limits the whole
        // order to eight parts too. Four main parts with two sides take six buttons and leave room
        // for two more.
        if (level.buttons.size() > 8)
            throw ContentError(where + ".buttons: at most 8 buttons fit the panel");
        out.levels[level.scene] = level;
    }
    for (int scene = 1; scene <= 8; ++scene)
        if (!out.levels.count(scene))
            throw ContentError("levels: no entry for level screen " + std::to_string(scene));

    const json& shop = Member(root, "shop", "content");
    if (!shop.is_array()) throw ContentError("shop: should be an array of offers");
    // The shop's grid has three rows of three.
    if (shop.empty() || shop.size() > 9)
        throw ContentError("shop: should hold 1 to 9 offers, not " + std::to_string(shop.size()));
    // Declared outside the loop because the check of the opening ingredients reads it once all
    // offers are in.
    std::set<std::string> offered;
    for (size_t i = 0; i < shop.size(); ++i) {
        std::string where = "shop[" + std::to_string(i) + "]";
        ShopOffer offer;
        offer.ingredient = String(Member(shop[i], "ingredient", where), where + ".ingredient");
        if (!out.ingredients.count(offer.ingredient))
            throw ContentError(where + ".ingredient: unknown ingredient \"" + offer.ingredient +
                               "\"");
        if (!offered.insert(offer.ingredient).second)
            throw ContentError(where + ".ingredient: \"" + offer.ingredient +
                               "\" is offered twice");
        const json& price = Member(shop[i], "price", where);
        // The wallet counts in 32-bit floats: a price beyond their range would be infinite
        // (no tap could buy it) and one too small for them would be 0 (a free ingredient).
        const double coins = price.is_number() ? price.get<double>() : 0;
        // A price of another type, such as a string, left `coins` at 0 and is refused here along
        // with zero and negative prices.
        if (!price.is_number() || !std::isfinite(coins) || coins <= 0)
            throw ContentError(where + ".price: should be a number of coins above 0");
        // Has to come before the cast to float, which is undefined for a double out of range. A
        // price of 1e39 stops here, since a float ends near 3.4e38; 1e-50 gets past and is refused
        // by the next test.
        if (coins > std::numeric_limits<float>::max())
            throw ContentError(where + ".price: " + price.dump() +
                               " coins are more than the wallet can count");
        if (static_cast<float>(coins) <= 0)
            throw ContentError(where + ".price: " + price.dump() +
                               " coins are too few for the wallet to count: it would be free");
        offer.price = static_cast<float>(coins);
        // The label is optional, but one that is given must be a non-empty string. The fallback
        // at() cannot fail, as the ingredient was found above.
        offer.label = shop[i].contains("label") ? String(shop[i].at("label"), where + ".label")
                                                : out.ingredients.at(offer.ingredient).label;
        out.shop.push_back(offer);
    }
    // Nine names are required, at most nine offers are allowed and none may repeat, so a shop that
    // passes offers exactly these nine, in any order. A tenth name in the list would make every
    // shop fail until the limit is raised as well.
    for (const char* ingredient : kOpeningIngredients)
        if (!offered.count(ingredient))
            throw ContentError(std::string("shop: offers no \"") + ingredient +
                               "\", whose purchase opens level screens");

    const json& customers = Member(root, "customers", "content");
    out.customers = Names(customers, "customers");
    if (out.customers.empty()) throw ContentError("customers: the diner needs at least one");
    std::set<std::string> regulars;
    for (size_t i = 0; i < out.customers.size(); ++i) {
        // The letter test below would let an empty name through, but Names has already refused
        // those.
        const std::string& name = out.customers[i];
        std::string where = "customers[" + std::to_string(i) + "]";
        // The name is part of a resource path: nothing that could climb out of Customers/.
        if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            throw ContentError(where + ": \"" + name + "\" should be lower-case letters only");
        if (!regulars.insert(name).second)
            throw ContentError(where + ": \"" + name + "\" is given twice");
    }

    const json& colors = Member(root, "colors", "content");
    // If "colors" is not an object, Member reports it as missing the first key, timerStart.
    for (const char* key : kColorKeys)
        out.colors[key] = ColorOf(Member(colors, key, "colors"), std::string("colors.") + key);
}

}  // namespace

// Returns true with `out` replaced and `error` left as it was, or false with `error` set and `out`
// untouched. `fileName` is only used to begin the message.
bool ParseContent(const std::string& text, const std::string& fileName, Content& out,
                  std::string& error) {
    json root;
    std::string parseError;
    // Collects the repeated keys ParseJson finds; only the first is reported.
    std::vector<std::string> twice;
    if (!storage::ParseJson(text, root, parseError, &twice)) {
        error = fileName + ": not valid JSON: " + parseError;
        return false;
    }
    // Only the last of the two would count, and the other is most likely a mistake.
    if (!twice.empty()) {
        error = fileName + ": " + twice.front() + ": is given twice";
        return false;
    }
    try {
        // Filled apart from `out`, so that a ContentError halfway through cannot leave the caller
        // with a mix of old and new content.
        Content parsed;
        Parse(root, parsed);
        out = std::move(parsed);
        return true;
    } catch (const ContentError& e) {
        error = fileName + ": " + e.what();
        return false;
    }
}

// The path doubles as the file name in messages, so read errors and content errors begin alike.
bool LoadContent(const std::string& path, Content& out, std::string& error) {
    std::string text, readError;
    if (!storage::Files::ReadText(path, text, readError)) {
        error = path + ": " + readError;
        return false;
    }
    return ParseContent(text, path, out, error);
}

}  // namespace scenes
