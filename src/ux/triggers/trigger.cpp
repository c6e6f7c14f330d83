/*
 * Runs an action when the keyboard accepts its key, and draws the visible kind of trigger.
 */
#include "ux/triggers/trigger.h"

#include "ux/images.h"
#include "ux/keyboard.h"
#include "ux/ux.h"

bool InvisibleTrigger::test_key(Keyboard& keyboard) {
    if (!keyboard.pressed(key_code)) return false;
    callback();
    return true;
}

std::string Trigger::key_char(const UX& ux) const { return ux.keyname(key_code); }

void Trigger::draw(UX& ux, Vec2 position) {
    ux.draw_text(name.get(), position + Vec2{KeyImage::w_margin, 2}, settings::UX_TEXT_COLOR, std::nullopt, 2);
    // The virtual key_char lets a subclass change the cap without its own draw.
    KeyImage(key_char(ux)).draw(ux, position);
}
