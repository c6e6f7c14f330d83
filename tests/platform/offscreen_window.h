#pragma once

#include "platform/font_set.h"
#include "platform/sdl_canvas.h"
#include "platform/sdl_key_names.h"
#include "support/fakes.h"
#include "ux/window.h"

// The game's window drawn for real by SDL's software renderer on an off-screen surface, with keys
// and a mouse the caller holds: the picture of the game window without a display.
class OffscreenWindow : public Window {
public:
    // Needs TTF started (an SdlSystem).
    OffscreenWindow(int w, int h, FontSet fonts, Logger& log) : canvas_(w, h, std::move(fonts), log) {}

    SdlCanvas& canvas() override { return canvas_; }
    const KeyState& keys() const override { return keys_; }
    const Mouse& mouse() const override { return mouse_; }
    const KeyNames& key_names() const override { return key_names_; }
    bool poll_quit() override { return false; }
    void present() override {}
    void set_caption(const std::string&) override {}

    SdlCanvas canvas_;
    FakeKeys keys_;
    FakeMouse mouse_;
    SdlKeyNames key_names_;
};
