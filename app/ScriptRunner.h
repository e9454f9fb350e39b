#pragma once
// Runs an automation script against the live game, one command at a time, through
// the same input path as a finger. The game loop calls BeforeFrame before each
// engine frame (the command queues its input then) and AfterFrame once the frame
// has run and been presented (the command counts the time that passed). Every
// command takes at least one frame, so the input it queued is processed.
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

namespace engine {
class Engine;
class Node;
}  // namespace engine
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

    // Starts the next command when the previous one is done and queues its input for
    // the coming frame of `dt` seconds.
    State BeforeFrame(double dt);
    // After the frame: the command counts `dt` and may finish.
    State AfterFrame(double dt);

    State state() const { return state_; }
    // Why the run failed: file, line, command and reason.
    const std::string& Error() const { return error_; }

  private:
    void Begin(const ScriptCommand& c);
    void Fail(const std::string& why);
    // Queues a press and release at the point for the coming frame, or for the first
    // frame that takes it (see DeliverTap).
    void Tap(engine::Vec2 point);
    void DeliverTap();
    bool FindTarget(const std::string& path, engine::Rect& rect);
    void AutoplayBefore();
    void AutoplayAfter(double dt);
    void MistakeBegin();
    void ScreenshotWhenDrawn(double dt);
    void MessageBegin(const ScriptCommand& c);

    Script script_;
    engine::Engine& engine_;
    video::Window& window_;  // a key's full screen
    video::Renderer& renderer_;
    const storage::PreferenceStore* prefs_;
    std::ostream& out_;

    State state_ = State::Running;
    bool outputLostSaid_ = false;
    std::string error_;
    size_t next_ = 0;      // index of the next command to begin
    bool active_ = false;  // script_.commands[next_ - 1] is running
    const ScriptCommand* current_ = nullptr;

    // The running command's progress.
    double elapsed_ = 0;
    bool finishing_ = false;  // the coming AfterFrame ends the command
    engine::Vec2 dragStart_;
    bool pressed_ = false;
    bool pressFrameDone_ = false;
    engine::Vec2 tapPoint_;
    bool tapWaiting_ = false;  // Tap has a press not yet delivered
    enum class Phase { Seek, Pause } phase_ = Phase::Seek;
    int taps_ = 0;
    double waited_ = 0;
    std::string waitingFor_;  // why autoplay is waiting, for the failure message
};

}  // namespace app
