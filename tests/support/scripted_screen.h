#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/fakes.h"
#include "ux/keyboard.h"

// A window for driving a full-screen text screen from a test. At the start of every pass (when the
// screen takes its events) it runs the test's script; the first drawing of a pass forgets the
// previous picture, so the canvas holds the last frame drawn, also after a last pass that left the
// screen before drawing. After `max_passes` it throws, so a screen that never ends fails its test
// instead of hanging it.
class ScriptedWindow : public FakeWindow {
public:
    bool poll_quit() override {
        if (++passes > max_passes) throw std::runtime_error("the screen did not end");
        if (before_pass) before_pass(passes);
        new_pass_ = true;
        return quit_requested;
    }
    Canvas& canvas() override {
        if (new_pass_) canvas_.clear();
        new_pass_ = false;
        return canvas_;
    }

    std::function<void(int pass)> before_pass;
    int max_passes = 20000;
    int passes = 0;

private:
    bool new_pass_ = false;
};

// Holds each key of a list down until the keyboard accepts it, then lets go and holds the next.
class KeyScript {
public:
    KeyScript(FakeKeys& keys, const Keyboard& keyboard, std::vector<Key> script)
        : keys_(keys), keyboard_(keyboard), script_(std::move(script)) {}

    void operator()(int) {
        if (holding_ && keyboard_.last_event != held_since_) {
            keys_.release(script_[next_]);
            holding_ = false;
            ++next_;
        }
        if (!holding_ && next_ < script_.size()) {
            keys_.press(script_[next_]);
            held_since_ = keyboard_.last_event;
            holding_ = true;
        }
    }

    // How many keys of the list the keyboard has accepted.
    std::size_t accepted() const { return next_; }

private:
    FakeKeys& keys_;
    const Keyboard& keyboard_;
    std::vector<Key> script_;
    std::size_t next_ = 0;
    bool holding_ = false;
    double held_since_ = 0;
};
