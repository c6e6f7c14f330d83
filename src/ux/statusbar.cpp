#include "ux/statusbar.h"

#include "snapshot/state_archive.h"
#include "ux/ux.h"

void Statusbar::add(const std::string& text, Color color) {
    messages_.push_front({text, color});
    if (messages_.size() > LOG_LENGTH) messages_.pop_back();
    ++added_;
}

void Statusbar::notice(const std::string& text) {
    notices_.push_front({{text, WARNING_COLOR}, added_});
    if (notices_.size() > LOG_LENGTH) notices_.pop_back();
}

std::deque<Message> Statusbar::shown() const {
    std::deque<Message> lines;
    // The battle's line i (newest first) was added as number added_ - 1 - i; a notice is newer than
    // the lines numbered below its `after`.
    std::size_t line = 0, notice = 0;
    while (lines.size() < LOG_LENGTH && (line < messages_.size() || notice < notices_.size())) {
        const bool notice_newer =
            notice < notices_.size() &&
            (line == messages_.size() || notices_[notice].after > added_ - 1 - static_cast<std::uint64_t>(line));
        lines.push_back(notice_newer ? notices_[notice++].line : messages_[line++]);
    }
    return lines;
}

void Statusbar::message(const std::string& text) {
    add(text, MESSAGE_COLOR);
    out_ << text << '\n' << std::flush;
}

void Statusbar::warning(const std::string& text) { add(text, WARNING_COLOR); }

void Statusbar::error(const std::string& text) { add(text, ERROR_COLOR); }

void Statusbar::draw(UX& ux, Vec2 position) const {
    for (const auto& m : shown()) {
        ux.draw_text(m.message, position + Vec2{5, 0}, m.color, std::nullopt, 0);
        position.y -= 20;
    }
}

void Statusbar::walk(StateArchive& archive) {
    std::size_t count = archive.items(messages_.size(), 3, LOG_LENGTH);
    if (archive.reading()) messages_.assign(count, Message{});
    for (Message& m : messages_) {
        archive.field(m.message);
        archive.field(m.color);
    }
    if (!archive.reading()) return;
    // The restored battle's lines are the newest of the battle so far; the notices of this run came
    // before them.
    added_ = count;
    for (Notice& n : notices_) n.after = 0;
}
