// Reads a replay back (the layout is described in replay_file.cpp). Every input is hostile until
// proved otherwise: the file, each chunk, the decompressed total, the number of frames and of keys
// are bounded, every chunk's CRC is checked before its content is looked at, and every frame of a
// chunk is checked before the first of them is given. The stream is decompressed a piece at a time
// as the frames are asked for, so memory stays within one chunk, however long the replay.
//
// A power cut can leave a file whose end the file system extended but never wrote: zero bytes where
// the last block should be, after the data or over its tail. A complete file may end in a zero byte
// too (the stream's checksum), so zeros are never stripped: the file is read up to its trailing run
// of zeros first, and damage found only once the decompressor has gone on into that run is taken
// for the cut it is, at the last whole chunk.
//
// Damage elsewhere ends the frames after the last whole chunk decompressed before it. Deflate may
// go on for a while after a changed byte before it finds anything wrong, and what it makes in the
// meantime fails its chunk's CRC, with one exception: a changed length or distance that keeps the
// decompressor in step copies other bytes of its window, and a copy of a whole earlier chunk is a
// chunk with a good CRC in the wrong place. The game's writer ends a deflate block after every chunk
// (Z_SYNC_FLUSH), which a copy does not: in a file whose header ends its block, a chunk that repeats
// one of the window's chunks and is followed by more of its block is such a copy, and damage.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "replay/replay_codec.h"
#include "replay/replay_file.h"

