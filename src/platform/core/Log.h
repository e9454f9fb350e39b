#pragma once
// One log for the whole game: plain text lines at info, warning or error level,
// safe to call from any thread. Tests attach a LogCapture to read what was said.

#include <fmt/format.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {

enum class LogLevel { Info, Warning, Error };

// Booleans inside diagnostic lines are written the one way every line of the game writes them.
inline const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

// How large the log file may grow before it is set aside, and how many set-aside files
// are kept beside it.
struct LogFileLimits {
    size_t maxBytes = 1u << 20;
    size_t keptFiles = 3;
};

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void Info(const std::string& text);
    static void Warning(const std::string& text);
    static void Error(const std::string& text);

    template <class... Args>
    static void Infof(fmt::format_string<Args...> f, Args&&... args) {
        Info(fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Warningf(fmt::format_string<Args...> f, Args&&... args) {
        Warning(fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Errorf(fmt::format_string<Args...> f, Args&&... args) {
        Error(fmt::format(f, std::forward<Args>(args)...));
    }

    // Also writes every line to this file (appending, rotated at a size); empty path stops
    // that. Warnings and errors are on disk at once, info lines within a second. False, with
    // the reason in `error`, when the path holds something other than a file (a folder, a
    // FIFO nobody reads would block every line) or cannot be opened: the log then has no file.
    static bool SetFile(const std::string& path, const LogFileLimits& limits = {},
                        std::string* error = nullptr);
    // Console output on or off (tests keep the console quiet unless asked).
    static void SetConsole(bool on);
    // Console output from this level up; the file and the captures get every line still.
    static void SetConsoleLevel(LogLevel lowest);
};

// Collects every line logged while it lives; thread-safe.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    bool Contains(const std::string& fragment) const;
    bool ContainsAt(LogLevel level, const std::string& fragment) const;
    int Count(LogLevel level) const;
    void Clear();

    void Add(LogLevel level, std::string text);

  private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace core
