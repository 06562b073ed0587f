// The CFF writer: INDEX and DICT encodings, the Top and Private DICTs, Type 2
// charstrings and the local subroutines of the longest ones.
#include "compiler/tables/cff.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "base/lang_text.h"
#include "compiler/wording.h"

namespace quillora::compiler {
namespace {

// Type 2 charstrings keep at most 48 operands on the argument stack.
constexpr std::size_t kArgumentStack = 48;

// Operators are passed as plain codes; 1200 and above stands for the two-byte operators, whose
// first byte is the escape 12. So 1207 is written as 12, 7, while 17 is written as the single byte
// 17.
void push_dict_operator(CffBytes& out, int op) {
  if (op >= 1200) {
    out.push_back(12);
    out.push_back(static_cast<std::uint8_t>(op - 1200));
  } else {
    out.push_back(static_cast<std::uint8_t>(op));
  }
}

void put_u16(CffBytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// Takes five bytes whatever the value. Offsets go through here so that the size of a DICT doesn't
// depend on the numbers in it.
void push_i32_operand(CffBytes& out, std::uint32_t v) {
  out.push_back(29);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The small forms shared by DICT and charstring integers; false when v needs
// a longer form.
bool push_short_number(CffBytes& out, std::int64_t v) {
  if (v >= -107 && v <= 107) {
    out.push_back(static_cast<std::uint8_t>(v + 139));
  } else if (v >= 108 && v <= 1131) {
    // Two bytes hold the distance from 108: 1000 gives 892, that is 3 * 256 + 124, written as 250,
    // 124.
    out.push_back(static_cast<std::uint8_t>((v - 108) / 256 + 247));
    out.push_back(static_cast<std::uint8_t>((v - 108) % 256));
  } else if (v >= -1131 && v <= -108) {
    // The mirror of the branch above with its own lead bytes: -1000 also gives 892 and is written
    // as 254, 124.
    out.push_back(static_cast<std::uint8_t>((-v - 108) / 256 + 251));
    out.push_back(static_cast<std::uint8_t>((-v - 108) % 256));
  } else {
    return false;
  }
  return true;
}

void push_zones(CffBytes& out, const std::vector<Zone>& zones, int op) {
  std::int64_t previous_top = 0;
  for (const Zone& z : zones) {
    push_dict_number(out, static_cast<std::int32_t>(z.bottom - previous_top));
    push_dict_number(out, z.top - z.bottom);
    previous_top = z.top;
  }
  push_dict_operator(out, op);
}

// Each value counts from its predecessor, the first from 0: 50, 80, 95 become 50, 30, 15.
void push_deltas(CffBytes& out, const std::vector<std::int32_t>& values, int op) {
  std::int64_t previous = 0;
  for (std::int32_t v : values) {
    push_dict_number(out, static_cast<std::int32_t>(v - previous));
    previous = v;
  }
  push_dict_operator(out, op);
}

// With `local_subrs`, the Private DICT ends with the offset of the local
// subroutine INDEX that follows it.
CffBytes write_private_dict(const CffHints* hints, std::int32_t default_width, std::int32_t nominal_width,
                         bool local_subrs) {
  CffBytes out;
  if (hints) {
    // An empty list leaves out its operator as well as its operands, so a reader falls back on the
    // format's default.
    if (!hints->blue_values.empty()) push_zones(out, hints->blue_values, 6);
    if (!hints->other_blues.empty()) push_zones(out, hints->other_blues, 7);
    if (!hints->family_blues.empty()) push_zones(out, hints->family_blues, 8);
    if (!hints->family_other_blues.empty()) push_zones(out, hints->family_other_blues, 9);
    // An absent value writes nothing. Whole values take the integer form, and the 1e9 bound keeps
    // the cast within 32 bits; a fraction such as 0.5 goes out as a real.
    auto number = [&](const std::optional<double>& v, int op) {
      if (!v) return;
      if (*v == std::round(*v) && std::abs(*v) < 1e9) push_dict_number(out, static_cast<std::int32_t>(*v));
      else push_dict_real(out, *v);
      push_dict_operator(out, op);
    };
    number(hints->blue_scale, 1209);
    number(hints->blue_shift, 1210);
    number(hints->blue_fuzz, 1211);
    // False is the format's default, so the operator appears for true alone.
    if (hints->force_bold) {
      push_dict_number(out, 1);
      push_dict_operator(out, 1214);
    }
    if (hints->std_hw) {
      push_dict_number(out, *hints->std_hw);
      push_dict_operator(out, 10);
    }
    if (hints->std_vw) {
      push_dict_number(out, *hints->std_vw);
      push_dict_operator(out, 11);
    }
    if (hints->stem_snap_h.size() >= 2) push_deltas(out, hints->stem_snap_h, 1212);
    if (hints->stem_snap_v.size() >= 2) push_deltas(out, hints->stem_snap_v, 1213);
  }
  push_dict_number(out, default_width);
  push_dict_operator(out, 20);
  push_dict_number(out, nominal_width);
  push_dict_operator(out, 21);
  if (local_subrs) {
    // The offset counts from the DICT's start: its own size, the operand in
    // its five-byte form so the size is known before it is written.
    push_i32_operand(out, static_cast<std::uint32_t>(out.size() + 6));
    // This operator is the sixth byte counted in the + 6 above: with 20 bytes already written the
    // operand says 26, and the DICT ends at 26. Anything appended after it would make the offset
    // point short of the INDEX.
    push_dict_operator(out, 19);
  }
  return out;
}

// The most frequent advance, the smaller on a tie; 0 without glyphs.
std::int32_t most_frequent_width(const std::vector<std::uint16_t>& widths) {
  std::map<std::uint16_t, std::size_t> counts;
  for (auto w : widths) ++counts[w];
  std::int32_t best = 0;
  std::size_t best_count = 0;
  // The map runs through widths in ascending order and the comparison is strict, so on a tie the
  // first, smaller width stays: 500, 600, 600, 500 gives 500.
  for (const auto& [w, n] : counts)
    if (n > best_count) {
      best = w;
      best_count = n;
    }
  return best;
}

// Collects one glyph's charstring. `operands` counts what is on the argument stack since the last
// operator, and `overflow`, once set, stays set, so callers may write the whole glyph and test it
// at the end.
struct CharstringWriter {
  CffBytes out;
  std::size_t operands = 0;
  bool overflow = false;

  void number(std::int64_t v) {
    // A number that doesn't fit adds no bytes, which leaves the charstring unusable;
    // encode_charstrings turns the flag into an error for the glyph.
    if (!push_charstring_number(out, v)) overflow = true;
    ++operands;
  }
  void op(std::uint8_t code) {
    out.push_back(code);
    // Each operator written through here clears the argument stack, so the count starts again.
    operands = 0;
  }
};

// Stems as hstem or vstem operators, split so that no operator holds more
// operands than the argument stack; each operator counts its first stem from 0.
void write_stems(CharstringWriter& w, const std::vector<Stem>& stems, std::uint8_t code) {
  // A width written before the stems is already in `operands` and takes a place. With 30 stems and
  // a pending width, the first operator holds 23 stems (47 operands) and the second the other 7.
  // Without stems no operator is written, and the width waits for the next one.
  std::size_t i = 0;
  while (i < stems.size()) {
    std::int64_t previous_end = 0;
    while (i < stems.size() && w.operands + 2 <= kArgumentStack) {
      // Positions count from the end of the previous stem: stems at 100 and 300, both 20 wide,
      // give 100, 20, 180, 20.
      w.number(std::int64_t{stems[i].position} - previous_end);
      w.number(stems[i].width);
      previous_end = std::int64_t{stems[i].position} + stems[i].width;
      ++i;
    }
    w.op(code);
  }
}

// Coordinates after rounding. They are 64-bit so that the difference of two 32-bit values can't
// overflow before its range is checked.
struct IntPoint {
  std::int64_t x = 0, y = 0;
  bool operator==(const IntPoint&) const = default;
};

IntPoint rounded(ufo::PathPoint p) { return {round_to_i32(p.x), round_to_i32(p.y)}; }

// A Type 2 charstring holds at most 65 535 bytes, a subroutine too.
constexpr std::size_t kCharstringLimit = 65535;

// Where each operator of a charstring this writer made ends (just past it),
// with its code: the numbers and operators it writes are the only ones read.
std::vector<std::pair<std::size_t, std::uint8_t>> operator_ends(const CffBytes& cs) {
  std::vector<std::pair<std::size_t, std::uint8_t>> out;
  std::size_t i = 0;
  while (i < cs.size()) {
    // The lead byte tells how long a number is; what remains is an operator, two bytes long after
    // the escape 12. This works because the writer emits no hint masks, whose data bytes would be
    // misread as numbers or operators.
    const std::uint8_t b = cs[i];
    if (b == 28) i += 3;
    else if (b >= 32 && b <= 246) i += 1;
    else if (b >= 247 && b <= 254) i += 2;
    else if (b == 255) i += 5;
    else {
      i += b == 12 ? 2 : 1;
      out.emplace_back(i, b);
    }
  }
  return out;
}

// The subroutine bias of a local subroutine INDEX of `count` entries.
std::int64_t subroutine_bias(std::size_t count) { return count < 1240 ? 107 : count < 33900 ? 1131 : 32768; }

// Charstrings past the limit, each cut into local subroutines at operator
// boundaries: the glyph keeps its width, stems and first move, then calls
// its pieces in order. The outline drawn is the same.
struct LocalSubroutines {
  // Shared by the whole font. An entry's place here is its subroutine number before the bias is
  // taken off; the list is empty when no charstring passes the limit.
  std::vector<CffBytes> subrs;
};

// Works in two passes: the first cuts the long charstrings into pieces, the second rewrites those
// glyphs as calls. The call operands depend on the bias, and the bias on the final number of
// pieces, so no call can be written before the first pass is done. `glyphs` runs parallel to
// `charstrings` and serves the error message.
Result<LocalSubroutines> split_long_charstrings(std::vector<CffBytes>& charstrings, const std::vector<CffGlyph>& glyphs,
                                               Lang lang) {
  LocalSubroutines out;
  // Per long glyph: its kept start and the indices of its pieces.
  std::vector<std::pair<std::size_t, std::vector<std::size_t>>> split(charstrings.size());
  for (std::size_t g = 0; g < charstrings.size(); ++g) {
    const CffBytes& cs = charstrings[g];
    if (cs.size() <= kCharstringLimit) continue;
    const auto ends = operator_ends(cs);
    std::size_t start = 0;
    // The first move, line or curve operator ends the part that stays in the glyph, so the width
    // and the stems before it stay there too.
    for (const auto& [end, code] : ends)
      if (code == 21 || code == 5 || code == 8) {
        start = end;
        break;
      }
    split[g].first = start;
    // The closing endchar stays in the glyph; each piece ends with a return.
    std::size_t piece = start, last = start;
    for (const auto& [end, code] : ends) {
      if (end <= start || code == 14) continue;
      // The + 1 keeps room for the return byte added later. With a piece starting at 100, an
      // operator ending at 65634 still fits, while one ending at 65635 closes the piece at the
      // operator before it.
      if (end - piece + 1 > kCharstringLimit) {
        // `last` is the end of an operator, so the argument stack is empty at each cut and no
        // operand is separated from its operator.
        out.subrs.emplace_back(cs.begin() + std::ptrdiff_t(piece), cs.begin() + std::ptrdiff_t(last));
        split[g].second.push_back(out.subrs.size() - 1);
        piece = last;
      }
      last = end;
    }
    // What is left after the last cut becomes the final piece; the endchar was skipped above and
    // isn't part of it.
    if (last > piece) {
      out.subrs.emplace_back(cs.begin() + std::ptrdiff_t(piece), cs.begin() + std::ptrdiff_t(last));
      split[g].second.push_back(out.subrs.size() - 1);
    }
  }
  // The usual case: no charstring is too long, and they are left as they were.
  if (out.subrs.empty()) return out;
  for (CffBytes& subr : out.subrs) subr.push_back(11);  // return
  if (out.subrs.size() > 65535) return fail(tr(lang, "table CFF trop grande", "CFF table too large"));
  // Calls hold the number minus the bias: with 3 subroutines the bias is 107, so they are called
  // as -107, -106 and -105.
  const std::int64_t bias = subroutine_bias(out.subrs.size());
  for (std::size_t g = 0; g < charstrings.size(); ++g) {
    const auto& [start, pieces] = split[g];
    if (pieces.empty()) continue;
    CffBytes main(charstrings[g].begin(), charstrings[g].begin() + std::ptrdiff_t(start));
    for (std::size_t index : pieces) {
      // The result needs no check: for each of the three biases the largest index minus the bias
      // is at most 32767, for example 33898 - 1131.
      push_charstring_number(main, std::int64_t(index) - bias);
      main.push_back(10);  // callsubr
    }
    // Puts back the endchar that was kept out of the pieces.
    main.push_back(14);
    if (main.size() > kCharstringLimit)
      return fail(said(lang, {"glyphe {} : contour trop long pour un contour CFF, même découpé",
                              "glyph {}: outline too long for a CFF outline, even cut into pieces"},
                       glyphs[g].name));
    charstrings[g] = std::move(main);
  }
  return out;
}

}  // namespace

// Looks among the standard strings first, then the custom ones, and appends the text when neither
// has it, so a repeated text shares one id. Custom ids follow the standard range in order of
// insertion, so `custom` must reach the string INDEX unsorted and complete. The cast to 16 bits
// relies on write_cff checking the total.
std::uint16_t cff_string_id(std::string_view text, std::vector<std::string>& custom) {
  const auto& standard = cff_standard_strings();
  for (std::size_t i = 0; i < standard.size(); ++i)
    if (standard[i] == text) return static_cast<std::uint16_t>(i);
  for (std::size_t i = 0; i < custom.size(); ++i)
    if (custom[i] == text) return static_cast<std::uint16_t>(kCffStandardStringCount + i);
  custom.emplace_back(text);
  return static_cast<std::uint16_t>(kCffStandardStringCount + custom.size() - 1);
}

// Takes the shortest form that fits: 1000 needs two bytes, 5000 three (28 first) and 100000 five
// (29 first).
void push_dict_number(CffBytes& out, std::int32_t v) {
  if (push_short_number(out, v)) return;
  if (v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max()) {
    out.push_back(28);
    put_u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  } else {
    push_i32_operand(out, static_cast<std::uint32_t>(v));
  }
}

bool push_charstring_number(CffBytes& out, std::int64_t v) {
  if (push_short_number(out, v)) return true;
  // Charstrings have no 32-bit integer form: the byte 29 that introduces one in a DICT is an
  // operator here. Out of range, nothing is written and the caller must act on false.
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max()) return false;
  out.push_back(28);
  put_u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  return true;
}

// Writes the decimal text as half-bytes, A for the point, E for the minus sign and F for the end.
// -0.5 gives E, 0, A, 5, F and a second F to fill the last byte: 30, then E0 A5 FF in hexadecimal.
void push_dict_real(CffBytes& out, double v) {
  char text[400];
  // Without a precision this gives the shortest text that reads back as the same double; fixed
  // notation keeps exponents out, and 400 characters hold even the longest such text.
  auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
  if (ec != std::errc()) end = text;
  std::vector<std::uint8_t> nibbles;
  for (const char* c = text; c < end; ++c) {
    if (*c >= '0' && *c <= '9') nibbles.push_back(static_cast<std::uint8_t>(*c - '0'));
    else if (*c == '.') nibbles.push_back(0xA);
    else if (*c == 'E' || *c == 'e') nibbles.push_back(0xB);
    else if (*c == '-') nibbles.push_back(0xE);
  }
  nibbles.push_back(0xF);
  if (nibbles.size() % 2) nibbles.push_back(0xF);
  out.push_back(30);
  for (std::size_t i = 0; i < nibbles.size(); i += 2) out.push_back(static_cast<std::uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
}

// Layout: count, offset size, one offset more than there are entries, then the data. Entries of 3
// and 4 bytes give the offsets 1, 4, 8 and 13 bytes in total. The count is 16 bits wide, so
// callers must keep to 65535 entries. An empty INDEX is just its two-byte count.
CffBytes write_cff_index(const std::vector<CffBytes>& entries) {
  CffBytes out;
  put_u16(out, static_cast<std::uint16_t>(entries.size()));
  if (entries.empty()) return out;
  std::uint64_t total = 0;
  for (const auto& e : entries) total += e.size();
  // The last offset is the largest, total + 1, and sets the size for them all: 254 bytes of data
  // fit one-byte offsets, 255 need two.
  const int off_size = total + 1 < 256 ? 1 : total + 1 < 65536 ? 2 : total + 1 < (1u << 24) ? 3 : 4;
  out.push_back(static_cast<std::uint8_t>(off_size));
  // Offsets count from the byte before the data, so the first is 1, not 0.
  std::uint64_t offset = 1;
  auto put_offset = [&](std::uint64_t v) {
    for (int b = off_size - 1; b >= 0; --b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
  };
  put_offset(offset);
  for (const auto& e : entries) {
    offset += e.size();
    put_offset(offset);
  }
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// write_cff calls this twice, first with zeros to measure the result, then with the real offsets.
// Both results must have the same length, so the four integer parameters have to stay in the fixed
// five-byte form.
CffBytes write_top_dict(const TopDictValues& v, std::uint32_t charset_offset, std::uint32_t charstrings_offset,
                     std::uint32_t private_size, std::uint32_t private_offset) {
  CffBytes out;
  push_dict_number(out, v.version);
  push_dict_operator(out, 0);
  push_dict_number(out, v.full_name);
  push_dict_operator(out, 2);
  push_dict_number(out, v.family_name);
  push_dict_operator(out, 3);
  push_dict_number(out, v.weight);
  push_dict_operator(out, 4);
  // Values equal to those of a default-constructed CffPostValues are left out.
  const CffPostValues defaults;
  if (v.post.italic_angle != defaults.italic_angle) {
    if (v.post.italic_angle == std::round(v.post.italic_angle)) push_dict_number(out, static_cast<std::int32_t>(v.post.italic_angle));
    else push_dict_real(out, v.post.italic_angle);
    push_dict_operator(out, 1202);
  }
  if (v.post.underline_position != defaults.underline_position) {
    push_dict_number(out, v.post.underline_position);
    push_dict_operator(out, 1203);
  }
  if (v.post.underline_thickness != defaults.underline_thickness) {
    push_dict_number(out, v.post.underline_thickness);
    push_dict_operator(out, 1204);
  }
  for (std::int32_t n : {v.bbox.x_min, v.bbox.y_min, v.bbox.x_max, v.bbox.y_max}) push_dict_number(out, n);
  push_dict_operator(out, 5);
  // 1000 units per em is the format's default and needs no matrix. For 2048 the scale is
  // 0.00048828125; the max keeps a zero from dividing.
  if (v.units_per_em != 1000) {
    const double scale = 1.0 / std::max<int>(v.units_per_em, 1);
    for (double n : {scale, 0.0, 0.0, scale, 0.0, 0.0}) push_dict_real(out, n);
    push_dict_operator(out, 1207);
  }
  push_i32_operand(out, charset_offset);
  push_dict_operator(out, 15);
  push_i32_operand(out, charstrings_offset);
  push_dict_operator(out, 17);
  push_i32_operand(out, private_size);
  push_i32_operand(out, private_offset);
  push_dict_operator(out, 18);
  return out;
}

// Returns one charstring per glyph, in glyph order. It stops at the first glyph with a number that
// doesn't fit, so there is no partial result.
Result<std::vector<CffBytes>> encode_charstrings(const std::vector<CffGlyph>& glyphs,
                                              const std::vector<std::uint16_t>& widths, std::int32_t default_width,
                                              std::int32_t nominal_width, const CffHints* hints, Lang lang) {
  std::vector<CffBytes> out;
  out.reserve(glyphs.size());
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    CharstringWriter w;
    const std::int32_t width = g < widths.size() ? widths[g] : 0;
    // The width is an extra operand ahead of the glyph's first operator, so it must be written
    // before stems and outline. A glyph with the default width leaves it out; with 600 as both
    // default and nominal, a width of 500 is written as -100.
    if (width != default_width) w.number(std::int64_t{width} - nominal_width);
    if (hints) {
      const GlyphStems stems = stems_of(glyphs[g]);
      write_stems(w, stems.horizontal, 1);
      write_stems(w, stems.vertical, 3);
    }
    // Each glyph starts at the origin, so its first move carries absolute coordinates.
    IntPoint current;
    // Differences are taken between points already rounded, so rounding errors don't add up along
    // the contour. Each call moves `current`, which makes the order of calls matter.
    auto delta_to = [&](IntPoint p) {
      w.number(p.x - current.x);
      w.number(p.y - current.y);
      current = p;
    };
    for (const ufo::PathElement& e : glyphs[g].path) {
      switch (e.verb) {
        case ufo::PathVerb::Move:
          delta_to(rounded(e.pts[0]));
          w.op(21);
          break;
        case ufo::PathVerb::Line: {
          const IntPoint p = rounded(e.pts[0]);
          // A line whose ends round to the same point draws nothing and is dropped.
          if (p == current) break;
          delta_to(p);
          w.op(5);
          break;
        }
        case ufo::PathVerb::Quad: {
          // Type 2 has no quadratic curves, so the same curve is written as a cubic with its
          // control points two thirds of the way from each end to `q`. From (0,0) through (30,60)
          // to (60,0) they are (20,40) and (40,40). The start is the rounded current point, which
          // has to be read before the first delta_to moves it.
          const ufo::PathPoint c{static_cast<double>(current.x), static_cast<double>(current.y)};
          const ufo::PathPoint q = e.pts[0], p = e.pts[1];
          delta_to(rounded({c.x + 2.0 / 3.0 * (q.x - c.x), c.y + 2.0 / 3.0 * (q.y - c.y)}));
          delta_to(rounded({p.x + 2.0 / 3.0 * (q.x - p.x), p.y + 2.0 / 3.0 * (q.y - p.y)}));
          delta_to(rounded(p));
          w.op(8);
          break;
        }
        case ufo::PathVerb::Cubic:
          delta_to(rounded(e.pts[0]));
          delta_to(rounded(e.pts[1]));
          delta_to(rounded(e.pts[2]));
          w.op(8);
          break;
        // Nothing to write: the next move or the endchar closes the contour.
        case ufo::PathVerb::Close: break;
      }
    }
    // Glyphs without an outline get this too. split_long_charstrings counts on it being the last
    // operator.
    w.op(14);
    // A wrong outline must not pass as a success.
    if (w.overflow)
      return fail(said(lang,
                       {"glyphe {} : une coordonnée ou une chasse dépasse ce qu'un contour CFF "
                        "peut porter (−32768 à 32767 entre deux points)",
                        "glyph {}: a coordinate or an advance exceeds what a CFF outline can "
                        "carry (−32768 to 32767 between two points)"},
                       glyphs[g].name));
    out.push_back(std::move(w.out));
  }
  return out;
}

// Builds each block as bytes first, then computes the offsets from their sizes and joins them.
// Names must be registered before the string INDEX is built, and the charstrings split before
// their INDEX and the Private DICT are written.
Result<CffBytes> write_cff(std::string_view postscript_name, std::string_view family, std::string_view full_name,
                        const std::vector<CffGlyph>& glyphs, const std::vector<std::uint16_t>& widths,
                        std::uint16_t units_per_em, const FontBox& bbox, const CffHints* hints,
                        const CffPostValues& post, Lang lang) {
  std::vector<std::string> custom;
  TopDictValues top;
  top.version = cff_string_id("1.0", custom);
  top.full_name = cff_string_id(full_name, custom);
  top.family_name = cff_string_id(family, custom);
  top.weight = cff_string_id("Regular", custom);
  top.bbox = bbox;
  top.units_per_em = units_per_em;
  top.post = post;
  // The leading 0 selects the format that lists one string id per glyph. Glyph 0 has no entry,
  // since the format fixes it as .notdef.
  CffBytes charset{0};
  for (std::size_t i = 1; i < glyphs.size(); ++i) put_u16(charset, cff_string_id(glyphs[i].name, custom));
  if (kCffStandardStringCount + custom.size() > 65535)
    return fail(tr(lang, "trop de noms de glyphes pour la table CFF", "too many glyph names for the CFF table"));

  // One width serves as both default and nominal, so the most common advance costs no bytes and
  // the others are stored as their distance from it.
  const std::int32_t width = most_frequent_width(widths);
  auto charstrings = encode_charstrings(glyphs, widths, width, width, hints, lang);
  if (!charstrings) return fail(charstrings.error());
  auto local = split_long_charstrings(*charstrings, glyphs, lang);
  if (!local) return fail(local.error());

  const CffBytes header{1, 0, 4, 1};
  const CffBytes name_index = write_cff_index({CffBytes(postscript_name.begin(), postscript_name.end())});
  std::vector<CffBytes> strings;
  for (const auto& s : custom) strings.emplace_back(s.begin(), s.end());
  const CffBytes string_index = write_cff_index(strings);
  // The format expects this INDEX even when there are no global subroutines; it takes two bytes.
  const CffBytes global_subrs = write_cff_index({});
  const CffBytes charstrings_index = write_cff_index(*charstrings);
  const CffBytes private_dict = write_private_dict(hints, width, width, !local->subrs.empty());
  // No bytes at all, rather than an empty INDEX, when nothing was split: the Private DICT then has
  // no offset to it.
  const CffBytes local_subrs = local->subrs.empty() ? CffBytes{} : write_cff_index(local->subrs);

  // The offsets are written in fixed-size form, so the Top DICT's length is
  // known before they are.
  const std::size_t top_index_size = write_cff_index({write_top_dict(top, 0, 0, 0, 0)}).size();
  // The sum follows the order in which the blocks are joined at the end; a change to one must be
  // made in the other.
  const std::uint64_t charset_offset =
      header.size() + name_index.size() + top_index_size + string_index.size() + global_subrs.size();
  const std::uint64_t charstrings_offset = charset_offset + charset.size();
  const std::uint64_t private_offset = charstrings_offset + charstrings_index.size();
  if (private_offset + private_dict.size() + local_subrs.size() > std::numeric_limits<std::uint32_t>::max())
    return fail(tr(lang, "table CFF trop grande", "CFF table too large"));
  const CffBytes top_index = write_cff_index(
      {write_top_dict(top, static_cast<std::uint32_t>(charset_offset), static_cast<std::uint32_t>(charstrings_offset),
                      static_cast<std::uint32_t>(private_dict.size()), static_cast<std::uint32_t>(private_offset))});

  CffBytes out;
  // The local subroutines must come directly after the Private DICT, because the offset stored
  // there is the DICT's own length.
  for (const CffBytes* piece : std::initializer_list<const CffBytes*>{&header, &name_index, &top_index, &string_index, &global_subrs, &charset, &charstrings_index, &private_dict, &local_subrs})
    out.insert(out.end(), piece->begin(), piece->end());
  return out;
}

}  // namespace quillora::compiler
