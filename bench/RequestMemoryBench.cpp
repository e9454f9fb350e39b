// How much memory a request costs the game when the server answers without end or with
// 50 MB: the peak of the heap in use above what it held before, sampled every half
// millisecond while the request runs, and how long the request took to end.
//
//   ./orderup_bench --benchmark_filter=RequestMemory
//
// Remote values keep at most 1 MiB of an answer and a telemetry report none of it, so
// the target is a peak within 4 MiB ("peak_heap_MiB") for every case, each ended within
// a second ("seconds"), whatever the server would send.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "net/NetTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/UtcClock.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/sdk/LocalCloudcore.h"

namespace {

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The peak of the heap above its level at the start, while `run` goes on.
class PeakHeap {
  public:
    PeakHeap() : base_(HeapInUse()), peak_(base_) {
        sampler_ = std::thread([this] {
            while (!done_) {
                const size_t now = HeapInUse();
                size_t peak = peak_.load();
                while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    double StopMiB() {
        done_ = true;
        sampler_.join();
        const size_t peak = std::max(peak_.load(), HeapInUse());
        return static_cast<double>(peak - base_) / (1024.0 * 1024.0);
    }

  private:
    size_t base_;
    std::atomic<size_t> peak_;
    std::atomic<bool> done_{false};
    std::thread sampler_;
};

net::CurlHttpOptions Options() {
    net::CurlHttpOptions options;
    options.totalTimeoutSeconds = 30;  // the game's own: the limits, not the clock, end these
    options.exitWaitSeconds = 0.2;
    return options;
}

void Report(benchmark::State& state, double peakMiB, double seconds) {
    state.counters["peak_heap_MiB"] =
        benchmark::Counter(peakMiB, benchmark::Counter::kAvgIterations);
    state.counters["seconds"] = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);
}

// Remote values as the game fetches them: the package, over the HTTP client.
void RemoteValues(benchmark::State& state, const std::string& path) {
    core::Log::SetConsole(false);
    net_test::MisbehavingServer server;
    core::FixedUtcClock clock(1700000000);
    net::CurlHttpClient http(Options());
    core::MainThreadQueue queue;
    double peakMiB = 0, seconds = 0;
    for (auto _ : state) {
        sdk::LocalCloudcore package(sdk::LocalCloudcoreOptions{"/tmp", server.Root() + path, false},
                                    &http, clock);
        const auto start = std::chrono::steady_clock::now();
        PeakHeap peak;
        sdk::Task<> task = package.FetchAsync(std::chrono::seconds(0));
        net_test::WaitUntil([&] { return task.HasEnded(); }, 60);
        peakMiB += peak.StopMiB();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!task.IsFaulted()) state.SkipWithError("the fetch did not fail");
    }
    Report(state, peakMiB, seconds);
    core::Log::SetConsole(true);
}

void BM_RequestMemoryRemoteValuesEndless(benchmark::State& state) {
    RemoteValues(state, "endless");
}
BENCHMARK(BM_RequestMemoryRemoteValuesEndless)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RequestMemoryRemoteValues50MB(benchmark::State& state) {
    RemoteValues(state, "huge/52428800");
}
BENCHMARK(BM_RequestMemoryRemoteValues50MB)->Iterations(3)->Unit(benchmark::kMillisecond);

// A telemetry report as the game sends it: the status is all it reads.
void BM_RequestMemoryTelemetryEndless(benchmark::State& state) {
    core::Log::SetConsole(false);
    net_test::MisbehavingServer server;
    net::CurlHttpClient http(Options());
    double peakMiB = 0, seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PeakHeap peak;
        std::atomic<int> status{0};
        net::HttpRequest request{server.Root() + "endless/send_unpaid_user_session_activity"};
        request.finishAtExit = true;
        http.Get(request, [&](const net::HttpResult& r) { status = r.answered ? r.status : -1; });
        net_test::WaitUntil([&] { return status != 0; }, 60);
        peakMiB += peak.StopMiB();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 200) state.SkipWithError("the report was not answered 200");
    }
    Report(state, peakMiB, seconds);
    core::Log::SetConsole(true);
}
BENCHMARK(BM_RequestMemoryTelemetryEndless)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
