#pragma once

#include <string>
#include <string_view>

// The text in capitals, for key caps: every lower-case letter of ASCII, Latin-1, Latin Extended-A
// and -B, Latin Extended Additional, Greek, Cyrillic and Armenian becomes its capital by Unicode's
// one-letter mapping ("é" -> "É", "ж" -> "Ж", "λ" -> "Λ"). A letter whose capital is more than one
// letter keeps its form ("ß" stays "ß"); every other character, and every byte that does not
// belong to a well-formed UTF-8 sequence, passes through unchanged. The same on every machine: it
// reads no locale.
std::string upper_case(std::string_view utf8);
