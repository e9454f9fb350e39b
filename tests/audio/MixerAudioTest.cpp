// The desktop's sound through SDL2_mixer, on SDL's dummy audio driver (a device that
// plays into nothing): the device opens at the first sound and not before, effects and
// loops on their channels, the crossfade, a sound without a file, and a
// machine without any device.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/audio/sdl/MixerAudio.h"
#include "platform/core/Log.h"

namespace {

using audio::MixerAudio;
using Device = MixerAudio::Device;

const std::string kSounds = std::string(ORDERUP_SOURCE_DIR) + "/assets/sounds";

// SDL reads the driver's name when its audio starts.
class AudioDriver {
  public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (old_)
            setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

  private:
    std::optional<std::string> old_;
};

int Lines(const core::LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const core::LogLine& line : log.Lines())
        n += line.text.find(fragment) != std::string::npos;
    return n;
}

class MixerOnDummy : public ::testing::Test {
  protected:
    MixerOnDummy() { core::Log::SetConsole(false); }
    ~MixerOnDummy() override { core::Log::SetConsole(true); }
    AudioDriver driver{"dummy"};
    core::LogCapture log;
};

TEST_F(MixerOnDummy, TheDeviceOpensAtTheFirstSoundThatReachesItAndNotBefore) {
    MixerAudio a(kSounds);
    EXPECT_EQ(a.DeviceState(), Device::NotOpened);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "making the backend started SDL's audio";

    // Held as the app holds it until the first frame: the music asked for waits.
    a.Pause();
    a.PlayMusic("musicStart", 0.8);
    a.PlayEffect("button");
    EXPECT_EQ(a.DeviceState(), Device::NotOpened);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    a.Resume();
    ASSERT_EQ(a.DeviceState(), Device::Open);
    EXPECT_GE(a.MusicChannel(), 0);
    EXPECT_EQ(Lines(log, "audio: dummy device open"), 1);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 22050) << "the files' own rate: loaded sounds stay as small as the files";
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(format, AUDIO_S16SYS);
}

TEST_F(MixerOnDummy, EffectsPlayBesideTheMusicAndStopByName) {
    MixerAudio a(kSounds);
    a.PlayMusic("musicLevel", 0);
    const int music = a.MusicChannel();
    ASSERT_GE(music, 0);
    a.PlayEffect("timeLow", 4);
    a.PlayEffect("button");
    const int ticking = a.ChannelOf("timeLow");
    EXPECT_GE(ticking, 2) << "effects keep off the music's two channels";
    EXPECT_GE(a.ChannelOf("button"), 2);
    EXPECT_NE(a.ChannelOf("button"), ticking);
    a.StopEffect("timeLow");
    EXPECT_EQ(a.ChannelOf("timeLow"), -1);
    EXPECT_EQ(a.MusicChannel(), music) << "stopping an effect touched the music";
    a.StopEffect("timeLow");  // not playing: nothing happens
}

TEST_F(MixerOnDummy, ANewLoopFadesInOnTheOtherChannelWhileTheOldOneFadesOut) {
    MixerAudio a(kSounds);
    a.PlayMusic("musicStart", 0);
    const int first = a.MusicChannel();
    ASSERT_GE(first, 0);
    a.PlayMusic("musicLevel", 0.8);
    const int second = a.MusicChannel();
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(Mix_FadingChannel(second), MIX_FADING_IN);
    EXPECT_EQ(Mix_FadingChannel(first), MIX_FADING_OUT);

    // (Pausing is not checked here: SDL_mixer marks a paused channel with SDL's clock,
    // which still reads 0 this soon after SDL started in this process; in the game the
    // window started SDL long before.)
    a.StopMusic(0);
    EXPECT_EQ(a.MusicChannel(), -1);
}

TEST_F(MixerOnDummy, ASoundWithoutItsFileStaysSilentWithOneWarningNamingTheFile) {
    MixerAudio a(kSounds);
    a.PlayEffect("noSuchSound");
    a.PlayEffect("noSuchSound");
    a.PlayMusic("noSuchLoop", 0.5);
    EXPECT_EQ(a.DeviceState(), Device::Open);
    EXPECT_EQ(Lines(log, kSounds + "/noSuchSound.wav"), 1);
    EXPECT_EQ(Lines(log, kSounds + "/noSuchLoop.wav"), 1);
    EXPECT_EQ(a.ChannelOf("noSuchSound"), -1);
    EXPECT_EQ(a.MusicChannel(), -1);
}

TEST(MixerWithoutDevice, TheGamePlaysSilentWithOneInfoLineAndNoError) {
    core::Log::SetConsole(false);
    AudioDriver none("no-such-audio-driver");
    core::LogCapture log;
    {
        MixerAudio a(kSounds);
        a.PlayMusic("musicStart", 0.8);
        EXPECT_EQ(a.DeviceState(), Device::Unavailable);
        a.PlayEffect("button");
        a.Pause();
        a.Resume();
        a.PlayMusic("musicLevel", 0.8);
        a.StopEffect("button");
        EXPECT_EQ(a.Music(), "musicLevel") << "the game's own account of its music goes on";
        EXPECT_EQ(a.MusicChannel(), -1);
    }
    EXPECT_EQ(Lines(log, "no sound device"), 1);
    EXPECT_EQ(log.Count(core::LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(core::LogLevel::Error), 0);
    core::Log::SetConsole(true);
}

}  // namespace
