#include "platform/font_set.h"

#include <string>

#include "platform/sdl_fixture.h"

namespace {

class BrokenFontTest : public SdlTest {
protected:
    RecordingLogger log;
};

// Font files that are cut short or are not fonts at all, ahead of the shipped font: each gives one
// warning that names it, the shipped font is taken instead, and texts still draw. A file cut so
// late that every character the game writes still loads may be taken, without a warning.
TEST_F(BrokenFontTest, ABrokenFontFileWarnsAndTheNextFontIsTaken) {
    TempDir dir;
    const std::string font = read_text_file(fallback_font());
    ASSERT_GT(font.size(), 100000u);
    struct Case {
        const char* name;
        std::string content;
        bool may_be_taken;
    } cases[] = {
        {"empty.ttf", "", false},
        {"header_only.ttf", font.substr(0, 12), false},
        {"tenth.ttf", font.substr(0, font.size() / 10), false},
        {"half.ttf", font.substr(0, font.size() / 2), false},
        {"most.ttf", font.substr(0, font.size() * 9 / 10), true},
        {"sound.ttf", read_text_file(source_snd_dir() / "detonation.wav"), false},
        {"text.ttf", "DejaVu Sans Mono, honest\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path broken = dir.path() / c.name;
        write_text_file(broken, c.content);
        log.records.clear();

        FontSet fonts = FontSet::open_first({broken, fallback_font()}, log);
        ASSERT_FALSE(fonts.empty());
        if (fonts.file() == broken) {
            EXPECT_TRUE(c.may_be_taken);
            EXPECT_TRUE(log.records.empty()) << ::testing::PrintToString(log.records);
        } else {
            EXPECT_EQ(fonts.file(), fallback_font());
            ASSERT_EQ(log.records.size(), 1u) << ::testing::PrintToString(log.records);
            EXPECT_TRUE(log.records[0].starts_with("WARNING:Cannot use font " + broken.string())) << log.records[0];
        }

        SdlCanvas canvas(200, 40, std::move(fonts), log);
        canvas.fill(colors::black);
        canvas.text("Turn 90° left ←", {2, 2}, colors::white, std::nullopt, 0);
        int lit = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x) lit += !is_black(canvas.read_pixel(x, y));
        EXPECT_GT(lit, 50) << "the text did not draw";
    }
}

// With only broken files there is no font: a warning for each and one that texts are not shown;
// drawing a text then draws nothing and measures nothing, and the game goes on.
TEST_F(BrokenFontTest, OnlyBrokenFontsLeaveTheGameSilentlyWithoutTexts) {
    TempDir dir;
    const std::filesystem::path cut = dir.path() / "cut.ttf";
    write_text_file(cut, read_text_file(fallback_font()).substr(0, 4000));
    FontSet fonts = FontSet::open_first({cut, dir.path() / "missing.ttf"}, log);
    EXPECT_TRUE(fonts.empty());
    ASSERT_EQ(log.records.size(), 3u) << ::testing::PrintToString(log.records);  // the missing one: debug
    EXPECT_TRUE(log.records[0].starts_with("WARNING:Cannot use font " + cut.string())) << log.records[0];
    EXPECT_TRUE(log.records[1].starts_with("DEBUG:No font at ")) << log.records[1];
    EXPECT_EQ(log.records[2], "WARNING:No usable monospace font found: texts are not shown");

    SdlCanvas canvas(100, 30, std::move(fonts), log);
    canvas.fill(colors::black);
    canvas.text("velmora", {2, 2}, colors::white, std::nullopt, 1);
    EXPECT_EQ(canvas.text_size("velmora", 1).w, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_TRUE(is_black(canvas.read_pixel(x, y)));
}

}  // namespace
