#include "platform/sdl_key_names.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "ux/keyboard.h"

namespace {

TEST(SdlKeyNames, KeyCapsReadSdlsNamesInCapitals) {
    // Keys beyond ASCII (a hand-edited class file may bind 233) are named by their character.
    SdlKeyNames names;
    EXPECT_EQ(names.name(SDLK_HOME), "Home");
    struct Case {
        Key key;
        const char* label;
    } cases[] = {
        {SDLK_HOME, "HOME"},  {SDLK_END, "END"}, {SDLK_INSERT, "INSERT"}, {SDLK_KP_5, "KEYPAD 5"}, {SDLK_a, "A"},
        {SDLK_z, "Z"},        {SDLK_7, "7"},     {SDLK_SEMICOLON, ";"},   {SDLK_F1, "F1"},         {SDLK_F10, "F10"},
        {SDLK_F12, "F12"},    {SDLK_TAB, "TAB"}, {SDLK_ESCAPE, "ESC"},    {SDLK_DELETE, "DEL"},    {SDLK_UP, "\u2191"},
        {SDLK_LALT, "L Alt"}, {0xE9, "\u00c9"},  {0x436, "\u0416"},       {0x3C9, "\u03a9"},       {0xDF, "\u00df"},
    };
    for (const auto& c : cases) EXPECT_EQ(keyname(c.key, names), c.label) << SDL_GetKeyName(c.key);
}

TEST(SdlKeyNames, TheGamesKeyCodesAreSdls) {
    // The core keeps its own copies of the codes it binds; they must be SDL's.
    const std::pair<Key, SDL_Keycode> codes[] = {
        {keys::Escape, SDLK_ESCAPE},     {keys::Return, SDLK_RETURN}, {keys::Delete, SDLK_DELETE},
        {keys::PageDown, SDLK_PAGEDOWN}, {keys::F(10), SDLK_F10},     {keys::LeftAlt, SDLK_LALT},
        {keys::letter('Q'), SDLK_q},     {keys::digit(0), SDLK_0},    {keys::Left, SDLK_LEFT},
    };
    for (const auto& [ours, sdl] : codes) EXPECT_EQ(ours, sdl) << SDL_GetKeyName(sdl);
}

TEST(SdlKeyNames, CodesThatNameNoKeyGiveNoName) {
    // A drone class file may hold any number as its spawn key.
    SdlKeyNames names;
    const Key codes[] = {0, -1, -2147483647 - 1, 0x10FFFF + 1, 0xD800, 0x3FFFFFFF, 0x7FFFFFFF, 0x40000000 | 0xFFFF};
    for (Key code : codes) {
        EXPECT_EQ(names.name(code), "") << code;
        EXPECT_EQ(keyname(code, names), "?") << code;
    }
}

}  // namespace
