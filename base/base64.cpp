/*
 * Converts between bytes and Base64 text, three bytes to four characters of six bits each. The
 * encoder computes its exact output size beforehand; the decoder reserves an upper bound, writes
 * through a raw pointer and trims at the end. Decoding looks up each byte in a table built at
 * compile time, where negative entries mark what is not data.
 */
#include "base/base64.h"

#include <array>
#include <cstdint>

namespace qm {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kSkip = -1;
constexpr std::int8_t kPad = -2;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = kSkip;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  table[static_cast<unsigned char>('=')] = kPad;
  return table;
}

constexpr std::array<std::int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string StrToBase64(std::string_view data) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.resize((data.size() + 2) / 3 * 4);
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t i = 0;
  std::size_t o = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = kAlphabet[(v >> 6) & 63];
    out[o++] = kAlphabet[v & 63];
  }
  const std::size_t left = data.size() - i;
  if (left > 0) {
    std::uint32_t v = std::uint32_t{in[i]} << 16;
    if (left == 2) v |= std::uint32_t{in[i + 1]} << 8;
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    // One byte left over gives two characters and "==", two give three and "=": "M" becomes
    // "TQ==", "Ma" becomes "TWE=".
    out[o++] = left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out[o++] = '=';
  }
  return out;
}

std::string Base64ToStr(std::string_view text) {
  // Enough for every whole group plus the two bytes a last group of three can carry: 7 characters
  // reserve 5 bytes. Skipped characters only lower the need. The writes below are unchecked and
  // rely on this bound.
  std::string out(text.size() / 4 * 3 + 2, '\0');
  char* o = out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::uint32_t acc = 0;
  int group = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // Whole groups of four alphabet characters, the bulk of any line, go at once.
    while (group == 0 && i + 4 <= size) {
      const std::int8_t a = kDecode[in[i]], b = kDecode[in[i + 1]], c = kDecode[in[i + 2]],
                        d = kDecode[in[i + 3]];
      // One negative entry makes the combined value negative, so a single test finds a skipped
      // byte or padding among the four. The slower path below then takes them singly until a group
      // is complete.
      if ((a | b | c | d) < 0) break;
      const std::uint32_t v =
          (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | std::uint32_t(d);
      *o++ = static_cast<char>(v >> 16);
      *o++ = static_cast<char>((v >> 8) & 0xFF);
      *o++ = static_cast<char>(v & 0xFF);
      i += 4;
    }
    // The inner loop moves i itself and may have used up the text.
    if (i >= size) break;
    const std::int8_t v = kDecode[in[i]];
    if (v < 0) {
      if (v == kPad) break;
      continue;
    }
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    if (++group == 4) {
      *o++ = static_cast<char>((acc >> 16) & 0xFF);
      *o++ = static_cast<char>((acc >> 8) & 0xFF);
      *o++ = static_cast<char>(acc & 0xFF);
      acc = 0;
      group = 0;
    }
  }
  // A final group of two or three characters carries one or two bytes; a lone one carries none.
  if (group == 2) {
    *o++ = static_cast<char>((acc >> 4) & 0xFF);
  } else if (group == 3) {
    *o++ = static_cast<char>((acc >> 10) & 0xFF);
    *o++ = static_cast<char>((acc >> 2) & 0xFF);
  }
  // For "TWE=" 5 bytes were reserved and 2 written.
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

}  // namespace qm
