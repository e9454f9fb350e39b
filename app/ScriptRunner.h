#pragma once
// Runs an automation script against the live game, one command at a time, through
// the same input path as a finger. The script is a routine that reads as its
// commands' steps and waits: the game loop calls BeforeFrame before each engine
// frame (a command queues its input then) and AfterFrame once the frame has run and
// been presented (a command counts the time that passed), and each call resumes the
// routine if it waits for that point. Every command begins before a frame and ends
// after one, so the input it queued is processed.
//
//   wait S              S seconds of game time
//   tap NAME            press and release at the centre of the first active, visible
//   tap PARENT/NAME     node of that name (whose parent has that name), in drawing order
//   drag NAME DX DY S   press at the node's centre, move by DX, DY canvas units over S
//                       seconds, release
//   autoplay [N]        tap the correct next ingredient N times, or until the level is over
//   mistake             tap an ingredient button that is not among the accepted ones
//   screenshot FILE     PNG of the last presented frame
//   dump                one JSON line on the output (see SceneDump)
//   message NODE METHOD TEXT
//                       calls METHOD with TEXT (the rest of the line, may be empty) on
//                       the components of the first active node named NODE, by name,
//                       as a native plug-in does (SendMessage)
//   quit                stop the program
//
// '#' starts a comment; blank lines are skipped.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/engine/Core.h"
#include "platform/engine/Routine.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine
namespace game {
class LevelProbe;
}
namespace storage {
class PreferenceStore;
}
namespace video {
class Renderer;
class Window;
}  // namespace video

namespace app {

enum class CommandKind { Wait, Tap, Key, Drag, Autoplay, Mistake, Screenshot, Dump, Message, Quit };

struct ScriptCommand {
    CommandKind kind = CommandKind::Wait;
    int line = 0;          // 1-based line in the script file
    std::string source;    // the line as written, without the comment
    std::string argument;  // node path or file name; message: the node's name; key: its name
    std::string method;    // message
    std::string text;      // message
    double seconds = 0;    // wait, drag
    float dx = 0, dy = 0;  // drag, canvas units
    int count = 0;         // autoplay: taps; 0 until the level is over
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
};

class ScriptRunner {
  public:
    enum class State { Running, Finished, Quit, Failed };

    // Pause between autoplay taps, and the longest autoplay waits for the wanted
    // button to become tappable (the tutorial locks its buttons at first).
    static constexpr double kAutoplayPause = 0.4;
    static constexpr double kAutoplayPatience = 5.0;
    // The longest a screenshot waits for pictures still being made.
    static constexpr double kPictureWaitSeconds = 10.0;

    // False with a message naming the file, the line and what is wrong.
    static bool Parse(const std::string& text, const std::string& file, Script& out,
                      std::string& error);
    static bool Load(const std::string& file, Script& out, std::string& error);

    // `prefs` may be null; the dump then shows no preferences. `out` receives dumps.
    ScriptRunner(Script script, engine::Engine& engine, video::Window& window,
                 video::Renderer& renderer, const storage::PreferenceStore* prefs,
                 std::ostream& out);
    // The routine holds on to the runner.
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Begins the next command when the previous one is done, and queues the input of
    // the running one for the coming frame of `dt` seconds.
    State BeforeFrame(double dt);
    // After the frame: the running command counts `dt` and may end.
    State AfterFrame(double dt);

    State state() const { return state_; }
    // Why the run failed: file, line, command and reason.
    const std::string& Error() const { return error_; }

  private:
    // Where the script waits: the loop resumes it at its next call of that kind.
    enum class Point { BeforeFrame, AfterFrame };
    struct Until;
    struct Failure;
    // `co_await FrameStart()`: before the coming frame; gives that frame's dt.
    Until FrameStart();
    // `co_await FrameEnd()`: once the frame has run and been presented; gives its dt.
    Until FrameEnd();
    struct AutoplayStep;

    engine::RoutineOf<State> Run();
    engine::Routine Perform(const ScriptCommand& c);
    engine::Routine WaitFor(double seconds);
    engine::Routine TapAt(engine::Vec2 point);
    engine::Routine Drag(const ScriptCommand& c);
    engine::Routine Autoplay(const ScriptCommand& c);
    engine::Routine Screenshot(const ScriptCommand& c);
    State Resume(Point at, double dt);

    // Stops the script with a message naming the file, the line and the command.
    [[noreturn]] void Fail(const std::string& why) const;
    void RequireLevel(const game::LevelProbe& level) const;
    engine::Vec2 Target(const std::string& path) const;
    engine::Vec2 MistakePoint() const;
    AutoplayStep NextAutoplayStep() const;
    void Dump(const ScriptCommand& c);
    void Message(const ScriptCommand& c);

    Script script_;
    engine::Engine& engine_;
    video::Window& window_;  // a key's full screen
    video::Renderer& renderer_;
    const storage::PreferenceStore* prefs_;
    std::ostream& out_;

    State state_ = State::Running;
    bool outputLostSaid_ = false;
    std::string error_;
    const ScriptCommand* current_ = nullptr;
    // The script as a routine, and where it waits.
    engine::RoutineOf<State> routine_;
    Point waitsAt_ = Point::BeforeFrame;
    double dt_ = 0;  // of the frame the loop's call is about
};

}  // namespace app
