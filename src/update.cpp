/*
 * Asks a web service for an update address and hands back its answer only if that begins with
 * "https". The query carries the program version, a platform tag and an installation id, which
 * uniqid() keeps in the data directory so that it stays the same between runs. An unsupported
 * platform or an unusable answer gives nothing.
 */
#include "update.h"

#include <fstream>
#include <sstream>

#include "io/json_file.h"

namespace {

constexpr int UNIQID_LENGTH = 28;

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The file's text, or nothing when it cannot be read.
std::optional<std::string> read_text(const std::filesystem::path& path) {
    // The error_code form reports a missing or unreachable path as false, where the plain form
    // could throw.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace

std::string uniqid(const std::filesystem::path& data_dir, RandomSource& random) {
    std::filesystem::path path = data_dir / settings::UNIQID_FILE;
    std::string id;
    if (auto text = read_text(path)) id = trimmed(*text);
    if (id.empty()) {
        for (int i = 0; i < UNIQID_LENGTH; ++i) id += static_cast<char>('0' + random.uniform_int(0, 9));
    }
    std::error_code ec;
    // Only written where no file stands, so a stored id keeps its bytes; trimming affects just the
    // returned text.
    if (!std::filesystem::is_regular_file(path, ec)) write_file_atomically(path, id);
    return id;
}

std::string system_name() {
#if defined(_WIN32)
    return "Windows";
#elif defined(__linux__)
    return "Linux";
#elif defined(__APPLE__)
    return "Darwin";
#elif defined(__FreeBSD__)
    return "FreeBSD";
#else
    return "unknown";
#endif
}

std::optional<std::string> platform_tag(std::string_view system) {
    if (system == "Windows") return "vx-windows";
    if (system == "Linux") return "vx-linux";
    return std::nullopt;
}

// Works on bytes, so a multi-byte UTF-8 character becomes several escapes. A space, 0x20, gives
// "%20" from its high and low four bits. The unsigned type keeps bytes above 0x7F from becoming
// negative indexes.
std::string url_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> get_update_url(HttpClient& http, const std::filesystem::path& data_dir, RandomSource& random,
                                          std::ostream& out, const UpdateQueryOptions& options) {
    auto tag = platform_tag(options.system);
    // Tested first, so an unsupported platform neither creates an id nor sends a request.
    if (!tag) {
        out << "Platform " << options.system << " not recognized, cannot check new version\n";
        return std::nullopt;
    }
    // Parameters are joined on with "&", so api_url has to bring its "?" and a first parameter
    // already.
    std::string query = options.api_url + "&version=" + std::string(settings::version) + "&program=" + *tag +
                        "&u=" + url_encode(uniqid(data_dir, random));
    auto answer = http.get(query);
    // An answer shorter than five characters simply compares unequal and is refused, as is a plain
    // "http:" address.
    if (!answer || answer->compare(0, 5, "https") != 0) return std::nullopt;
    return answer;
}

std::optional<std::string> check_for_update(bool on_steam, HttpClient* http, const std::filesystem::path& data_dir,
                                            RandomSource& random, std::ostream& out) {
    if (on_steam || !http) return std::nullopt;
    return get_update_url(*http, data_dir, random, out);
}
