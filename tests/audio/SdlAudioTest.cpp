// The desktop's sound on SDL's dummy audio driver (a device that plays into nothing, on
// SDL's audio thread as a real one would): the device opens at the first sound and not
// before, effects and loops on their voices, the crossfade, sounds without a file or of
// another format, and a machine without any device. (What the voices sum to is
// MixerTest's; here the audio thread runs, so only what it cannot change is checked.)

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/audio/sdl/SdlAudio.h"
#include "platform/core/Log.h"
#include "storage/StorageTestSupport.h"

namespace {

using audio::Mixer;
using audio::SdlAudio;
using Device = SdlAudio::Device;
using Fade = Mixer::Fade;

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

class SdlAudioOnDummy : public ::testing::Test {
  protected:
    SdlAudioOnDummy() { core::Log::SetConsole(false); }
    ~SdlAudioOnDummy() override { core::Log::SetConsole(true); }
    AudioDriver driver{"dummy"};
    core::LogCapture log;
};

TEST_F(SdlAudioOnDummy, TheDeviceOpensAtTheFirstSoundThatReachesItAndNotBefore) {
    SdlAudio a(kSounds);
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
    EXPECT_GE(a.MusicVoice(), 0);
    EXPECT_FALSE(a.OutputPaused());
    EXPECT_EQ(Lines(log, "audio: dummy device open"), 1);
    const SdlAudio::Format format = a.DeviceFormat();
    EXPECT_EQ(format.frequency, 22050)
        << "the files' own rate: loaded sounds stay as small as the files";
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.format, AUDIO_S16SYS);

    // A pause holds the whole device, the loop with it.
    a.Pause();
    EXPECT_TRUE(a.OutputPaused());
    a.Resume();
    EXPECT_FALSE(a.OutputPaused());
    EXPECT_GE(a.MusicVoice(), 0);
}

TEST_F(SdlAudioOnDummy, EffectsPlayBesideTheMusicAndStopByName) {
    SdlAudio a(kSounds);
    a.PlayMusic("musicLevel", 0);
    const int music = a.MusicVoice();
    ASSERT_GE(music, 0);
    a.PlayEffect("timeLow", 4);
    a.PlayEffect("button");
    a.PlayEffect("timeLow");
    const int ticking = a.VoiceOf("timeLow");
    EXPECT_GE(ticking, Mixer::kMusicVoices) << "effects keep off the music's two voices";
    EXPECT_GE(a.VoiceOf("button"), Mixer::kMusicVoices);
    EXPECT_NE(a.VoiceOf("button"), ticking);
    a.StopEffect("timeLow");
    EXPECT_EQ(a.VoiceOf("timeLow"), -1) << "every voice of that name stops";
    EXPECT_EQ(a.MusicVoice(), music) << "stopping an effect touched the music";
    a.StopEffect("timeLow");  // not playing: nothing happens
}

TEST_F(SdlAudioOnDummy, ANewLoopFadesInOnTheOtherVoiceWhileTheOldOneFadesOut) {
    SdlAudio a(kSounds);
    a.PlayMusic("musicStart", 0);
    const int first = a.MusicVoice();
    ASSERT_GE(first, 0);
    a.PlayMusic("musicLevel", 0.8);
    const int second = a.MusicVoice();
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(a.FadeOf(second), Fade::In);
    EXPECT_EQ(a.FadeOf(first), Fade::Out);

    a.StopMusic(0);
    EXPECT_EQ(a.MusicVoice(), -1);
    EXPECT_FALSE(a.Playing(second));
}

// The loops on the music's two voices that will go on sounding: playing and not on
// their way out.
int LoopsSounding(const SdlAudio& a) {
    int n = 0;
    for (int v = 0; v < Mixer::kMusicVoices; ++v) n += a.Playing(v) && a.FadeOf(v) != Fade::Out;
    return n;
}

// A switch tapped twice in a row, or a scene left as soon as it came: the loop that had
// only begun to fade in must not rise to full volume behind the player's back.
TEST_F(SdlAudioOnDummy, ALoopAskedAwayAsItBeginsToFadeInGoesAllTheSame) {
    struct Case {
        const char* name;
        const char* next;  // the loop asked for straight after; empty: music off
        int sounding;
    };
    for (const Case c : {Case{"switched off", "", 0}, Case{"replaced", "musicStart", 1}}) {
        SCOPED_TRACE(c.name);
        SdlAudio a(kSounds);
        a.PlayMusic("musicStart", 0);
        a.PlayMusic("musicLevel", SdlAudio::kSwitchFade);
        if (std::string(c.next).empty())
            a.StopMusic(SdlAudio::kSwitchFade);
        else
            a.PlayMusic(c.next, SdlAudio::kSwitchFade);
        EXPECT_EQ(LoopsSounding(a), c.sounding);
        if (c.sounding) {
            EXPECT_EQ(a.FadeOf(a.MusicVoice()), Fade::In);
        }
    }
}

