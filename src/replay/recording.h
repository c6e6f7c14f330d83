#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "replay/replay_file.h"

class Game;

// The battle's rules as replays know them. A replay plays the same only under the rules it was
// recorded with, so this goes up with every change to how a battle plays (and the recorded games in
// the repository are made again); a replay of other rules is refused.
inline constexpr int BATTLE_RULES_VERSION = 4;

// How many replays the replays folder keeps, besides the personal Ultra record's.
inline constexpr std::size_t REPLAYS_KEPT = 20;

// The replays folder in the data folder.
std::filesystem::path replays_folder(const std::filesystem::path& data_dir);

// What a battle starts from, as a replay's header keeps it: call just before the battle starts.
replay::Header battle_header(const Game& game, std::uint64_t seed, bool on_steam, double start_time,
                             double keyboard_last_event);

// The header of a battle continued from a snapshot (restored into `game`, its clock set for the
// time it was away): call just before its first frame. It carries the battle as it stands then.
replay::Header continued_battle_header(const Game& game, std::uint64_t seed, bool on_steam, double keyboard_last_event);

// Starts the replay of a battle that starts now (`utc_start` names the file): creates the file in the
// replays folder, writes the header and keeps the newest replays, this one always among them however
// its name sorts. Nothing, with the reason, when the file cannot be made.
std::unique_ptr<replay::Writer> start_replay_file(const std::filesystem::path& data_dir,
                                                  std::chrono::system_clock::time_point utc_start,
                                                  const replay::Header& header, std::filesystem::path& file,
                                                  std::string& error);

// The personal Ultra record's replay, kept while it is the record: its file name in the folder.
std::optional<std::string> record_replay(const std::filesystem::path& data_dir);
void set_record_replay(const std::filesystem::path& data_dir, const std::string& file_name);
