#pragma once

#include <string>
#include <string_view>

namespace qm {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);

// The text as a terminal can show it: well-formed UTF-8 stays, every other byte and every
// control byte is written as \xNN.
std::string Printable(std::string_view text);

// The bytes read as Latin-1, in UTF-8: what a file saved in that encoding meant.
std::string Latin1AsUtf8(std::string_view text);

}  // namespace qm
