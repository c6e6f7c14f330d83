#pragma once

#include <string>

#include "services.h"

// SDL2 and its libraries for the length of the program: the audio mixer first (falling back to the
// silent dummy driver, then to no sound at all), then the video library and the fonts. Shuts them
// down in reverse order when it goes. Refuses to start without a display, unless a display-less
// driver was asked for (SDL_VIDEODRIVER=dummy, as the tests do).
class SdlSystem {
public:
    explicit SdlSystem(Logger& log);
    ~SdlSystem();
    SdlSystem(const SdlSystem&) = delete;
    SdlSystem& operator=(const SdlSystem&) = delete;

    // False when no audio device, not even the dummy one, could be opened.
    bool audio_open() const { return audio_open_; }

private:
    bool open_audio();
    [[noreturn]] void fail_start(const std::string& reason);

    Logger& log_;
    bool audio_open_ = false;
};
