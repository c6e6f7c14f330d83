// The program's entry: reads the command line, finds the data directory, brings up SDL and the
// other platform services and hands them to the run.

#include <pwd.h>
#include <unistd.h>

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

#include "app.h"
#include "logging.h"
#include "platform/base_path.h"
#include "platform/curl_http.h"
#include "platform/mixer_sound.h"
#include "platform/sdl_browser.h"
#include "platform/sdl_system.h"
#include "platform/sdl_window.h"
#include "platform/system_clock.h"
#include "settings.h"

namespace {

struct CommandLine {
    bool debug = false;
};

// `-d` is the only option (flags may be joined, "-dd"); option parsing stops at the first argument
// that is not an option, or after "--". Nothing when an unknown option is given.
std::optional<CommandLine> parse_command_line(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") break;
        if (arg.size() < 2 || arg[0] != '-') break;
        for (std::size_t k = 1; k < arg.size(); ++k) {
            if (arg[k] != 'd') {
                std::cerr << "velmora: unknown option '" << arg << "'\n";
                return std::nullopt;
            }
            line.debug = true;
        }
    }
    return line;
}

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

std::uint64_t random_seed() {
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ device();
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<CommandLine> command_line = parse_command_line(argc, argv);
    if (!command_line) {
        std::cerr << "usage: velmora [-d]\n";
        return 2;
    }
    try {
        const bool on_steam = VELMORA_ON_STEAM != 0;
        // The run creates the data directory, and plays on without saving when it cannot.
        std::filesystem::path data_dir = home_dir() / settings::DATA_DIRNAME;

        LogSetup logs(std::cout, command_line->debug);
        SdlSystem sdl(logs.game());
        SdlWindow window("velmora", logs.game());
        SystemClock clock;
        const std::uint64_t seed = random_seed();
        MixerSound sound(sound_dir(logs.game()), sdl.audio_open(), logs.game());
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
