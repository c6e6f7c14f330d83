#pragma once

#include <string>
#include <string_view>

// Text read from a file as a terminal, a log line or the start screen may show it: control
// characters (C0, DEL and C1) and bytes that are no UTF-8 written as \xNN, so that no file can move
// the cursor, clear the screen, retitle the terminal or split a log line. Valid UTF-8 passes as it is.
std::string printable_text(std::string_view text);
