#include "ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "KeyInput.h"
#include "NodeLookup.h"
#include "SceneDump.h"
#include "ScriptText.h"
#include "game/LevelProbe.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"
#include "platform/storage/Files.h"
#include "platform/video/Renderer.h"
#include "platform/video/Window.h"

namespace app {
namespace {

// The characters that part the words of a line, the same that `>>` skips: a line of
// nothing else is blank, and no word is left with one of them stuck to it.
constexpr const char* kBlank = " \t\r\v\f";

// The npos test must come first: substr throws when it is given npos as a start.
std::string Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(kBlank);
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(kBlank);
    return std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The whole word has to be used up, so "1.5s" is refused, and so is "1e999", which overflows to
// infinity. `out` is written only on success.
bool ToNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string Quote(const std::string& s) {
    return ScriptText::Quote(s);
}

// An empty list reads "none", so the brackets around it in the messages are not left empty.
std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ", ") + Quote(n);
    return text.empty() ? "none" : text;
}

// An hour of game time: far more than any level or menu needs, and a headless run still
// ends within minutes.
constexpr double kLongestWait = 3600;

// True when the frame of `dt` seconds that just ran brought `elapsed` to `target`
// (within half a frame, so fixed steps land on whole frames).
bool Reached(double elapsed, double target, double dt) {
    return elapsed + dt * 0.5 >= target;
}

}  // namespace

bool ScriptRunner::Parse(const std::string& text, const std::string& file, Script& out,
                         std::string& error) {
    Script script;
    script.file = file;
    // Editors on some systems begin a UTF-8 file with a byte-order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size())
                                                           : text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const size_t hash = raw.find('#');
        const std::string line = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (line.empty()) continue;
        const std::vector<std::string> words = Words(line);
        const std::string& name = words[0];
        auto fail = [&](const std::string& why) {
            error = "script " + file + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        // Everything after the command word, spaces inside kept (node names have them).
        const std::string rest = Trim(line.substr(name.size()));
        ScriptCommand c;
        c.line = lineNo;
        c.source = line;

        if (name == "wait") {
            c.kind = CommandKind::Wait;
            if (words.size() != 2) return fail("wait needs one number of seconds: wait S");
            if (!ToNumber(words[1], c.seconds) || c.seconds < 0)
                return fail("wait: bad number of seconds " + Quote(words[1]));
            if (c.seconds > kLongestWait)
                return fail("wait: at most " + std::to_string(static_cast<int>(kLongestWait)) +
                            " seconds at a time, not " + Quote(words[1]));
        } else if (name == "tap") {
            c.kind = CommandKind::Tap;
            if (rest.empty()) return fail("tap needs a node name: tap NAME or tap PARENT/NAME");
            c.argument = rest;
        } else if (name == "key") {
            c.kind = CommandKind::Key;
            video::InputEvent key;
            if (words.size() != 2 || !KeyInput::FromName(words[1], key))
                return fail(std::string("key needs one key name: ") + KeyInput::Names());
            c.argument = words[1];
        } else if (name == "drag") {
            c.kind = CommandKind::Drag;
            if (words.size() < 5)
                return fail("drag needs a node name and three numbers: drag NAME DX DY S");
            double dx = 0, dy = 0;
            const size_t n = words.size();
            // Canvas units are floats: a distance beyond one has no place on any screen.
            const auto inFloat = [](double d) {
                return std::fabs(d) <= std::numeric_limits<float>::max();
            };
            if (!ToNumber(words[n - 3], dx) || !inFloat(dx))
                return fail("drag: bad number DX " + Quote(words[n - 3]));
            if (!ToNumber(words[n - 2], dy) || !inFloat(dy))
                return fail("drag: bad number DY " + Quote(words[n - 2]));
            if (!ToNumber(words[n - 1], c.seconds) || c.seconds < 0)
                return fail("drag: bad number of seconds " + Quote(words[n - 1]));
            if (c.seconds > kLongestWait)
                return fail("drag: at most " + std::to_string(static_cast<int>(kLongestWait)) +
                            " seconds, not " + Quote(words[n - 1]));
            c.dx = static_cast<float>(dx);
            c.dy = static_cast<float>(dy);
            // The name is what comes before the three numbers.
            std::string nameText = rest;
            for (int k = 0; k < 3; ++k)
                nameText = Trim(nameText.substr(0, nameText.find_last_of(kBlank)));
            c.argument = nameText;
        } else if (name == "autoplay") {
            c.kind = CommandKind::Autoplay;
            if (words.size() > 2) return fail("autoplay takes at most one number: autoplay [N]");
            if (words.size() == 2) {
                double n = 0;
                if (!ToNumber(words[1], n) || n < 1 || n != std::floor(n) || n > 1e6)
                    return fail("autoplay: bad number of taps " + Quote(words[1]) +
                                " (a whole number, 1 or more)");
                c.count = static_cast<int>(n);
            }
        } else if (name == "mistake") {
            c.kind = CommandKind::Mistake;
            if (words.size() != 1) return fail("mistake takes no arguments");
        } else if (name == "screenshot") {
            c.kind = CommandKind::Screenshot;
            if (rest.empty()) return fail("screenshot needs a file name: screenshot FILE");
            c.argument = rest;
        } else if (name == "dump") {
            c.kind = CommandKind::Dump;
            if (words.size() != 1) return fail("dump takes no arguments");
        } else if (name == "message") {
            c.kind = CommandKind::Message;
            if (words.size() < 3)
                return fail("message needs a node and a method: message NODE METHOD TEXT");
            c.argument = words[1];
            c.method = words[2];
            // The text is the rest of the line as written, inner spaces kept.
            std::string message = rest;
            for (int k = 0; k < 2; ++k) {
                const size_t gap = message.find_first_of(kBlank);
                message = gap == std::string::npos ? std::string() : Trim(message.substr(gap));
            }
            c.text = message;
        } else if (name == "quit") {
            c.kind = CommandKind::Quit;
            if (words.size() != 1) return fail("quit takes no arguments");
        } else {
            return fail("unknown command " + Quote(name) +
                        " (known: wait, tap, key, drag, autoplay, mistake, screenshot, dump, "
                        "message, quit)");
        }
        script.commands.push_back(std::move(c));
    }
    out = std::move(script);
    return true;
}

