/*
 * Passes a component's routines, timed calls and enabled changes to the current engine, which
 * keeps the lists and runs them; here only flags and a slot's routine id are held.
 */
#include "platform/engine/Component.h"

#include <utility>

#include "platform/engine/Core.h"
#include "platform/engine/Engine.h"

namespace engine {

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // A detached or destroyed component only records the flag; otherwise the engine runs OnEnable
    // or OnDisable if the node is active.
    if (node_ && !destroyed_) Engine::Current().OnComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && node_ && node_->ActiveInHierarchy();
}

bool Component::IsDestroyed() const {
    return destroyed_;
}

RoutineId Component::StartCoroutine(Routine routine) {
    return Engine::Current().StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) {
    Engine::Current().StopRoutine(id);
}

void Component::StopAllCoroutines() {
    Engine::Current().StopRoutines(*this);
}

void RoutineSlot::Start(Component& owner, Routine routine) {
    Stop();
    // The routine runs to its first wait inside this call, before the id is stored, so Running()
    // is still false during that stretch. An inactive owner yields 0, leaving the slot empty.
    id_ = owner.StartCoroutine(std::move(routine));
}

void RoutineSlot::Stop() {
    if (id_ != 0) Engine::Current().StopRoutine(std::exchange(id_, 0));
}

bool RoutineSlot::Running() const {
    // The id outlives a routine that ends by itself, so the engine has to be asked.
    return id_ != 0 && Engine::Current().RoutineRunning(id_);
}

void Component::Invoke(std::string method, float delaySeconds) {
    Engine::Current().InvokeLater(*this, std::move(method), delaySeconds);
}

void Component::CancelInvoke() {
    Engine::Current().CancelInvokes(*this);
}

bool Component::CallMethod(std::string_view method, const std::string& argument) {
    const MethodTable* table = Methods();
    const MethodTable::Entry* entry = table ? table->Find(method) : nullptr;
    if (!entry) {
        Log::Warning("Invoke -> " + std::string(method) + " is not a method of " +
                     (node_ ? node_->name : std::string("a detached component")));
        return false;
    }
    entry->call(*this, argument);
    return true;
}

}  // namespace engine
