#pragma once
// Shared by the app tests: a private temporary folder per test, and running the real
// `orderup` binary with its output captured.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace app_test {

class TempDir {
  public:
    TempDir() {
        std::string pattern = ::testing::TempDir() + "orderup-app-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }

  private:
    std::string path_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The first line of a sanitizer's report in a child's error output, empty when there is
// none. Under the sanitizer presets the game itself is checked too: a leak or an error
// report fails the test whatever status the run was expected to end with (a start-up
// failure's status 1 is also what a leaking process exits with by default).
inline std::string SanitizerReport(const std::string& err) {
    for (const char* mark :
         {"ERROR: LeakSanitizer", "ERROR: AddressSanitizer", "ERROR: ThreadSanitizer",
          "WARNING: ThreadSanitizer", "runtime error:"}) {
        const size_t at = err.find(mark);
        if (at == std::string::npos) continue;
        const size_t start = err.rfind('\n', at);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        return err.substr(from, err.find('\n', at) - from);
    }
    return {};
}

struct RunResult {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out, err;
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < out.size()) {
            size_t end = out.find('\n', start);
            if (end == std::string::npos) end = out.size();
            lines.push_back(out.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
};

// Runs a game binary with `args` (each quoted), from `folder`, stdout and stderr
// captured in files there. `env` is prepended as VAR=value words.
inline RunResult RunProgram(const std::string& binary, const TempDir& folder,
                            const std::vector<std::string>& args, const std::string& env = "") {
    std::string command =
        "cd " + ShellQuote(folder.Path()) + " && " + env + " " + ShellQuote(binary);
    for (const auto& a : args) command += " " + ShellQuote(a);
    const std::string out = folder.File("run.out"), err = folder.File("run.err");
    command += " >" + ShellQuote(out) + " 2>" + ShellQuote(err) + " </dev/null";
    RunResult result;
    const int raw = std::system(command.c_str());
    if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    if (const std::string report = SanitizerReport(result.err); !report.empty())
        ADD_FAILURE() << "orderup " << (args.empty() ? "" : args.front()) << " ...: " << report
                      << "\n"
                      << result.err;
    return result;
}

// The game binary of this build.
inline RunResult RunOrderup(const TempDir& folder, const std::vector<std::string>& args,
                            const std::string& env = "") {
    return RunProgram(ORDERUP_BINARY, folder, args, env);
}

// How a test starts the game as a process of its own, to signal, kill or starve it.
struct SpawnedStreams {
    // {a descriptor of the test's, the number it gets in the game}; the game's standard
    // output and error that no entry names go to /dev/null.
    std::vector<std::pair<int, int>> given;
    // The test's own descriptors the game must not hold (the other end of a pipe it is given).
    std::vector<int> closed;
    // Signals that start at their default in the game whatever the test runner does with
    // them (a background job ignores SIGINT, a runner may ignore SIGPIPE).
    std::vector<int> defaultSignals;
};

// Starts the game binary of this build with `args`; its process id, or -1 with a failure
// added when it cannot start.
inline pid_t SpawnOrderup(const std::vector<std::string>& args, const SpawnedStreams& streams) {
    std::vector<std::string> words{ORDERUP_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    bool outGiven = false, errGiven = false;
    for (const auto& [from, to] : streams.given) {
        posix_spawn_file_actions_adddup2(&actions, from, to);
        outGiven = outGiven || to == STDOUT_FILENO;
        errGiven = errGiven || to == STDERR_FILENO;
    }
    for (const int fd : streams.closed) posix_spawn_file_actions_addclose(&actions, fd);
    if (!outGiven)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!errGiven)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int s : streams.defaultSignals) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, ORDERUP_BINARY, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned == 0) return pid;
    ADD_FAILURE() << "cannot start " << ORDERUP_BINARY;
    return -1;
}

}  // namespace app_test
