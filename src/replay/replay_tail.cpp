/*
 * Plays the frames recorded after a checkpoint into a restored battle, and works out how much
 * battle time such frames add. Both functions read forward through the reader they are given and
 * count the skipped frames from where it stands, so one call moves it on for the next.
 */
#include "replay/replay_tail.h"

#include "game.h"
#include "game_loop.h"
#include "replay/replay_input.h"

TailPlayed play_replay_tail(Game& game, Window& window, replay::Reader& reader, long long skip,
                            double keyboard_last_event) {
    TailPlayed played;
    played.keyboard_last_event = keyboard_last_event;
    for (long long i = 0; i < skip; ++i)
        if (!reader.next()) {
            // Either way no frame is played, whole stays false and the caller's lockout is handed
            // back.
            played.ends_before = reader.end() != replay::Reader::End::corrupted;
            played.why = played.ends_before
                             ? "the replay ends before the checkpoint"
                             : "the replay is damaged after frame " + std::to_string(i) + ", before the checkpoint";
            return played;
        }
    ReplayInput input(reader);
    GameLoop loop(game, window, input, keyboard_last_event);
    loop.resume();
    while (game.running && input.upcoming() && !input.first_difference()) loop.frame(false);
    played.frames = input.frames_played();
    played.keyboard_last_event = loop.keyboard_last_event();
    played.differs = input.first_difference().has_value();
    if (played.differs)
        played.why = "the replay differs from the checkpoint's battle at frame " +
                     std::to_string(skip + *input.first_difference());
    else if (reader.end() == replay::Reader::End::corrupted)
        played.why = "the replay is damaged after frame " + std::to_string(skip + played.frames);
    played.whole = played.why.empty();
    return played;
}

double replay_seconds_after(replay::Reader& reader, long long skip) {
    // The battle's clock moves by the wall time of every frame that was not paused.
    double wall = reader.header().start_time;
    for (long long i = 0; i < skip; ++i) {
        const replay::Frame* frame = reader.next();
        if (!frame) return 0;
        wall = frame->wall_time;
    }
    double seconds = 0;
    while (const replay::Frame* frame = reader.next()) {
        if (!frame->paused) seconds += frame->wall_time - wall;
        // Paused frames move the mark too, or the next running frame would count the pause: from
        // 10.0, frames at 10.1, 12.0 (paused) and 12.1 add 0.2 seconds.
        wall = frame->wall_time;
    }
    return seconds;
}
