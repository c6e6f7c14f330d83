#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "replay/playback.h"
#include "replay/replay_file.h"
#include "services.h"
#include "snapshot/chunk_store.h"

class Window;

// The battle time the replay's Left and Right keys jump back and forward.
inline constexpr double SECONDS_PER_JUMP = 30;

// How long a replay is, read from its frames without playing them.
struct ReplayLength {
    long long frames = 0;         // the whole frames the file holds
    bool ends_with_game = false;  // the game's ending follows them
    double seconds = 0;           // the battle's time after the last of them
};

// A battle time as the replay's line shows it: "12:40" (minutes and seconds) under an hour,
// "3:02:15" from an hour on; whole seconds, cut down.
std::string battle_time_text(double seconds);

// A replay that can be played from anywhere: forward and back by battle time, and to its start. Plays
// the battle as ReplayedBattle does and takes a snapshot each time the battle passes a multiple of
// `snapshot_every` seconds of battle time (also while jumping). A jump forward plays the frames up to
// its target without drawing them; a jump back restores the nearest snapshot before its target into a
// battle made fresh, puts the reader after the snapshot's frames and plays on to the target. Either
// way the battle is the one that playing straight to that frame gives. The frames a jump plays again
// are not compared with the recording's state hashes a second time, but for its last two seconds:
// there a battle restored inexactly would differ from the recording.
//
// The frame only takes the state; a thread of the seeker's own packs it, so that neither playing nor a
// jump forward waits for that. Until it is packed a snapshot is held as taken, and a jump back may
// start from it as it is. Should the packer fall behind, a third state waits for it to catch up before
// it is taken: no more than two states wait, besides the one being packed.
//
// Packed, the snapshots share their bytes (ChunkStore): a chunk of state that an earlier snapshot
// holds too is held once. The wrecks of a long battle, which make most of its state, never change, so
// a snapshot costs little more than what changed since the one before.
//
// The snapshots are at most `most_snapshots` taking at most `most_bytes` (the chunks they hold, each
// once, the lists of them and the states waiting to be packed): when one more would break either
// bound, every other one is dropped and from then on only every other mark is taken (the marks held
// are the multiples of a stride that doubles), as often as it takes. So they never hold more than
// most_snapshots snapshots nor, once packed, more than most_bytes (unless a single snapshot is
// bigger), and a jump back plays at most stride * snapshot_every seconds of battle.
//
// With the defaults a 3 h battle passes 360 marks, which the count bound keeps (it thins a battle of
// over 4 h 16 min). In the crowded battle played for three hours (14,200 drones at its end, most of
// them wrecks) the last snapshot alone packs to 6.6 MB, but the 359 snapshots the battle passes
// share theirs and take 279 MB together: all are kept, 30 s apart, and a jump back plays at most 30 s.
class ReplaySeeker {
public:
    struct Options {
        double snapshot_every = 30;
        std::size_t most_snapshots = 512;
        std::size_t most_bytes = std::size_t{512} << 20;
        // false: the snapshots stay as taken, never packed, which spares a jump back the unpacking
        // and takes many times the memory.
        bool pack = true;
        // false: a snapshot shares no chunk with the others, each is packed as though alone (for
        // measuring what sharing gains).
        bool share_chunks = true;
        // true: a jump compares the state hashes of every frame it plays, also of those compared
        // before (slower; for measuring what skipping them gains).
        bool compare_again = false;
    };
    // Where a jump left the battle.
    enum class Landed {
        target,  // the first frame at or after the battle time asked for
        end,     // the last frame it may go to: before the game's ending, or the file's last frame
        failed,  // the battle could not be set up again or the file no longer reads; error() says why
    };

    // Sets the battle up at the replay's start and reads the frames once for the replay's length,
    // then goes back to the start. Throws as ReplayedBattle does.
    ReplaySeeker(replay::Reader& reader, Window& window, ReplayedBattle::Services services, Options options);
    ReplaySeeker(replay::Reader& reader, Window& window, ReplayedBattle::Services services);
    ~ReplaySeeker();
    ReplaySeeker(const ReplaySeeker&) = delete;
    ReplaySeeker& operator=(const ReplaySeeker&) = delete;

