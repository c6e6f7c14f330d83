#pragma once

#include <cstdint>
#include <deque>
#include <ostream>
#include <string>

#include "geometry/vec2.h"
#include "ux/color.h"

class StateArchive;
class UX;

// One line of the status bar.
struct Message {
    std::string message;
    Color color;
};

// The log at the bottom of the screen: the 15 newest lines, newest first, coloured by kind.
// Plain messages are echoed to standard output as well. Most lines come from the battle's rules and
// are part of the battle (a snapshot keeps them, the state hash covers them, a replay gives them
// back). A notice is a line the program adds from outside the rules (a checkpoint that could not be
// written, a game that is not recorded): shown among the others in the order they came, but no part
// of the battle, so that a replay, which knows nothing of this run's disk, plays exactly.
class Statusbar {
public:
    static constexpr std::size_t LOG_LENGTH = 15;
    static constexpr Color ERROR_COLOR = colors::darkred;
    static constexpr Color WARNING_COLOR = colors::yellow;
    static constexpr Color MESSAGE_COLOR = colors::darkgreen;

    explicit Statusbar(std::ostream& out) : out_(out) {}

    void message(const std::string& text);
    void warning(const std::string& text);
    void error(const std::string& text);
    // A warning from outside the battle's rules.
    void notice(const std::string& text);

    // Newest line at position + (5, 0), each older one 20 pixels higher, in font 0.
    void draw(UX& ux, Vec2 position) const;

    // The battle's lines, newest first.
    const std::deque<Message>& messages() const { return messages_; }
    // Every line shown, the notices among the battle's lines, newest first, at most LOG_LENGTH.
    std::deque<Message> shown() const;
    // The battle's lines, newest first, with their colours (not the notices).
    void walk(StateArchive& archive);

private:
    // A notice and how many of the battle's lines had come before it.
    struct Notice {
        Message line;
        std::uint64_t after;
    };
    void add(const std::string& text, Color color);
    std::ostream& out_;
    std::deque<Message> messages_;
    std::deque<Notice> notices_;
    std::uint64_t added_ = 0;  // the battle's lines so far, in this run
};
