/*
 * Checks that an accepted key press locks out further presses for 200 ms, a wait that also runs
 * from construction, and that a key's label comes from a fixed table before the platform's name
 * for it. The Keyboard tests set time and held keys through fakes and ask key by key; the label
 * test runs one table of keys against names entered by hand.
 */
#include "ux/keyboard.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

TEST(Keyboard, NothingIsAcceptedInTheFirstFifthOfASecond) {
    FakeClock clock;
    FakeKeys keys;
    Keyboard kb(clock, keys);
    keys.press(keys::Up);
    clock.advance(0.19);
    EXPECT_FALSE(kb.pressed(keys::Up));
    clock.advance(0.01);
    EXPECT_TRUE(kb.pressed(keys::Up));
}

TEST(Keyboard, OneAcceptedKeyLocksEveryKeyFor200ms) {
    FakeClock clock;
    FakeKeys keys;
    Keyboard kb(clock, keys);
    clock.advance(1);
    keys.press(keys::Left);
    keys.press(keys::Up);
    EXPECT_TRUE(kb.pressed(keys::Left));
    EXPECT_FALSE(kb.pressed(keys::Up));  // same frame: the first asked wins
    // Refused questions do not restart the lockout: it runs from the accepted Left, so 0.199 +
    // 0.0011 = 0.2001 s later Left, still held, is accepted again. The small excess keeps
    // floating-point rounding at 0.2 from deciding the result.
    clock.advance(0.199);
    EXPECT_FALSE(kb.pressed(keys::Up));
    EXPECT_FALSE(kb.pressed(keys::Left));
    clock.advance(0.0011);
    EXPECT_TRUE(kb.pressed(keys::Left));
}

TEST(Keyboard, AKeyThatIsUpStartsNoLockout) {
    FakeClock clock;
    FakeKeys keys;
    Keyboard kb(clock, keys);
    clock.advance(1);
    // Return is not down, so this answer locks nothing and Escape gets through at the same
    // instant.
    EXPECT_FALSE(kb.pressed(keys::Return));
    keys.press(keys::Escape);
    EXPECT_TRUE(kb.pressed(keys::Escape));
}

TEST(Keyname, LabelsOfKeyCaps) {
    // The table first, whatever the platform calls those keys; then the platform's name in upper case.
    constexpr Key home = 0x4000004A, keypad_5 = 0x4000005D, unnamed = 0x4000FFFF;
    FakeKeyNames names;
    names.named[keys::Delete] = "Delete";
    names.named[home] = "Home";
    names.named[keypad_5] = "Keypad 5";
    // Beyond ASCII the platform names a key by its character, as a hand-edited class file may bind
    // it; a name that is not UTF-8 is shown as it is.
    constexpr Key e_acute = 0xE9, sharp_s = 0xDF, y_diaeresis = 0xFF, zhe = 0x436, lambda = 0x3BB, final_sigma = 0x3C2,
                  latin1_name = 0x4000FF01;
    names.named[e_acute] = "\u00e9";
    names.named[sharp_s] = "\u00df";
    // The capital of U+00FF is U+0178, so the step of 0x20 that takes U+0436 to U+0416 would be
    // wrong here: it ends at U+00DF, the sharp s.
    names.named[y_diaeresis] = "\u00ff";
    names.named[zhe] = "\u0436";
    names.named[lambda] = "\u03bb";
    names.named[final_sigma] = "\u03c2";
    // Neither \xe9 before a space nor \xc3 at the end forms a UTF-8 character; the label raises
    // the ASCII letters and keeps both bytes.
    names.named[latin1_name] = "caf\xe9 \xc3";
    struct Case {
        Key key;
        const char* label;
    } cases[] = {
        {keys::Escape, "ESC"},
        {keys::PageUp, "PGUP"},
        {keys::PageDown, "PGDN"},
        {keys::Return, "RET"},
        {keys::LeftAlt, "L Alt"},
        {keys::Space, "SPC"},
        {keys::Backspace, "BSPC"},
        {keys::Down, "\u2193"},
        {keys::Up, "\u2191"},
        {keys::Left, "\u2190"},
        {keys::Right, "\u2192"},
        {keys::Delete, "DEL"},
        {keys::letter('a'), "A"},
        {keys::letter('Z'), "Z"},
        {keys::digit(3), "3"},
        {keys::F(1), "F1"},
        {keys::F(10), "F10"},
        {keys::Tab, "TAB"},
        {home, "HOME"},
        {keypad_5, "KEYPAD 5"},
        {Key(';'), ";"},
        {e_acute, "\u00c9"},
        {sharp_s, "\u00df"},
        {y_diaeresis, "\u0178"},
        {zhe, "\u0416"},
        {lambda, "\u039b"},
        {final_sigma, "\u03a3"},
        {latin1_name, "CAF\xe9 \xc3"},
        {unnamed, "?"},
    };
    for (auto c : cases) EXPECT_EQ(keyname(c.key, names), c.label) << c.key;
}
