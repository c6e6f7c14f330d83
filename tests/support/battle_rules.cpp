/*
 * Runs a battle one frame at a time and checks it against what was remembered from the frame
 * before. The frame step advances the clock and the drones, and the checker then compares the
 * score, damage, wrecks and selected swarm with its stored values and overwrites them for the next
 * call. It therefore has to be called after each frame, with only that frame's output, or the
 * score sum no longer adds up.
 */
#include "support/battle_rules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string_view>

#include "base.h"
#include "rovers/rover.h"
#include "swarm.h"

namespace {

// A missing angle counts as 0, so only an angle that is present can fail.
bool finite(const Position& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.angle.value_or(0));
}

}  // namespace

HeadlessBattle::HeadlessBattle(std::uint64_t seed)
    : world(seed, false), keyboard(world.clock, world.window.keys_), loop(world.game, world.window, keyboard) {}

void HeadlessBattle::frame() {
    game().loop += 1;
    scene().actualize_visible_objects();
    // The clock moves before the drones do, so both the drones and the periodic actions see the
    // new time.
    world.clock.advance(DT);
    scene().update_drones(DT);
    loop.update_periodic_actions();
}

long long points_reported(const std::string& out) {
    // Each "... was damaged by N" line; a line where no digits follow is no report.
    static constexpr std::string_view marker = "was damaged by ";
    long long sum = 0;
    for (auto at = out.find(marker); at != std::string::npos; at = out.find(marker, at)) {
        at += marker.size();
        std::size_t end = at;
        while (end < out.size() && std::isdigit(static_cast<unsigned char>(out[end]))) ++end;
        // The number must run right up to the line end: "was damaged by 35" and a newline adds 35,
        // while "35.5" or text cut off after the digits adds nothing.
        if (end > at && end < out.size() && out[end] == '\n') sum += std::stoll(out.substr(at, end - at));
    }
    return sum;
}

BattleRules::BattleRules(HeadlessBattle& battle) : battle_(battle) {
    take_new_drones();
    // Drones already present are not charged against the score read below, though the player's
    // ones stay in the launched count.
    cost_ = 0;
    score_ = battle_.game().score;
}

void BattleRules::take_new_drones() {
    const auto& rovers = battle_.scene().rovers();
    // Resumes at the first index not yet seen, which relies on the drone list only growing at its
    // end.
    for (; known_ < rovers.size(); ++known_) {
        const Rover* r = rovers[known_];
        EXPECT_TRUE(names_.insert(r->ip).second) << "drone number used twice: " << r->ip;
        if (!r->enemy) {
            cost_ += r->get_price();
            ++own_launched_;
        }
    }
}

void BattleRules::check_frame(long long frame, const std::string& out) {
    Game& game = battle_.game();
    Scene& scene = battle_.scene();
    take_new_drones();

    // The frame step has already raised the loop counter, so this is the number of the frame just
    // run.
    long long bonus = game.loop % 40 == 0 ? static_cast<long long>(scene.enemy_bases.size()) : 0;
    // With 500 before, launches worth 80, a bonus of 30 and 12 points reported, the score must be
    // 462.
    ASSERT_EQ(game.score, score_ - cost_ + bonus + points_reported(out)) << "frame " << frame;
    score_ = game.score;
    cost_ = 0;

    // A failed assertion leaves only this lambda, so each call is wrapped to stop the whole check.
    auto check = [&](const DamageableObject& o, double& before) {
        ASSERT_TRUE(finite(o.position())) << o.text() << " at frame " << frame;
        ASSERT_GE(o.damage, before) << "damage never heals: " << o.text();
        before = o.damage;
    };
    const auto& rovers = scene.rovers();
    drone_damage_.resize(rovers.size(), 0.0);
    wrecked_.resize(rovers.size(), 0);
    for (std::size_t i = 0; i < rovers.size(); ++i) {
        Rover* r = rovers[i];
        ASSERT_NO_FATAL_FAILURE(check(*r, drone_damage_[i]));
        if (wrecked_[i]) {
            ASSERT_FALSE(r->alive()) << r->name() << " came back at frame " << frame;
        } else if (!r->alive()) {
            // Counted only on the change from alive to dead, so a wreck adds one however long it
            // lies there.
            wrecked_[i] = 1;
            ++wrecks_;
        }
    }
    base_damage_.resize(scene.home_bases.size() + scene.enemy_bases.size(), 0.0);
    // One index runs on through both lists, so a base keeps its slot only while the lists keep
    // their sizes and order.
    std::size_t b = 0;
    for (auto& base : scene.home_bases) ASSERT_NO_FATAL_FAILURE(check(*base, base_damage_[b++]));
    for (auto& base : scene.enemy_bases) ASSERT_NO_FATAL_FAILURE(check(*base, base_damage_[b++]));

    if (game.swarm) {
        bool listed = false;
        for (auto& s : scene.swarms) listed |= s.get() == game.swarm;
        // Only an emptied swarm leaves the list; it then shows as no selection.
        ASSERT_TRUE(listed || game.swarm->size() == 0) << "a selected swarm with members left the list";
        if (!listed) {
            ASSERT_NE(game.selected_unit(), game.swarm);
        }
        for (Rover* m : game.swarm->members) ASSERT_TRUE(m->alive());
    }
}
