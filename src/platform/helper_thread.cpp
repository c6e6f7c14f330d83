#include "platform/helper_thread.h"

#include <chrono>
#include <utility>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMORA_PAUSE() _mm_pause()
#else
#define VELMORA_PAUSE() std::this_thread::yield()
#endif

namespace {

// How long the caller looks for the helper to be done with its last pieces before it sleeps between
// looks, which lets a helper that shares its processor run.
constexpr auto look_for_done = std::chrono::microseconds(200);
constexpr auto between_looks = std::chrono::microseconds(20);

// Looks until `ready` or until `how_long` is over; true when ready.
template <typename Ready>
bool look_until(Ready ready, std::chrono::steady_clock::duration how_long) {
    const auto until = std::chrono::steady_clock::now() + how_long;
    for (;;) {
        for (int looks = 0; looks < 64; ++looks) {
            if (ready()) return true;
            VELMORA_PAUSE();
        }
        if (std::chrono::steady_clock::now() > until) return ready();
    }
}

#if defined(__linux__)
// The processors a thread may run on.
struct Processors {
    cpu_set_t set;
    bool known = false;
    static Processors of_this_thread() {
        Processors p;
        CPU_ZERO(&p.set);
        p.known = pthread_getaffinity_np(pthread_self(), sizeof p.set, &p.set) == 0;
        return p;
    }
};

// Moves this thread off the processor `cpu` when it runs there, onto the others of `allowed`: two
// threads on one processor only take turns, while another one may be idle. The system tends to
// wake a thread on the processor of the thread that woke it.
void keep_off(int cpu, const Processors& allowed) {
    if (!allowed.known || cpu < 0 || cpu >= CPU_SETSIZE || sched_getcpu() != cpu) return;
    cpu_set_t others = allowed.set;
    CPU_CLR(cpu, &others);
    if (CPU_COUNT(&others) > 0) pthread_setaffinity_np(pthread_self(), sizeof others, &others);
}
#endif

}  // namespace

HelperThread::HelperThread(HelperOptions options) : options_(options), thread_([this] { serve(); }) {}

bool HelperThread::worth_it() {
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed) >= 2;
#endif
    return std::thread::hardware_concurrency() >= 2;
}

HelperThread::~HelperThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void HelperThread::share(int pieces, const std::function<void(int)>& work) {
#if defined(__linux__)
    caller_cpu_.store(sched_getcpu(), std::memory_order_relaxed);
#endif
    work_ = &work;
    pieces_ = pieces;
    next_.store(0, std::memory_order_relaxed);
    {
        std::lock_guard lock(mutex_);
        failure_ = nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        open_.store(true);  // publishes the share
    }
    wake_.notify_one();
    while (take_and_do()) {
    }
    // Every piece is taken. Closed, and the helper out of it (it leaves once its pieces are done),
    // the share is over and may be changed again.
    open_.store(false);
    auto helper_out = [this] { return !helper_in_.load(); };
    if (!look_until(helper_out, look_for_done))
        while (!helper_out()) std::this_thread::sleep_for(between_looks);
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex_);
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

bool HelperThread::take_and_do() {
    const int piece = next_.fetch_add(1, std::memory_order_relaxed);
    if (piece >= pieces_) return false;
    try {
        (*work_)(piece);
    } catch (...) {
        next_.store(pieces_);  // no piece starts after this one, on either thread
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        return false;
    }
    return true;
}

void HelperThread::expect_work() {
#if defined(__linux__)
    caller_cpu_.store(sched_getcpu(), std::memory_order_relaxed);
#endif
    {
        std::lock_guard lock(mutex_);
        expected_ = true;
    }
    wake_.notify_one();
}

void HelperThread::serve() {
#if defined(__linux__)
    const Processors allowed = Processors::of_this_thread();
#endif
    auto open = [this] { return open_.load(std::memory_order_acquire); };
    for (;;) {
        bool expected = false;
        if (!look_until(open, options_.look_for_work)) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return open() || stopping_ || expected_; });
            expected = std::exchange(expected_, false);
            if (stopping_) return;
        }
        // Before it looks further or takes pieces, and out of the lock.
#if defined(__linux__)
        if (options_.keep_off_caller) keep_off(caller_cpu_.load(std::memory_order_relaxed), allowed);
#endif
        // Woken ahead of the work: it looks for it a while, then sleeps again.
        if (!open() && !(expected && look_until(open, options_.look_when_expected))) continue;
        helper_in_.store(true);
        if (open_.load()) {
            while (take_and_do()) {
            }
        }
        helper_in_.store(false);
        // The share stays open until the caller has seen its last piece done: wait for it to close
        // rather than enter it again.
        look_until([this] { return !open_.load(std::memory_order_acquire); }, std::chrono::milliseconds(1));
    }
}
