// ALSA's messages (SDL's probe for a sound device on a machine without one) go into the
// game's log rather than straight onto the player's terminal.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/audio/sdl/AlsaMessages.h"
#include "platform/core/Log.h"

namespace {

TEST(AlsaMessages, GoIntoTheLogWithWhereTheyCameFrom) {
    void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) GTEST_SKIP() << "no libasound.so.2 here: SDL does not use ALSA either";
    audio::AlsaMessages::IntoTheLog();
    // What the library's own code calls for each message it reports.
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto* current = reinterpret_cast<Handler*>(::dlsym(library, "snd_lib_error"));
    ASSERT_NE(current, nullptr);
    core::Log::SetConsole(false);
    core::LogCapture log;
    (*current)("confmisc.c", 767, "parse_card", 0, "cannot find card '%d'", 0);
    (*current)("pcm.c", 2666, "snd_pcm_open_noupdate", -2, "Unknown PCM %s", "default");
    core::Log::SetConsole(true);
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Info,
                               "audio: ALSA: confmisc.c:767:(parse_card) cannot find card '0'"));
    EXPECT_TRUE(log.ContainsAt(
        core::LogLevel::Info,
        "audio: ALSA: pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default (error -2)"));
    ::dlclose(library);
}

}  // namespace
