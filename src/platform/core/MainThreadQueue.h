#pragma once
// Work handed to the main thread from other threads (HTTP completions, SDK
// continuations). Drained at the start of every frame, in the order posted.

#include <functional>
#include <mutex>
#include <vector>

namespace core {

class MainThreadQueue {
  public:
    void Post(std::function<void()> work);
    // Runs everything posted so far; work posted while draining waits for the next frame.
    void Drain();
    bool Empty() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

}  // namespace core
