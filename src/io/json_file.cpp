/*
 * Turns JSON values into text with a fixed layout and moves JSON text to and from disk. Dumping
 * recurses through objects and arrays, formats floating-point numbers itself and leaves other
 * scalars to the library. Writing fills a temporary file and renames it over the target, so a
 * failed write leaves the previous file in place. Reading answers nothing for a missing,
 * unopenable or malformed file, and the caller then goes on without it.
 */
#include "io/json_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "services.h"

namespace fs = std::filesystem;

// NaN and the infinities become null because JSON has no notation for them.
std::string format_double(double value) {
    if (!std::isfinite(value)) return "null";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    // Shortest digits and exponent, then laid out as the usual repr does: plain notation for
    // exponents from -4 to 15, scientific otherwise.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    auto epos = sci.find('e');
    std::string mantissa = sci.substr(0, epos);
    int exponent = std::stoi(sci.substr(epos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    std::string out;
    // The point is placed by counting digits: 1234.5 arrives as 1.2345e+03, so digits is "12345",
    // point is 4 and the result is "1234.5".
    if (exponent >= -4 && exponent < 16) {
        int point = exponent + 1;  // digits before the decimal point
        if (point <= 0) {
            // 0.00025 has exponent -4, so point is -3 and three zeros go before "25".
            out = "0." + std::string(-point, '0') + digits;
        } else if (point >= static_cast<int>(digits.size())) {
            // 1500 has digits "15" and point 4: two zeros fill it up, and ".0" keeps it readable
            // as a floating-point number.
            out = digits + std::string(point - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, point) + "." + digits.substr(point);
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char ebuf[16];
        std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += ebuf;
    }
    return negative ? "-" + out : out;
}

namespace {

// True for a whole number that is written without a fraction.
bool is_plain_whole(double value) {
    // Below this bound every whole double is exact and the cast to int64 cannot overflow. Negative
    // zero passes as well and loses its sign in the cast, unlike in format_double.
    constexpr double exact_integers = 9007199254740992.0;  // 2^53
    return std::isfinite(value) && value == std::trunc(value) && std::abs(value) < exact_integers;
}

}  // namespace

OrderedJson number_json(double value) {
    if (is_plain_whole(value)) return OrderedJson(static_cast<std::int64_t>(value));
    return OrderedJson(value);
}

std::string number_text(double value) {
    if (is_plain_whole(value)) return std::to_string(static_cast<std::int64_t>(value));
    return format_double(value);
}

namespace {

void dump_into(const OrderedJson& v, int indent, std::string& out) {
    const std::string pad(indent + 4, ' ');
    const std::string close_pad(indent, ' ');
    switch (v.type()) {
        case OrderedJson::value_t::object: {
            if (v.empty()) {
                out += "{}";
                return;
            }
            out += "{\n";
            bool first = true;
            for (const auto& [key, item] : v.items()) {
                if (!first) out += ",\n";
                first = false;
                out += pad + OrderedJson(key).dump(-1, ' ', true) + ": ";
                dump_into(item, indent + 4, out);
            }
            out += "\n" + close_pad + "}";
            return;
        }
        case OrderedJson::value_t::array: {
            if (v.empty()) {
                out += "[]";
                return;
            }
            out += "[\n";
            bool first = true;
            for (const auto& item : v) {
                if (!first) out += ",\n";
                first = false;
                out += pad;
                dump_into(item, indent + 4, out);
            }
            out += "\n" + close_pad + "]";
            return;
        }
        case OrderedJson::value_t::number_float:
            out += format_double(v.get<double>());
            return;
        default:
            out += v.dump(-1, ' ', true);
            return;
    }
}

}  // namespace

std::string dump_json(const OrderedJson& value) {
    std::string out;
    dump_into(value, 0, out);
    return out;
}

// Makes a rename in the folder durable as far as possible: failures are ignored. An empty path,
// from a bare file name, means the current folder.
void sync_folder(const fs::path& dir) {
    const int folder = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
}

bool write_file_atomically(const fs::path& path, const std::string& text, std::string* why) {
    auto fail = [why](int error) {
        if (why) *why = std::error_code(error != 0 ? error : EIO, std::generic_category()).message();
        return false;
    };
    std::error_code ec;
    fs::path dir = path.parent_path();
    // An error here is not checked, since a folder that is still missing makes the fopen below
    // fail.
    if (!dir.empty()) fs::create_directories(dir, ec);
    std::random_device rd;
    fs::path tmp = path;
    // Placed beside the target so that the rename stays within one file system, where it replaces
    // the old file in one step.
    tmp += ".tmp" + std::to_string(rd() % 1000000);
    {
        FILE* f = std::fopen(tmp.c_str(), "wb");
        if (!f) return fail(errno);
        int error = 0;
        auto note = [&error](bool ok) {
            // Keeps the first error only; the later steps still run, so the file is closed even
            // after a failed write.
            if (!ok && error == 0) error = errno != 0 ? errno : EIO;
        };
        errno = 0;
        note(std::fwrite(text.data(), 1, text.size(), f) == text.size());
        note(std::fflush(f) == 0);
        // The data must reach the disk before the rename, or a crash could leave the final name on
        // an incomplete file.
        note(::fsync(fileno(f)) == 0);
        note(std::fclose(f) == 0);
        if (error != 0) {
            fs::remove(tmp, ec);
            return fail(error);
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        // Saved first because the remove below overwrites ec.
        const int error = ec.value();
        fs::remove(tmp, ec);
        return fail(error);
    }
    sync_folder(dir);
    return true;
}

void keep_bad_copy(const fs::path& path, Logger& logger, const std::string& why) {
    fs::path bad = path;
    bad += ".bad";
    std::error_code ec;
    fs::copy_file(path, bad, fs::copy_options::overwrite_existing, ec);
    logger.warning("Could not read " + path.string() + " (" + why + "); using defaults, a copy is kept as " +
                   bad.filename().string());
}

std::optional<OrderedJson> read_json_file(const fs::path& path, Logger& logger) {
    std::error_code ec;
    // A missing file is no fault and is not logged.
    if (!fs::exists(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logger.warning("Could not open " + path.string());
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return OrderedJson::parse(ss.str());
    } catch (const std::exception&) {
        keep_bad_copy(path, logger, "not valid JSON");
        return std::nullopt;
    }
}
