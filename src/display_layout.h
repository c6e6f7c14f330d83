#pragma once

#include <optional>

#include "command_line.h"
#include "geometry/vec2.h"

// Where the game's picture goes in the window: drawn at `drawing` size and shown enlarged (or
// reduced) to `shown` size with its top-left corner at `offset` in the window, nearest pixel;
// the rest of the window is black.
struct DisplayLayout {
    WindowSize window;
    WindowSize drawing;
    WindowSize shown;
    WindowSize offset;  // x in `width`, y in `height`

    // Whether the picture is drawn straight in the window, pixel for pixel.
    bool one_to_one() const { return drawing == window; }

    // The drawing's pixel under the window's pixel (x, y), kept on the drawing when the pointer
    // is on a black bar.
    Vec2 to_drawing(int x, int y) const;
    // The window's pixel at the top-left of the drawing's pixel (x, y).
    Vec2 to_window(Vec2 p) const;
};

// A window of `window` pixels drawn at its size divided by `scale` (0: default_scale of the
// window), or at exactly `drawing` pixels when that is given, shown as large as the window holds
// it with its proportions kept, centred.
DisplayLayout choose_display_layout(WindowSize window, int scale, std::optional<WindowSize> drawing);
