// Must not compile: the analytics package sits below the engine; its continuations reach
// the main thread through the core's queue, never through the engine.
#include "platform/engine/Engine.h"
