#include "ux/upper_case.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
        out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    } else {
        out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                char(0x80 | (c & 0x3F))};
    }
    return out;
}

TEST(UpperCase, LettersOfTheScriptsKeysAreNamedIn) {
    struct Case {
        const char* text;
        const char* upper;
    } cases[] = {
        {"keypad 5", "KEYPAD 5"},
        {"", ""},
        // Latin-1 Supplement: the capital 32 below, but for ÿ; ß has no one-letter capital, ÷ is no letter.
        {"\u00e9\u00e0\u00fe\u00f8", "\u00c9\u00c0\u00de\u00d8"},
        {"\u00ff", "\u0178"},
        {"\u00df\u00f7\u00d7", "\u00df\u00f7\u00d7"},
        {"\u00b5", "\u039c"},
        // Latin Extended-A and -B: pairs whose parity changes at ĸ and ŉ; dotless ı and long ſ.
        {"\u0101\u0107\u0137\u013a\u0142\u0148\u014b\u0151\u017e",
         "\u0100\u0106\u0136\u0139\u0141\u0147\u014a\u0150\u017d"},
        {"\u0138\u0149", "\u0138\u0149"},
        {"\u0131\u017f", "IS"},
        {"\u0219\u021b\u01c6", "\u0218\u021a\u01c4"},
        // Greek: the tonos letters, both sigmas; ΐ has no one-letter capital.
        {"\u03b1\u03bb\u03c9\u03ac\u03ad\u03cc\u03ce", "\u0391\u039b\u03a9\u0386\u0388\u038c\u038f"},
        {"\u03c3\u03c2", "\u03a3\u03a3"},
        {"\u0390", "\u0390"},
        // Cyrillic: а..я, ѐ..џ, the historic and the extended pairs, palochka.
        {"\u0430\u0436\u044f\u0451\u0457\u045f", "\u0410\u0416\u042f\u0401\u0407\u040f"},
        {"\u0491\u0473\u04d9\u04cf\u04c2\u052f", "\u0490\u0472\u04d8\u04c0\u04c1\u052e"},
        // Armenian and Vietnamese.
        {"\u0561\u0586", "\u0531\u0556"},
        {"\u1ea1\u1ec7\u1eff", "\u1ea0\u1ec6\u1efe"},
        // Capitals, digits, signs and other scripts stay.
        {"\u00c9\u0416\u03a9 9 ; \u2191 \u65e5 \U0001F600", "\u00c9\u0416\u03a9 9 ; \u2191 \u65e5 \U0001F600"},
    };
    for (const auto& c : cases) EXPECT_EQ(upper_case(c.text), c.upper) << c.text;
}

TEST(UpperCase, BytesThatAreNotUtf8PassThroughAndTheRestIsStillRead) {
    struct Case {
        std::string text;
        std::string upper;
    } cases[] = {
        {"caf\xe9", "CAF\xe9"},                            // Latin-1, not UTF-8
        {"\x80x", "\x80X"},                                // a stray continuation byte
        {"\xc3", "\xc3"},                                  // cut at the end
        {"\xc3z\xc3\xa9", "\xc3Z\xc3\x89"},                // cut, then read on
        {"\xe2\x86", "\xe2\x86"},                          // cut three-byte sequence
        {"\xc0\xa1\xc1\xa1", "\xc0\xa1\xc1\xa1"},          // overlong forms of "!" and "a"
        {"\xe0\x81\xa1", "\xe0\x81\xa1"},                  // overlong, three bytes
        {"\xed\xa0\x80", "\xed\xa0\x80"},                  // a surrogate
        {"\xf4\x90\x80\x80", "\xf4\x90\x80\x80"},          // beyond U+10FFFF
        {"\xf8\x88\x80\x80\x80", "\xf8\x88\x80\x80\x80"},  // five-byte form
        {"\xfe\xff\xd0\xb6", "\xfe\xff\xd0\x96"},          // bytes no UTF-8 has, then ж
    };
    for (const auto& c : cases) EXPECT_EQ(upper_case(c.text), c.upper) << ::testing::PrintToString(c.text);
}

// Over every character up to U+2FFF: one character gives one character, and a capital is its own
// capital, so no row of the table lands on a small letter or off a character.
TEST(UpperCase, EveryCharacterGivesOneCharacterThatStaysAsItIs) {
    int changed = 0;
    for (char32_t c = 1; c < 0x3000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string one = utf8(c);
        const std::string upper = upper_case(one);
        ASSERT_GE(upper.size(), 1u);
        // A single well-formed character: its length follows from its first byte.
        const unsigned char lead = static_cast<unsigned char>(upper[0]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ASSERT_EQ(upper.size(), length) << std::hex << std::uint32_t(c);
        EXPECT_EQ(upper_case(upper), upper) << std::hex << std::uint32_t(c);
        changed += upper != one;
    }
    // a-z, the Latin, Greek, Cyrillic, Armenian and Vietnamese small letters.
    EXPECT_GT(changed, 500);
}

}  // namespace
