#pragma once
// One program under measurement: started with extra environment, its output lines
// read as they come, its CPU time sampled while it runs, and its peak resident memory
// and exit status taken when it ends. A program that outlives its deadline is killed.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace benchharness {

struct ChildLaunch {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> env;  // set on top of ours
    std::string presentProbe;  // the probe library to preload; empty: none
    bool readOutput = false;   // stdout to ReadLine; otherwise thrown away
    double deadlineSeconds = 120;
};

struct ChildEnd {
    int exitStatus = -1;  // -1: killed or died on a signal
    double wallSeconds = 0;
    long peakRssKiB = 0;
    std::string errorTail;  // the last lines of its stderr, for a failure message
};

class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const ChildLaunch& launch, std::string& error);
    // Seconds from Start to the first presented frame; negative when the program
    // ended or ran out of time without presenting one.
    double WaitFirstPresent();
    // The next line of its stdout, false at its end or the deadline.
    bool ReadLine(std::string& line);
    // User plus system time of all its threads so far, in seconds.
    double CpuSeconds() const;
    ChildEnd Wait();

    static double Now();  // the monotonic clock, seconds

  private:
    bool WaitReadable(int fd);
    pid_t pid_ = -1;
    int probeFd_ = -1, outFd_ = -1;
    std::string errorFile_;
    std::string pending_;
    double start_ = 0, deadline_ = 0;
};

}  // namespace benchharness
