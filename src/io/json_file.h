#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class Logger;

// The game's data files: JSON objects with their keys in a fixed order, indented by four spaces,
// every array element on its own line, no line break after the closing brace, and numbers as the
// shortest decimal that reads back (a whole double keeps ".0").
using OrderedJson = nlohmann::ordered_json;

// The text of a value in the game's file form.
std::string dump_json(const OrderedJson& value);

// The shortest decimal that reads back to the same double, in the usual form: "7.5", "12.0",
// "1e-07", "1e+22". Non-finite numbers have no such form and give "null".
std::string format_double(double value);

// A number as the files hold it: a whole value (below 2^53, where every whole double is exact)
// as an integer, "50000", any other as the shortest double, "7.5".
OrderedJson number_json(double value);
// The same number as text, as the files and the gallery show it.
std::string number_text(double value);

// Writes the text to a temporary file in the same folder and renames it over the target, so that
// a crash never leaves a half-written file; the file is synced before the rename and the folder
// after it, so a power cut does not undo it. Creates missing parent folders. False on failure, and
// then `why`, when given, says what the system answered ("No space left on device").
bool write_file_atomically(const std::filesystem::path& path, const std::string& text, std::string* why = nullptr);

// Syncs a folder to the disk, so that a rename or a removal in it lasts through a power cut.
void sync_folder(const std::filesystem::path& dir);

// Reads and parses a JSON file. Nothing when the file does not exist; when it cannot be read or
// parsed, logs a warning, keeps a copy beside it as "<name>.bad" and gives nothing.
std::optional<OrderedJson> read_json_file(const std::filesystem::path& path, Logger& logger);

// Keeps a copy of an unreadable or ill-typed file beside it as "<name>.bad" and logs a warning.
void keep_bad_copy(const std::filesystem::path& path, Logger& logger, const std::string& why);
