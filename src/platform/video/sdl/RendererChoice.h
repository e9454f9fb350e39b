#pragma once
// Which renderer to draw with once the first one SDL made is known. A GL that is
// drawn on the processor (no GPU, or no display) costs several times the memory
// and processor time of SDL's own software renderer for the same pixels, so it is
// only kept when the player asked for it by name.

#include <string>
#include <string_view>

namespace video {

struct RendererFacts {
    std::string_view asked;       // the render driver the player named (empty: none)
    std::string_view created;     // the name SDL gives the renderer it made
    std::string_view glRenderer;  // what that renderer's GL says it is (empty: not a GL)
    bool glAskedFor = false;      // a setting of the program's keeps any GL
};

struct RendererChoice {
    bool software = false;  // true: make SDL's software renderer instead
    std::string reason;     // for the log
};

// True for a GL renderer string that names a rasteriser run on the processor.
bool IsSoftwareGl(std::string_view glRenderer);
// True for a render driver name of SDL's that draws through a GL.
bool IsGlDriver(std::string_view driver);

RendererChoice ChooseRenderer(const RendererFacts& facts);

}  // namespace video
