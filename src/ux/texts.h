#pragma once

#include <functional>
#include <string>

#include "ux/groups.h"

// One line of plain text in a group, worked out at every draw.
class Text : public MenuItem {
public:
    static constexpr int INDENT = 2;

    explicit Text(TextSource text, int font_index = 2, Color color = settings::UX_TEXT_COLOR)
        : text(std::move(text)), font_index(font_index), color(color) {}

    TextSource text;
    int font_index;
    Color color;

    void draw(UX& ux, Vec2 position) override;
};

// The title line of the main menu: the program name in the larger, dimmer font.
class TitleText : public Text {
public:
    explicit TitleText(TextSource text) : Text(std::move(text), 1, settings::TITLE_TEXT_COLOR) {}
};

// "{NAME}: {value}" with a three-letter name, as the statistics show.
class ValueDisplay : public MenuItem {
public:
    static constexpr int INDENT = 2;

    // Throws std::invalid_argument "Name must be 3 characters long" for any other name.
    ValueDisplay(std::string name, std::function<std::string()> value);

    const std::string name;
    std::function<std::string()> value;

    void draw(UX& ux, Vec2 position) override;
};
