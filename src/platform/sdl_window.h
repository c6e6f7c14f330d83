#pragma once

#include <memory>
#include <optional>
#include <string>

#include "command_line.h"
#include "display_layout.h"
#include "platform/sdl_canvas.h"
#include "platform/sdl_handles.h"
#include "platform/sdl_key_names.h"
#include "services.h"
#include "ux/window.h"

// The keys as SDL last saw them; a Key is SDL's key code.
class SdlKeyState : public KeyState {
public:
    bool is_down(Key key) const override;
};

// The mouse as SDL last saw it, at the pixel of the game's drawing under the pointer.
class SdlMouse : public Mouse {
public:
    bool left_down() const override;
    Vec2 position() const override;

    // Where the drawing is shown in the window; nothing while it is drawn straight in the window.
    std::optional<DisplayLayout> layout;
};

// How the game window is opened.
struct WindowOptions {
    // A normal window of this size; nothing for the whole desktop, full screen.
    std::optional<WindowSize> window;
    // Draw at the window's size divided by this (1 to MAX_SCALE); 0 picks default_scale.
    int scale = 0;
    // Draw at exactly this size instead (the size a replay was recorded at), shown enlarged or
    // reduced to fit the window with its proportions kept, centred, with black bars around.
    std::optional<WindowSize> drawing_size;
};

// The game window, full screen at the desktop's size or a normal window of a chosen size (not
// resizable), drawn by SDL's software renderer (steady on machines without a graphics card, and the
// same pixels as the off-screen canvas of the tests). Drawn at the window's size, the renderer draws
// straight in the window. Drawn smaller (a big screen's scale, a replay's size), the game draws on
// an off-screen surface that each frame is enlarged onto the window's surface, nearest pixel.
class SdlWindow : public Window {
public:
    // Needs a started SdlSystem.
    SdlWindow(const std::string& caption, const WindowOptions& options, Logger& log);
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    Canvas& canvas() override { return *canvas_; }
    const KeyState& keys() const override { return keys_; }
    const KeyNames& key_names() const override { return key_names_; }
    const Mouse& mouse() const override { return mouse_; }
    bool poll_quit() override;
    bool focused() const override { return focused_; }
    void present() override;
    void set_caption(const std::string& caption) override;

    // The size the game draws at (its canvas's).
    WindowSize drawing_size() const { return layout_.drawing; }
    // Where the drawing is shown in the window.
    const DisplayLayout& layout() const { return layout_; }
    // The desktop's size; needs a started SdlSystem.
    static WindowSize desktop_size();

private:
    // Shows the off-screen drawing enlarged on the window's surface.
    void present_scaled();

    DisplayLayout layout_;
    SdlWindowPtr window_;
    SdlRendererPtr renderer_;
    std::unique_ptr<SdlCanvas> canvas_;
    SdlKeyState keys_;
    SdlKeyNames key_names_;
    SdlMouse mouse_;
    bool focused_ = true;
};
