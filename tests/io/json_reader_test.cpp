/*
 * Checks the reading of JSON values with their type and range, where each read ends in one of
 * three ways: a value, a missing key, or a fault with a message. A result tests true only when it
 * holds a value, and wrong() is true only for a fault, so a caller can fall back on a default for
 * a missing key and still report a bad one. Messages begin with the key, or with the list's name
 * and the element's place.
 */
#include "io/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

OrderedJson file_with(const char* text) { return OrderedJson::parse(text); }

}  // namespace

TEST(JsonReader, MissingKeyIsNeitherAValueNorAProblem) {
    OrderedJson json = file_with(R"({"other": 1})");
    JsonReader file(json);
    EXPECT_TRUE(file["flag"].missing());
    // The reads return different result types, so wrong() is taken from each to get a list of
    // plain bools.
    for (auto read : {file["flag"].boolean().wrong(), file["flag"].text().wrong(), file["flag"].number().wrong(),
                      file["flag"].integer(0, 9).wrong(), file["flag"].whole_number(0, 9).wrong()})
        EXPECT_FALSE(read);
    EXPECT_FALSE(file["flag"].boolean());
}

TEST(JsonReader, TopThatIsNoObjectFindsNoKey) {
    OrderedJson json = file_with("[1, 2]");
    JsonReader file(json);
    EXPECT_FALSE(file.is_object());
    // A key is not taken as an index: "0" does not find the first element of the list.
    EXPECT_TRUE(file["0"].missing());
}

TEST(JsonReader, WrongTypesSayWhichKeyAndWhatWasExpected) {
    OrderedJson json = file_with(R"({"a": 1, "b": true, "c": "x", "d": null})");
    JsonReader file(json);
    EXPECT_EQ(file["a"].boolean().problem, "a is not true or false");
    EXPECT_EQ(file["a"].text().problem, "a is not a text");
    EXPECT_EQ(file["b"].number().problem, "b is not a number");
    EXPECT_EQ(file["c"].finite_number().problem, "c is not a number");
    // A null counts as present with the wrong type, unlike a key that is absent.
    EXPECT_EQ(file["d"].integer(0, 5).problem, "d is not a whole number");
    EXPECT_EQ(file["c"].whole_number(0, 5).fault, JsonFault::wrong_type);
    EXPECT_TRUE(file["d"].is_null());
    EXPECT_FALSE(file["a"].is_null());
}

TEST(JsonReader, ValuesOfTheRightTypeAreTaken) {
    OrderedJson json = file_with(R"({"b": false, "t": "Zoe", "n": 7.5, "i": -3})");
    JsonReader file(json);
    // Compares the value and not the truth of the result, because a result holding false is itself
    // true.
    EXPECT_EQ(file["b"].boolean().value, false);
    EXPECT_EQ(file["t"].text().value, "Zoe");
    EXPECT_EQ(file["n"].number().value, 7.5);
    EXPECT_EQ(file["i"].finite_number().value, -3.0);
    EXPECT_EQ(file["i"].integer(-5, 5).value, -3);
}

TEST(JsonReader, ListsNameTheirElementsByPlace) {
    OrderedJson json = file_with(R"({"points": [[1, 2], "x"], "flag": true})");
    JsonReader file(json);
    auto points = file["points"].list();
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 2u);
    EXPECT_EQ((*points)[0].list()->size(), 2u);
    // Places in messages count from 1 while the index counts from 0, so element [1] is reported as
    // points[2].
    EXPECT_EQ((*points)[1].number().problem, "points[2] is not a number");
    EXPECT_EQ(file["flag"].list().problem, "flag is not a list");
    EXPECT_FALSE(file["none"].list().wrong());
}

TEST(JsonReader, AnInfinityIsANumberButNotAFiniteOne) {
    OrderedJson json = OrderedJson::object();
    // Set directly, because JSON text has no way to write an infinity.
    json["big"] = std::numeric_limits<double>::infinity();
    JsonReader file(json);
    EXPECT_TRUE(file["big"].number());
    auto finite = file["big"].finite_number();
    EXPECT_FALSE(finite);
    EXPECT_EQ(finite.fault, JsonFault::not_finite);
    EXPECT_EQ(finite.problem, "big is not a finite number");
    EXPECT_EQ(file["big"].whole_number(0, 10).fault, JsonFault::wrong_type);
}

// Both methods read with the limits 1 to 10, which are themselves allowed. integer() refuses any
// number written with a fraction part, even 5.0, while whole_number() takes it if the fraction is
// zero. The type is judged before the range: 5.5 is a wrong type, 1e3 is 1000 and out of range.
// 18446744073709551615 is 2^64 - 1, too large for a long long, and must be refused rather than
// wrap to -1.
TEST(JsonReader, WholeNumbersAndTheirRange) {
    struct Case {
        const char* text;
        bool fraction_allowed;
        std::optional<long long> value;
        JsonFault fault;
    } cases[] = {
        {"5", false, 5, JsonFault::none},
        {"5", true, 5, JsonFault::none},
        {"5.0", false, std::nullopt, JsonFault::wrong_type},
        {"5.0", true, 5, JsonFault::none},
        {"5.5", true, std::nullopt, JsonFault::wrong_type},
        {"0", true, std::nullopt, JsonFault::out_of_range},
        {"11", false, std::nullopt, JsonFault::out_of_range},
        {"10.0", true, 10, JsonFault::none},
        {"1e3", true, std::nullopt, JsonFault::out_of_range},
        {"-1", false, std::nullopt, JsonFault::out_of_range},
        {"18446744073709551615", false, std::nullopt, JsonFault::out_of_range},
        {"-9223372036854775808", true, std::nullopt, JsonFault::out_of_range},
    };
    for (const auto& c : cases) {
        OrderedJson value = OrderedJson::parse(c.text);
        JsonValue v(&value, "count");
        auto read = c.fraction_allowed ? v.whole_number(1, 10) : v.integer(1, 10);
        EXPECT_EQ(read.value, c.value) << c.text;
        EXPECT_EQ(read.fault, c.fault) << c.text;
        if (c.fault == JsonFault::out_of_range) {
            EXPECT_EQ(read.problem, "count is out of range") << c.text;
        }
    }
}

TEST(JsonReader, FullRangeOfAnUnsignedLimit) {
    OrderedJson value = OrderedJson::parse("4294967295");
    JsonValue v(&value, "key");
    EXPECT_EQ(v.integer(0, 4294967295LL).value, 4294967295LL);
    EXPECT_EQ(v.integer(0, 4294967294LL).fault, JsonFault::out_of_range);
    // Cut to 32 signed bits, 4294967295 would become -1 and slip into this range.
    EXPECT_EQ(v.integer(-10, -1).fault, JsonFault::out_of_range);
}

// Whole values below 2^53 = 9007199254740992 are written as integers, and -0.0 loses its sign.
// From 2^53 on the double form is used, since beyond it neighbouring integers no longer each have
// a double of their own.
TEST(NumberJson, WholeValuesWithoutFractionUpTo2To53) {
    struct Case {
        double value;
        const char* file_text;
    } cases[] = {
        {50000, "50000"},
        {7.5, "7.5"},
        {-3, "-3"},
        {0.0, "0"},
        {-0.0, "0"},
        {9007199254740991.0, "9007199254740991"},
        {9007199254740992.0, "9007199254740992.0"},
        {1e16, "1e+16"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dump_json(number_json(c.value)), c.file_text) << c.value;
        // Infinity has no number text to compare; in a dumped document it becomes null.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(number_text(c.value), c.file_text) << c.value;
        }
    }
}
