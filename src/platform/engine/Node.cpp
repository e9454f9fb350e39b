/*
 * Keeps the scene tree and composes transforms through it. A node is owned by its parent's child
 * list or by one of the engine's root lists, and parent_ is only a back pointer that has to change
 * together with that ownership. World values are computed on demand by walking up the parents, so
 * nothing needs refreshing after a move. Changes of effective activity and newly attached
 * components are reported to the engine, which runs their lifecycle.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Canvas.h"
#include "platform/engine/Core.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

Vec3 RotateZ(Vec3 v, float degrees) {
    // An unrotated vector comes back exactly as given, with no rounding from sine and cosine.
    if (degrees == 0.0f) return v;
    float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

Node::Node(std::string nodeName) : name(std::move(nodeName)) {}
Node::~Node() = default;

Node* Node::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

// Each part is matched against direct children only, and the first of that name wins, active or
// not. An empty path gives nullptr, and "Panel/" finds the same node as "Panel".
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& child : current->children_)
            if (child->name == part) {
                next = child.get();
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(current == this ? nullptr : current);
}

Node* Node::FindDeep(std::string_view wanted) const {
    for (const auto& child : children_) {
        if (child->name == wanted) return child.get();
        // A child's whole subtree is searched before its next sibling, so a deep match under the
        // first child wins over a second child of that name.
        if (Node* found = child->FindDeep(wanted)) return found;
    }
    return nullptr;
}

int Node::SiblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : Engine::Current().RootsOf(*this);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    auto& siblings = parent_ ? parent_->children_ : Engine::Current().RootsOf(*this);
    int current = SiblingIndex();
    // The index is the final position, counted with this node already taken out: in A, B, C, D,
    // moving A to 2 gives B, C, A, D.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (current == index) return;
    // Ownership is taken out before the erase; erasing a slot that still held the node would
    // delete it.
    auto self = std::move(siblings[static_cast<size_t>(current)]);
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
    // Far beyond the end on purpose; SetSiblingIndex clamps it to the last place.
    SetSiblingIndex(1 << 30);
}

Node& Node::AddChild(std::string childName) {
    auto child = std::make_unique<Node>(std::move(childName));
    Node& ref = *child;
    InsertChild(std::move(child), ChildCount());
    return ref;
}

void Node::InsertChild(std::unique_ptr<Node> child, int index) {
    child->parent_ = this;
    children_.insert(children_.begin() + std::clamp(index, 0, ChildCount()), std::move(child));
}

// Hands ownership to the caller, who must store it, or the node and its subtree are freed. A node
// that is not a child here gives nullptr.
std::unique_ptr<Node> Node::DetachChild(Node* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == child) {
            auto owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
            return owned;
        }
    return nullptr;
}

Node& Node::Root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return *n;
}

void Node::SetParent(Node* newParent, bool keepWorldPosition) {
    if (newParent == parent_) return;
    for (const Node* n = newParent; n; n = n->parent_)
        if (n == this) {
            // The subtree would own itself and drop out of the scene.
            Log::Error("Node -> cannot move " + name + " under its own descendant " +
                       newParent->name);
            return;
        }
    // World position and activity depend on the old parents, so both are read before the move.
    Vec3 world = Position();
    bool wasActive = ActiveInHierarchy();
    std::unique_ptr<Node> self;
    if (parent_) {
        self = parent_->DetachChild(this);
    } else {
        auto& roots = Engine::Current().RootsOf(*this);
        for (auto it = roots.begin(); it != roots.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                roots.erase(it);
                break;
            }
    }
    if (newParent) {
        newParent->InsertChild(std::move(self), newParent->ChildCount());
    } else {
        Engine::Current().RootsOf(*this).push_back(std::move(self));
    }
    // Only the position is kept; rotation and scale follow the new parents.
    if (keepWorldPosition) SetPosition(world);
    bool isActive = ActiveInHierarchy();
    // Moving between two active parents, or two inactive ones, triggers no lifecycle call.
    if (wasActive != isActive) {
        if (isActive)
            Engine::Current().OnActivated(*this);
        else
            Engine::Current().OnDeactivated(*this);
    }
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->activeSelf_) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool parentActive = !parent_ || parent_->ActiveInHierarchy();
    activeSelf_ = active;
    // Under an inactive parent only the flag changes, since nothing becomes active or inactive in
    // effect. The flag is set before the engine is called, so ActiveInHierarchy already gives the
    // new answer there.
    if (!parentActive || destroyed_) return;
    if (active)
        Engine::Current().OnActivated(*this);
    else
        Engine::Current().OnDeactivated(*this);
}

Vec3 Node::LocalPosition() const {
    return rect_ ? rect_->ComputeLocalPosition() : localPosition_;
}

void Node::SetLocalPosition(Vec3 position) {
    if (rect_)
        rect_->AssignLocalPosition(position);
    else
        localPosition_ = position;
}

Vec3 Node::WorldScale() const {
    Vec3 s = localScale_;
    for (const Node* n = parent_; n; n = n->parent_)
        s = {s.x * n->localScale_.x, s.y * n->localScale_.y, s.z * n->localScale_.z};
    return s;
}

float Node::WorldRotationZ() const {
    float r = 0;
    for (const Node* n = this; n; n = n->parent_) r += n->localEuler_.z;
    return r;
}

// Scale first, then rotation, then offset: for a node at (10, 0) with scale 2 and 90 degrees,
// local (3, 0) becomes (6, 0), (0, 6) and finally (10, 6).
Vec3 Node::TransformPoint(Vec3 local) const {
    Vec3 s = WorldScale();
    Vec3 scaled{local.x * s.x, local.y * s.y, local.z * s.z};
    return Position() + RotateZ(scaled, WorldRotationZ());
}

// Undoes TransformPoint in reverse order. An axis with zero scale cannot be inverted and yields 0
// instead of a division by zero.
Vec3 Node::InverseTransformPoint(Vec3 world) const {
    Vec3 d = RotateZ(world - Position(), -WorldRotationZ());
    Vec3 s = WorldScale();
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(d.x, s.x), safeDiv(d.y, s.y), safeDiv(d.z, s.z)};
}

Vec3 Node::Position() const {
    Vec3 local = LocalPosition();
    // TransformPoint asks the parent for its own Position, so this recurses up to the root, whose
    // local position is its world position.
    return parent_ ? parent_->TransformPoint(local) : local;
}

void Node::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Node::Attach(std::unique_ptr<Component> component) {
    component->node_ = this;
    if (auto* rect = dynamic_cast<RectTransform*>(component.get())) {
        // The rect takes over the position the node had.
        Vec3 position = localPosition_;
        rect_ = rect;
        rect_->AssignLocalPosition(position);
    }
    // The first canvas attached stays the cached one, which matches what GetComponent would find.
    if (!canvas_)
        if (auto* canvas = dynamic_cast<Canvas*>(component.get())) canvas_ = canvas;
    Component& ref = *component;
    components_.push_back(std::move(component));
    // A component added to a destroyed node is still owned by it, but is marked at once and never
    // announced to the engine.
    if (destroyed_) {
        ref.destroyed_ = true;
        return;
    }
    Engine::Current().OnComponentAttached(ref);
}

// Only sets flags over the whole subtree; nothing is freed here.
bool Node::MarkDestroyed() {
    bool changed = !destroyed_;
    destroyed_ = true;
    for (auto& c : components_) {
        changed = changed || !c->destroyed_;
        c->destroyed_ = true;
    }
    // The recursive call stands left of the || so it runs for each child; the other way round,
    // marking would stop once changed was true.
    for (auto& child : children_) changed = child->MarkDestroyed() || changed;
    return changed;
}

bool Node::SendMessage(std::string_view method, const std::string& argument) {
    bool handled = false;
    // Indexed because a handler may add components and reallocate the list; those added are
    // reached in the same call.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        const MethodTable* table = c.Methods();
        // Checked just before the call, so a component destroyed by an earlier handler is skipped.
        if (!table || c.destroyed_) continue;
        if (const MethodTable::Entry* entry = table->Find(method)) {
            entry->call(c, argument);
            handled = true;
        }
    }
    if (!handled)
        Log::Warning("SendMessage -> no receiver for " + std::string(method) + " on " + name);
    return handled;
}

}  // namespace engine
