/*
 * Runs the battlefield: it sets up the border and bases, takes in launched drones, and answers who
 * is alive, near, seen or online. The constructor prepares the border and restores saved state;
 * spawn_bases() must come before spawn_drones(), which launches from the bases it made. In a
 * frame, update_drones() moves the drones, drive_drones() lets them act while a spatial index is
 * held, and actualize_visible_objects() works out what is shown. The object list owns the drones,
 * while rovers_ and the cache hold plain pointers to them, so nothing may be taken out of that
 * list.
 */
#include "scene/scene.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "base.h"
#include "cycling.h"
#include "game.h"
#include "rovers/rover.h"
#include "scene/nearby_index.h"
#include "scene/objects/borderstone.h"
#include "scene/objects/rectangle.h"
#include "scene/objects/tree.h"
#include "scene/sight_grid.h"
#include "swarm.h"
#include "ux/screen.h"

namespace {

// The point (distance, 0) turned counter-clockwise by whole degrees; exact at multiples of 90.
Vec2 rotated(double distance, int degrees) {
    // The remainder keeps the sign of its left operand in C++, so 360 is added and the remainder
    // taken again: -90 becomes 270, and 360 becomes 0. The four cases avoid the tiny non-zero
    // values that cosine and sine return at right angles.
    switch (((degrees % 360) + 360) % 360) {
        case 0:
            return {distance, 0};
        case 90:
            return {0, distance};
        case 180:
            return {-distance, 0};
        case 270:
            return {0, -distance};
        default:
            break;
    }
    double a = degrees * std::numbers::pi / 180;
    return {distance * std::cos(a), distance * std::sin(a)};
}

// A base's place: a random whole distance from 50 to `max_distance` and a random whole direction
// from 0 to 360 degrees (both ends included).
Vec2 random_base_place(RandomSource& random, int max_distance) {
    // Distance is drawn before direction in its own statement, because swapping the draws would
    // give other places for the same random sequence.
    int distance = random.uniform_int(50, max_distance);
    int direction = random.uniform_int(0, 360);
    return rotated(distance, direction);
}

}  // namespace

// Members are built in the order of the class declaration, so waypoint_collection receives *this
// before scene_ and cache_ exist. The constructor of Path may keep the reference but must not use
// those members.
Scene::Scene(Game& game)
    : game(game),
      world{.clock = game.game_clock,
            .random = game.services.random,
            .sound = game.services.sound,
            .status_bar = game.status_bar,
            .out = game.services.out,
            .builtins = game.own_drone_set.builtins,
            .score = game.score,
            .selected_rover = game.rover,
            .selected_swarm = game.swarm},
      logger(game.services.scene_log),
      waypoint_collection(*this) {
    // Sixty stones 6 degrees apart close the ring: k = 15 stands at 90 degrees, exactly (0, 1000),
    // and k = 59 at 354.
    for (int k = 0; k < 60; ++k) {
        Vec2 p = rotated(radius, 6 * k);
        borderstones.push_back(std::make_unique<Borderstone>(p.x, p.y));
    }
    // Restored state has to be in place before the visible objects are listed. A derived class
    // that adds terrain afterwards must list them again.
    deserialize();
    rebuild_visible_cache();
}

// Defined here because the header only forward-declares the bases, stones and swarms, and
// unique_ptr needs the complete types to delete them.
Scene::~Scene() = default;

bool Scene::set_spawn_batch_size(int value) {
    // "Invalid spawn batch size": refused silently; the swarm-size control keeps the old value.
    if (value < 1 || value > 10) return false;
    spawn_batch_size_ = value;
    return true;
}

std::vector<Rover*> Scene::alive_rovers() const {
    std::vector<Rover*> result;
    // The cached list may still hold drones destroyed since it was last tidied, so each one is
    // asked again.
    for (Rover* r : cache_.maybe_alive())
        if (r->alive()) result.push_back(r);
    return result;
}

