/*
 * Keeps a bounded log of coloured lines with the newest at the front, draws it upwards from a base
 * position, and passes it through an archive for saving and loading.
 */
#include "ux/statusbar.h"

#include "snapshot/state_archive.h"
#include "ux/ux.h"

void Statusbar::add(const std::string& text, Color color) {
    messages_.push_front({text, color});
    // Each call adds one line, so removing one is enough: a 16th line drops the oldest.
    if (messages_.size() > LOG_LENGTH) messages_.pop_back();
}

void Statusbar::message(const std::string& text) {
    add(text, MESSAGE_COLOR);
    out_ << text << '\n' << std::flush;
}

void Statusbar::warning(const std::string& text) { add(text, WARNING_COLOR); }

void Statusbar::error(const std::string& text) { add(text, ERROR_COLOR); }

void Statusbar::draw(UX& ux, Vec2 position) const {
    for (const auto& m : messages_) {
        ux.draw_text(m.message, position + Vec2{5, 0}, m.color, std::nullopt, 0);
        position.y -= 20;
    }
}

void Statusbar::walk(StateArchive& archive) {
    std::size_t count = archive.items(messages_.size(), 3, LOG_LENGTH);
    // When reading, empty lines are made first so that the loop below has slots to fill.
    if (archive.reading()) messages_.assign(count, Message{});
    for (Message& m : messages_) {
        archive.field(m.message);
        archive.field(m.color);
    }
}
