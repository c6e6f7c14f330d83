#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// The directory holding the running program. Falls back to the current directory when the system
// cannot say.
std::filesystem::path executable_dir();

// Where the game's data folder (the sounds in `snd/`, the shipped font in `fonts/`) may be for a
// program in `program_dir`, best first: `../share/velmora` of an installed game, then the program's
// own folder, where the build copies the data. Nothing here depends on where the game was built or
// installed, so an installed tree still works after it has been moved.
std::vector<std::filesystem::path> data_dir_candidates(const std::filesystem::path& program_dir);

// The first candidate that holds a `snd` or a `fonts` folder, or nothing.
std::optional<std::filesystem::path> find_data_dir(const std::filesystem::path& program_dir);
