/*
 * Checks how numbers and documents are turned into JSON text, and how files are written and read
 * back. The text must be exact to the byte, since the tests compare whole strings. The file tests
 * each work in a temporary folder of their own and cover the failures as well: a blocked folder, a
 * missing file and a broken one.
 */
#include "io/json_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "support/fakes.h"

// Whole values keep a ".0", and zero keeps its sign. The exponent form, with at least two exponent
// digits, takes over at 1e16 and for small values: 0.0001 is still written out, 1.5e-5 is not.
TEST(FormatDouble, ShortestFormThatReadsBack) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {7.5, "7.5"},
        {12.0, "12.0"},
        {5.0, "5.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {1e-07, "1e-07"},
        {1e22, "1e+22"},
        {0.0001, "0.0001"},
        {1e16, "1e+16"},
        {123456789.0, "123456789.0"},
        {-347.3783456064983, "-347.3783456064983"},
        {1.5e-5, "1.5e-05"},
        {2.5e300, "2.5e+300"},
    };
    for (auto c : cases) EXPECT_EQ(format_double(c.value), c.text);
}

TEST(FormatDouble, RoundTripsRandomDoubles) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> dist(-1000, 1000);
    for (int i = 0; i < 20000; ++i) {
        double v = dist(rng);
        std::string s = format_double(v);
        // Compared exactly, not nearly: a single lost digit would change the value that is read
        // back.
        EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
    }
}

TEST(DumpJson, FileFormWithOrderedKeysAndOneElementPerLine) {
    OrderedJson j;
    j["waypoints"] = OrderedJson::array({OrderedJson::array({12.0, 14.5})});
    j["enemy_bases_count"] = 3;
    j["flag"] = false;
    j["none"] = nullptr;
    j["empty"] = OrderedJson::array();
    j["name"] = "Zo\u00eb";
    EXPECT_EQ(dump_json(j),
              "{\n"
              "    \"waypoints\": [\n"
              "        [\n"
              "            12.0,\n"
              "            14.5\n"
              "        ]\n"
              "    ],\n"
              "    \"enemy_bases_count\": 3,\n"
              "    \"flag\": false,\n"
              "    \"none\": null,\n"
              "    \"empty\": [],\n"
              "    \"name\": \"Zo\\u00eb\"\n"
              "}");
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    // Nothing here creates "sub", so the first write has to make the folder itself.
    auto path = dir.path() / "sub" / "game.json";
    ASSERT_TRUE(write_file_atomically(path, "first"));
    ASSERT_TRUE(write_file_atomically(path, "second"));
    EXPECT_EQ(read_text_file(path), "second");
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(path.parent_path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(WriteFileAtomically, FailsWithoutTouchingTheOldFileWhenTheFolderIsAFile) {
    TempDir dir;
    write_text_file(dir.path() / "blocker", "x");
    // A path below a plain file can never be created; the failure is reported by the return value.
    EXPECT_FALSE(write_file_atomically(dir.path() / "blocker" / "game.json", "data"));
    EXPECT_EQ(read_text_file(dir.path() / "blocker"), "x");
}

TEST(ReadJsonFile, MissingFileIsNothingAndQuiet) {
    TempDir dir;
    RecordingLogger log;
    EXPECT_FALSE(read_json_file(dir.path() / "none.json", log).has_value());
    EXPECT_TRUE(log.records.empty());
}

TEST(ReadJsonFile, BrokenFileIsKeptAsBadCopyWithAWarning) {
    TempDir dir;
    RecordingLogger log;
    auto path = dir.path() / "game.json";
    write_text_file(path, "{\"grid_visible\": tru");
    EXPECT_FALSE(read_json_file(path, log).has_value());
    EXPECT_TRUE(log.contains("WARNING:"));
    auto bad = path;
    // Appends to the whole name, giving game.json.bad; replacing the extension would look for
    // game.bad.
    bad += ".bad";
    EXPECT_EQ(read_text_file(bad), "{\"grid_visible\": tru");
}