// The limit passed to the reader is 1 << 20, or 1,048,576 bytes. Read and parse failures both come
// back through `error`, with `out` untouched.
bool ScriptRunner::Load(const std::string& file, Script& out, std::string& error) {
    std::string text, readError;
    // A script may come through a pipe (a shell's process substitution), never endless.
    if (!storage::Files::ReadText(file, text, readError,
                                  {.maxBytes = 1u << 20, .regularFileOnly = false})) {
        error = "script: " + readError;
        return false;
    }
    return Parse(text, file, out, error);
}

// Thrown by Fail: ends the script's routine, whichever command it is in.
struct ScriptRunner::Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ScriptRunner::Until {
    ScriptRunner& runner;
    Point point;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept { runner.waitsAt_ = point; }
    double await_resume() const noexcept { return runner.dt_; }
};

ScriptRunner::Until ScriptRunner::FrameStart() {
    return {*this, Point::BeforeFrame};
}

ScriptRunner::Until ScriptRunner::FrameEnd() {
    return {*this, Point::AfterFrame};
}

ScriptRunner::ScriptRunner(Script script, engine::Engine& engine, video::Window& window,
                           video::Renderer& renderer, const storage::PreferenceStore* prefs,
                           std::ostream& out)
    : script_(std::move(script)),
      engine_(engine),
      window_(window),
      renderer_(renderer),
      prefs_(prefs),
      out_(out) {
    routine_ = Run();
    // Up to the first command's start (an empty script ends here).
    Resume(Point::BeforeFrame, 0);
}

ScriptRunner::State ScriptRunner::BeforeFrame(double dt) {
    return Resume(Point::BeforeFrame, dt);
}

ScriptRunner::State ScriptRunner::AfterFrame(double dt) {
    return Resume(Point::AfterFrame, dt);
}

ScriptRunner::State ScriptRunner::Resume(Point at, double dt) {
    if (state_ != State::Running || waitsAt_ != at) return state_;
    dt_ = dt;
    routine_.Resume();
    if (!routine_.Done()) return state_;
    try {
        state_ = routine_.Result();
    } catch (const Failure& failure) {
        state_ = State::Failed;
        error_ = failure.what();
    } catch (...) {
        // A fault of the game's own goes on up to the loop; the script is over.
        state_ = State::Failed;
        throw;
    }
    return state_;
}

engine::RoutineOf<ScriptRunner::State> ScriptRunner::Run() {
    for (const ScriptCommand& c : script_.commands) {
        co_await FrameStart();
        current_ = &c;
        if (c.kind == CommandKind::Quit) co_return State::Quit;
        co_await Perform(c);
        current_ = nullptr;
    }
    co_return State::Finished;
}

