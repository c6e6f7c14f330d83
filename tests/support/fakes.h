#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "random.h"
#include "services.h"
#include "support/recording_canvas.h"
#include "ux/input.h"
#include "ux/window.h"

// A clock that only moves when the test says so.
class FakeClock : public Clock {
public:
    explicit FakeClock(double start = 1000.0) : t(start) {}
    double now() const override { return t; }
    void sleep(double seconds) override { t += seconds; }
    void advance(double seconds) { t += seconds; }
    double t;
};

// Keys the test holds down.
class FakeKeys : public KeyState {
public:
    bool is_down(Key key) const override { return down.count(key) > 0; }
    void press(Key key) { down.insert(key); }
    void release(Key key) { down.erase(key); }
    void release_all() { down.clear(); }
    std::set<Key> down;
};

// Key names in the platform's manner, for the keys the tests use: a printable character as itself
// (so a letter in lower case), F1 to F12, and the keys in `named`; nothing for any other key.
class FakeKeyNames : public KeyNames {
public:
    std::string name(Key key) const override;
    std::map<Key, std::string> named{{keys::Tab, "Tab"}, {keys::Escape, "Escape"}, {keys::Return, "Return"}};
};

class FakeMouse : public Mouse {
public:
    bool left_down() const override { return left; }
    Vec2 position() const override { return pos; }
    bool left = false;
    Vec2 pos;
};

// Remembers every sound asked for.
class FakeSound : public SoundPlayer {
public:
    void play(const std::string& filename) override { played.push_back(filename); }
    std::vector<std::string> played;
};

class FakeBrowser : public Browser {
public:
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

// Remembers every record: "INFO:message".
class RecordingLogger : public Logger {
public:
    void log(LogLevel level, const std::string& message) override;
    bool contains(const std::string& fragment) const;
    std::vector<std::string> records;
};

// A window whose canvas records and whose close request the test raises.
class FakeWindow : public Window {
public:
    explicit FakeWindow(int w = 1920, int h = 1080) : canvas_(w, h) {}
    Canvas& canvas() override { return canvas_; }
    const KeyState& keys() const override { return keys_; }
    const KeyNames& key_names() const override { return key_names_; }
    const Mouse& mouse() const override { return mouse_; }
    bool poll_quit() override { return quit_requested; }
    void present() override { ++presented; }
    void set_caption(const std::string& caption) override { this->caption = caption; }

    RecordingCanvas canvas_;
    FakeKeys keys_;
    FakeKeyNames key_names_;
    FakeMouse mouse_;
    bool quit_requested = false;
    int presented = 0;
    std::string caption;
};

// A fresh temporary directory, removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string read_text_file(const std::filesystem::path& path);
void write_text_file(const std::filesystem::path& path, const std::string& text);
