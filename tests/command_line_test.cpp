/*
 * Checks the command line from raw arguments to the decision whether the display options suit the
 * desktop. A table of argument lists runs through parse_command_line, and each row expects either
 * a set of options or a one-line refusal. Further tests hold the help text against the synopsis
 * and the manual page, and pin the version text. The last two cover what depends on the screen:
 * the default scale, and the limits that parsing alone cannot judge because it does not know the
 * desktop size.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace {

// One command line and what it must give: the options read, or a refusal whose line contains
// `error`.
struct Case {
    std::vector<std::string> args;
    // Compared only when `error` is empty, so the refusal rows leave it at {}.
    CommandLine want;
    std::string error;  // empty: accepted
};

// The table compares options through this text, so a CommandLine member left out here would go
// unchecked. An optional appears only when set: "--scale 2" gives "debug=0 help=0 version=0
// scale=2", which differs from the text for no scale at all.
std::string describe(const CommandLine& c) {
    std::ostringstream s;
    s << "debug=" << c.debug << " help=" << c.help << " version=" << c.version;
    if (c.window) s << " window=" << c.window->width << "x" << c.window->height;
    if (c.scale) s << " scale=" << *c.scale;
    if (c.replay) s << " replay=" << *c.replay;
    if (c.check_replay) s << " check_replay=" << *c.check_replay;
    return s.str();
}

// Starts from a default CommandLine and applies one change, so a row names just the members it
// expects to differ from the defaults.
CommandLine with(auto change) {
    CommandLine c;
    change(c);
    return c;
}

// The brackets keep empty arguments and spaces visible in a failure: {"--check-replay", ""}
// becomes "[--check-replay][]".
std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += "[" + a + "]";
    return s;
}

// Each row holds the arguments, the wanted options and the refusal. A refusal may be just the
// telling part of the message, such as "not '1280x'", since it is searched for and not compared
// whole.
const std::vector<Case> cases = {
    // No options, and what is not an option.
    {{}, {}, ""},
    {{"file", "-d"}, {}, ""},  // parsing stops at the first argument that is not an option
    {{"-", "-d"}, {}, ""},     // "-" alone is not an option
    {{"--", "-d"}, {}, ""},
    {{"-d", "--", "--bogus"}, with([](CommandLine& c) { c.debug = true; }), ""},
    // -d and -h, alone and joined.
    {{"-d"}, with([](CommandLine& c) { c.debug = true; }), ""},
    {{"-dd"}, with([](CommandLine& c) { c.debug = true; }), ""},
    {{"-dh"}, with([](CommandLine& c) { c.debug = c.help = true; }), ""},
    {{"-h"}, with([](CommandLine& c) { c.help = true; }), ""},
    {{"-x"}, {}, "unknown option '-x'"},
    {{"-dx"}, {}, "unknown option '-x'"},
    {{"-D"}, {}, "unknown option '-D'"},
    // --help and --version; a shortened name is taken while it is unambiguous.
    {{"--help"}, with([](CommandLine& c) { c.help = true; }), ""},
    {{"--he"}, with([](CommandLine& c) { c.help = true; }), ""},
    {{"--version"}, with([](CommandLine& c) { c.version = true; }), ""},
    {{"--v"}, with([](CommandLine& c) { c.version = true; }), ""},
    {{"--help=yes"}, {}, "option '--help' takes no value"},
    {{"--version=1"}, {}, "option '--version' takes no value"},
    {{"--bogus"}, {}, "unknown option '--bogus'"},
    {{"--helpme"}, {}, "unknown option '--helpme'"},
    {{"--=1"}, {}, "unknown option '--=1'"},
    {{"-d", "--bogus", "--help"}, {}, "unknown option '--bogus'"},
    // --window.
    {{"--window", "1280x720"},
     with([](CommandLine& c) {
         c.window = WindowSize{1280, 720};
     }),
     ""},
    {{"--window=1280x720"},
     with([](CommandLine& c) {
         c.window = WindowSize{1280, 720};
     }),
     ""},
    {{"--win=800x600"},
     with([](CommandLine& c) {
         // 800x600 is also the smallest size accepted: the rows for 799x600 and 800x599 are
         // refused, one for each dimension.
         c.window = WindowSize{800, 600};
     }),
     ""},
    {{"--window", "800x600", "--window", "1024x768"},
     with([](CommandLine& c) {
         // When an option is repeated, the last value wins.
         c.window = WindowSize{1024, 768};
     }),
     ""},
    {{"--window", "7680x4320"},
     with([](CommandLine& c) {
         // Parsing accepts a size that many desktops cannot hold; the comparison with the desktop
         // is left to display_options_problem.
         c.window = WindowSize{7680, 4320};
     }),
     ""},
    {{"--window"}, {}, "option '--window' wants a value"},
    {{"--window="}, {}, "--window wants WIDTHxHEIGHT"},
    {{"--window", "1280"}, {}, "--window wants WIDTHxHEIGHT in whole pixels, such as 1280x720, not '1280'"},
    {{"--window", "1280x"}, {}, "not '1280x'"},
    {{"--window", "x720"}, {}, "not 'x720'"},
    {{"--window", "1280X720"}, {}, "not '1280X720'"},
    {{"--window", "1280x720x2"}, {}, "not '1280x720x2'"},
    {{"--window", "-1280x720"}, {}, "not '-1280x720'"},
    {{"--window", "+1280x720"}, {}, "not '+1280x720'"},
    {{"--window", "1280.5x720"}, {}, "not '1280.5x720'"},
    {{"--window", " 1280x720"}, {}, "not ' 1280x720'"},
    {{"--window", "0x0"}, {}, "not '0x0'"},
    {{"--window", "99999999999x720"}, {}, "not '99999999999x720'"},
    {{"--window", "799x600"}, {}, "--window 799x600 is smaller than 800x600"},
    {{"--window", "800x599"}, {}, "--window 800x599 is smaller than 800x600"},
    // --scale.
    {{"--scale", "1"}, with([](CommandLine& c) { c.scale = 1; }), ""},
    {{"--scale=2"}, with([](CommandLine& c) { c.scale = 2; }), ""},
    {{"--scale", "3"}, with([](CommandLine& c) { c.scale = 3; }), ""},
    {{"--scale", "0"}, {}, "--scale wants 1, 2 or 3, not '0'"},
    {{"--scale", "4"}, {}, "not '4'"},
    {{"--scale", "-1"}, {}, "not '-1'"},
    {{"--scale", "1.5"}, {}, "not '1.5'"},
    {{"--scale", "two"}, {}, "not 'two'"},
    {{"--scale="}, {}, "not ''"},
    {{"--scale"}, {}, "option '--scale' wants a value"},
    // The replays; a value may start with '-', and the two exclude each other.
    {{"--replay", "game.rec"}, with([](CommandLine& c) { c.replay = "game.rec"; }), ""},
    {{"--replay=-odd name"}, with([](CommandLine& c) { c.replay = "-odd name"; }), ""},
    {{"--check-replay", "/tmp/a.rec"}, with([](CommandLine& c) { c.check_replay = "/tmp/a.rec"; }), ""},
    {{"--check=a.rec"}, with([](CommandLine& c) { c.check_replay = "a.rec"; }), ""},
    {{"--replay"}, {}, "option '--replay' wants a value"},
    {{"--check-replay"}, {}, "option '--check-replay' wants a value"},
    {{"--replay="}, {}, "--replay wants the name of a file"},
    {{"--check-replay", ""}, {}, "--check-replay wants the name of a file"},
    {{"--re", "a.rec"}, with([](CommandLine& c) { c.replay = "a.rec"; }), ""},
    {{"--replayed", "a.rec"}, {}, "unknown option '--replayed'"},
    {{"--replay", "a", "--check-replay", "b"}, {}, "--replay and --check-replay cannot be given together"},
    // Everything together.
    {{"-d", "--window=1920x1080", "--scale", "2", "--replay", "r", "extra", "--bogus"},
     with([](CommandLine& c) {
         // "extra" ends the options, so the "--bogus" after it is not refused.
         c.debug = true;
         c.window = WindowSize{1920, 1080};
         c.scale = 2;
         c.replay = "r";
     }),
     ""},
};

TEST(CommandLineTest, EveryOptionWithGoodAndBadValues) {
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        CommandLineParse got = parse_command_line(c.args);
        if (c.error.empty()) {
            // Must be an ASSERT, because the next line dereferences the result. A failure here
            // ends the test, and the rows after it are not run.
            ASSERT_TRUE(got.line) << got.error;
            EXPECT_EQ(describe(*got.line), describe(c.want));
            EXPECT_EQ(got.error, "");
        } else {
            // The message is built only when the check fails, that is, when there is a line to
            // dereference.
            EXPECT_FALSE(got.line) << describe(*got.line);
            EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
            EXPECT_EQ(got.error.find('\n'), std::string::npos) << "one line: " << got.error;
        }
    }
}

TEST(CommandLineTest, TheHelpListsEveryOptionAndTheSynopsisComesFirst) {
    const std::string help = usage_text();
    // rfind with position 0 can match only at the very start, so this means "begins with the
    // synopsis".
    EXPECT_EQ(help.rfind(usage_line() + "\n", 0), 0u);
    for (const char* option : {"-d", "-h, --help", "--version", "--window WIDTHxHEIGHT", "--scale N", "--replay FILE",
                               "--check-replay FILE"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // The bar between the two replay options mirrors the parser's refusal to take both together.
    for (const char* option : {"[-d]", "[-h]", "[--version]", "[--window WIDTHxHEIGHT]", "[--scale N]",
                               "[--replay FILE | --check-replay FILE]"})
        EXPECT_NE(usage_line().find(option), std::string::npos) << option;
    EXPECT_EQ(usage_line().find('\n'), std::string::npos);
}

// Every exit status the manual page names under EXIT STATUS, the help names too.
TEST(CommandLineTest, TheHelpNamesEveryExitStatusOfTheManualPage) {
    std::ifstream page(std::string(VELMORA_SOURCE_DIR) + "/data/velmora.6");
    ASSERT_TRUE(page);
    std::string line;
    bool in_section = false, tagged = false;
    std::vector<std::string> statuses;
    while (std::getline(page, line)) {
        // Every .SH line switches the flag, so the next heading ends the section.
        if (line.starts_with(".SH")) in_section = line == ".SH EXIT STATUS";
        if (!in_section) continue;
        // Only a .B line directly after .TP is a status tag; bold text inside a description is
        // passed over.
        if (tagged && line.starts_with(".B ")) {
            std::istringstream numbers(line.substr(3));
            // One tag may list several statuses: "1, 2" splits into "1" and " 2", and the leading
            // space is then removed.
            for (std::string number; std::getline(numbers, number, ',');) {
                number.erase(0, number.find_first_not_of(' '));
                statuses.push_back(number);
            }
        }
        // Set after the tag check, so that in the next round it speaks of the previous line.
        tagged = line == ".TP";
    }
    // Pins the list, so that a page the loop fails to understand cannot leave the check below with
    // nothing to do.
    ASSERT_EQ(statuses, (std::vector<std::string>{"0", "1", "2", "130", "143"}));
    const std::string help = usage_text();
    // Without the "Exit status:" heading, find gives npos and substr throws, which fails the test.
    const std::string exit_part = help.substr(help.find("Exit status:"));
    // A digit on either side rules out a match, so "1" is not found inside "130" or "143".
    for (const std::string& status : statuses)
        EXPECT_TRUE(std::regex_search(exit_part, std::regex("(^|[^0-9])" + status + "([^0-9]|$)"))) << status;
}

TEST(CommandLineTest, TheVersionNamesTheEditionOnlyWhenItIsNotTheOrdinaryOne) {
    EXPECT_EQ(version_text(false), "velmora 0.1.41");
    EXPECT_EQ(version_text(true), "velmora 0.1.41 (store edition)");
}

// The table steps up at multiples of 1920x1080, and both dimensions must reach them: 3840x2160
// gives 2, while 3839x2160 and 3840x2159 stay at 1. The result stops at 3, even for 7680x4320, and
// is 1 on screens below 1920x1080.
TEST(CommandLineTest, TheDefaultScaleIsTheLargestThatTheScreenHoldsWhole) {
    const struct {
        WindowSize screen;
        int scale;
    } table[] = {
        {{800, 600}, 1},   {{1920, 1080}, 1}, {{2560, 1440}, 1}, {{3839, 2160}, 1}, {{3840, 2159}, 1},
        {{3840, 2160}, 2}, {{5120, 2880}, 2}, {{5760, 3240}, 3}, {{7680, 4320}, 3}, {{10000, 10000}, 3},
    };
    for (const auto& row : table)
        EXPECT_EQ(default_scale(row.screen), row.scale) << row.screen.width << "x" << row.screen.height;
}

TEST(CommandLineTest, DisplayOptionsAreCheckedAgainstTheDesktop) {
    const WindowSize hd{1920, 1080}, uhd{3840, 2160};
    // The arguments must parse, since the result is dereferenced unchecked.
    auto problem = [](std::vector<std::string> args, WindowSize desktop) {
        return display_options_problem(*parse_command_line(args).line, desktop);
    };
    EXPECT_EQ(problem({}, hd), "");
    EXPECT_EQ(problem({}, {640, 480}), "");  // today's behaviour on a small desktop stays
    EXPECT_EQ(problem({"--window", "1920x1080"}, hd), "");
    // One pixel too many in either dimension is enough for a refusal; the exact desktop size above
    // passes.
    EXPECT_EQ(problem({"--window", "1921x1080"}, hd), "--window 1921x1080 is larger than the desktop (1920x1080)");
    EXPECT_EQ(problem({"--window", "1920x1081"}, hd), "--window 1920x1081 is larger than the desktop (1920x1080)");
    EXPECT_EQ(problem({"--scale", "1"}, hd), "");
    EXPECT_EQ(problem({"--scale", "2"}, uhd), "");
    EXPECT_EQ(problem({"--scale", "3"}, uhd), "");  // 1280x720 left
    // 1920x1080 divided by 2 is 960x540: wide enough, but 540 is below the 600 needed.
    EXPECT_EQ(problem({"--scale", "2"}, hd),
              "--scale 2 leaves 960x540 of the desktop's 1920x1080 to draw on, less than 800x600");
    // With a window given, the scale divides the window and not the desktop: 1600x1200 leaves
    // exactly 800x600, and 1598 in the next check leaves 799.
    EXPECT_EQ(problem({"--scale", "2", "--window", "1600x1200"}, uhd), "");
    EXPECT_EQ(problem({"--scale", "2", "--window", "1598x1200"}, uhd),
              "--scale 2 leaves 799x600 of the window's 1598x1200 to draw on, less than 800x600");
}

}  // namespace
