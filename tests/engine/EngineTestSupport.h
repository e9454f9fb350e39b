#pragma once
// Shared pieces of the engine tests: a component that writes its lifecycle into a
// journal, hooks to run code from inside a callback, and pointer helpers.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Node.h"

namespace enginetest {

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Position of the first occurrence, or -1.
    int IndexOf(const std::string& line) const {
        auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }
    // Lines that start with `prefix`, in order.
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    void Clear() { lines.clear(); }
};

// Records "Awake A", "OnEnable A", "Start A", "Update A", "OnDisable A", "OnDestroy A".
class Probe : public engine::ComponentOf<Probe> {
  public:
    Probe(Journal& journal, std::string id) : journal_(&journal), id_(std::move(id)) {}

    std::function<void(Probe&)> onAwake, onStart, onUpdate, onDestroy;
    const std::string& Id() const { return id_; }
    void Note(const std::string& what) { journal_->Add(what + " " + id_); }

  protected:
    void Awake() override {
        Note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

  private:
    Journal* journal_;
    std::string id_;
};

inline constexpr double kFrame = 1.0 / 60.0;

// A press and release at a canvas point, each in its own frame, as a finger would.
inline void Tap(engine::Engine& engine, engine::Vec2 point) {
    engine.Events().PointerDown(point);
    engine.Frame(kFrame);
    engine.Events().PointerUp(point);
    engine.Frame(kFrame);
}

}  // namespace enginetest
