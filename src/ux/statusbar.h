#pragma once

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
// Plain messages are echoed to standard output as well.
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

    // Newest line at position + (5, 0), each older one 20 pixels higher, in font 0.
    void draw(UX& ux, Vec2 position) const;

    const std::deque<Message>& messages() const { return messages_; }
    // The lines shown, newest first, with their colours.
    void walk(StateArchive& archive);

private:
    void add(const std::string& text, Color color);
    std::ostream& out_;
    std::deque<Message> messages_;
};
