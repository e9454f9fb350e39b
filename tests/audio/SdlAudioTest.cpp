// The desktop's sound on SDL's dummy audio driver (a device that plays into nothing, on
// SDL's audio thread as a real one would): the device opens at the first sound and not
// before, effects and loops on their voices, the crossfade, sounds without a file or of
// another format, and a machine without any device. (What the voices sum to is
// MixerTest's; here the audio thread runs, so only what it cannot change is checked.)

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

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
    EXPECT_GE(ticking, Mixer::kMusicVoices) << "effects keep off the music's voices";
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

// The loops on the music's voices that will go on sounding: playing and not on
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

// Waits on the device's own progress until its audio thread has mixed `samples` more;
// false when it did not within a bound (a device that stopped calling back).
bool DeviceMixesOn(const SdlAudio& a, uint64_t samples) {
    const uint64_t until = a.SamplesMixed() + samples;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (a.SamplesMixed() < until && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    return a.SamplesMixed() >= until;
}

// The music's voices by what they do: fading in, fading out, at full volume.
struct LoopVoices {
    int in = 0, out = 0, full = 0;
    bool operator==(const LoopVoices&) const = default;
};
LoopVoices LoopsOn(const SdlAudio& a) {
    LoopVoices v;
    for (int i = 0; i < Mixer::kMusicVoices; ++i) {
        if (!a.Playing(i)) continue;
        const Fade f = a.FadeOf(i);
        (f == Fade::In ? v.in : f == Fade::Out ? v.out : v.full) += 1;
    }
    return v;
}
void PrintTo(const LoopVoices& v, std::ostream* os) {
    *os << v.in << " fading in, " << v.out << " fading out, " << v.full << " at full volume";
}

// Fades long enough that the audio thread cannot finish one while the test looks.
constexpr double kLongFade = 60;

// A scene left as soon as it came: the loop that was fading out when the next one
// arrived is still heard, and must go on fading from where it is. Cut off, it clicks.
TEST_F(SdlAudioOnDummy, LoopsAskedForInQuickSuccessionEachFadeOutFromWhereTheyAre) {
    SdlAudio a(kSounds);
    a.PlayMusic("musicStart", 0);
    a.PlayMusic("musicLevel", kLongFade);
    ASSERT_TRUE(DeviceMixesOn(a, 1)) << "the dummy device never called back";
    a.PlayMusic("musicStart", kLongFade);
    EXPECT_EQ(LoopsOn(a), (LoopVoices{.in = 1, .out = 2}));
    EXPECT_EQ(a.FadeOf(a.MusicVoice()), Fade::In);
}

// Stopped at once, the music is silent at once: the loop on its way out goes too, and
// one paused on its way out does not come back when the pause ends.
TEST_F(SdlAudioOnDummy, MusicStoppedAtOnceSilencesTheLoopOnItsWayOutToo) {
    {
        SdlAudio a(kSounds);
        a.PlayMusic("musicStart", 0);
        a.PlayMusic("musicLevel", kLongFade);
        a.StopMusic(0);
        EXPECT_EQ(LoopsOn(a), LoopVoices{});
    }
    {
        SdlAudio a(kSounds);
        a.PlayMusic("musicStart", 0);
        a.PlayMusic("musicLevel", kLongFade);
        ASSERT_TRUE(DeviceMixesOn(a, 1));
        a.Pause();
        a.PlayMusic("musicStart", kLongFade);  // the scene changed behind an ad
        a.Resume();
        EXPECT_EQ(LoopsOn(a), (LoopVoices{.in = 1})) << "only the loop asked for sounds";
    }
}

// The audio thread really plays: an effect runs to its end there and frees its voice,
// while the main thread starts and stops sounds beside it (the thread sanitizer's run
// sees both sides).
TEST_F(SdlAudioOnDummy, TheAudioThreadPlaysAnEffectToItsEndAndFreesItsVoice) {
    SdlAudio a(kSounds);
    a.PlayMusic("musicStart", 0);
    a.PlayEffect("button");
    ASSERT_GE(a.VoiceOf("button"), 0);
    const uint64_t length = a.Loaded("button")->size();
    for (int i = 0; i < 20; ++i) {
        a.PlayEffect("coinTick", 1);
        a.PlayMusic(i % 2 ? "musicStart" : "musicLevel", 0.05);
        a.StopEffect("coinTick");
    }
    ASSERT_TRUE(DeviceMixesOn(a, length));
    EXPECT_EQ(a.VoiceOf("button"), -1);
    EXPECT_GE(a.MusicVoice(), 0);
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

// The header of a wave of `dataBytes` of samples announced: PCM (format 1) or float (3).
std::string WaveHeader(uint32_t dataBytes, uint32_t rate = 22050, uint16_t channels = 1,
                       uint16_t bits = 16, uint16_t format = 1) {
    std::string h;
    auto put = [&h](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) h.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const uint32_t frame = channels * bits / 8u;
    h += "RIFF";
    put(static_cast<uint32_t>(std::min<uint64_t>(36ull + dataBytes, 0xFFFFFFFFu)), 4);
    h += "WAVEfmt ";
    put(16, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * frame, 4);
    put(frame, 2);
    put(bits, 2);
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
        {"one sample at 48000 Hz, less than one at the device's rate",
         WaveHeader(2, 48000) + std::string("\x10\x20", 2)},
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

// What no sound file can be: a FIFO would hold the game at its first sound for good,
// and a file of hundreds of megabytes would be read whole and converted. Each is
// refused unread, with one warning naming the file and why.
TEST_F(SdlAudioOnDummy, AFileNoSoundCanBeIsRefusedUnreadWithOneWarningNamingIt) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* why;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "not a regular file"},
        {"larger than a sound can be",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary) << WaveHeader(0xFFFFFFF0u);
             std::filesystem::resize_file(path, (16u << 20) + 1);
         },
         "larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage_test::TempFolder folder;
        const std::string path = folder.File("odd.wav");
        c.make(path);
        core::LogCapture caught;
        SdlAudio a(folder.Path());
        a.PlayEffect("odd");
        a.PlayMusic("odd", 0.5);
        EXPECT_EQ(Lines(caught, path), 1);
        EXPECT_EQ(Lines(caught, c.why), 1);
        EXPECT_EQ(a.Loaded("odd"), nullptr);
        EXPECT_EQ(a.MusicVoice(), -1);
    }
}

