#pragma once
// The rating window: a persistent root carrying the RateGame singleton, drawn over the
// screens (below any ad). Built by the start screen, and by a level screen opened
// without it.

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace scenes {

engine::Node& BuildRateWindow(engine::Engine& world);

}  // namespace scenes
