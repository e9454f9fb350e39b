#pragma once
// Behaviour attached to a node. The engine calls Awake, OnEnable, Start, Update,
// OnDisable and OnDestroy in the documented order; game classes override what they need.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {

class Node;
class Component;

// Methods that can be called by name: timed calls (Invoke) and messages from
// plug-ins (SendMessage). Each class lists its own in a small table.
class MethodTable {
  public:
    using Call = std::function<void(Component&, const std::string&)>;
    struct Entry {
        std::string name;
        Call call;
    };
    const Entry* Find(std::string_view name) const {
        for (const Entry& e : entries_)
            if (e.name == name) return &e;
        return nullptr;
    }

  protected:
    std::vector<Entry> entries_;
};

template <class T>
class MethodTableOf : public MethodTable {
  public:
    MethodTableOf& Add(std::string name, void (T::*method)()) {
        entries_.push_back({std::move(name), [method](Component& c, const std::string&) {
                                (static_cast<T&>(c).*method)();
                            }});
        return *this;
    }
    MethodTableOf& Add(std::string name, void (T::*method)(const std::string&)) {
        entries_.push_back({std::move(name), [method](Component& c, const std::string& arg) {
                                (static_cast<T&>(c).*method)(arg);
                            }});
        return *this;
    }
};

using RoutineId = unsigned long long;

// Names a component class with one address per class, fixed at compile time, so a
// lookup can tell a component's class without a cast.
using ComponentTypeId = const void*;
namespace detail {
template <class T>
inline constexpr char kComponentTypeTag = 0;
}
template <class T>
constexpr ComponentTypeId ComponentTypeOf() {
    return &detail::kComponentTypeTag<std::remove_cv_t<T>>;
}

class Component : public Object {
  public:
    Component() = default;
    // Copies carry the configuration, never the runtime state (owner, routines, lifecycle).
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    Node& node() const { return *node_; }
    // The class the component was made as when it comes from ComponentOf, else null.
    ComponentTypeId TypeId() const { return typeId_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const;

    template <class T>
    T* GetComponent() const;

    // Starts a routine owned by this component; runs it up to its first wait now.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Calls the named method of this component's table after `delaySeconds` of game time.
    void Invoke(std::string method, float delaySeconds);
    void CancelInvoke();
    // Calls a method of the table now; false (and a warning) when the class has none of that name.
    bool CallMethod(std::string_view method, const std::string& argument = {});
    virtual const MethodTable* Methods() const { return nullptr; }

    virtual std::unique_ptr<Component> Clone() const = 0;
    // Points references into a freshly instantiated subtree at the copies.
    virtual void RemapReferences(const Remapper&) {}

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class Node;
    friend class Engine;
    template <class, class>
    friend class ComponentOf;
    Node* node_ = nullptr;
    ComponentTypeId typeId_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // OnEnable ran and OnDisable has not since
    bool destroyed_ = false;
    size_t listIndex_ = 0;  // slot in the engine's component list, so forgetting it is O(1)
};

// One job's routine of a component (its face's frown, a label's count-up), one at a time:
// Start stops the routine the slot held, children and all, so a routine a newer one
// replaced never goes on and needs no check of its own. A member of the owning component;
// a copy of the component starts with an empty slot.
class RoutineSlot {
  public:
    RoutineSlot() = default;
    RoutineSlot(const RoutineSlot&) {}
    RoutineSlot& operator=(const RoutineSlot&) = delete;

    void Start(Component& owner, Routine routine);
    void Stop();
    // Started and neither ended nor stopped since.
    bool Running() const;

  private:
    RoutineId id_ = 0;
};

// Gives a component class its Clone through the copy constructor, and its type id.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
  public:
    using ComponentClass = Derived;

    using Base::Base;
    ComponentOf() = default;
    // Written out so that a copy (Clone, Instantiate) is stamped like a new component.
    ComponentOf(const ComponentOf& other) : Base(other) {}

    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

  private:
    // Written once the bases are built, whichever constructor runs. A subclass made
    // through a ComponentOf of its own writes after its base's, so the id left is
    // that of the class the component was made as.
    struct TypeStamp {
        explicit TypeStamp(Component& component) { component.typeId_ = ComponentTypeOf<Derived>(); }
    };
    [[no_unique_address]] TypeStamp stamp_{*this};
};

namespace detail {
// A class made through its own ComponentOf and declared final has no subclasses: a
// component is one exactly when its type id says so.
template <class T>
concept KnownByTypeId = std::is_final_v<T> && requires {
    typename T::ComponentClass;
} && std::is_same_v < std::remove_cv_t<T>,
typename T::ComponentClass > ;
}  // namespace detail

// The component as a T, or null, like dynamic_cast: the type id answers first, and
// the cast is left only for what the id cannot tell (a base class, an interface).
template <class T>
T* ComponentCast(Component* component) {
    if constexpr (std::is_base_of_v<Component, T>) {
        if (!component) return nullptr;
        if (component->TypeId() == ComponentTypeOf<T>()) return static_cast<T*>(component);
        if constexpr (detail::KnownByTypeId<T>)
            return nullptr;
        else
            return dynamic_cast<T*>(component);
    } else {
        return dynamic_cast<T*>(component);
    }
}

}  // namespace engine
