#pragma once
// What each panel of a level screen is made of, as its builder hands it over: the
// components that run the level keep these parts by name instead of counting their way
// down the scene graph, so a panel's layout can change without the game code knowing.

#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Object.h"
#include "platform/engine/Widgets.h"

namespace game {

// Along the top edge: restart, timer, coins.
struct TopBar {
    engine::Ref<engine::Node> restartPanel;  // around the round restart button
    engine::Ref<engine::Button> restart;
    engine::Ref<engine::Node> timer;  // the timer's back, with its clock and fill
    engine::Ref<engine::Image> timerFill;
    engine::Ref<engine::Node> tutorialHint;  // "Follow the finger!", while the guide runs
    engine::Ref<engine::Node> coinPanel;
    engine::Ref<engine::Text> coinAmount;

    void Remap(const engine::Remapper& remap);
};

// One numbered row of the ticket's instruction list.
struct InstructionRow {
    std::string ingredient;
    engine::Ref<engine::Node> node;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Animator> breathe;  // lit while it is the guided step

    void Remap(const engine::Remapper& remap);
};

// The order card as a ticket: the card, its header and the instruction list. The
// order's picture on it is the order's own.
struct OrderTicket {
    engine::Ref<engine::Node> node;  // the whole card
    engine::Ref<engine::Image> card;
    engine::Ref<engine::Image> header;
    engine::Ref<engine::Node> list;    // the rows' parent
    std::vector<InstructionRow> rows;  // the main item's parts bottom to top, then the sides

    void Remap(const engine::Remapper& remap);
};

struct IngredientButton {
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> back;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Node> finger;  // points at the button during the guide

    void Remap(const engine::Remapper& remap);
};

// The panel of ingredient buttons above the bottom edge.
struct IngredientPanel {
    engine::Ref<engine::Node> node;
    engine::Ref<engine::Image> back;
    std::vector<IngredientButton> buttons;  // in the panel's order (the number keys')

    // The first button of that ingredient, or null.
    const IngredientButton* Named(const std::string& ingredient) const;
    void Remap(const engine::Remapper& remap);
};

// A result card: the shade over the whole screen that holds it, hidden at rest, and the
// card itself, which pulses as it opens.
struct ResultCard {
    engine::Ref<engine::Node> panel;
    engine::Ref<engine::Node> card;

    void Remap(const engine::Remapper& remap);
};

// The card of a won order: its stars, the line that says what they say, the reward and
// the wallet the coins fly into, and the news of the shop.
struct LevelCompleteCard {
    ResultCard result;
    engine::Ref<engine::Node> starRow;
    std::vector<engine::Ref<engine::Image>> stars;  // left to right
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Node> rewardCoin;
    engine::Ref<engine::Text> wallet;
    engine::Ref<engine::Node> walletCoin;
    engine::Ref<engine::Node> shopNews;
    engine::Ref<engine::Node> coinFly;  // the coin flight's template, hidden
};

// The ways out of a level: the top bar's restart and the bottom bar's cancel.
struct WayOut {
    engine::Ref<engine::Button> restart;
    engine::Ref<engine::Button> cancel;

    // Once the order is won the coins are on their way: no more taps, which would throw
    // the reward away during the celebration.
    void Lock() const { Set(false); }
    // Open again, unless the level is already won or lost: its result decides what
    // comes next.
    void Unlock() const;
    void Remap(const engine::Remapper& remap);

  private:
    void Set(bool open) const;
};

}  // namespace game
