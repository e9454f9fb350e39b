#include "platform/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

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

struct LogState {
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
    std::shared_ptr<spdlog::sinks::stderr_sink_mt> console =
        std::make_shared<spdlog::sinks::stderr_sink_mt>();
    // The log file, when there is one. It comes and goes under this sink's own lock:
    // spdlog's flusher thread flushes the logger's sinks whenever it wakes, and a file
    // taken out of the logger's list behind its back could be flushed as it is freed.
    std::shared_ptr<spdlog::sinks::dist_sink_mt> file =
        std::make_shared<spdlog::sinks::dist_sink_mt>();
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

void Log::SetFile(const std::string& path, const LogFileLimits& limits) {
    LogState& s = State();
    std::lock_guard lock(s.configMutex);
    if (path.empty()) {
        s.file->set_sinks({});
        return;
    }
    // Appends to the file of the last run; past the size the file becomes path.1 (the
    // older ones path.2 and so on) and a new one starts, so the folder never fills up.
    auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, limits.maxBytes,
                                                                       limits.keptFiles);
    file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    s.file->set_sinks({file});
    // Info lines reach the disk within a second even when nothing else flushes them.
    static std::once_flag periodic;
    std::call_once(periodic, [&s] {
        spdlog::register_logger(s.logger);
        spdlog::flush_every(std::chrono::seconds(1));
    });
}

void Log::SetConsole(bool on) {
    State().console->set_level(on ? spdlog::level::trace : spdlog::level::off);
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
