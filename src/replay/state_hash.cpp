#include "replay/state_hash.h"

#include <bit>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "base.h"
#include "game.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "swarm.h"

namespace {

// FNV-1a over the values' bytes: doubles by their bit patterns, so that any change shows.
class Fingerprint {
public:
    void add(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (value >> (8 * i)) & 0xff;
            hash_ *= 0x100000001b3ULL;
        }
    }
    void add(double value) { add(std::bit_cast<std::uint64_t>(value)); }
    void add(long long value) { add(static_cast<std::uint64_t>(value)); }
    void add(int value) { add(static_cast<long long>(value)); }
    void add(bool value) { add(static_cast<std::uint64_t>(value)); }
    void add(std::optional<double> value) {
        add(value.has_value());
        if (value) add(*value);
    }
    void add(std::string_view text) {
        add(static_cast<std::uint64_t>(text.size()));
        for (char c : text) {
            hash_ ^= static_cast<unsigned char>(c);
            hash_ *= 0x100000001b3ULL;
        }
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t battle_state_hash(const Game& game) {
    const Scene& scene = *game.scene;
    Fingerprint f;
    f.add(game.loop);
    f.add(game.score);
    f.add(game.paused);

    std::unordered_map<const Rover*, long long> index;
    const auto& rovers = scene.rovers();
    index.reserve(rovers.size());
    f.add(static_cast<long long>(rovers.size()));
    for (std::size_t i = 0; i < rovers.size(); ++i) {
        const Rover& r = *rovers[i];
        index.emplace(&r, static_cast<long long>(i));
        f.add(r.position().x);
        f.add(r.position().y);
        f.add(r.position().angle);
        f.add(r.damage);
        f.add(r.chassis.speed());
        f.add(r.chassis.rotation_speed());
        for (const Mode* mode = &r.driver.mode(); mode; mode = mode->sub_mode.get()) f.add(mode->text());
    }
    auto index_of = [&](const Rover* r) { return r ? index.at(r) : -1LL; };

    for (const auto& base : scene.home_bases) f.add(base->damage);
    for (const auto& base : scene.enemy_bases) f.add(base->damage);

    f.add(index_of(game.rover));
    f.add(static_cast<long long>(scene.swarms.size()));
    long long selected_swarm = -1;
    for (std::size_t i = 0; i < scene.swarms.size(); ++i) {
        const Swarm& swarm = *scene.swarms[i];
        if (&swarm == game.swarm) selected_swarm = static_cast<long long>(i);
        f.add(static_cast<long long>(swarm.members.size()));
        for (const Rover* member : swarm.members) f.add(index_of(member));
    }
    f.add(selected_swarm);
    f.add(game.swarm != nullptr);  // an emptied swarm stays selected though it left the list

    for (Vec2 point : scene.waypoint_collection.as_json()) {
        f.add(point.x);
        f.add(point.y);
    }
    return f.value();
}
