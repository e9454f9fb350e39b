/*
 * Draws a placeholder ad over the game and reports, when it closes, whether it ran its full time.
 * Open creates the root node, stamps the start time and has Build lay out the children; from then
 * on Update redraws the countdown, the bar and the close button through Refresh. The state shown
 * is derived from openedAt_ and run_.seconds at each call, so no timer is stored. The button, the
 * Back shortcut and the self-closing run all end in Close, which calls onClosed at most once.
 */
#include "platform/sdk/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Canvas.h"
#include "platform/engine/Node.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Resources.h"

namespace sdk {
namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;

// Also the text colour of the gold "Ad" badge, so changing it changes both.
constexpr Color kBackdrop{0.07f, 0.08f, 0.12f, 1};
constexpr Color kCreative{0.16f, 0.45f, 0.62f, 1};
constexpr Color kBar{0.05f, 0.06f, 0.09f, 0.7f};
constexpr Color kCream{1.0f, 0.965f, 0.9f, 1};
constexpr Color kGold{0.95f, 0.79f, 0.25f, 1};
constexpr Color kClose{0.2f, 0.21f, 0.25f, 1};
// The ad's clock compares with the engine's with the same slack as waits do, so 180
// frames of 1/60 s make 3 seconds.
constexpr double kTimeSlack = 1e-6;

Node& RectNode(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    Node& node = parent.AddChild(name);
    node.AddComponent<engine::RectTransform>().Place(anchor, position, size);
    return node;
}

// Taps are ignored unless asked for; in Build just the backdrop and the close button ask.
engine::Image& Flat(Node& node, Color color, bool catchesTaps = false) {
    auto& image = node.AddComponent<engine::Image>();
    image.color = color;
    image.raycastTarget = catchesTaps;
    return image;
}

engine::Text& Label(Node& parent, const std::string& name, const std::string& text, Vec2 anchor,
                    Vec2 position, Vec2 size, float fontSize, Color color, bool bold = false) {
    Node& node = RectNode(parent, name, anchor, position, size);
    auto& label = node.AddComponent<engine::Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.bold = bold;
    return label;
}

}  // namespace

AdOverlay& AdOverlay::Open(engine::Engine& world, AdRun run) {
    Node& root = world.CreateNode("AdOverlay");
    root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
    root.AddComponent<engine::CanvasScaler>();
    root.AddComponent<engine::RectTransform>();
    world.DontDestroyOnLoad(root);
    auto& overlay = root.AddComponent<AdOverlay>(std::move(run));
    // Must come before Build, whose closing Refresh already computes the time left from openedAt_.
    overlay.openedAt_ = world.UnscaledTime();
    overlay.Build();
    return overlay;
}

// Covers each Ref member of the class; a new one has to be added here too.
void AdOverlay::RemapReferences(const engine::Remapper& remap) {
    remap(countdown_);
    remap(progress_);
    remap(close_);
}

