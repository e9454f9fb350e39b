#pragma once
// Finds what a finger would find: the first active node on the screen with a given
// name (and, for "PARENT/NAME", a parent of that name), in drawing order, with its
// rectangle in canvas units. Automation taps and drags go through it.

#include <string>
#include <string_view>

#include "platform/engine/Core.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace app {

class NodeLookup {
  public:
    // `path` is NAME or PARENT/NAME (deeper paths name every ancestor up the chain).
    // The node must be active in the hierarchy and have a rectangle of some size that
    // overlaps its canvas. nullptr and a reason in `why` when there is none.
    static engine::Node* FindOnScreen(const engine::Engine& engine, std::string_view path,
                                      engine::Rect& rect, std::string& why);

    // The node's rectangle on its canvas, in canvas units, when it has one of some size
    // that overlaps the canvas.
    static bool ScreenRect(const engine::Node& node, engine::Rect& rect);
};

}  // namespace app
