/*
 * Answers Android lookups and calls from two small tables filled in the constructor, one of
 * classes and one of objects. Each request is recorded before it is answered, so failed ones stay
 * in the record too. Call, CallObject and CallBool share Invoke, which chooses by target handle,
 * method name and exact argument types; each then takes from the result the kind of value it
 * promises. A caller goes from the player class to the activity, from there to the vibrator
 * service, and its calls on that handle end in the log.
 */
#include "platform/sdk/LocalAndroidRuntime.h"

#include <utility>

#include "platform/core/Log.h"

namespace sdk {
namespace {

constexpr const char* kContextClass = "android.content.Context";
constexpr const char* kActivityClass = "android.app.Activity";
constexpr const char* kApplicationClass = "android.app.Application";
constexpr const char* kVibratorClass = "android.os.Vibrator";
constexpr const char* kVibratorService = "vibrator";

// Lists the argument types for the no-method warning: a long[] and an int give "long[], int".
std::string Signature(const JavaArgs& args) {
    std::string s;
    for (const JavaValue& a : args) s += (s.empty() ? "" : ", ") + JavaTypeName(a);
    return s;
}

// True when the arguments hold exactly these types in this order. The size check comes first so
// that args[i++] stays in range, and the fold stops at the first mismatch. Nothing is widened:
// vibrate with an int32_t does not match the int64_t form and ends in the no-method warning.
template <class... T>
bool Takes(const JavaArgs& args) {
    if (args.size() != sizeof...(T)) return false;
    size_t i = 0;
    return (std::holds_alternative<T>(args[i++]) && ...);
}

std::string Pattern(const std::vector<int64_t>& pattern) {
    std::string s = "[";
    for (size_t i = 0; i < pattern.size(); ++i) s += (i ? ", " : "") + std::to_string(pattern[i]);
    return s + "]";
}

}  // namespace

std::string JavaTypeName(const JavaValue& value) {
    struct Name {
        std::string operator()(bool) const { return "boolean"; }
        std::string operator()(int32_t) const { return "int"; }
        std::string operator()(int64_t) const { return "long"; }
        std::string operator()(const std::string&) const { return "String"; }
        std::string operator()(const std::vector<int64_t>&) const { return "long[]"; }
        std::string operator()(JavaObject) const { return "Object"; }
    };
    return std::visit(Name{}, value);
}

LocalAndroidRuntime::LocalAndroidRuntime(LocalAndroidOptions options) : options_(options) {
    // Order matters: the handles below are positions in objects_ plus one, so inserting a name in
    // the middle would change the classes that ClassOf reports. Classes are numbered separately;
    // class 1 is the player, object 1 the activity.
    classes_ = {kPlayerClassName, kContextClass};
    objects_ = {kActivityClass, kApplicationClass, kVibratorClass};
    activity_ = JavaObject{1};
    context_ = JavaObject{2};
    vibrator_ = JavaObject{3};
}

std::string LocalAndroidRuntime::ClassName(JavaClass owner) const {
    // Checked before the subtraction, as id 0 would turn into a huge index. With two classes only
    // ids 1 and 2 pass; others give an empty name, which the field readers report as a null class.
    if (owner.id < 1 || owner.id > static_cast<int>(classes_.size())) return {};
    return classes_[static_cast<size_t>(owner.id - 1)];
}

std::string LocalAndroidRuntime::ClassOf(JavaObject object) const {
    if (object.id < 1 || object.id > static_cast<int>(objects_.size())) return {};
    return objects_[static_cast<size_t>(object.id - 1)];
}

void LocalAndroidRuntime::Record(BridgeCall call) {
    // Dropping the oldest before adding keeps the size within kCallsKept: call 1025 pushes out
    // call 1.
    if (calls_.size() >= kCallsKept) calls_.pop_front();
    calls_.push_back(std::move(call));
}

// Returns copies, so the result stays good when later calls push entries out of calls_.
std::vector<BridgeCall> LocalAndroidRuntime::CallsOf(const std::string& method) const {
    std::vector<BridgeCall> found;
    for (const BridgeCall& c : calls_)
        if (c.kind == BridgeCall::Kind::Call && c.member == method) found.push_back(c);
    return found;
}

JavaClass LocalAndroidRuntime::FindClass(const std::string& className) {
    Record({BridgeCall::Kind::FindClass, className, {}, {}});
    for (size_t i = 0; i < classes_.size(); ++i)
        if (classes_[i] == className) return JavaClass{static_cast<int>(i + 1)};
    core::Log::Warning("AndroidRuntime -> no class " + className);
    return {};
}

JavaObject LocalAndroidRuntime::GetStaticObject(JavaClass owner, const std::string& field) {
    const std::string name = ClassName(owner);
    Record({BridgeCall::Kind::GetStatic, name, field, {}});
    if (name == kPlayerClassName && field == "currentActivity") return activity_;
    core::Log::Warning("AndroidRuntime -> no static object field " + field + " on " +
                       (name.empty() ? "a null class" : name));
    return {};
}

std::string LocalAndroidRuntime::GetStaticString(JavaClass owner, const std::string& field) {
    const std::string name = ClassName(owner);
    Record({BridgeCall::Kind::GetStatic, name, field, {}});
    if (name == kContextClass && field == "VIBRATOR_SERVICE") return kVibratorService;
    core::Log::Warning("AndroidRuntime -> no static String field " + field + " on " +
                       (name.empty() ? "a null class" : name));
    return {};
}

LocalAndroidRuntime::Result LocalAndroidRuntime::SystemService(const JavaArgs& args) {
    // Relies on Invoke having checked for exactly one String argument; std::get would throw on
    // another type.
    const std::string& service = std::get<std::string>(args[0]);
    if (service == kVibratorService) return vibrator_;
    core::Log::Warning("AndroidRuntime -> no system service \"" + service + "\"");
    return JavaObject{};
}

LocalAndroidRuntime::Result LocalAndroidRuntime::Invoke(JavaObject target,
                                                        const std::string& method,
                                                        const JavaArgs& args) {
    const std::string cls = ClassOf(target);
    Record({BridgeCall::Kind::Call, cls, method, args});
    // The activity and the context answer the same two methods. A known target with an unmatched
    // name or signature falls through to the warning at the end, while a handle that is none of
    // the three is reported as null.
    if (target == activity_ || target == context_) {
        if (method == "getSystemService" && Takes<std::string>(args)) return SystemService(args);
        if (method == "getApplicationContext" && args.empty()) return context_;
    } else if (target == vibrator_) {
        if (method == "vibrate" && Takes<int64_t>(args)) {
            core::Log::Infof("Vibrator -> vibrate {} ms", std::get<int64_t>(args[0]));
            return {};
        }
        if (method == "vibrate" && Takes<std::vector<int64_t>, int32_t>(args)) {
            core::Log::Infof("Vibrator -> vibrate pattern {} ms, repeat {}",
                             Pattern(std::get<std::vector<int64_t>>(args[0])),
                             std::get<int32_t>(args[1]));
            return {};
        }
        if (method == "cancel" && args.empty()) {
            core::Log::Info("Vibrator -> cancel");
            return {};
        }
        if (method == "hasVibrator" && args.empty()) return options_.hasVibrator;
    } else {
        core::Log::Warning("AndroidRuntime -> " + method + " called on a null object");
        return {};
    }
    core::Log::Warning("AndroidRuntime -> no method " + method + "(" + Signature(args) + ") on " +
                       cls);
    return {};
}

void LocalAndroidRuntime::Call(JavaObject target, const std::string& method, const JavaArgs& args) {
    Invoke(target, method, args);
}

JavaObject LocalAndroidRuntime::CallObject(JavaObject target, const std::string& method,
                                           const JavaArgs& args) {
    Result r = Invoke(target, method, args);
    if (const JavaObject* o = std::get_if<JavaObject>(&r)) return *o;
    // An empty result, from a void or unknown method, gives null without a further warning; only a
    // boolean is reported as the wrong kind.
    if (std::holds_alternative<bool>(r))
        core::Log::Warning("AndroidRuntime -> " + method + " gives a boolean, not an object");
    return {};
}

bool LocalAndroidRuntime::CallBool(JavaObject target, const std::string& method,
                                   const JavaArgs& args) {
    Result r = Invoke(target, method, args);
    if (const bool* b = std::get_if<bool>(&r)) return *b;
    if (std::holds_alternative<JavaObject>(r))
        core::Log::Warning("AndroidRuntime -> " + method + " gives an object, not a boolean");
    return false;
}

}  // namespace sdk
