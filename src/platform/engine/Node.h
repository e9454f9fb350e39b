#pragma once
// A scene node: name, tag, ordered children, active flag, transform and the
// components it owns. World positions compose through the parent chain.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Object.h"

namespace engine {

class RectTransform;
class Canvas;

class Node final : public Object {
  public:
    explicit Node(std::string name = "Node");
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    std::string tag = "Untagged";

    // Hierarchy
    Node* Parent() const { return parent_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Node* Child(int index) const;  // nullptr when out of range
    // A child by name, or a path of names separated by '/' ("Panel/Button").
    Node* Find(std::string_view path) const;
    // The first descendant of that name, depth first, in child order.
    Node* FindDeep(std::string_view name) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    // Creates a child at the end of the child list.
    Node& AddChild(std::string childName);
    // Moves this node under `parent` (nullptr: to the scene's roots) as its last child.
    void SetParent(Node* parent, bool keepWorldPosition = false);
    Node& Root();

    // Activity
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

    // Transform (world units of this node's space; canvas units under a canvas)
    Vec3 LocalPosition() const;
    void SetLocalPosition(Vec3 position);
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 scale) { localScale_ = scale; }
    Vec3 LocalEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 euler) { localEuler_ = euler; }
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Vec3 WorldScale() const;
    float WorldRotationZ() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Components
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (T* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        if (T* t = GetComponent<T>()) out.push_back(t);
        for (const auto& child : children_) child->GetComponentsInChildren(out);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    RectTransform* rectTransform() const { return rect_; }
    // The node's Canvas component, if any (looked up once, at attach time: layout and
    // drawing ask for it for every node of every frame).
    Canvas* canvas() const { return canvas_; }

    // Calls `method` with `argument` on every component of this node whose class lists it.
    bool SendMessage(std::string_view method, const std::string& argument = {});

  private:
    friend class Engine;
    void Attach(std::unique_ptr<Component> component);
    bool MarkDestroyed();  // true when something in the subtree was not marked yet
    std::unique_ptr<Node> DetachChild(Node* child);
    void InsertChild(std::unique_ptr<Node> child, int index);

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform* rect_ = nullptr;
    Canvas* canvas_ = nullptr;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;
    Vec3 localPosition_;
    Vec3 localScale_ = Vec3::One();
    Vec3 localEuler_;
};

template <class T>
T* Component::GetComponent() const {
    return node_->GetComponent<T>();
}

}  // namespace engine