// Begins before a frame, ends after one (or after several).
engine::Routine ScriptRunner::Perform(const ScriptCommand& c) {
    switch (c.kind) {
        // The commands that last as long as they need.
        case CommandKind::Wait:
            co_await WaitFor(c.seconds);
            co_return;
        case CommandKind::Drag:
            co_await Drag(c);
            co_return;
        case CommandKind::Autoplay:
            co_await Autoplay(c);
            co_return;
        case CommandKind::Screenshot:
            co_await Screenshot(c);
            co_return;
        // The commands of one frame: they act before it and end after it.
        case CommandKind::Tap:
            co_await TapAt(Target(c.argument));
            break;
        case CommandKind::Key: {
            // As the window passes a key on: a key that presses nothing now does nothing.
            video::InputEvent key;
            KeyInput::FromName(c.argument, key);
            KeyInput::Route(key, engine_.Events(), window_);
            break;
        }
        case CommandKind::Mistake:
            co_await TapAt(MistakePoint());
            break;
        case CommandKind::Dump:
            Dump(c);
            break;
        case CommandKind::Message:
            Message(c);
            break;
        case CommandKind::Quit:  // Run ends the script before it
            break;
    }
    co_await FrameEnd();
}

engine::Routine ScriptRunner::WaitFor(double seconds) {
    double elapsed = 0;
    for (;;) {
        const double dt = co_await FrameEnd();
        elapsed += dt;
        if (Reached(elapsed, seconds, dt)) co_return;
    }
}

void ScriptRunner::Fail(const std::string& why) const {
    const ScriptCommand* c = current_;
    throw Failure("script " + script_.file + ":" + std::to_string(c ? c->line : 0) + ": " +
                  (c ? ScriptText::Line(c->source) : "") + ": " + why);
}

// A press and release at the point in the coming frame. Right after a click that changed
// the screen, a press at the same spot would be taken for the rest of a double click and
// dropped: the tap waits those few tenths of a second, as a player's next deliberate tap
// does, and the frames it waits count for nothing. The time is the frame's start, so the
// press is never delivered inside the window.
engine::Routine ScriptRunner::TapAt(engine::Vec2 point) {
    while (engine_.Events().HoldsPress(point, engine_.UnscaledTime())) {
        co_await FrameEnd();
        co_await FrameStart();
    }
    engine_.Events().PointerDown(point);
    engine_.Events().PointerUp(point);
}

void ScriptRunner::RequireLevel(const game::LevelProbe& level) const {
    if (!level.Playing())
        Fail("no level is being played (scene " + std::to_string(engine_.ActiveSceneIndex()) +
             " has no ItemManager)");
}

engine::Vec2 ScriptRunner::Target(const std::string& path) const {
    engine::Rect rect;
    std::string why;
    if (!NodeLookup::FindOnScreen(engine_, path, rect, why)) Fail(why);
    return rect.Center();
}

// Press at the node's centre in one frame; the move lasts S seconds after that frame and
// releases in the frame that ends them.
engine::Routine ScriptRunner::Drag(const ScriptCommand& c) {
    const engine::Vec2 start = Target(c.argument);
    engine_.Events().PointerDown(start);
    co_await FrameEnd();
    const engine::Vec2 delta{c.dx, c.dy};
    double elapsed = 0;
    for (;;) {
        const double dt = co_await FrameStart();
        const bool last = c.seconds <= 0 || Reached(elapsed + dt, c.seconds, dt);
        const float f = last ? 1.0f : static_cast<float>((elapsed + dt) / c.seconds);
        const engine::Vec2 p = start + delta * f;
        engine_.Events().PointerMove(p);
        if (last) {
            engine_.Events().PointerUp(p);
            co_await FrameEnd();
            co_return;
        }
        elapsed += co_await FrameEnd();
    }
}

// What autoplay does before a frame: stop (the level is over or gone), tap the next
// ingredient, or wait for it, and why.
struct ScriptRunner::AutoplayStep {
    enum class Kind { Done, Tap, Wait } kind = Kind::Done;
    engine::Vec2 point;
    std::string waitingFor;
};

