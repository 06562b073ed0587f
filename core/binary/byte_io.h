#pragma once
// Big-endian reading and writing over byte buffers. Every read is checked
// against the end of its buffer in 64-bit arithmetic and reports failure
// instead of reading past it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline ByteView byte_view(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Whether [offset, offset + length) lies inside a buffer of `size` bytes.
inline bool range_inside(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}

inline uint16_t load_u16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t load_u32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// A read position over a buffer; each read fails (returns false and leaves the
// position) when the buffer holds too few bytes.
struct ByteReader {
  ByteView data;
  size_t pos = 0;

  size_t remaining() const { return data.size() - pos; }
  bool has(uint64_t n) const { return range_inside(pos, n, data.size()); }
  bool u8(uint8_t& v) {
    if (!has(1)) return false;
    v = data[pos++];
    return true;
  }
  bool u16(uint16_t& v) {
    if (!has(2)) return false;
    v = load_u16(data.data() + pos);
    pos += 2;
    return true;
  }
  bool i16(int16_t& v) {
    uint16_t u;
    if (!u16(u)) return false;
    v = static_cast<int16_t>(u);
    return true;
  }
  bool u32(uint32_t& v) {
    if (!has(4)) return false;
    v = load_u32(data.data() + pos);
    pos += 4;
    return true;
  }
  // The next n bytes as a view, advancing past them.
  bool take(uint64_t n, ByteView& out) {
    if (!has(n)) return false;
    out = data.subspan(pos, static_cast<size_t>(n));
    pos += static_cast<size_t>(n);
    return true;
  }
};

inline void put_u16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
inline void put_u32(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
inline void store_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void put_bytes(Bytes& out, ByteView bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
inline void pad_to_4(Bytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}
inline uint64_t round_up_4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

// The four bytes of a tag as text for messages: UTF-8 with every invalid
// sequence replaced by U+FFFD.
std::string tag_text(ByteView tag4);
// A tag as a message shows it: the four characters when they are printable
// ASCII, the spaces that pad a short tag left out ("CFF", not "CFF "), else
// the four bytes in hexadecimal ("0x00000001").
std::string tag_message_text(ByteView tag4);

}  // namespace quillora
