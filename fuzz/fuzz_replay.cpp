// A replay file as `--replay` and `--check-replay` read it (replay::read_bytes). Whatever the bytes,
// the reader gives a replay or a reason, never both; a replay it gives keeps every bound, and written
// again by the game's writer it reads back the same.

#include <cmath>

#include "fuzz_support.h"
#include "replay/replay_codec.h"
#include "replay/replay_file.h"

namespace {

bool same_header(const replay::Header& a, const replay::Header& b) {
    return a.program_version == b.program_version && a.rules_version == b.rules_version && a.edition == b.edition &&
           a.display_width == b.display_width && a.display_height == b.display_height && a.seed == b.seed &&
           replay::codec::bits_of(a.start_time) == replay::codec::bits_of(b.start_time) &&
           replay::codec::bits_of(a.keyboard_last_event) == replay::codec::bits_of(b.keyboard_last_event) &&
           a.files == b.files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TempDir dir;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const replay::ReadResult result = replay::read_bytes(bytes, 1);
    expect(result.replay.has_value() != !result.error.empty(), "a replay and a reason, or neither");
    if (!result.replay) return 0;

    const replay::Replay& read = *result.replay;
    const replay::Header& header = read.header;
    expect(header.rules_version == 1, "a replay of other rules was taken");
    expect(header.display_width >= 1 && header.display_width <= 16384 && header.display_height >= 1 &&
               header.display_height <= 16384,
           "a display size out of bounds");
    for (const auto& [name, content] : header.files)
        expect(replay::is_safe_data_file_name(name), "an unsafe file name");
    expect(read.frames.size() <= replay::codec::MAX_FRAMES, "too many frames");
    for (const replay::Frame& frame : read.frames) {
        expect(frame.dt_ms >= 0 && frame.dt_ms <= 3'600'000, "a time step out of bounds");
        expect(std::isfinite(frame.wall_time), "a wall time that is no number");
        expect(frame.keys.size() <= replay::codec::MAX_KEYS, "too many keys");
        expect(!frame.mouse || (std::isfinite(frame.mouse->x) && std::isfinite(frame.mouse->y)), "a mouse off the map");
    }

    // The writer takes whatever the reader gave, and its file reads back the same.
    const std::filesystem::path path = dir.path() / "again.replay";
    std::filesystem::remove(path);
    std::string error;
    auto writer = replay::Writer::create(path, header, error);
    expect(writer != nullptr, "the writer refused a header the reader took");
    for (const replay::Frame& frame : read.frames) expect(writer->add_frame(frame), "the writer refused a frame");
    if (read.ending) expect(writer->finish(*read.ending), "the writer refused the ending");
    writer.reset();
    const replay::ReadResult again = replay::read_file(path, 1);
    expect(again.replay.has_value(), "a rewritten replay does not read");
    expect(same_header(again.replay->header, header) && again.replay->frames == read.frames &&
               again.replay->ending == read.ending,
           "a rewritten replay reads otherwise");
    return 0;
}
