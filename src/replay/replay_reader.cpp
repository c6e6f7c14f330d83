// Reads a replay back (the layout is described in replay_file.cpp). Every input is hostile until
// proved otherwise: the file, each chunk, the decompressed total and the number of frames are
// bounded, every chunk's CRC is checked before its content is looked at, and every value is checked
// before it is kept. The stream is decompressed a piece at a time and its chunks taken as they
// complete, so memory stays within one chunk besides the replay itself.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "replay/replay_codec.h"
#include "replay/replay_file.h"

namespace replay {

namespace {

ReadResult failure(std::string why) { return {std::nullopt, std::move(why)}; }

std::uint32_t u32_at(std::string_view bytes, std::size_t pos) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
    return value;
}

// The zlib inflater, ended whatever way the reading ends.
struct Inflater {
    z_stream zs{};
    bool ready = false;
    Inflater() { ready = inflateInit(&zs) == Z_OK; }
    ~Inflater() {
        if (ready) inflateEnd(&zs);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

// Takes the chunks of a decompressed stream one by one into a replay.
class ChunkTaker {
public:
    explicit ChunkTaker(int rules_version) : rules_version_(rules_version) {}

    // Takes every whole chunk at the front of `pending` and removes it. False with `error` set
    // when a chunk is damaged, out of place or refused.
    bool take(std::string& pending) {
        std::size_t pos = 0;
        bool ok = true;
        while (ok) {
            if (ending_) {
                if (pos < pending.size()) ok = corrupted();  // nothing may follow the ending
                break;
            }
            if (pending.size() - pos < 5) break;
            const std::uint32_t length = u32_at(pending, pos + 1);
            if (length > codec::MAX_CHUNK) {
                ok = corrupted();
                break;
            }
            if (pending.size() - pos < codec::CHUNK_OVERHEAD + length) break;
            const std::string_view whole(pending.data() + pos, 5 + length);
            const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(whole.data()), static_cast<uInt>(whole.size()));
            if (static_cast<std::uint32_t>(crc) != u32_at(pending, pos + 5 + length)) {
                ok = corrupted();
                break;
            }
            ok = take_chunk(static_cast<codec::ChunkType>(whole[0]), whole.substr(5));
            pos += codec::CHUNK_OVERHEAD + length;
        }
        pending.erase(0, pos);
        return ok;
    }

    bool corrupted() {
        error = header_ ? "corrupted data after frame " + std::to_string(replay.frames.size()) : "corrupted header";
        return false;
    }

    bool has_header() const { return header_; }
    bool has_ending() const { return ending_; }

    Replay replay;
    std::string error;

private:
    bool take_chunk(codec::ChunkType type, std::string_view content) {
        if (!header_) {
            std::string problem;
            if (type != codec::ChunkType::header || !codec::decode_header(content, replay.header, problem)) {
                if (problem.empty()) return corrupted();
                error = "bad header: " + problem;
                return false;
            }
            header_ = true;
            replay.header.format_version = FORMAT_VERSION;
            wall_bits_ = codec::bits_of(replay.header.start_time);
            if (replay.header.rules_version != rules_version_) {
                error = "recorded with battle rules " + std::to_string(replay.header.rules_version) + " of velmora " +
                        replay.header.program_version + "; this is velmora " VELMORA_VERSION " with rules " +
                        std::to_string(rules_version_);
                return false;
            }
            return true;
        }
        if (type == codec::ChunkType::ending) {
            Ending ending;
            if (!codec::decode_ending(content, ending)) return corrupted();
            replay.ending = ending;
            ending_ = true;
            return true;
        }
        if (type != codec::ChunkType::frames) return corrupted();
        codec::Decoder in(content);
        std::uint64_t count = 0;
        if (!in.varint(count) || count < 1 || count > codec::MAX_FRAMES - replay.frames.size() ||
            count > content.size())
            return corrupted();
        // The frames are checked before any of them is kept: a chunk counts whole or not at all.
        std::uint64_t wall_bits = wall_bits_;
        std::vector<Frame> frames;
        frames.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), codec::FRAMES_PER_CHUNK));
        for (std::uint64_t i = 0; i < count; ++i) {
            Frame frame;
            if (!codec::decode_frame(in, wall_bits, frame)) return corrupted();
            frames.push_back(std::move(frame));
        }
        if (!in.at_end()) return corrupted();
        wall_bits_ = wall_bits;
        for (Frame& frame : frames) replay.frames.push_back(std::move(frame));
        return true;
    }

    int rules_version_;
    bool header_ = false;
    bool ending_ = false;
    std::uint64_t wall_bits_ = 0;
};

}  // namespace