std::vector<Rover*> Scene::own_alive_rovers() const {
    std::vector<Rover*> result;
    for (Rover* r : cache_.maybe_alive())
        if (!r->enemy && r->alive()) result.push_back(r);
    return result;
}

std::vector<Rover*> Scene::enemy_rovers() const {
    std::vector<Rover*> result;
    for (Rover* r : cache_.maybe_alive())
        if (r->enemy && r->alive()) result.push_back(r);
    return result;
}

std::vector<Rover*> Scene::seen_alive_rovers(bool enemy_side) const {
    std::vector<Rover*> result;
    // The lists behind the index are made once per scope, and a drone can be destroyed while the
    // drivers act, so alive() is still checked here. Side and visibility are already settled by
    // the choice of list.
    if (cache_.nearby_index()) {
        for (Rover* r : cache_.seen_rovers(enemy_side))
            if (r->alive()) result.push_back(r);
        return result;
    }
    for (Rover* r : cache_.maybe_alive())
        if (r->enemy == enemy_side && r->visible() && r->alive()) result.push_back(r);
    return result;
}

Rover* Scene::nearest_seen_foe(const Rover& hunter) const {
    constexpr double LIMIT = 9999999;
    if (const NearbyIndex* index = cache_.nearby_index()) {
        // The index holds the drones that may be alive, in their order, before the bases.
        DamageableObject* foe = index->nearest_foe(hunter, LIMIT, [](const DamageableObject& object) {
            // Bases are in the index too; as_rover() gives null for them, which rejects them as
            // prey.
            const Rover* rover = object.as_rover();
            return rover && rover->visible() && rover->alive();
        });
        return foe ? foe->as_rover() : nullptr;
    }
    std::vector<Rover*> foes = seen_alive_rovers(!hunter.enemy);
    // The empty case is answered first because there would be no element to pick. This slower path
    // must choose the same drone as the index does, including the first one among equals.
    return foes.empty() ? nullptr : foes[nearest_index(hunter, {foes.begin(), foes.end()}, LIMIT)];
}

std::vector<SceneObject*> Scene::get_all_objects() const {
    std::vector<SceneObject*> all;
    list_all_objects(all);
    return all;
}

void Scene::list_all_objects(std::vector<SceneObject*>& all) const {
    all.clear();
    // The extra 1 is the path, which stands between the object list and the bases. Code that works
    // with positions in this list, such as the fog-of-war step, relies on this order.
    all.reserve(scene_.size() + 1 + home_bases.size() + enemy_bases.size() + borderstones.size());
    for (const auto& o : scene_) all.push_back(o.get());
    all.push_back(const_cast<Path*>(&waypoint_collection));
    for (const auto& b : home_bases) all.push_back(b.get());
    for (const auto& b : enemy_bases) all.push_back(b.get());
    for (const auto& s : borderstones) all.push_back(s.get());
}

std::vector<DamageableObject*> Scene::get_other_damageable_objects(const SceneObject* object_to_exclude) const {
    // In the order of get_all_objects(): drones (terrain takes no damage), then the bases.
    std::vector<DamageableObject*> result;
    result.reserve(cache_.maybe_alive().size() + home_bases.size() + enemy_bases.size());
    for (Rover* r : cache_.maybe_alive())
        if (r != object_to_exclude && r->alive()) result.push_back(r);
    for (const auto& b : home_bases)
        if (b.get() != object_to_exclude && b->alive()) result.push_back(b.get());
    for (const auto& b : enemy_bases)
        if (b.get() != object_to_exclude && b->alive()) result.push_back(b.get());
    return result;
}

std::vector<DamageableObject*> Scene::get_nearby_damageable_objects(const Rover& rover) const {
    // Both ways must give the same objects in the same order, so that holding the index changes
    // only the speed. The distance limit itself counts as near.
    if (const NearbyIndex* index = cache_.nearby_index()) return index->nearby(rover, rover.detect_distance);
    std::vector<DamageableObject*> nearby;
    for (DamageableObject* object : get_other_damageable_objects(&rover))
        if (is_within(rover, *object, rover.detect_distance)) nearby.push_back(object);
    return nearby;
}

