#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ux/input.h"

// A replay keeps what a battle read from outside, frame by frame, so that the same battle can be
// played again exactly: the set-up in a header, then each frame's time step, wall time, keys, mouse,
// pause and close request, a hash of the battle's state every 25 frames, and how the game ended.
namespace replay {

// Bumped whenever the file's layout changes; a reader refuses any other.
inline constexpr int FORMAT_VERSION = 2;

// What a battle starts from.
struct Header {
    int format_version = FORMAT_VERSION;  // written as FORMAT_VERSION whatever this says
    std::string program_version;          // "0.1.41"
    int rules_version = 0;                // the battle's rules; replays of other rules are refused
    std::string edition;                  // "ordinary" or "store"
    int display_width = 0;                // the size the game was drawn at
    int display_height = 0;
    std::uint64_t seed = 0;          // the random source's seed
    double start_time = 0;           // the wall clock when the battle started
    double keyboard_last_event = 0;  // when the last key before the battle was taken
    // The data files that shape the battle, by their path inside the data folder ("game.json",
    // "scene.json", "map.json", "drones/Foo.json"), with their content as the game would write it.
    std::vector<std::pair<std::string, std::string>> files;
    // A battle continued from a snapshot (a kept or an interrupted battle) goes on from it instead of
    // starting: the snapshot's file as the game packed it. Empty for a battle played from its start.
    // The data files above then give only what is not the battle's (the settings, the map layers).
    std::string snapshot;
};

// The mouse as the rules read it.
struct MouseSample {
    bool left_down = false;
    double x = 0;
    double y = 0;
};

// One frame of a battle as the rules saw the outside.
struct Frame {
    int dt_ms = 0;                            // the frame clock's step in whole milliseconds
    double wall_time = 0;                     // the wall clock after the frame cap
    bool paused = false;                      // the battle stood still in this frame
    bool quit = false;                        // a close request was read in this frame
    std::vector<Key> keys;                    // the keys asked for and found down, in the order asked
    std::optional<MouseSample> mouse;         // when the rules read the mouse in this frame
    std::optional<std::uint64_t> state_hash;  // every 25th frame
};

enum class Outcome { won, lost, quit };

// How the battle ended.
struct Ending {
    long long frames = 0;
    Outcome outcome = Outcome::quit;
    std::uint64_t final_hash = 0;
};

bool operator==(const MouseSample& a, const MouseSample& b);
bool operator==(const Frame& a, const Frame& b);
bool operator==(const Ending& a, const Ending& b);

// Writes a replay as the battle goes. Frames are buffered and compressed, and written out at least
// once a second of wall time (as the frames tell it) and every 25 frames, so a crash or a kill leaves
// a file that reads up to the last flush. The file is synced to the disk (fsync) when it is made,
// together with its folder, at the first write 10 s or more of wall time after the last sync, and
// when the battle ends, so that a power cut too leaves it readable; the syncs while the battle runs
// are made by a small thread of the writer's own, so a slow disk costs no frame. After the first
// failed write or sync (a full disk) it writes nothing more; what was written before stays readable.
class Writer {
public:
    static constexpr double SECONDS_PER_SYNC = 10;

    // Creates the file (it must not exist yet) and writes the header; nothing and an error text
    // when the file cannot be made.
    static std::unique_ptr<Writer> create(const std::filesystem::path& path, const Header& header, std::string& error);
    ~Writer();

    // False once writing has failed; the error says why.
    bool add_frame(const Frame& frame);
    // Writes the ending and closes the stream.
    bool finish(const Ending& ending);
    bool failed() const;
    const std::string& error() const;
    // Bytes written to the file so far.
    std::uint64_t bytes_written() const;
    // How many syncs of the file the writer has asked for so far: at its making, during the battle
    // and at the end.
    std::uint64_t syncs_asked() const;

private:
    struct Impl;
    explicit Writer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Reads a replay a frame at a time: the header when it opens, then each frame as it is asked for,
// decompressed from the file as far as that frame needs, so that memory stays within one chunk of
// frames however many the file holds. When the frames are over it tells how the file ended: with
// the game's ending, cut short (a crash, a kill, a full disk, a power cut that left zeros at its
// end), or damaged after some frame. Every frame it gives comes from a chunk checked whole. It owns
// its source (the open file, or bytes), so it can go back to the first frame at any time.
class Reader {
public:
    // How the frames of a replay ended.
    enum class End {
        ending,     // the game's ending follows the last frame
        cut,        // the file ends before the game's end
        corrupted,  // damaged data follows the last frame; error() says where
    };

    // Opens a replay file and reads its header; nothing and the reason ("no such file", "not a
    // velmora replay", "recorded with battle rules ...") when it cannot be played. Refuses another
    // format version and other battle rules than `rules_version`.
    static std::unique_ptr<Reader> open(const std::filesystem::path& path, int rules_version, std::string& error);
    // The same for a replay's bytes.
    static std::unique_ptr<Reader> from_bytes(std::string bytes, int rules_version, std::string& error);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    const Header& header() const;
    // Hands the header over (a continued battle's snapshot in it may be big) to a caller that is done
    // with the reader: header() is a blank one from then on, until rewind() reads it again.
    Header take_header();
    // The next frame, valid until the next call; nothing once the frames are over, and from then on.
    const Frame* next();
    // Frames given so far.
    long long frames_read() const;
    // Once next() has given nothing: how the frames ended.
    std::optional<End> end() const;
    // The game's ending, when the frames ended with it.
    const std::optional<Ending>& ending() const;
    // Why the frames ended early, for End::corrupted: "corrupted data after frame 1200", "too many
    // keys after frame 135000".
    const std::string& error() const;
    // Goes back before the first frame, reading the file again from its start (as it is now); false
    // when it can no longer be read, with the reason in `error`.
    bool rewind(std::string& error);

private:
    struct Impl;
    explicit Reader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A replay read whole, for tests and tools. A file cut short (a crash, a kill, a full disk) reads as
// far as it goes: every whole frame before the cut is there and `ending` is empty.
struct Replay {
    Header header;
    std::vector<Frame> frames;
    std::optional<Ending> ending;
};

// The replay, or the reason it cannot be read ("no such file", "not a velmora replay",
// "corrupted data after frame 1200", ...), never both. Reads at most MAX_FRAMES_READ_WHOLE frames:
// a longer replay is refused, as only the Reader plays it.
struct ReadResult {
    std::optional<Replay> replay;
    std::string error;
};
inline constexpr std::size_t MAX_FRAMES_READ_WHOLE = 25 * 3600 * 2;  // two hours
ReadResult read_file(const std::filesystem::path& path, int rules_version);
ReadResult read_bytes(std::string_view bytes, int rules_version);

// Deletes the oldest replays (by their names, which are UTC start times) in `dir` so that at most
// `keep` remain, never touching the one named `keep_also` (the personal record's game), which does
// not count towards `keep`, nor the one named `recording` (the game being recorded now), which does.
// Files that are not replays are left alone. Never throws.
void prune(const std::filesystem::path& dir, std::size_t keep, const std::optional<std::string>& keep_also,
           const std::optional<std::string>& recording = std::nullopt);

// True for a data file's path as a header may name it: "game.json", "scene.json", "map.json" or
// "drones/NAME.json" with NAME a drone class's safe file name and no "..". Nothing else, so that a
// player may write a replay's files into a folder of its own without leaving it.
bool is_safe_data_file_name(std::string_view name);

}  // namespace replay
