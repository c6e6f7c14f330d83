/*
 * Checks the values of a parsed data file against the type a caller expects and reports mismatches
 * as results instead of exceptions. JsonReader finds a key and hands out a JsonValue that points
 * into the parsed document, so the document must outlive both. A read gives the value, a fault
 * whose text names the key, or, for a missing key, an empty result without a fault.
 */
#include "io/json_reader.h"

#include <cmath>
#include <cstdint>

JsonRead<bool> JsonValue::boolean() const {
    if (!value_) return {};
    if (!value_->is_boolean()) return fault<bool>(JsonFault::wrong_type, "is not true or false");
    return {value_->get<bool>(), JsonFault::none, {}};
}

JsonRead<std::string> JsonValue::text() const {
    if (!value_) return {};
    if (!value_->is_string()) return fault<std::string>(JsonFault::wrong_type, "is not a text");
    return {value_->get<std::string>(), JsonFault::none, {}};
}

JsonRead<double> JsonValue::number() const {
    if (!value_) return {};
    if (!value_->is_number()) return fault<double>(JsonFault::wrong_type, "is not a number");
    return {value_->get<double>(), JsonFault::none, {}};
}

JsonRead<double> JsonValue::finite_number() const {
    JsonRead<double> read = number();
    // A missing or ill-typed value makes read false and is passed on with its own outcome.
    if (read && !std::isfinite(*read)) return fault<double>(JsonFault::not_finite, "is not a finite number");
    return read;
}

JsonRead<long long> JsonValue::integer(long long lowest, long long highest) const {
    if (!value_) return {};
    // This test comes first because is_number_integer() is true for unsigned values too, and one
    // above the signed 64-bit maximum would not survive the conversion there.
    if (value_->is_number_unsigned()) {
        auto n = value_->get<std::uint64_t>();
        // A negative highest must be caught before its cast, which would turn it into a huge
        // limit. Casting n to signed is sound once n is known not to exceed highest.
        if (highest < 0 || n > static_cast<std::uint64_t>(highest) || static_cast<long long>(n) < lowest)
            return fault<long long>(JsonFault::out_of_range, "is out of range");
        return {static_cast<long long>(n), JsonFault::none, {}};
    }
    if (value_->is_number_integer()) {
        auto n = value_->get<std::int64_t>();
        if (n < lowest || n > highest) return fault<long long>(JsonFault::out_of_range, "is out of range");
        return {static_cast<long long>(n), JsonFault::none, {}};
    }
    return fault<long long>(JsonFault::wrong_type, "is not a whole number");
}

JsonRead<long long> JsonValue::whole_number(long long lowest, long long highest) const {
    if (!value_ || !value_->is_number_float()) return integer(lowest, highest);
    double n = value_->get<double>();
    if (!std::isfinite(n) || std::floor(n) != n)
        return fault<long long>(JsonFault::wrong_type, "is not a whole number");
    if (n < static_cast<double>(lowest) || n > static_cast<double>(highest))
        return fault<long long>(JsonFault::out_of_range, "is out of range");
    return {static_cast<long long>(n), JsonFault::none, {}};
}

JsonRead<std::vector<JsonValue>> JsonValue::list() const {
    if (!value_) return {};
    if (!value_->is_array()) return fault<std::vector<JsonValue>>(JsonFault::wrong_type, "is not a list");
    std::vector<JsonValue> items;
    items.reserve(value_->size());
    for (std::size_t i = 0; i < value_->size(); ++i)
        items.emplace_back(&(*value_)[i], name_ + "[" + std::to_string(i + 1) + "]");
    return {std::move(items), JsonFault::none, {}};
}

JsonValue JsonReader::operator[](const std::string& key) const {
    // The null pointer marks the value as missing. The library's const look-up below requires a
    // key that exists, which has() guarantees.
    if (!has(key)) return JsonValue(nullptr, key);
    return JsonValue(&json_[key], key);
}
