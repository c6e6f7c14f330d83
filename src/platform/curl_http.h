#pragma once

#include <optional>
#include <string>

#include "services.h"

// One blocking HTTP GET through libcurl: certificates checked, redirects followed to https
// addresses only, the whole transfer bounded by a time-out. Any failure gives nothing; an answer
// of any status gives its body.
class CurlHttp : public HttpClient {
public:
    // The update check blocks the start, so the default time-out is short.
    static constexpr double default_timeout = 3.0;

    explicit CurlHttp(double timeout_seconds = default_timeout);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    std::optional<std::string> get(const std::string& url) override;

private:
    double timeout_;
    bool global_ready_;
};
