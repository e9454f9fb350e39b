// How long a telemetry report keeps the main thread: the time for sendDataToServer to
// return, call by call, with the server on the loopback address up and with a server
// that takes connections and never answers.
//
//   ./orderup_bench --benchmark_filter=Telemetry
//
// Target on the development machine: median and maximum ("median_us", "max_us") both
// within 100 us in both cases. The request itself runs on the HTTP client's worker.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

class AnsweringServer {
  public:
    AnsweringServer() {
        server_.Get(".*", [](const httplib::Request&, httplib::Response& r) { r.status = 200; });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() before the thread listens would be lost, and the join would wait for ever.
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~AnsweringServer() {
        server_.stop();
        thread_.join();
    }
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class SilentServer {
  public:
    SilentServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(socket_, 1024);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket_); }
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    int socket_ = -1;
    int port_ = 0;
};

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
    AnsweringServer server;
    MeasureSends(state, server.Root());
}
BENCHMARK(BM_TelemetrySendServerUp)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_TelemetrySendServerSilent(benchmark::State& state) {
    SilentServer server;
    MeasureSends(state, server.Root());
}
BENCHMARK(BM_TelemetrySendServerSilent)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
