// The sound files the game asks for: each one is there in the form the backend opens
// its device at, they fit the size the game allows them, and they are exactly what the
// script in the repository makes.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/Sounds.h"

namespace {

using services::Sounds;

const std::string kSounds = std::string(ORDERUP_SOURCE_DIR) + "/assets/sounds";

TEST(SoundFiles, EveryEffectAndLoopIsAMono22050HzSixteenBitWaveAndAllFitInOneMebibyte) {
    std::vector<std::string> names = Sounds::Effects();
    names.insert(names.end(), Sounds::Loops().begin(), Sounds::Loops().end());
    uintmax_t total = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = kSounds + "/" + name + ".wav";
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        total += std::filesystem::file_size(path);
        SDL_AudioSpec wave{};
        Uint8* samples = nullptr;
        Uint32 bytes = 0;
        ASSERT_NE(SDL_LoadWAV(path.c_str(), &wave, &samples, &bytes), nullptr) << SDL_GetError();
        SDL_FreeWAV(samples);
        EXPECT_EQ(wave.freq, 22050);
        EXPECT_EQ(wave.channels, 1);
        EXPECT_EQ(wave.format, AUDIO_S16LSB);
        EXPECT_GT(bytes, 0u);
    }
    EXPECT_LT(total, 1u << 20);
}

TEST(SoundFiles, TheCommittedFilesAreWhatTheScriptMakes) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 to run scripts/make-sounds.py";
    const std::string command = "python3 '" + std::string(ORDERUP_SOURCE_DIR) +
                                "/scripts/make-sounds.py' --check --out '" + kSounds +
                                "' >/dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << "run python3 scripts/make-sounds.py and commit the result";
}

}  // namespace
