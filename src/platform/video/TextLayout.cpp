/*
 * Turns styled runs into positioned pieces of text. LayoutText first tries the whole text as one
 * line; if that is too wide or holds a newline, it splits the text into unbreakable units and
 * fills lines greedily. A second pass then finishes each line, aligns it and stacks it below the
 * one before. LayoutTextToFit repeats this at smaller font sizes until the block fits its box.
 * Pieces refer to their run by index and carry a cached width, so the runs must stay unchanged
 * during a layout.
 */
#include "platform/video/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace video {
namespace {

struct Piece {
    // Index into the runs of the current layout, where size, weight and colour are looked up.
    size_t run = 0;
    std::string text;
    int width = -1;  // -1: not measured yet
};

// A stretch of text with no break opportunity inside; it may cross runs
// ("<b>Big</b>ger" is one word).
struct Unit {
    std::vector<Piece> pieces;
    bool forcedBreak = false;  // a '\n' follows
};

// Starts with one unit so that back() is valid throughout. "Hi you" gives "Hi " and "you";
// "a\n\nb" gives "a", an empty unit with a forced break, and "b".
std::vector<Unit> SplitUnits(const std::vector<StyledRun>& runs) {
    std::vector<Unit> units(1);
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string& text = runs[r].text;
        std::string current;
        auto flushPiece = [&] {
            if (!current.empty()) units.back().pieces.push_back({r, std::move(current), -1});
            current.clear();
        };
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\n') {
                flushPiece();
                units.back().forcedBreak = true;
                units.emplace_back();
            } else if (c == ' ') {
                current += c;
                // Spaces stay with the word before them; the break comes after the last one.
                if (i + 1 >= text.size() || text[i + 1] != ' ') {
                    flushPiece();
                    units.emplace_back();
                }
            } else {
                current += c;
            }
        }
        // The end of a run closes the piece but not the unit, so a word can go on in the next run.
        flushPiece();
    }
    // Text ending in a space or a newline leaves an unused unit here. Dropping it means that "a\n"
    // lays out as one line, not two.
    if (units.back().pieces.empty() && !units.back().forcedBreak) units.pop_back();
    return units;
}

std::string TrimRight(const std::string& s) {
    size_t end = s.size();
    while (end > 0 && s[end - 1] == ' ') --end;
    return s.substr(0, end);
}

// Measures once and keeps the result; code that changes a piece's text must set its width back to
// -1.
int Measure(Piece& p, const std::vector<StyledRun>& runs, TextMeasurer& m) {
    if (p.width < 0) p.width = m.Width(p.text, runs[p.run].px, runs[p.run].bold);
    return p.width;
}

// Merges neighbours from the same run (one texture each instead of one per
// word) and drops the spaces at the end of the line so alignment sees the ink.
std::vector<Piece> FinishLine(std::vector<Piece> line) {
    std::vector<Piece> merged;
    for (Piece& p : line) {
        if (!merged.empty() && merged.back().run == p.run) {
            merged.back().text += p.text;
            // The joined text is measured afresh, since kerning can make it differ from the sum of
            // its parts.
            merged.back().width = -1;
        } else {
            merged.push_back(std::move(p));
        }
    }
    while (!merged.empty()) {
        std::string trimmed = TrimRight(merged.back().text);
        if (trimmed.size() != merged.back().text.size()) {
            merged.back().text = std::move(trimmed);
            merged.back().width = -1;
        }
        if (!merged.back().text.empty()) break;
        // The piece was only spaces, so trimming goes on into the run before it.
        merged.pop_back();
    }
    return merged;
}

}  // namespace

