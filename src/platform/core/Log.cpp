#include "platform/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace core {
namespace {

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

LogLevel FromSpd(spdlog::level::level_enum level) {
    if (level >= spdlog::level::err) return LogLevel::Error;
    if (level == spdlog::level::warn) return LogLevel::Warning;
    return LogLevel::Info;
}

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    void Attach(LogCapture* capture) {
        std::lock_guard lock(captureMutex_);
        captures_.push_back(capture);
    }
    void Detach(LogCapture* capture) {
        std::lock_guard lock(captureMutex_);
        captures_.erase(std::remove(captures_.begin(), captures_.end(), capture), captures_.end());
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::lock_guard lock(captureMutex_);
        for (LogCapture* c : captures_)
            c->Add(FromSpd(msg.level), std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}

  private:
    std::mutex captureMutex_;
    std::vector<LogCapture*> captures_;
};

#ifdef __EMSCRIPTEN__
// In a page the console is the browser's: info lines go to console.log, warnings to
// console.warn and errors to console.error, so the page's tools tell them apart (a
// page's standard error is console.warn, whatever was said).
class BrowserConsoleSink final : public spdlog::sinks::base_sink<std::mutex> {
  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        std::string text(line.data(), line.size());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const int level = msg.level >= spdlog::level::err    ? EM_LOG_ERROR
                          : msg.level == spdlog::level::warn ? EM_LOG_WARN
                                                             : 0;
        emscripten_log(EM_LOG_CONSOLE | level, "%s", text.c_str());
    }
    void flush_() override {}
};
using ConsoleSink = BrowserConsoleSink;
#else
using ConsoleSink = spdlog::sinks::stderr_sink_mt;
#endif

// The log file sits behind a sink of its own so that the logger's list of sinks never changes
// once threads may log: spdlog walks that list without a lock, from any thread that logs and
// from its once-a-second flusher, so the file is swapped in and out under this sink's lock.
class FileSlotSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    void Use(std::shared_ptr<spdlog::sinks::rotating_file_sink_st> file) {
        std::lock_guard lock(mutex_);
        if (file_) file_->flush();
        file_ = std::move(file);
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (file_) file_->log(msg);
    }
    void flush_() override {
        if (file_) file_->flush();
    }

  private:
    std::shared_ptr<spdlog::sinks::rotating_file_sink_st> file_;
};

struct LogState {
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
    std::shared_ptr<ConsoleSink> console = std::make_shared<ConsoleSink>();
    std::shared_ptr<FileSlotSink> file = std::make_shared<FileSlotSink>();
    std::shared_ptr<spdlog::logger> logger;
    std::mutex configMutex;

    LogState() {
        console->set_pattern("[%l] %v");
        logger = std::make_shared<spdlog::logger>("orderup",
                                                  spdlog::sinks_init_list{console, capture, file});
        logger->set_level(spdlog::level::info);
        // A warning or an error may be the last thing the game says before it is killed.
        logger->flush_on(spdlog::level::warn);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(LogLevel level, const std::string& text) {
    State().logger->log(ToSpd(level), "{}", text);
}

}  // namespace

void Log::Info(const std::string& text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(const std::string& text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(const std::string& text) {
    Write(LogLevel::Error, text);
}

bool Log::SetFile(const std::string& path, const LogFileLimits& limits, std::string* error) {
    LogState& s = State();
    std::lock_guard lock(s.configMutex);
    auto fail = [&](const std::string& why) {
        s.file->Use(nullptr);
        if (error) *error = "log file " + path + ": " + why;
        return false;
    };
    if (path.empty()) {
        s.file->Use(nullptr);
        return true;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return fail("not a regular file");
    // Appends to the file of the last run; past the size the file becomes path.1 (the
    // older ones path.2 and so on) and a new one starts, so the folder never fills up.
    std::shared_ptr<spdlog::sinks::rotating_file_sink_st> file;
    try {
        file = std::make_shared<spdlog::sinks::rotating_file_sink_st>(path, limits.maxBytes,
                                                                      limits.keptFiles);
    } catch (const spdlog::spdlog_ex& e) {
        return fail(e.what());
    }
    file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    s.file->Use(std::move(file));
    // Info lines reach the disk within a second even when nothing else flushes them.
    static std::once_flag periodic;
    std::call_once(periodic, [&s] {
        spdlog::register_logger(s.logger);
        spdlog::flush_every(std::chrono::seconds(1));
    });
    return true;
}

void Log::SetConsole(bool on) {
    State().console->set_level(on ? spdlog::level::trace : spdlog::level::off);
}

void Log::SetConsoleLevel(LogLevel lowest) {
    State().console->set_level(ToSpd(lowest));
}

LogCapture::LogCapture() {
    State().capture->Attach(this);
}
LogCapture::~LogCapture() {
    State().capture->Detach(this);
}

void LogCapture::Add(LogLevel level, std::string text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::move(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    });
}

bool LogCapture::ContainsAt(LogLevel level, const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

int LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const LogLine& l) { return l.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace core
