#include "app.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>

#include "drone_set.h"
#include "game.h"
#include "game_loop.h"
#include "io/json_file.h"
#include "io/printable_text.h"
#include "kept_battle.h"
#include "logging.h"
#include "random.h"
#include "replay/recording.h"
#include "replay/recording_input.h"
#include "replay/replay_tail.h"
#include "scene/scene.h"
#include "screens.h"
#include "snapshot/checkpointer.h"
#include "update.h"
#include "ux/keyboard.h"
#include "ux/window.h"

namespace {

// Saves everything a normal run keeps: scene.json, map.json, game.json and the player's classes.
// Nothing at all when the data directory cannot be written, so the old files stay as they were.
void cleanup_everything(Game& game, bool save) {
    if (!save) return;
    game.serialize();
    game.own_drone_set.serialize();
}

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

DataDirStatus prepare_data_dir(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return {false, errno_text(ENOTDIR)};
    fs::create_directories(dir, ec);
    if (ec) return {false, ec.message()};
    // A real write finds what the permission bits do not tell: a read-only mount, a full disk.
    fs::path probe = dir / (".write-test-" + std::to_string(::getpid()));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {false, errno_text(errno)};
    const char block[4096] = {};
    int error = 0;
    if (::write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block))
        error = errno != 0 ? errno : ENOSPC;  // a short write means the disk is full
    else if (::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (error != 0) return {false, errno_text(error)};
    return {};
}

namespace {

// How one pass from the start screen ended: the program is done, or the start screen comes again
// with a game made anew (a kept battle could not be restored into the last one).
enum class Pass { done, start_again };

// What stays from one pass to the next.
struct RunState {
    explicit RunState(Platform& platform)
        : p(platform),
          data_dir(prepare_data_dir(platform.data_dir)),
          keyboard(platform.clock, platform.window.keys()),
          id_random(platform.seed ^ 0x9e3779b97f4a7c15ULL) {}

