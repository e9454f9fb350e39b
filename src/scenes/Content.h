#pragma once
// What the screens are made of, read from assets/content.json: the ingredients with
// their art and labels, each level's order and buttons, what the ingredient shop sells
// at which price, the scene colours and who comes to the diner.

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Core.h"

namespace scenes {

struct Ingredient {
    std::string name;    // also the node name of its button and of its part
    std::string sprite;  // resource path
    std::string label;   // shown on the button and in the instruction list
    engine::Vec2 size;   // of the art, in canvas units at full scale
};

struct LevelContent {
    int scene = 0;
    std::string title;
    std::vector<std::string> main;     // parts, bottom to top
    std::vector<std::string> sides;    // at their fixed places in the side container
    std::vector<std::string> buttons;  // ingredient buttons, in panel order
};

// One offer of the ingredient shop. The price goes into the offer's price label, the
// only place the shop reads it from.
struct ShopOffer {
    std::string ingredient;  // an ingredient's name: the name the purchase is recorded by
    std::string label;       // shown in the shop; the ingredient's own label unless given
    float price = 0;         // coins
};

struct Content {
    std::map<std::string, Ingredient> ingredients;
    std::map<int, LevelContent> levels;  // by build index 1..8
    std::vector<ShopOffer> shop;         // in the order the shop shows them
    std::map<std::string, engine::Color32> colors;
    // The diner's customers: each has its faces at "Customers/<name>-<face>".
    std::vector<std::string> customers;

    const Ingredient& IngredientNamed(const std::string& name) const {
        return ingredients.at(name);
    }
    engine::Color32 ColorNamed(const std::string& name) const { return colors.at(name); }
};

// Reads and checks the file; false with a message naming the file and the entry.
bool LoadContent(const std::string& path, Content& out, std::string& error);
// Checks text already read (tests use it directly).
bool ParseContent(const std::string& text, const std::string& fileName, Content& out,
                  std::string& error);

}  // namespace scenes
