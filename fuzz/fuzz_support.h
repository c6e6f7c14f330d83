#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/fakes.h"

// Helpers of the fuzz targets. A broken expectation is reported and aborts, which libFuzzer counts
// as a crash and keeps the input for.

// Stops the run with `what` when `holds` is false.
void expect(bool holds, std::string_view what);

// Replaces the file with exactly these bytes, making its folder if need be.
void write_bytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

// The warnings and errors a recording logger got; clears it.
std::size_t take_complaints(RecordingLogger& logger);
