/*
 * Takes glyf and loca apart into the separate streams of the WOFF2 transform, and rebuilds glyf,
 * loca and hmtx from their transformed forms. transform_glyf_loca and rebuild_glyf_loca both walk
 * the glyphs in order, appending to or consuming from several streams at once. No stream marks
 * where a glyph begins, so both sides must use the same streams in the same order and by the same
 * amounts, or all later glyphs are misread. Point deltas pass through write_triplet and
 * read_triplet on the WOFF2 side, and through read_coordinate and encode_delta on the glyf side.
 * The x_min values gathered during the rebuild are what rebuild_hmtx needs for side bearings left
 * out of its table.
 */
#include "core/binary/woff2_glyf.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>
#include "core/common/text.h"

namespace quillora {

namespace {

constexpr TextPair kTruncated{"table glyf WOFF2 tronquée", "truncated WOFF2 glyf table"};
constexpr TextPair kBoxesTruncated{"boîtes WOFF2 tronquées", "truncated WOFF2 boxes"};
constexpr TextPair kStreamTruncated{"flux WOFF2 tronqué", "truncated WOFF2 stream"};
constexpr TextPair kTooManyPoints{"glyphe WOFF2 de plus de 65535 points", "WOFF2 glyph of more than 65535 points"};
constexpr TextPair kEmptyFirstContour{"glyphe WOFF2 dont le premier contour n’a aucun point", "WOFF2 glyph whose first contour has no point"};

// Bits of a component record in a composite glyph. The word and scale bits decide the record's
// length, kMoreComponents whether another record follows, and kWeHaveInstructions whether
// instructions come after the last one.
constexpr uint16_t kArg1And2AreWords = 0x0001;
constexpr uint16_t kWeHaveAScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kWeHaveAnXAndYScale = 0x0040;
constexpr uint16_t kWeHaveATwoByTwo = 0x0080;
constexpr uint16_t kWeHaveInstructions = 0x0100;

// Simple glyph point flags.
constexpr uint8_t kOnCurve = 0x01;
// The two "same or positive" bits depend on the short bit of their axis. With it, one byte of
// magnitude follows and they mean a plus sign; without it, they mean the coordinate is unchanged
// and takes no bytes.
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;
constexpr uint8_t kOverlapSimple = 0x40;

// The byte length of the arguments and transform after a component record's
// flags and glyph index.
uint64_t component_tail_size(uint16_t component_flags) {
  // Two arguments of a word or a byte each, then at most one transform: the first scale bit found
  // set decides. Flags 0x0041 give 4 + 4 = 8 bytes.
  uint64_t size = (component_flags & kArg1And2AreWords) ? 4 : 2;
  if (component_flags & kWeHaveAScale) size += 2;
  else if (component_flags & kWeHaveAnXAndYScale) size += 4;
  else if (component_flags & kWeHaveATwoByTwo) size += 8;
  return size;
}

// Bit 0 is the top bit of the first byte: glyph 10 is mask 0x20 of byte 1, the same bit the
// writers set with 0x80 >> (g % 8).
bool bit_set(ByteView bitmap, uint32_t i) { return (bitmap[i / 8] >> (7 - i % 8)) & 1; }

// One point delta from its flag (low 7 bits) and the following bytes of the
// glyph stream, as the triplet table of the format lays them out: the flag
// selects how many bits each coordinate has, a base added to it and the signs.
bool read_triplet(ByteReader& glyphs, uint8_t flag, int32_t& dx, int32_t& dy) {
  // Only the lowest bit of the selector counts, 1 being plus. The two-axis forms start at 20, 84,
  // 120 and 124, all multiples of four, so bit 0 of the flag is always the x sign there and bit 1
  // the y sign.
  auto sign = [](uint32_t selector, int32_t magnitude) { return (selector & 1) ? magnitude : -magnitude; };
  ByteView b;
  // A purely vertical move. Bits 1 to 3 of the flag are the magnitude's part above one byte: flag
  // 5 with byte 44 gives 512 + 44, so dy is 556.
  if (flag < 10) {
    if (!glyphs.take(1, b)) return false;
    dx = 0;
    dy = sign(flag, ((flag & 14) << 7) + b[0]);
  } else if (flag < 20) {
    if (!glyphs.take(1, b)) return false;
    dx = sign(flag, (((flag - 10) & 14) << 7) + b[0]);
    dy = 0;
  } else if (flag < 84) {
    if (!glyphs.take(1, b)) return false;
    // Four bits per coordinate on a base of 1, 17, 33 or 49. Flag 47 with byte 0x25: i is 27, dx
    // is 1 + 16 + 2 = 19 and dy is 1 + 32 + 5 = 38, both signs plus.
    const uint32_t i = flag - 20;
    dx = sign(flag, 1 + (i & 0x30) + (b[0] >> 4));
    dy = sign(flag >> 1, 1 + ((i & 0x0c) << 2) + (b[0] & 0x0f));
  } else if (flag < 120) {
    if (!glyphs.take(2, b)) return false;
    // One byte per coordinate on a base of 1, 257 or 513; the x base changes every twelve flags,
    // the y base every four. Flag 100 with bytes 10 and 20: i is 16, both bases are 257, both
    // signs minus, giving -267 and -277.
    const uint32_t i = flag - 84;
    dx = sign(flag, 1 + ((i / 12) << 8) + b[0]);
    dy = sign(flag >> 1, 1 + (((i % 12) >> 2) << 8) + b[1]);
  } else if (flag < 124) {
    if (!glyphs.take(3, b)) return false;
    // Twelve bits each, sharing the middle byte: 0x12 0x34 0x56 holds the magnitudes 0x123 and
    // 0x456.
    dx = sign(flag, (b[0] << 4) + (b[1] >> 4));
    dy = sign(flag >> 1, ((b[1] & 0x0f) << 8) + b[2]);
  } else {
    if (!glyphs.take(4, b)) return false;
    dx = sign(flag, (b[0] << 8) + b[1]);
    dy = sign(flag >> 1, (b[2] << 8) + b[3]);
  }
  return true;
}

// A coordinate delta in the glyf encoding: short forms for 0 and for
// magnitudes up to 255, a 16-bit value otherwise.
void encode_delta(int32_t d, uint8_t short_bit, uint8_t same_bit, uint8_t& flag, Bytes& out) {
  // Bits are only added to `flag`, so the caller must pass it with both bits of this axis clear.
  // For x, 200 sets 0x12 and -200 sets 0x02, each with the byte 200; 300 sets neither bit and
  // takes two bytes.
  if (d == 0) {
    flag |= same_bit;
  } else if (d > 0 && d <= 255) {
    flag |= short_bit | same_bit;
    out.push_back(static_cast<uint8_t>(d));
  } else if (d < 0 && d >= -255) {
    flag |= short_bit;
    out.push_back(static_cast<uint8_t>(-d));
  } else {
    put_u16(out, static_cast<uint16_t>(d));
  }
}

// Coordinates are absolute here, though both encodings store deltas.
struct GlyfPoint {
  int32_t x, y;
  bool on_curve;
};

// A point delta as a flag byte (with the off-curve bit) and one to four
// bytes: the inverse of read_triplet, choosing the shortest form.
void write_triplet(int32_t dx, int32_t dy, bool on_curve, Bytes& flags, Bytes& glyphs) {
  // The forms are tried from short to long and the first that fits wins, so the order of the
  // branches matters. The last one keeps 16 bits of each magnitude; callers must not pass a delta
  // beyond 65535 either way.
  const uint32_t ax = static_cast<uint32_t>(dx < 0 ? -dx : dx);
  const uint32_t ay = static_cast<uint32_t>(dy < 0 ? -dy : dy);
  const uint8_t off = on_curve ? 0 : 0x80;
  const uint32_t x_sign = dx < 0 ? 0 : 1, y_sign = dy < 0 ? 0 : 1;
  const uint32_t signs = x_sign + 2 * y_sign;
  uint32_t flag;
  // Magnitudes up to 1279 fit, as the flag has room for 0 to 4 times 256. A dy of 556 becomes flag
  // 4 + 1 = 5 and byte 44. A point that does not move at all also lands here.
  if (dx == 0 && ay < 1280) {
    flag = ((ay & 0xF00) >> 7) + y_sign;
    glyphs.push_back(static_cast<uint8_t>(ay));
  } else if (dy == 0 && ax < 1280) {
    flag = 10 + ((ax & 0xF00) >> 7) + x_sign;
    glyphs.push_back(static_cast<uint8_t>(ax));
  } else if (ax <= 64 && ay <= 64) {
    // Both magnitudes are at least 1 from here to the next form, since smaller moves along one
    // axis were caught above; that is what makes storing them less 1 possible. (19, 38) becomes
    // flag 20 + 16 + 8 + 3 = 47 and byte 0x25.
    flag = 20 + ((ax - 1) & 0x30) + (((ay - 1) & 0x30) >> 2) + signs;
    glyphs.push_back(static_cast<uint8_t>((((ax - 1) & 0x0F) << 4) | ((ay - 1) & 0x0F)));
  } else if (ax <= 768 && ay <= 768) {
    // (-267, -277) becomes flag 84 + 12 + 4 + 0 = 100 and the low bytes of 266 and 276, which are
    // 10 and 20.
    flag = 84 + 12 * (((ax - 1) & 0x300) >> 8) + (((ay - 1) & 0x300) >> 6) + signs;
    glyphs.push_back(static_cast<uint8_t>(ax - 1));
    glyphs.push_back(static_cast<uint8_t>(ay - 1));
  } else if (ax < 4096 && ay < 4096) {
    flag = 120 + signs;
    glyphs.push_back(static_cast<uint8_t>(ax >> 4));
    glyphs.push_back(static_cast<uint8_t>(((ax & 0x0F) << 4) | (ay >> 8)));
    glyphs.push_back(static_cast<uint8_t>(ay));
  } else {
    flag = 124 + signs;
    put_u16(glyphs, static_cast<uint16_t>(ax));
    put_u16(glyphs, static_cast<uint16_t>(ay));
  }
  flags.push_back(static_cast<uint8_t>(flag | off));
}

// One coordinate of a simple glyph as glyf stores it, added to `value`.
bool read_coordinate(ByteReader& in, uint8_t flag, uint8_t short_bit, uint8_t same_bit, int32_t& value) {
  if (flag & short_bit) {
    uint8_t b;
    if (!in.u8(b)) return false;
    value += (flag & same_bit) ? b : -int32_t{b};
  } else if (!(flag & same_bit)) {
    int16_t d;
    if (!in.i16(d)) return false;
    value += d;
  }
  return true;
}

// The streams of the transformed glyf table, in their order in it.
struct GlyfStreams {
  // The first seven go out in this order. box_bitmap is written in front of `boxes` and counted in
  // its size; overlap_bitmap comes last, and only when a glyph uses it.
  Bytes contours, points, flags, glyphs, composites, boxes, instructions;
  Bytes box_bitmap, overlap_bitmap;
};

// Takes one simple glyph apart into the streams; false when it runs past its
// bytes or its contour ends go backwards.
bool transform_simple_glyph(ByteView glyph, uint32_t g, int16_t n_contours, GlyfStreams& out,
                            bool& has_overlap) {
  // Starts after the contour count and the box; transform_glyf_loca has checked that these 10
  // bytes exist.
  ByteReader in{glyph, 10};
  uint32_t previous_end = 0;  // one past the last point so far
  for (int c = 0; c < n_contours; ++c) {
    uint16_t end;
    if (!in.u16(end) || uint32_t{end} + 1 < previous_end) return false;
    // glyf stores the last point index of each contour, WOFF2 the number of points: ends 3 and 7
    // become 4 and 4. The sums are 32-bit because an end of 65535 plus one would wrap to 0.
    write_255_uint16(out.points, static_cast<uint16_t>(uint32_t{end} + 1 - previous_end));
    previous_end = uint32_t{end} + 1;
  }
  const uint32_t total = previous_end;
  uint16_t instruction_length;
  ByteView code;
  if (!in.u16(instruction_length) || !in.take(instruction_length, code)) return false;

  Bytes point_flags;
  point_flags.reserve(total);
  while (point_flags.size() < total) {
    uint8_t flag;
    if (!in.u8(flag)) return false;
    point_flags.push_back(flag);
    if (flag & kRepeat) {
      uint8_t repeat;
      if (!in.u8(repeat)) return false;
      // A repeat count running past the last point is cut off, not refused.
      for (uint32_t k = 0; k < repeat && point_flags.size() < total; ++k) point_flags.push_back(flag);
    }
  }
  std::vector<int32_t> xs(total), ys(total);
  int32_t v = 0;
  for (uint32_t i = 0; i < total; ++i) {
    if (!read_coordinate(in, point_flags[i], kXShort, kXSameOrPositive, v)) return false;
    xs[i] = v;
  }
  // glyf holds all x deltas before the first y delta, so the axes need separate passes, each
  // starting from 0.
  v = 0;
  for (uint32_t i = 0; i < total; ++i) {
    if (!read_coordinate(in, point_flags[i], kYShort, kYSameOrPositive, v)) return false;
    ys[i] = v;
  }

  int32_t prev_x = 0, prev_y = 0;
  int32_t box[4] = {0, 0, 0, 0};
  for (uint32_t i = 0; i < total; ++i) {
    // Deltas of coordinates that stayed in 16 bits fit the widest triplet.
    if (std::abs(xs[i] - prev_x) > 0xFFFF || std::abs(ys[i] - prev_y) > 0xFFFF) return false;
    // Deltas are taken again from the absolute positions, the first from the origin. write_triplet
    // stores the on-curve bit inverted, as 0x80 for an off-curve point.
    write_triplet(xs[i] - prev_x, ys[i] - prev_y, point_flags[i] & kOnCurve, out.flags, out.glyphs);
    prev_x = xs[i];
    prev_y = ys[i];
    if (i == 0) {
      box[0] = box[2] = xs[i];
      box[1] = box[3] = ys[i];
    } else {
      box[0] = std::min(box[0], xs[i]);
      box[1] = std::min(box[1], ys[i]);
      box[2] = std::max(box[2], xs[i]);
      box[3] = std::max(box[3], ys[i]);
    }
  }
  // The length follows the glyph's last triplet in the same stream, so a decoder can find it only
  // after reading all of its points; the code itself goes to another stream.
  write_255_uint16(out.glyphs, instruction_length);
  put_bytes(out.instructions, code);
  // Only the first point's flag is consulted, and rebuild_glyf_loca sets the bit only there.
  if (total > 0 && (point_flags[0] & kOverlapSimple)) {
    out.overlap_bitmap[g / 8] |= static_cast<uint8_t>(0x80 >> (g % 8));
    has_overlap = true;
  }
  // The box is stored only when it is not the points' own.
  for (int k = 0; k < 4; ++k) {
    if (static_cast<int16_t>(load_u16(glyph.data() + 2 + 2 * k)) != box[k]) {
      // One differing side is enough for all four to be stored, copied straight from the glyph
      // header. A cleared bit tells the decoder to compute the box from the points.
      out.box_bitmap[g / 8] |= static_cast<uint8_t>(0x80 >> (g % 8));
      put_bytes(out.boxes, glyph.subspan(2, 8));
      break;
    }
  }
  return true;
}

// The component records are copied unchanged; the loop parses them only to find their end and to
// learn whether instructions follow. Running out of glyph bytes ends it with false, even if the
// last record announces another.
bool transform_composite_glyph(ByteView glyph, uint32_t g, GlyfStreams& out) {
  ByteReader in{glyph, 10};
  bool have_instructions = false;
  uint16_t component_flags;
  do {
    uint16_t glyph_index;
    ByteView rest;
    if (!in.u16(component_flags) || !in.u16(glyph_index) || !in.take(component_tail_size(component_flags), rest)) {
      return false;
    }
    if (component_flags & kWeHaveInstructions) have_instructions = true;
  } while (component_flags & kMoreComponents);
  put_bytes(out.composites, glyph.subspan(10, in.pos - 10));
  if (have_instructions) {
    uint16_t length;
    ByteView code;
    if (!in.u16(length) || !in.take(length, code)) return false;
    write_255_uint16(out.glyphs, length);
    put_bytes(out.instructions, code);
  }
  // The bounds depend on the outlines of other glyphs and cannot be computed from the records, so
  // the box is stored for each composite.
  out.box_bitmap[g / 8] |= static_cast<uint8_t>(0x80 >> (g % 8));
  put_bytes(out.boxes, glyph.subspan(2, 8));
  return true;
}

}  // namespace

// One byte up to 252, two up to 761, three beyond, with 253 to 255 as lead codes. 300 is written
// as 255, 47; 600 as 254, 94; 762 as 253 and then the plain 16-bit value.
void write_255_uint16(Bytes& out, uint16_t value) {
  if (value < 253) {
    out.push_back(static_cast<uint8_t>(value));
  } else if (value < 506) {
    out.push_back(255);
    out.push_back(static_cast<uint8_t>(value - 253));
  } else if (value < 762) {
    out.push_back(254);
    out.push_back(static_cast<uint8_t>(value - 506));
  } else {
    out.push_back(253);
    put_u16(out, value);
  }
}

Result<Bytes> transform_glyf_loca(ByteView glyf, ByteView loca, uint16_t num_glyphs, uint16_t index_format,
                                  Lang lang) {
  const uint64_t entry = index_format == 0 ? 2 : 4;
  // With this length, offset(g + 1) below stays inside loca even for the last glyph. Spare bytes
  // after the offsets are ignored.
  if (index_format > 1 || loca.size() < entry * (uint64_t{num_glyphs} + 1)) return fail(std::string(tr(lang, "loca invalide", "invalid loca")));
  auto offset = [&](uint32_t i) -> uint64_t {
    return index_format == 0 ? 2 * uint64_t{load_u16(loca.data() + 2 * i)} : load_u32(loca.data() + 4 * i);
  };
  GlyfStreams s;
  // The box bitmap is padded to whole 4-byte words, the overlap bitmap only to whole bytes: for 33
  // glyphs they take 8 and 5 bytes. A decoder works out both sizes from numGlyphs.
  s.box_bitmap.assign(4 * ((size_t{num_glyphs} + 31) / 32), 0);
  s.overlap_bitmap.assign((size_t{num_glyphs} + 7) / 8, 0);
  s.contours.reserve(2 * size_t{num_glyphs});
  s.glyphs.reserve(glyf.size());
  s.flags.reserve(glyf.size() / 2);
  bool has_overlap = false;
  for (uint32_t g = 0; g < num_glyphs; ++g) {
    const uint64_t start = offset(g), end = offset(g + 1);
    if (end < start || end > glyf.size()) return fail(std::string(tr(lang, "loca invalide", "invalid loca")));
    const ByteView glyph = glyf.subspan(start, end - start);
    if (!glyph.empty() && glyph.size() < 10) return fail(fmt::format(fmt::runtime(tr(lang, "glyphe {} illisible", "glyph {} unreadable")), g));
    const int16_t n_contours = glyph.empty() ? 0 : static_cast<int16_t>(load_u16(glyph.data()));
    // A glyph of no contours is stored as an empty one, whatever its bytes.
    if (n_contours == 0) {
      // The zero count is the glyph's only trace: nothing enters the other streams and its box bit
      // stays clear.
      put_u16(s.contours, 0);
      continue;
    }
    put_u16(s.contours, static_cast<uint16_t>(n_contours));
    const bool ok = n_contours >= 0 ? transform_simple_glyph(glyph, g, n_contours, s, has_overlap)
                                    : transform_composite_glyph(glyph, g, s);
    if (!ok) return fail(fmt::format(fmt::runtime(tr(lang, "glyphe {} illisible", "glyph {} unreadable")), g));
  }

  Bytes out;
  const Bytes* streams[] = {&s.contours, &s.points, &s.flags, &s.glyphs, &s.composites, &s.boxes, &s.instructions};
  // 36 is the fixed header: 8 bytes of version, flags, glyph count and index format, then seven
  // 4-byte stream sizes.
  uint64_t size = 36 + s.box_bitmap.size() + (has_overlap ? s.overlap_bitmap.size() : 0);
  for (const Bytes* b : streams) size += b->size();
  if (size > std::numeric_limits<uint32_t>::max()) return fail(std::string(tr(lang, "table glyf trop grande", "glyf table too large")));
  out.reserve(size);
  put_u16(out, 0);
  put_u16(out, has_overlap ? 1 : 0);
  put_u16(out, num_glyphs);
  put_u16(out, index_format);
  for (const Bytes* b : streams) {
    // The box bitmap has no size field of its own, so it is counted in the size of the stream it
    // precedes.
    put_u32(out, static_cast<uint32_t>(b == &s.boxes ? b->size() + s.box_bitmap.size() : b->size()));
  }
  for (const Bytes* b : streams) {
    if (b == &s.boxes) put_bytes(out, s.box_bitmap);
    put_bytes(out, *b);
  }
  // Its presence is told by bit 0 of the option flags, not by a stream size.
  if (has_overlap) put_bytes(out, s.overlap_bitmap);
  return out;
}

// Accepts any lead code, including spellings write_255_uint16 does not choose: 506 is read from
// 254, 0 as well as from 255, 253.
bool read_255_uint16_into(ByteReader& stream, uint16_t& value) {
  uint8_t b;
  if (!stream.u8(b)) return false;
  if (b == 253) return stream.u16(value);
  if (b == 254 || b == 255) {
    uint8_t next;
    if (!stream.u8(next)) return false;
    value = static_cast<uint16_t>((b == 254 ? 506 : 253) + next);
    return true;
  }
  value = b;
  return true;
}

Result<RebuiltGlyf> rebuild_glyf_loca(ByteView transformed, Lang lang) {
  if (transformed.size() < 36) return fail(std::string(kTruncated.in(lang)));
  const uint16_t option_flags = load_u16(transformed.data() + 2);
  const uint16_t num_glyphs = load_u16(transformed.data() + 4);
  std::array<ByteReader, 7> streams;
  uint64_t at = 36;
  // Streams follow each other without gaps, so each start is the sum of the sizes before it. The
  // 64-bit sum cannot wrap. The index format at offset 6 is not consulted, since loca is always
  // rebuilt with long offsets.
  for (size_t s = 0; s < streams.size(); ++s) {
    const uint32_t size = load_u32(transformed.data() + 8 + 4 * s);
    if (!range_inside(at, size, transformed.size())) return fail(std::string(kTruncated.in(lang)));
    streams[s].data = transformed.subspan(at, size);
    at += size;
  }
  ByteReader& contours = streams[0];
  ByteReader& point_counts = streams[1];
  ByteReader& flags = streams[2];
  ByteReader& glyphs = streams[3];
  ByteReader& composites = streams[4];
  ByteReader& boxes = streams[5];
  ByteReader& instructions = streams[6];

  ByteView overlap;
  const bool has_overlap = option_flags & 1;
  if (has_overlap) {
    const uint32_t size = (uint32_t{num_glyphs} + 7) / 8;
    if (!range_inside(at, size, transformed.size())) return fail(std::string(kTruncated.in(lang)));
    overlap = transformed.subspan(at, size);
  }
  ByteView box_bitmap;
  // Taking the bitmap off the front leaves `boxes` at the first stored box.
  if (!boxes.take(4 * ((uint64_t{num_glyphs} + 31) / 32), box_bitmap)) {
    return fail(std::string(kBoxesTruncated.in(lang)));
  }

  RebuiltGlyf out;
  out.loca.reserve(4 * (size_t{num_glyphs} + 1));
  out.x_min.reserve(num_glyphs);
  out.glyf.reserve(transformed.size() * 2);
  Bytes& glyf = out.glyf;
  // These buffers are shared by all glyphs, so each simple glyph must clear or resize them before
  // use.
  std::vector<GlyfPoint> points;
  std::vector<uint16_t> end_points;
  Bytes x_bytes, y_bytes, point_flags;

  auto copy_instructions = [&](uint16_t length) {
    ByteView code;
    if (!instructions.take(length, code)) return false;
    put_u16(glyf, length);
    put_bytes(glyf, code);
    return true;
  };

  for (uint32_t g = 0; g < num_glyphs; ++g) {
    // Recorded before the glyph is written. An empty glyph adds no bytes, so the next one gets the
    // same offset, which is how loca marks a glyph as empty.
    put_u32(out.loca, static_cast<uint32_t>(glyf.size()));
    int16_t n_contours;
    if (!contours.i16(n_contours)) return fail(std::string(kTruncated.in(lang)));

    if (n_contours == 0) {
      // Each branch pushes exactly one x_min, because rebuild_hmtx looks them up by glyph index.
      out.x_min.push_back(0);
    } else if (n_contours < 0) {
      ByteView box;
      if (!boxes.take(8, box)) return fail(std::string(kTruncated.in(lang)));
      // The records have no stored length; they are parsed to their end and then copied in one
      // piece from this position.
      const size_t records_start = composites.pos;
      bool have_instructions = false;
      uint16_t component_flags;
      do {
        uint16_t glyph_index;
        if (!composites.u16(component_flags) || !composites.u16(glyph_index)) {
          return fail(std::string(kTruncated.in(lang)));
        }
        ByteView rest;
        if (!composites.take(component_tail_size(component_flags), rest)) return fail(std::string(kTruncated.in(lang)));
        if (component_flags & kWeHaveInstructions) have_instructions = true;
      } while (component_flags & kMoreComponents);
      put_u16(glyf, 0xFFFF);
      put_bytes(glyf, box);
      put_bytes(glyf, composites.data.subspan(records_start, composites.pos - records_start));
      if (have_instructions) {
        uint16_t length;
        // The length comes from the glyph stream and the code from the instruction stream, so the
        // two readers advance together.
        if (!read_255_uint16_into(glyphs, length)) return fail(std::string(kStreamTruncated.in(lang)));
        if (!copy_instructions(length)) return fail(std::string(kTruncated.in(lang)));
      }
      out.x_min.push_back(static_cast<int16_t>(load_u16(box.data())));
    } else {
      end_points.clear();
      uint32_t total = 0;
      for (int c = 0; c < n_contours; ++c) {
        uint16_t count;
        if (!read_255_uint16_into(point_counts, count)) return fail(std::string(kStreamTruncated.in(lang)));
        // The first contour's end point would be -1: no glyf can say that.
        if (total == 0 && count == 0) return fail(std::string(kEmptyFirstContour.in(lang)));
        total += count;
        if (total > 65535) return fail(std::string(kTooManyPoints.in(lang)));
        // Back from counts to last point indices: counts 4 and 4 give ends 3 and 7.
        end_points.push_back(static_cast<uint16_t>(total - 1));
      }
      // Every point takes one flag byte, so a count beyond the flag stream is
      // refused before anything is sized by it.
      if (total > flags.remaining()) return fail(std::string(kTruncated.in(lang)));
      points.resize(total);
      // Unsigned because up to 65535 deltas of up to 65535 can exceed the int32_t range, where
      // signed addition would be undefined; unsigned sums wrap.
      uint32_t x = 0, y = 0;
      for (GlyfPoint& p : points) {
        uint8_t flag;
        int32_t dx, dy;
        if (!flags.u8(flag) || !read_triplet(glyphs, flag & 0x7F, dx, dy)) {
          return fail(std::string(kTruncated.in(lang)));
        }
        x += static_cast<uint32_t>(dx);
        y += static_cast<uint32_t>(dy);
        p = {static_cast<int32_t>(x), static_cast<int32_t>(y), (flag & 0x80) == 0};
      }
      uint16_t instruction_length;
      if (!read_255_uint16_into(glyphs, instruction_length)) return fail(std::string(kStreamTruncated.in(lang)));

      int16_t box[4] = {0, 0, 0, 0};
      if (bit_set(box_bitmap, g)) {
        for (int16_t& v : box) {
          if (!boxes.i16(v)) return fail(std::string(kTruncated.in(lang)));
        }
      } else if (!points.empty()) {
        // Off-curve points count too, as they do in transform_simple_glyph; both sides must
        // compute the same box for the bitmap to work.
        int32_t x_lo = points[0].x, x_hi = x_lo, y_lo = points[0].y, y_hi = y_lo;
        for (const GlyfPoint& p : points) {
          x_lo = std::min(x_lo, p.x);
          x_hi = std::max(x_hi, p.x);
          y_lo = std::min(y_lo, p.y);
          y_hi = std::max(y_hi, p.y);
        }
        box[0] = static_cast<int16_t>(x_lo);
        box[1] = static_cast<int16_t>(y_lo);
        box[2] = static_cast<int16_t>(x_hi);
        box[3] = static_cast<int16_t>(y_hi);
      }
      put_u16(glyf, static_cast<uint16_t>(n_contours));
      for (int16_t v : box) put_u16(glyf, static_cast<uint16_t>(v));
      for (uint16_t e : end_points) put_u16(glyf, e);
      if (!copy_instructions(instruction_length)) return fail(std::string(kTruncated.in(lang)));

      // Flags, x bytes and y bytes are gathered apart because glyf wants each group whole, one
      // after the other. The repeat bit is never set, so each point gets its own flag byte.
      point_flags.clear();
      x_bytes.clear();
      y_bytes.clear();
      int32_t prev_x = 0, prev_y = 0;
      for (size_t i = 0; i < points.size(); ++i) {
        const GlyfPoint& p = points[i];
        uint8_t flag = p.on_curve ? 0x01 : 0x00;
        if (i == 0 && has_overlap && bit_set(overlap, g)) flag |= 0x40;
        // glyf coordinates are 16-bit: a delta is taken modulo 2^16, so a step
        // of 65535 is written as the step of -1 that a reader sees.
        encode_delta(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(p.x) - static_cast<uint32_t>(prev_x))),
                     0x02, 0x10, flag, x_bytes);
        encode_delta(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(p.y) - static_cast<uint32_t>(prev_y))),
                     0x04, 0x20, flag, y_bytes);
        point_flags.push_back(flag);
        prev_x = p.x;
        prev_y = p.y;
      }
      put_bytes(glyf, point_flags);
      put_bytes(glyf, x_bytes);
      put_bytes(glyf, y_bytes);
      out.x_min.push_back(box[0]);
    }
    // Each glyph thus starts on a multiple of 4: after one of 33 bytes the next begins 36 further
    // on.
    pad_to_4(glyf);
  }
  // The extra offset that ends the last glyph; without it loca would hold only numGlyphs entries.
  put_u32(out.loca, static_cast<uint32_t>(glyf.size()));
  return out;
}

