/*
 * Fetches a body with a fresh libcurl handle per get() call, collected by append_body() into a
 * local string. The constructor starts libcurl's global state and the destructor ends it.
 * global_ready_ ties them together: after a failed start, get() gives nothing and there is no
 * cleanup.
 */
#include "platform/curl_http.h"

#include <curl/curl.h>

#include <memory>

#include "settings.h"

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// Guards against an answer that never ends: the update service sends one short line.
constexpr std::size_t MAX_BODY = 1 << 20;

// libcurl takes a count other than the n bytes it offered as a write error. The limit is tested
// before appending, so a body of exactly 1048576 bytes passes and one byte more fails the whole
// transfer.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    std::size_t n = size * count;
    if (body->size() + n > MAX_BODY) return 0;  // aborts the transfer
    body->append(data, n);
    return n;
}

}  // namespace

CurlHttp::CurlHttp(double timeout_seconds)
    : timeout_(timeout_seconds), global_ready_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

CurlHttp::~CurlHttp() {
    if (global_ready_) curl_global_cleanup();
}

std::optional<std::string> CurlHttp::get(const std::string& url) {
    if (!global_ready_) return std::nullopt;
    EasyHandle curl(curl_easy_init());
    if (!curl) return std::nullopt;
    std::string body;
    const std::string agent = "velmora/" + std::string(settings::version);
    CURL* h = curl.get();
    // The chain stops at the first option refused, so no transfer starts with, say, the
    // certificate checks unset. The time-out is given in milliseconds: 3.0 becomes 3000.
    bool ok = curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ * 1000)) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEDATA, &body) == CURLE_OK;
    if (!ok) return std::nullopt;
    // What arrived before a failure is dropped: a time-out halfway gives nothing, not half a text.
    if (curl_easy_perform(h) != CURLE_OK) return std::nullopt;
    return body;
}
