#include "platform/sdl_window.h"

#include <stdexcept>

#include "platform/pixel_scaling.h"

bool SdlKeyState::is_down(Key key) const {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    SDL_Scancode code = SDL_GetScancodeFromKey(SDL_Keycode(key));
    return code != SDL_SCANCODE_UNKNOWN && int(code) < count && state[code] != 0;
}

bool SdlMouse::left_down() const { return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0; }

// SDL's polled mouse state is in window pixels.
Vec2 SdlMouse::position() const {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    if (layout) return layout->to_drawing(x, y);
    return {double(x), double(y)};
}

WindowSize SdlWindow::desktop_size() {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        throw std::runtime_error(std::string("cannot read the desktop size: ") + SDL_GetError());
    return {desktop.w, desktop.h};
}

// Full screen, the window is created at (0, 0) with the desktop's size: a window that starts small
// stays small and clipped under a bare X server without a window manager, although SDL thinks it is
// full-screen.
SdlWindow::SdlWindow(const std::string& caption, const WindowOptions& options, Logger& log) {
    const WindowSize desktop = desktop_size();
    // Without this SDL presents the software renderer's frames through an OpenGL texture, which
    // means a second window made behind the first one and a slow, erratic CPU rasteriser on
    // machines without a graphics card; the plain X11 framebuffer is steadier.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (options.window) {
        window_.reset(SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       options.window->width, options.window->height, SDL_WINDOW_SHOWN));
    } else {
        window_.reset(SDL_CreateWindow(caption.c_str(), 0, 0, desktop.width, desktop.height,
                                       SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SHOWN));
    }
    if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    WindowSize size;
    SDL_GetWindowSize(window_.get(), &size.width, &size.height);
    layout_ = choose_display_layout(size, options.scale, options.drawing_size);
    FontSet fonts = FontSet::open_first(default_font_candidates(), log);
    if (layout_.one_to_one()) {
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!renderer_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
        canvas_ = std::make_unique<SdlCanvas>(renderer_.get(), std::move(fonts), log);
        const Size drawn = canvas_->size();
        layout_ = choose_display_layout({drawn.w, drawn.h}, 1, std::nullopt);
    } else {
        canvas_ = std::make_unique<SdlCanvas>(layout_.drawing.width, layout_.drawing.height, std::move(fonts), log);
        mouse_.layout = layout_;
        if (!SDL_GetWindowSurface(window_.get()))
            throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    }
}

bool SdlWindow::poll_quit() {
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) quit = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
    }
    return quit;
}

void SdlWindow::present() {
    canvas_->flush();
    if (renderer_) {
        SDL_RenderPresent(renderer_.get());
    } else {
        present_scaled();
    }
}

void SdlWindow::present_scaled() {
    SDL_Surface* drawing = canvas_->own_surface();
    // Fetched each frame: SDL makes a new one when the window's surface was lost.
    SDL_Surface* out = SDL_GetWindowSurface(window_.get());
    if (!out) return;
    const DisplayLayout& l = layout_;
    const SDL_Rect shown{l.offset.width, l.offset.height, l.shown.width, l.shown.height};
    // The black bars around the picture.
    const SDL_Rect bars[] = {{0, 0, out->w, shown.y},
                             {0, shown.y + shown.h, out->w, out->h - shown.y - shown.h},
                             {0, shown.y, shown.x, shown.h},
                             {shown.x + shown.w, shown.y, out->w - shown.x - shown.w, shown.h}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(out, &bar, SDL_MapRGB(out->format, 0, 0, 0));
    const bool same_pixels =
        out->format->format == drawing->format->format && out->w >= shown.x + shown.w && out->h >= shown.y + shown.h;
    if (same_pixels && (!SDL_MUSTLOCK(out) || SDL_LockSurface(out) == 0)) {
        const PixelRows from{static_cast<std::uint32_t*>(drawing->pixels), drawing->w, drawing->h, drawing->pitch};
        PixelRows to{static_cast<std::uint32_t*>(out->pixels), shown.w, shown.h, out->pitch};
        to.pixels = to.row(shown.y) + shown.x;
        scale_nearest(from, to);
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    } else {
        // Another pixel format: SDL converts, also nearest pixel.
        SDL_Rect target = shown;
        SDL_BlitScaled(drawing, nullptr, out, &target);
    }
    SDL_UpdateWindowSurface(window_.get());
}

void SdlWindow::set_caption(const std::string& caption) { SDL_SetWindowTitle(window_.get(), caption.c_str()); }
