#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "support/world.h"
#include "ux/groups.h"
#include "ux/keyboard.h"
#include "ux/ux.h"

// A whole game with its interface on a recording canvas, and a keyboard on the fake keys. Each
// press comes a quarter of a second after the last, past the shared lockout.
class UxTest : public ::testing::Test {
protected:
    explicit UxTest(bool with_screen = true) : world(42, with_screen), keyboard(world.clock, world.window.keys_) {}

    Game& game() { return world.game; }
    UX& ux() { return *world.game.ux_object; }
    RecordingCanvas& canvas() { return world.canvas(); }

    // One frame's key test of the interface with the key held down.
    void press(Key key) {
        world.clock.advance(0.25);
        world.window.keys_.press(key);
        ux().test_key(keyboard);
        world.window.keys_.release(key);
    }
    void press_all(const std::vector<Key>& keys) {
        for (Key key : keys) press(key);
    }

    // One key test of a single item with the key held down; what the item answered.
    bool press_on(MenuItem& item, Key key) {
        world.clock.advance(0.25);
        world.window.keys_.press(key);
        bool acted = item.test_key(keyboard);
        world.window.keys_.release(key);
        return acted;
    }

    // A fresh picture of the interface.
    void redraw() {
        canvas().clear();
        ux().draw();
    }

    // The rectangles drawn with exactly this rectangle.
    std::vector<CanvasOp> rects_at(RectF r) {
        std::vector<CanvasOp> out;
        for (const auto& op : canvas().of(CanvasOp::rect))
            if (op.box == r) out.push_back(op);
        return out;
    }

    TestWorld world;
    Keyboard keyboard;
};
