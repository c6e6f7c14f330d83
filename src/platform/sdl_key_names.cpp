#include "platform/sdl_key_names.h"

#include <SDL.h>

std::string SdlKeyNames::name(Key key) const {
    // SDL names a code without the scancode bit as the character with that number; a number that is
    // no character (a drone class file may hold any code) would give bytes that are not UTF-8.
    if (!(key & SDLK_SCANCODE_MASK) && (key < 0 || key > 0x10FFFF || (key >= 0xD800 && key <= 0xDFFF))) return "";
    const char* name = SDL_GetKeyName(SDL_Keycode(key));
    return name ? name : "";
}
