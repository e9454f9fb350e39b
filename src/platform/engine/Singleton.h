#pragma once
// "The first instance wins": a scene-independent component registers its first
// instance and keeps that node across scene loads; a later copy destroys its node.

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace engine {

// Returns true when `self` became the instance; false when it is a copy whose node
// is now being destroyed.
template <class T>
bool RegisterSingleton(Ref<T>& instance, T& self) {
    if (!instance) {
        instance = Ref<T>(&self);
        DontDestroyOnLoad(self.node());
        return true;
    }
    if (instance.Get() != &self) Destroy(self.node());
    return false;
}

}  // namespace engine
