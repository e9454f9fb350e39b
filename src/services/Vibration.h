#pragma once
// Vibrates the phone through the Android vibrator service, reached over the runtime
// bridge (engine::Services().android). Used through its class-wide members only. The
// runtime references are obtained on first use and kept; a bridge that is replaced
// (a new run, a test's own) has them obtained again.
//
// Meant for Android: nothing asks HasVibrator before vibrating.
//
// The player may turn the game's haptics off in the settings ("VibrationOn" 0): every
// vibration then does nothing, and the first one dropped says so in the log.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sdk/AndroidBridge.h"

namespace services {

class Vibration {
  public:
    Vibration() = delete;

    static sdk::JavaClass playerClass;
    static sdk::JavaObject currentActivity;
    static sdk::JavaObject vibrator;
    static sdk::JavaObject context;

    static void Vibrate(int64_t milliseconds);
    // `repeat`: the index in `pattern` to repeat from, -1 for once, as the vibrator
    // service defines it.
    static void Vibrate(const std::vector<int64_t>& pattern, int repeat);
    static void Cancel();
    static bool HasVibrator();
    // The engine's own default short vibration.
    static void Vibrate();

    // The player's switch as stored (on unless turned off).
    static bool On();

  private:
    // The bridge of this run with the references obtained from it; null when the
    // platform has none (the call is then dropped with a warning naming it).
    static sdk::AndroidBridge* Bridge(const char* call);
    // False while the player has turned vibration off; says so once each time it is off.
    static bool Allowed();
    static bool offNoted_;
    static sdk::AndroidBridge* bridge_;
    static std::weak_ptr<const int> bridgeLife_;
};

}  // namespace services
