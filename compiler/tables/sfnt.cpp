#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"

namespace quillora::compiler {
namespace {

// The sum of the big-endian words of the bytes, the last word padded with zeros.
uint32_t checksum(const Bytes& b) {
  uint32_t sum = 0;
  const size_t whole = b.size() / 4 * 4;
  for (size_t i = 0; i < whole; i += 4)
    sum += uint32_t{b[i]} << 24 | uint32_t{b[i + 1]} << 16 | uint32_t{b[i + 2]} << 8 | uint32_t{b[i + 3]};
  for (size_t i = whole; i < b.size(); ++i) sum += uint32_t{b[i]} << (24 - 8 * (i - whole));
  return sum;
}

}  // namespace

Bytes assemble_sfnt(const std::map<std::string, Bytes>& tables) {
  // Tags sort in byte order in a std::map, as the directory requires.
  const uint16_t n = static_cast<uint16_t>(tables.size());
  uint16_t search = 1, selector = 0;
  while (search * 2 <= n) {
    search = static_cast<uint16_t>(search * 2);
    ++selector;
  }
  ByteWriter w;
  w.u32(0x00010000);
  w.u16(n);
  w.u16(static_cast<uint16_t>(search * 16));
  w.u16(selector);
  w.u16(static_cast<uint16_t>(n * 16 - search * 16));
  size_t offset = 12 + 16 * static_cast<size_t>(n);
  size_t head_offset = 0;
  for (const auto& [tag, data] : tables) {
    w.tag(tag);
    w.u32(checksum(data));
    w.u32(static_cast<uint32_t>(offset));
    w.u32(static_cast<uint32_t>(data.size()));
    if (tag == "head") head_offset = offset;
    offset += (data.size() + 3) & ~size_t{3};
  }
  for (const auto& [tag, data] : tables) {
    w.bytes(data);
    w.pad4();
  }
  Bytes out = w.take();
  if (tables.count("head")) {
    const uint32_t adjustment = 0xB1B0AFBA - checksum(out);
    for (int k = 0; k < 4; ++k) out[head_offset + 8 + k] = static_cast<uint8_t>(adjustment >> (24 - 8 * k));
  }
  return out;
}

}  // namespace quillora::compiler
