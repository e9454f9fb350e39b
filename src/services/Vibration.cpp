/*
 * Sends vibration requests to the Android vibrator through kept Java handles, or to the engine's
 * device for the plain short one. Every Vibrate overload first passes Allowed; the two that take a
 * length or a pattern then go through Bridge, which fetches the handles again when the bridge has
 * changed. Cancel and HasVibrator go to Bridge without asking the player's switch.
 */
#include "services/Vibration.h"

#include "platform/core/Log.h"
#include "platform/device/DeviceActions.h"
#include "platform/engine/Engine.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"

namespace services {

// Filled by Bridge and tied to the bridge it last saw, so a method calls Bridge before it uses one
// of these.
sdk::JavaClass Vibration::playerClass;
sdk::JavaObject Vibration::currentActivity;
sdk::JavaObject Vibration::vibrator;
sdk::JavaObject Vibration::context;
sdk::AndroidBridge* Vibration::bridge_ = nullptr;
std::weak_ptr<const int> Vibration::bridgeLife_;
bool Vibration::offNoted_ = false;

bool Vibration::On() {
    return progress::PlayerPrefs::GetInt(progress::PrefKeys::kVibrationOn,
                                         progress::PrefKeys::kSwitchOn) != 0;
}

bool Vibration::Allowed() {
    if (On()) {
        // Rearms the log line, so turning vibration off again later is noted once more.
        offNoted_ = false;
        return true;
    }
    if (!offNoted_)
        core::Log::Info("Vibration -> turned off in the settings; the game does not vibrate");
    offNoted_ = true;
    return false;
}

sdk::AndroidBridge* Vibration::Bridge(const char* call) {
    sdk::AndroidBridge* bridge = engine::Services().android;
    if (!bridge) {
        core::Log::Warning(std::string("Vibration -> no Android runtime; ") + call + " dropped");
        return nullptr;
    }
    // The handles of a bridge that is gone mean nothing to its successor, even one at
    // the same address.
    if (bridge != bridge_ || bridgeLife_.expired()) {
        bridge_ = bridge;
        bridgeLife_ = bridge->Life();
        // Each handle is reached through an earlier one: the class gives the activity, and the
        // activity gives the vibrator and the context.
        playerClass = bridge->FindClass(sdk::kPlayerClassName);
        currentActivity = bridge->GetStaticObject(playerClass, "currentActivity");
        vibrator =
            bridge->CallObject(currentActivity, "getSystemService", {std::string("vibrator")});
        context = bridge->CallObject(currentActivity, "getApplicationContext");
    }
    return bridge;
}

void Vibration::Vibrate(int64_t milliseconds) {
    if (!Allowed()) return;
    if (sdk::AndroidBridge* bridge = Bridge("vibrate"))
        bridge->Call(vibrator, "vibrate", {milliseconds});
}

void Vibration::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
    if (!Allowed()) return;
    if (sdk::AndroidBridge* bridge = Bridge("vibrate"))
        bridge->Call(vibrator, "vibrate", {pattern, static_cast<int32_t>(repeat)});
}

// Works with the switch off too, so a vibration already running can still be stopped.
void Vibration::Cancel() {
    if (sdk::AndroidBridge* bridge = Bridge("cancel")) bridge->Call(vibrator, "cancel");
}

bool Vibration::HasVibrator() {
    sdk::AndroidBridge* bridge = Bridge("hasVibrator");
    if (!bridge) return false;
    // Asks for the service by the name Android itself publishes, through the application context,
    // instead of using the kept vibrator handle.
    sdk::JavaClass contextClass = bridge->FindClass("android.content.Context");
    std::string service = bridge->GetStaticString(contextClass, "VIBRATOR_SERVICE");
    sdk::JavaObject serviceObject = bridge->CallObject(context, "getSystemService", {service});
    return bridge->CallBool(serviceObject, "hasVibrator");
}

void Vibration::Vibrate() {
    if (!Allowed()) return;
    engine::Services().device->Vibrate();
}

}  // namespace services
