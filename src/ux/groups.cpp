/*
 * Lays out menus and routes keys through them: an ObjectAtPosition looks up its current object and
 * forwards to it, and a ControlGroup forwards to its items in order.
 */
#include "ux/groups.h"

#include "ux/ux.h"

void Frame::draw(UX& ux, Vec2 position, int width, int height) const {
    Canvas& canvas = ux.canvas();
    canvas.rect(settings::FRAME_COLOR, {position.x, position.y, double(width), double(height)}, 1);
    canvas.rect(settings::FRAME_COLOR, {position.x, position.y, double(width), 12});
    ux.draw_text(" " + get_text(), position, settings::FRAME_TEXT_COLOR, settings::FRAME_COLOR, 2);
}

ControlGroup::ControlGroup(TextSource name, MenuItems items, int width)
    : frame(std::move(name)), items_(std::move(items)), width_(width) {
    int rows = 0;
    for (const auto& item : items_)
        if (item->drawn()) ++rows;
    // The 16 extra pixels are the 12-pixel title strip and 4 below the last row: three drawn items
    // give 16 * 3 + 16 = 64. The height is settled once, so an item's drawn() must keep its answer
    // afterwards.
    height_ = y_spacing * rows + 16;
}

void ControlGroup::draw(UX& ux, Vec2 position) {
    frame.draw(ux, position, width_, height_);
    int row = 0;
    for (const auto& item : items_) {
        if (!item->drawn()) continue;
        item->draw(ux, position + Vec2{2, 12.0 + y_spacing * row});
        ++row;
    }
}

bool ControlGroup::test_key(Keyboard& keyboard) {
    for (const auto& item : items_) {
        // drawn() is not consulted, so an item without a row can still act on its key.
        if (!item->takes_keys()) continue;
        if (item->test_key(keyboard)) return true;
    }
    return false;
}

ObjectAtPosition::ObjectAtPosition(std::unique_ptr<MenuItem> object, Vec2 position)
    : position(position), owned_(std::move(object)) {}

ObjectAtPosition::ObjectAtPosition(MenuItem& object, Vec2 position) : position(position), fixed_(&object) {}

ObjectAtPosition::ObjectAtPosition(Source source, Vec2 position) : position(position), source_(std::move(source)) {}

MenuItem* ObjectAtPosition::get_object() const {
    // A source is asked anew on each call, and its null is final: there is no fallback to the
    // other two.
    if (source_) return source_();
    if (fixed_) return fixed_;
    return owned_.get();
}

void ObjectAtPosition::draw(UX& ux) {
    if (MenuItem* object = get_object()) object->draw(ux, position);
}

bool ObjectAtPosition::test_key(Keyboard& keyboard) {
    MenuItem* object = get_object();
    if (!object || !object->takes_keys()) return false;
    return object->test_key(keyboard);
}

void ObjectAtPosition::set_object(std::unique_ptr<MenuItem> object) {
    // This destroys the object retired by the previous call, not the current one, whose item may
    // be running this very code.
    retired_ = std::move(owned_);
    owned_ = std::move(object);
}
