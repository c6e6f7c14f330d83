// The real program playing a long replay, with --check-replay and with --replay (on SDL's dummy
// drivers), ended by SIGTERM or SIGINT: it removes its temporary folder and answers 128 + the signal.
// Each run gets a fresh TMPDIR (and HOME), so a folder left behind shows.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "replay/replay_file.h"
#include "support/crafted_replays.h"
#include "support/fakes.h"

namespace fs = std::filesystem;

#ifdef VELMORA_BIN
namespace {

// A battle paused in its tenth frame and left so for two million frames: nothing happens in it, so it
// plays the same however it is played, for minutes even without a window.
std::string long_paused_game() {
    const replay::Header header =
        crafted::header_of(fs::path(VELMORA_SOURCE_DIR) / "tests/replay/games/ultra_minute.replay");
    std::vector<replay::Frame> first;
    for (int i = 1; i <= 10; ++i) {
        replay::Frame frame;
        frame.dt_ms = 40;
        frame.wall_time = header.start_time + 0.04 * i;
        first.push_back(frame);
    }
    first.back().keys = {keys::Pause};
    first.back().paused = true;
    replay::Frame paused;
    paused.dt_ms = 40;
    paused.paused = true;
    return crafted::repeated_frames(header, first, paused, 2'000'000, 25, std::nullopt);
}

std::vector<fs::path> entries(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path());
    return found;
}

// Waits up to `seconds` for `done`.
template <typename Done>
bool wait_for(double seconds, Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace
#endif

TEST(ReplaySignals, TheProgramStoppedWhilePlayingRemovesItsFolder) {
#ifndef VELMORA_BIN
    GTEST_SKIP() << "built without the program";
#else
    TempDir dir;
    const fs::path file = dir.path() / "long.replay";
    write_text_file(file, long_paused_game());
    for (const char* option : {"--check-replay", "--replay"}) {
        for (const int signal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(option) + (signal == SIGTERM ? " SIGTERM" : " SIGINT"));
            const fs::path run = dir.path() / (std::string(option + 2) + std::to_string(signal));
            const fs::path tmp = run / "tmp", home = run / "home";
            fs::create_directories(tmp);
            fs::create_directories(home);
            const fs::path err_file = run / "stderr.txt";
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // As a shell starts it: default dispositions, nothing blocked.
                for (int s : {SIGINT, SIGTERM}) ::signal(s, SIG_DFL);
                sigset_t none;
                sigemptyset(&none);
                sigprocmask(SIG_SETMASK, &none, nullptr);
                setenv("TMPDIR", tmp.c_str(), 1);
                setenv("HOME", home.c_str(), 1);
                setenv("SDL_VIDEODRIVER", "dummy", 1);
                setenv("SDL_AUDIODRIVER", "dummy", 1);
                const int out = ::open((run / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(out, 1);
                dup2(err, 2);
                execl(VELMORA_BIN, VELMORA_BIN, option, file.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            // The folder shows once the battle is set up; the signal comes while it plays.
            const bool started = wait_for(60, [&] { return !entries(tmp).empty(); });
            if (started) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(child, signal);
            int status = 0;
            const bool ended = wait_for(30, [&] { return waitpid(child, &status, WNOHANG) == child; });
            if (!ended) {
                ::kill(child, SIGKILL);
                waitpid(child, &status, 0);
            }
            ASSERT_TRUE(started) << "no temporary folder within a minute: " << read_text_file(err_file);
            ASSERT_TRUE(ended) << "the program did not end within 30 s of the signal";
            ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
            EXPECT_TRUE(entries(tmp).empty()) << "left " << entries(tmp).front();
            const std::string err = read_text_file(err_file);
            EXPECT_NE(err.find("velmora: replay " + file.string() + " stopped by " +
                               (signal == SIGTERM ? "SIGTERM" : "SIGINT") + " at frame "),
                      std::string::npos)
                << err;
        }
    }
#endif
}
