#include "platform/sdl_window.h"

#include <stdexcept>

bool SdlKeyState::is_down(Key key) const {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    SDL_Scancode code = SDL_GetScancodeFromKey(SDL_Keycode(key));
    return code != SDL_SCANCODE_UNKNOWN && int(code) < count && state[code] != 0;
}

bool SdlMouse::left_down() const { return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0; }

Vec2 SdlMouse::position() const {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return {double(x), double(y)};
}

// Created at (0, 0) with the desktop's size: a window that starts small stays small and clipped
// under a bare X server without a window manager, although SDL thinks it is full-screen.
SdlWindow::SdlWindow(const std::string& caption, Logger& log) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        throw std::runtime_error(std::string("cannot read the desktop size: ") + SDL_GetError());
    // Without this SDL presents the software renderer's frames through an OpenGL texture, which
    // means a second window made behind the first one and a slow, erratic CPU rasteriser on
    // machines without a graphics card; the plain X11 framebuffer is steadier.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_.reset(SDL_CreateWindow(caption.c_str(), 0, 0, desktop.w, desktop.h,
                                   SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SHOWN));
    if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    canvas_ = std::make_unique<SdlCanvas>(renderer_.get(), FontSet::open_first(default_font_candidates(), log), log);
}

bool SdlWindow::poll_quit() {
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) quit = true;
    return quit;
}

void SdlWindow::present() {
    canvas_->flush();
    SDL_RenderPresent(renderer_.get());
}

void SdlWindow::set_caption(const std::string& caption) { SDL_SetWindowTitle(window_.get(), caption.c_str()); }
