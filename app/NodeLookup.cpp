/*
 * Resolves a slash-separated path to a node and its visible rectangle, or to a reason why there is
 * none. FindOnScreen walks the drawn nodes and takes the first match with a visible part; only
 * when that fails does it search the tree from its roots, to word the reason. Both walks match
 * names the same way.
 */
#include "NodeLookup.h"

#include <vector>

#include "ScriptText.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Node.h"

namespace app {
namespace {

// Empty pieces are kept: "A/" gives "A" and "", and an empty path gives one empty name. The pieces
// are views into `path`, so its text must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// The node has the last name of the path and its ancestors the ones before it.
bool MatchesPath(const engine::Node& node, const std::vector<std::string_view>& parts) {
    // Compares from the last name upwards: for "A/B" the node must be B and its direct parent A.
    // Ancestors above A are not checked, so a path need not start at a root.
    const engine::Node* n = &node;
    for (size_t i = parts.size(); i-- > 0;) {
        if (!n || n->name != parts[i]) return false;
        n = n->Parent();
    }
    return true;
}

bool RectOnCanvas(const engine::Node& node, const engine::Canvas* canvas, engine::Rect& rect) {
    engine::Rect r;
    if (!engine::CanvasRectOf(node, canvas, r) || r.width <= 0 || r.height <= 0) return false;
    const engine::Vec2 size = canvas ? canvas->Size() : engine::Vec2{1080, 1920};
    // Touching an edge is not overlap: on a canvas 1080 wide, x = 1080 is outside, and so is x =
    // -50 with width 50. `rect` is written only on success.
    if (r.x >= size.x || r.y >= size.y || r.x + r.width <= 0 || r.y + r.height <= 0) return false;
    rect = r;
    return true;
}

}  // namespace

bool NodeLookup::ScreenRect(const engine::Node& node, engine::Rect& rect) {
    return RectOnCanvas(node, engine::CanvasOf(node), rect);
}

engine::Node* NodeLookup::FindOnScreen(const engine::Engine& engine, std::string_view path,
                                       engine::Rect& rect, std::string& why) {
    const std::vector<std::string_view> parts = SplitPath(path);
    engine::Node* found = nullptr;
    bool activeButHidden = false;
    engine::ForEachDrawnNode(
        engine, [&](engine::Node& node, const engine::Canvas* canvas, const engine::Rect* clip) {
            // The walk continues after a hit, so later nodes are skipped here; otherwise they
            // would overwrite `rect`.
            if (found || !MatchesPath(node, parts)) return;
            // Only the part a mask leaves of it can be seen and tapped.
            if (RectOnCanvas(node, canvas, rect) &&
                (!clip || !(rect = rect.Intersection(*clip)).Empty()))
                found = &node;
            else
                activeButHidden = true;
        });
    if (found) return found;

    const std::string quoted = ScriptText::Quote(path);
    if (activeButHidden) {
        why = "no visible node " + quoted +
              ": the active ones have no size, lie off the screen or are cut away by a view";
        return nullptr;
    }
    bool inactive = false;
    // A lambda cannot call itself by name, so it receives itself as `self`.
    auto search = [&](auto& self, const engine::Node& n) -> void {
        if (inactive) return;
        if (MatchesPath(n, parts)) {
            inactive = true;
            return;
        }
        for (int i = 0; i < n.ChildCount(); ++i) self(self, *n.Child(i));
    };
    engine.ForEachRoot([&](engine::Node& root) { search(search, root); });
    why = inactive ? "no active node " + quoted + ": it exists but it or a parent is inactive"
                   : "no node " + quoted + " in scene " + std::to_string(engine.ActiveSceneIndex());
    return nullptr;
}

}  // namespace app
