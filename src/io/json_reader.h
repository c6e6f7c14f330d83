#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/json_file.h"

// What was wrong with a value of a data file.
enum class JsonFault { none, wrong_type, not_finite, out_of_range };

// What one look-up in a data file found: the value when it is there with the right type and in
// range, or a text that names the key and says what was wrong. A missing key is neither.
template <typename T>
struct JsonRead {
    std::optional<T> value;
    JsonFault fault = JsonFault::none;
    std::string problem;

    explicit operator bool() const { return value.has_value(); }
    const T& operator*() const { return *value; }
    const T* operator->() const { return &*value; }
    bool wrong() const { return !problem.empty(); }
};

// One value of a data file, read as the type the file should hold there. `name` is how the
// problems call it (the key, or "waypoints[2]" for an element of a list); a value that is not there
// reads as missing.
class JsonValue {
public:
    JsonValue(const OrderedJson* value, std::string name) : value_(value), name_(std::move(name)) {}

    bool missing() const { return value_ == nullptr; }
    bool is_null() const { return value_ && value_->is_null(); }

    // true or false; "<name> is not true or false" otherwise.
    JsonRead<bool> boolean() const;
    // A string; "<name> is not a text" otherwise.
    JsonRead<std::string> text() const;
    // Any number; "<name> is not a number" otherwise.
    JsonRead<double> number() const;
    // A number other than an infinity; "<name> is not a finite number" for one.
    JsonRead<double> finite_number() const;
    // A number written as an integer (5, not 5.0) from `lowest` to `highest`; "<name> is not a whole
    // number" or "<name> is out of range" otherwise.
    JsonRead<long long> integer(long long lowest, long long highest) const;
    // Like integer(), but a whole number written with a fraction (5.0) counts too.
    JsonRead<long long> whole_number(long long lowest, long long highest) const;
    // An array, as its elements named "<name>[1]", "<name>[2]", ...; "<name> is not a list" otherwise.
    JsonRead<std::vector<JsonValue>> list() const;

private:
    template <typename T>
    JsonRead<T> fault(JsonFault kind, const std::string& what) const {
        return JsonRead<T>{std::nullopt, kind, name_ + " " + what};
    }

    const OrderedJson* value_;
    std::string name_;
};

// Typed look-ups by key in the JSON object at the top of a data file.
class JsonReader {
public:
    explicit JsonReader(const OrderedJson& json) : json_(json) {}

    // False for a file whose top is anything but an object: then no key is found.
    bool is_object() const { return json_.is_object(); }
    bool has(const std::string& key) const { return json_.is_object() && json_.contains(key); }
    JsonValue operator[](const std::string& key) const;

private:
    const OrderedJson& json_;
};
