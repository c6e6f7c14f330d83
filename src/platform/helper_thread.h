#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A second thread for work that splits in two halves: `start` hands it one half and returns at
// once, the caller does the other half meanwhile, and `finish` waits until the helper's half is
// done. One piece of work at a time; the work must not throw.
//
// The halves are short (a fraction of a millisecond) and come in bursts, while waking a sleeping
// thread can take longer than that on a virtual machine: the helper keeps looking for work for a
// while after each piece before it sleeps, it can be woken ahead of the work, and `finish` looks
// rather than sleeps.
class HelperThread {
public:
    HelperThread();
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    void start(std::function<void()> work);
    void finish();
    // Work is coming soon: a sleeping helper wakes and looks for it, so that it takes the work at
    // once when it comes.
    void expect_work();

    // Whether this machine runs two threads at once; a helper on one processor only takes turns.
    static bool worth_it() { return std::thread::hardware_concurrency() >= 2; }

private:
    void serve();

    std::function<void()> work_;     // written by `start` while the helper has none
    std::atomic<bool> busy_{false};  // work handed over and not yet done
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;  // under mutex_
    bool expected_ = false;  // under mutex_
    std::thread thread_;     // started last, once the rest is ready
};
