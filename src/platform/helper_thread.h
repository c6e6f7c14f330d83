#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A second thread that shares work cut in pieces with the thread that calls `share`: the two take
// the pieces in turn until none is left, each piece done wholly by one of them, and `share` returns
// when every piece is done.
//
// Waking a sleeping thread can take longer than a piece on a virtual machine, and the system may
// even run the helper on the caller's own processor for a while. So the caller never waits for the
// helper to begin: it takes every piece the helper has not, and waits at most for the ones the
// helper is at. The helper keeps off the caller's processor, looks for work for a while after each
// share before it sleeps, and can be woken ahead of the work.
class HelperThread {
public:
    HelperThread();
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Runs work(0) to work(pieces - 1), each once, on this thread and the helper. The work must not
    // throw, and pieces that run side by side must not write the same memory.
    void share(int pieces, const std::function<void(int)>& work);
    // Work is coming soon: a sleeping helper wakes and looks for it.
    void expect_work();

    // Whether this machine runs two threads at once; a helper on one processor only takes turns.
    static bool worth_it() { return std::thread::hardware_concurrency() >= 2; }

private:
    void serve();
    // Takes the next piece and does it; false when none is left.
    bool take_and_do();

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
    bool stopping_ = false;  // under mutex_
    bool expected_ = false;  // under mutex_
    std::thread thread_;     // started last, once the rest is ready
};