namespace replay {

namespace {

// The most bytes deflate makes of one byte of its output.
constexpr std::uint64_t MOST_INFLATED_PER_BYTE = 1032;
// How far back deflate copies from.
constexpr std::uint64_t DEFLATE_WINDOW = 32768;

std::uint32_t u32_at(std::string_view bytes, std::size_t pos) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
    return value;
}

// Where a replay's bytes come from: an open file (owned, closed at the end) or bytes in memory.
class Source {
public:
    explicit Source(int fd) : fd_(fd) {}
    explicit Source(std::string bytes) : bytes_(std::move(bytes)) {}
    ~Source() {
        if (fd_ >= 0) ::close(fd_);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // The size as it is now; false with the reason when it cannot be known.
    bool size(std::uint64_t& size, std::string& error) const {
        if (fd_ < 0) {
            size = bytes_.size();
            return true;
        }
        struct stat info {};
        if (::fstat(fd_, &info) != 0) {
            error = std::strerror(errno);
            return false;
        }
        size = static_cast<std::uint64_t>(info.st_size);
        return true;
    }

    // Up to `n` bytes from `offset`: how many were read (0 at the end), or -1 with errno set.
    long long read_at(std::uint64_t offset, char* out, std::size_t n) const {
        if (fd_ < 0) {
            if (offset >= bytes_.size()) return 0;
            n = std::min<std::size_t>(n, bytes_.size() - static_cast<std::size_t>(offset));
            std::memcpy(out, bytes_.data() + offset, n);
            return static_cast<long long>(n);
        }
        for (;;) {
            const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            return got;
        }
    }

private:
    int fd_ = -1;
    std::string bytes_;
};

}  // namespace

struct Reader::Impl {
    Impl(std::unique_ptr<Source> source, int rules_version) : source(std::move(source)), rules_version(rules_version) {
        zs_ready = inflateInit(&zs) == Z_OK;
    }
    ~Impl() {
        if (zs_ready) inflateEnd(&zs);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    std::unique_ptr<Source> source;
    const int rules_version;

    // The bytes: the file's size, where its trailing run of zeros starts (the size when there is
    // none), the next byte to decompress, and whether the decompressor has gone on into the zeros.
    std::uint64_t size = 0;
    std::uint64_t zero_tail = 0;
    std::uint64_t in_pos = 0;
    bool in_zeros = false;
    bool zeros_damaged = false;  // the stream is damaged in those zeros
    // The stream is damaged before them: the whole chunks decompressed before the damage are still
    // taken, and then the frames end there.
    bool stream_broken = false;
    bool input_over = false;  // the file ends inside the stream: it is cut short there
    z_stream zs{};
    bool zs_ready = false;
    std::string in_buffer = std::string(65536, '\0');
    bool stream_ended = false;
    std::uint64_t inflated = 0;
    // Decompressed bytes not yet taken; those before `pending_pos` are taken, and the chunk whose
    // frames are being given stays in place until the last of them is given.
    std::string pending;
    std::size_t pending_pos = 0;
    std::uint64_t pending_start = 0;  // where the first pending byte stands in the decompressed stream
    // Where deflate blocks ended in the decompressed stream, from the end of the chunk at the front
    // of the pending bytes on.
    std::deque<std::uint64_t> block_ends;
    // The writer ended a block after every chunk: it did after the header.
    bool flushed_chunks = false;
    // The chunks taken that start within the deflate window of the next one, each with its key
    // (its length and CRC), and the keys once more, to find a chunk that repeats one of them.
    struct Taken {
        std::uint64_t start;
        std::uint64_t key;
    };
    std::deque<Taken> window_chunks;
    std::unordered_multiset<std::uint64_t> window_keys;

    Header header;
    bool header_read = false;         // the header chunk is read
    std::uint64_t snapshot_left = 0;  // bytes of the snapshot still to come after it
    bool have_header = false;         // and the snapshot too: the frames may follow
    bool have_ending = false;
    Ending ending;
    std::optional<Ending> ended_with;  // the ending, once the frames ended with it
    std::uint64_t frames_checked = 0;  // frames in the chunks taken so far
    std::uint64_t keys_checked = 0;    // keys in them

    // The chunk of frames being given: its decoder past the number of frames, how many are left, and
    // the wall time's bit pattern before the next.
    std::optional<codec::Decoder> giving;
    std::uint64_t left = 0;
    std::uint64_t wall_bits = 0;
    Frame frame;
    long long frames_read = 0;

    std::optional<End> end;
    std::string error;

    // Reads the file from its start up to the end of the header; false with `why` when the replay
    // cannot be played, and then it gives no frame.
    bool start(std::string& why) {
        inflateReset(&zs);
        zs.next_in = nullptr;
        zs.avail_in = 0;
        in_pos = codec::PREAMBLE_SIZE;
        in_zeros = zeros_damaged = stream_broken = input_over = stream_ended = false;
        inflated = 0;
        pending.clear();
        pending_pos = 0;
        pending_start = 0;
        block_ends.clear();
        flushed_chunks = false;
        window_chunks.clear();
        window_keys.clear();
        header_read = have_header = have_ending = false;
        snapshot_left = 0;
        frames_checked = keys_checked = 0;
        giving.reset();
        left = 0;
        frames_read = 0;
        end.reset();
        ended_with.reset();
        error.clear();
        if (read_header(why)) return true;
        end = End::corrupted;
        error = why;
        return false;
    }

    bool read_header(std::string& why) {
        if (!zs_ready) {
            why = "cannot decompress: out of memory";
            return false;
        }
        if (!source->size(size, why)) return false;
        if (size == 0) {
            why = "empty file";
            return false;
        }
        if (size > codec::MAX_FILE) {
            why = "too big for a replay (" + std::to_string(size) + " bytes)";
            return false;
        }
        char preamble[codec::PREAMBLE_SIZE];
        const long long got = source->read_at(0, preamble, sizeof preamble);
        if (got < 0) {
            why = std::strerror(errno);
            return false;
        }
        const std::string_view head(preamble, static_cast<std::size_t>(got));
        const std::size_t magic = std::min(head.size(), codec::MAGIC.size());
        if (head.substr(0, magic) != codec::MAGIC.substr(0, magic)) {
            why = "not a velmora replay";
            return false;
        }
        if (head.size() < codec::PREAMBLE_SIZE) {
            why = "cut off in its header";
            return false;
        }
        const std::uint32_t version = u32_at(head, codec::MAGIC.size());
        if (version != static_cast<std::uint32_t>(FORMAT_VERSION)) {
            why = "replay format version " + std::to_string(version) + "; this velmora reads version " +
                  std::to_string(FORMAT_VERSION);
            return false;
        }
        find_zero_tail();
        while (!have_header && !end) step();
        if (have_header) return true;
        why = end == End::corrupted ? error : "cut off in its header";
        return false;
    }

    // Where the file's trailing run of zero bytes starts, not before the stream.
    void find_zero_tail() {
        zero_tail = size;
        char block[65536];
        while (zero_tail > codec::PREAMBLE_SIZE) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, zero_tail - codec::PREAMBLE_SIZE));
            if (source->read_at(zero_tail - n, block, n) != static_cast<long long>(n)) return;
            for (std::size_t i = n; i > 0; --i)
                if (block[i - 1] != 0) {
                    zero_tail -= n - i;
                    return;
                }
            zero_tail -= n;
        }
    }

    // Takes a whole chunk, or decompresses more, or ends the stream.
    void step() {
        if (take_chunk()) return;
        if (zeros_damaged || input_over) return ends_here();
        if (stream_broken) return damaged();
        if (stream_ended)
            finish_stream();
        else
            inflate_more();
    }

    // The frames of a chunk are ready to be given, or the frames are over.
    void fill() {
        while (left == 0 && !end) step();
    }

    // The file ends here: with the game's ending when it was read, else cut short.
    void ends_here() {
        end = have_ending ? End::ending : End::cut;
        if (have_ending) ended_with = ending;
    }

    // Damage at the current place: a cut when the decompressor has gone on into the trailing zeros.
    void damaged() {
        if (in_zeros) return ends_here();
        end = End::corrupted;
        error = have_header ? "corrupted data after frame " + std::to_string(frames_checked) : "corrupted header";
    }

    // The compressed stream is damaged here. The whole chunks decompressed before the damage still
    // count, so the damage is said only once they are taken: in the zeros a power cut left (a
    // zeroed checksum after an ending that was written) the file then ends after them, elsewhere
    // the frames end there as damaged.
    void stream_damaged() {
        if (in_zeros)
            zeros_damaged = true;
        else
            stream_broken = true;
    }

    // Takes the whole chunk at the front of the pending bytes; false when there is none yet.
    bool take_chunk() {
        const std::string_view rest = std::string_view(pending).substr(pending_pos);
        if (have_ending) {
            if (rest.empty()) return false;
            damaged();  // nothing may follow the ending
            return true;
        }
        if (rest.size() < 5) return false;
        const std::uint32_t length = u32_at(rest, 1);
        // While the snapshot comes, a chunk that is not of it, or holds more than is left of it, is
        // damage before its content is decompressed.
        const bool in_snapshot = header_read && !have_header;
        if (length > codec::MAX_CHUNK ||
            (in_snapshot && (rest[0] != static_cast<char>(codec::ChunkType::snapshot) || length > snapshot_left))) {
            damaged();
            return true;
        }
        const std::uint64_t start = pending_start + pending_pos;
        const std::uint64_t chunk_end = start + codec::CHUNK_OVERHEAD + length;
        while (!block_ends.empty() && block_ends.front() < chunk_end) block_ends.pop_front();
        if (rest.size() < codec::CHUNK_OVERHEAD + length) return false;
        const std::string_view whole = rest.substr(0, 5 + length);
        const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(whole.data()), static_cast<uInt>(whole.size()));
        if (static_cast<std::uint32_t>(crc) != u32_at(rest, 5 + length)) {
            damaged();
            return true;
        }
        const bool ends_block = !block_ends.empty() && block_ends.front() == chunk_end;
        const std::uint64_t key = (static_cast<std::uint64_t>(length) << 32) | static_cast<std::uint32_t>(crc);
        while (!window_chunks.empty() && window_chunks.front().start + DEFLATE_WINDOW < start) {
            window_keys.erase(window_keys.find(window_chunks.front().key));
            window_chunks.pop_front();
        }
        // Whether the chunk's block ends with it is known once more of the stream is decompressed,
        // or when the stream stops here.
        const std::string_view after = rest.substr(codec::CHUNK_OVERHEAD + length);
        const bool block_unknown =
            !ends_block && after.empty() && !(stream_ended || stream_broken || zeros_damaged || input_over);
        if (!header_read) {
            if (block_unknown) return false;
            flushed_chunks = ends_block;
        } else if (flushed_chunks && !ends_block && window_keys.count(key) > 0) {
            // A copy of an earlier chunk. (The writer of earlier versions put the ending in the
            // block of the last frames.)
            if (block_unknown) return false;
            if (!after.empty() && after[0] != static_cast<char>(codec::ChunkType::ending)) {
                damaged();
                return true;
            }
        }
        window_chunks.push_back({start, key});
        window_keys.insert(key);
        pending_pos += codec::CHUNK_OVERHEAD + length;
        take(static_cast<codec::ChunkType>(whole[0]), whole.substr(5));
        return true;
    }

    void take(codec::ChunkType type, std::string_view content) {
        if (!header_read) {
            std::string problem;
            if (type != codec::ChunkType::header || !codec::decode_header(content, header, snapshot_left, problem)) {
                if (problem.empty()) return damaged();
                end = End::corrupted;
                error = "bad header: " + problem;
                return;
            }
            header.format_version = FORMAT_VERSION;
            if (header.rules_version != rules_version) {
                end = End::corrupted;
                error = "recorded with battle rules " + std::to_string(header.rules_version) + " of velmora " +
                        header.program_version + "; this is velmora " VELMORA_VERSION " with rules " +
                        std::to_string(rules_version);
                return;
            }
            // Deflate makes at most 1032 bytes of one, so a snapshot that claims more than that
            // many times the file's size cannot all be in it: the file is cut off in it, or says so
            // falsely, and it is not read. (A packed snapshot may still shrink in the stream, so
            // the file's size alone is no bound.)
            if (snapshot_left / MOST_INFLATED_PER_BYTE > size) {
                end = End::corrupted;
                error = "cut off in its header";
                return;
            }
            header_read = true;
            have_header = snapshot_left == 0;
            wall_bits = codec::bits_of(header.start_time);
            // Room for the snapshot at once, so that it is never copied to grow. Only what comes
            // of it is written, and so takes memory.
            header.snapshot.reserve(static_cast<std::size_t>(snapshot_left));
            return;
        }
        if (!have_header) {
            // The snapshot's chunks, until it is whole; take_chunk() checked each against what is
            // left of it.
            header.snapshot.append(content);
            snapshot_left -= content.size();
            have_header = snapshot_left == 0;
            return;
        }
        if (type == codec::ChunkType::ending) {
            if (!codec::decode_ending(content, ending)) return damaged();
            have_ending = true;
            return;
        }
        if (type != codec::ChunkType::frames) return damaged();
        // Every frame is checked before the first is given: a chunk counts whole or not at all.
        codec::Decoder in(content);
        std::uint64_t count = 0;
        if (!in.varint(count) || count < 1 || count > codec::MAX_FRAMES - frames_checked || count > content.size())
            return damaged();
        std::uint64_t bits = wall_bits;
        std::uint64_t keys = 0;
        Frame checked;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (!codec::decode_frame(in, bits, checked)) return damaged();
            keys += checked.keys.size();
        }
        if (!in.at_end()) return damaged();
        if (keys > codec::MAX_TOTAL_KEYS - keys_checked) {
            end = End::corrupted;
            error = "too many keys after frame " + std::to_string(frames_checked);
            return;
        }
        keys_checked += keys;
        frames_checked += count;
        giving.emplace(content);
        giving->varint(count);
        left = count;
    }

    // Puts more of the file before the decompressor: up to the trailing zeros, then into them.
    // False when the file cannot be read.
    bool refill() {
        const std::uint64_t limit = in_zeros ? size : zero_tail;
        if (in_pos >= limit) return true;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(in_buffer.size(), limit - in_pos));
        const long long got = source->read_at(in_pos, in_buffer.data(), n);
        if (got < 0) {
            end = End::corrupted;
            error = std::string("cannot read the file after frame ") + std::to_string(frames_checked) + ": " +
                    std::strerror(errno);
            return false;
        }
        if (got == 0) {
            // The file is shorter than it was: it ends here.
            size = zero_tail = in_pos;
            return true;
        }
        zs.next_in = reinterpret_cast<Bytef*>(in_buffer.data());
        zs.avail_in = static_cast<uInt>(got);
        in_pos += static_cast<std::uint64_t>(got);
        return true;
    }

    // Decompresses the next piece of the stream after the pending bytes.
    void inflate_more() {
        pending.erase(0, pending_pos);
        pending_start += pending_pos;
        pending_pos = 0;
        unsigned char out[65536];
        for (;;) {
            if (zs.avail_in == 0 && !refill()) return;
            zs.next_out = out;
            zs.avail_out = sizeof out;
            // Stopping at the end of each deflate block tells where the blocks end.
            const int rc = inflate(&zs, Z_BLOCK);
            const std::size_t produced = sizeof out - zs.avail_out;
            inflated += produced;
            if (inflated > codec::MAX_INFLATED) return damaged();
            pending.append(reinterpret_cast<const char*>(out), produced);
            if ((zs.data_type & 128) != 0 && (block_ends.empty() || block_ends.back() != inflated))
                block_ends.push_back(inflated);
            if (rc == Z_STREAM_END) {
                stream_ended = true;
                return;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR) return stream_damaged();
            if (produced > 0) return;
            if (zs.avail_in > 0) {
                if (rc == Z_BUF_ERROR) return stream_damaged();
                continue;
            }
            // Everything given so far is decompressed.
            if (in_pos < (in_zeros ? size : zero_tail)) continue;
            if (!in_zeros && zero_tail < size) {
                in_zeros = true;
                continue;
            }
            // The input ends inside the stream: a file cut short, after the whole chunks before.
            input_over = true;
            return;
        }
    }

    // The stream is complete: it holds a complete replay, and nothing but zeros follows it.
    void finish_stream() {
        const std::uint64_t after = in_pos - zs.avail_in;
        if (pending_pos < pending.size() || !have_ending || (after < size && after < zero_tail)) return damaged();
        ends_here();
    }
};

