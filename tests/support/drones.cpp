/*
 * Builds drones and bases for a test and hands their ownership to the test world's scene,
 * answering references to them.
 */
#include "support/drones.h"

#include "base.h"

Rover& place_drone(TestWorld& world, const DroneClassPtr& drone_class, double x, double y, double heading, bool enemy) {
    // The index is read before add_rover runs, so an index of 7 gives "#7".
    std::string ip = "#" + std::to_string(world.scene->drone_index);
    return world.scene->add_rover(
        std::make_unique<Rover>(drone_class, Position(x, y, heading), ip, *world.scene, enemy));
}

HomeBase& place_home_base(TestWorld& world, double x, double y) {
    world.scene->home_bases.push_back(std::make_unique<HomeBase>(*world.scene, x, y));
    return *world.scene->home_bases.back();
}

EnemyBase& place_enemy_base(TestWorld& world, double x, double y) {
    world.scene->enemy_bases.push_back(std::make_unique<EnemyBase>(*world.scene, x, y));
    return *world.scene->enemy_bases.back();
}
