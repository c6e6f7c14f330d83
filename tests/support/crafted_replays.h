#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "replay/replay_file.h"

// Replay files that the game's writer would never make, put together from the game's own encoder
// (replay_codec.h): a hostile reviewer's files, for the reader, the player and the fuzz target's
// seed corpus.
namespace crafted {

// A replay file of `header`, then the frames `first`, then `count` copies of `then` (at the wall time
// of the last frame before it), in chunks of at most `per_chunk` frames, then `ending` if there is
// one: one zlib stream, compressed as it goes, so that a file of millions of frames needs no more
// memory than one chunk.
std::string repeated_frames(const replay::Header& header, const std::vector<replay::Frame>& first,
                            const replay::Frame& then, std::uint64_t count, std::size_t per_chunk,
                            const std::optional<replay::Ending>& ending);

// The header of a real replay (one of tests/replay/games), so that a crafted file plays on the same
// battlefield as a recorded game. Throws when the file cannot be read.
replay::Header header_of(const std::filesystem::path& file);

}  // namespace crafted
