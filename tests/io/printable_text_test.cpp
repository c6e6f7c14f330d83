#include "io/printable_text.h"

#include <gtest/gtest.h>

#include <string>

// What a crafted file could send to a terminal or a log comes out escaped; text a real program or
// player wrote, in any script, comes out as it is.
TEST(PrintableText, EscapesControlsAndBrokenUtf8Only) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"0.1.41", "0.1.41"},
        {"0.2.0-rc1+Drohnen \xc3\xa4\xe2\x86\x91", "0.2.0-rc1+Drohnen \xc3\xa4\xe2\x86\x91"},
        {"1.0\n2024-01-31 [error] forged", "1.0\\x0a2024-01-31 [error] forged"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"csi \xc2\x9b"
         "31m",
         "csi \\xc2\\x9b31m"},
        {"lone \x9b", "lone \\x9b"},
        {"overlong \xe0\x80\xaf", "overlong \\xe0\\x80\\xaf"},
        {"cut \xf0\x9f\x9a", "cut \\xf0\\x9f\\x9a"},
        {"rocket \xf0\x9f\x9a\x80", "rocket \xf0\x9f\x9a\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(printable_text(c.text), c.shown) << c.shown;
}
