#include "platform/base_path.h"

#include <SDL.h>

#include <memory>

std::filesystem::path executable_dir() {
    std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), &SDL_free);
    if (!base) return std::filesystem::current_path();
    return std::filesystem::path(base.get());
}
