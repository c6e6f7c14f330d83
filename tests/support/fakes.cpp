/*
 * Holds the test doubles' longer parts: naming keys, keeping log records as text and giving a test
 * its own directory on the real disk.
 */
#include "support/fakes.h"

#include <fstream>
#include <random>

std::string FakeKeyNames::name(Key key) const {
    // The map is asked first, so a test can rename even a printable key.
    if (auto it = named.find(key); it != named.end()) return it->second;
    // Space (32) and 127 fall outside, so they are nameless unless `named` holds them.
    if (key > 32 && key < 127) return std::string(1, char(key));
    if (key >= keys::F(1) && key <= keys::F(12)) return "F" + std::to_string(key - keys::F(1) + 1);
    return "";
}

void RecordingLogger::log(LogLevel level, const std::string& message) {
    static const char* names[] = {"DEBUG", "INFO", "WARNING", "ERROR"};
    records.push_back(std::string(names[static_cast<int>(level)]) + ":" + message);
}

bool RecordingLogger::contains(const std::string& fragment) const {
    for (const auto& r : records)
        if (r.find(fragment) != std::string::npos) return true;
    return false;
}

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("velmora-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string read_text_file(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_text_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}
