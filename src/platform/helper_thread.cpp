#include "platform/helper_thread.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMORA_PAUSE() _mm_pause()
#else
#define VELMORA_PAUSE() std::this_thread::yield()
#endif

namespace {

// How long the helper looks for more work after a piece before it sleeps: the pieces of one frame
// come well within this of each other.
constexpr auto keep_looking = std::chrono::milliseconds(2);

}  // namespace

HelperThread::HelperThread() : thread_([this] { serve(); }) {}

HelperThread::~HelperThread() {
    finish();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void HelperThread::start(std::function<void()> work) {
    finish();
    work_ = std::move(work);
    {
        std::lock_guard lock(mutex_);
        busy_.store(true, std::memory_order_release);
    }
    wake_.notify_one();
}

void HelperThread::finish() {
    for (int looks = 0; busy_.load(std::memory_order_acquire); ++looks) {
        // The helper may have lost its processor: then give ours up rather than spin.
        if (looks < 100000)
            VELMORA_PAUSE();
        else
            std::this_thread::yield();
    }
}

void HelperThread::expect_work() {
    {
        std::lock_guard lock(mutex_);
        expected_ = true;
    }
    wake_.notify_one();
}

void HelperThread::serve() {
    for (;;) {
        const auto until = std::chrono::steady_clock::now() + keep_looking;
        int looks = 0;
        while (!busy_.load(std::memory_order_acquire)) {
            if (++looks % 256 == 0 && std::chrono::steady_clock::now() > until) break;
            VELMORA_PAUSE();
        }
        if (!busy_.load(std::memory_order_acquire)) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return busy_.load(std::memory_order_acquire) || stopping_ || expected_; });
            expected_ = false;
            if (!busy_.load(std::memory_order_acquire)) {
                if (stopping_) return;  // and no work left
                continue;               // work is expected: look for it
            }
        }
        work_();
        busy_.store(false, std::memory_order_release);
    }
}
