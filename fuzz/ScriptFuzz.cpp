// An automation script (--script) as any bytes can make it: commands the runner can
// carry out, or a refusal naming the file and the line.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    app::Script script;
    std::string error;
    if (!app::ScriptRunner::Parse(text, "fuzz.txt", script, error)) {
        fuzz::Expect(error.starts_with("script fuzz.txt:"), "a refused script is named", error);
        // One short line, whatever the script holds.
        fuzz::Expect(error.size() < 600, "the refusal is short", error.substr(0, 600));
        for (const char ch : error)
            fuzz::Expect(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f,
                         "the refusal holds no control byte", error);
        fuzz::Expect(script.commands.empty(), "a refused script gives no commands");
        return 0;
    }
    int line = 0;
    for (const app::ScriptCommand& c : script.commands) {
        fuzz::Expect(c.line > line, "commands come in line order");
        line = c.line;
        fuzz::Expect(!c.source.empty(), "a command keeps its line");
        if (c.kind == app::CommandKind::Wait || c.kind == app::CommandKind::Drag)
            fuzz::Expect(c.seconds >= 0 && c.seconds <= 3600, "a wait is bounded",
                         std::to_string(c.seconds));
        if (c.kind == app::CommandKind::Drag)
            fuzz::Expect(std::isfinite(c.dx) && std::isfinite(c.dy), "a drag goes a finite way");
        if (c.kind == app::CommandKind::Autoplay) fuzz::Expect(c.count >= 0, "taps are counted up");
    }
    return 0;
}
