#pragma once

#include <string>

#include "ux/canvas.h"
#include "ux/input.h"

// The full-screen window: its canvas, polled keys and their names, mouse, events, caption and
// presenting.
class Window {
public:
    virtual ~Window() = default;
    virtual Canvas& canvas() = 0;
    virtual const KeyState& keys() const = 0;
    virtual const KeyNames& key_names() const = 0;
    virtual const Mouse& mouse() const = 0;
    // Takes every pending event; true when a close request (or SIGINT/SIGTERM) was among them.
    virtual bool poll_quit() = 0;
    // Whether the window has the keyboard focus, as the last poll_quit() left it.
    virtual bool focused() const { return true; }
    // Shows the finished frame, the whole display at once.
    virtual void present() = 0;
    virtual void set_caption(const std::string& caption) = 0;
};
