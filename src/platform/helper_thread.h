#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// The helper thread's tricks, each of which the benchmarks switch off to measure what it brings.
struct HelperOptions {
    // The helper moves off the caller's processor when it finds itself there.
    bool keep_off_caller = true;
    // How long the helper looks for the next share after one before it sleeps; zero sleeps at once.
    std::chrono::microseconds look_for_work{1000};
    // How long a helper woken ahead of the work (`expect_work`) looks for it before it sleeps again.
    std::chrono::microseconds look_when_expected{1000};
};

// A second thread that shares work cut in pieces with the thread that calls `share`: the two take
// the pieces in turn until none is left, each piece done wholly by one of them, and `share` returns
// when every piece is done.
//
// Waking a sleeping thread can take longer than a piece on a virtual machine, and the system may
// even run the helper on the caller's own processor for a while. So the caller never waits for the
// helper to begin: it takes every piece the helper has not, and waits at most for the ones the
// helper is at.
class HelperThread {
public:
    // Starts the thread; throws std::system_error when it cannot be started.
    explicit HelperThread(HelperOptions options = HelperOptions());
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Runs work(0) to work(pieces - 1), each once, on this thread and the helper. Pieces that run
    // side by side must not write the same memory. A piece that throws ends the share: no piece
    // starts after it, `share` returns once the pieces under way are done and throws the first
    // exception on the caller's thread; the helper goes on serving.
    void share(int pieces, const std::function<void(int)>& work);
    // Work is coming soon: a sleeping helper wakes and looks for it.
    void expect_work();

    // Whether this process may run on at least two processors; a helper sharing one with the
    // caller only takes turns with it. The machine's count is not enough: a process may be kept to
    // fewer (taskset, a container's processor set).
    static bool worth_it();

private:
    void serve();
    // Takes the next piece and does it; false when none is left or a piece threw.
    bool take_and_do();

    HelperOptions options_;
    // The share under way, written by `share` only while the helper is out of it.
    const std::function<void(int)>* work_ = nullptr;
    int pieces_ = 0;
    std::atomic<int> next_{0};  // the next piece to take
    // A share is open, and the helper is in it, taking and doing pieces: each side sets its own flag
    // and then reads the other's, so that the caller never changes a share the helper is in, and
    // returns only when the helper is out.
    std::atomic<bool> open_{false};
    std::atomic<bool> helper_in_{false};
    // The processor the caller last shared or expected work from, -1 if not known.
    std::atomic<int> caller_cpu_{-1};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;       // under mutex_
    bool expected_ = false;       // under mutex_
    std::exception_ptr failure_;  // under mutex_: what the first piece to throw in this share threw
    std::thread thread_;          // started last, once the rest is ready
};
