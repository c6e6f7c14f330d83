#include "platform/sdl_system.h"

#include <stdexcept>
#include <string>

#include "platform/sdl_handles.h"

SdlSystem::SdlSystem(Logger& log) : log_(log) {
    audio_open_ = open_audio();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) fail_start("cannot start the display: " + std::string(SDL_GetError()));
    // Without a display SDL falls back to a driver that draws nowhere: the game would run unseen.
    // The tests ask for such a driver by name, so only a fallback nobody asked for is refused.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && *requested))
        fail_start("no display found (is DISPLAY set?)");
    if (TTF_Init() != 0) fail_start("cannot start the font library: " + std::string(TTF_GetError()));
}

SdlSystem::~SdlSystem() {
    TTF_Quit();
    if (audio_open_) Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}

// Undoes what the constructor has done so far, then stops the program with the reason.
void SdlSystem::fail_start(const std::string& reason) {
    if (audio_open_) Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
    throw std::runtime_error(reason);
}

// With no sound card the default driver fails; the dummy driver keeps one code path for playing.
bool SdlSystem::open_audio() {
    Mix_Init(MIX_INIT_FLAC);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    std::string first_error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
        log_.debug("No audio device (" + first_error + "): sounds go to the dummy driver");
        return true;
    }
    log_.warning("No audio device (" + first_error + "): the game runs silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}
