#pragma once
// Small building blocks for the scene builders: canvases, images, labels and
// buttons laid out on the portrait canvas. The canvas is 1080 x 1920 on a 9:16
// screen and grows to the screen's shape: taller on taller phones, wider on
// squatter ones. So the builders anchor what belongs to an edge (the top bar, the
// ingredient panel) to that edge and what belongs to the play area to the centre,
// placed as on the 1080 x 1920 reference, and backdrops cover the whole screen.

#include <functional>
#include <string>

#include "platform/engine/Canvas.h"
#include "platform/engine/Core.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"

namespace scenes::kit {

using engine::Color;
using engine::Node;
using engine::Vec2;

// The game's palette.
inline constexpr Color kBrown{0x5b / 255.0f, 0x34 / 255.0f, 0x21 / 255.0f, 1};
inline constexpr Color kCream{1.0f, 0xf6 / 255.0f, 0xe6 / 255.0f, 1};
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kGreen{110 / 255.0f, 196 / 255.0f, 92 / 255.0f, 1};
inline constexpr Color kTeal{63 / 255.0f, 182 / 255.0f, 168 / 255.0f, 1};
inline constexpr Color kRed{229 / 255.0f, 72 / 255.0f, 61 / 255.0f, 1};
inline constexpr Color kGold{242 / 255.0f, 201 / 255.0f, 64 / 255.0f, 1};
inline constexpr Color kDim{0, 0, 0, 0.62f};

// Anchors
inline constexpr Vec2 kCenter{0.5f, 0.5f};
inline constexpr Vec2 kTop{0.5f, 1};
inline constexpr Vec2 kBottom{0.5f, 0};
inline constexpr Vec2 kTopLeft{0, 1};
inline constexpr Vec2 kTopRight{1, 1};
inline constexpr Vec2 kBottomRight{1, 0};
inline constexpr Vec2 kLeft{0, 0.5f};
inline constexpr Vec2 kRight{1, 0.5f};
inline constexpr Vec2 kBottomLeft{0, 0};

// Half the reference canvas's height: a point `y` units below the top of the
// reference canvas is `kHalfHeight - y` above its centre.
inline constexpr float kHalfHeight = 960;
inline constexpr float FromTop(float y) {
    return kHalfHeight - y;
}
// Height above the bottom edge of the start screen's buttons on the counter (the shop,
// the rewards): on the counter's top on every screen shape.
inline constexpr float kCounterButtonsY = 390;

Node& ScreenCanvas(engine::Engine& world, const std::string& name, int sortingOrder);
Node& WorldCanvas(engine::Engine& world, const std::string& name, int sortingOrder);

// A rect node with no graphic.
Node& Rect(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
Node& Stretched(Node& parent, const std::string& name);
// A rect whose lower-left corner sits `offsetMin` from the anchor point `anchorMin` of
// the parent and its upper-right corner `offsetMax` from `anchorMax`.
Node& Band(Node& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin,
           Vec2 offsetMax);
// A strip along the top (or bottom) edge of the parent, as wide as the parent.
// A node over the whole of `canvas` that NotchFix keeps to the screen's safe area: the
// bars along the screen's edges go inside it, clear of notches and rounded corners.
Node& InsideSafeArea(Node& canvas, const std::string& name);
Node& TopStrip(Node& parent, const std::string& name, float height);
Node& BottomStrip(Node& parent, const std::string& name, float height);
// A rect over the whole screen, the room beside the canvas included; its parent must
// be centred on the canvas (the canvas itself, or a node stretched over it).
Node& ScreenCover(Node& parent, const std::string& name);
// A picture repeated at `tile` canvas units over the node's rect.
engine::Image& AddTiledImage(Node& node, const std::string& sprite, Vec2 tile);
// A rectangle of one colour (no picture to rasterise, whatever its size).
engine::Image& AddFlat(Node& node, Color color);
Node& FlatNode(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
               Color color);
engine::Image& AddImage(Node& node, const std::string& sprite, Color color = kWhite);
Node& ImageNode(Node& parent, const std::string& name, const std::string& sprite, Vec2 anchor,
                Vec2 position, Vec2 size, Color color = kWhite);
// Labels shrink to fit their rect, down to 60 % of their size, when their text does
// not fit it (longer coin counts, titles, translations).
engine::Text& Label(Node& parent, const std::string& name, const std::string& text, Vec2 anchor,
                    Vec2 position, Vec2 size, float fontSize, Color color = kBrown,
                    bool bold = false);
// A tinted button sprite with a click listener; decorations go in as children. A press
// plays the button sound first; a button made without a listener (an ingredient, whose
// taps have sounds of their own) adds its own and stays quiet, unless it is given
// Clicks.
engine::Button& ButtonNode(Node& parent, const std::string& name, const std::string& sprite,
                           Vec2 anchor, Vec2 position, Vec2 size, Color tint,
                           std::function<void()> onClick);
// The button sound at every press, for a button whose action is bound after it is made
// (by the panel it opens, by the component that drives it).
void Clicks(engine::Button& button);
// The coin balance in the top bar's right corner: a dark pill with the coin and the
// count, which follows the wallet (progress::CoinLabel). The label is returned; its parent
// is the panel. The count shrinks to fit, and the pill has room for nine characters
// ("1234.567K") at the smallest size.
engine::Text& CoinPanel(Node& topBar, const std::string& panelName, const std::string& labelName);
// A sprite on a world canvas, `size` in world units.
Node& WorldSprite(Node& parent, const std::string& name, const std::string& sprite,
                  engine::Vec3 position, Vec2 size);

}  // namespace scenes::kit
