// Keeps the replays folder to the newest games.

#include <algorithm>
#include <system_error>
#include <tuple>

#include "replay/replay_file.h"

namespace replay {

namespace {

// When a replay's file name says its game started: "YYYYMMDD-HHMMSS.replay" is the first of its
// second, "YYYYMMDD-HHMMSS-N.replay" the N-th. Nothing for a file that is not named like a replay.
std::optional<std::tuple<std::string, long>> start_of(const std::string& name) {
    constexpr std::string_view suffix = ".replay";
    if (name.size() < 15 + suffix.size() || !name.ends_with(suffix)) return std::nullopt;
    for (std::size_t i = 0; i < 15; ++i) {
        const bool dash = i == 8;
        if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return std::nullopt;
    }
    const std::string_view rest = std::string_view(name).substr(15, name.size() - 15 - suffix.size());
    long number = 1;
    if (!rest.empty()) {
        if (rest.size() < 2 || rest.size() > 7 || rest[0] != '-' || rest[1] == '0') return std::nullopt;
        number = 0;
        for (char c : rest.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            number = number * 10 + (c - '0');
        }
    }
    return std::tuple{name.substr(0, 15), number};
}

}  // namespace

void prune(const std::filesystem::path& dir, std::size_t keep, const std::optional<std::string>& keep_also,
           const std::optional<std::string>& recording) {
    namespace fs = std::filesystem;
    auto name_of = [](const std::optional<std::string>& path) {
        return path ? fs::path(*path).filename().string() : std::string();
    };
    const std::string spared = name_of(keep_also), current = name_of(recording);
    std::vector<std::tuple<std::string, long, fs::path>> replays;
    try {
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code type_ec;
            if (!it->is_regular_file(type_ec)) continue;
            const std::string name = it->path().filename().string();
            if (keep_also && name == spared) continue;
            // The replay being written is never deleted, however its name sorts (a clock set back,
            // replays copied from another machine): it takes one of the places kept.
            if (recording && name == current) {
                if (keep > 0) --keep;
                continue;
            }
            if (auto start = start_of(name)) replays.emplace_back(std::get<0>(*start), std::get<1>(*start), it->path());
        }
        if (replays.size() <= keep) return;
        std::sort(replays.begin(), replays.end());
        for (std::size_t i = 0; i + keep < replays.size(); ++i) {
            std::error_code remove_ec;
            fs::remove(std::get<2>(replays[i]), remove_ec);
        }
    } catch (const std::exception&) {
        // Out of memory while listing: the folder stays as it is.
    }
}

}  // namespace replay
