#include "replay/replay_seek.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "game.h"
#include "game_clock.h"
#include "replay/replay_input.h"
#include "snapshot/snapshot.h"

namespace {

// The most states that wait for the packer: each is the whole state as taken.
constexpr std::size_t MOST_WAITING = 2;

// A jump plays the frames a battle here has compared with the recording already without comparing
// their state hashes again, but for those of its last seconds before the target (or its last frames
// before the end), so that a battle restored inexactly still shows it where the jump lands. At 25
// frames a second and a hash every 25 frames, that is two hashes.
constexpr double LANDING_COMPARED_SECONDS = 2;
constexpr long long LANDING_COMPARED_FRAMES = 50;

// Reads the frames to their end, stepping a copy of the battle's clock as the loop steps it, and goes
// back to the first frame. `first_frame_starts`: the battle begins with the first frame (it is not
// continued from a snapshot), whose set-up time stands outside the battle's time.
ReplayLength measure(replay::Reader& reader, const Game& game, bool first_frame_starts) {
    ReplayLength length;
    GameClock clock = game.game_clock;
    bool first = first_frame_starts;
    while (const replay::Frame* frame = reader.next()) {
        if (first) clock.set_frame(frame->wall_time - frame->dt_ms / 1000.0, true);
        first = false;
        clock.set_frame(frame->wall_time, frame->paused);
        ++length.frames;
    }
    length.ends_with_game = reader.end() == replay::Reader::End::ending;
    if (game.start_time && length.frames > 0) length.seconds = clock.now() - *game.start_time;
    std::string error;
    if (!reader.rewind(error)) throw std::runtime_error("cannot read the replay again: " + error);
    return length;
}

}  // namespace

// Silences the sound for as long as it lives.
class ReplaySeeker::Silence {
public:
    explicit Silence(Silenceable& sound) : sound_(sound) { sound_.silent = true; }
    ~Silence() { sound_.silent = false; }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    Silenceable& sound_;
};

