#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "snapshot/state_archive.h"

// The three archives of a battle's walk, over one byte layout: unsigned numbers as LEB128 varints
// (7 bits a byte, low first), signed ones as varints of their zigzag form, doubles as the 8 bytes of
// their bit pattern (little-endian), booleans as one byte 0 or 1, texts as a varint length and
// their bytes.

// Writes the walk to bytes.
class StateWriter : public StateArchive {
public:
    StateWriter() : StateWriter(CURRENT_LAYOUT, {}) {}
    // Writes into `room`'s memory, dropping its bytes.
    explicit StateWriter(std::string room) : StateWriter(CURRENT_LAYOUT, std::move(room)) {}
    // The bytes written so far, handed over.
    std::string take_bytes() { return std::move(out_); }

protected:
    // A writer of another layout than the current one: what an earlier or a later release writes,
    // for the tests of the readers' upgrades.
    StateWriter(StateLayout layout, std::string room) : StateArchive(false, layout), out_(std::move(room)) {
        out_.clear();
    }

    void put(bool& value) override { out_.push_back(value ? 1 : 0); }
    void put(std::uint64_t& value) override;
    void put(std::int64_t& value) override;
    void put(double& value) override;
    void put(std::string& value, std::size_t limit) override;
    // Called once the bytes reach `flush_at`; a hasher digests them there.
    virtual void flush() {}

    std::string out_;
    std::size_t flush_at_ = SIZE_MAX;

private:
    void wrote() {
        if (out_.size() >= flush_at_) flush();
    }
};

// The fingerprint of the bytes of a walk, worked out as they are written without keeping them.
class StateHasher : public StateWriter {
public:
    StateHasher();
    // The fingerprint of everything walked, the same as fingerprint() of the bytes a StateWriter gives.
    std::uint64_t value();

protected:
    void flush() override;

private:
    std::uint64_t hash_;
};

// A 64-bit fingerprint of a walk's bytes: a fast multiply-and-rotate hash over blocks of 64 KB, each
// block's seeded with the one before.
std::uint64_t fingerprint(std::string_view bytes);

// Reads a walk back from bytes written in `layout`, refusing anything the walk cannot have written or
// the rules cannot take: a malformed number, a double that is no finite number, a text or a count
// longer than the bytes left, a boolean that is neither 0 nor 1.
class StateReader : public StateArchive {
public:
    explicit StateReader(std::string_view in, StateLayout layout = CURRENT_LAYOUT)
        : StateArchive(true, layout), in_(in) {}
    bool at_end() const { return pos_ == in_.size(); }

protected:
    void put(bool& value) override;
    void put(std::uint64_t& value) override;
    void put(std::int64_t& value) override;
    void put(double& value) override;
    void put(std::string& value, std::size_t limit) override;
    std::size_t bytes_left() const override { return in_.size() - pos_; }
    std::string where() const override;

private:
    std::string_view in_;
    std::size_t pos_ = 0;
};
