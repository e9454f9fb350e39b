// The desktop's sound through SDL2_mixer, on SDL's dummy audio driver (a device that
// plays into nothing): the device opens at the first sound and not before, effects and
// loops on their channels, the crossfade, a sound without a file, and a
// machine without any device.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/audio/sdl/MixerAudio.h"
#include "platform/core/Log.h"
#include "storage/StorageTestSupport.h"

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

// The loops on the music's two channels that will go on sounding: playing and not on
// their way out.
int LoopsSounding() {
    int n = 0;
    for (int ch = 0; ch < 2; ++ch) n += Mix_Playing(ch) && Mix_FadingChannel(ch) != MIX_FADING_OUT;
    return n;
}

// A switch tapped twice in a row, or a scene left as soon as it came: the loop that had
// only begun to fade in must not rise to full volume behind the player's back.
TEST_F(MixerOnDummy, ALoopAskedAwayAsItBeginsToFadeInGoesAllTheSame) {
    struct Case {
        const char* name;
        const char* next;  // the loop asked for straight after; empty: music off
        int sounding;
    };
    for (const Case c : {Case{"switched off", "", 0}, Case{"replaced", "musicStart", 1}}) {
        SCOPED_TRACE(c.name);
        MixerAudio a(kSounds);
        a.PlayMusic("musicStart", 0);
        a.PlayMusic("musicLevel", MixerAudio::kSwitchFade);
        if (std::string(c.next).empty())
            a.StopMusic(MixerAudio::kSwitchFade);
        else
            a.PlayMusic(c.next, MixerAudio::kSwitchFade);
        EXPECT_EQ(LoopsSounding(), c.sounding);
        if (c.sounding) {
            EXPECT_EQ(Mix_FadingChannel(a.MusicChannel()), MIX_FADING_IN);
        }
    }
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

// The header of a mono 22050 Hz 16-bit wave with `dataBytes` of samples announced.
std::string WaveHeader(uint32_t dataBytes) {
    std::string h;
    auto put = [&h](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) h.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    h += "RIFF";
    put(36 + dataBytes, 4);
    h += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(22050, 4);
    put(22050 * 2, 4);
    put(2, 2);
    put(16, 2);
    h += "data";
    put(dataBytes, 4);
    return h;
}

// A file that is there but holds nothing to hear: the sound stays silent and the log
// names the file, once, as for a file that is missing.
TEST_F(MixerOnDummy, ASoundFileWithNothingToHearStaysSilentWithOneWarningNamingTheFile) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "not a sound at all\n"},
        {"a header cut short", WaveHeader(0).substr(0, 20)},
        {"a header and no samples", WaveHeader(0)},
    };
    storage_test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("broken.wav");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        core::LogCapture caught;
        MixerAudio a(folder.Path());
        a.PlayEffect("broken");
        a.PlayEffect("broken");
        a.PlayMusic("broken", 0.5);
        EXPECT_EQ(a.DeviceState(), Device::Open);
        EXPECT_EQ(Lines(caught, path), 1);
        EXPECT_EQ(caught.Count(core::LogLevel::Error), 0);
        EXPECT_EQ(a.ChannelOf("broken"), -1);
        EXPECT_EQ(a.MusicChannel(), -1);
    }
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
