/*
 * Battle time is wall time minus accumulated paused time, so it resumes after a pause where it
 * stood.
 */
#include "game_clock.h"

#include "snapshot/state_archive.h"

void GameClock::start(double wall_time) {
    set_ = true;
    last_wall_ = wall_time;
    time_ = wall_time - paused_total_;
}

void GameClock::set_frame(double wall_time, bool paused) {
    if (!set_) start(wall_time);
    if (paused)
        paused_total_ += wall_time - last_wall_;
    else
        time_ = wall_time - paused_total_;
    // Moves in paused frames too, so no paused interval is counted twice.
    last_wall_ = wall_time;
}

void GameClock::walk(StateArchive& archive) {
    archive.field(set_);
    archive.seconds(time_);
    archive.seconds(last_wall_);
    archive.seconds(paused_total_);
}
