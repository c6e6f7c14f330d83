#include "app.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <system_error>

#include "io/json_file.h"
#include "support/fakes.h"
#include "support/whole_run.h"
#include "ux/statusbar.h"

TEST(WholeRun, StartArmQuitFromTheMenuAndSaveEverything) {
    // Return on the start screen, Return on the armed screen after loading, then Q and Return in
    // the battle, and Return on the end screen.
    WholeRun r(
        {{0.5, keys::Return}, {2.5, keys::Return}, {4.0, keys::letter('q')}, {4.5, keys::Return}, {6.0, keys::Return}});
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(r.logging_configured);
    EXPECT_TRUE(r.game_log.contains("INFO:Quitting"));
    EXPECT_EQ(r.file("game.json"),
              "{\n    \"grid_visible\": false,\n    \"highest_score\": null,\n    \"pixels_per_meter\": 5\n}");
    EXPECT_NE(r.file("scene.json").find("\"enemy_bases_count\": 1"), std::string::npos);
    EXPECT_NE(r.file("map.json").find("\"history\": false"), std::string::npos);
    // The end screen was shown without an exit message.
    EXPECT_TRUE(r.window.canvas_.has_text("[ABORT] signal received."));
    EXPECT_FALSE(r.window.canvas_.has_text("Mission failed."));
    EXPECT_FALSE(r.window.canvas_.has_text("Mission successful."));
    EXPECT_EQ(r.sound.played.front(), "spawned_own.flac");
}

TEST(WholeRun, StoppingOnTheArmedScreenKeepsTheChosenCounts) {
    WholeRun r({{0.5, keys::Up}, {1.0, keys::Up}, {1.5, keys::PageUp}, {2.0, keys::Return}, {4.0, keys::letter('c')}});
    EXPECT_EQ(r.run(), 0);
    std::string scene = r.file("scene.json");
    EXPECT_NE(scene.find("\"enemy_bases_count\": 3"), std::string::npos) << scene;
    EXPECT_NE(scene.find("\"home_bases_count\": 2"), std::string::npos) << scene;
    EXPECT_TRUE(r.sound.played.empty());  // no battle
}

TEST(WholeRun, AnUltraGameSetsTheRecordWhateverItsOutcome) {
    WholeRun r({{0.5, keys::letter('u')},
                {2.5, keys::Return},
                {4.0, keys::letter('q')},
                {4.5, keys::Return},
                {6.0, keys::Return}});
    EXPECT_EQ(r.run(), 0);
    auto j = OrderedJson::parse(r.file("game.json"));
    ASSERT_TRUE(j["highest_score"].is_number());
    EXPECT_GT(j["highest_score"].get<double>(), 1.0);
    EXPECT_LT(j["highest_score"].get<double>(), 3.0);
    EXPECT_NE(r.file("scene.json").find("\"enemy_bases_count\": 30"), std::string::npos);
}

TEST(WholeRun, AWindowCloseDuringTheBattleEndsItAndTheEndScreenFollows) {
    WholeRun r({{0.5, keys::Return}, {2.5, keys::Return}, {6.0, keys::Return}});
    r.window.quit_at = 4.0;
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(r.window.canvas_.has_text("[ABORT] signal received."));
    EXPECT_TRUE(std::filesystem::exists(r.dir.path() / ".velmora" / "game.json"));
}

TEST(WholeRun, AWebLinkOnTheStartScreenSavesAndEndsWithoutPlaying) {
    WholeRun r({{0.5, keys::Up}, {1.0, keys::letter('h')}});
    EXPECT_EQ(r.run(), 0);
    ASSERT_EQ(r.browser.opened.size(), 1u);
    // The counts changed on the screen are not kept.
    EXPECT_NE(r.file("scene.json").find("\"enemy_bases_count\": 1"), std::string::npos);
}

