#include "scenes/SceneKit.h"

namespace scenes::kit {

Node& ScreenCanvas(engine::Engine& world, const std::string& name, int sortingOrder) {
    Node& root = world.CreateNode(name);
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.sortingOrder = sortingOrder;
    root.AddComponent<engine::CanvasScaler>();
    root.AddComponent<engine::RectTransform>();
    return root;
}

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

engine::Image& AddImage(Node& node, const std::string& sprite, Color color) {
    auto& image = node.AddComponent<engine::Image>();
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
    label.color = color;
    label.bold = bold;
    return label;
}

engine::Button& ButtonNode(Node& parent, const std::string& name, const std::string& sprite,
                           Vec2 anchor, Vec2 position, Vec2 size, Color tint,
                           std::function<void()> onClick) {
    Node& node = ImageNode(parent, name, sprite, anchor, position, size, tint);
    auto& button = node.AddComponent<engine::Button>();
    if (onClick) button.AddListener(std::move(onClick));
    return button;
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
