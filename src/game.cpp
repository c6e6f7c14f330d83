/*
 * Ties a battle's selection, pause state, personal record and data files to one object that the
 * frame loop steps. A scene has to be set first, since start(), draw(), do_() and serialize() work
 * directly on it, and draw() also needs the screen and interface from init_screen(). The loop
 * calls draw() in frames that are shown and do_() only in frames that are not paused. quit() and
 * suspend() act through the running flag, which the loop tests before the next frame, so the
 * current frame still finishes.
 */
#include "game.h"

#include <algorithm>
#include <iterator>

#include "base.h"
#include "cycling.h"
#include "io/json_file.h"
#include "io/json_reader.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "swarm.h"
#include "ux/map_display.h"
#include "ux/screen.h"
#include "ux/ux.h"
#include "ux/window.h"

// The later initialisers read the member `services`, because the parameter has already been moved
// from. status_bar is declared before own_drone_set, so it is built by the time it is handed over.
Game::Game(GameServices services_)
    : services(std::move(services_)),
      logger(services.game_log),
      own_drone_set(status_bar, services.random, services.game_log, services.data_dir / "drones") {}

Game::~Game() = default;

void Game::set_scene(Scene* new_scene) {
    scene = new_scene;
    rover = nullptr;
    set_caption();
}

Unit* Game::selected_unit() const {
    if (swarm && swarm->size() > 0) return swarm;
    return rover;
}

std::optional<double> Game::game_duration() const {
    if (!start_time) return std::nullopt;
    return game_clock.now() - *start_time;
}

void Game::init_screen(Window& window) {
    window_ = &window;
    // The interface is built on the Screen, so the Screen has to exist first.
    screen_object = std::make_unique<Screen>(window.canvas());
    ux_object = std::make_unique<UX>(*this, *screen_object, window.key_names());
    set_caption();
}

void Game::start() {
    start_time = game_clock.now();
    scene->spawn_bases();
}

bool Game::keep_record() {
    if (!is_ultra()) return false;
    return keep_record(game_duration().value_or(0));
}

// A tie keeps the old record: with 120 seconds stored, 120 answers false and 121 is stored.
bool Game::keep_record(double seconds) {
    if (highest_score && seconds <= *highest_score) return false;
    highest_score = seconds;
    return true;
}

bool Game::is_ultra() const { return scene->enemy_bases_count == 30 && scene->home_bases_count == 1; }

void Game::cycle_rovers() {
    std::vector<Rover*> candidates;
    for (Rover* r : scene->rovers())
        if (r->alive() && !r->enemy && r->is_online()) candidates.push_back(r);
    std::size_t index = next_cycle_index<Rover>(candidates, rover);
    // With no candidates every index is past the end, so the present selection and the map stay as
    // they were.
    if (index >= candidates.size()) return;
    // selected_unit() prefers a swarm that has members, so the swarm is cleared or it would hide
    // the drone chosen here.
    swarm = nullptr;
    rover = candidates[index];
    std::string text = "Drone switched to " + rover->name();
    logger.info(text);
    status_bar.message(text);
    scene->map_position.x = rover->position().x;
    scene->map_position.y = rover->position().y;
    set_caption();
}

void Game::cycle_swarms() {
    std::vector<Swarm*> candidates;
    for (auto& s : scene->swarms) candidates.push_back(s.get());
    std::size_t index = next_cycle_index<Swarm>(candidates, swarm);
    if (index >= candidates.size()) return;
    rover = nullptr;
    swarm = candidates[index];
    std::string text = "Swarm switched to " + swarm->text();
    logger.info(text);
    status_bar.message(text);
    set_caption();
}

void Game::set_caption() {
    caption_ = rover ? rover->name() + " @ velmora" : "velmora";
    if (window_) window_->set_caption(caption_);
}

void Game::quit() {
    logger.info("Quitting");
    running = false;
}

void Game::suspend() {
    logger.info("Suspending");
    suspending = true;
    running = false;
}

void Game::toggle_pause() {
    paused = !paused;
    logger.info(paused ? "Battle paused" : "Battle goes on");
}

bool Game::refuse_while_paused() {
    if (!paused) return false;
    status_bar.warning(PAUSED_REFUSAL);
    return true;
}

