/*
 * Draws text rows whose content is fetched at each draw; the name of a value row is checked and
 * capitalised once, when the row is made.
 */
#include "ux/texts.h"

#include <cctype>
#include <stdexcept>

#include "ux/ux.h"

void Text::draw(UX& ux, Vec2 position) {
    ux.draw_text(text.get(), position + Vec2{INDENT, 0}, color, std::nullopt, font_index);
}

namespace {
std::string checked_upper_name(std::string name) {
    if (name.size() != 3) throw std::invalid_argument("Name must be 3 characters long");
    // The cast matters for bytes above 127, which a signed char would hand to toupper as negative
    // numbers.
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}
}  // namespace

ValueDisplay::ValueDisplay(std::string name, std::function<std::string()> value)
    : name(checked_upper_name(std::move(name))), value(std::move(value)) {}

void ValueDisplay::draw(UX& ux, Vec2 position) {
    ux.draw_text(name + ": " + value(), position + Vec2{INDENT, 0}, settings::UX_TEXT_COLOR, std::nullopt, 2);
}
