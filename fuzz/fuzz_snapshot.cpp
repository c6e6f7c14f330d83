// A snapshot file as a continued battle reads it (snapshot::restore). Whatever the bytes, the
// restore gives a battle or a reason; a battle it gives plays on for a few frames, drawn, and its
// own snapshot restores into another fresh game as the very same battle.

#include "fuzz_support.h"
#include "game_loop.h"
#include "snapshot/snapshot.h"
#include "support/fed_battle.h"
#include "support/world.h"

namespace {

// A fresh game to restore into: battlefield, screen and loop, nothing begun.
struct FreshGame {
    FreshGame() : world(7), loop(world.game, world.window, input, 0) {}
    TestWorld world;
    FrameFeed input;
    GameLoop loop;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FreshGame fresh;
    const std::string error = snapshot::restore(bytes, fresh.world.game);
    if (!error.empty()) {
        expect(error.find('\n') == std::string::npos, "a reason of more than one line");
        return 0;
    }
    const std::string state = snapshot::take(fresh.world.game);
    FreshGame again;
    expect(snapshot::restore(snapshot::pack(state), again.world.game).empty(), "a restored battle does not restore");
    expect(snapshot::take(again.world.game) == state, "a restored battle restores otherwise");

    fresh.loop.resume();
    for (int i = 0; i < 3 && fresh.world.game.running; ++i) {
        replay::Frame frame;
        frame.dt_ms = 40;
        frame.wall_time = fresh.world.game.game_clock.last_wall() + 0.04;
        fresh.input.set(frame);
        fresh.loop.frame(true);
    }
    return 0;
}
