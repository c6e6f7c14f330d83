#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "drone_set.h"
#include "game_clock.h"
#include "services.h"
#include "ux/graph.h"
#include "ux/grid.h"
#include "ux/input.h"
#include "ux/statusbar.h"

class Screen;
class UX;
class Window;
class Scene;
class Rover;
class Swarm;
class Unit;
class ObjectAtPosition;
class Position;
class Keyboard;

// What the game's rules need from outside, handed in by main or a test.
struct GameServices {
    Clock& clock;
    RandomSource& random;
    SoundPlayer& sound;
    Logger& game_log;
    Logger& scene_log;
    std::ostream& out;               // standard output: plain messages and a few notices
    std::filesystem::path data_dir;  // ~/.velmora
};

// The top-level object of a run: the battlefield, the display and interface roots, the budget,
// the selection, the frame counter, the instruments, the end message and the Ultra record.
class Game {
public:
    static constexpr const char* PAUSED_BANNER = "PAUSED - press PAUSE or F9 to go on";
    static constexpr double PAUSED_BANNER_TOP = 60;
    // The status-bar warning when a key would change the battle while it is paused.
    static constexpr const char* PAUSED_REFUSAL = "The battle is paused: press PAUSE or F9 to go on";

    explicit Game(GameServices services);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    GameServices services;
    Logger& logger;
    // The time the rules read: the wall clock less the paused time, set once a frame by the loop.
    GameClock game_clock{services.clock};
    std::unique_ptr<Screen> screen_object;
    std::unique_ptr<UX> ux_object;
    long long loop = 0;
    Rover* rover = nullptr;
    Swarm* swarm = nullptr;
    bool running = true;
    // Set by "Suspend" in the quit submenu: the battle ends after this frame to be kept, not over.
    bool suspending = false;
    // While paused the battle stands still: the loop draws and takes keys, but no rule runs.
    bool paused = false;
    double fps = 0;
    ObjectAtPosition* active_submenu = nullptr;
    Scene* scene = nullptr;
    long long score = 500000;
    Graph graph{"Loop delta time"};
    Grid grid{*this};
    Statusbar status_bar{services.out};
    bool path_definition_mode = false;
    std::optional<double> highest_score;
    std::optional<std::string> exit_message;
    std::optional<double> start_time;
    DroneSet own_drone_set;
    // The keyboard the battle's keys go through while a loop runs it: its lockout is part of the battle.
    Keyboard* keyboard = nullptr;

    // Clears the selected drone and refreshes the caption.
    void set_scene(Scene* scene);
    // The selected swarm while it has members, else the drone under direct control, else none.
    Unit* selected_unit() const;
    // Seconds since the start; none before it.
    std::optional<double> game_duration() const;
    std::filesystem::path filename() const { return services.data_dir / "game.json"; }

    // Wraps the window's canvas in a Screen and builds the interface with its menus.
    void init_screen(Window& window);
    void start();
    bool is_ultra() const;
    // After an Ultra game, won or not: its time on the battlefield becomes the personal record when
    // there is none yet or it is longer. True when it did.
    bool keep_record();
    // The same for an Ultra game that ended elsewhere (an abandoned kept battle) after `seconds` on
    // the battlefield.
    bool keep_record(double seconds);
    void cycle_rovers();
    void cycle_swarms();
    void set_caption();
    const std::string& caption() const { return caption_; }
    void quit();
    // Ends the battle after this frame to keep it for later (the program writes it once the loop ends).
    void suspend();
    // Pauses the battle or lets it go on.
    void toggle_pause();
    // True for the keys that pause the battle and let it go on; they do nothing else anywhere.
    static constexpr bool is_pause_key(Key key) { return key == keys::Pause || key == keys::PauseAlt; }
    // While the battle is paused, says so on the status bar and answers true: the caller then leaves
    // out what would change the battle (a launch, a detonation), and nothing is spent.
    bool refuse_while_paused();
    void stop_all();
    Position& get_map_position();
    void set_submenu(ObjectAtPosition* submenu = nullptr);
    // The grid, the interface, then the battlefield's own object drawings.
    void draw();
    void play_sound(const std::string& filename);
    // The per-frame housekeeping: drivers, selection, swarms.
    void do_();
    // Keeps a swarm that is no longer on the battlefield's list, as do_() keeps the emptied ones: a
    // restored selection of one.
    Swarm* keep_emptied_swarm(std::unique_ptr<Swarm> swarm);
    // Writes scene.json, map.json and game.json.
    void serialize();
    // The text of game.json.
    std::string file_text() const;
    // The data files that shape a battle, by their path in the data folder, as they would be written
    // now: game.json, scene.json, map.json and the player's drone classes.
    std::vector<std::pair<std::string, std::string>> battle_files() const;
    // Reads game.json; a bad file leaves the defaults and is kept beside as game.json.bad.
    void deserialize();

private:
    Window* window_ = nullptr;
    std::string caption_ = "velmora";
    // Swarms dropped from the battlefield's list once empty; nothing is freed during play.
    std::vector<std::unique_ptr<Swarm>> emptied_swarms_;
};