    Platform& p;
    DataDirStatus data_dir;
    Keyboard keyboard;
    // The installation identifier draws from a stream of its own, so that a replay needs only the
    // seed whether or not this run made a new identifier.
    SeededRandom id_random;
    bool first_pass = true;
    std::optional<std::string> update_url;
    // A kept battle that could not be restored in the last pass: the start screen says why.
    KeptBattleNote failed_restore;
    // The interrupted battle's replay differed from its checkpoint in the last pass, which left that
    // battle at a frame it never had: this pass continues it again, from the checkpoint alone, and
    // the status bar says why.
    std::optional<std::string> checkpoint_alone;
};

std::string seconds_text(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Starts the replay of the battle that this header begins, just before its first frame; the game
// plays on unrecorded when the file cannot be made.
void start_recording(Platform& p, Game& game, const replay::Header& header, LiveInput& live,
                     std::optional<RecordingInput>& recorder, std::filesystem::path& replay_file) {
    std::string error;
    auto writer = start_replay_file(p.data_dir, std::chrono::system_clock::now(), header, replay_file, error);
    if (writer) {
        recorder.emplace(live, std::move(writer), game.status_bar, p.game_log);
    } else {
        p.game_log.warning("This game is not recorded: " + error);
        game.status_bar.notice("This game is not recorded: " + error);
    }
}

// Passes sounds on, except while muted: the frames of a replay played again into a battle are not
// heard.
class MutableSound : public SoundPlayer {
public:
    explicit MutableSound(SoundPlayer& sound) : sound_(sound) {}
    void play(const std::string& filename) override {
        if (!muted) sound_.play(filename);
    }
    bool muted = false;

private:
    SoundPlayer& sound_;
};

// Says on the start screen's note and in the log why the battle kept in `place` cannot be continued,
// and where it was set aside.
void note_unreadable(KeptBattleNote& note, const kept_battle::Place& place, const std::string& error,
                     const std::filesystem::path& set_aside, Logger& log) {
    const bool interrupted = &place == &kept_battle::INTERRUPTED;
    (interrupted ? note.interrupted_unreadable : note.unreadable) = error;
    (interrupted ? note.interrupted_set_aside_as : note.set_aside_as) = set_aside.filename().string();
    log.warning("The " + std::string(place.called) + " battle cannot be continued: " + error +
                (set_aside.empty() ? std::string() : "; set aside as " + set_aside.string()));
}

// The start screen's note on the kept battles, offering the one in `offered`, and what the log keeps
// of them.
KeptBattleNote note_of(const kept_battle::Lookup& suspended, const kept_battle::Lookup& interrupted,
                       bool offer_interrupted, Logger& log) {
    KeptBattleNote note;
    const kept_battle::Lookup& offered = offer_interrupted ? interrupted : suspended;
    if (offered.battle) note.battle = offered.battle->summary;
    note.interrupted = offer_interrupted;
    if (!suspended.error.empty())
        note_unreadable(note, kept_battle::SUSPENDED, suspended.error, suspended.set_aside, log);
    if (!interrupted.error.empty())
        note_unreadable(note, kept_battle::INTERRUPTED, interrupted.error, interrupted.set_aside, log);
    return note;
}

// Restores a kept battle into a game made fresh, with the keyboard lockout it had (which a checkpoint,
// taken while the battle ran, holds): why it cannot be restored, or empty.
std::string restore_with_lockout(Platform& p, Game& game, const kept_battle::Found& battle, double& lockout) {
    Keyboard keyboard(p.clock, p.window.keys());
    keyboard.last_event = lockout;
    game.keyboard = &keyboard;
    const std::string error = kept_battle::restore(game, battle);
    game.keyboard = nullptr;
    lockout = keyboard.last_event;
    return error;
}

const std::string FROM_CHECKPOINT = "Continued from the last checkpoint: ";

// What became of an interrupted battle's replay tail.
struct TailOutcome {
    // What the status bar says when the tail was not played whole, or empty.
    std::string said;
    // The tail differed from the checkpoint's battle, which it left at a frame it never had: the
    // battle is to be restored again and go on from the checkpoint alone.
    bool restore_again = false;
};

// Brings a battle restored from the checkpoint of an interrupted battle up to the last frame its
// replay kept, without a sound: the frames after the checkpoint's are played again into it.
// A kept battle of older battle rules goes on under this program's: said in one line.
std::string older_rules(const kept_battle::Found& battle) {
    return "kept by velmora " + printable_text(battle.program_version) + " under battle rules " +
           std::to_string(battle.rules_version) + ", it goes on under rules " + std::to_string(BATTLE_RULES_VERSION);
}

TailOutcome play_interrupted_tail(Platform& p, Game& game, MutableSound& sound, const kept_battle::Found& battle,
                                  double lockout) {
    const snapshot::Summary& summary = battle.summary;
    // A replay plays only under the rules it was recorded with.
    if (battle.rules_version != BATTLE_RULES_VERSION)
        return {FROM_CHECKPOINT + older_rules(battle) + ", which do not play its replay"};
    if (summary.replay.empty()) return {FROM_CHECKPOINT + "it names no replay"};
    std::string error;
    auto reader = replay::Reader::open(replays_folder(p.data_dir) / summary.replay, BATTLE_RULES_VERSION, error);
    if (!reader) return {FROM_CHECKPOINT + "its replay " + summary.replay + " cannot be read (" + error + ")"};
    sound.muted = true;
    const TailPlayed played = play_replay_tail(game, p.window, *reader, summary.replay_frames, lockout);
    sound.muted = false;
    if (played.whole) return {};
    // The checkpoint is newer than what the replay had written: nothing after it was lost.
    if (played.ends_before) {
        p.game_log.info("The interrupted battle goes on from its checkpoint: " + played.why);
        return {};
    }
    if (played.differs) return {FROM_CHECKPOINT + played.why, true};
    if (played.frames == 0) return {FROM_CHECKPOINT + played.why};
    // A damaged replay: the frames before the damage matched the battle, which goes on after them.
    return {"Continued " + std::to_string(played.frames) + " frames after the last checkpoint: " + played.why};
}

// The time on the battlefield that an interrupted battle's replay adds after its checkpoint.
double interrupted_tail_seconds(Platform& p, const snapshot::Summary& summary) {
    if (summary.replay.empty()) return 0;
    std::string error;
    auto reader = replay::Reader::open(replays_folder(p.data_dir) / summary.replay, BATTLE_RULES_VERSION, error);
    return reader ? replay_seconds_after(*reader, summary.replay_frames) : 0;
}

// The kept battles that a battle continued from them leaves on disk until its own state is there: the
// suspended one is removed after the continued battle's first checkpoint, the interrupted one is
// replaced by it. Whatever is left when the battle is over goes then.
struct KeptStates {
    bool suspended = false;
    bool interrupted = false;
};

// A suspended battle that could not be kept, with the system's reason, and what of it stays kept.
NotKept not_kept_now(Platform& p, const std::string& why, std::optional<Checkpointer>& checkpoints,
                     const KeptStates& older) {
    NotKept not_kept{why, std::nullopt};
    if (checkpoints) checkpoints->wait();
    // This battle's own checkpoint, or the interrupted battle's it was continued from, which only its
    // own first one would have replaced.
    const bool checkpoint = (checkpoints && checkpoints->written() > 0) || older.interrupted;
    for (const auto* place : {&kept_battle::INTERRUPTED, &kept_battle::SUSPENDED}) {
        if (place == &kept_battle::INTERRUPTED ? !checkpoint : !older.suspended) continue;
        const kept_battle::Lookup lookup = kept_battle::find(p.data_dir, *place);
        if (!lookup.battle) continue;
        if (!not_kept.stays_at || lookup.battle->summary.seconds > *not_kept.stays_at)
            not_kept.stays_at = lookup.battle->summary.seconds;
    }
    return not_kept;
}

// The battle that has just ended its loop, and what keeps or replays it.
struct EndedBattle {
    Platform& p;
    const RunState& run;
    Game& game;
    ScreenIO io;
    std::optional<RecordingInput>& recorder;
    const std::filesystem::path& replay_file;
    std::optional<Checkpointer>& checkpoints;
    KeptStates older;
};

// Keeps a suspended battle, or writes what the end of a battle decided, tidies the kept states it
// leaves behind, then shows the closing screen or the end screen.
void end_battle(EndedBattle b) {
    Platform& p = b.p;
    Game& game = b.game;
    const bool writable = b.run.data_dir.writable;
    const std::string seconds = seconds_text(game.game_duration().value_or(0));
    const bool suspending = game.suspending;
    bool over = true, suspended_kept = false;
    NotKept not_kept;
    const std::filesystem::path file = p.data_dir / kept_battle::FILE_NAME;
    if (suspending) {
        // Kept between two frames, without the quit submenu it was suspended from. A battle that
        // cannot be kept is over after all, unless a state of it stays kept (its last checkpoint, or
        // the battle it was continued from): nothing kept is removed until what replaces it is on disk.
        game.set_submenu(nullptr);
        snapshot::Summary summary = snapshot::summarize(game, unix_now());
        if (b.recorder) {
            summary.replay = b.replay_file.filename().string();
            summary.replay_frames = b.recorder->frames();
        }
        std::string why = writable ? std::string() : b.run.data_dir.reason;
        suspended_kept = writable && kept_battle::keep(game, p.data_dir, summary, &why);
        if (suspended_kept) {
            over = false;
            p.game_log.info("Battle suspended at " + seconds + " s on the battlefield, kept in " + file.string());
            if (b.checkpoints) b.checkpoints->discard();
            if (b.older.interrupted && !b.checkpoints) kept_battle::remove(p.data_dir, kept_battle::INTERRUPTED);
        } else {
            p.game_log.warning("The battle could not be kept in " + file.string() + ": " + why);
            if (writable) not_kept = not_kept_now(p, why, b.checkpoints, b.older);
            over = !not_kept.stays_at;
        }
    } else {
        p.game_log.info("Battle ended after " + seconds + " s on the battlefield");
    }
    if (over) {
        // What the battle's end decided is on disk before any screen waits for the player, and before
        // the checkpoint that would otherwise offer the battle again goes: the personal record (the
        // longest time on the battlefield in any Ultra game, won or not) and its replay.
        if (game.keep_record() && writable) {
            if (!write_file_atomically(game.filename(), game.file_text()))
                p.game_log.warning("Could not write " + game.filename().string());
            if (b.recorder) set_record_replay(p.data_dir, b.replay_file.filename().string());
        }
        if (b.checkpoints) b.checkpoints->discard();
        if (writable && b.older.suspended) kept_battle::remove(p.data_dir, kept_battle::SUSPENDED);
        if (writable && b.older.interrupted && !b.checkpoints)
            kept_battle::remove(p.data_dir, kept_battle::INTERRUPTED);
    }
    if (suspending)
        suspended_screen(b.io, game, file, suspended_kept, p.on_steam, not_kept);
    else
        game_over_screen(b.io, game, p.on_steam);
}

Pass run_pass(RunState& run) {
    Platform& p = run.p;
    const bool writable = run.data_dir.writable;

    // The battle draws from the seed alone (a continued battle takes the generator's state from its
    // snapshot).
    SeededRandom random(p.seed);

    // The game first, then its battlefield (which reads scene.json), then the window's interface.
    MutableSound sound(p.sound);
    Game game(GameServices{p.clock, random, sound, p.game_log, p.scene_log, p.out, p.data_dir});
    if (!writable) {
        // Said once on the console and kept on the status bar; the game plays on without saving.
        std::string warning =
            "Nothing will be saved: cannot write to " + p.data_dir.string() + " (" + run.data_dir.reason + ")";
        if (run.first_pass) p.game_log.warning(warning);
        game.status_bar.notice(warning);
    }
    BattlefieldScene scene(game);
    game.set_scene(&scene);
    game.init_screen(p.window);
    game.deserialize();
    game.own_drone_set.deserialize();

    if (run.first_pass) {
        if (p.configure_logging && writable) p.configure_logging();
        run.update_url = check_for_update(p.on_steam, p.http, p.data_dir, run.id_random, p.out);
        run.first_pass = false;
    }

    // A kept battle is offered only where it can be taken out of its place once it goes on: the
    // suspended one or the interrupted one. When both are there, one is a later state of the other's
    // battle (the run stopped between writing one and removing the other): the newer is offered, the
    // suspended one when they are as new, and the other goes with it.
    kept_battle::Lookup suspended, interrupted;
    if (writable) {
        kept_battle::tidy_continued(p.data_dir);
        suspended = kept_battle::find(p.data_dir, kept_battle::SUSPENDED);
        interrupted = kept_battle::find(p.data_dir, kept_battle::INTERRUPTED);
    }
    const bool offer_interrupted = interrupted.battle && (!suspended.battle || interrupted.battle->summary.kept_at >
                                                                                   suspended.battle->summary.kept_at);
    const kept_battle::Place& place = offer_interrupted ? kept_battle::INTERRUPTED : kept_battle::SUSPENDED;
    const kept_battle::Place& other_place = offer_interrupted ? kept_battle::SUSPENDED : kept_battle::INTERRUPTED;
    const kept_battle::Lookup& kept = offer_interrupted ? interrupted : suspended;
    const kept_battle::Lookup& other = offer_interrupted ? suspended : interrupted;
    KeptBattleNote note = note_of(suspended, interrupted, offer_interrupted, p.game_log);
    // An interrupted battle goes on from where its replay's frames after the checkpoint bring it.
    if (offer_interrupted) note.battle->seconds += interrupted_tail_seconds(p, interrupted.battle->summary);
    if (!run.failed_restore.unreadable.empty() || !run.failed_restore.interrupted_unreadable.empty())
        note = std::exchange(run.failed_restore, {});

    ScreenIO io{p.window, run.keyboard, p.clock};
    // The player chose to continue the interrupted battle in the last pass already.
    const std::optional<std::string> checkpoint_alone =
        offer_interrupted ? std::exchange(run.checkpoint_alone, std::nullopt) : std::nullopt;
    const ScreenResult chosen = checkpoint_alone ? ScreenResult::continued
                                                 : intro_screen(io, game, p.browser, run.update_url, p.on_steam, note);
    if (chosen == ScreenResult::left) {
        cleanup_everything(game, writable);
        return Pass::done;
    }
    const bool continuing = chosen == ScreenResult::continued;
    if (continuing) {
        double lockout = run.keyboard.last_event;
        const std::string error = restore_with_lockout(p, game, *kept.battle, lockout);
        if (!error.empty()) {
            const std::filesystem::path aside = kept_battle::set_aside_unreadable(p.data_dir, place);
            run.failed_restore = {};
            note_unreadable(run.failed_restore, place, error, aside, p.game_log);
            return Pass::start_again;
        }
        if (offer_interrupted) {
            TailOutcome tail{checkpoint_alone.value_or("")};
            if (!checkpoint_alone) tail = play_interrupted_tail(p, game, sound, *kept.battle, lockout);
            if (tail.restore_again) {
                run.checkpoint_alone = tail.said;
                return Pass::start_again;
            }
            if (!tail.said.empty()) {
                p.game_log.warning(tail.said);
                game.status_bar.warning(tail.said);
            }
        } else if (kept.battle->rules_version != BATTLE_RULES_VERSION) {
            std::string said = older_rules(*kept.battle);
            said[0] = 'K';
            p.game_log.info(said);
            game.status_bar.warning(said);
        }
        p.game_log.info("Battle continued at " + seconds_text(game.game_duration().value_or(0)) +
                        " s on the battlefield");
    }
    loading_screen(io);
    if (loaded_screen(io, scene) == ScreenResult::stopped) {
        cleanup_everything(game, writable);
        return Pass::done;
    }

    // A battle continued from a kept one leaves it in its place until the continued battle's own
    // first checkpoint is on disk, so that a kill at any moment leaves a battle to offer. The other
    // kept battle, an older state of the continued one, goes with it. A new battle abandons both.
    KeptStates older;
    if (continuing) {
        older.suspended =
            &place == &kept_battle::SUSPENDED || (other.battle && &other_place == &kept_battle::SUSPENDED);
        older.interrupted =
            &place == &kept_battle::INTERRUPTED || (other.battle && &other_place == &kept_battle::INTERRUPTED);
    } else {
        for (const auto& [lookup, where] : {std::pair{&kept, &place}, std::pair{&other, &other_place}}) {
            if (!lookup->battle) continue;
            const bool record = kept_battle::abandon(game, *lookup->battle, p.data_dir, *where);
            // The replay the kept battle was being recorded in is the record's (files kept by earlier
            // versions may link none).
            const std::string& replay = lookup->battle->summary.replay;
            if (record && snapshot::is_linkable_replay_name(replay)) set_record_replay(p.data_dir, replay);
            p.game_log.info("The " + std::string(where->called) + " battle was abandoned" +
                            (record ? ": a new personal record" : ""));
        }
    }

    // The battle starts: its clock, then the bases, the replay and the first spawns. The frame cap
    // starts once they are done, so the first frame steps the drones by one frame; the battle's time
    // includes them. A continued battle has all of these from its snapshot; the time since it was kept
    // counts as paused, so its clock goes on from where it stood, and its frame cap starts after its
    // replay's header and file are made.
    const double start = p.clock.now();
    LiveInput live(p.window, p.clock, GameLoop::FPS);
    std::optional<RecordingInput> recorder;
    std::filesystem::path replay_file;
    if (continuing) {
        kept_battle::go_on(game, start);
        if (writable)
            start_recording(p, game, continued_battle_header(game, p.seed, p.on_steam, run.keyboard.last_event), live,
                            recorder, replay_file);
    } else {
        game.game_clock.start(start);
        replay::Header header = battle_header(game, p.seed, p.on_steam, start, run.keyboard.last_event);
        game.start();
        if (writable) start_recording(p, game, header, live, recorder, replay_file);
    }
    GameLoop loop(game, p.window, recorder ? static_cast<BattleInput&>(*recorder) : live, run.keyboard.last_event);
    if (continuing)
        loop.resume();
    else
        loop.begin(start);
    // A recorded battle keeps its checkpoint up to date, for a start after a crash or a kill; linked
    // to its replay, whose frames after it bring the battle back to where it was interrupted.
    std::optional<Checkpointer> checkpoints;
    if (recorder) checkpoints.emplace(p.data_dir / kept_battle::CHECKPOINT_NAME);
    int checkpoint_failures = 0;
    while (game.running) {
        loop.frame();
        // The continued battle's first checkpoint is on disk: the suspended battle it came from goes.
        if (older.suspended && checkpoints && checkpoints->written() > 0) {
            kept_battle::remove(p.data_dir, kept_battle::SUSPENDED);
            older.suspended = false;
            older.interrupted = false;  // replaced by that checkpoint
        }
        // A checkpoint that could not be written leaves the battle unprotected: said as it is seen.
        if (checkpoints && checkpoints->failed() > checkpoint_failures) {
            checkpoint_failures = checkpoints->failed();
            const std::string warning = "The checkpoint could not be written: " + checkpoints->error();
            p.game_log.warning(warning);
            game.status_bar.notice(warning);
        }
        if (checkpoints && game.running &&
            checkpoints->due(game.game_duration().value_or(0), game.paused, p.window.focused())) {
            snapshot::Summary summary = snapshot::summarize(game, unix_now());
            summary.replay = replay_file.filename().string();
            summary.replay_frames = recorder->frames();
            checkpoints->keep(
                snapshot::take(game, checkpoints->room()),
                [summary = std::move(summary)](const std::string& state) { return snapshot::pack(state, summary); });
        }
    }
    if (recorder) recorder->finish(game);
    run.keyboard.last_event = loop.keyboard_last_event();

    end_battle({p, run, game, io, recorder, replay_file, checkpoints, older});
    cleanup_everything(game, writable);
    return Pass::done;
}

}  // namespace

int run_program(Platform& p) {
    RunState run(p);
    while (run_pass(run) == Pass::start_again) {
    }
    return 0;
}