std::string battle_time_text(double seconds) {
    const long long whole = seconds > 0 ? static_cast<long long>(std::floor(seconds)) : 0;
    char text[32];
    if (whole < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

ReplaySeeker::ReplaySeeker(replay::Reader& reader, Window& window, ReplayedBattle::Services services)
    : ReplaySeeker(reader, window, services, Options{}) {}

ReplaySeeker::ReplaySeeker(replay::Reader& reader, Window& window, ReplayedBattle::Services services, Options options)
    : reader_(reader),
      window_(window),
      sound_(services.sound),
      services_{services.clock, sound_, services.game_log, services.scene_log},
      options_(options) {
    if (!(options_.snapshot_every > 0)) throw std::invalid_argument("snapshots need a time between them");
    if (options_.most_snapshots < 1) options_.most_snapshots = 1;
    battle_ = std::make_unique<ReplayedBattle>(reader_, window_, services_);
    length_ = measure(reader_, battle_->game(), reader_.header().snapshot.empty());
    start_seconds_ = seconds();
    start_mark_ = static_cast<long long>(std::floor(start_seconds_ / options_.snapshot_every));
    packer_ = std::thread([this] { pack_snapshots(); });
}

ReplaySeeker::~ReplaySeeker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    packer_.join();
}

std::size_t ReplaySeeker::snapshots_held() const {
    std::lock_guard lock(mutex_);
    return snapshots_.size();
}

std::size_t ReplaySeeker::snapshot_bytes() const {
    std::lock_guard lock(mutex_);
    return own_bytes_ + chunks_.bytes();
}

std::size_t ReplaySeeker::Held::own_bytes() const {
    return state ? state->size() : packed ? packed->chunks.capacity() * sizeof packed->chunks[0] : 0;
}

void ReplaySeeker::wait_for_packing() {
    std::unique_lock lock(mutex_);
    packed_.wait(lock, [this] { return waiting_.empty() && !packing_; });
}

long long ReplaySeeker::frame() const { return battle_->input().frames_played(); }

double ReplaySeeker::seconds() { return battle_->game().game_duration().value_or(0); }

bool ReplaySeeker::step(bool show) {
    if (broken_) return false;
    if (!battle_->step(show)) return false;
    if (!battle_->input().first_difference()) compared_through_ = std::max(compared_through_, frame());
    keep_snapshot();
    return true;
}

long long ReplaySeeker::last_frame() const {
    return length_.ends_with_game && length_.frames > 0 ? length_.frames - 1 : length_.frames;
}

void ReplaySeeker::keep_snapshot() {
    Game& game = battle_->game();
    if (!game.running || battle_->input().first_difference()) return;
    const long long mark = static_cast<long long>(std::floor(seconds() / options_.snapshot_every));
    if (mark <= start_mark_) return;
    {
        std::unique_lock lock(mutex_);
        if (mark % stride_ != 0 || snapshots_.count(mark)) return;
        packed_.wait(lock, [this] { return waiting_.size() < MOST_WAITING; });
    }
    auto state = std::make_shared<const std::string>(snapshot::take(game));
    {
        std::lock_guard lock(mutex_);
        if (mark % stride_ != 0) return;  // the packer thinned them out meanwhile
        own_bytes_ += state->size();
        snapshots_[mark] = Held{frame(), seconds(), std::move(state), nullptr};
        if (options_.pack) waiting_.push_back(mark);
        keep_within_bounds(!options_.pack);
    }
    if (options_.pack) wake_.notify_one();
}

void ReplaySeeker::keep_within_bounds(bool by_bytes) {
    while (snapshots_.size() > options_.most_snapshots ||
           (by_bytes && own_bytes_ + chunks_.bytes() > options_.most_bytes && snapshots_.size() > 1)) {
        stride_ *= 2;
        for (auto it = snapshots_.begin(); it != snapshots_.end();) {
            if (it->first % stride_ == 0) {
                ++it;
                continue;
            }
            own_bytes_ -= it->second.own_bytes();
            it = snapshots_.erase(it);  // frees the chunks no other snapshot holds
        }
    }
}

void ReplaySeeker::pack_snapshots() {
    std::unique_lock lock(mutex_);
    for (;;) {
        packing_ = false;
        packed_.notify_all();
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        const long long mark = waiting_.front();
        waiting_.pop_front();
        auto it = snapshots_.find(mark);
        if (it == snapshots_.end() || it->second.packed) continue;  // dropped by thinning
        const std::shared_ptr<const std::string> state = it->second.state;
        packing_ = true;
        lock.unlock();
        std::shared_ptr<const ChunkStore::Packed> packed;
        try {
            packed = std::make_shared<const ChunkStore::Packed>(chunks_.pack(*state, options_.share_chunks));
        } catch (const std::exception&) {
            // Out of memory, say: the state as taken stays, to be thinned out in its time.
        }
        lock.lock();
        it = snapshots_.find(mark);
        if (!packed || it == snapshots_.end() || it->second.state != state) continue;
        own_bytes_ -= it->second.own_bytes();
        it->second.state.reset();
        it->second.packed = std::move(packed);
        own_bytes_ += it->second.own_bytes();
        keep_within_bounds(true);
    }
}

bool ReplaySeeker::rebuild(const Held* from) {
    std::unique_ptr<ReplayedBattle> fresh;
    try {
        if (from) {
            const std::string unpacked = from->packed ? ChunkStore::unpack(*from->packed) : std::string();
            const std::string& state = from->packed ? unpacked : *from->state;
            fresh = std::make_unique<ReplayedBattle>(reader_, window_, services_,
                                                     ReplayedBattle::Resumed{state, from->frame});
        } else {
            fresh = std::make_unique<ReplayedBattle>(reader_, window_, services_);
        }
    } catch (const std::exception& e) {
        error_ = printable(e.what());
        return false;
    }
    // From here on the old battle has lost its place in the file: the fresh one takes over.
    std::string error;
    if (!reader_.rewind(error)) {
        error_ = "the replay cannot be read again: " + error;
    } else {
        const long long frames = from ? from->frame : 0;
        for (long long k = 0; k < frames; ++k)
            if (!reader_.next()) {
                error_ = "the replay no longer reads up to frame " + std::to_string(frames);
                break;
            }
    }
    battle_ = std::move(fresh);
    broken_ = !error_.empty();
    if (on_new_battle) on_new_battle(*battle_);
    return !broken_;
}

ReplaySeeker::Landed ReplaySeeker::play_to(double target) {
    Landed landed = Landed::target;
    while (seconds() < target) {
        const bool landing =
            target - seconds() <= LANDING_COMPARED_SECONDS || last_frame() - frame() <= LANDING_COMPARED_FRAMES;
        battle_->input().trust_through(landing || options_.compare_again ? 0 : compared_through_);
        if (frame() >= last_frame() || !step(false)) {
            landed = Landed::end;
            break;
        }
    }
    battle_->input().trust_through(0);
    return landed;
}

ReplaySeeker::Landed ReplaySeeker::jump_to(double target) {
    error_.clear();
    Silence silence(sound_);
    // The latest snapshot at or before the target (its frame is the first past its mark, so the
    // target's frame is not before it), else the start. A copy: the packer may replace it meanwhile.
    std::optional<Held> from;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [mark, held] : snapshots_)
            if (held.seconds <= target && held.frame <= last_frame()) from = held;
    }
    // The battle as it stands is a better start when it stands before the target and not before that
    // snapshot.
    const bool here = !broken_ && seconds() < target && (!from || from->frame <= frame());
    if (!here && !rebuild(from ? &*from : nullptr)) return Landed::failed;
    return play_to(target);
}

ReplaySeeker::Landed ReplaySeeker::jump_by(double by) { return jump_to(seconds() + by); }

ReplaySeeker::Landed ReplaySeeker::jump_to_start() {
    error_.clear();
    Silence silence(sound_);
    if (frame() == 0 && !broken_) return Landed::target;
    return rebuild(nullptr) ? Landed::target : Landed::failed;
}