ReadResult read_bytes(std::string_view bytes, int rules_version) {
    if (bytes.empty()) return failure("empty file");
    if (bytes.size() > codec::MAX_FILE)
        return failure("too big for a replay (" + std::to_string(bytes.size()) + " bytes)");
    const std::size_t magic = std::min(bytes.size(), codec::MAGIC.size());
    if (bytes.substr(0, magic) != codec::MAGIC.substr(0, magic)) return failure("not a velmora replay");
    if (bytes.size() < codec::PREAMBLE_SIZE) return failure("cut off in its header");
    const std::uint32_t version = u32_at(bytes, codec::MAGIC.size());
    if (version != static_cast<std::uint32_t>(FORMAT_VERSION))
        return failure("replay format version " + std::to_string(version) + "; this velmora reads version " +
                       std::to_string(FORMAT_VERSION));

    Inflater inflater;
    if (!inflater.ready) return failure("cannot decompress: out of memory");
    z_stream& zs = inflater.zs;
    const std::string_view stream = bytes.substr(codec::PREAMBLE_SIZE);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    zs.avail_in = static_cast<uInt>(stream.size());

    ChunkTaker taker(rules_version);
    std::string pending;
    std::uint64_t inflated = 0;
    bool stream_ended = false;
    for (;;) {
        unsigned char out[65536];
        zs.next_out = out;
        zs.avail_out = sizeof out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = sizeof out - zs.avail_out;
        inflated += produced;
        if (inflated > codec::MAX_INFLATED) {
            taker.corrupted();
            return failure(taker.error);
        }
        pending.append(reinterpret_cast<const char*>(out), produced);
        if (!taker.take(pending)) return failure(taker.error);
        if (rc == Z_STREAM_END) {
            stream_ended = true;
            break;
        }
        if (rc == Z_BUF_ERROR) break;  // the input ends inside the stream: a file cut short
        if (rc != Z_OK) {
            taker.corrupted();
            return failure(taker.error);
        }
        if (zs.avail_out != 0 && zs.avail_in == 0) break;
    }
    // A complete stream holds a complete replay and nothing follows it.
    if (stream_ended && (zs.avail_in != 0 || !pending.empty() || !taker.has_ending())) {
        taker.corrupted();
        return failure(taker.error);
    }
    if (!taker.has_header()) return failure("cut off in its header");
    return {std::move(taker.replay), {}};
}

ReadResult read_file(const std::filesystem::path& path, int rules_version) {
    // Not blocking, so that a named pipe is refused below instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failure(errno == ENOENT ? "no such file" : std::strerror(errno));
    struct stat info {};
    std::string bytes;
    std::string error;
    if (::fstat(fd, &info) != 0) {
        error = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        error = "a folder, not a file";
    } else if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > codec::MAX_FILE) {
        error = "too big for a replay (" + std::to_string(info.st_size) + " bytes)";
    } else {
        // Read to the end, whatever the size said a moment ago, but never past the bound.
        bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (bytes.size() > codec::MAX_FILE) break;
                bytes.resize(std::min<std::size_t>(bytes.size() * 2, codec::MAX_FILE + 1));
            }
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = std::strerror(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    if (!error.empty()) return failure(error);
    return read_bytes(bytes, rules_version);
}

}  // namespace replay
