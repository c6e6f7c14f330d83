// The replay file, as written here and read by replay_reader.cpp.
//
//   "VMREPLAY"            8 bytes, uncompressed
//   format version        u32, little-endian, uncompressed: a reader refuses another before inflating
//   one zlib stream       (deflate with the zlib wrapper), holding chunks one after the other:
//
//   chunk    = type (1 byte: 'H' header, 'S' snapshot, 'F' frames, 'E' ending)
//              length of the content (u32 LE, at most 16 MB)
//              content
//              CRC-32 (zlib's crc32, u32 LE) of the type, the length and the content
//
// The header chunk comes first, then the snapshot of a continued battle in as many snapshot chunks
// as its size needs (their contents one after the other), then chunks of frames, then the ending
// chunk, after which the stream ends and nothing follows. The writer flushes the stream
// (Z_SYNC_FLUSH) after every chunk, so a file cut anywhere decompresses up to the cut and reads back
// every whole chunk before it.
//
// In the contents, varint = LEB128 (7 bits a byte, low first, at most 10 bytes), zigzag = a signed
// number as varint (0, -1, 1, -2 -> 0, 1, 2, 3), f64 = the 8 bytes of a double's IEEE-754 bit
// pattern, LE, so that every double reads back bit for bit; text = varint length + bytes.
//
//   header   = text program_version, zigzag rules_version, text edition, varint display_width,
//              varint display_height, u64 LE seed, f64 start_time, f64 keyboard_last_event,
//              varint number of files, then for each: text name, text content,
//              varint size of the snapshot (0 for a battle played from its start)
//   frames   = varint number of frames (at least 1), then the frames
//   frame    = flags byte: 1 paused, 2 quit, 4 has keys, 8 has mouse, 16 has hash, 32 mouse left
//              button down (only with 8); other bits 0
//              varint dt_ms
//              zigzag of (wall_time's bit pattern - the previous frame's), as a wrapping 64-bit
//                difference; before the first frame the previous is the header's start_time
//              with 4: varint number of keys (1..64), then each key as zigzag
//              with 8: f64 x, f64 y
//              with 16: u64 LE state hash
//   ending   = varint frames, outcome byte (0 won, 1 lost, 2 quit), u64 LE final hash
//
// A frame of a quiet battle (no key, no mouse, no hash) thus takes about 8 bytes before compression:
// the flags, one byte of time step and about 6 of wall time difference.

#include "replay/replay_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "replay/replay_codec.h"

namespace replay {

static_assert(static_cast<int>(Outcome::won) == 0 && static_cast<int>(Outcome::lost) == 1 &&
              static_cast<int>(Outcome::quit) == 2);

using codec::bits_of;

bool operator==(const MouseSample& a, const MouseSample& b) {
    return a.left_down == b.left_down && bits_of(a.x) == bits_of(b.x) && bits_of(a.y) == bits_of(b.y);
}

bool operator==(const Frame& a, const Frame& b) {
    return a.dt_ms == b.dt_ms && bits_of(a.wall_time) == bits_of(b.wall_time) && a.paused == b.paused &&
           a.quit == b.quit && a.keys == b.keys && a.mouse == b.mouse && a.state_hash == b.state_hash;
}

bool operator==(const Ending& a, const Ending& b) {
    return a.frames == b.frames && a.outcome == b.outcome && a.final_hash == b.final_hash;
}

// The open file, its compressor and the frames not yet written.
struct Writer::Impl {
    int fd = -1;
    z_stream zs{};
    bool zs_ready = false;
    std::string path;
    std::string error;
    bool failed = false;
    bool finished = false;
    std::uint64_t bytes = 0;
    std::uint64_t frames = 0;
    std::uint64_t wall_bits = 0;  // the last frame's wall time, as the next frame's difference needs it
    std::string waiting;          // encoded frames not yet in a chunk
    std::size_t waiting_frames = 0;
    double reference_time = 0;  // the wall time of the last frame written, or of the first waiting one
    bool has_reference = false;

    // The syncs while the battle runs: the frame thread asks, the syncing thread calls fsync, so
    // that the frame never waits for the disk. It only reads `fd` and `folder_fd`, which stay open
    // until it has been joined.
    int folder_fd = -1;  // synced once with the first sync: the file's entry in the folder
    std::thread syncer;
    std::mutex sync_mutex;
    std::condition_variable sync_wake;
    bool sync_wanted = false;        // under sync_mutex
    bool sync_stop = false;          // under sync_mutex
    std::atomic<int> sync_errno{0};  // the first failed sync's errno, for the frame thread to report
    std::uint64_t syncs_asked = 0;
    double last_sync_time = 0;  // the wall time of the last sync asked for

