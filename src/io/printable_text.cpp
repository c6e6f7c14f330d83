/*
 * Walks the text once from the front, copying printable ASCII and whole valid UTF-8 sequences and
 * writing every other byte as four characters. A backslash in the text passes unchanged, so the
 * result cannot be turned back into the original bytes.
 */
#include "io/printable_text.h"

std::string printable_text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    auto escape = [&shown](unsigned char byte) {
        static constexpr char hex[] = "0123456789abcdef";
        shown += "\\x";
        shown += hex[byte >> 4];
        shown += hex[byte & 15];
    };
    // Plain char may be signed; without the cast a byte such as 0xa0 would compare as less than
    // low.
    const auto byte_at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = byte_at(i);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7f)
                escape(lead);
            else
                shown += static_cast<char>(lead);
            ++i;
            continue;
        }
        // A UTF-8 sequence: its length, and the range its second byte must lie in (no overlong
        // forms, no surrogates, nothing past U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        }
        // The length tests come first, so a sequence cut short by the end of the text is never
        // read past it.
        bool valid = length > 0 && i + length <= text.size() && byte_at(i + 1) >= low && byte_at(i + 1) <= high;
        for (std::size_t k = 2; valid && k < length; ++k) valid = (byte_at(i + k) & 0xc0) == 0x80;
        // U+0080 to U+009F are the C1 control characters.
        const bool c1 = valid && lead == 0xc2 && byte_at(i + 1) < 0xa0;
        if (!valid) {
            // Only the lead is escaped and the next byte is judged afresh: e2 41 gives \xe2 and
            // then A.
            escape(lead);
            ++i;
        } else if (c1) {
            escape(lead);
            escape(byte_at(i + 1));
            i += 2;
        } else {
            shown.append(text.substr(i, length));
            i += length;
        }
    }
    return shown;
}
