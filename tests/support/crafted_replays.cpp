/*
 * Builds replay files in memory from a header and frames, repeating one frame as often as asked,
 * and reads the header of an existing replay to start from. The magic and version go out
 * uncompressed; the chunks after them pass in order through a single deflate stream that appends
 * to the same string.
 */
#include "support/crafted_replays.h"

#include <zlib.h>

#include <stdexcept>

#include "replay/recording.h"
#include "replay/replay_codec.h"

namespace crafted {

namespace {

// One zlib stream, fed piece by piece.
class Deflater {
public:
    Deflater() {
        if (deflateInit(&zs_, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit");
    }
    ~Deflater() { deflateEnd(&zs_); }
    // The zlib state belongs to one object; a copy would end it twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void add(std::string_view raw, int flush, std::string& out) {
        // zlib's input pointer is not const by default, but deflate only reads from it.
        zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
        zs_.avail_in = static_cast<uInt>(raw.size());
        unsigned char buffer[65536];
        for (;;) {
            zs_.next_out = buffer;
            zs_.avail_out = sizeof buffer;
            const int rc = deflate(&zs_, flush);
            if (rc == Z_STREAM_ERROR) throw std::runtime_error("deflate");
            out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - zs_.avail_out);
            // A full buffer may mean more output is waiting, so without finishing the loop ends
            // only when input is used up and room is left over. Finishing goes on until zlib
            // reports the stream's end.
            if (flush == Z_FINISH ? rc == Z_STREAM_END : (zs_.avail_out != 0 && zs_.avail_in == 0)) return;
        }
    }

private:
    // Zeroed because deflateInit reads the allocator fields, where null selects zlib's own.
    z_stream zs_{};
};

}  // namespace

std::string repeated_frames(const replay::Header& header, const std::vector<replay::Frame>& first,
                            const replay::Frame& then, std::uint64_t count, std::size_t per_chunk,
                            const std::optional<replay::Ending>& ending) {
    using namespace replay;
    std::string out(codec::MAGIC);
    codec::Encoder(out).u32(static_cast<std::uint32_t>(FORMAT_VERSION));
    Deflater deflater;
    deflater.add(codec::chunk(codec::ChunkType::header, codec::encode_header(header)), Z_NO_FLUSH, out);
    // Carried from one encoded frame to the next, starting at the header's start time, so frames
    // must be encoded in file order.
    std::uint64_t wall_bits = codec::bits_of(header.start_time);
    std::vector<std::string> encoded;
    for (const Frame& frame : first) codec::encode_frame(frame, wall_bits, encoded.emplace_back());
    // The copies take the wall time of the frame before them: each encodes the same.
    Frame repeated = then;
    repeated.wall_time = codec::double_of(wall_bits);
    std::string copy;
    codec::encode_frame(repeated, wall_bits, copy);
    const std::uint64_t total = first.size() + count;
    for (std::uint64_t done = 0; done < total;) {
        // Ten frames at four per chunk give chunks of 4, 4 and 2. The chunk size must be at least
        // 1, or the loop never advances.
        const std::uint64_t n = std::min<std::uint64_t>(per_chunk, total - done);
        std::string content;
        codec::Encoder(content).varint(n);
        for (std::uint64_t i = done; i < done + n; ++i) content += i < first.size() ? encoded[i] : copy;
        deflater.add(codec::chunk(codec::ChunkType::frames, content), Z_NO_FLUSH, out);
        done += n;
    }
    const std::string tail = ending ? codec::chunk(codec::ChunkType::ending, codec::encode_ending(*ending)) : "";
    // Without an ending, the sync flush pushes out all pending bytes but leaves the stream open,
    // with no final block or checksum.
    deflater.add(tail, ending ? Z_FINISH : Z_SYNC_FLUSH, out);
    return out;
}

replay::Header header_of(const std::filesystem::path& file) {
    // The whole replay is read under the current rules version, so a file the reader rejects
    // throws with the reader's own message.
    replay::ReadResult read = replay::read_file(file, BATTLE_RULES_VERSION);
    if (!read.replay) throw std::runtime_error("cannot read " + file.string() + ": " + read.error);
    return read.replay->header;
}

}  // namespace crafted
