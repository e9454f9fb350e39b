/*
 * Cuts the raw text to its limit first and escapes what is left, so the length reported counts
 * input bytes, not the characters shown.
 */
#include "ScriptText.h"

namespace app {
namespace {

std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, 0xc3 would be negative, pass for a control byte and index kHex
        // below its start.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7f) {
            shown += "\\x";
            // Byte 0x1b gives the digits 1 and b: \x1b.
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xf];
        } else {
            shown += ch;
        }
    }
    return shown;
}

}  // namespace

std::string ScriptText::Quote(std::string_view word) {
    constexpr size_t kShown = 60;
    if (word.size() <= kShown) return "\"" + Printable(word) + "\"";
    // Escaping can still stretch the 60 bytes kept to 240 characters.
    return "\"" + Printable(word.substr(0, kShown)) + "...\" (" + std::to_string(word.size()) +
           " characters)";
}

std::string ScriptText::Line(std::string_view line) {
    constexpr size_t kShown = 120;
    // A line of exactly 120 bytes is still shown whole.
    if (line.size() <= kShown) return Printable(line);
    return Printable(line.substr(0, kShown)) + "... (" + std::to_string(line.size()) +
           " characters)";
}

}  // namespace app
