#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Keeps one file, the checkpoint of the running battle, up to date: the battle's state is taken at a
// frame boundary (which is quick), and packed and written by a thread of the checkpointer's own,
// so that no frame waits for the compression or the disk. Each checkpoint replaces the last
// atomically (a temporary file, synced, renamed over it), so a crash at any moment leaves the
// previous checkpoint or the new one, never half of one.
class Checkpointer {
public:
    // Battle time between two checkpoints.
    static constexpr double BATTLE_SECONDS_APART = 60;

    // With `background` the thread runs at the lowest priority: woken as a frame hands a checkpoint
    // over, it would otherwise take the core from the frames on a busy machine.
    explicit Checkpointer(std::filesystem::path file, bool background = true);
    // Writes what it has been given, then stops.
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // After a frame: whether a checkpoint is due, at `battle_seconds` on the battlefield: the first
    // after BATTLE_SECONDS_APART, the next that much after the last one, and whenever the battle has
    // just been paused or the window has just lost the focus.
    bool due(double battle_seconds, bool paused, bool focused);

    // Hands a checkpoint over: the state taken at the frame, and what makes the file's bytes of it on
    // the thread. One that waits while another is written is replaced by a newer one.
    void keep(std::string state, std::function<std::string(const std::string& state)> file_bytes);

    // The room of a state handed over before, once written, to take the next state into (see
    // snapshot::take): a frame that writes a big state into fresh memory pays for every page it
    // touches. Empty when there is none.
    std::string room();

    // The battle has ended where a checkpoint is no longer needed: drops what waits, waits for the
    // write under way and removes the file.
    void discard();

    // Waits until everything handed over is written.
    void wait();

    // Checkpoints written so far, those that could not be, and why the last that failed did (empty
    // when none has).
    int written() const;
    int failed() const;
    std::string error() const;

    const std::filesystem::path& file() const { return file_; }

private:
    void work();

    const std::filesystem::path file_;
    const bool background_;
    // When the last checkpoint was due, and the pause and the focus as the last frame had them.
    std::optional<double> last_due_;
    bool was_paused_ = false;
    bool was_focused_ = true;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string waiting_state_;
    std::function<std::string(const std::string&)> waiting_;
    std::string room_;
    bool writing_ = false;
    bool stopping_ = false;
    int written_ = 0;
    int failed_ = 0;
    std::string error_;
    std::thread thread_;
};
