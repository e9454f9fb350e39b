#pragma once
// The core's value types, log and main-thread queue are part of the engine's own
// interface: game code says engine::Vec3 and engine::Color like every other engine
// type, and engine code names them unqualified.

#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace engine {

using core::Clamp01;
using core::Color;
using core::Color32;
using core::Log;
using core::LogCapture;
using core::LogLevel;
using core::LogLine;
using core::MainThreadQueue;
using core::Random;
using core::Rect;
using core::Vec2;
using core::Vec3;

}  // namespace engine
