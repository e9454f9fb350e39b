/*
 * Assembles the rating question and its thank-you card as two full-screen panels under one canvas
 * root. The RateGame component goes onto that root first, so the click handlers can hold a Ref to
 * it, and it is then handed the stars, the accept button and both panels. The buttons only forward
 * presses to it. Both panels are inactive when the root is returned.
 */
#include "scenes/RateWindow.h"

#include <string>

#include "scenes/SceneKit.h"
#include "services/NotchFix.h"
#include "services/RateGame.h"

namespace scenes {

using namespace kit;
using engine::Image;

namespace {

// Above the screens' own canvases, below the ad package's overlay.
constexpr int kWindowOrder = 50;
// The reminder step: asked on the second launch, and again on the fourth after Later.
constexpr int kRemindRating = 1;
// Alpha 0.4 keeps an empty star faint under its Filled child, which is drawn in full white.
constexpr Color kEmptyStar{0.55f, 0.47f, 0.4f, 0.4f};

// Positions count from the middle of the card's bottom edge to the button's centre, unlike the
// labels and stars, which hang from the card's top or centre.
engine::Button& WindowButton(Node& card, const std::string& name, const std::string& text,
                             Vec2 position, Vec2 size, Color tint, std::function<void()> onClick) {
    auto& button =
        ButtonNode(card, name, "UI/button", kBottom, position, size, tint, std::move(onClick));
    // The label is 40 units smaller than the button each way: 520 x 120 on the 560 x 160 Rate
    // button.
    Label(button.node(), "Label", text, kCenter, {0, 6}, {size.x - 40, size.y - 40}, 60, kWhite,
          true);
    return button;
}

}  // namespace

Node& BuildRateWindow(engine::Engine& world) {
    Node& window = ScreenCanvas(world, "RateGame", kWindowOrder);
    auto& rate = window.AddComponent<services::RateGame>();
    rate.remindRating = kRemindRating;
    // Each handler captures its own copy of this Ref, as they run long after this function has
    // returned.
    engine::Ref<services::RateGame> self(&rate);

    // The dim covers the whole screen, the room beside the canvas of a squat one included;
    // the card keeps inside the safe area.
    Node& panel = Stretched(window, "RatePanel");
    AddFlat(ScreenCover(panel, "Dim"), kDim);
    Node& safe = Stretched(panel, "SafeArea");
    safe.AddComponent<services::NotchFix>();
    Node& card = ImageNode(safe, "Card", "UI/panel", kCenter, {0, 40}, {900, 980}, kCream);
    Label(card, "Title", "Enjoying Order Up?", kTop, {0, -130}, {820, 110}, 64, kBrown, true);
    Label(card, "Message", "Tap a star to rate the game", kTop, {0, -240}, {820, 70}, 46, kBrown);

    Node& stars = Rect(card, "Stars", kCenter, {0, 70}, {840, 170});
    for (int i = 0; i < 5; ++i) {
        // Centres fall at -300, -150, 0, 150 and 300, leaving 14 units between stars 136 wide. The
        // handler copies i, so the first star rates 1 and the last 5.
        auto& star = ButtonNode(stars, "Star" + std::to_string(i + 1), "UI/star", kCenter,
                                {(static_cast<float>(i) - 2) * 150, 0}, {136, 136}, kEmptyStar,
                                [self, i] { self->RateApplication(i + 1); });
        Node& filled = ImageNode(star.node(), "Filled", "UI/star", kCenter, {0, 0}, {136, 136});
        // The filled star covers its button exactly, so it must let taps through to it.
        filled.GetComponent<Image>()->raycastTarget = false;
        filled.SetActive(false);
        // Order matters: the entry at index i is the star that rates i + 1.
        rate.starButton.emplace_back(&star);
    }

    rate.acceptButton = &WindowButton(card, "AcceptRating", "Rate", {0, 290}, {560, 160}, kGreen,
                                      [self] { self->AcceptRating(); });
    // Escape puts the question off, as Later does.
    WindowButton(card, "RateLater", "Later", {-205, 100}, {360, 150}, kTeal,
                 [self] { self->RateLater(); })
        .node()
        .AddComponent<engine::KeyShortcut>()
        .key = engine::Shortcut::Back;
    WindowButton(card, "RateNever", "Never", {205, 100}, {360, 150}, kRed,
                 [self] { self->RateNever(); });
    panel.SetActive(false);
    rate.ratePanel = &panel;

    Node& thanks = Stretched(window, "ThanksPanel");
    AddFlat(ScreenCover(thanks, "Dim"), kDim);
    Node& thanksSafe = Stretched(thanks, "SafeArea");
    thanksSafe.AddComponent<services::NotchFix>();
    Node& thanksCard =
        ImageNode(thanksSafe, "Card", "UI/panel", kCenter, {0, 40}, {800, 400}, kCream);
    Label(thanksCard, "Title", "Thank you!", kCenter, {0, 0}, {720, 130}, 90, kBrown, true);
    thanks.SetActive(false);
    rate.thanksPanel = &thanks;
    return window;
}

}  // namespace scenes
