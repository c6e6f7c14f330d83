/*
 * Hands the address to SDL; true means it was launched, not that the page loaded.
 */
#include "platform/sdl_browser.h"

#include <SDL.h>

bool SdlBrowser::open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    log_.warning("Cannot open " + url + " in a browser: " + SDL_GetError());
    return false;
}
