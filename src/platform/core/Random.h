#pragma once
// The game's pseudo-random generator: seeded from the clock unless a seed is given
// (the --seed option and tests make runs repeatable).

#include <chrono>
#include <cstdint>
#include <random>

namespace core {

class Random {
  public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed) {
        if (seed == 0)
            seed =
                static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        engine_.seed(seed);
    }
    // 0 .. max-1
    int Next(int max) { return max <= 0 ? 0 : Next(0, max); }
    // min .. max-1
    int Next(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(engine_);
    }
    float NextFloat() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }

  private:
    std::mt19937_64 engine_;
};

}  // namespace core
