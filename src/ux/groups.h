#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "geometry/vec2.h"
#include "settings.h"

class UX;
class Keyboard;

// A label, title or value that is either fixed or worked out anew each time it is read.
class TextSource {
public:
    TextSource(std::string text) : fixed_(std::move(text)) {}
    TextSource(const char* text) : fixed_(text) {}
    template <typename F>
    requires std::is_invocable_r_v<std::string, F> TextSource(F fn) : fn_(std::move(fn)) {}

    std::string get() const { return fn_ ? fn_() : fixed_; }

private:
    std::string fixed_;
    std::function<std::string()> fn_;
};

// What every menu item offers: whether it takes a row, drawing at a position, and a key test that
// answers whether it acted. Groups (and the graph) also have a size by which they are stacked.
class MenuItem {
public:
    virtual ~MenuItem() = default;
    // A drawn item takes one row of its group; an item that is not drawn takes none.
    virtual bool drawn() const { return true; }
    virtual void draw(UX& ux, Vec2 position) = 0;
    // Items that take no keys are passed over by the key test.
    virtual bool takes_keys() const { return false; }
    virtual bool test_key(Keyboard& /*keyboard*/) { return false; }
    virtual int height() const { return 0; }
    virtual int width() const { return 0; }
};

using MenuItems = std::vector<std::unique_ptr<MenuItem>>;

// Builds a list of menu items from owned items of any kind, in order.
template <typename... Items>
MenuItems items_of(Items&&... items) {
    MenuItems out;
    out.reserve(sizeof...(items));
    (out.push_back(std::forward<Items>(items)), ...);
    return out;
}

// The dark titled frame drawn around a group.
class Frame {
public:
    explicit Frame(TextSource title) : title(std::move(title)) {}

    TextSource title;

    std::string get_text() const { return title.get(); }
    // A one-pixel border, a 12-pixel title strip across the top and the title on it.
    void draw(UX& ux, Vec2 position, int width, int height) const;
};

// A framed column of menu items, one row of 16 pixels per drawn item.
class ControlGroup : public MenuItem {
public:
    static constexpr int y_spacing = 16;

    ControlGroup(TextSource name, MenuItems items, int width = settings::CONTROL_GROUP_WIDTH);

    Frame frame;

    void draw(UX& ux, Vec2 position) override;
    bool takes_keys() const override { return true; }
    // Asks the items that take keys, in order, until one acts.
    bool test_key(Keyboard& keyboard) override;
    int height() const override { return height_; }
    int width() const override { return width_; }
    const MenuItems& items() const { return items_; }

private:
    MenuItems items_;
    int width_;
    int height_;
};

// The narrow group of the statistics column.
class NarrowControlGroup : public ControlGroup {
public:
    NarrowControlGroup(TextSource name, MenuItems items)
        : ControlGroup(std::move(name), std::move(items), settings::NARROW_CONTROL_GROUP_WIDTH) {}
};

// A menu object placed on the screen: a fixed object, or a function that yields the current one
// (or nothing). The main menu is a list of these, and every submenu and dialog is one.
class ObjectAtPosition {
public:
    using Source = std::function<MenuItem*()>;

    ObjectAtPosition(std::unique_ptr<MenuItem> object, Vec2 position);
    ObjectAtPosition(MenuItem& object, Vec2 position);
    ObjectAtPosition(Source source, Vec2 position);
    virtual ~ObjectAtPosition() = default;
    ObjectAtPosition(const ObjectAtPosition&) = delete;
    ObjectAtPosition& operator=(const ObjectAtPosition&) = delete;

    Vec2 position;

    MenuItem* get_object() const;
    // Draws the object at the stored position; nothing when there is none.
    void draw(UX& ux);
    bool test_key(Keyboard& keyboard);

protected:
    explicit ObjectAtPosition(Vec2 position) : position(position) {}
    // Puts a new owned object in place. The old one is kept until the next replacement, so that an
    // item can rebuild the very group it sits in from its own action.
    void set_object(std::unique_ptr<MenuItem> object);

private:
    std::unique_ptr<MenuItem> owned_;
    std::unique_ptr<MenuItem> retired_;
    MenuItem* fixed_ = nullptr;
    Source source_;
};
