#pragma once

#include <filesystem>

// The directory holding the running program, where its `snd` and `fonts` folders are installed.
// Falls back to the current directory when the system cannot say.
std::filesystem::path executable_dir();
