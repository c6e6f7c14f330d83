#include "ux/upper_case.h"

#include <cstdint>

namespace {

// Letters first..last, every `step`-th of them, whose capital lies `delta` code points away. Taken
// from Unicode's one-letter upper-case mapping for the scripts a key's name is written in; sorted.
struct CaseRun {
    char32_t first;
    char32_t last;
    std::uint8_t step;
    std::int32_t delta;
};

constexpr CaseRun case_runs[] = {
    {0x0061, 0x007A, 1, -32},                                                       // ASCII
    {0x00B5, 0x00B5, 1, 743},                                                       // micro sign -> Greek capital mu
    {0x00E0, 0x00F6, 1, -32},                                                       // Latin-1 Supplement
    {0x00F8, 0x00FE, 1, -32},  {0x00FF, 0x00FF, 1, 121},  {0x0101, 0x012F, 2, -1},  // Latin Extended-A
    {0x0131, 0x0131, 1, -232}, {0x0133, 0x0137, 2, -1},   {0x013A, 0x0148, 2, -1},   {0x014B, 0x0177, 2, -1},
    {0x017A, 0x017E, 2, -1},   {0x017F, 0x017F, 1, -300}, {0x0180, 0x0180, 1, 195},  // Latin Extended-B
    {0x0183, 0x0185, 2, -1},   {0x0188, 0x0188, 1, -1},   {0x018C, 0x018C, 1, -1},   {0x0192, 0x0192, 1, -1},
    {0x0195, 0x0195, 1, 97},   {0x0199, 0x0199, 1, -1},   {0x019A, 0x019A, 1, 163},  {0x019E, 0x019E, 1, 130},
    {0x01A1, 0x01A5, 2, -1},   {0x01A8, 0x01A8, 1, -1},   {0x01AD, 0x01AD, 1, -1},   {0x01B0, 0x01B0, 1, -1},
    {0x01B4, 0x01B6, 2, -1},   {0x01B9, 0x01B9, 1, -1},   {0x01BD, 0x01BD, 1, -1},   {0x01BF, 0x01BF, 1, 56},
    {0x01C5, 0x01C5, 1, -1},   {0x01C6, 0x01C6, 1, -2},   {0x01C8, 0x01C8, 1, -1},   {0x01C9, 0x01C9, 1, -2},
    {0x01CB, 0x01CB, 1, -1},   {0x01CC, 0x01CC, 1, -2},   {0x01CE, 0x01DC, 2, -1},   {0x01DD, 0x01DD, 1, -79},
    {0x01DF, 0x01EF, 2, -1},   {0x01F2, 0x01F2, 1, -1},   {0x01F3, 0x01F3, 1, -2},   {0x01F5, 0x01F5, 1, -1},
    {0x01F9, 0x021F, 2, -1},   {0x0223, 0x0233, 2, -1},   {0x023C, 0x023C, 1, -1},   {0x023F, 0x0240, 1, 10815},
    {0x0242, 0x0242, 1, -1},   {0x0247, 0x024F, 2, -1},   {0x0371, 0x0373, 2, -1},  // Greek
    {0x0377, 0x0377, 1, -1},   {0x037B, 0x037D, 1, 130},  {0x03AC, 0x03AC, 1, -38},  {0x03AD, 0x03AF, 1, -37},
    {0x03B1, 0x03C1, 1, -32},  {0x03C2, 0x03C2, 1, -31},  {0x03C3, 0x03CB, 1, -32},  {0x03CC, 0x03CC, 1, -64},
    {0x03CD, 0x03CE, 1, -63},  {0x03D0, 0x03D0, 1, -62},  {0x03D1, 0x03D1, 1, -57},  {0x03D5, 0x03D5, 1, -47},
    {0x03D6, 0x03D6, 1, -54},  {0x03D7, 0x03D7, 1, -8},   {0x03D9, 0x03EF, 2, -1},   {0x03F0, 0x03F0, 1, -86},
    {0x03F1, 0x03F1, 1, -80},  {0x03F2, 0x03F2, 1, 7},    {0x03F3, 0x03F3, 1, -116}, {0x03F5, 0x03F5, 1, -96},
    {0x03F8, 0x03F8, 1, -1},   {0x03FB, 0x03FB, 1, -1},   {0x0430, 0x044F, 1, -32},  // Cyrillic
    {0x0450, 0x045F, 1, -80},  {0x0461, 0x0481, 2, -1},   {0x048B, 0x04BF, 2, -1},   {0x04C2, 0x04CE, 2, -1},
    {0x04CF, 0x04CF, 1, -15},  {0x04D1, 0x052F, 2, -1},   {0x0561, 0x0586, 1, -48},  // Armenian
    {0x1E01, 0x1E95, 2, -1},                                                         // Latin Extended Additional
    {0x1E9B, 0x1E9B, 1, -59},  {0x1EA1, 0x1EFF, 2, -1},
};

char32_t upper(char32_t c) {
    for (const CaseRun& run : case_runs) {
        if (c < run.first) break;
        if (c <= run.last && (c - run.first) % run.step == 0) return char32_t(std::int32_t(c) + run.delta);
    }
    return c;
}

// The well-formed UTF-8 sequence at the start of `text`: its code point and length; length 0 when
// the bytes there are none (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, a number beyond U+10FFFF).
struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;
};

Decoded decode(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    // The second byte's range excludes overlong forms, surrogates and numbers beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {};
    }
    if (text.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(i);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return {};
        code = (code << 6) | (b & 0x3F);
    }
    return {code, length};
}

void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string upper_case(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        Decoded d = decode(utf8);
        if (d.length == 0) {
            out += utf8.front();  // not UTF-8: kept as it is
            utf8.remove_prefix(1);
            continue;
        }
        encode(upper(d.code), out);
        utf8.remove_prefix(d.length);
    }
    return out;
}