    // The battle as it stands; another one after a jump back.
    ReplayedBattle& battle() { return *battle_; }
    const ReplayLength& length() const { return length_; }
    // Frames played so far, and the battle's time.
    long long frame() const;
    double seconds();

    // Plays the next frame as ReplayedBattle::step() does, taking a snapshot when it passes a mark.
    bool step(bool show);
    // To the first frame whose battle time is `seconds` or more, but no further than the last frame
    // before the game's ending (or the file's last frame, for a file without one). No sound plays
    // while it jumps.
    Landed jump_to(double seconds);
    // Forward or back by `seconds` of battle time from where the battle stands.
    Landed jump_by(double seconds);
    // To the replay's first frame.
    Landed jump_to_start();
    // Why the last jump failed.
    const std::string& error() const { return error_; }

    // The snapshots held and the bytes they take.
    std::size_t snapshots_held() const;
    std::size_t snapshot_bytes() const;
    // Waits until every snapshot taken so far is packed (or dropped).
    void wait_for_packing();

    // Called with each battle made for a jump, before anything of it is drawn (the playback's line).
    std::function<void(ReplayedBattle&)> on_new_battle;

private:
    // A sound player that stays silent while the battle jumps.
    class Silenceable : public SoundPlayer {
    public:
        explicit Silenceable(SoundPlayer& sound) : sound_(sound) {}
        void play(const std::string& filename) override {
            if (!silent) sound_.play(filename);
        }
        bool silent = false;

    private:
        SoundPlayer& sound_;
    };
    class Silence;
    struct Held {
        long long frame = 0;
        double seconds = 0;
        std::shared_ptr<const std::string> state;          // as taken, until packed
        std::shared_ptr<const ChunkStore::Packed> packed;  // once packed
        // What the seeker counts of it besides the chunks: the state as taken, or the list of chunks.
        std::size_t own_bytes() const;
    };

    // The frame up to which a jump may play.
    long long last_frame() const;
    // Takes a snapshot when the battle stands at the first frame past a mark it holds none for.
    void keep_snapshot();
    // While a bound is broken: doubles the stride and drops the snapshots off it. `by_bytes`: the
    // bytes bound too (a state waiting for the packer counts all its bytes, so only the packer, which
    // knows the packed size, thins by bytes). Under the lock.
    void keep_within_bounds(bool by_bytes);
    // The packer's thread.
    void pack_snapshots();
    // A battle made fresh at the start or from a snapshot, with the reader put after its frames.
    bool rebuild(const Held* from);
    Landed play_to(double seconds);

    replay::Reader& reader_;
    Window& window_;
    Silenceable sound_;
    ReplayedBattle::Services services_;
    Options options_;
    std::unique_ptr<ReplayedBattle> battle_;
    ReplayLength length_;
    double start_seconds_ = 0;  // the battle's time at the first frame
    long long start_mark_ = 0;  // the mark the first frame stands at, which no snapshot needs
    std::string error_;
    bool broken_ = false;  // the reader lost its place: the battle plays no further
    // The frames up to here were compared with the recording by a battle that played them.
    long long compared_through_ = 0;

    // Shared with the packer, under the lock.
    mutable std::mutex mutex_;
    std::condition_variable wake_;    // the packer: a snapshot waits, or the seeker ends
    std::condition_variable packed_;  // the packer finished one
    long long stride_ = 1;
    ChunkStore chunks_;                    // before the snapshots, which hold its chunks
    std::map<long long, Held> snapshots_;  // by mark
    std::size_t own_bytes_ = 0;            // theirs besides the chunks
    std::deque<long long> waiting_;        // marks whose state waits to be packed
    bool packing_ = false;                 // the packer is at work on one
    bool stopping_ = false;
    std::thread packer_;  // last: started once everything else is made
};
