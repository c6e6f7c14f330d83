#pragma once

#include <memory>
#include <string>

#include "scene/objects/connectable.h"

class DroneClass;
class Rover;
class StateArchive;

// A base: a 20x20 square on the map that launches drones. Never removed; a destroyed base stays
// as a wreck.
class ArmyBase : public ConnectableObject {
public:
    static constexpr double MAX_DAMAGE = 20000;

    ArmyBase(Scene& scene, double x, double y);

    double max_damage() const override { return MAX_DAMAGE; }
    bool seen_forever() const override { return true; }
    ArmyBase* as_base() override { return this; }

    // "Home base (100%)" while intact, "Home base wreck" once destroyed.
    virtual std::string get_name() const;
    std::string label() const override { return get_name(); }
    void get_drawing_functions(double scale, DrawEntries& out) const override;

    // Launches swarm_size drones; a swarm with at least one member joins the scene's list.
    void spawn_swarm(const std::shared_ptr<DroneClass>& drone_class, int swarm_size);
    // The common launch steps; none when the base is destroyed or the transponder limit refuses.
    virtual Rover* spawn_drone(const std::shared_ptr<DroneClass>& drone_class);

    virtual std::string base_name() const = 0;
    bool enemy() const { return *enemy_side(); }

    // Its place, visibility and damage.
    void walk(StateArchive& archive);

protected:
    // The refusals of a launch: a destroyed base (silently) and a second transponder (with a
    // warning). Checked before anything is paid.
    bool may_launch(const std::shared_ptr<DroneClass>& drone_class) const;
    // Builds the drone, gives it its strategy, adds it to the battlefield and announces it.
    Rover* launch(const std::shared_ptr<DroneClass>& drone_class);
};

// The player's base: pays for its launches and is the root of the relay network.
class HomeBase : public ArmyBase {
public:
    using ArmyBase::ArmyBase;
    std::optional<Color> get_color() const override { return colors::blue; }
    std::optional<bool> enemy_side() const override { return false; }
    std::optional<double> downlink_connection_distance() const override { return 500; }
    bool is_online() const override { return true; }
    std::string base_name() const override { return "Home base"; }
    std::string text() const override { return "HomeBase"; }
    // Checks the budget, refusals, then charges and plays the launch sound.
    Rover* spawn_drone(const std::shared_ptr<DroneClass>& drone_class) override;
};

// An enemy base: launches a random enemy drone every 40 s, free of charge.
class EnemyBase : public ArmyBase {
public:
    static constexpr double spawn_interval = 40;

    EnemyBase(Scene& scene, double x, double y);
    std::optional<Color> get_color() const override { return colors::red; }
    std::optional<bool> enemy_side() const override { return true; }
    std::string base_name() const override { return "Enemy base"; }
    std::string text() const override { return "EnemyBase"; }

    void spawn_rover();
    // The launch timer; called every 5th frame.
    void do_();
    // The base's walk and its launch timer.
    void walk(StateArchive& archive);

    double spawn_start;
};
