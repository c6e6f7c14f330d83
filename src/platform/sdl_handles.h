/*
 * Ties SDL handles to std::unique_ptr, where the pointer's type picks the release call and an
 * empty pointer makes none.
 */
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <memory>

// Frees each kind of SDL, SDL_ttf and SDL_mixer handle the way its library wants.
struct SdlDeleter {
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
    // Destroying a renderer also frees its textures, so an SdlTexturePtr must go before its
    // renderer.
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
    // Has to run before TTF_Quit, so fonts may not outlive the library.
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
    void operator()(Mix_Music* p) const { Mix_FreeMusic(p); }
};

using SdlWindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using SdlRendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using TtfFontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;
using MixMusicPtr = std::unique_ptr<Mix_Music, SdlDeleter>;