// A wave of another format than the device's (a sound someone dropped into the
// folder) is converted once as it loads: it plays at its own pitch, length and level.
// One cut short plays what is there.
TEST_F(SdlAudioOnDummy, AWaveOfAnotherFormatIsConvertedToTheDevicesOnceAsItLoads) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t samples;  // at 22050 Hz
        int level;       // in the middle, away from the resampler's edges
    };
    auto pcm16 = [](std::string header, uint32_t values, auto level) {
        for (uint32_t i = 0; i < values; ++i) {
            const auto v = static_cast<uint16_t>(level(i));
            header.push_back(static_cast<char>(v & 0xff));
            header.push_back(static_cast<char>(v >> 8));
        }
        return header;
    };
    std::string eightBit = WaveHeader(100, 22050, 1, 8);
    eightBit.append(100, static_cast<char>(192));  // unsigned: half way up
    std::string floats = WaveHeader(2205 * 4, 22050, 1, 32, 3);
    for (int i = 0; i < 2205; ++i) {
        const float half = 0.5f;
        char raw[4];
        std::memcpy(raw, &half, 4);  // the machine's order, which is the file's (little end)
        floats.append(raw, 4);
    }
    const Case cases[] = {
        // 0.1 s at 44100 Hz, the right channel louder than the left: both in one.
        {"stereo 44100 Hz",
         pcm16(WaveHeader(4410 * 4, 44100, 2), 4410 * 2,
               [](uint32_t i) { return i % 2 ? 6000 : 2000; }),
         2205, 4000},
        {"stereo 48000 Hz",
         pcm16(WaveHeader(4800 * 4, 48000, 2), 4800 * 2, [](uint32_t) { return -10000; }), 2205,
         -10000},
        {"8-bit", eightBit, 100, 16384},
        {"32-bit float", floats, 2205, 16384},
        {"samples cut short", pcm16(WaveHeader(2000), 100, [](uint32_t) { return 1000; }), 100,
         1000},
        {"a huge size announced",
         pcm16(WaveHeader(0xFFFFFFF0u), 100, [](uint32_t) { return 1000; }), 100, 1000},
        {"one sample", pcm16(WaveHeader(2), 1, [](uint32_t) { return 1234; }), 1, 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage_test::TempFolder folder;
        std::ofstream(folder.File("other.wav"), std::ios::binary) << c.bytes;
        core::LogCapture caught;
        SdlAudio a(folder.Path());
        a.PlayEffect("other");
        ASSERT_NE(a.Loaded("other"), nullptr);
        const audio::Samples& samples = *a.Loaded("other");
        EXPECT_NEAR(static_cast<double>(samples.size()), static_cast<double>(c.samples), 8);
        EXPECT_NEAR(samples[samples.size() / 2], c.level, std::abs(c.level) / 100 + 1);
        EXPECT_EQ(caught.Count(core::LogLevel::Warning), 0);
    }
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
