/*
 * Runs one program in a forked child and measures it through pipes, /proc and wait4. Start sets up
 * the descriptors, the clock and the deadline; WaitFirstPresent and ReadLine then block on the
 * pipes, both bounded by that deadline through WaitReadable. CpuSeconds has to be sampled before
 * Wait, because Wait reaps the child and forgets its pid. An object serves one run, since Start
 * overwrites the pid, the descriptors and the stderr file name that the destructor releases.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace benchharness {

// The present probe reads the same clock, so its time stamps can be subtracted from start_
// directly.
double ChildProcess::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// pid_ is still positive when the child was never reaped by Wait; it is then killed and reaped
// here, so neither a running program nor a zombie stays behind.
ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (probeFd_ >= 0) ::close(probeFd_);
    if (outFd_ >= 0) ::close(outFd_);
    if (!errorFile_.empty()) ::unlink(errorFile_.c_str());
}

bool ChildProcess::Start(const ChildLaunch& launch, std::string& error) {
    int probe[2] = {-1, -1}, out[2] = {-1, -1};
    // This pipe must survive the exec, because the preloaded probe writes to it by number. The
    // stdout pipe can be close-on-exec: the dup2 copy on descriptor 1 does not inherit that flag.
    if (!launch.presentProbe.empty() && ::pipe(probe) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    if (launch.readOutput && ::pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    char errorPattern[] = "/tmp/orderup-bench-stderr-XXXXXX";
    const int errorFd = ::mkstemp(errorPattern);
    if (errorFd < 0) {
        error = std::string("cannot make a file for stderr: ") + std::strerror(errno);
        return false;
    }
    errorFile_ = errorPattern;
    std::vector<char*> argv;
    for (const std::string& a : launch.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Read before the fork, so that creating and loading the process counts towards its times.
    start_ = Now();
    deadline_ = start_ + launch.deadlineSeconds;
    pid_ = ::fork();
    if (pid_ < 0) {
        error = std::string("cannot start ") + launch.argv[0] + ": " + std::strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        for (const auto& [name, value] : launch.env) ::setenv(name.c_str(), value.c_str(), 1);
        if (!launch.presentProbe.empty()) {
            ::close(probe[0]);
            ::setenv("LD_PRELOAD", launch.presentProbe.c_str(), 1);
            ::setenv("ORDERUP_PRESENT_PROBE_FD", std::to_string(probe[1]).c_str(), 1);
        }
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(launch.readOutput ? out[1] : devnull, 1);
        ::dup2(errorFd, 2);
        ::execv(argv[0], argv.data());
        // stderr already points at the temporary file, so this message reaches the caller through
        // errorTail, with status 127. _exit skips the exit handlers copied from the parent.
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        ::_exit(127);
    }
    ::close(errorFd);
    // The parent has to drop its copies of the write ends, or a read would never see the end of
    // the stream after the child exits.
    if (probe[1] >= 0) ::close(probe[1]);
    if (out[1] >= 0) ::close(out[1]);
    probeFd_ = probe[0];
    outFd_ = out[0];
    return true;
}

// True also when the other end has closed; the read that follows then returns 0. The added
// millisecond keeps a remainder such as 0.4 ms from becoming a zero timeout that spins. An
// interrupted poll goes round again with the time left worked out anew.
bool ChildProcess::WaitReadable(int fd) {
    for (;;) {
        const double left = deadline_ - Now();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left * 1000) + 1);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Works once: the pipe is closed after the first read, and a later call returns -1. The probe
// sends an absolute time, so a start at 100.50 and a text of 100.75 give 0.25 s.
double ChildProcess::WaitFirstPresent() {
    if (probeFd_ < 0 || !WaitReadable(probeFd_)) return -1;
    char text[64] = {};
    const ssize_t n = ::read(probeFd_, text, sizeof text - 1);
    ::close(probeFd_);
    probeFd_ = -1;
    if (n <= 0) return -1;
    return std::strtod(text, nullptr) - start_;
}

// One read may bring several lines or part of one; what follows the first newline waits in
// pending_ for the next call.
bool ChildProcess::ReadLine(std::string& line) {
    if (outFd_ < 0) return false;
    for (;;) {
        const size_t newline = pending_.find('\n');
        if (newline != std::string::npos) {
            line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return true;
        }
        if (!WaitReadable(outFd_)) return false;
        char buffer[65536];
        const ssize_t n = ::read(outFd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

double ChildProcess::CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses; the fields follow the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips the parenthesis and the space after it, so the first field read is the state.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Field 3 (state) is the first after the name; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    // The kernel counts in clock ticks: 150 user and 50 system ticks at 100 a second give 2.0 s.
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Polls instead of blocking so that the deadline can be enforced. After the kill the loop goes on
// until the child is reaped. The 2 ms sleep limits how finely the wall time is measured.
ChildEnd ChildProcess::Wait() {
    ChildEnd end;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(pid_, &status, WNOHANG, &usage);
        if (done == pid_) break;
        if (done < 0 && errno != EINTR) return end;
        if (Now() > deadline_) ::kill(pid_, SIGKILL);
        ::usleep(2000);
    }
    // The system may hand a reaped pid to another process, so the destructor must not find it
    // here.
    pid_ = -1;
    end.wallSeconds = Now() - start_;
    end.peakRssKiB = usage.ru_maxrss;
    end.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errors(errorFile_);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(errors, line)) lines.push_back(line);
    // Keeps the last five lines: with eight, it starts at index 3.
    for (size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i)
        end.errorTail += lines[i] + "\n";
    return end;
}

}  // namespace benchharness