TEST_F(SdlAudioOnDummy, ASoundWithoutItsFileStaysSilentWithOneWarningNamingTheFile) {
    SdlAudio a(kSounds);
    a.PlayEffect("noSuchSound");
    a.PlayEffect("noSuchSound");
    a.PlayMusic("noSuchLoop", 0.5);
    EXPECT_EQ(a.DeviceState(), Device::Open);
    EXPECT_EQ(Lines(log, kSounds + "/noSuchSound.wav"), 1);
    EXPECT_EQ(Lines(log, kSounds + "/noSuchLoop.wav"), 1);
    EXPECT_EQ(a.VoiceOf("noSuchSound"), -1);
    EXPECT_EQ(a.MusicVoice(), -1);
}

// The header of a 16-bit PCM wave with `dataBytes` of samples announced.
std::string WaveHeader(uint32_t dataBytes, uint32_t rate = 22050, uint16_t channels = 1) {
    std::string h;
    auto put = [&h](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) h.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    h += "RIFF";
    put(36 + dataBytes, 4);
    h += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2u, 2);
    put(16, 2);
    h += "data";
    put(dataBytes, 4);
    return h;
}

// A file that is there but holds nothing to hear: the sound stays silent and the log
// names the file, once, as for a file that is missing.
TEST_F(SdlAudioOnDummy, ASoundFileWithNothingToHearStaysSilentWithOneWarningNamingTheFile) {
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
        SdlAudio a(folder.Path());
        a.PlayEffect("broken");
        a.PlayEffect("broken");
        a.PlayMusic("broken", 0.5);
        EXPECT_EQ(a.DeviceState(), Device::Open);
        EXPECT_EQ(Lines(caught, path), 1);
        EXPECT_EQ(caught.Count(core::LogLevel::Error), 0);
        EXPECT_EQ(a.VoiceOf("broken"), -1);
        EXPECT_EQ(a.MusicVoice(), -1);
        EXPECT_EQ(a.Loaded("broken"), nullptr);
    }
}

// A wave of another format than the device's (a sound someone dropped into the
// folder) is converted once as it loads: it plays at its own pitch and length.
TEST_F(SdlAudioOnDummy, AWaveOfAnotherFormatIsConvertedToTheDevicesOnceAsItLoads) {
    constexpr uint32_t kFrames = 4410;  // 0.1 s at 44100 Hz
    std::string bytes = WaveHeader(kFrames * 4, 44100, 2);
    for (uint32_t i = 0; i < kFrames * 2; ++i) {
        const int16_t level = i % 2 ? 6000 : 2000;  // the right channel louder than the left
        bytes.push_back(static_cast<char>(level & 0xff));
        bytes.push_back(static_cast<char>((level >> 8) & 0xff));
    }
    storage_test::TempFolder folder;
    std::ofstream(folder.File("stereo.wav"), std::ios::binary) << bytes;
    SdlAudio a(folder.Path());
    a.PlayEffect("stereo");
    ASSERT_NE(a.Loaded("stereo"), nullptr);
    const audio::Samples& samples = *a.Loaded("stereo");
    EXPECT_NEAR(static_cast<double>(samples.size()), 2205, 8) << "0.1 s at 22050 Hz";
    // Both channels in one, away from the resampler's edges.
    EXPECT_NEAR(samples[samples.size() / 2], 4000, 40);
    EXPECT_EQ(log.Count(core::LogLevel::Warning), 0);
}

TEST(SdlAudioWithoutDevice, TheGamePlaysSilentWithOneInfoLineAndNoError) {
    core::Log::SetConsole(false);
    AudioDriver none("no-such-audio-driver");
    core::LogCapture log;
    {
        SdlAudio a(kSounds);
        a.PlayMusic("musicStart", 0.8);
        EXPECT_EQ(a.DeviceState(), Device::Unavailable);
        a.PlayEffect("button");
        a.Pause();
        a.Resume();
        a.PlayMusic("musicLevel", 0.8);
        a.StopEffect("button");
        EXPECT_EQ(a.Music(), "musicLevel") << "the game's own account of its music goes on";
        EXPECT_EQ(a.MusicVoice(), -1);
        EXPECT_FALSE(a.OutputPaused());
    }
    EXPECT_EQ(Lines(log, "no sound device"), 1);
    EXPECT_EQ(log.Count(core::LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(core::LogLevel::Error), 0);
    core::Log::SetConsole(true);
}

}  // namespace