Result<Bytes> rebuild_hmtx(ByteView transformed, uint16_t number_of_hmetrics, uint16_t num_glyphs,
                           const std::vector<int16_t>& x_min, Lang lang) {
  ByteReader in{transformed};
  uint8_t flags;
  if (!in.u8(flags)) return fail(std::string(kTruncated.in(lang)));
  std::vector<uint16_t> advances(number_of_hmetrics);
  for (uint16_t& a : advances) {
    if (!in.u16(a)) return fail(std::string(kTruncated.in(lang)));
  }
  // Glyphs past the last full metric share its advance and have only a side bearing. Ten glyphs
  // with 4 metrics give 6 here, and a table of 4 * 4 + 6 * 2 = 28 bytes.
  const uint32_t tail = num_glyphs > number_of_hmetrics ? num_glyphs - number_of_hmetrics : 0;
  auto x_min_of = [&](size_t i) -> int16_t { return i < x_min.size() ? x_min[i] : 0; };
  std::vector<int16_t> lsb(size_t{number_of_hmetrics} + tail);
  for (size_t i = 0; i < lsb.size(); ++i) {
    // Bit 0 leaves out the bearings of the full metrics and bit 1 those of the tail,
    // independently. A left-out bearing is the glyph's x_min; nothing is read for it.
    const bool omitted = i < number_of_hmetrics ? (flags & 1) : (flags & 2);
    if (omitted) {
      lsb[i] = x_min_of(i);
    } else if (!in.i16(lsb[i])) {
      return fail(std::string(kTruncated.in(lang)));
    }
  }
  Bytes out;
  out.reserve(4 * size_t{number_of_hmetrics} + 2 * size_t{tail});
  for (uint32_t i = 0; i < num_glyphs; ++i) {
    // The transformed table holds all advances and then the bearings; hmtx pairs them again, and
    // past the last metric only the bearing is written.
    if (i < number_of_hmetrics) put_u16(out, advances[i]);
    put_u16(out, static_cast<uint16_t>(lsb[i]));
  }
  return out;
}

}  // namespace quillora
