// Vibration over the model of the Android runtime: the references it obtains once, the
// exact calls it makes with their Java argument types, a device without a vibrator,
// the engine's default vibration, and a bridge that is replaced.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServiceWorld.h"
#include "progress/PrefKeys.h"
#include "services/Vibration.h"

namespace services_test {
namespace {

using sdk::BridgeCall;
using sdk::JavaArgs;
using services::Vibration;

// Kind, class and member of each call, e.g. "call android.os.Vibrator vibrate".
std::vector<std::string> Trace(const sdk::LocalAndroidRuntime& android) {
    std::vector<std::string> trace;
    for (const BridgeCall& c : android.Calls()) {
        // The conditional falls through to "call" for every kind that is neither a class look-up
        // nor a static read.
        const char* kind = c.kind == BridgeCall::Kind::FindClass   ? "class"
                           : c.kind == BridgeCall::Kind::GetStatic ? "static"
                                                                   : "call";
        // A class look-up has no member, so the space is left out with it. "class
        // android.content.Context" would otherwise end in a blank and match no expected string.
        trace.push_back(std::string(kind) + " " + c.className +
                        (c.member.empty() ? "" : " " + c.member));
    }
    return trace;
}

class VibrationOverTheBridge : public ::testing::Test {
  protected:
    // An empty scene is enough, because the tests call Vibration's static functions directly. What
    // they need from the world is the engine's services: the bridge, the device actions and the
    // preferences.
    ServiceWorld run{[](engine::Engine&) {}};
};

TEST_F(VibrationOverTheBridge, FirstUseObtainsTheFourReferencesThenVibratesOnceFor200Milliseconds) {
    Vibration::Vibrate(200);
    // The order follows from what each step needs: the class gives the current activity, and the
    // activity gives both the vibrator service and the application context. Only then can the
    // vibrator be called. `run` has a new runtime for each test, so the look-ups appear here
    // whatever tests ran before.
    EXPECT_EQ(Trace(run.android), (std::vector<std::string>{
                                      "class orderup.engine.GamePlayer",
                                      "static orderup.engine.GamePlayer currentActivity",
                                      "call android.app.Activity getSystemService",
                                      "call android.app.Activity getApplicationContext",
                                      "call android.os.Vibrator vibrate",
                                  }));
    const std::vector<BridgeCall> vibrate = run.android.CallsOf("vibrate");
    ASSERT_EQ(vibrate.size(), 1u);
    // The type of the argument is compared along with its value, so a 32-bit 200 would not be
    // equal to this int64_t.
    EXPECT_EQ(vibrate[0].args, (JavaArgs{int64_t{200}})) << "one argument, a Java long";
    EXPECT_EQ(run.android.CallsOf("getSystemService")[0].args, (JavaArgs{std::string("vibrator")}));
    EXPECT_EQ(run.android.ClassOf(Vibration::vibrator), "android.os.Vibrator");
    EXPECT_EQ(run.android.ClassOf(Vibration::context), "android.app.Application");
    EXPECT_EQ(CountLines(run.log, "Vibrator -> vibrate 200 ms"), 1);

    // Later calls reuse the references.
    Vibration::Vibrate(50);
    // Five calls were recorded for the first vibration; the second adds just its own "vibrate",
    // which makes six.
    EXPECT_EQ(run.android.Calls().size(), 6u);
    EXPECT_EQ(run.log.Count(core::LogLevel::Warning), 0);
}

// The program itself runs over the model: a long session keeps only the latest calls.
TEST_F(VibrationOverTheBridge, ALongSessionKeepsTheLatestCallsOnly) {
    const size_t kept = sdk::LocalAndroidRuntime::kCallsKept;
    // The loop makes kept + 10 vibrations and the first use adds four look-ups, so kept + 14 calls
    // are recorded and the 14 oldest drop out. These are the look-ups and vibrations 0 to 9, which
    // leaves 10 at the front and kept + 9 at the back.
    for (size_t i = 0; i < kept + 10; ++i) Vibration::Vibrate(static_cast<int64_t>(i));
    ASSERT_EQ(run.android.Calls().size(), kept);
    EXPECT_EQ(run.android.Calls().back().args, (JavaArgs{static_cast<int64_t>(kept + 9)}));
    EXPECT_EQ(run.android.Calls().front().args, (JavaArgs{int64_t{10}}))
        << "the four look-ups of the first use and the ten oldest vibrations are gone";
}

TEST_F(VibrationOverTheBridge, PatternsAndCancelGoToTheVibratorAsTheServiceDefinesThem) {
    Vibration::Vibrate({0, 100, 50, 100}, -1);
    Vibration::Cancel();
    const std::vector<BridgeCall> vibrate = run.android.CallsOf("vibrate");
    ASSERT_EQ(vibrate.size(), 1u);
    // The pattern goes over as one array of 64-bit values and the repeat index as a 32-bit int,
    // the types of Android's pattern overload. A 64-bit -1 would not compare equal.
    EXPECT_EQ(vibrate[0].args, (JavaArgs{std::vector<int64_t>{0, 100, 50, 100}, int32_t{-1}}));
    ASSERT_EQ(run.android.CallsOf("cancel").size(), 1u);
    EXPECT_TRUE(run.android.CallsOf("cancel")[0].args.empty());
    EXPECT_EQ(CountLines(run.log, "Vibrator -> vibrate pattern [0, 100, 50, 100] ms, repeat -1"),
              1);
    EXPECT_EQ(CountLines(run.log, "Vibrator -> cancel"), 1);
}

TEST_F(VibrationOverTheBridge, HasVibratorAsksTheContextsServiceNamedByTheRuntime) {
    for (bool has : {true, false}) {
        SCOPED_TRACE(has ? "a phone with a vibrator" : "a device without one");
        // A runtime of its own for each pass keeps the recorded calls of the two devices apart,
        // and putting it into the services makes Vibration use it from the next call on.
        sdk::LocalAndroidRuntime device({has});
        run.world->Services().android = &device;
        EXPECT_EQ(Vibration::HasVibrator(), has);
        const std::vector<std::string> trace = Trace(device);
        // Guards the iterator arithmetic below: with fewer than four entries, end() - 4 would lie
        // before the beginning.
        ASSERT_GE(trace.size(), 4u);
        // Only the last four entries are compared, because a bridge seen for the first time may
        // have the first-use look-ups ahead of them.
        EXPECT_EQ(std::vector<std::string>(trace.end() - 4, trace.end()),
                  (std::vector<std::string>{"class android.content.Context",
                                            "static android.content.Context VIBRATOR_SERVICE",
                                            "call android.app.Application getSystemService",
                                            "call android.os.Vibrator hasVibrator"}));
        // The first-use look-ups can include a getSystemService on the activity, so back() picks
        // the one made on the application context for this question.
        EXPECT_EQ(device.CallsOf("getSystemService").back().args,
                  (JavaArgs{std::string("vibrator")}));
    }
}

TEST_F(VibrationOverTheBridge, ABridgeThatIsReplacedGetsTheReferencesObtainedAgain) {
    Vibration::Vibrate(200);
    sdk::LocalAndroidRuntime next;
    run.world->Services().android = &next;
    Vibration::Vibrate(300);
    // The trace of the new bridge begins with the class look-up. References obtained from the old
    // bridge mean nothing to another runtime, so they must not be carried over.
    EXPECT_EQ(Trace(next).front(), "class orderup.engine.GamePlayer");
    ASSERT_EQ(next.CallsOf("vibrate").size(), 1u);
    EXPECT_EQ(next.CallsOf("vibrate")[0].args, (JavaArgs{int64_t{300}}));
    // The old bridge still holds only its first vibration: the 300 ms one went to the replacement
    // alone.
    EXPECT_EQ(run.android.CallsOf("vibrate").size(), 1u);
    EXPECT_EQ(run.log.Count(core::LogLevel::Warning), 0);
}

TEST_F(VibrationOverTheBridge, TheDefaultVibrationIsTheDevicesAndWithoutABridgeCallsAreDropped) {
    Vibration::Vibrate();
    EXPECT_EQ(run.device.vibrations, 1);
    // The default vibration goes through the device actions and doesn't even trigger the first-use
    // look-ups on the bridge.
    EXPECT_TRUE(run.android.Calls().empty());

    run.world->Services().android = nullptr;
    Vibration::Vibrate(200);
    EXPECT_FALSE(Vibration::HasVibrator());
    // The two calls made without a bridge leave two warnings in all; neither of them throws, and
    // HasVibrator answers false.
    EXPECT_EQ(run.log.Count(core::LogLevel::Warning), 2);
}

// The player's switch in the settings: off, no kind of vibration reaches the phone, and
// the log says so once rather than at every dropped buzz.
TEST_F(VibrationOverTheBridge, TurnedOffInTheSettingsNothingVibratesAndTheLogSaysSoOnce) {
    const std::string said = "Vibration -> turned off in the settings; the game does not vibrate";
    // Written straight to the preference store after the world was built, so the switch has to be
    // read when a vibration is asked for and not once at start-up.
    run.prefs.SetInt(progress::PrefKeys::kVibrationOn, 0);
    Vibration::Vibrate(200);
    Vibration::Vibrate({0, 100}, -1);
    Vibration::Vibrate();
    EXPECT_TRUE(run.android.CallsOf("vibrate").empty());
    EXPECT_EQ(run.device.vibrations, 0);
    // Three dropped requests, one of each form, share a single line, so the forms must also share
    // the memory of having said it.
    EXPECT_EQ(CountLines(run.log, said), 1);

    run.prefs.SetInt(progress::PrefKeys::kVibrationOn, 1);
    Vibration::Vibrate(200);
    Vibration::Vibrate();
    // The count of 1 is the total for the test: the vibrations dropped earlier were not saved up
    // and sent when the switch came back on.
    EXPECT_EQ(run.android.CallsOf("vibrate").size(), 1u);
    EXPECT_EQ(run.device.vibrations, 1);

    // Off again later in the run: said again, once.
    run.prefs.SetInt(progress::PrefKeys::kVibrationOn, 0);
    Vibration::Vibrate(200);
    Vibration::Vibrate(200);
    // The log was not cleared, so 2 means one line for each period with the switch off. A request
    // that gets through while it is on makes the message due again.
    EXPECT_EQ(CountLines(run.log, said), 2);
    EXPECT_EQ(run.android.CallsOf("vibrate").size(), 1u);
}

}  // namespace
}  // namespace services_test
