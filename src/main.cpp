// The program's entry: reads the command line, finds the data directory, brings up SDL and the
// other platform services and hands them to the run.

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app.h"
#include "command_line.h"
#include "logging.h"
#include "platform/base_path.h"
#include "platform/curl_http.h"
#include "platform/mixer_sound.h"
#include "platform/sdl_browser.h"
#include "platform/sdl_system.h"
#include "platform/sdl_window.h"
#include "platform/system_clock.h"
#include "replay/playback.h"
#include "replay/stop_signals.h"
#include "settings.h"

namespace {

// $HOME, else the home directory of the user's account, else the current directory.
std::filesystem::path home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return std::filesystem::current_path();
}

// The `snd` folder of the game's data folder. Without a data folder the game plays on silent: the
// folder is named all the same, so each sound warns once when it cannot be played.
std::filesystem::path sound_dir(Logger& log) {
    std::filesystem::path program_dir = executable_dir();
    if (std::optional<std::filesystem::path> data = find_data_dir(program_dir)) return *data / "snd";
    std::string looked_in;
    for (const auto& dir : data_dir_candidates(program_dir))
        looked_in += (looked_in.empty() ? "" : ", ") + dir.string();
    log.warning("No data folder found (looked in " + looked_in + "): sounds are not played");
    return program_dir / "snd";
}

// For checking a replay: nothing is heard.
class SilentSound : public SoundPlayer {
public:
    void play(const std::string&) override {}
};

std::uint64_t random_seed() {
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ device();
}

// A refused option: the reason and the synopsis on standard error, exit status 2.
int refuse(const std::string& reason) {
    std::cout.flush();
    std::cerr << "velmora: " << reason << '\n' << usage_line() << "\nTry 'velmora --help' for more information.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool on_steam = VELMORA_ON_STEAM != 0;
    CommandLineParse parsed = parse_command_line(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (!parsed.line) return refuse(parsed.error);
    const CommandLine& command_line = *parsed.line;
    if (command_line.help) {
        std::cout << usage_text();
        return 0;
    }
    if (command_line.version) {
        std::cout << version_text(on_steam) << '\n';
        return 0;
    }
    // A replay's playback takes SIGINT and SIGTERM between its frames, so that it removes its temporary
    // folder before it ends; blocked here, before SDL starts threads that would take them instead.
    std::optional<StopSignals> stop;
    if (command_line.check_replay || command_line.replay) stop.emplace();
    try {
        if (command_line.check_replay) {
            // No window, no sound, no files of the player's: the recorded battle as fast as it goes.
            LogSetup logs(std::cout, command_line.debug);
            SystemClock clock;
            SilentSound silent;
            return check_replay(*command_line.check_replay, {clock, silent, logs.game(), logs.scene()}, std::cout,
                                std::cerr, &*stop);
        }
        std::unique_ptr<replay::Reader> replay;
        if (command_line.replay) {
            replay = open_replay(*command_line.replay, std::cerr);
            if (!replay) return 1;
        }
        // The run creates the data directory, and plays on without saving when it cannot.
        std::filesystem::path data_dir = home_dir() / settings::DATA_DIRNAME;

        LogSetup logs(std::cout, command_line.debug);
        SdlSystem sdl(logs.game());
        // The desktop's size is known only now that SDL runs.
        if (std::string problem = display_options_problem(command_line, SdlWindow::desktop_size()); !problem.empty())
            return refuse(problem);
        WindowOptions window_options;
        window_options.window = command_line.window;
        window_options.scale = command_line.scale.value_or(0);
        // A replay is drawn at the size it was recorded at, fitted into the screen.
        if (replay)
            window_options.drawing_size = WindowSize{replay->header().display_width, replay->header().display_height};
        SdlWindow window("velmora", window_options, logs.game());
        SystemClock clock;
        MixerSound sound(sound_dir(logs.game()), sdl.audio_open(), logs.game());
        if (replay) {
            // The log goes on as usual; nothing else of the player's is read or written.
            if (prepare_data_dir(data_dir).writable) logs.configure(data_dir, std::chrono::system_clock::now());
            return play_replay(*command_line.replay, *replay, window, {clock, sound, logs.game(), logs.scene()},
                               on_steam, std::cerr, &*stop);
        }
        const std::uint64_t seed = random_seed();
        SdlBrowser browser(logs.game());
        std::unique_ptr<CurlHttp> http = on_steam ? nullptr : std::make_unique<CurlHttp>();

        Platform platform{
            window,    clock,      seed,        sound,
            browser,   http.get(), logs.game(), logs.scene(),
            std::cout, data_dir,   on_steam,    [&] { logs.configure(data_dir, std::chrono::system_clock::now()); }};
        return run_program(platform);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "velmora: " << e.what() << '\n';
        return 1;
    }
}
