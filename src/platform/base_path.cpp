/*
 * Locates the data folder relative to the program. data_dir_candidates() works on the path text
 * alone; find_data_dir() then looks at the disk.
 */
#include "platform/base_path.h"

#include <SDL.h>

#include <memory>
#include <system_error>

std::filesystem::path executable_dir() {
    // SDL hands over the string, so it is freed here once the path has copied it.
    std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), &SDL_free);
    if (!base) return std::filesystem::current_path();
    return std::filesystem::path(base.get());
}

std::vector<std::filesystem::path> data_dir_candidates(const std::filesystem::path& program_dir) {
    // SDL names the folder with a trailing slash ("/usr/bin/"); without it, the parent is the prefix.
    std::filesystem::path dir = program_dir.lexically_normal();
    // "/usr/bin/" becomes "/usr/bin", whose prefix is "/usr". A bare root is left as it is.
    if (!dir.has_filename() && dir.has_relative_path()) dir = dir.parent_path();
    std::filesystem::path prefix = dir.has_relative_path() ? dir.parent_path() : dir;
    return {prefix / "share" / "velmora", dir};
}

std::optional<std::filesystem::path> find_data_dir(const std::filesystem::path& program_dir) {
    for (const auto& dir : data_dir_candidates(program_dir)) {
        std::error_code ec;
        // With an error code, a folder that cannot be examined counts as absent instead of
        // throwing.
        if (std::filesystem::is_directory(dir / "snd", ec) || std::filesystem::is_directory(dir / "fonts", ec))
            return dir;
    }
    return std::nullopt;
}
