// How long a telemetry report keeps the main thread: the time for sendDataToServer to
// return, call by call, with the server on the loopback address up and with a server
// that takes connections and never answers.
//
//   ./orderup_bench --benchmark_filter=Telemetry
//
// Target on the development machine: median and maximum ("median_us", "max_us") both
// within 100 us in both cases. The request itself runs on the HTTP client's worker.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "net/NetTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/UtcClock.h"
#include "platform/engine/Engine.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "services/Networking.h"

namespace {

// The worked example's data text.
const std::string kData =
    "numberOfSessionPlayed=1&data=Session_Start_Time-lanternix-1700000000-itiw-Last_Played-"
    "lanternix-1700000000-"
    "itiw-WelcomeOkTap-lanternix-1-itiw-userLevel-lanternix-0-itiw-User_Coins-lanternix-0-itiw-"
    "User_Foods-lanternix-"
    "0-itiw-User_Bucks-lanternix-0-itiw-User_DomainId-lanternix-1-itiw-currentAppVersion-lanternix-"
    "1.0-itiw-"
    "AdsImpression-lanternix-0";

void MeasureSends(benchmark::State& state, const std::string& root) {
    core::Log::SetConsole(false);
    storage::MemoryPreferenceStore prefs;
    core::FixedUtcClock clock(1700000000);
    net::CurlHttpOptions options;
    options.totalTimeoutSeconds = 5;
    options.exitWaitSeconds = 0.5;
    engine::EngineConfig config;
    config.services.prefs = &prefs;
    config.services.clock = &clock;
    config.platform.deployment.telemetryRootUrl = root;
    config.platform.deployment.telemetryFolder = "name";
    {
        // Goes last: at exit it waits for, or drops, what is still in flight.
        net::CurlHttpClient http(options);
        config.services.http = &http;
        engine::Engine world(config);
        services::Networking::Reset();
        services::Networking& networking = services::Networking::getInstance();
        std::vector<double> micros;
        micros.reserve(static_cast<size_t>(state.max_iterations));
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            networking.sendDataToServer("send_unpaid_user_session_activity", "0123abcd", kData);
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["max_us"] = micros.back();
        services::Networking::Reset();
    }
    core::Log::SetConsole(true);
}

void BM_TelemetrySendServerUp(benchmark::State& state) {
    net_test::LoopbackServer server;
    MeasureSends(state, server.Root());
}
BENCHMARK(BM_TelemetrySendServerUp)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_TelemetrySendServerSilent(benchmark::State& state) {
    net_test::SilentServer server;
    MeasureSends(state, server.Root());
}
BENCHMARK(BM_TelemetrySendServerSilent)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
