#pragma once

#include <string>

#include "replay/replay_file.h"

class Game;
class Window;

// What playing a replay's tail did.
struct TailPlayed {
    long long frames = 0;  // frames played
    // Every frame the replay recorded after the checkpoint was played, as recorded.
    bool whole = false;
    // A recorded state hash differed: the battle stands at a frame the recorded battle never had.
    bool differs = false;
    // The replay's frames, whole as far as they go, end at or before the checkpoint's: the
    // checkpoint is newer than the replay's last write (a kill just after it), and nothing is lost.
    bool ends_before = false;
    // When not: why ("the replay ends before the checkpoint", "the replay differs from the
    // checkpoint's battle at frame 130").
    std::string why;
    // The battle's keyboard lockout after the last frame, for the loop that goes on.
    double keyboard_last_event = 0;
};

// A battle restored from a checkpoint taken after the first `skip` frames of its replay, brought up
// to the replay's last written frame: the frames after those are played into it, without drawing,
// until they are over, the battle ends, or a recorded state hash differs (the battle then stands
// where that frame left it, `differs` is set and `why` says so). `keyboard_last_event` is the lockout the restored
// battle had.
TailPlayed play_replay_tail(Game& game, Window& window, replay::Reader& reader, long long skip,
                            double keyboard_last_event);

// The time on the battlefield that the replay's frames after the first `skip` add, as far as they
// read: how far past its checkpoint the tail would bring a battle that plays as recorded.
double replay_seconds_after(replay::Reader& reader, long long skip);