namespace {

// A small tmpfs mounted over a folder for the length of a test: the only way to get a real
// read-only or full file system, which needs root. Unmounted at the end.
class TmpfsMount {
public:
    TmpfsMount(const std::filesystem::path& where, const std::string& size) : where_(where) {
        std::filesystem::create_directories(where);
        std::string options = "size=" + size + ",mode=0755";
        if (::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0)
            error_ = std::error_code(errno, std::generic_category()).message();
    }
    ~TmpfsMount() {
        if (error_.empty()) ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    bool make_read_only() { return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    std::filesystem::path where_;
    std::string error_;
};

// Every file below `dir` with its content.
std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    if (std::filesystem::is_regular_file(dir, ec)) {
        files[""] = read_text_file(dir);
        return files;
    }
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file())
            files[std::filesystem::relative(it->path(), dir).string()] = read_text_file(it->path());
    return files;
}

// The files an earlier run left: a zoom and a grid, three enemy bases, a drawn path, one class.
void write_old_files(const std::filesystem::path& dir) {
    write_text_file(dir / "game.json",
                    "{\n    \"grid_visible\": true,\n    \"highest_score\": 12.5,\n    \"pixels_per_meter\": 7.5\n}");
    write_text_file(dir / "scene.json",
                    "{\n    \"waypoints\": [],\n    \"enemy_bases_count\": 3,\n    \"home_bases_count\": 1\n}");
    write_text_file(dir / "map.json", "{\n    \"history\": true\n}");
    write_text_file(dir / "uniqid.txt", "1234");
    write_text_file(dir / "drones" / "Alice.json", "{\n    \"class_name\": \"Alice\",\n    \"max_damage\": 700\n}");
}

// Start, arm, launch a swarm of Sprinters from the spawn menu, then quit from the menu and leave
// the end screen: a run that would save every file.
std::vector<TimedKeysWindow::Hold> play_and_quit() {
    return {{0.5, keys::Return},      {2.5, keys::Return}, {4.0, keys::letter('p')}, {4.5, keys::digit(2)},
            {8.0, keys::letter('q')}, {8.5, keys::Return}, {10.0, keys::Return}};
}

// A run on a data directory that cannot be written: it plays to the end, says once on the console
// and on the status bar that nothing will be saved and why, keeps logging on the console, and
// leaves every old file as it was.
void expect_plays_without_saving(WholeRun& r, const std::string& why) {
    const std::filesystem::path data = r.dir.path() / ".velmora";
    const auto before = snapshot(data);

    EXPECT_EQ(r.run(), 0);

    EXPECT_EQ(snapshot(data), before) << "a file was written or changed";
    EXPECT_FALSE(r.logging_configured) << "no log file on a directory that cannot be written";
    std::vector<std::string> warnings;
    for (const auto& record : r.game_log.records)
        if (record.starts_with("WARNING:")) warnings.push_back(record);
    for (const auto& record : r.scene_log.records)
        if (record.starts_with("WARNING:")) warnings.push_back(record);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    const std::string text = "Nothing will be saved: cannot write to " + data.string() + " (" + why + ")";
    EXPECT_EQ(warnings[0], "WARNING:" + text);
    const CanvasOp* line = r.window.canvas_.find_text(text);
    ASSERT_NE(line, nullptr) << "the status bar does not show the warning";
    EXPECT_EQ(line->color, Statusbar::WARNING_COLOR);
    // The battle was played: the first swarm and the player's launch.
    EXPECT_GE(std::count(r.sound.played.begin(), r.sound.played.end(), "spawned_own.flac"), 6);
    EXPECT_TRUE(r.game_log.contains("INFO:Quitting"));
}

}  // namespace

TEST(UnwritableDataDir, AReadOnlyFileSystemPlaysWithoutSaving) {
    WholeRun r(play_and_quit());
    const std::filesystem::path data = r.dir.path() / ".velmora";
    TmpfsMount mount(data, "1m");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << mount.error() << "); needs root";
    write_old_files(data);
    ASSERT_TRUE(mount.make_read_only());
    expect_plays_without_saving(r, "Read-only file system");
    // What the old files said was still read.
    EXPECT_NE(r.file("scene.json").find("\"enemy_bases_count\": 3"), std::string::npos);
}

TEST(UnwritableDataDir, AFullDiskPlaysWithoutSaving) {
    WholeRun r(play_and_quit());
    const std::filesystem::path data = r.dir.path() / ".velmora";
    TmpfsMount mount(data, "64k");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << mount.error() << "); needs root";
    write_old_files(data);
    {
        // Fill every block that is left.
        std::ofstream filler(data / "filler", std::ios::binary);
        std::string block(4096, 'x');
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()).flush(); ++i) {
        }
    }
    expect_plays_without_saving(r, "No space left on device");
}

TEST(UnwritableDataDir, AFileInThePlaceOfTheDirectoryPlaysWithoutSaving) {
    WholeRun r(play_and_quit());
    const std::filesystem::path data = r.dir.path() / ".velmora";
    write_text_file(data, "not a directory");
    expect_plays_without_saving(r, "Not a directory");
    EXPECT_EQ(read_text_file(data), "not a directory");
}

TEST(UnwritableDataDir, AFolderWithoutWritePermissionIsFoundAndNamed) {
    // Root may write anywhere: the check runs in a child process as the user "nobody", in a folder
    // that root owns and others may only read.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to another user";
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        DataDirStatus status = prepare_data_dir(dir.path() / ".velmora");
        ::_exit(!status.writable && status.reason == "Permission denied" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot switch to the user nobody here";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "the folder was taken as writable, or the reason was not \"Permission denied\"";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".velmora"));
}

TEST(UnwritableDataDir, AWritableDirectoryIsCreatedAndTheProbeLeavesNothing) {
    TempDir dir;
    DataDirStatus status = prepare_data_dir(dir.path() / "home" / ".velmora");
    EXPECT_TRUE(status.writable) << status.reason;
    EXPECT_TRUE(status.reason.empty());
    ASSERT_TRUE(std::filesystem::is_directory(dir.path() / "home" / ".velmora"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "home" / ".velmora"));
}
