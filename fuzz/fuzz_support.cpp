/*
 * Gives the fuzz targets a check that aborts on a false condition, a raw byte writer for inputs,
 * and a complaint count that empties the log so the next count starts at zero.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

void expect(bool holds, std::string_view what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

void write_bytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a failed flush shows in the stream state checked next.
    out.close();
    expect(static_cast<bool>(out), "cannot write the input file");
}

std::size_t take_complaints(RecordingLogger& logger) {
    std::size_t complaints = 0;
    for (const auto& record : logger.records)
        if (record.starts_with("WARNING:") || record.starts_with("ERROR:")) ++complaints;
    logger.records.clear();
    return complaints;
}
