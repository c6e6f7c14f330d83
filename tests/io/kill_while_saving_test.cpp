// The safe write under a hard kill: a child process saves three files through the game's writer
// over and over, and is killed with SIGKILL at random moments. After every kill each file must be
// whole: exactly one of the versions that were written, never a mix, never empty.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "io/json_file.h"
#include "support/fakes.h"

namespace {

constexpr int FILES = 3;
constexpr int KILLS = 150;

// Version `generation` of file `file`: a header naming both, then a body whose length and bytes
// differ from one version to the next (from a few hundred bytes to about 60 kB), so that a file
// holding parts of two versions, or a cut-off one, cannot pass for either.
std::string version_text(int file, long generation) {
    std::string text = "{\"file\": " + std::to_string(file) + ", \"generation\": " + std::to_string(generation) + "}\n";
    std::size_t length = 300 + static_cast<std::size_t>((generation * 7919 + file * 104729) % 60000);
    text.reserve(text.size() + length);
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>('a' + (i * 31 + static_cast<std::size_t>(generation) * 7 + file) % 26);
    return text;
}

// The generation a file holds if it is one of the written versions, else -1.
long whole_version(const std::string& text, int file) {
    const std::string head = "{\"file\": " + std::to_string(file) + ", \"generation\": ";
    if (text.compare(0, head.size(), head) != 0) return -1;
    std::size_t end = text.find('}', head.size());
    if (end == std::string::npos) return -1;
    long generation = std::stol(text.substr(head.size(), end - head.size()));
    return text == version_text(file, generation) ? generation : -1;
}

std::filesystem::path file_path(const std::filesystem::path& dir, int file) {
    return dir / ("save" + std::to_string(file) + ".json");
}

// Saves every file in turn, each time as the next generation, until it is killed. Once the first
// generation is saved it says so on `ready`, so that the kill strikes a saver that has got going,
// however long a busy machine took to run it.
[[noreturn]] void keep_saving(const std::filesystem::path& dir, long first_generation, int ready) {
    for (long generation = first_generation;; ++generation) {
        for (int file = 0; file < FILES; ++file)
            write_file_atomically(file_path(dir, file), version_text(file, generation));
        if (generation == first_generation) {
            const char byte = 1;
            (void)!::write(ready, &byte, 1);
            ::close(ready);
        }
    }
}

}  // namespace

TEST(KillWhileSaving, EveryFileIsTheOldOrTheNewVersionAfterASigkill) {
    TempDir dir;
    for (int file = 0; file < FILES; ++file)
        ASSERT_TRUE(write_file_atomically(file_path(dir.path(), file), version_text(file, 0)));

    std::mt19937 rng(12);
    std::uniform_int_distribution<int> delay_us(0, 20000);
    std::vector<long> seen(FILES, 0);
    int leftovers = 0;  // temporary files a kill left behind: proof it struck in the middle of a save
    long next_generation = 1;

    for (int kill = 0; kill < KILLS; ++kill) {
        const long saved_before_kill = next_generation;  // the saver says when it has saved this one
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0) << "fork failed";
        if (child == 0) {
            ::close(ready[0]);
            keep_saving(dir.path(), next_generation, ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        ssize_t got;
        do got = ::read(ready[0], &byte, 1);
        while (got < 0 && errno == EINTR);
        ::close(ready[0]);
        ASSERT_EQ(got, 1) << "the saver stopped before its first save";
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver ended by itself";

        for (int file = 0; file < FILES; ++file) {
            std::string text = read_text_file(file_path(dir.path(), file));
            ASSERT_FALSE(text.empty()) << "file " << file << " is empty after kill " << kill;
            long generation = whole_version(text, file);
            ASSERT_GE(generation, 0) << "file " << file << " is neither the old nor the new version after kill " << kill
                                     << " (" << text.size() << " bytes)";
            ASSERT_GE(generation, seen[file]) << "file " << file << " went back to an older version";
            ASSERT_GE(generation, saved_before_kill) << "file " << file << " lost a save that had finished";
            seen[file] = generation;
            next_generation = std::max(next_generation, generation + 1);
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename().string().find(".tmp") == std::string::npos) continue;
            ++leftovers;
            std::filesystem::remove(entry.path());
        }
    }
    std::cout << KILLS << " kills, " << leftovers << " struck in the middle of a save\n";
    EXPECT_GT(leftovers, KILLS / 10) << "the kills hardly ever struck during a save";
}
