#pragma once

#include "ux/window.h"

// A window that shows nothing, for playing a recorded battle as fast as the processor allows: its
// canvas has the recorded display's size, so the map and the mouse map as they did, and measures
// text as a monospace font of about the menus' sizes would; no key is down and nothing is drawn.
class HeadlessWindow : public Window {
public:
    explicit HeadlessWindow(Size size);
    ~HeadlessWindow() override;

    Canvas& canvas() override;
    const KeyState& keys() const override;
    const KeyNames& key_names() const override;
    const Mouse& mouse() const override;
    bool poll_quit() override { return false; }
    void present() override {}
    void set_caption(const std::string&) override {}

private:
    class NullCanvas;
    class NoInput;
    std::unique_ptr<NullCanvas> canvas_;
    std::unique_ptr<NoInput> input_;
};
