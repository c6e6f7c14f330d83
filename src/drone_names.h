#pragma once

#include <array>
#include <string_view>

// The 200 names given to new drone classes (four of them listed twice).
extern const std::array<std::string_view, 200> possible_drone_names;