std::vector<DamageableObject*> Scene::get_nearby_foes(const Rover& rover) const {
    if (const NearbyIndex* index = cache_.nearby_index()) return index->nearby_foes(rover, rover.detect_distance);
    std::vector<DamageableObject*> foes;
    for (DamageableObject* object : get_other_damageable_objects(&rover))
        if (object->is_foe_of(rover) && is_within(rover, *object, rover.detect_distance)) foes.push_back(object);
    return foes;
}

// Scopes may be nested: the outermost one builds the index, and an inner one leaves built_ false
// and so does not close it on the way out.
Scene::NearbyIndexScope::NearbyIndexScope(Scene& scene) : scene_(scene) {
    if (scene_.has_nearby_index()) return;  // an enclosing scope's index serves this one too
    std::vector<DamageableObject*> bases;
    bases.reserve(scene_.home_bases.size() + scene_.enemy_bases.size());
    for (const auto& b : scene_.home_bases) bases.push_back(b.get());
    for (const auto& b : scene_.enemy_bases) bases.push_back(b.get());
    // Twice the battlefield: a drone beyond it destroys itself.
    built_ = scene_.cache_.open_nearby_index(bases, 2 * radius);
}

Scene::NearbyIndexScope::~NearbyIndexScope() {
    if (built_) scene_.cache_.close_nearby_index();
}

void Scene::spawn_bases() {
    RandomSource& random = world.random;
    // Three or more enemy bases spread over up to 500 m, one or two over up to 333 m. The same
    // limit then serves the extra home bases.
    int max_distance = enemy_bases_count > 2 ? 500 : 333;
    for (int i = 0; i < enemy_bases_count; ++i) {
        Vec2 p = random_base_place(random, max_distance);
        enemy_bases.push_back(std::make_unique<EnemyBase>(*this, p.x, p.y));
    }
    // The first home base has a fixed place and uses no random draw, so the loop below starts at
    // 1. It is made whatever home_bases_count says, which is why front() below has an element.
    home_bases.push_back(std::make_unique<HomeBase>(*this, -0.5, -0.5));
    for (int i = 1; i < home_bases_count; ++i) {
        Vec2 p = random_base_place(random, max_distance);
        home_bases.push_back(std::make_unique<HomeBase>(*this, p.x, p.y));
    }
    active_home_base = home_bases.front().get();
}

void Scene::spawn_swarm_from_active_home_base(const std::shared_ptr<DroneClass>& drone_class) {
    if (active_home_base) active_home_base->spawn_swarm(drone_class, spawn_batch_size_);
}

void Scene::spawn_drones() {
    world.out << "Spawning some drones" << std::endl;
    spawn_swarm_from_active_home_base(world.builtins.FastTrackedRover);
    for (const auto& base : enemy_bases) base->spawn_rover();
}

void Scene::cycle_home_bases() {
    std::vector<HomeBase*> candidates;
    for (const auto& b : home_bases)
        if (b->alive()) candidates.push_back(b.get());
    // An index past the end means there is no base to switch to; the active base and the map then
    // stay as they are.
    std::size_t index = next_cycle_index<HomeBase>(candidates, active_home_base);
    if (index >= candidates.size()) return;
    HomeBase* base = candidates[index];
    active_home_base = base;
    std::string message = "home base switched to " + base->text() + " at " + base->position().text();
    logger.info(message);
    world.status_bar.message(message);
    map_position.x = base->position().x;
    map_position.y = base->position().y;
}

bool Scene::is_on_battlefield(const EuclideanObject& thing) const {
    // The edge itself is outside: the border stone at (1000, 0) is not on the battlefield, while a
    // drone at (999, 0) is.
    return std::hypot(thing.position().x, thing.position().y) < radius;
}

