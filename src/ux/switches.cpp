/*
 * Shows settings and changes them by key through read and write functions, so neither control
 * keeps a copy of the value. An accepted key reads the current value, works out the new one and
 * writes it; the next draw reads it again. Where read gives none, a switch looks switched off, an
 * indicator shows no number, and keys write nothing.
 */
#include "ux/switches.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ux/keyboard.h"
#include "ux/ux.h"

// Both functions hold a reference to `target`, which must outlive the setting.
BoolSetting BoolSetting::of(bool& target) {
    return {[&target] { return std::optional<bool>(target); }, [&target](bool v) { target = v; }};
}

// Read and write each call `target` themselves, so no pointer is kept between uses.
BoolSetting BoolSetting::through(std::function<bool*()> target) {
    return {[target] {
                bool* t = target();
                return t ? std::optional<bool>(*t) : std::nullopt;
            },
            [target](bool v) {
                if (bool* t = target()) *t = v;
            }};
}

KbSwitch::KbSwitch(TextSource name, Key key_code, BoolSetting setting)
    : Trigger(std::move(name), key_code, [this] { switch_value(); }), setting(std::move(setting)) {}

void KbSwitch::switch_value() {
    if (auto current = value()) setting.write(!*current);
}

void KbSwitch::draw(UX& ux, Vec2 position) {
    bool on = value().value_or(false);
    RectF box{position.x + 35, position.y + 2, double(settings::KB_SWITCH_WIDTH), 16};
    ux.canvas().rect(on ? ON_COLOR : OFF_COLOR, box);
    ux.canvas().rect(EDGE_COLOR, box, 1);
    ux.draw_text(name.get(), position + Vec2{KeyImage::w_margin, 2}, on ? colors::black : EDGE_COLOR, std::nullopt, 2);
    KeyImage(key_char(ux)).draw(ux, position);
}

Indicator::Indicator(std::pair<Key, Key> keys, TextSource name, NumberSetting setting, std::optional<double> step,
                     std::optional<double> geometric_step, bool integers)
    : keys(keys),
      name(std::move(name)),
      setting(std::move(setting)),
      step(step && *step != 0 ? step : std::nullopt),
      geometric_step(geometric_step),
      integers(integers) {}

std::string Indicator::value_text(double value) const {
    char buf[64];
    // Cutting comes before formatting because "%.0f" alone would round: 2.7 shows as 2, not 3.
    if (integers)
        std::snprintf(buf, sizeof buf, "%.0f", std::trunc(value));
    else
        std::snprintf(buf, sizeof buf, "%.1f", value);
    return buf;
}

void Indicator::draw(UX& ux, Vec2 position) {
    KeyImage(ux.keyname(keys.first)).draw(ux, position);
    KeyImage(ux.keyname(keys.second)).draw(ux, position + Vec2{KeyImage::w_margin, 0});
    double label_x = 2 * KeyImage::w_margin;
    ux.draw_text(name.get(), position + Vec2{label_x, 0}, settings::UX_TEXT_COLOR, std::nullopt, 2);
    // An indicator without a target leaves its value column empty.
    if (auto v = value())
        ux.draw_text(value_text(*v), position + Vec2{label_x + draw_value_offset, 0}, colors::red, std::nullopt, 2);
}

bool Indicator::test_key(Keyboard& keyboard) {
    auto current = value();
    if (!current) return false;
    double v = *current;
    double change = step.value_or(0);
    // The lowering key is asked first, so it wins when both would be accepted. A geometric step
    // takes precedence over a plain one.
    if (keyboard.pressed(keys.first))
        v = geometric_step ? v / *geometric_step : v - change;
    else if (keyboard.pressed(keys.second))
        v = geometric_step ? v * *geometric_step : v + change;
    else
        return false;
    // The fraction is lost for good: with a factor of 2, lowering 5 gives 2.5, written as 2, and
    // raising that gives 4.
    if (integers) v = std::trunc(v);
    if (max_value) v = std::min(v, *max_value);
    // The minimum comes last: a value below it jumps up to it whichever key was pressed.
    if (min_value) v = std::max(v, *min_value);
    setting.write(v);
    return false;
}
