#pragma once
// Behaviour attached to a node. The engine calls Awake, OnEnable, Start, Update,
// OnDisable and OnDestroy in the documented order; game classes override what they need.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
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

class Component : public Object {
  public:
    Component() = default;
    // Copies carry the configuration, never the runtime state (owner, routines, lifecycle).
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    Node& node() const { return *node_; }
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
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // OnEnable ran and OnDisable has not since
    bool destroyed_ = false;
    size_t listIndex_ = 0;  // slot in the engine's component list, so forgetting it is O(1)
};

// Gives a component class its Clone through the copy constructor.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
