#include "base.h"

#include "rovers/rover.h"
#include "rovers/tracked.h"
#include "scene/scene.h"
#include "snapshot/state_archive.h"
#include "swarm.h"
#include "ux/statusbar.h"

ArmyBase::ArmyBase(Scene& scene, double x, double y) : ConnectableObject(Position(x, y), scene) {}

std::string ArmyBase::get_name() const {
    if (!alive()) return base_name() + " wreck";
    return base_name() + " (" + health_percentage_string() + ")";
}

void ArmyBase::get_drawing_functions(double scale, DrawEntries& out) const {
    if (!alive()) {
        DamageableObject::get_drawing_functions(scale, out);  // the wreck cross
        return;
    }
    // A 20x20 pixel square centred on the base, the same at every zoom; no relay ring.
    out.push_back({RectShape{20, 20, get_color().value_or(colors::white), 0}, {-10, -10}, map_layer()});
}

void ArmyBase::walk(StateArchive& archive) {
    archive.metres(position_.x);
    archive.metres(position_.y);
    archive.degrees(position_.angle);
    archive.field(visible_);
    archive.field(damage);
    // Damage only grows, from none.
    archive.check(damage >= 0, "a negative damage");
}

void ArmyBase::spawn_swarm(const std::shared_ptr<DroneClass>& drone_class, int swarm_size) {
    auto swarm = std::make_unique<Swarm>();
    // A refused attempt does not stop the later ones; each posts its own warning.
    for (int i = 0; i < swarm_size; ++i)
        if (Rover* drone = spawn_drone(drone_class)) swarm->add_drone(*drone);
    if (swarm->size() > 0) scene.swarms.push_back(std::move(swarm));
}

bool ArmyBase::may_launch(const std::shared_ptr<DroneClass>& drone_class) const {
    if (!alive()) return false;
    // More transponders interfere: one live drone of exactly the built-in class per side. A
    // player's class cloned from it does not count.
    const DroneClassPtr& transponder = scene.world.builtins.TransponderRover;
    if (drone_class.get() == transponder.get()) {
        for (Rover* r : scene.alive_rovers()) {
            if (r->drone_class.get() == transponder.get() && r->enemy == enemy()) {
                scene.world.status_bar.warning(
                    "Cannot spawn another Transponder, already have one. This is HACK, more transponders interfere");
                return false;
            }
        }
    }
    return true;
}

Rover* ArmyBase::launch(const std::shared_ptr<DroneClass>& drone_class) {
    int heading = scene.world.random.uniform_int(0, 359);
    auto drone = std::make_unique<Rover>(drone_class, Position(position_.x, position_.y, heading),
                                         "#" + std::to_string(scene.drone_index), scene, enemy());
    drone->set_mode(drone->drone_class->strategy_after_spawn());
    Rover& added = scene.add_rover(std::move(drone));
    scene.world.status_bar.warning("Drone " + added.name() + " spawned by " + (enemy() ? "enemy" : "us"));
    return &added;
}

Rover* ArmyBase::spawn_drone(const std::shared_ptr<DroneClass>& drone_class) {
    return may_launch(drone_class) ? launch(drone_class) : nullptr;
}

Rover* HomeBase::spawn_drone(const std::shared_ptr<DroneClass>& drone_class) {
    World& world = scene.world;
    long long price = drone_class->get_price();
    if (price > world.score) {
        world.status_bar.warning("Drone costs " + std::to_string(price) + ", you have only " +
                                 std::to_string(world.score));
        return nullptr;
    }
    // The refusals come before the payment: the player never pays for a drone that is not made.
    if (!may_launch(drone_class)) return nullptr;
    world.score -= price;
    world.sound.play("spawned_own.flac");
    return launch(drone_class);
}

EnemyBase::EnemyBase(Scene& scene, double x, double y) : ArmyBase(scene, x, y), spawn_start(scene.world.clock.now()) {}

void EnemyBase::spawn_rover() {
    // A Viper with probability 1/2, a Piggy or a Tango with 1/4 each.
    const BuiltinClasses& builtins = scene.world.builtins;
    const DroneClassPtr* choices[] = {&builtins.DroneViper, &builtins.DroneViper, &builtins.DronePiggy,
                                      &builtins.DroneTango};
    const DroneClassPtr& drone_class = *choices[scene.world.random.uniform_int(0, 3)];
    // A destroyed base launches nothing and makes no sound.
    if (spawn_drone(drone_class)) scene.world.sound.play("spawned_enemy.wav");
}

void EnemyBase::do_() {
    double now = scene.world.clock.now();
    if (now - spawn_start > spawn_interval) {
        spawn_rover();
        spawn_start = now;
    }
}

void EnemyBase::walk(StateArchive& archive) {
    ArmyBase::walk(archive);
    archive.seconds(spawn_start);
}
