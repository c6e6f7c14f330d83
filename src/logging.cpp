/*
 * Sets up two named loggers, "game" and "game.scene", over one shared set of sinks, so a line from
 * either reaches the same places. The LogSetup constructor attaches the console, which lets
 * messages be logged before the data folder is known; configure() then adds a log file there or,
 * failing that, leaves the console alone. The loggers pass on every level and each sink filters by
 * its own. Lines carry local time, while file names are stamped in UTC.
 */
#include "logging.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/ostream_sink.h>

#include <ctime>

#include "settings.h"

namespace {

// The level names of the log lines: INFO, WARNING, ERROR, DEBUG.
class LevelNameFlag : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        std::string_view name = level_name(msg.level);
        dest.append(name.data(), name.data() + name.size());
    }
    // spdlog copies a pattern formatter together with its custom flags; this one has no state to
    // carry over.
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelNameFlag>(); }

private:
    static std::string_view level_name(spdlog::level::level_enum level) {
        switch (level) {
            case spdlog::level::trace:
            case spdlog::level::debug:
                return "DEBUG";
            case spdlog::level::info:
                return "INFO";
            case spdlog::level::warn:
                return "WARNING";
            case spdlog::level::err:
                return "ERROR";
            case spdlog::level::critical:
                return "CRITICAL";
            default:
                return "NOTSET";
        }
    }
};

// "2024-01-31 16:45:02,123;game.scene;INFO:message" in local time.
std::unique_ptr<spdlog::formatter> line_format() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local);
    // The flag must be added before the pattern is set, because set_pattern() looks up custom
    // flags while it compiles the pattern.
    formatter->add_flag<LevelNameFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S,%e;%n;%*:%v");
    return formatter;
}

spdlog::level::level_enum spd_level(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return spdlog::level::debug;
        case LogLevel::info:
            return spdlog::level::info;
        case LogLevel::warning:
            return spdlog::level::warn;
        case LogLevel::error:
            return spdlog::level::err;
    }
    // A value the switch does not name is logged as an error, which passes the level of each sink
    // set up here.
    return spdlog::level::err;
}

// A logger passing every level on; the sinks decide what they keep.
std::shared_ptr<spdlog::logger> make_logger(const std::string& name, std::shared_ptr<spdlog::sinks::sink> sinks) {
    auto logger = std::make_shared<spdlog::logger>(name, std::move(sinks));
    // An spdlog logger starts at info, which would drop debug lines before the console sink saw
    // them.
    logger->set_level(spdlog::level::trace);
    // Flushing after each message keeps the last lines before a crash from being lost in the
    // program's buffers.
    logger->flush_on(spdlog::level::trace);
    return logger;
}

}  // namespace

void SpdLogger::log(LogLevel level, const std::string& message) {
    // Passed as a string view, the message is logged as it stands: braces in it are not read as
    // format fields.
    logger_->log(spd_level(level), spdlog::string_view_t(message.data(), message.size()));
}

LogSetup::LogSetup(std::ostream& console, bool debug)
    : sinks_(std::make_shared<spdlog::sinks::dist_sink_mt>()),
      game_(make_logger("game", sinks_)),
      scene_(make_logger("game.scene", sinks_)) {
    // The sink holds the stream by reference, so the console stream must outlive the logging.
    auto console_sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(console, true);
    console_sink->set_level(debug ? spdlog::level::debug : spdlog::level::warn);
    console_sink->set_formatter(line_format());
    sinks_->add_sink(console_sink);
}

LogSetup::~LogSetup() { sinks_->flush(); }

bool LogSetup::configure(const std::filesystem::path& data_dir, std::chrono::system_clock::time_point now) {
    std::filesystem::path dir = data_dir / settings::LOG_DIRNAME_BASE;
    std::filesystem::path file = dir / log_file_name(now);
    try {
        std::filesystem::create_directories(dir);
        // The false means append, so a second run started within the same second adds to the file
        // instead of emptying it.
        auto file_sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
        file_sink->set_level(spdlog::level::info);
        file_sink->set_formatter(line_format());
        // Added only after the file has opened and been set up, so a failure leaves the console
        // sink working alone.
        sinks_->add_sink(file_sink);
    } catch (const std::exception& e) {
        game_.warning("Logging to the console only: cannot open " + file.string() + " (" + e.what() + ")");
        return false;
    }
    log_file_ = file;
    return true;
}

// 16:45:02 UTC on 31 January 2024 gives 20240131-164502; with fixed-width fields from year to
// second, names sort by time.
std::string utc_file_stamp(std::chrono::system_clock::time_point now) {
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return stamp;
}

std::string log_file_name(std::chrono::system_clock::time_point now) { return utc_file_stamp(now) + ".log"; }
