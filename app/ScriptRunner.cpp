#include "ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <ostream>
#include <sstream>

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

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ", ") + Quote(n);
    return text.empty() ? "none" : text;
}

// True when the frame of `dt` seconds that just ran brought `elapsed` to `target`
// (within half a frame, so fixed steps land on whole frames).
// An hour of game time: far more than any level or menu needs, and a headless run still
// ends within minutes.
constexpr double kLongestWait = 3600;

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

ScriptRunner::ScriptRunner(Script script, engine::Engine& engine, video::Window& window,
                           video::Renderer& renderer, const storage::PreferenceStore* prefs,
                           std::ostream& out)
    : script_(std::move(script)),
      engine_(engine),
      window_(window),
      renderer_(renderer),
      prefs_(prefs),
      out_(out) {
    if (script_.commands.empty()) state_ = State::Finished;
}

void ScriptRunner::Fail(const std::string& why) {
    state_ = State::Failed;
    active_ = false;
    const ScriptCommand* c = current_;
    error_ = "script " + script_.file + ":" + std::to_string(c ? c->line : 0) + ": " +
             (c ? ScriptText::Line(c->source) : "") + ": " + why;
}

void ScriptRunner::Tap(engine::Vec2 point) {
    tapPoint_ = point;
    tapWaiting_ = true;
}

void ScriptRunner::DeliverTap() {
    // Right after a click that changed the screen, a press at the same spot would be taken
    // for the rest of a double click and dropped: the tap waits those few tenths of a
    // second, as a player's next deliberate tap does. The time is the frame's start, so the
    // press is never delivered inside the window.
    if (engine_.Events().HoldsPress(tapPoint_, engine_.UnscaledTime())) return;
    engine_.Events().PointerDown(tapPoint_);
    engine_.Events().PointerUp(tapPoint_);
    tapWaiting_ = false;
}

bool ScriptRunner::FindTarget(const std::string& path, engine::Rect& rect) {
    std::string why;
    if (NodeLookup::FindOnScreen(engine_, path, rect, why)) return true;
    Fail(why);
    return false;
}

void ScriptRunner::Begin(const ScriptCommand& c) {
    current_ = &c;
    elapsed_ = 0;
    finishing_ = false;
    pressed_ = false;
    pressFrameDone_ = false;
    tapWaiting_ = false;
    phase_ = Phase::Seek;
    taps_ = 0;
    waited_ = 0;
    waitingFor_.clear();
    engine::Rect rect;
    switch (c.kind) {
        case CommandKind::Wait:
            break;
        case CommandKind::Tap:
            if (!FindTarget(c.argument, rect)) return;
            Tap(rect.Center());
            finishing_ = true;
            break;
        case CommandKind::Key: {
            // As the window passes a key on: a key that presses nothing now does nothing.
            video::InputEvent key;
            KeyInput::FromName(c.argument, key);
            KeyInput::Route(key, engine_.Events(), window_);
            finishing_ = true;
            break;
        }
        case CommandKind::Drag:
            if (!FindTarget(c.argument, rect)) return;
            dragStart_ = rect.Center();
            break;
        case CommandKind::Autoplay:
            if (!game::LevelProbe(engine_).Playing())
                Fail("no level is being played (scene " +
                     std::to_string(engine_.ActiveSceneIndex()) + " has no ItemManager)");
            break;
        case CommandKind::Mistake:
            MistakeBegin();
            break;
        case CommandKind::Screenshot:
            ScreenshotWhenDrawn(0);
            break;
        case CommandKind::Dump:
            out_ << SceneDump::Line(engine_, prefs_, engine_.Services().audio) << std::endl;
            // A reader that went away (`| head -1`): said once, and the script plays on, as
            // the progress it makes does not depend on anyone reading along.
            if (!out_ && !outputLostSaid_) {
                outputLostSaid_ = true;
                core::Log::Warningf(
                    "script {}:{}: the standard output is closed; this dump and the later ones "
                    "are lost, the script goes on",
                    script_.file, c.line);
            }
            finishing_ = true;
            break;
        case CommandKind::Message:
            MessageBegin(c);
            break;
        case CommandKind::Quit:
            state_ = State::Quit;
            break;
    }
}

void ScriptRunner::ScreenshotWhenDrawn(double dt) {
    // A picture still being made was left out of the frame; the shot waits for the frame
    // that has it, within reason.
    elapsed_ += dt;
    if (renderer_.PicturesPending() && elapsed_ < kPictureWaitSeconds) return;
    const ScriptCommand& c = *current_;
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(c.argument).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string error;
    if (!renderer_.Screenshot(c.argument, error)) {
        Fail(error);
        return;
    }
    finishing_ = true;
}

void ScriptRunner::MessageBegin(const ScriptCommand& c) {
    engine::Node* target = engine_.Find(c.argument);
    if (!target) {
        Fail("no active node " + Quote(c.argument) + " in scene " +
             std::to_string(engine_.ActiveSceneIndex()) + " or among the nodes kept across scenes");
        return;
    }
    if (!target->SendMessage(c.method, c.text)) {
        Fail("no component of " + Quote(c.argument) + " takes the message " + Quote(c.method));
        return;
    }
    finishing_ = true;
}