int Scene::map_position_step() const {
    // Until a screen exists, 5 pixels per metre is assumed, giving steps of 20 m. The fraction is
    // cut off: at zoom 30, 3.33 becomes 3.
    double zoom = game.screen_object ? game.screen_object->pixels_per_meter() : 5;
    return static_cast<int>(std::trunc(MAP_POSITION_STEP / zoom));
}

void Scene::map_position_up() { map_position.y += map_position_step(); }
void Scene::map_position_down() { map_position.y -= map_position_step(); }
void Scene::map_position_left() { map_position.x -= map_position_step(); }
void Scene::map_position_right() { map_position.x += map_position_step(); }

Rover& Scene::add_rover(std::unique_ptr<Rover> rover) {
    // The reference is taken before the pointer is moved away and stays valid, since the drone
    // itself does not move in memory.
    Rover& r = *rover;
    logger.info("Added drone " + r.name() + " to scene " + text());
    // Read before the push, the size is the index the drone is about to get in rovers_. The cache
    // is told the index in scene_ instead, which is larger by the terrain, so the two must not be
    // mixed up.
    r.place_in_scene = rovers_.size();
    scene_.push_back(std::move(rover));
    rovers_.push_back(&r);
    cache_.launched(r, scene_.size() - 1);
    ++drone_index;
    return r;
}

void Scene::update_drones(double dt) {
    // Drones lost since the last moves get their update first, then those that may be alive.
    for (Rover* r : cache_.take_lost()) r->update(dt);
    // Index-based: a drone may be launched while the others move (never, today, but cheap to allow).
    const std::vector<Rover*>& drones = cache_.maybe_alive();
    for (std::size_t i = 0; i < drones.size(); ++i) drones[i]->update(dt);
}

void Scene::drive_drones() {
    // The index lives until this function returns, so drivers must not change positions in this
    // loop, or nearby answers would rest on old places.
    NearbyIndexScope nearby_index(*this);  // nothing moves while the drivers act
    const std::vector<Rover*>& drones = cache_.maybe_alive();
    for (std::size_t i = 0; i < drones.size(); ++i) drones[i]->driver.do_();
}

void Scene::actualize_visible_objects() {
    std::vector<SceneObject*>& all = cache_.all_objects_space();
    list_all_objects(all);
    // 1. Everything invisible; what stays seen once seen keeps its flag. 2-3. What the own live drones
    // see, each observer seeing itself. The sight grid clears the flags of the objects that may move as
    // it sorts them, and at the end sets those of settled objects whose visibility changed.
    std::vector<Rover*> observers = own_alive_rovers();
    cache_.settle(scene_);
    SightGrid& grid = cache_.sight_grid();
    grid.reset_and_build(all);
    for (Rover* eye : observers) grid.reveal(eye->position(), eye->detect_distance);
    // 4. Home bases are always shown, destroyed or not. They follow the object list and the path.
    const std::size_t first_home_base = scene_.size() + 1;
    // Positions in the grid are those of list_all_objects(). With 120 pieces of terrain and 5
    // drones, the path has index 125 and the first home base 126. Flag and grid are both set,
    // because the cache takes its list from the grid.
    for (std::size_t k = 0; k < home_bases.size(); ++k) {
        home_bases[k]->set_visible(true);
        grid.show(static_cast<int>(first_home_base + k));
    }
    // Comes after every reveal and show, since it writes the outcome back to the settled objects;
    // the cache then takes over the finished list.
    grid.finish(all);
    cache_.frame(all, grid.shown());
}

void Scene::rebuild_visible_cache() { cache_.list_visible(get_all_objects()); }

void Scene::draw(UX& ux, const Position& map_centre) {
    for (SceneObject* o : cache_.visible_objects()) o->draw(ux, map_centre);
}

int Scene::get_home_bases_alive_count() const {
    int n = 0;
    for (const auto& b : home_bases) n += b->alive();
    return n;
}

