/*
 * Turns benchmark rows into an aligned text table and decides which of them met their targets.
 * Print first formats each row into text cells, then finds the widest cell of each padded column,
 * and only then writes, because no line can be padded before all widths are known. Pass holds the
 * comparison that both the printed verdict and the count from Misses rely on, so a change to it
 * affects both.
 */
#include "BenchTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace benchharness {
namespace {

// Fewer decimals as the size grows, judged without the sign: 1234.6 gives "1235", 56.789 gives
// "56.79" and 0.0421 gives "0.042".
std::string Number(double v) {
    char text[32];
    const double a = std::fabs(v);
    if (a >= 1000)
        std::snprintf(text, sizeof text, "%.0f", v);
    else if (a >= 100)
        std::snprintf(text, sizeof text, "%.1f", v);
    else if (a >= 1)
        std::snprintf(text, sizeof text, "%.2f", v);
    else
        std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

std::string WithUnit(double v, const std::string& unit) {
    // Percent signs and ratios sit against the number, as in "12.50%", while other units follow a
    // space, as in "3.20 ms".
    return unit == "%" || unit == "x" ? Number(v) + unit : Number(v) + " " + unit;
}

// UTF-8 continuation bytes have 10 as their top bits and are skipped, so "é" counts once for its
// two bytes. Text already at or over the width comes back uncut.
std::string Pad(const std::string& s, size_t width) {
    // Column widths count characters, not the bytes of a UTF-8 text.
    size_t chars = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars >= width ? s : s + std::string(width - chars, ' ');
}

}  // namespace

bool BenchRow::Pass() const {
    if (failed) return false;
    // With a baseline above zero the target applies to the ratio: 0.3 measured against 0.2 is 1.5,
    // which passes an AtMost target of 2.
    const double v = baseline && *baseline > 0 ? measured / *baseline : measured;
    switch (goal) {
        case Goal::AtMost:
            return v <= target;
        case Goal::AtLeast:
            return v >= target;
        case Goal::None:
            return true;
    }
    return true;
}

int BenchTable::Misses() const {
    int misses = 0;
    for (const BenchRow& r : rows_)
        if (r.goal != BenchRow::Goal::None && !r.Pass()) ++misses;
    return misses;
}

void BenchTable::Print(std::ostream& out) const {
    struct Cells {
        std::string figure, target, measured, baseline, ratio, verdict, note;
    };
    std::vector<Cells> cells;
    // The headings are an ordinary first row, so they count towards the column widths too.
    cells.push_back({"figure", "target", "measured", "baseline", "ratio", "verdict", "note"});
    for (const BenchRow& r : rows_) {
        Cells c;
        c.figure = r.figure;
        c.note = r.note;
        if (r.goal != BenchRow::Goal::None) {
            const std::string op = r.goal == BenchRow::Goal::AtMost ? "<= " : ">= ";
            // A target of 1.5 reads "<= 1.50x baseline" when the row has a baseline; a target of
            // 100 us without one reads "<= 100.0 us".
            c.target =
                op + (r.baseline ? Number(r.target) + "x baseline" : WithUnit(r.target, r.unit));
        } else {
            c.target = "-";
        }
        if (r.failed) {
            c.measured = c.baseline = c.ratio = "-";
            c.verdict = "MISS";
        } else {
            c.measured = WithUnit(r.measured, r.unit);
            c.baseline = r.baseline ? WithUnit(*r.baseline, r.unit) : "-";
            // A baseline of zero shows a dash, since there is nothing to divide by.
            c.ratio = r.baseline && *r.baseline > 0 ? Number(r.measured / *r.baseline) + "x" : "-";
            c.verdict = r.goal == BenchRow::Goal::None ? "info" : r.Pass() ? "pass" : "MISS";
        }
        cells.push_back(std::move(c));
    }
    size_t w[6] = {0, 0, 0, 0, 0, 0};
    auto width = [](const std::string& s) {
        size_t chars = 0;
        for (unsigned char ch : s)
            if ((ch & 0xC0) != 0x80) ++chars;
        return chars;
    };
    for (const Cells& c : cells) {
        // The note is left out because it comes last on the line and needs no padding. The order
        // here must match the indexes of w used when writing.
        const std::string* col[6] = {&c.figure,   &c.target, &c.measured,
                                     &c.baseline, &c.ratio,  &c.verdict};
        for (int i = 0; i < 6; ++i) w[i] = std::max(w[i], width(*col[i]));
    }
    for (size_t row = 0; row < cells.size(); ++row) {
        const Cells& c = cells[row];
        out << Pad(c.figure, w[0]) << "  " << Pad(c.target, w[1]) << "  " << Pad(c.measured, w[2])
            << "  " << Pad(c.baseline, w[3]) << "  " << Pad(c.ratio, w[4]) << "  "
            << Pad(c.verdict, w[5]) << "  " << c.note << "\n";
        if (row == 0) {
            // Six two-space gaps make the 12, and the 4 is the length of the heading "note";
            // longer notes run past the rule.
            size_t total = 12 + w[0] + w[1] + w[2] + w[3] + w[4] + w[5] + 4;
            out << std::string(total, '-') << "\n";
        }
    }
}

}  // namespace benchharness