    ~Impl() {
        stop_syncing();
        if (zs_ready) deflateEnd(&zs);
        if (fd >= 0) ::close(fd);
        if (folder_fd >= 0) ::close(folder_fd);
    }

    // Starts the syncing thread and asks for the first sync. Without a thread (none could be made)
    // the file is synced only at the end.
    void start_syncing(const std::filesystem::path& folder, double start_time) {
        folder_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        last_sync_time = start_time;
        try {
            syncer = std::thread([this] { sync_loop(); });
        } catch (const std::system_error&) {
            return;
        }
        ask_for_sync(start_time);
    }

    void sync_loop() {
        bool folder_synced = false;
        std::unique_lock<std::mutex> lock(sync_mutex);
        for (;;) {
            sync_wake.wait(lock, [this] { return sync_wanted || sync_stop; });
            if (!sync_wanted) return;
            sync_wanted = false;
            lock.unlock();
            int error = 0;
            if (::fsync(fd) != 0)
                error = errno;
            else if (!folder_synced && folder_fd >= 0 && ::fsync(folder_fd) == 0)
                folder_synced = true;
            // A file that cannot be synced (EINVAL: not an ordinary file) is no failure.
            if (error != 0 && error != EINTR && error != EINVAL) {
                int none = 0;
                sync_errno.compare_exchange_strong(none, error);
            }
            lock.lock();
        }
    }

    void ask_for_sync(double wall_time) {
        last_sync_time = wall_time;
        if (!syncer.joinable()) return;
        ++syncs_asked;
        {
            std::lock_guard<std::mutex> lock(sync_mutex);
            sync_wanted = true;
        }
        sync_wake.notify_one();
    }

    // Lets a sync asked for finish, then ends the syncing thread.
    void stop_syncing() {
        if (!syncer.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(sync_mutex);
            sync_stop = true;
        }
        sync_wake.notify_one();
        syncer.join();
    }

    // False, and failed, once a sync has failed.
    bool syncs_succeeded() {
        if (int error = sync_errno.load(); error != 0) {
            fail("cannot write " + path + ": " + std::strerror(error));
            return false;
        }
        return true;
    }

    void fail(const std::string& why) {
        if (failed) return;
        failed = true;
        error = why;
    }

    bool write_all(const unsigned char* data, std::size_t size) {
        while (size > 0) {
            ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fail("cannot write " + path + ": " + (n < 0 ? std::strerror(errno) : "nothing written"));
                return false;
            }
            bytes += static_cast<std::uint64_t>(n);
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // Compresses `data` and writes what the compressor gives, flushed as `flush` says.
    bool deflate_and_write(std::string_view data, int flush) {
        if (failed) return false;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        zs.avail_in = static_cast<uInt>(data.size());
        unsigned char out[16384];
        for (;;) {
            zs.next_out = out;
            zs.avail_out = sizeof out;
            int rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR) {
                fail("cannot compress " + path);
                return false;
            }
            if (!write_all(out, sizeof out - zs.avail_out)) return false;
            if (flush == Z_FINISH ? rc == Z_STREAM_END : (zs.avail_out != 0 && zs.avail_in == 0)) return true;
        }
    }

    bool write_chunk(codec::ChunkType type, std::string_view content) {
        return deflate_and_write(codec::chunk(type, content), Z_SYNC_FLUSH);
    }

