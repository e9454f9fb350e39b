#pragma once
// Real servers on the loopback address for the HTTP tests: one that answers with a
// chosen status and body and records every request target as it arrived on the wire,
// one that misbehaves by path (streams without end, answers huge, hangs, redirects), one
// that speaks no HTTP at all (junk, a reset), one that accepts connections into its
// backlog and never answers, and a port that refuses. Plus a bounded wait for work on
// another thread.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net_test {

// Polls `done` until it holds or `seconds` of real time have passed; the worker of the
// HTTP client runs on real time, so this is the one place a test waits on it.
inline bool WaitUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Starts `server` on a port of the system's choosing on 127.0.0.1, one request per
// connection (kept-alive connections would hold the server's few threads while other
// requests wait), on `thread`, and returns once it is listening: the port.
inline int ListenOnLoopback(httplib::Server& server, std::thread& thread) {
    server.set_keep_alive_max_count(1);
    const int port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([&server] { server.listen_after_bind(); });
    // The socket listens from bind on: requests wait in its backlog until the thread
    // accepts. But a stop() that comes before the thread has begun to listen is lost
    // (the server is not running yet) and the join would wait for ever: wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (!server.is_running()) ADD_FAILURE() << "the loopback server did not start listening";
    return port;
}

// "http://127.0.0.1:PORT/"
inline std::string LoopbackRoot(int port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

class LoopbackServer {
  public:
    LoopbackServer() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            targets_.push_back(request.target);
            parameters_.push_back(request.params);
            response.status = status_;
            response.set_content(body_, "application/json");
        });
        port_ = ListenOnLoopback(server_, thread_);
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Root() const { return LoopbackRoot(port_); }

    void Answer(int status, std::string body = "") {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    // Path and query of each request, as sent.
    std::vector<std::string> Targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    // The query fields of each request as the server decodes them.
    std::vector<httplib::Params> Parameters() const {
        std::lock_guard lock(mutex_);
        return parameters_;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    int status_ = 200;
    std::string body_;
    std::vector<std::string> targets_;
    std::vector<httplib::Params> parameters_;
};

// A server that misbehaves, by path:
//   /endless...     200, and a chunked body that never ends
//   /huge/N         200 with a Content-Length of N bytes, sent as fast as the client reads
//   /hang...        never answers (until the server goes)
//   /redirect/N/... N redirects in a row, then 200 with Body(); the rest of the path is
//                   where the last one leads: /redirect/2/to/PATH
//   /first-good/X   200 with Body() the first time, then as X
//   anything else   the redirect targets set with RedirectTo, else 200 with Body()
// Every request target is recorded as it arrived, and how many body bytes went out.
class MisbehavingServer {
  public:
    MisbehavingServer() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const size_t seen = Record(request.target);
            const std::string firstGood = "/first-good";
            std::string path = request.path;
            if (path.rfind(firstGood + "/", 0) == 0) {
                if (seen == 1) {
                    response.set_content(Body(), "application/json");
                    return;
                }
                path = path.substr(firstGood.size());
            }
            Serve(path, response);
        });
        port_ = ListenOnLoopback(server_, thread_);
    }
    ~MisbehavingServer() {
        closing_ = true;
        server_.stop();
        thread_.join();
    }
    MisbehavingServer(const MisbehavingServer&) = delete;
    MisbehavingServer& operator=(const MisbehavingServer&) = delete;

    std::string Root() const { return LoopbackRoot(port_); }
    int Port() const { return port_; }
    static std::string Body() { return R"({"RewardMultiplier": 3})"; }

    // A request for `path` is answered 302 with `location` as it stands.
    void RedirectTo(const std::string& path, const std::string& location) {
        std::lock_guard lock(mutex_);
        redirects_[path] = location;
    }
    std::vector<std::string> Targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    size_t BytesSent() const { return sent_.load(); }

  private:
    // How many times this target has come, this one included.
    size_t Record(const std::string& target) {
        std::lock_guard lock(mutex_);
        targets_.push_back(target);
        return static_cast<size_t>(std::count(targets_.begin(), targets_.end(), target));
    }
    void Serve(const std::string& path, httplib::Response& response) {
        static const std::string kChunk(64 * 1024, ' ');
        if (path.rfind("/endless", 0) == 0) {
            response.set_chunked_content_provider(
                "application/json", [this](size_t, httplib::DataSink& sink) {
                    if (closing_ || !sink.write(kChunk.data(), kChunk.size())) return false;
                    sent_ += kChunk.size();
                    return true;
                });
        } else if (path.rfind("/huge/", 0) == 0) {
            const size_t size = std::stoull(path.substr(6));
            response.set_content_provider(
                size, "application/json",
                [this](size_t offset, size_t length, httplib::DataSink& sink) {
                    const size_t n = std::min(length, kChunk.size());
                    if (closing_ || !sink.write(kChunk.data(), n)) return false;
                    sent_ += n;
                    (void)offset;
                    return true;
                });
        } else if (path.rfind("/hang", 0) == 0) {
            while (!closing_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else if (path.rfind("/redirect/", 0) == 0) {
            const size_t slash = path.find('/', 10);
            const int left = std::stoi(path.substr(10, slash - 10));
            const std::string rest = slash == std::string::npos ? "" : path.substr(slash);
            if (left == 0) {
                response.set_content(Body(), "application/json");
            } else {
                response.status = 302;
                response.set_header("Location", "/redirect/" + std::to_string(left - 1) + rest);
            }
        } else {
            std::lock_guard lock(mutex_);
            if (auto it = redirects_.find(path); it != redirects_.end()) {
                response.status = 302;
                response.set_header("Location", it->second);
            } else {
                response.set_content(Body(), "application/json");
            }
        }
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> closing_{false};
    std::atomic<size_t> sent_{0};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> redirects_;
    std::vector<std::string> targets_;
};

// A server that speaks no HTTP: each connection gets the request read up to its blank
// line (its first line recorded), then `reply` sent as raw bytes and the connection
// closed, or with `reset` the connection reset instead (no answer at all).
class RawServer {
  public:
    RawServer(std::string reply, bool reset = false) : reply_(std::move(reply)), reset_(reset) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket_, 16) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "cannot open a listening socket on 127.0.0.1";
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawServer() {
        ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
        thread_.join();
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string Root() const { return LoopbackRoot(port_); }
    std::vector<std::string> RequestLines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    void Serve() {
        for (;;) {
            const int client = ::accept(socket_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            {
                std::lock_guard lock(mutex_);
                lines_.push_back(request.substr(0, request.find("\r\n")));
            }
            if (reset_) {
                linger hard{1, 0};  // closing now sends a reset, not an orderly end
                ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            } else {
                ::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    std::string reply_;
    bool reset_;
    int socket_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A port on 127.0.0.1 that takes connections (the kernel completes them into the
// backlog) and never reads or answers.
class SilentServer {
  public:
    SilentServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket_, 512) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "cannot open a listening socket on 127.0.0.1";
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string Root() const { return LoopbackRoot(port_); }

  private:
    int socket_ = -1;
    int port_ = 0;
};

// A loopback port nothing listens on: a connection is refused at once.
inline std::string RefusingRoot() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return LoopbackRoot(ntohs(address.sin_port));
}

}  // namespace net_test