Reader::Reader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Reader::~Reader() = default;

std::unique_ptr<Reader> Reader::open(const std::filesystem::path& path, int rules_version, std::string& error) {
    // Not blocking, so that a named pipe is refused below instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno == ENOENT ? "no such file" : std::strerror(errno);
        return nullptr;
    }
    auto source = std::make_unique<Source>(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "a folder, not a file";
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(std::move(source), rules_version);
    if (!impl->start(error)) return nullptr;
    return std::unique_ptr<Reader>(new Reader(std::move(impl)));
}

std::unique_ptr<Reader> Reader::from_bytes(std::string bytes, int rules_version, std::string& error) {
    auto impl = std::make_unique<Impl>(std::make_unique<Source>(std::move(bytes)), rules_version);
    if (!impl->start(error)) return nullptr;
    return std::unique_ptr<Reader>(new Reader(std::move(impl)));
}

const Header& Reader::header() const { return impl_->header; }

Header Reader::take_header() { return std::exchange(impl_->header, Header{}); }

const Frame* Reader::next() {
    Impl& r = *impl_;
    r.fill();
    if (r.left == 0) return nullptr;
    // The chunk was checked whole when it was taken.
    if (!codec::decode_frame(*r.giving, r.wall_bits, r.frame))
        throw std::logic_error("a replay's frame did not read twice the same");
    --r.left;
    ++r.frames_read;
    return &r.frame;
}

