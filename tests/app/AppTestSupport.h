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
    return result;
}

// The game binary of this build.
inline RunResult RunOrderup(const TempDir& folder, const std::vector<std::string>& args,
                            const std::string& env = "") {
    return RunProgram(ORDERUP_BINARY, folder, args, env);
}

}  // namespace app_test
