// game.json as the game reads it at start (Game::deserialize). Whatever it takes from the file,
// the game writes back, and reading that again gives the same values without a complaint.

#include <optional>

#include "fuzz_support.h"
#include "game.h"
#include "io/json_file.h"
#include "support/world.h"
#include "ux/screen.h"

namespace {

struct Values {
    bool grid_visible;
    std::optional<double> highest_score;
    double pixels_per_meter;
    bool operator==(const Values&) const = default;
};

Values values_of(const Game& game) {
    return {game.grid.visible, game.highest_score, game.screen_object->pixels_per_meter()};
}

void reset(Game& game) {
    game.grid.visible = false;
    game.highest_score.reset();
    game.screen_object->set_pixels_per_meter(5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TestWorld world;
    Game& game = world.game;
    reset(game);
    write_bytes(game.filename(), data, size);
    game.deserialize();
    take_complaints(world.game_log);
    const Values first = values_of(game);

    game.serialize();
    expect(take_complaints(world.game_log) == 0, "writing game.json complained");
    const std::string written = read_text_file(game.filename());

    reset(game);
    game.deserialize();
    expect(take_complaints(world.game_log) == 0, "the game's own game.json was refused");
    expect(values_of(game) == first, "game.json read back other values than were written");
    game.serialize();
    expect(read_text_file(game.filename()) == written, "writing the same values twice gave two files");

    std::filesystem::path bad = game.filename();
    std::filesystem::remove(bad += ".bad");
    return 0;
}
