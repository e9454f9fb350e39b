#pragma once
// An in-process model of the Android runtime, as far as the game reaches into it: the
// engine's player class with its current activity, the activity and its application
// context, their "vibrator" system service, and android.content.Context's
// VIBRATOR_SERVICE. Every class lookup, field read and method call is recorded in
// order, with its arguments as the runtime would receive them (the most recent
// kCallsKept of them: the program runs with this model, and days of play would grow the
// record without end); a method the model
// does not have (a wrong name or argument types) answers null or false with a warning,
// where the runtime would throw.
//
// There is no vibrator on the desktop: the model's logs each buzz with its duration or
// pattern.

#include <cstddef>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "platform/sdk/AndroidBridge.h"

namespace sdk {

struct BridgeCall {
    enum class Kind { FindClass, GetStatic, Call };
    Kind kind = Kind::Call;
    std::string className;  // the class looked up, or the class of the field or object
    std::string member;     // the field or method; empty for FindClass
    JavaArgs args;
};

// "long", "long[]", "String", ... : the Java type of an argument, for messages.
std::string JavaTypeName(const JavaValue& value);

struct LocalAndroidOptions {
    bool hasVibrator = true;
};

class LocalAndroidRuntime : public AndroidBridge {
  public:
    static constexpr size_t kCallsKept = 1024;

    explicit LocalAndroidRuntime(LocalAndroidOptions options = {});

    JavaClass FindClass(const std::string& className) override;
    JavaObject GetStaticObject(JavaClass owner, const std::string& field) override;
    std::string GetStaticString(JavaClass owner, const std::string& field) override;
    void Call(JavaObject target, const std::string& method, const JavaArgs& args = {}) override;
    JavaObject CallObject(JavaObject target, const std::string& method,
                          const JavaArgs& args = {}) override;
    bool CallBool(JavaObject target, const std::string& method, const JavaArgs& args = {}) override;

    // The calls so far, in order: every one, up to the most recent kCallsKept.
    const std::deque<BridgeCall>& Calls() const { return calls_; }
    // The calls of one method name on objects of any class.
    std::vector<BridgeCall> CallsOf(const std::string& method) const;
    // The class of an object handed out, "" for null or a stranger's handle.
    std::string ClassOf(JavaObject object) const;

  private:
    using Result = std::variant<std::monostate, JavaObject, bool>;
    Result Invoke(JavaObject target, const std::string& method, const JavaArgs& args);
    Result SystemService(const JavaArgs& args);
    std::string ClassName(JavaClass owner) const;
    void Record(BridgeCall call);

    LocalAndroidOptions options_;
    std::vector<std::string> classes_;  // a class's handle is its index + 1
    std::vector<std::string>
        objects_;  // an object's handle is its index + 1; the value is its class
    JavaObject activity_, context_, vibrator_;
    std::deque<BridgeCall> calls_;
};

}  // namespace sdk
