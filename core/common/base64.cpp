#include "core/common/base64.h"

#include <array>

#include <fmt/format.h>

namespace quillora {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> make_decode_table() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return table;
}
constexpr auto kDecode = make_decode_table();

template <class Bytes>
std::string encode(const Bytes& bytes) {
  // The text is sized once and written through a pointer: appending a symbol
  // at a time costs a call and a capacity check for each.
  const size_t n = bytes.size();
  std::string out((n + 2) / 3 * 4, '=');
  char* to = out.data();
  auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[k])); };
  size_t i = 0;
  for (; i + 3 <= n; i += 3, to += 4) {
    const uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    to[0] = kAlphabet[v >> 18 & 63];
    to[1] = kAlphabet[v >> 12 & 63];
    to[2] = kAlphabet[v >> 6 & 63];
    to[3] = kAlphabet[v & 63];
  }
  if (n - i == 1) {
    const uint32_t v = at(i) << 16;
    to[0] = kAlphabet[v >> 18 & 63];
    to[1] = kAlphabet[v >> 12 & 63];
  } else if (n - i == 2) {
    const uint32_t v = at(i) << 16 | at(i + 1) << 8;
    to[0] = kAlphabet[v >> 18 & 63];
    to[1] = kAlphabet[v >> 12 & 63];
    to[2] = kAlphabet[v >> 6 & 63];
  }
  return out;
}

std::string invalid_symbol(uint8_t byte, size_t offset) {
  return fmt::format("Invalid symbol {}, offset {}.", byte, offset);
}

}  // namespace

std::string base64_encode(std::string_view bytes) { return encode(bytes); }
std::string base64_encode(const std::vector<uint8_t>& bytes) { return encode(bytes); }

Result<std::vector<uint8_t>> base64_decode(std::string_view text) {
  const size_t n = text.size();
  // Padding may only close the text: find where the symbols end.
  size_t symbols = n;
  while (symbols > 0 && text[symbols - 1] == '=') --symbols;
  const size_t padding = n - symbols;

  std::vector<uint8_t> out;
  out.reserve(symbols * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < symbols; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    const uint8_t v = kDecode[c];
    if (v == kInvalid) return fail(invalid_symbol(c, i));
    acc = acc << 6 | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }

  const size_t tail = symbols % 4;
  if (tail == 1) {
    // A lone symbol carries 6 bits: not even one byte. A "=" right after a
    // full group, or more than two, is a misplaced symbol.
    return fail(fmt::format("Invalid input length: {}", symbols));
  }
  if (tail == 0 && padding > 0) return fail(invalid_symbol('=', symbols));
  if (tail != 0) {
    const size_t expected = 4 - tail;
    if (padding > expected) return fail(invalid_symbol('=', symbols + expected));
    if (padding < expected) return fail("Invalid padding");
    // The spare low bits of the last symbol must be zero.
    if (acc != 0) {
      return fail(fmt::format("Invalid last symbol {}, offset {}.", static_cast<uint8_t>(text[symbols - 1]),
                              symbols - 1));
    }
  }
  return out;
}

}  // namespace quillora