long long Reader::frames_read() const { return impl_->frames_read; }

std::optional<Reader::End> Reader::end() const { return impl_->left == 0 ? impl_->end : std::nullopt; }

const std::optional<Ending>& Reader::ending() const { return impl_->ended_with; }

const std::string& Reader::error() const { return impl_->error; }

bool Reader::rewind(std::string& error) { return impl_->start(error); }

namespace {

ReadResult whole(std::unique_ptr<Reader> reader, std::string error) {
    if (!reader) return {std::nullopt, std::move(error)};
    Replay replay;
    while (const Frame* frame = reader->next()) {
        if (replay.frames.size() >= MAX_FRAMES_READ_WHOLE)
            return {std::nullopt,
                    "too long to read whole (more than " + std::to_string(MAX_FRAMES_READ_WHOLE) + " frames)"};
        replay.frames.push_back(*frame);
    }
    if (reader->end() == Reader::End::corrupted) return {std::nullopt, reader->error()};
    replay.ending = reader->ending();
    // The reader is done with: its header, with a continued battle's snapshot, moves over.
    replay.header = reader->take_header();
    return {std::move(replay), {}};
}

}  // namespace

ReadResult read_bytes(std::string_view bytes, int rules_version) {
    if (bytes.size() > codec::MAX_FILE)
        return {std::nullopt, "too big for a replay (" + std::to_string(bytes.size()) + " bytes)"};
    std::string error;
    auto reader = Reader::from_bytes(std::string(bytes), rules_version, error);
    return whole(std::move(reader), std::move(error));
}

ReadResult read_file(const std::filesystem::path& path, int rules_version) {
    std::string error;
    auto reader = Reader::open(path, rules_version, error);
    return whole(std::move(reader), std::move(error));
}

}  // namespace replay
