#pragma once

#include <memory>
#include <string>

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

// The mouse as SDL last saw it.
class SdlMouse : public Mouse {
public:
    bool left_down() const override;
    Vec2 position() const override;
};

// The full-screen game window at the desktop's size, drawn by SDL's software renderer (steady on
// machines without a graphics card, and the same pixels as the off-screen canvas of the tests).
class SdlWindow : public Window {
public:
    // Needs a started SdlSystem.
    SdlWindow(const std::string& caption, Logger& log);
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    Canvas& canvas() override { return *canvas_; }
    const KeyState& keys() const override { return keys_; }
    const KeyNames& key_names() const override { return key_names_; }
    const Mouse& mouse() const override { return mouse_; }
    bool poll_quit() override;
    void present() override;
    void set_caption(const std::string& caption) override;

private:
    SdlWindowPtr window_;
    SdlRendererPtr renderer_;
    std::unique_ptr<SdlCanvas> canvas_;
    SdlKeyState keys_;
    SdlKeyNames key_names_;
    SdlMouse mouse_;
};
