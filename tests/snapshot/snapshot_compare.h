#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

// Two walks of battles compared byte for byte, telling where they first part instead of printing
// them whole.
inline testing::AssertionResult same_state(std::string_view a, std::string_view b) {
    if (a == b) return testing::AssertionSuccess();
    const auto part = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return testing::AssertionFailure() << "the states part at byte " << (part.first - a.begin()) << " (sizes "
                                       << a.size() << " and " << b.size() << ")";
}
