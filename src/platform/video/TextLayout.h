#pragma once
// Lays rich text out in lines: runs flow left to right, and when they do not fit
// the width they wrap greedily at spaces (a single word wider than the width gets
// a line of its own). Measuring is behind an interface so the layout rules can be
// checked without a font.

#include <string>
#include <vector>

#include "platform/video/Renderer.h"

namespace video {

struct FontMetrics {
    int ascent = 0;    // pixels from the top of a rendered line to the baseline
    int height = 0;    // height of a rendered line of text
    int lineSkip = 0;  // distance from one baseline to the next
};

class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    virtual int Width(const std::string& text, int px, bool bold) = 0;
    virtual FontMetrics Metrics(int px, bool bold) = 0;
};

struct StyledRun {
    std::string text;
    int px = 0;  // font size in window pixels
    bool bold = false;
    RGBA color;
};

struct PlacedText {
    std::string text;
    int px = 0;
    bool bold = false;
    RGBA color;
    float x = 0, y = 0;  // top-left, pixels from the block's top-left corner
    float width = 0;
};

struct TextBlock {
    std::vector<PlacedText> pieces;
    int lines = 0;
    float height = 0;  // pixels
};

// maxWidth: the rect's width in pixels; lines are aligned inside it. defaultPx
// sizes empty lines. A '\n' in a run always breaks the line.
TextBlock LayoutText(const std::vector<StyledRun>& runs, float maxWidth, TextAlign align,
                     int defaultPx, TextMeasurer& measurer);

}  // namespace video