void AdOverlay::Build() {
    Node& root = node();
    const bool rewarded = run_.kind == AdKind::Rewarded;

    // Catches every tap, so nothing of the game below can be pressed while the ad runs.
    Node& backdrop = root.AddChild("AdBackdrop");
    backdrop.AddComponent<engine::RectTransform>().Stretch();
    Flat(backdrop, kBackdrop, true);

    Node& badge = RectNode(root, "AdBadge", {0, 1}, {110, -130}, {120, 70});
    Flat(badge, kGold);
    Label(badge, "Label", "Ad", {0.5f, 0.5f}, {0, 0}, {120, 70}, 44, kBackdrop, true);

    // Left empty here, since Refresh writes the text at the end of Build.
    countdown_ =
        &Label(root, "AdCountdown", "", {0.5f, 1}, {0, -130}, {640, 100}, 52, kCream, true);

    Node& creative = RectNode(root, "AdCreative", {0.5f, 0.5f}, {0, -40}, {900, 1200});
    Flat(creative, kCreative);
    Label(creative, "AdTitle", "Test ad", {0.5f, 1}, {0, -200}, {800, 150}, 120, kCream, true);
    Label(creative, "AdKind", rewarded ? "Rewarded video" : "Interstitial", {0.5f, 1}, {0, -340},
          {800, 80}, 56, kCream);
    if (rewarded) {
        Node& icon = RectNode(creative, "AdIcon", {0.5f, 0.5f}, {0, 20}, {260, 260});
        icon.AddComponent<engine::Image>().sprite = engine::LoadSprite("UI/video");
        icon.GetComponent<engine::Image>()->raycastTarget = false;
    }
    Label(
        creative, "AdNote",
        rewarded ? "Watch to the end to earn the reward" : "The game goes on when the ad is closed",
        {0.5f, 0}, {0, 260}, {820, 70}, 40, kCream);
    Node& bar = RectNode(creative, "AdProgressBar", {0.5f, 0}, {0, 130}, {760, 28});
    Flat(bar, kBar);
    Node& fill = bar.AddChild("AdProgress");
    fill.AddComponent<engine::RectTransform>().Stretch();
    engine::Image& progress = Flat(fill, kGold);
    // The fill keeps the full size of the bar, and Refresh changes just the share of it that is
    // drawn.
    progress.fillMethod = engine::FillMethod::Horizontal;
    progress_ = &progress;

    Node& close = RectNode(root, "AdClose", {1, 1}, {-110, -130}, {140, 140});
    engine::Image& closeImage = Flat(close, kClose, true);
    closeImage.sprite = engine::LoadSprite("UI/button-round");
    // The listener holds a Ref and tests it before calling Close, rather than relying on a bare
    // this.
    engine::Ref<AdOverlay> self(this);
    close.AddComponent<engine::Button>().AddListener([self] {
        if (self) self->Close();
    });
    // Escape closes the ad as this button does, and only once it may be closed.
    close.AddComponent<engine::KeyShortcut>().key = engine::Shortcut::Back;
    Label(close, "Label", "\u2715", {0.5f, 0.5f}, {0, 4}, {140, 140}, 76, kCream, true);
    close_ = &close;
    // Needs countdown_, progress_ and close_ set above; it gives the first frame its text and
    // hides an interstitial's close button from the start.
    Refresh();
}

double AdOverlay::SecondsLeft() const {
    // The game stands still behind the ad (its clock with it); the ad's own runs on.
    const double elapsed = engine::World().UnscaledTime() - openedAt_;
    // Never below zero: a 3 second ad looked at after 3.2 seconds has 0 left, not -0.2.
    return std::max(0.0, run_.seconds - elapsed);
}

bool AdOverlay::RanToEnd() const {
    return SecondsLeft() <= kTimeSlack;
}

std::string AdOverlay::CountdownText() const {
    const bool rewarded = run_.kind == AdKind::Rewarded;
    if (RanToEnd()) return rewarded ? "Reward earned!" : "Tap \u2715 to go on";
    // Rounds up, so 0.4 seconds left still reads 1, and 0 is never shown because RanToEnd has
    // returned by then. Taking off the slack keeps 2.0000001 at 2 instead of jumping to 3.
    const int seconds = static_cast<int>(std::ceil(SecondsLeft() - kTimeSlack));
    return (rewarded ? "Reward in " : "Close in ") + std::to_string(seconds);
}

void AdOverlay::Refresh() {
    countdown_->text = CountdownText();
    // With 2.25 of 3 seconds left the bar is a quarter full. An ad of no length gets a full bar
    // instead of a division by zero.
    progress_->SetFillAmount(run_.seconds > 0 ? static_cast<float>(1 - SecondsLeft() / run_.seconds)
                                              : 1.0f);
    // An interstitial is closed only once it has run; a rewarded video whenever the
    // player gives up on the reward.
    close_->SetActive(run_.kind == AdKind::Rewarded || RanToEnd());
}

void AdOverlay::Update() {
    if (closed_) return;
    Refresh();
    // Close asks RanToEnd again, so an ad that closes by itself reports true.
    if (run_.closesByItself && RanToEnd()) Close();
}

// Does not check whether the ad may be closed yet: for an interstitial that rests on Refresh
// keeping the button inactive. A call before the end closes the ad all the same and reports false.
void AdOverlay::Close() {
    if (closed_) return;
    // Set before anything else happens, so a second Close, even one made from within onClosed,
    // returns at once and Update stops refreshing.
    closed_ = true;
    const bool ranToEnd = RanToEnd();
    engine::Destroy(node());
    // Moved into a local and cleared before the call, so the callback runs from its own copy and
    // not from the overlay's member.
    auto onClosed = std::move(run_.onClosed);
    run_.onClosed = nullptr;
    if (onClosed) onClosed(ranToEnd);
}

}  // namespace sdk
