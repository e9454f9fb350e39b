#include "scenes/SettingsPanel.h"

#include <string>

#include "scenes/SceneKit.h"
#include "services/GameSettings.h"

namespace scenes {

using namespace kit;
using engine::Image;
using engine::Ref;

namespace {

constexpr Color kSwitchOff{0xb8 / 255.0f, 0xa4 / 255.0f, 0x92 / 255.0f, 1};
constexpr Vec2 kSwitchSize{250, 140};
constexpr float kKnob = 108;

Node& Decoration(Node& parent, const std::string& name, const std::string& sprite, Vec2 anchor,
                 Vec2 position, Vec2 size, Color color = kWhite) {
    Node& node = ImageNode(parent, name, sprite, anchor, position, size, color);
    node.GetComponent<Image>()->raycastTarget = false;
    return node;
}

// One look of a switch: the pill in its colour, the knob at its end, the word on the
// other side.
void SwitchLook(Node& toggle, const std::string& name, bool on) {
    Node& look = Stretched(toggle, name);
    Decoration(look, "Pill", "UI/button", kCenter, {0, 0}, kSwitchSize, on ? kGreen : kSwitchOff);
    const float knobX = (kSwitchSize.x - kKnob) / 2 - 16;
    Decoration(look, "Knob", "UI/button-round", kCenter, {on ? knobX : -knobX, 4}, {kKnob, kKnob});
    Label(look, "Label", on ? "ON" : "OFF", kCenter, {on ? -46.0f : 46.0f, 6}, {120, 70}, 46,
          kWhite, true);
}

// A row of the card: the setting's icon and name, its switch at the right.
Node& SwitchRow(Node& card, const std::string& name, const std::string& icon,
                const std::string& text, float fromTop, std::function<void()> onToggle) {
    // The name takes the room between the icon and the switch, on two lines when it is
    // long ("Share usage data").
    Node& row = Rect(card, name + "Row", kTop, {0, -fromTop}, {840, 170});
    Decoration(row, "Icon", icon, kLeft, {60, 0}, {100, 100}, kBrown);
    Label(row, "Label", text, kLeft, {357, 0}, {435, 150}, 60, kBrown, true).alignment =
        engine::TextAlignment::Left;
    // The switch clicks itself once it has turned over (GameSettings).
    auto& toggle = ButtonNode(row, name, "UI/button", kRight, {-kSwitchSize.x / 2, 0}, kSwitchSize,
                              kWhite, nullptr);
    toggle.AddListener(std::move(onToggle));
    SwitchLook(toggle.node(), "On", true);
    SwitchLook(toggle.node(), "Off", false);
    return toggle.node();
}

}  // namespace

void BuildSettingsPanel(Node& canvas, Node& topBar) {
    // Over the whole screen: the dim takes every tap, the card sits in the middle.
    Node& panel = ScreenCover(canvas, "SettingsPanel");
    AddFlat(panel, kDim);
    auto& settings = panel.AddComponent<services::GameSettings>();
    Ref<services::GameSettings> self(&settings);
    settings.settingsPanel = &panel;

    Node& card =
        ImageNode(panel, "Card", "UI/panel", kCenter, {0, FromTop(960)}, {960, 1100}, kCream);
    Label(card, "Title", "Settings", kTop, {0, -110}, {600, 120}, 88, kBrown, true);
    auto& close = ButtonNode(card, "HideSettingsPanel", "UI/button-round", kTopRight, {-30, -30},
                             {140, 140}, kRed, [self] { self->HideSettingsPanel(); });
    Decoration(close.node(), "Icon", "UI/cancel", kCenter, {0, 0}, {80, 80});
    close.node().AddComponent<engine::KeyShortcut>().key = engine::Shortcut::Back;

    settings.soundToggle =
        &SwitchRow(card, "SoundToggle", "UI/sound", "Sound", 300, [self] { self->SoundToggle(); });
    settings.musicToggle =
        &SwitchRow(card, "MusicToggle", "UI/music", "Music", 500, [self] { self->MusicToggle(); });
    settings.vibrationToggle = &SwitchRow(card, "VibrationToggle", "UI/vibration", "Vibration", 700,
                                          [self] { self->VibrationToggle(); });
    settings.usageDataToggle =
        &SwitchRow(card, "UsageDataToggle", "UI/usage-data", "Share usage data", 900,
                   [self] { self->UsageDataToggle(); });
    panel.SetActive(false);

    // Round, in the top bar's left corner, like the coins in its right one.
    auto& open = ButtonNode(topBar, "ShowSettingsPanel", "UI/button-round", kTopLeft, {110, -110},
                            {140, 140}, kTeal, [self] { self->ShowSettingsPanel(); });
    Decoration(open.node(), "Icon", "UI/settings", kCenter, {0, 0}, {86, 86});
}

}  // namespace scenes
