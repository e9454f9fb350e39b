#include "GameLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "KeyInput.h"
#include "ScriptRunner.h"
#include "StopSignals.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"

namespace app {
namespace {

// The steady clock does not jump when the system time is changed. Its origin is arbitrary, so only
// differences between two readings mean anything.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

GameLoop::GameLoop(engine::Engine& engine, video::Window& window, video::Renderer& renderer,
                   LoopOptions options, ScriptRunner* script)
    : engine_(engine), window_(window), renderer_(renderer), options_(options), script_(script) {
    events_.reserve(64);
}

GameLoop::Events GameLoop::HandleEvents() {
    // Events may already wait here from an idle sleep.
    window_.PollEvents(events_);
    engine::EventSystem& input = engine_.Events();
    Events result = Events::Continue;
    for (const video::InputEvent& e : events_) {
        switch (e.kind) {
            case video::InputKind::Quit:
                result = Events::Quit;
                break;
            case video::InputKind::Press:
                input.PointerDown({e.x, e.y});
                break;
            case video::InputKind::Move:
                input.PointerMove({e.x, e.y});
                break;
            case video::InputKind::Release:
                input.PointerUp({e.x, e.y});
                break;
            case video::InputKind::Cancel:
                input.PointerCancel({e.x, e.y});
                break;
            case video::InputKind::Key:
                KeyInput::Route(e, input, window_);
                break;
            case video::InputKind::Resized:
                forcePresent_ = true;
                if (options_.screenFollowsWindow) {
                    const video::RectF safe = window_.SafeArea();
                    engine_.Device().SetScreen(
                        {window_.Width(), window_.Height(), {safe.x, safe.y, safe.w, safe.h}});
                }
                break;
            case video::InputKind::Exposed:
                forcePresent_ = true;
                break;
            case video::InputKind::Hidden:
                SetHidden(true);
                break;
            case video::InputKind::Shown:
                SetHidden(false);
                break;
        }
    }
    events_.clear();
    return result;
}

void GameLoop::SetHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) {
        // The game's own pause, the one an ad on the screen takes too: nothing of the
        // scene moves on and the sound is quiet until the window is back.
        hiddenPause_ = engine_.Pause();
        return;
    }
    hiddenPause_.Release();
    forcePresent_ = true;
    clockRestart_ = true;  // the time spent hidden does not count
}

void GameLoop::ResumeSound() {
    if (audio::AudioService* sound = engine_.Services().audio) sound->Resume();
}

void GameLoop::Present() {
    drawer_.Present(renderer_);
    lastPresent_ = Now();
    forcePresent_ = false;
    ++presents_;
}

void GameLoop::IdleUntil(double deadline) {
    for (;;) {
        const double left = deadline - Now();
        if (left <= 0) return;
        window_.WaitEvents(std::max(1, static_cast<int>(std::ceil(left * 1000.0))));
        const size_t before = events_.size();
        window_.PollEvents(events_);
        // Input wants an answer now; the wake-ups for events the game ignores do not.
        if (events_.size() > before) return;
    }
}

void GameLoop::Draw(double frameStart) {
    // Nobody looks at a headless frame: collecting its draws would be most of the
    // run's cost. Taps and drags hit-test against the scene itself, not a draw list.
    if (options_.headless) return;
    drawer_.Collect(engine_);
    // Pictures left out of the last frame, still being made, come in as soon as they are.
    const bool skippable = options_.skipUnchangedFrames && !forcePresent_ &&
                           !renderer_.PicturesPending() &&
                           Now() - lastPresent_ < options_.refreshSeconds && drawer_.Unchanged();
    if (!skippable)
        Present();
    else if (!options_.externallyPaced)
        IdleUntil(frameStart + options_.idleFrameSeconds);
}

int GameLoop::Run() {
    if (const std::optional<int> status = Begin()) return *status;
    for (;;)
        if (const std::optional<int> status = Step()) return *status;
}

std::optional<int> GameLoop::Begin() {
    // The scene as loaded, before any command or frame: a script of only `quit`
    // measures start-up to the first presented frame.
    if (!options_.headless) {
        drawer_.Collect(engine_);
        Present();
        // Start-up ends here for the player (and for the start-up benchmark).
        core::Log::Info("video: the first frame is on the screen");
    }
    // Undoes the pause App puts on the sound before the start screen is built, so it has to follow
    // the first Present.
    if (options_.soundHeldUntilFirstFrame) ResumeSound();
    if (options_.headless && !script_) {
        core::Log::Info("headless without --script: nothing to run");
        return 0;
    }
    // Read after the first frame is out, so start-up time does not count as game time in the first
    // step.
    last_ = Now();
    // Without a script this is true from the start, which keeps Step from using a null script_.
    scriptDone_ = !script_;
    return std::nullopt;
}

std::optional<int> GameLoop::Step() {
    if (const int signal = StopSignals::Received()) {
        core::Log::Infof("stopped by {}: the progress is saved as it was at the last change",
                         StopSignals::Name(signal));
        return 128 + signal;
    }
    if (HandleEvents() == Events::Quit) return 0;
    if (hidden_) {
        if (!options_.externallyPaced) window_.WaitEvents(250);
        return std::nullopt;
    }

    double dt = options_.step;
    double frameStart = 0;  // headless frames read no clock
    if (!options_.headless) {
        frameStart = Now();
        if (clockRestart_) {
            last_ = frameStart;
            clockRestart_ = false;
        }
        dt = std::clamp(frameStart - last_, 0.0, options_.maxFrameSeconds);
        last_ = frameStart;
    }

    if (!scriptDone_) {
        switch (script_->BeforeFrame(dt)) {
            case ScriptRunner::State::Running:
                break;
            case ScriptRunner::State::Quit:
                return 0;
            case ScriptRunner::State::Failed:
                scriptError_ = script_->Error();
                return 1;
            case ScriptRunner::State::Finished:
                if (options_.headless) return 0;
                scriptDone_ = true;
                break;
        }
    }

    engine_.Frame(dt);
    ++frames_;
    Draw(frameStart);

    if (!scriptDone_) {
        switch (script_->AfterFrame(dt)) {
            case ScriptRunner::State::Running:
            case ScriptRunner::State::Quit:
                break;
            case ScriptRunner::State::Failed:
                scriptError_ = script_->Error();
                return 1;
            case ScriptRunner::State::Finished:
                if (options_.headless) return 0;
                scriptDone_ = true;
                core::Log::Info("script finished; the game keeps running");
                break;
        }
    }
    return std::nullopt;
}

}  // namespace app
