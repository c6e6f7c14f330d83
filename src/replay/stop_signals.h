#pragma once

#include <signal.h>

#include <optional>

// SIGINT and SIGTERM held back while a replay plays, so that a stop request ends the playback between
// two frames and the program removes what it made (its temporary folder) before it exits, instead of
// dying where it stands. Make it before any thread starts: the threads made later (SDL's) keep the
// signals blocked too, so none of them is delivered anywhere and each waits to be taken. Nothing is
// global: the playback asks the one object main made. A signal the process ignores stays ignored.
class StopSignals {
public:
    StopSignals();
    // Unblocks the signals again; one still waiting is then delivered.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A SIGINT or SIGTERM that came, taken so that it is not delivered again; nothing when none came.
    // Does not wait.
    std::optional<int> taken();

    // "SIGINT" or "SIGTERM".
    static const char* name(int signal);

private:
    sigset_t stop_;
    sigset_t before_;
};
