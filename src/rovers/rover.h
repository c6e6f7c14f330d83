#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chassis/chassis.h"
#include "driver.h"
#include "historicalposition.h"
#include "rovers/drone_class.h"
#include "scene/objects/connectable.h"
#include "unit.h"

class StateArchive;

// The drone: a self-detonating ground unit of either side with a chassis and a driver. Its name,
// relay range, waypoint proximity, wreck cross and price follow its class; durability, warhead and
// detection distance are copied at construction.
class Rover : public ConnectableObject, public Unit {
public:
    static constexpr std::size_t MAX_TRAIL = 100;
    static constexpr int historical_position_frequency = 20;

    Rover(DroneClassPtr drone_class, Position position, std::string ip, Scene& scene, bool enemy);
    // What a drone took from its class when it was built, which the class may no longer say.
    struct Make {
        double max_damage;
        double detect_distance;
        double detonation_damage;
        const ChassisKind& chassis;
    };
    // A drone of a restored battle, at the origin; its walk sets the rest.
    Rover(DroneClassPtr drone_class, std::string ip, Scene& scene, bool enemy, const Make& make);
    ~Rover() override;

    // What the loops over every drone, wrecks included, read of each one comes first, near the
    // damage, so that a wreck costs them as few memory reads as possible.
    const bool enemy;
    const double max_damage_;
    const double detect_distance;
    const double detonation_damage;
    const DroneClassPtr drone_class;
    const std::string ip;
    Driver driver;
    SimpleChassis chassis;
    // The trail, oldest first. A vector takes nothing until the first point; a deque takes half a
    // kilobyte even while empty, which every drone that never leaves a point would pay for, and
    // which spreads the drones apart in memory.
    std::vector<HistoricalPosition> map;
    int historical_position_skip_counter = 0;
    // Its place among the scene's drones (Scene::rovers()), set when it joins the battlefield.
    std::size_t place_in_scene = 0;

    double max_damage() const final { return max_damage_; }
    // DamageableObject::alive() without the virtual call: the drone loops ask it of every wreck.
    bool alive() const { return damage < max_damage_; }
    int wreck_cross_size() const override;
    std::optional<double> downlink_connection_distance() const override;
    std::optional<bool> enemy_side() const override { return enemy; }
    std::string_view map_layer() const override { return "rovers"; }
    Rover* as_rover() override { return this; }

    // "{class_name} {ip}", for example "Peon #3".
    std::string name() const;
    // The name while alive, "{name} wreck" once destroyed.
    std::string text() const override;
    std::string label() const override { return name(); }

    Mode* mode() override;
    void set_mode(const StrategyKind& kind) override;
    std::vector<SceneObject*> get_possible_targets() override;
    void set_target(SceneObject* target) override;
    void detonate() override;

    void update(double time_elapsed);
    void stop() { chassis.stop(); }
    // What changes of a drone: place, visibility, damage, strategy, chassis, trail. Its make is
    // walked by the scene, which builds the drone.
    void walk(StateArchive& archive);
    std::vector<DamageableObject*> get_nearby_damageable_objects() const;
    // Its foes among get_nearby_damageable_objects(), in the same order.
    std::vector<DamageableObject*> get_nearby_foes() const;
    bool is_selected_in_game() const;
    bool is_in_selected_swarm() const;
    std::optional<Color> get_color() const override;
    void get_drawing_functions(double scale, DrawEntries& out) const override;
    void draw(UX& ux, const Position& map_centre) override;
    long long get_price() const { return drone_class->get_price(); }
};