int Scene::get_enemy_bases_alive_count() const {
    int n = 0;
    for (const auto& b : enemy_bases) n += b->alive();
    return n;
}

bool Scene::is_gameover() const {
    // Losing every home base ends the game whatever the score. A battlefield without bases also
    // counts as lost, so ask only after spawn_bases().
    if (get_home_bases_alive_count() == 0) return true;
    // With no own drone left, the game goes on only if the score is at least 3000: 2999 is lost,
    // 3000 is not.
    return own_alive_rovers().empty() && world.score < 3000;
}

// Both conditions are needed: a live enemy drone holds back victory after the last enemy base
// falls. With no enemy bases or drones made yet, this is already true.
bool Scene::get_victory() const { return get_enemy_bases_alive_count() == 0 && enemy_rovers().empty(); }

bool Scene::is_online(const ConnectableObject& object) const {
    if (const ArmyBase* base = object.as_base(); base && !base->enemy()) return true;
    // The alive own relays other than the object itself; ranges are read once per question.
    struct Relay {
        const ConnectableObject* object;
        double range;
        bool home;
        bool visited;
    };
    std::vector<Relay> relays;
    relays.reserve(home_bases.size() + cache_.relays().size());
    auto consider = [&](const ConnectableObject* r, bool home) {
        // An object that belongs to no side counts as an enemy here and cannot relay. The object
        // asked about is left out because it is the start of the search.
        if (r == &object || !r->alive() || r->enemy_side().value_or(true)) return;
        if (auto range = r->downlink_connection_distance()) relays.push_back({r, *range, home, false});
    };
    for (const auto& b : home_bases) consider(b.get(), true);
    for (const ConnectableObject* r : cache_.relays()) consider(r, false);
    // Breadth-first search from the object over the relays, each visited once: a relay joins when
    // its range is greater than its distance to an object already reached.
    std::vector<const ConnectableObject*> reached{&object};
    // The list grows while it is walked, so it is indexed rather than iterated. The reference
    // below points to the object and not to a slot in the vector, so it survives the growth.
    for (std::size_t next = 0; next < reached.size(); ++next) {
        const ConnectableObject& from = *reached[next];
        for (Relay& r : relays) {
            // The relay's own range decides, not that of the object reached, and a distance equal
            // to the range does not connect. Example: the object is at 0, a relay at 80 and a home
            // base at 150, both with range 100. The relay joins (80), the base does not (150);
            // from the relay the base is 70 away, so the answer is true.
            if (r.visited || !(r.range > r.object->distance_to(from))) continue;
            if (r.home) return true;
            r.visited = true;
            reached.push_back(r.object);
        }
    }
    return false;
}

BattlefieldScene::BattlefieldScene(Game& game) : Scene(game) {
    RandomSource& random = world.random;
    const int half_side = static_cast<int>(0.8 * radius);
    // Trees are drawn from the random source first but listed after the unknown objects, so they
    // wait here. Both the order of the draws and the order of the list depend on this.
    std::vector<std::unique_ptr<SceneObject>> trees;
    for (int i = 0; i < 100; ++i) {
        // Separate statements keep the order of the draws: x, y, then the crown.
        int x = random.uniform_int(-half_side, half_side);
        int y = random.uniform_int(-half_side, half_side);
        int crown = random.uniform_int(2, 4);
        trees.push_back(std::make_unique<Tree>(x, y, 0.2, crown));
    }
    for (int i = 0; i < 20; ++i) {
        int x = random.uniform_int(-half_side, half_side);
        int y = random.uniform_int(-half_side, half_side);
        scene_.push_back(std::make_unique<RandomUnknownObject>(x, y, random));
    }
    for (auto& t : trees) scene_.push_back(std::move(t));
    // The base constructor listed the visible objects before this terrain existed, so the list is
    // made again.
    rebuild_visible_cache();
}
