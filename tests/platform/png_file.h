/*
 * Turns pixel rows into the chunked byte layout of a PNG and back. Writing puts a filter byte
 * before each row, deflates the rows as one block, frames it with put_chunk and moves the finished
 * file into place. Reading walks the chunks, checks the header before any size is taken from it,
 * inflates the gathered data and undoes the filters row by row. No state is kept between calls,
 * and failure is told by the return value alone.
 */
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// A picture of 8-bit RGB pixels, row after row from the top.
struct RgbImage {
    int w = 0;
    int h = 0;
    // Pixel (x, y) starts at (y * w + x) * 3: in a picture 4 wide, (2, 1) starts at byte 18.
    std::vector<std::uint8_t> rgb;  // w * h * 3 bytes
};

// Writes and reads the reference pictures as PNG files (8-bit RGB, no interlacing), compressed
// with zlib; any viewer shows them. Reading takes the PNGs this writes and those of other tools
// in the same format (RGB or RGBA, every row filter).
namespace png_file {

namespace detail {

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // PNG numbers are big-endian, so the top byte goes first: 1920 becomes 0, 0, 7, 128.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

inline std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline void put_chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, std::uint32_t(data.size()));
    // Taken after the length is written, because the checksum covers the type and the data but not
    // the length.
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    put32(out, std::uint32_t(crc));
}

inline int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // Ties go to a, then b, then c; another order would decode some pixels differently from the
    // encoder. With a = 10, b = 20, c = 12, p is 18 and the distances are 8, 2 and 6, so b is
    // returned.
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace detail

// Writes the picture; false when the file cannot be written.
inline bool write(const std::filesystem::path& path, const RgbImage& image) {
    using namespace detail;
    // Rows are stored unfiltered: on these pictures (black ground, thin lines, antialiased text)
    // that packs smaller than any of PNG's row filters.
    const std::size_t stride = std::size_t(image.w) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * std::size_t(image.h));
    for (int y = 0; y < image.h; ++y) {
        // Relies on rgb holding the full w * h * 3 bytes; the size is not checked here.
        const std::uint8_t* row = image.rgb.data() + std::size_t(y) * stride;
        raw.push_back(0);
        raw.insert(raw.end(), row, row + stride);
    }
    // The worst-case size goes in as the buffer's capacity; compress2 replaces it with the bytes
    // used, to which the buffer is then cut.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) return false;
    packed.resize(packed_size);

    std::vector<std::uint8_t> out(signature.begin(), signature.end());
    std::vector<std::uint8_t> header;
    put32(header, std::uint32_t(image.w));
    put32(header, std::uint32_t(image.h));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});

    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename, and a failed write returns early
        // with the file at path untouched.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()))) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

// Reads an 8-bit RGB or RGBA PNG (the alpha channel is dropped); none when the file is missing,
// damaged or of another kind.
inline std::optional<RgbImage> read(const std::filesystem::path& path) {
    using namespace detail;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < signature.size() || !std::equal(signature.begin(), signature.end(), bytes.begin()))
        return std::nullopt;
    RgbImage image;
    int channels = 0;
    std::vector<std::uint8_t> packed;
    std::size_t at = signature.size();
    bool ended = false;
    while (!ended && at + 12 <= bytes.size()) {
        std::uint32_t length = get32(&bytes[at]);
        // The loop condition keeps the subtraction from going below zero. The 12 bytes are the
        // length, type and checksum around the data.
        if (length > bytes.size() - at - 12) return std::nullopt;
        std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        const std::uint8_t* data = &bytes[at + 8];
        if (type == "IHDR") {
            if (length < 13) return std::nullopt;
            image.w = int(get32(data));
            image.h = int(get32(data + 4));
            if (data[8] != 8 || data[10] != 0 || data[11] != 0 || data[12] != 0) return std::nullopt;
            channels = data[9] == 2 ? 3 : data[9] == 6 ? 4 : 0;
            // A width or height with its top bit set turns negative as an int and is refused here
            // too. The upper limit bounds the buffers allocated below.
            if (channels == 0 || image.w <= 0 || image.h <= 0 || image.w > 16384 || image.h > 16384)
                return std::nullopt;
        } else if (type == "IDAT") {
            // The compressed stream may be split over several chunks, so the pieces are joined
            // before inflating.
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (!ended || channels == 0) return std::nullopt;

    const std::size_t stride = std::size_t(image.w) * std::size_t(channels);
    std::vector<std::uint8_t> raw((stride + 1) * std::size_t(image.h));
    uLongf raw_size = uLongf(raw.size());
    // Too much data fails in uncompress and too little shows in raw_size, so exactly h rows of
    // stride + 1 bytes pass.
    if (uncompress(raw.data(), &raw_size, packed.data(), uLong(packed.size())) != Z_OK || raw_size != raw.size())
        return std::nullopt;

    image.rgb.resize(std::size_t(image.w) * std::size_t(image.h) * 3);
    // The row above the first one counts as all zeros.
    std::vector<std::uint8_t> previous(stride, 0), row(stride);
    for (int y = 0; y < image.h; ++y) {
        const std::uint8_t* line = &raw[std::size_t(y) * (stride + 1)];
        const std::uint8_t filter = line[0];
        for (std::size_t i = 0; i < stride; ++i) {
            // The left neighbour is the same channel one pixel back, already decoded; the first
            // pixel has none and uses 0.
            int a = i >= std::size_t(channels) ? row[i - channels] : 0;
            int b = previous[i];
            int c = i >= std::size_t(channels) ? previous[i - channels] : 0;
            int predicted = 0;
            switch (filter) {
                case 0:
                    predicted = 0;
                    break;
                case 1:
                    predicted = a;
                    break;
                case 2:
                    predicted = b;
                    break;
                case 3:
                    // Added as ints, so 200 and 100 give 150 rather than wrapping first.
                    predicted = (a + b) / 2;
                    break;
                case 4:
                    predicted = paeth(a, b, c);
                    break;
                default:
                    return std::nullopt;
            }
            // The sum wraps modulo 256, as the filters require: 250 + 10 gives 4.
            row[i] = std::uint8_t(line[1 + i] + predicted);
        }
        for (int x = 0; x < image.w; ++x)
            for (int k = 0; k < 3; ++k)
                image.rgb[(std::size_t(y) * std::size_t(image.w) + std::size_t(x)) * 3 + std::size_t(k)] =
                    row[std::size_t(x) * std::size_t(channels) + std::size_t(k)];
        // The stale bytes now in row do no harm, since each is overwritten before it is read as a
        // left neighbour.
        std::swap(previous, row);
    }
    return image;
}

}  // namespace png_file