TextBlock LayoutText(const std::vector<StyledRun>& runs, float maxWidth, TextAlign align,
                     int defaultPx, TextMeasurer& measurer) {
    std::vector<std::vector<Piece>> lines;
    if (std::all_of(runs.begin(), runs.end(), [](const StyledRun& r) { return r.text.empty(); }))
        return {};

    // Most labels are one short line: measure whole runs and skip word splitting.
    bool simple = true;
    int total = 0;
    std::vector<Piece> whole;
    for (size_t r = 0; r < runs.size() && simple; ++r) {
        if (runs[r].text.find('\n') != std::string::npos) {
            simple = false;
            break;
        }
        // An empty run adds no piece, so its font size cannot make the line taller.
        if (runs[r].text.empty()) continue;
        Piece p{r, runs[r].text, -1};
        total += Measure(p, runs, measurer);
        whole.push_back(std::move(p));
    }
    if (simple && static_cast<float>(total) <= maxWidth) {
        lines.push_back(std::move(whole));
    } else {
        std::vector<Piece> line;
        int lineWidth = 0;
        for (Unit& unit : SplitUnits(runs)) {
            int width = 0;
            for (Piece& p : unit.pieces) width += Measure(p, runs, measurer);
            // Width without the trailing spaces, which may hang over the edge. With maxWidth 100,
            // a line at 60 still takes a word of 45 whose ink is 40.
            int inkWidth = width;
            if (!unit.pieces.empty()) {
                const Piece& last = unit.pieces.back();
                const std::string trimmed = TrimRight(last.text);
                if (trimmed.size() != last.text.size())
                    inkWidth = width - last.width +
                               measurer.Width(trimmed, runs[last.run].px, runs[last.run].bold);
            }
            // The check for an empty line lets an overlong word stand alone without a blank line
            // before it.
            if (!line.empty() && static_cast<float>(lineWidth + inkWidth) > maxWidth) {
                lines.push_back(std::move(line));
                line.clear();
                lineWidth = 0;
            }
            for (Piece& p : unit.pieces) line.push_back(std::move(p));
            lineWidth += width;
            if (unit.forcedBreak) {
                lines.push_back(std::move(line));
                line.clear();
                lineWidth = 0;
            }
        }
        if (!line.empty()) lines.push_back(std::move(line));
    }

    TextBlock block;
    float top = 0;
    float lastAdvance = 0, lastHeight = 0;
    for (std::vector<Piece>& raw : lines) {
        std::vector<Piece> line = FinishLine(std::move(raw));
        // Pieces share a baseline: with ascents 20 and 30, the smaller one is placed 10 pixels
        // lower. Ascent and descent are maximised separately because they may come from different
        // fonts.
        int ascent = 0, descent = 0, skip = 0, width = 0;
        if (line.empty()) {
            const FontMetrics m = measurer.Metrics(defaultPx, false);
            ascent = m.ascent;
            descent = m.height - m.ascent;
            skip = m.lineSkip;
        }
        for (Piece& p : line) {
            const FontMetrics m = measurer.Metrics(runs[p.run].px, runs[p.run].bold);
            ascent = std::max(ascent, m.ascent);
            descent = std::max(descent, m.height - m.ascent);
            skip = std::max(skip, m.lineSkip);
            // Also fills in the widths reset by FinishLine, which the placement loop reads
            // directly.
            width += Measure(p, runs, measurer);
        }
        float x = 0;
        // A line wider than maxWidth gets a negative x and sticks out on both sides: 120 in 100
        // starts at -10.
        if (align == TextAlign::Center) x = (maxWidth - static_cast<float>(width)) * 0.5f;
        if (align == TextAlign::Right) x = maxWidth - static_cast<float>(width);
        for (Piece& p : line) {
            const StyledRun& run = runs[p.run];
            const FontMetrics m = measurer.Metrics(run.px, run.bold);
            block.pieces.push_back({std::move(p.text), run.px, run.bold, run.color, x,
                                    top + static_cast<float>(ascent - m.ascent),
                                    static_cast<float>(p.width)});
            x += static_cast<float>(p.width);
        }
        block.width = std::max(block.width, static_cast<float>(width));
        lastHeight = static_cast<float>(ascent + descent);
        // The larger of the two keeps lines from overlapping when a font's skip is less than its
        // height.
        lastAdvance = static_cast<float>(std::max(skip, ascent + descent));
        top += lastAdvance;
        ++block.lines;
    }
    // The last line counts with its own height, not a full line skip, so a block
    // centres on its ink.
    block.height = block.lines > 0 ? top - lastAdvance + lastHeight : 0;
    return block;
}

namespace {

// The width can fail even after wrapping, because a single long word is not broken.
bool Fits(const TextBlock& block, float maxWidth, float maxHeight) {
    // Half a pixel of slack: sizes are whole pixels, the box is not.
    return block.width <= maxWidth + 0.5f && block.height <= maxHeight + 0.5f;
}

// Scales each run by the same factor, so mixed sizes keep their proportions up to rounding: 40 and
// 24 at 0.5 become 20 and 12. No run drops below 1 pixel.
std::vector<StyledRun> Scaled(const std::vector<StyledRun>& runs, float factor) {
    std::vector<StyledRun> scaled = runs;
    for (StyledRun& run : scaled)
        run.px = std::max(1, static_cast<int>(std::lround(static_cast<float>(run.px) * factor)));
    return scaled;
}

}  // namespace

TextBlock LayoutTextToFit(const std::vector<StyledRun>& runs, float maxWidth, float maxHeight,
                          TextAlign align, int defaultPx, int minPx, TextMeasurer& measurer) {
    TextBlock full = LayoutText(runs, maxWidth, align, defaultPx, measurer);
    // A minPx of zero or less, or one not below defaultPx, turns shrinking off, and the full-size
    // block is returned even if it overflows.
    if (minPx <= 0 || minPx >= defaultPx || Fits(full, maxWidth, maxHeight)) return full;
    // Whole pixel sizes of the label's own size, searched by halving: a handful of
    // layouts even for a long way down.
    int low = minPx, high = defaultPx - 1;  // `high + 1` is known not to fit
    TextBlock best;
    bool found = false;
    while (low <= high) {
        const int px = (low + high) / 2;
        // Taken from the original size, not the last try, so rounding does not build up.
        const float factor = static_cast<float>(px) / static_cast<float>(defaultPx);
        TextBlock tried = LayoutText(Scaled(runs, factor), maxWidth, align, px, measurer);
        if (Fits(tried, maxWidth, maxHeight)) {
            best = std::move(tried);
            best.scale = factor;
            found = true;
            low = px + 1;
        } else {
            high = px - 1;
        }
    }
    if (found) return best;
    // Not even minPx fitted. Failed tries are not kept, so it is laid out again and returned
    // overflowing.
    const float factor = static_cast<float>(minPx) / static_cast<float>(defaultPx);
    TextBlock smallest = LayoutText(Scaled(runs, factor), maxWidth, align, minPx, measurer);
    smallest.scale = factor;
    return smallest;
}

}  // namespace video
