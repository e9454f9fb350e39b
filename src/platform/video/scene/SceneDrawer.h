#pragma once
// Turns the scene into draw calls: every active node in drawing order, its image
// as a sprite and its label as text, in canvas units.
//
// A frame is collected first and issued second, so the loop can tell a frame that
// would draw exactly what is already on the screen (an idle menu) and skip the
// renderer's work for it. The draw records are kept between frames and reused, so
// a steady scene allocates next to nothing per frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Core.h"
#include "platform/video/Renderer.h"

namespace engine {
class Engine;
class Node;
class Canvas;
}  // namespace engine

namespace video {

class SceneDrawer {
  public:
    // Behind everything; the scenes paint their own backgrounds over it.
    RGBA clearColor{0.10f, 0.08f, 0.07f, 1};

    // Walks the scene and keeps its draws as the coming frame.
    void Collect(const engine::Engine& engine);
    // True when the collected frame draws exactly what the last presented one drew.
    bool Unchanged() const;
    // BeginFrame, the collected draws, EndFrame (which presents and paces).
    void Present(Renderer& renderer);
    // Collect and Present.
    void DrawFrame(const engine::Engine& engine, Renderer& renderer);

    size_t SpriteCount() const { return frame_.sprites; }
    size_t TextCount() const { return frame_.texts; }

    // Splits rich text into runs of one style: <b>, <color=#RRGGBB[AA]> and <size=N>
    // with their closing tags, nested. `base` is the label's own style; a tag's
    // colour keeps the label's alpha as a factor so fading a label fades all of it,
    // and <size=N> is multiplied by `sizeScale`. Tags it does not know stay as text.
    // `out` is overwritten and its strings reused.
    void SplitRichText(std::string_view text, const TextRun& base, float sizeScale,
                       std::vector<TextRun>& out);

  private:
    // One frame's draws; the vectors only grow, the counts say how much is in use.
    struct Frame {
        std::vector<SpriteDraw> spriteDraws;
        std::vector<TextDraw> textDraws;
        std::vector<bool> isText;  // drawing order over both lists
        size_t sprites = 0, texts = 0, order = 0;
        float canvasW = 1080, canvasH = 1920;  // the canvas the draws are on
        uint64_t scene = 0;                    // Engine::ScenesBuilt when collected
        bool valid = false;
        void Clear() { sprites = texts = order = 0; }
        SpriteDraw& NextSprite();
        TextDraw& NextText();
    };

    void CollectNode(engine::Node& node, const engine::Canvas* canvas, const engine::Rect* clip);
    TextRun& NextRun(std::vector<TextRun>& out, size_t& used);
    void Trim(std::vector<TextRun>& out, size_t used);

    // The sprite files of every node of the scene, shown or not, gathered when a frame of
    // another scene is collected.
    void GatherScenePictures(const engine::Engine& engine);

    Frame frame_;                 // collected
    Frame presented_;             // on the screen
    std::vector<TextRun> spare_;  // strings kept for reuse when a label has fewer runs
    std::vector<RGBA> colors_;
    std::vector<float> sizes_;
    std::vector<std::string> scenePictures_;  // of the scene last gathered
};

}  // namespace video
