/*
 * Blocks two termination signals and polls for them between other work. The mask belongs to the
 * calling thread, so the object must be destroyed on the thread that made it.
 */
#include "replay/stop_signals.h"

#include <errno.h>
#include <time.h>

StopSignals::StopSignals() {
    sigemptyset(&stop_);
    sigaddset(&stop_, SIGINT);
    sigaddset(&stop_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_, &before_);
}

StopSignals::~StopSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

std::optional<int> StopSignals::taken() {
    const timespec no_wait{0, 0};
    for (;;) {
        const int signal = sigtimedwait(&stop_, nullptr, &no_wait);
        if (signal > 0) return signal;
        // An interrupted call says nothing about waiting signals, so it is repeated.
        if (errno != EINTR) return std::nullopt;  // EAGAIN: none waits
    }
}

const char* StopSignals::name(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }
