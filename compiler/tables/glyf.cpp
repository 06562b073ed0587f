/*
 * Encodes TrueType outlines into the glyf table and the loca offsets that locate each glyph in it.
 * build_glyf_loca has every glyph written into its own buffer, as a composite if it has
 * components, else as a simple glyph if it has contours, else as nothing. The buffers are then
 * joined in glyph order, which is what makes the offsets follow glyph ids. Values that must fit a
 * 16-bit field go through range checks that are given the glyph's name.
 */
#include <cmath>

#include <fmt/format.h>

#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"
#include "compiler/wording.h"
#include "platform/thread_pool.h"

namespace quillora::compiler {
namespace {

// kXSame and kYSame have two meanings. With the matching short bit they say that the one-byte step
// is positive; without it they say that the step is zero and has no bytes.
constexpr uint8_t kOnCurve = 0x01, kXShort = 0x02, kYShort = 0x04, kRepeat = 0x08, kXSame = 0x10, kYSame = 0x20;

// Halves away from zero; the glyphs are prepared with their scales in range.
uint16_t f2dot14(double v, const TtGlyph& g, Lang lang) {
  const double r = std::round(v * 16384.0);
  // Written as a negated test so that NaN is refused too. -2 gives -32768 and fits, while 2 gives
  // 32768 and does not; 1 is stored as 0x4000.
  if (!(r >= INT16_MIN && r <= INT16_MAX)) throw_field_range(lang, v, -2, 2, tr(lang, "échelle de composant", "component scale"), g.name);
  return static_cast<uint16_t>(static_cast<int16_t>(r));
}

void glyph_box(ByteWriter& w, const TtGlyph& g, Lang lang) {
  w.i16(checked_i16(lang, g.box.x_min, "xMin", g.name));
  w.i16(checked_i16(lang, g.box.y_min, "yMin", g.name));
  w.i16(checked_i16(lang, g.box.x_max, "xMax", g.name));
  w.i16(checked_i16(lang, g.box.y_max, "yMax", g.name));
}

// The format wants all flags, then all x steps, then all y steps, so one pass over the points
// fills three buffers that are written out afterwards.
void simple_glyph(ByteWriter& w, const TtGlyph& g, Lang lang) {
  w.i16(checked_i16(lang, static_cast<int64_t>(g.contours.size()), tr(lang, "nombre de contours", "number of contours"), g.name));
  glyph_box(w, g, lang);
  // Starts at -1 because the field holds the index of the last point, not a count: contours of 4
  // and 3 points give 3 and 6.
  int64_t end = -1;
  for (const auto& c : g.contours) {
    end += static_cast<int64_t>(c.size());
    w.u16(checked_u16(lang, end, tr(lang, "dernier point de contour", "last point of a contour"), g.name));
  }
  w.u16(0);  // no instructions
  std::vector<uint8_t> flags;
  ByteWriter xs, ys;
  // The previous point carries over from one contour to the next; only the glyph's first point is
  // measured from (0, 0).
  int32_t px = 0, py = 0;
  for (const auto& c : g.contours) {
    for (const auto& p : c) {
      uint8_t f = p.on ? kOnCurve : 0;
      int32_t dx = p.x - px, dy = p.y - py;
      px = p.x;
      py = p.y;
      // A step of 0 sets 0x10 and stores nothing; 200 sets 0x12 and stores 200; -200 sets 0x02 and
      // stores 200; 300 sets neither bit and takes two bytes.
      if (dx == 0) f |= kXSame;
      else if (dx >= -255 && dx <= 255) {
        f |= kXShort;
        if (dx > 0) f |= kXSame;
        xs.u8(static_cast<uint8_t>(std::abs(dx)));
      } else {
        xs.i16(checked_i16(lang, dx, tr(lang, "écart x entre deux points", "x step between two points"), g.name));
      }
      if (dy == 0) f |= kYSame;
      else if (dy >= -255 && dy <= 255) {
        f |= kYShort;
        if (dy > 0) f |= kYSame;
        ys.u8(static_cast<uint8_t>(std::abs(dy)));
      } else {
        ys.i16(checked_i16(lang, dy, tr(lang, "écart y entre deux points", "y step between two points"), g.name));
      }
      flags.push_back(f);
    }
  }
  // Runs of equal flags are stored once with a repeat count.
  for (size_t i = 0; i < flags.size();) {
    // A run stops at 256 flags because the repeat count, which leaves out the first flag, must fit
    // in a byte.
    size_t j = i + 1;
    while (j < flags.size() && flags[j] == flags[i] && j - i < 256) ++j;
    size_t run = j - i;
    // Two equal flags cost two bytes either way, so the repeat form only pays from three on.
    if (run > 2) {
      w.u8(flags[i] | kRepeat);
      w.u8(static_cast<uint8_t>(run - 1));
    } else {
      for (size_t k = 0; k < run; ++k) w.u8(flags[i]);
    }
    i = j;
  }
  w.bytes(xs.data());
  w.bytes(ys.data());
}

void composite_glyph(ByteWriter& w, const TtGlyph& g, Lang lang) {
  // A contour count of -1 marks a composite glyph.
  w.i16(-1);
  glyph_box(w, g, lang);
  for (size_t i = 0; i < g.components.size(); ++i) {
    const TtComponent& c = g.components[i];
    uint16_t flags = 0x0002 | 0x0004;  // offsets are x/y values, rounded to the grid
    // One flag sets the size of both offsets, so a dx of 128 makes dy a 16-bit value too.
    const bool words = c.dx < -128 || c.dx > 127 || c.dy < -128 || c.dy > 127;
    if (words) flags |= 0x0001;
    const bool scale = c.xx != 1 || c.yy != 1 || c.xy != 0 || c.yx != 0;
    if (scale) {
      // The smallest form that holds the transform: four values when xy or yx is set, two when
      // only xx and yy differ, one when they are equal.
      if (c.xy != 0 || c.yx != 0) flags |= 0x0080;
      else if (c.xx != c.yy) flags |= 0x0040;
      else flags |= 0x0008;
    }
    // A reader goes on to another component as long as this bit is set, so the last one must not
    // have it.
    if (i + 1 < g.components.size()) flags |= 0x0020;
    w.u16(flags);
    w.u16(c.glyph);
    if (words) {
      w.i16(checked_i16(lang, c.dx, tr(lang, "décalage x de composant", "component x offset"), g.name));
      w.i16(checked_i16(lang, c.dy, tr(lang, "décalage y de composant", "component y offset"), g.name));
    } else {
      w.u8(static_cast<uint8_t>(static_cast<int8_t>(c.dx)));
      w.u8(static_cast<uint8_t>(static_cast<int8_t>(c.dy)));
    }
    if (flags & 0x0080) {
      w.u16(f2dot14(c.xx, g, lang));
      w.u16(f2dot14(c.xy, g, lang));
      w.u16(f2dot14(c.yx, g, lang));
      w.u16(f2dot14(c.yy, g, lang));
    } else if (flags & 0x0040) {
      w.u16(f2dot14(c.xx, g, lang));
      w.u16(f2dot14(c.yy, g, lang));
    } else if (flags & 0x0008) {
      w.u16(f2dot14(c.xx, g, lang));
    }
  }
}

}  // namespace

GlyfLoca build_glyf_loca(const std::vector<TtGlyph>& glyphs, Lang lang) {
  // Each glyph is encoded on its own, on a few threads, and padded to four
  // bytes, so the pieces join with every glyph starting on a four-byte boundary.
  std::vector<ByteWriter> pieces(glyphs.size());
  // Each call writes only to its own element of `pieces`, which already has its full size, so the
  // threads need no lock.
  for_each_index(glyphs.size(), 256, [&](size_t i) {
    const TtGlyph& g = glyphs[i];
    if (!g.components.empty()) composite_glyph(pieces[i], g, lang);
    else if (!g.contours.empty()) simple_glyph(pieces[i], g, lang);
    pieces[i].pad4();
  });
  ByteWriter glyf;
  std::vector<uint32_t> offsets;
  offsets.reserve(glyphs.size() + 1);
  for (const auto& piece : pieces) {
    if (glyf.size() > UINT32_MAX) break;
    offsets.push_back(static_cast<uint32_t>(glyf.size()));
    glyf.bytes(piece.data());
  }
  // One offset more than there are glyphs: a glyph's length is the next offset minus its own, and
  // 0 for an empty glyph.
  offsets.push_back(static_cast<uint32_t>(glyf.size()));
  // loca's long offsets are 32 bits.
  if (glyf.size() > UINT32_MAX) throw FieldRangeError(said(lang, {"table glyf de {} octets : 4 Gio au plus",
                                                            "glyf table of {} bytes: 4 GiB at most"}, glyf.size()));
  GlyfLoca out;
  // Short offsets store half the value in 16 bits, so they reach 131070 at most; the padding keeps
  // every offset even. The head table's loca format must match this choice.
  out.long_offsets = offsets.back() >= 0x20000;
  ByteWriter loca;
  for (uint32_t o : offsets) {
    if (out.long_offsets) loca.u32(o);
    else loca.u16(static_cast<uint16_t>(o / 2));
  }
  out.glyf = glyf.take();
  out.loca = loca.take();
  return out;
}

}  // namespace quillora::compiler
