/*
 * Small builders that each make a node or add a component and return a reference, so a caller can
 * nest more under it or adjust it. They stack: Rect places a node, ImageNode puts a picture on it,
 * and ButtonNode makes that picture pressable. Rect nodes are measured in canvas units from an
 * anchor on their parent, while WorldSprite uses a local position and world units.
 */
#include "scenes/SceneKit.h"

#include "progress/CoinLabel.h"
#include "services/NotchFix.h"
#include "services/Sounds.h"

namespace scenes::kit {

Node& ScreenCanvas(engine::Engine& world, const std::string& name, int sortingOrder) {
    Node& root = world.CreateNode(name);
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.sortingOrder = sortingOrder;
    root.AddComponent<engine::CanvasScaler>();
    root.AddComponent<engine::RectTransform>();
    return root;
}

// Unlike ScreenCanvas, the root gets no RectTransform; WorldSprite children are placed by local
// position instead.
Node& WorldCanvas(engine::Engine& world, const std::string& name, int sortingOrder) {
    Node& root = world.CreateNode(name);
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.screenSpace = false;
    canvas.sortingOrder = sortingOrder;
    root.AddComponent<engine::CanvasScaler>();
    return root;
}

Node& Rect(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    Node& node = parent.AddChild(name);
    node.AddComponent<engine::RectTransform>().Place(anchor, position, size);
    return node;
}

Node& Stretched(Node& parent, const std::string& name) {
    Node& node = parent.AddChild(name);
    node.AddComponent<engine::RectTransform>().Stretch();
    return node;
}

// With both anchors equal the size is fixed by the offsets; with anchors apart the node grows with
// its parent along that axis.
Node& Band(Node& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin,
           Vec2 offsetMax) {
    Node& node = parent.AddChild(name);
    node.AddComponent<engine::RectTransform>().SetEdges(anchorMin, anchorMax, offsetMin, offsetMax);
    return node;
}

Node& InsideSafeArea(Node& canvas, const std::string& name) {
    Node& area = Stretched(canvas, name);
    area.AddComponent<services::NotchFix>();
    return area;
}

// The anchors span the whole top edge, so a height of 200 puts the lower edge 200 units below it
// at any parent width.
Node& TopStrip(Node& parent, const std::string& name, float height) {
    return Band(parent, name, {0, 1}, {1, 1}, {0, -height}, {0, 0});
}

Node& BottomStrip(Node& parent, const std::string& name, float height) {
    return Band(parent, name, {0, 0}, {1, 0}, {0, 0}, {0, height});
}

Node& ScreenCover(Node& parent, const std::string& name) {
    Node& node = parent.AddChild(name);
    node.AddComponent<engine::RectTransform>().CoverScreen();
    return node;
}

// Takes no taps, so a tiled backdrop doesn't block what lies beneath it.
engine::Image& AddTiledImage(Node& node, const std::string& sprite, Vec2 tile) {
    engine::Image& image = AddImage(node, sprite);
    image.tileSize = tile;
    image.raycastTarget = false;
    return image;
}

// Leaves raycastTarget as the component sets it, unlike AddTiledImage, so a dim made this way can
// take the taps meant for the screen below.
engine::Image& AddFlat(Node& node, Color color) {
    return AddImage(node, "", color);
}

Node& FlatNode(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
               Color color) {
    return ImageNode(parent, name, "", anchor, position, size, color);
}

engine::Image& AddImage(Node& node, const std::string& sprite, Color color) {
    auto& image = node.AddComponent<engine::Image>();
    // Without a sprite name nothing is loaded and the image has only its colour.
    if (!sprite.empty()) image.sprite = engine::LoadSprite(sprite);
    image.color = color;
    return image;
}

Node& ImageNode(Node& parent, const std::string& name, const std::string& sprite, Vec2 anchor,
                Vec2 position, Vec2 size, Color color) {
    Node& node = Rect(parent, name, anchor, position, size);
    AddImage(node, sprite, color);
    return node;
}

engine::Text& Label(Node& parent, const std::string& name, const std::string& text, Vec2 anchor,
                    Vec2 position, Vec2 size, float fontSize, Color color, bool bold) {
    Node& node = Rect(parent, name, anchor, position, size);
    auto& label = node.AddComponent<engine::Text>();
    label.text = text;
    label.fontSize = fontSize;
    // A size of 60 may shrink to 36. A caller that needs another floor sets minFontSize on the
    // returned label, as CoinPanel does.
    label.minFontSize = fontSize * 0.6f;
    label.color = color;
    label.bold = bold;
    return label;
}

engine::Button& ButtonNode(Node& parent, const std::string& name, const std::string& sprite,
                           Vec2 anchor, Vec2 position, Vec2 size, Color tint,
                           std::function<void()> onClick) {
    Node& node = ImageNode(parent, name, sprite, anchor, position, size, tint);
    auto& button = node.AddComponent<engine::Button>();
    // Calling an empty std::function throws, so none is ever added as a listener.
    if (onClick) {
        Clicks(button);
        button.AddListener(std::move(onClick));
    }
    return button;
}

// Each call adds another listener, so use it only on buttons made without onClick; on others the
// sound would be played twice per press.
void Clicks(engine::Button& button) {
    button.AddListener([] { services::Sounds::Play(services::Sounds::kButton); });
}

engine::Text& CoinPanel(Node& topBar, const std::string& panelName, const std::string& labelName) {
    // Measured to the pill's centre: 340 wide at -200 leaves 30 units to the right edge of the top
    // bar.
    Node& panel =
        ImageNode(topBar, panelName, "UI/coin-panel", kTopRight, {-200, -110}, {340, 110});
    ImageNode(panel, "Coin", "UI/coin", kLeft, {58, 0}, {80, 80});
    // From the coin's right edge to the pill's rounded end.
    engine::Text& label =
        Label(panel, labelName, "0", kCenter, {40, 0}, {212, 100}, 56, kCream, true);
    // Replaces the 33.6 that Label derived from size 56, and so must follow that call.
    label.minFontSize = 30;
    label.node().AddComponent<progress::CoinLabel>();
    return label;
}

Node& WorldSprite(Node& parent, const std::string& name, const std::string& sprite,
                  engine::Vec3 position, Vec2 size) {
    Node& node = parent.AddChild(name);
    node.SetLocalPosition(position);
    auto& image = AddImage(node, sprite);
    image.worldSize = size;
    image.raycastTarget = false;
    return node;
}

}  // namespace scenes::kit
