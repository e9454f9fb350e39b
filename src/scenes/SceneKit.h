#pragma once
// Small building blocks for the scene builders: canvases, images, labels and
// buttons laid out on the 1080 x 1920 portrait reference canvas.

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

Node& ScreenCanvas(engine::Engine& world, const std::string& name, int sortingOrder);
Node& WorldCanvas(engine::Engine& world, const std::string& name, int sortingOrder);

// A rect node with no graphic.
Node& Rect(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
Node& Stretched(Node& parent, const std::string& name);
engine::Image& AddImage(Node& node, const std::string& sprite, Color color = kWhite);
Node& ImageNode(Node& parent, const std::string& name, const std::string& sprite, Vec2 anchor,
                Vec2 position, Vec2 size, Color color = kWhite);
engine::Text& Label(Node& parent, const std::string& name, const std::string& text, Vec2 anchor,
                    Vec2 position, Vec2 size, float fontSize, Color color = kBrown,
                    bool bold = false);
// A tinted button sprite with a click listener; decorations go in as children.
engine::Button& ButtonNode(Node& parent, const std::string& name, const std::string& sprite,
                           Vec2 anchor, Vec2 position, Vec2 size, Color tint,
                           std::function<void()> onClick);
// A sprite on a world canvas, `size` in world units.
Node& WorldSprite(Node& parent, const std::string& name, const std::string& sprite,
                  engine::Vec3 position, Vec2 size);

}  // namespace scenes::kit
