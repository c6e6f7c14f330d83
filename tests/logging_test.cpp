/*
 * Checks which log records reach the console and which the log file, and how each line and the
 * file name are written. A LogSetup starts with the console alone; configure() adds a file under
 * "logs", and only records logged after that go into it. The console is a string stream, so its
 * lines can be compared like those of the file. File names use UTC while the lines use local time,
 * which is why some tests change the time zone of the whole process for their duration.
 */
#include "logging.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/fakes.h"

namespace {

using namespace std::chrono;

// Date, time with milliseconds after a comma, logger name, level and message, in that order.
const std::regex line_pattern(
    R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3};(game|game\.scene);(INFO|WARNING|ERROR|DEBUG):.*$)");

// A newline at the end of the text adds no empty last line, so the size is the number of records.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// 2024-01-31 15:45:02 UTC.
system_clock::time_point fixed_time() { return system_clock::from_time_t(1706715902); }

// Runs the test body with the local time zone at UTC+05:30, then puts the old zone back.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        // Copied into a string at once, because setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        // The C library has to be told to read TZ again, here as after the change in the
        // constructor.
        tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from TZ set to an empty text: the first is
    // restored by unsetting it.
    std::optional<std::string> old_;
};

TEST(LoggingTest, FileIsNamedAfterTheUtcTimeAndTakesInfoAndAbove) {
    TempDir dir;
    std::ostringstream console;
    LogSetup logs(console, false);
    logs.configure(dir.path(), fixed_time());
    EXPECT_EQ(logs.log_file(), dir.path() / "logs" / "20240131-154502.log");

    logs.game().debug("hidden detail");
    logs.game().info("Drone switched to Sprinter #4");
    // The braces and the percent sign must come out unchanged: a message is not treated as a
    // format string.
    logs.scene().info("Added {} drones 100%");
    logs.scene().warning("careful");
    logs.game().error("broken");

    // Read while logs is still alive, so the records must have reached the file without waiting
    // for it to close.
    std::vector<std::string> lines = lines_of(read_text_file(logs.log_file()));
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, line_pattern)) << line;
    EXPECT_NE(lines[0].find(";game;INFO:Drone switched to Sprinter #4"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(";game.scene;INFO:Added {} drones 100%"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(";game.scene;WARNING:careful"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find(";game;ERROR:broken"), std::string::npos) << lines[3];
}

TEST(LoggingTest, ConsoleShowsWarningsOrWithDebugEverything) {
    for (bool debug : {false, true}) {
        TempDir dir;
        std::ostringstream console;
        LogSetup logs(console, debug);
        logs.configure(dir.path(), fixed_time());
        logs.game().debug("d");
        logs.game().info("i");
        logs.scene().warning("w");
        logs.scene().error("e");
        std::vector<std::string> lines = lines_of(console.str());
        std::vector<std::string> expected_levels =
            debug ? std::vector<std::string>{";DEBUG:d", ";INFO:i", ";WARNING:w", ";ERROR:e"}
                  : std::vector<std::string>{";WARNING:w", ";ERROR:e"};
        // Stops here on a different count, as the loop below uses one index for both lists.
        ASSERT_EQ(lines.size(), expected_levels.size()) << console.str();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(std::regex_match(lines[i], line_pattern)) << lines[i];
            EXPECT_NE(lines[i].find(expected_levels[i]), std::string::npos) << lines[i];
        }
    }
}

TEST(LoggingTest, BeforeConfigurationRecordsGoToTheConsoleOnly) {
    TempDir dir;
    std::ostringstream console;
    LogSetup logs(console, false);
    logs.game().warning("early");
    logs.game().info("early info");
    EXPECT_TRUE(logs.log_file().empty());
    EXPECT_NE(console.str().find(";game;WARNING:early"), std::string::npos);
    EXPECT_EQ(console.str().find("early info"), std::string::npos);

    logs.configure(dir.path(), fixed_time());
    logs.game().info("later");
    std::string file = read_text_file(logs.log_file());
    // Also rules out "early info": what was logged before configure() is not written to the file
    // afterwards.
    EXPECT_EQ(file.find("early"), std::string::npos);
    EXPECT_NE(file.find(";game;INFO:later"), std::string::npos);
}

TEST(LoggingTest, LinesShowLocalTimeWithMilliseconds) {
    // In a POSIX zone text the offset is what must be added to local time to reach UTC, so zones
    // east of Greenwich take a minus sign.
    TimeZone zone("VLM-05:30");  // local time is UTC + 5:30
    TempDir dir;
    std::ostringstream console;
    LogSetup logs(console, false);
    logs.configure(dir.path(), fixed_time());
    // std::time() reads a coarse clock that can lag a second behind the one
    // the log lines are stamped with, so bracket the line with the fine clock.
    std::time_t before = system_clock::to_time_t(system_clock::now());
    logs.game().info("tick");
    std::time_t after = system_clock::to_time_t(system_clock::now());

    std::string line = lines_of(read_text_file(logs.log_file())).at(0);
    std::tm shown{};
    // The first 19 characters are the date and time down to the second; the comma before the
    // milliseconds follows at index 19.
    std::istringstream in(line.substr(0, 19));
    in >> std::get_time(&shown, "%Y-%m-%d %H:%M:%S");
    ASSERT_FALSE(in.fail()) << line;
    // timegm reads the fields as if they were UTC, so the offset of 19800 s is taken off again:
    // 21:15:02 on the line stands for 15:45:02 UTC.
    std::time_t shown_as_utc = timegm(&shown) - (5 * 3600 + 30 * 60);
    EXPECT_GE(shown_as_utc, before);
    EXPECT_LE(shown_as_utc, after);
    EXPECT_EQ(line[19], ',');
    EXPECT_TRUE(std::regex_match(line, line_pattern)) << line;
}

TEST(LoggingTest, ALogFolderThatCannotBeMadeLeavesTheConsoleOnly) {
    TempDir dir;
    // A plain file under the name of the log folder keeps the folder from being made.
    write_text_file(dir.path() / "logs", "a file in the way");
    std::ostringstream console;
    LogSetup logs(console, false);
    EXPECT_FALSE(logs.configure(dir.path(), fixed_time()));
    EXPECT_TRUE(logs.log_file().empty());
    std::vector<std::string> lines = lines_of(console.str());
    // The one line is the warning that configure() itself logs about the failure.
    ASSERT_EQ(lines.size(), 1u) << console.str();
    EXPECT_TRUE(std::regex_match(lines[0], line_pattern)) << lines[0];
    EXPECT_NE(lines[0].find(";game;WARNING:Logging to the console only: cannot open " +
                            (dir.path() / "logs" / "20240131-154502.log").string()),
              std::string::npos)
        << lines[0];
    logs.scene().warning("still heard");
    EXPECT_NE(console.str().find(";game.scene;WARNING:still heard"), std::string::npos);
    EXPECT_EQ(read_text_file(dir.path() / "logs"), "a file in the way");
}

// In local time the names would end in 211502 and 053000, so a mix-up of the two clocks shows in
// both cases.
TEST(LoggingTest, LogFileNameUsesUtc) {
    TimeZone zone("VLM-05:30");
    EXPECT_EQ(log_file_name(fixed_time()), "20240131-154502.log");
    EXPECT_EQ(log_file_name(system_clock::from_time_t(0)), "19700101-000000.log");
}

}  // namespace
