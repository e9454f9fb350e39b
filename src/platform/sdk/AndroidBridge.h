#pragma once
// The game's bridge into the Android runtime: references to runtime classes by name,
// their static fields, and method calls on runtime objects with plain arguments. A
// phone port implements it over the native interface of the runtime; the desktop and
// the tests use LocalAndroidRuntime, a model of the few classes the game talks to.
//
// Handles are plain numbers that mean something only to the bridge that gave them
// out; 0 is null. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sdk {

// The runtime class of the engine's player: its static "currentActivity" is the
// activity the game runs in.
inline constexpr const char* kPlayerClassName = "orderup.engine.GamePlayer";

struct JavaClass {
    int id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(JavaClass, JavaClass) = default;
};

struct JavaObject {
    int id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(JavaObject, JavaObject) = default;
};

// An argument as the runtime sees it: a Java boolean, int, long, String, long[] or
// object reference.
using JavaValue =
    std::variant<bool, int32_t, int64_t, std::string, std::vector<int64_t>, JavaObject>;
using JavaArgs = std::vector<JavaValue>;

class AndroidBridge {
  public:
    virtual ~AndroidBridge() = default;

    // A null class when the runtime has none of that name.
    virtual JavaClass FindClass(const std::string& className) = 0;
    virtual JavaObject GetStaticObject(JavaClass owner, const std::string& field) = 0;
    virtual std::string GetStaticString(JavaClass owner, const std::string& field) = 0;

    // Calls a method of `target`: without a result, with an object result (null when the
    // method gives none), or with a boolean result.
    virtual void Call(JavaObject target, const std::string& method, const JavaArgs& args = {}) = 0;
    virtual JavaObject CallObject(JavaObject target, const std::string& method,
                                  const JavaArgs& args = {}) = 0;
    virtual bool CallBool(JavaObject target, const std::string& method,
                          const JavaArgs& args = {}) = 0;

    // Lives as long as the bridge: whoever keeps handles beyond one call keeps a weak
    // copy of it too, to tell when its handles belong to a bridge that is gone.
    const std::shared_ptr<const int>& Life() const { return life_; }

  private:
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

}  // namespace sdk
