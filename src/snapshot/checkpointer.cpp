/*
 * Runs one worker thread that turns battle states into the checkpoint file, while the caller only
 * decides when and hands a state over. A single slot, waiting_state_ with waiting_, carries work
 * from keep() to work(), and writing_ covers the time when the slot is already empty but the file
 * is not yet done. The mutex guards the slot, the flags and the results, and one condition
 * variable wakes the worker as well as those waiting for it.
 */
#include "snapshot/checkpointer.h"

#include <system_error>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "io/json_file.h"

Checkpointer::Checkpointer(std::filesystem::path file, bool background)
    : file_(std::move(file)), background_(background), thread_([this] { work(); }) {}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool Checkpointer::due(double battle_seconds, bool paused, bool focused) {
    // Due at 10, then again at 70; a pause at 30 is due too and moves the next to 90.
    const bool now = !last_due_ || battle_seconds - *last_due_ >= BATTLE_SECONDS_APART || (paused && !was_paused_) ||
                     (!focused && was_focused_);
    was_paused_ = paused;
    was_focused_ = focused;
    if (now) last_due_ = battle_seconds;
    return now;
}

void Checkpointer::keep(std::string state, std::function<std::string(const std::string&)> file_bytes) {
    {
        std::lock_guard lock(mutex_);
        waiting_state_ = std::move(state);
        waiting_ = std::move(file_bytes);
    }
    changed_.notify_all();
}

std::string Checkpointer::room() {
    std::lock_guard lock(mutex_);
    return std::move(room_);
}

void Checkpointer::discard() {
    std::unique_lock lock(mutex_);
    // Emptied before the wait, so that the worker finds nothing afterwards that would bring the
    // file back.
    waiting_ = nullptr;
    waiting_state_ = std::string();
    changed_.wait(lock, [this] { return !writing_; });
    std::error_code ec;
    std::filesystem::remove(file_, ec);
}

void Checkpointer::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !writing_ && !waiting_; });
}

int Checkpointer::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

int Checkpointer::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

std::string Checkpointer::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Takes what waits, makes its bytes and writes them, until stopped with nothing waiting.
void Checkpointer::work() {
#ifdef __linux__
    // The nice value of this thread alone.
    if (background_) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_ || stopping_; });
        // Stopping counts only with an empty slot: a state handed over just before destruction is
        // still written.
        if (!waiting_) return;
        std::function<std::string(const std::string&)> make = std::move(waiting_);
        std::string state = std::move(waiting_state_);
        waiting_ = nullptr;
        writing_ = true;
        // Packing and writing run unlocked, so that keep() does not hold up a frame for them.
        lock.unlock();
        std::string why;
        try {
            std::string reason;
            if (!write_file_atomically(file_, make(state), &reason))
                why = "cannot write " + file_.string() + " (" + reason + ")";
        } catch (const std::exception& e) {
            // An exception leaving the thread's function would end the program.
            why = e.what();
        }
        lock.lock();
        if (state.capacity() > room_.capacity()) room_ = std::move(state);
        writing_ = false;
        if (why.empty())
            ++written_;
        else {
            ++failed_;
            error_ = why;
        }
        changed_.notify_all();
    }
}