    bool write_waiting_frames() {
        if (waiting_frames == 0) return !failed;
        std::string content;
        codec::Encoder(content).varint(waiting_frames);
        content += waiting;
        waiting.clear();
        waiting_frames = 0;
        return write_chunk(codec::ChunkType::frames, content);
    }
};

Writer::Writer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Writer::~Writer() {
    // A game that ends without finish (a quit path that forgot it, an exception) still leaves every
    // frame it gave; the reader takes the file as cut short.
    if (!impl_->finished) impl_->write_waiting_frames();
}

// The pieces a continued battle's snapshot is written in, each a chunk of its own.
constexpr std::size_t SNAPSHOT_PIECE = 4u << 20;
static_assert(SNAPSHOT_PIECE <= codec::MAX_CHUNK);

std::unique_ptr<Writer> Writer::create(const std::filesystem::path& path, const Header& header, std::string& error) {
    if (std::string problem = codec::header_problem(header); !problem.empty()) {
        error = "cannot record a replay: " + problem;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path.string();
    impl->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (impl->fd < 0) {
        error = "cannot create " + impl->path + ": " + std::strerror(errno);
        return nullptr;
    }
    // A file this call made and could not start is no replay: it goes again.
    auto give_up = [&](const std::string& why) {
        error = why;
        ::unlink(impl->path.c_str());
        return nullptr;
    };
    if (deflateInit(&impl->zs, Z_DEFAULT_COMPRESSION) != Z_OK) return give_up("cannot compress " + impl->path);
    impl->zs_ready = true;
    std::string preamble(codec::MAGIC);
    codec::Encoder(preamble).u32(static_cast<std::uint32_t>(FORMAT_VERSION));
    impl->wall_bits = bits_of(header.start_time);
    if (!impl->write_all(reinterpret_cast<const unsigned char*>(preamble.data()), preamble.size()) ||
        !impl->write_chunk(codec::ChunkType::header, codec::encode_header(header)))
        return give_up(impl->error);
    const std::string_view snapshot = header.snapshot;
    for (std::size_t at = 0; at < snapshot.size(); at += SNAPSHOT_PIECE)
        if (!impl->write_chunk(codec::ChunkType::snapshot, snapshot.substr(at, SNAPSHOT_PIECE)))
            return give_up(impl->error);
    impl->start_syncing(path.parent_path(), header.start_time);
    return std::unique_ptr<Writer>(new Writer(std::move(impl)));
}

bool Writer::add_frame(const Frame& frame) {
    Impl& w = *impl_;
    if (w.failed || w.finished || !w.syncs_succeeded()) return false;
    if (std::string problem = codec::frame_problem(frame); !problem.empty()) {
        w.write_waiting_frames();
        w.fail("cannot record frame " + std::to_string(w.frames) + ": " + problem);
        return false;
    }
    if (w.frames >= codec::MAX_FRAMES) {
        w.write_waiting_frames();
        w.fail("the replay is full after " + std::to_string(w.frames) + " frames");
        return false;
    }
    codec::encode_frame(frame, w.wall_bits, w.waiting);
    ++w.waiting_frames;
    ++w.frames;
    if (!w.has_reference) {
        w.reference_time = frame.wall_time;
        w.has_reference = true;
    }
    if (w.waiting_frames >= codec::FRAMES_PER_CHUNK || frame.wall_time - w.reference_time >= codec::SECONDS_PER_CHUNK) {
        w.reference_time = frame.wall_time;
        if (!w.write_waiting_frames()) return false;
        // A wall clock set back syncs at once rather than never.
        if (frame.wall_time - w.last_sync_time >= SECONDS_PER_SYNC || frame.wall_time < w.last_sync_time)
            w.ask_for_sync(frame.wall_time);
    }
    return true;
}

bool Writer::finish(const Ending& ending) {
    Impl& w = *impl_;
    if (w.failed || w.finished) return false;
    if (std::string problem = codec::ending_problem(ending); !problem.empty()) {
        w.fail("cannot record the ending: " + problem);
        return false;
    }
    w.finished = true;
    std::string tail;
    if (w.waiting_frames > 0) {
        std::string content;
        codec::Encoder(content).varint(w.waiting_frames);
        content += w.waiting;
        tail = codec::chunk(codec::ChunkType::frames, content);
        w.waiting.clear();
        w.waiting_frames = 0;
    }
    tail += codec::chunk(codec::ChunkType::ending, codec::encode_ending(ending));
    if (!w.deflate_and_write(tail, Z_FINISH)) return false;
    // The battle is over: the last sync waits for the disk here, where it costs no frame.
    w.stop_syncing();
    if (!w.syncs_succeeded()) return false;
    ++w.syncs_asked;
    int fd = w.fd;
    w.fd = -1;
    int error = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        w.fail("cannot write " + w.path + ": " + std::strerror(error));
        return false;
    }
    return true;
}

bool Writer::failed() const { return impl_->failed; }
const std::string& Writer::error() const { return impl_->error; }
std::uint64_t Writer::bytes_written() const { return impl_->bytes; }
std::uint64_t Writer::syncs_asked() const { return impl_->syncs_asked; }

}  // namespace replay
