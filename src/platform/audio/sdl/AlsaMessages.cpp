#include "platform/audio/sdl/AlsaMessages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SharedLibrary.h"

namespace audio {
namespace {

// The library's message hook, as its documentation gives it: where, the error number (0
// when none) and a printf format with its arguments.
using MessageHandler = void (*)(const char* file, int line, const char* function, int err,
                                const char* format, ...);
using SetMessageHandler = int (*)(MessageHandler);

void ToTheLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    core::Log::Infof("audio: ALSA: {}:{}:({}) {}{}", file ? file : "?", line,
                     function ? function : "?", text,
                     err ? " (error " + std::to_string(err) + ")" : std::string());
}

}  // namespace

void AlsaMessages::IntoTheLog() {
    static const bool done = [] {
        std::string error;
        // SDL loads the same library by the same name: the hook set here is the one its
        // probe goes through. The handle is kept, so the hook stays ours for the run.
        void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
        SetMessageHandler set = nullptr;
        std::string missing;
        if (!core::SharedLibrary::Find(library, "snd_lib_error_set_handler", set, missing))
            return false;
        set(&ToTheLog);
        return true;
    }();
    (void)done;
}

}  // namespace audio
