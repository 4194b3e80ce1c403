#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The loop "find the first opening and the first closing text; stop unless the closing one
// lies after the opening one; take the bytes between; cut everything from the opening text
// through the closing text out of the working copy" - without copying the working copy.
// After a cut only the last few kept bytes can still join the rest into a marker, so only
// those are carried; each step then costs the bytes it passes, and the whole loop is linear.
class CutScanner {
 public:
  // text, open and close must outlive the scanner; open and close must not be empty.
  CutScanner(std::string_view text, std::string_view open, std::string_view close);

  // The bytes between the next pair (a view into text), or nothing when the loop stops.
  std::optional<std::string_view> Next();

 private:
  // Position of the first needle in the working copy (carry_ followed by text_ from pos_).
  [[nodiscard]] std::size_t Find(std::string_view needle) const;

  std::string_view text_;
  std::string_view open_;
  std::string_view close_;
  std::size_t keep_;     // longest marker minus one: what may still start a marker
  std::size_t pos_ = 0;  // where the uncut rest of text_ begins
  std::string carry_;    // the tail of the kept bytes before that rest
  bool done_ = false;
};

// A decimal integer with an optional sign in the signed 32-bit range, the whole text; else nothing.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// Position of needle in text counted from 1, 0 when absent (the p1/p2 of the lines).
std::size_t Position(std::string_view text, std::string_view needle);

}  // namespace qm