void ScriptRunner::MistakeBegin() {
    const game::LevelProbe level(engine_);
    if (!level.Playing()) {
        Fail("no level is being played (scene " + std::to_string(engine_.ActiveSceneIndex()) +
             " has no ItemManager)");
        return;
    }
    engine::Node* panel = level.IngredientMenu();
    if (!panel) {
        Fail("the level has no ingredient menu (UIManager.menuPanel is empty)");
        return;
    }
    const std::vector<std::string> accepted = level.AcceptedIngredients();
    for (int i = 0; i < panel->ChildCount(); ++i) {
        engine::Node& child = *panel->Child(i);
        const engine::Button* button = child.GetComponent<engine::Button>();
        if (!child.ActiveInHierarchy() || !button || !button->enabled() || !button->interactable)
            continue;
        if (std::find(accepted.begin(), accepted.end(), child.name) != accepted.end()) continue;
        engine::Rect rect;
        if (!NodeLookup::ScreenRect(child, rect)) continue;
        Tap(rect.Center());
        finishing_ = true;
        return;
    }
    Fail("no ingredient button other than the accepted ones (" + JoinNames(accepted) +
         ") is active and interactable; during the tutorial only the guided button is");
}

void ScriptRunner::AutoplayBefore() {
    if (phase_ != Phase::Seek) return;
    const game::LevelProbe level(engine_);
    if (!level.Playing()) {
        // The level ended and the game moved on to another scene.
        finishing_ = true;
        return;
    }
    if (level.Over()) {
        finishing_ = true;
        return;
    }
    const std::vector<std::string> accepted = level.AcceptedIngredients();
    if (accepted.empty()) {
        finishing_ = true;
        return;
    }
    engine::Node* panel = level.IngredientMenu();
    if (!panel) {
        waitingFor_ = "the level has no ingredient menu (UIManager.menuPanel is empty)";
        return;
    }
    for (const std::string& name : accepted) {
        engine::Node* button = nullptr;
        for (int i = 0; i < panel->ChildCount() && !button; ++i)
            if (panel->Child(i)->name == name && panel->Child(i)->ActiveInHierarchy())
                button = panel->Child(i);
        if (!button) continue;
        const engine::Button* b = button->GetComponent<engine::Button>();
        engine::Rect rect;
        if (!b || !b->enabled() || !b->interactable) {
            waitingFor_ = "the next ingredient " + Quote(name) + " stayed not interactable";
            return;
        }
        if (!NodeLookup::ScreenRect(*button, rect)) {
            waitingFor_ =
                "the next ingredient " + Quote(name) + " has no size or lies off the screen";
            return;
        }
        Tap(rect.Center());
        ++taps_;
        phase_ = Phase::Pause;
        elapsed_ = 0;
        waitingFor_.clear();
        return;
    }
    waitingFor_ = "none of the accepted ingredients (" + JoinNames(accepted) +
                  ") is an active button of the menu";
}

void ScriptRunner::AutoplayAfter(double dt) {
    if (finishing_) return;
    if (phase_ == Phase::Pause) {
        elapsed_ += dt;
        if (!Reached(elapsed_, kAutoplayPause, dt)) return;
        if (current_->count > 0 && taps_ >= current_->count) {
            finishing_ = true;
            return;
        }
        phase_ = Phase::Seek;
        waited_ = 0;
        return;
    }
    if (waitingFor_.empty()) return;
    waited_ += dt;
    if (waited_ > kAutoplayPatience)
        Fail(waitingFor_ + " for " + std::to_string(static_cast<int>(kAutoplayPatience)) +
             " s of game time (" + std::to_string(taps_) + " taps made)");
}

ScriptRunner::State ScriptRunner::BeforeFrame(double dt) {
    if (state_ != State::Running) return state_;
    if (!active_) {
        if (next_ >= script_.commands.size()) return state_ = State::Finished;
        active_ = true;
        Begin(script_.commands[next_++]);
        if (state_ != State::Running) return state_;
    } else if (tapWaiting_) {
        DeliverTap();
        return state_;
    }
    const ScriptCommand& c = *current_;
    switch (c.kind) {
        case CommandKind::Drag: {
            if (!pressed_) {
                engine_.Events().PointerDown(dragStart_);
                pressed_ = true;
                break;
            }
            const engine::Vec2 delta{c.dx, c.dy};
            const bool last = c.seconds <= 0 || Reached(elapsed_ + dt, c.seconds, dt);
            const float f = last ? 1.0f : static_cast<float>((elapsed_ + dt) / c.seconds);
            const engine::Vec2 p = dragStart_ + delta * f;
            engine_.Events().PointerMove(p);
            if (last) {
                engine_.Events().PointerUp(p);
                finishing_ = true;
            }
            break;
        }
        case CommandKind::Autoplay:
            AutoplayBefore();
            break;
        default:
            break;
    }
    if (state_ == State::Running && tapWaiting_) DeliverTap();
    return state_;
}

ScriptRunner::State ScriptRunner::AfterFrame(double dt) {
    if (state_ != State::Running || !active_) return state_;
    // A tap still held back: the command neither counts this frame nor ends.
    if (tapWaiting_) return state_;
    const ScriptCommand& c = *current_;
    switch (c.kind) {
        case CommandKind::Wait:
            elapsed_ += dt;
            if (Reached(elapsed_, c.seconds, dt)) finishing_ = true;
            break;
        case CommandKind::Drag:
            // The move lasts S seconds after the frame of the press.
            if (pressed_) {
                if (pressFrameDone_) elapsed_ += dt;
                pressFrameDone_ = true;
            }
            break;
        case CommandKind::Autoplay:
            AutoplayAfter(dt);
            break;
        case CommandKind::Screenshot:
            if (!finishing_) ScreenshotWhenDrawn(dt);
            break;
        default:
            break;
    }
    if (state_ != State::Running) return state_;
    if (finishing_) {
        active_ = false;
        current_ = nullptr;
        if (next_ >= script_.commands.size()) state_ = State::Finished;
    }
    return state_;
}

}  // namespace app
