// A replay file as `--replay` and `--check-replay` read it: replay::Reader, frame by frame. Whatever
// the bytes, the reader gives a header or a reason, never both; every frame it gives keeps every
// bound; the frames end with a reason; going back to the start gives the same frames again; and what
// it gave, written again by the game's writer, reads back the same. Of a longer replay only the first
// FRAMES_LOOKED_AT frames are looked at, so that one input takes well under a second under the
// sanitizers and the fuzzer's instrumentation (a frame of 64 keys takes about a quarter millisecond).

#include <algorithm>
#include <cmath>

#include "fuzz_support.h"
#include "replay/recording.h"
#include "replay/replay_codec.h"
#include "replay/replay_file.h"

namespace {

constexpr long long FRAMES_LOOKED_AT = 1000;

bool same_header(const replay::Header& a, const replay::Header& b) {
    return a.program_version == b.program_version && a.rules_version == b.rules_version && a.edition == b.edition &&
           a.display_width == b.display_width && a.display_height == b.display_height && a.seed == b.seed &&
           replay::codec::bits_of(a.start_time) == replay::codec::bits_of(b.start_time) &&
           replay::codec::bits_of(a.keyboard_last_event) == replay::codec::bits_of(b.keyboard_last_event) &&
           a.files == b.files && a.snapshot == b.snapshot;
}

void expect_bounded(const replay::Frame& frame) {
    expect(frame.dt_ms >= 0 && frame.dt_ms <= replay::codec::MAX_DT_MS, "a time step out of bounds");
    expect(std::isfinite(frame.wall_time), "a wall time that is no number");
    expect(frame.keys.size() <= replay::codec::MAX_KEYS, "too many keys");
    std::vector<Key> keys = frame.keys;
    std::sort(keys.begin(), keys.end());
    expect(std::adjacent_find(keys.begin(), keys.end()) == keys.end(), "a key twice");
    expect(!frame.mouse || (std::isfinite(frame.mouse->x) && std::isfinite(frame.mouse->y)), "a mouse off the map");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TempDir dir;
    std::string error;
    auto reader =
        replay::Reader::from_bytes(std::string(reinterpret_cast<const char*>(data), size), BATTLE_RULES_VERSION, error);
    expect((reader != nullptr) == error.empty(), "a reader and a reason, or neither");
    if (!reader) return 0;

    const replay::Header header = reader->header();
    expect(header.rules_version == BATTLE_RULES_VERSION, "a replay of other rules was taken");
    expect(header.display_width >= 1 && header.display_width <= replay::codec::MAX_DISPLAY &&
               header.display_height >= 1 && header.display_height <= replay::codec::MAX_DISPLAY,
           "a display size out of bounds");
    for (const auto& [name, content] : header.files)
        expect(replay::is_safe_data_file_name(name), "an unsafe file name");

    // The writer takes whatever the reader gave, frame by frame.
    const std::filesystem::path path = dir.path() / "again.replay";
    std::filesystem::remove(path);
    auto writer = replay::Writer::create(path, header, error);
    expect(writer != nullptr, "the writer refused a header the reader took");
    std::uint64_t keys = 0;
    while (reader->frames_read() < FRAMES_LOOKED_AT) {
        const replay::Frame* frame = reader->next();
        if (!frame) break;
        expect_bounded(*frame);
        keys += frame->keys.size();
        expect(writer->add_frame(*frame), "the writer refused a frame");
    }
    const long long frames = reader->frames_read();
    const bool whole = frames < FRAMES_LOOKED_AT || reader->next() == nullptr;
    if (whole) {
        expect(reader->next() == nullptr, "a frame after the last");
        expect(keys <= replay::codec::MAX_TOTAL_KEYS, "too many keys in all");
        expect(reader->end().has_value(), "frames that end without a reason");
        const replay::Reader::End end = *reader->end();
        expect((end == replay::Reader::End::corrupted) == !reader->error().empty(), "damage without a reason");
        expect(reader->ending().has_value() == (end == replay::Reader::End::ending), "an ending without the end");
        if (reader->ending()) expect(writer->finish(*reader->ending()), "the writer refused the ending");
    }
    writer.reset();
    const std::optional<replay::Reader::End> end = reader->end();
    const std::optional<replay::Ending> ending = reader->ending();

    // Read again from the start, and from the writer's file: the same frames, and the same end.
    expect(reader->rewind(error), "the replay does not read again from its start");
    auto again = replay::Reader::open(path, BATTLE_RULES_VERSION, error);
    expect(again != nullptr, "a rewritten replay does not read");
    expect(same_header(again->header(), header) && same_header(reader->header(), header),
           "a replay reads with another header");
    for (long long i = 0; i < frames; ++i) {
        const replay::Frame* first = reader->next();
        const replay::Frame* rewritten = again->next();
        expect(first && rewritten && *first == *rewritten, "a replay reads with other frames");
    }
    expect(again->next() == nullptr, "a rewritten replay has more frames");
    expect(again->end() == (ending ? replay::Reader::End::ending : replay::Reader::End::cut),
           "a rewritten replay ends otherwise");
    expect(again->ending() == ending, "a rewritten replay has another ending");
    if (whole) {
        expect(reader->next() == nullptr && reader->end() == end && reader->ending() == ending,
               "a replay ends otherwise when read again");
    }
    return 0;
}
