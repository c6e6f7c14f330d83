#pragma once

// What the tests of whole runs look at: the data folder a run left, what it logged and drew, and a
// crash thrown from the window as a kill would stop the program.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/fakes.h"
#include "support/recording_canvas.h"
#include "support/whole_run.h"

// Thrown from the window in place of the next frame: the program stops there as after a crash.
struct Crash : std::runtime_error {
    Crash() : std::runtime_error("crash") {}
};

inline std::filesystem::path data_of(WholeRun& r) { return r.dir.path() / ".velmora"; }

// A run on the data folder another run left.
inline void copy_data(WholeRun& from, WholeRun& to) {
    std::filesystem::copy(data_of(from), data_of(to), std::filesystem::copy_options::recursive);
}

// The seconds a log record "INFO:<prefix><seconds> s on the battlefield..." tells, or -1.
inline double logged_seconds(const RecordingLogger& log, const std::string& prefix) {
    for (const auto& record : log.records)
        if (record.starts_with("INFO:" + prefix)) return std::stod(record.substr(5 + prefix.size()));
    return -1;
}

// The first text drawn that starts so, or none.
inline std::optional<std::string> text_starting(WholeRun& r, std::string_view start) {
    for (const CanvasOp& op : r.window.canvas_.ops)
        if (op.kind == CanvasOp::text && op.str.starts_with(start)) return op.str;
    return std::nullopt;
}

inline bool logged_starting(const RecordingLogger& log, std::string_view start) {
    for (const auto& record : log.records)
        if (record.starts_with(start)) return true;
    return false;
}