ScriptRunner::AutoplayStep ScriptRunner::NextAutoplayStep() const {
    using Kind = AutoplayStep::Kind;
    const game::LevelProbe level(engine_);
    // Not playing: the level ended and the game moved on to another scene.
    if (!level.Playing() || level.Over()) return {};
    const std::vector<std::string> accepted = level.AcceptedIngredients();
    if (accepted.empty()) return {};
    engine::Node* panel = level.IngredientMenu();
    if (!panel)
        return {
            Kind::Wait, {}, "the level has no ingredient menu (UIManager.ingredients has no node)"};
    for (const std::string& name : accepted) {
        engine::Node* button = nullptr;
        for (int i = 0; i < panel->ChildCount() && !button; ++i)
            if (panel->Child(i)->name == name && panel->Child(i)->ActiveInHierarchy())
                button = panel->Child(i);
        if (!button) continue;
        const engine::Button* b = button->GetComponent<engine::Button>();
        engine::Rect rect;
        if (!b || !b->enabled() || !b->interactable)
            return {
                Kind::Wait, {}, "the next ingredient " + Quote(name) + " stayed not interactable"};
        if (!NodeLookup::ScreenRect(*button, rect))
            return {Kind::Wait,
                    {},
                    "the next ingredient " + Quote(name) + " has no size or lies off the screen"};
        return {Kind::Tap, rect.Center(), {}};
    }
    return {Kind::Wait,
            {},
            "none of the accepted ingredients (" + JoinNames(accepted) +
                ") is an active button of the menu"};
}

engine::Routine ScriptRunner::Autoplay(const ScriptCommand& c) {
    using Kind = AutoplayStep::Kind;
    RequireLevel(game::LevelProbe(engine_));
    for (int taps = 0;;) {
        // Seek the next ingredient, waiting a while for a locked one.
        AutoplayStep step = NextAutoplayStep();
        for (double waited = 0; step.kind == Kind::Wait; step = NextAutoplayStep()) {
            waited += co_await FrameEnd();
            if (waited > kAutoplayPatience)
                Fail(step.waitingFor + " for " +
                     std::to_string(static_cast<int>(kAutoplayPatience)) + " s of game time (" +
                     std::to_string(taps) + " taps made)");
            co_await FrameStart();
        }
        if (step.kind == Kind::Done) {
            co_await FrameEnd();
            co_return;
        }
        ++taps;
        co_await TapAt(step.point);
        // The pause after the tap, counted from the frame that took it.
        co_await WaitFor(kAutoplayPause);
        if (c.count > 0 && taps >= c.count) co_return;
        co_await FrameStart();
    }
}

engine::Vec2 ScriptRunner::MistakePoint() const {
    const game::LevelProbe level(engine_);
    RequireLevel(level);
    engine::Node* panel = level.IngredientMenu();
    if (!panel) Fail("the level has no ingredient menu (UIManager.ingredients has no node)");
    const std::vector<std::string> accepted = level.AcceptedIngredients();
    for (int i = 0; i < panel->ChildCount(); ++i) {
        engine::Node& child = *panel->Child(i);
        const engine::Button* button = child.GetComponent<engine::Button>();
        if (!child.ActiveInHierarchy() || !button || !button->enabled() || !button->interactable)
            continue;
        if (std::find(accepted.begin(), accepted.end(), child.name) != accepted.end()) continue;
        engine::Rect rect;
        if (!NodeLookup::ScreenRect(child, rect)) continue;
        return rect.Center();
    }
    Fail("no ingredient button other than the accepted ones (" + JoinNames(accepted) +
         ") is active and interactable; during the tutorial only the guided button is");
}

// A picture still being made was left out of the frame; the shot waits for the frame that
// has it, within reason.
engine::Routine ScriptRunner::Screenshot(const ScriptCommand& c) {
    double elapsed = 0;
    bool framePassed = false;
    while (renderer_.PicturesPending() && elapsed < kPictureWaitSeconds) {
        elapsed += co_await FrameEnd();
        framePassed = true;
    }
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(c.argument).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string error;
    if (!renderer_.Screenshot(c.argument, error)) Fail(error);
    if (!framePassed) co_await FrameEnd();
}

void ScriptRunner::Dump(const ScriptCommand& c) {
    out_ << SceneDump::Line(engine_, prefs_, engine_.Services().audio) << std::endl;
    // A reader that went away (`| head -1`): said once, and the script plays on, as the
    // progress it makes does not depend on anyone reading along.
    if (!out_ && !outputLostSaid_) {
        outputLostSaid_ = true;
        core::Log::Warningf(
            "script {}:{}: the standard output is closed; this dump and the later ones are "
            "lost, the script goes on",
            script_.file, c.line);
    }
}

void ScriptRunner::Message(const ScriptCommand& c) {
    engine::Node* target = engine_.Find(c.argument);
    if (!target)
        Fail("no active node " + Quote(c.argument) + " in scene " +
             std::to_string(engine_.ActiveSceneIndex()) + " or among the nodes kept across scenes");
    if (!target->SendMessage(c.method, c.text))
        Fail("no component of " + Quote(c.argument) + " takes the message " + Quote(c.method));
}

}  // namespace app
