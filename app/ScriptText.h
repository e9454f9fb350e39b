#pragma once
// Script text quoted in a message. A script can hold anything (a 10 MB line, binary junk),
// and a message must stay one readable line: a long word or line is cut short with its
// length said, and control bytes are shown as \xNN instead of reaching the terminal or
// the log as they are.

#include <string>
#include <string_view>

namespace app {

class ScriptText {
  public:
    // "word", or "its first 60 bytes..." (N characters).
    static std::string Quote(std::string_view word);
    // The line as written, or its first 120 bytes... (N characters).
    static std::string Line(std::string_view line);
};

}  // namespace app
