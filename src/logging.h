#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "services.h"

namespace spdlog {
class logger;
namespace sinks {
class sink;
template <typename Mutex>
class dist_sink;
}  // namespace sinks
}  // namespace spdlog

// One of the game's named loggers ("game", "game.scene") writing through spdlog.
class SpdLogger : public Logger {
public:
    explicit SpdLogger(std::shared_ptr<spdlog::logger> logger) : logger_(std::move(logger)) {}
    void log(LogLevel level, const std::string& message) override;

private:
    std::shared_ptr<spdlog::logger> logger_;
};

// The program's logging: the loggers `game` and `game.scene`, both writing lines
// "{time};{logger};{level}:{message}" (local time with milliseconds) to the console and, once
// configure() has run, to one file per run. Main owns the one object; nothing is global.
class LogSetup {
public:
    // Until configure() runs, records go to `console` only: WARNING and above, DEBUG and above
    // with `debug`.
    LogSetup(std::ostream& console, bool debug);
    ~LogSetup();
    LogSetup(const LogSetup&) = delete;
    LogSetup& operator=(const LogSetup&) = delete;

    // Creates <data_dir>/logs and opens, for appending, a file named after the UTC time `now`
    // (20240131-154502.log) that takes records of INFO and above. When that fails, a warning says
    // so, logging stays on the console and the answer is false; it never throws.
    bool configure(const std::filesystem::path& data_dir, std::chrono::system_clock::time_point now);

    Logger& game() { return game_; }
    Logger& scene() { return scene_; }
    // The log file of this run; empty before configure().
    const std::filesystem::path& log_file() const { return log_file_; }

private:
    std::shared_ptr<spdlog::sinks::dist_sink<std::mutex>> sinks_;
    SpdLogger game_;
    SpdLogger scene_;
    std::filesystem::path log_file_;
};

// A UTC time as the data files' names give it: 20240131-154502.
std::string utc_file_stamp(std::chrono::system_clock::time_point now);
// The log file name for a UTC time: 20240131-154502.log.
std::string log_file_name(std::chrono::system_clock::time_point now);
