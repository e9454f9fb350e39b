#pragma once
// Wall-clock time as the game stores and reports it: whole seconds since
// 1970-01-01 00:00:00 UTC. Game time (waits, tweens) is the engine's clock instead;
// this one only stamps launches, reports and analytics events, so tests can fix it.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace core {

class UtcClock {
  public:
    virtual ~UtcClock() = default;
    virtual int64_t NowSeconds() const = 0;
};

class SystemUtcClock final : public UtcClock {
  public:
    int64_t NowSeconds() const override {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
};

// Stands still until told to move (tests).
class FixedUtcClock final : public UtcClock {
  public:
    explicit FixedUtcClock(int64_t seconds = 0) : now_(seconds) {}
    int64_t NowSeconds() const override { return now_.load(); }
    void Set(int64_t seconds) { now_.store(seconds); }
    void Advance(int64_t seconds) { now_.fetch_add(seconds); }

  private:
    std::atomic<int64_t> now_;
};

}  // namespace core