void Game::stop_all() {
    if (!rover) return;
    rover->driver.set_mode_to_none();
    status_bar.message("Drone " + rover->name() + " stopped");
    rover->stop();
}

Position& Game::get_map_position() { return scene->map_position; }

void Game::set_submenu(ObjectAtPosition* submenu) { active_submenu = submenu; }

void Game::draw() {
    grid.draw(*ux_object);
    ux_object->draw();
    scene->draw(*ux_object, get_map_position());
    if (paused) ux_object->draw_map_banner(PAUSED_BANNER, PAUSED_BANNER_TOP, colors::yellow);
}

void Game::play_sound(const std::string& filename) { services.sound.play(filename); }

void Game::do_() {
    scene->drive_drones();
    // Runs after the drivers, so a drone they lost or cut off in this frame is deselected at once.
    if (rover && !rover->alive()) rover = nullptr;
    if (rover && !rover->is_online()) rover = nullptr;
    // Purifying comes before the partition, which sorts the swarms by the size this leaves; the
    // stable form keeps the order that cycle_swarms() steps through.
    for (auto& s : scene->swarms) s->purify();
    // An emptied swarm leaves the list but is kept, so the selection may still name it: it shows as
    // no selection, and the next swarm key, not finding it among the swarms, goes to the last one.
    auto emptied = std::stable_partition(scene->swarms.begin(), scene->swarms.end(),
                                         [](const std::unique_ptr<Swarm>& s) { return s->size() > 0; });
    // Ownership moves out before the erase, which then destroys only empty pointers; `swarm` can
    // go on pointing at a living object.
    std::move(emptied, scene->swarms.end(), std::back_inserter(emptied_swarms_));
    scene->swarms.erase(emptied, scene->swarms.end());
}

Swarm* Game::keep_emptied_swarm(std::unique_ptr<Swarm> swarm) {
    emptied_swarms_.push_back(std::move(swarm));
    return emptied_swarms_.back().get();
}

void Game::serialize() {
    scene->serialize();
    if (ux_object) ux_object->serialize();
    if (!write_file_atomically(filename(), file_text())) logger.warning("Could not write " + filename().string());
}

std::string Game::file_text() const {
    OrderedJson j;
    j["grid_visible"] = grid.visible;
    j["highest_score"] = highest_score ? OrderedJson(*highest_score) : OrderedJson(nullptr);
    // Without a screen there is no zoom to ask for, so 5.0 is written.
    j["pixels_per_meter"] = number_json(screen_object ? screen_object->pixels_per_meter() : 5.0);
    return dump_json(j);
}

std::vector<std::pair<std::string, std::string>> Game::battle_files() const {
    std::vector<std::pair<std::string, std::string>> files{{"game.json", file_text()},
                                                           {"scene.json", scene->file_text()}};
    // map.json is left out when no interface was built, so callers can get a list without it.
    if (ux_object) files.emplace_back("map.json", ux_object->map_display->file_text());
    for (auto& file : own_drone_set.class_files()) files.push_back(std::move(file));
    return files;
}

void Game::deserialize() {
    auto j = read_json_file(filename(), logger);
    if (!j) return;
    if (!j->is_object()) {
        keep_bad_copy(filename(), logger, "not a JSON object");
        return;
    }
    JsonReader file(*j);
    // One bad value does not stop the rest from being read: the flag gathers over all three, good
    // values still take effect, and the file is kept aside once at the end.
    bool bad = false;
    if (auto grid_visible = file["grid_visible"].boolean())
        grid.visible = *grid_visible;
    else
        bad = bad || grid_visible.wrong();
    // null is what file_text() writes when there is no record, so it clears the record and does
    // not count as a bad value.
    if (file["highest_score"].is_null())
        highest_score.reset();
    else if (auto score = file["highest_score"].finite_number())
        highest_score = *score;
    else
        bad = bad || score.wrong();
    if (auto zoom = file["pixels_per_meter"].number()) {
        // The zoom is applied only to an existing screen, so init_screen() has to come before this
        // call for it to be restored.
        if (screen_object) screen_object->set_pixels_per_meter(*zoom);
    } else {
        bad = bad || zoom.wrong();
    }
    if (bad) keep_bad_copy(filename(), logger, "a value of the wrong type");
}
