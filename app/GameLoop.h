#pragma once
// The frame loop: window events in, one engine frame, the scene drawn and presented.
// Headless, every frame is exactly `step` seconds, nothing waits for the clock and
// nothing is drawn (there is no picture to look at; screenshots need a window);
// windowed, a frame lasts as long as it really took (at most 0.1 s, so a stall does
// not throw the game forward), presenting paces the loop, and while the window is
// hidden or minimised no frame runs and the loop sleeps on the event queue.
//
// While the window is hidden or minimised the game is paused (engine::GamePause: the
// scene's time and its sound, the pause an ad on the screen takes too). The sound is
// also held back, when the app asks (windowed), until the first frame has been
// presented: the audio device opens only once the player sees the game.
//
// A windowed frame that would draw exactly what is already on the screen (an idle
// menu) is not presented: the loop sleeps out the frame on the event queue instead,
// so a still screen costs next to nothing. It is still presented now and then, in
// case the window system lost the picture.
//
// In a browser the page calls the loop: Begin once, then Step at every display refresh.
// Nothing there may wait (`externallyPaced`): an unchanged frame is simply not drawn,
// and the page pauses the calls while its tab is hidden.

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/GamePause.h"
#include "platform/video/Renderer.h"
#include "platform/video/Window.h"
#include "platform/video/scene/SceneDrawer.h"

namespace engine {
class Engine;
}

namespace app {

class ScriptRunner;

struct LoopOptions {
    bool headless = false;                 // fixed steps and no drawing at all
    double step = 1.0 / 60.0;              // headless frame time
    double maxFrameSeconds = 0.1;          // windowed frames are clamped to this
    bool screenFollowsWindow = false;      // the window's size is the device screen's
    bool skipUnchangedFrames = true;       // windowed only
    double idleFrameSeconds = 1.0 / 60.0;  // the pace of frames that are not presented
    double refreshSeconds = 2.0;           // an unchanged screen is presented at least this often
    bool externallyPaced = false;          // the caller runs one Step per display refresh
    // The app paused the sound (engine::Services().audio) before the start screen was
    // built; the loop resumes it once the first frame is presented.
    bool soundHeldUntilFirstFrame = false;
};

class GameLoop {
  public:
    // `script` may be null: windowed, the player plays until the window closes;
    // headless, there is nothing to do and Run returns at once.
    GameLoop(engine::Engine& engine, video::Window& window, video::Renderer& renderer,
             LoopOptions options, ScriptRunner* script);

    // The program's exit status: 0 after quit, a closed window or the end of a
    // headless script; 1 when a script line failed (see ScriptError); 128 plus the
    // signal's number when SIGTERM, SIGINT or SIGHUP stopped it (see StopSignals).
    int Run();
    // Run in pieces, for a caller that owns the loop (a page): Begin presents the scene as
    // loaded, Step runs one pass (events, one frame, drawing). Each returns the exit
    // status once the loop has ended, and nothing while it goes on.
    std::optional<int> Begin();
    std::optional<int> Step();
    // The window (or the page's tab) was hidden or shown again: the game pauses while it
    // is hidden, and the time spent hidden does not count. The window's own events call
    // it; a page that hears of its tab first calls it itself.
    void SetHidden(bool hidden);
    const std::string& ScriptError() const { return scriptError_; }
    unsigned long long FramesRun() const { return frames_; }
    unsigned long long FramesPresented() const { return presents_; }

  private:
    enum class Events { Continue, Quit };
    Events HandleEvents();
    void Draw(double frameStart);
    void Present();
    // Sleeps on the event queue until `deadline` or the first event.
    void IdleUntil(double deadline);
    void ResumeSound();

    engine::Engine& engine_;
    video::Window& window_;
    video::Renderer& renderer_;
    LoopOptions options_;
    ScriptRunner* script_;
    video::SceneDrawer drawer_;
    std::vector<video::InputEvent> events_;
    bool hidden_ = false;
    engine::GamePause hiddenPause_;
    bool clockRestart_ = false;
    bool forcePresent_ = false;
    double lastPresent_ = 0;
    double last_ = 0;  // the previous frame's start (windowed)
    bool scriptDone_ = false;
    std::string scriptError_;
    unsigned long long frames_ = 0;
    unsigned long long presents_ = 0;
};

}  // namespace app
