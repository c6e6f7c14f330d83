#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "services.h"
#include "settings.h"

// The installation identifier kept in uniqid.txt in the data directory: the file's content without
// surrounding white space, whatever it holds; 28 random digits when the file is missing, unreadable
// or blank. The digits are written to the file only when no regular file of that name exists;
// a failure to write is ignored.
std::string uniqid(const std::filesystem::path& data_dir, RandomSource& random);

// The operating system's short name as the runtime knows it: "Linux", "Windows", "Darwin", ...
std::string system_name();

// The update service's tag for an operating system: "vx-linux", "vx-windows", or nothing.
std::optional<std::string> platform_tag(std::string_view system);

// Percent-encodes everything but letters, digits and "-._~", so any text is safe in a query.
std::string url_encode(std::string_view text);

// Where the version query goes and which system it speaks for; the defaults are this build's.
struct UpdateQueryOptions {
    std::string api_url{settings::API_NEW_VERSION_URL};
    std::string system = system_name();
};

// Asks the update service whether a newer version exists. Answers the download address (the whole
// answer, when it starts with "https") or nothing: no newer version, an unknown system (a notice
// then goes to `out`) or any failure.
std::optional<std::string> get_update_url(HttpClient& http, const std::filesystem::path& data_dir, RandomSource& random,
                                          std::ostream& out, const UpdateQueryOptions& options = {});

// The check as the program runs it at start: the store edition never asks and never makes an
// identifier; the ordinary edition asks through `http` (none: no check).
std::optional<std::string> check_for_update(bool on_steam, HttpClient* http, const std::filesystem::path& data_dir,
                                            RandomSource& random, std::ostream& out);
