#pragma once
// Shared by the app tests: a private temporary folder per test, and running the real
// `orderup` binary with its output captured.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

}  // namespace app_test
