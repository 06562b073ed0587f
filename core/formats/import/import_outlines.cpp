/*
 * Turns compiled glyph data into editable contours, components and PostScript hints. OutlineLoader
 * keeps one FreeType face in its State: open sets the scale, set_location moves the face along its
 * axes, and draw and its companions then read glyphs from wherever the face stands. glyph_layers
 * takes one drawing per master and builds contours whose nodes correspond, by way of
 * contours_from_outline. For composites, composite_records reads the raw glyf bytes,
 * measured_offsets corrects the placements against a drawing, and build_components names the
 * bases. The CFF helpers walk from the header to the Top DICT and on to the CharStrings INDEX, and
 * name the structure where they stopped.
 */
#include "core/formats/import/import_outlines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/binary/freetype_face.h"
#include "core/model/outline.h"

#include FT_ADVANCES_H
#include FT_MULTIPLE_MASTERS_H

namespace quillora {

namespace {

Node node_at(Point p, NodeKind kind) {
  Node n;
  n.x = p.x;
  n.y = p.y;
  n.kind = kind;
  return n;
}

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Compares the sequence of commands and ignores coordinates. Equal sequences give
// contours_from_outline the same contours and the same number of closing decisions, which is what
// lets one drawing reuse the flags of another.
bool same_verbs(const Path& a, const Path& b) {
  if (a.elements.size() != b.elements.size()) return false;
  for (size_t i = 0; i < a.elements.size(); ++i) {
    if (a.elements[i].verb != b.elements[i].verb) return false;
  }
  return true;
}

// A signed 2.14 number, big-endian in the file: 0x2000 gives 0.5 and 0xC000 gives -1. The cast to
// int16_t is what brings out the sign.
double f2dot14(const uint8_t* p) { return static_cast<int16_t>(load_u16(p)) / 16384.0; }

}  // namespace

// Builds cubic contours from a drawing. Without `flags` it decides for each closed contour whether
// the last node repeats the first, and returns these decisions in out.flags; with `flags` it
// replays them in order, whatever the coordinates say. The flags must come from a drawing with the
// same verbs, or the decisions would fall on other contours.
ConvertedOutline contours_from_outline(const Path& drawing, const ClosingFlags* flags) {
  ConvertedOutline out;
  Contour current;
  bool building = false;
  // Index of the next closing decision. It advances for closed contours of two nodes or more, in
  // step with out.flags, so both passes over matching drawings count alike.
  size_t decisions = 0;
  Point at{0, 0};

  // Ends the contour being built, if there is one. Calling it again is harmless, which lets a Move
  // after a Close, and the end of the drawing, call it without a test.
  auto finish = [&](bool closed) {
    if (!building) return;
    building = false;
    if (current.nodes.empty()) return;
    if (closed && current.nodes.size() >= 2) {
      bool repeats;
      if (!flags) {
        const Node& first = current.nodes.front();
        const Node& last = current.nodes.back();
        repeats = std::abs(last.x - first.x) < 1e-6 && std::abs(last.y - first.y) < 1e-6;
      } else {
        // A decision past the end of the given flags counts as "does not repeat".
        repeats = decisions < flags->size() && (*flags)[decisions];
      }
      ++decisions;
      out.flags.push_back(repeats);
      // A closed contour has no Move node: its first node carries the kind of the segment that
      // arrives there. Move (0,0), Line (100,0), Line (100,100), Line (0,0), Close keeps three
      // nodes, the first a Line. If a curve closes the contour, the first node becomes Curve and
      // its two Off nodes stay at the end of the list.
      if (repeats) {
        const NodeKind kind = current.nodes.back().kind;
        current.nodes.pop_back();
        current.nodes.front().kind = kind;
      } else {
        // The last node lies elsewhere, so the closing segment is the straight line back to the
        // start.
        current.nodes.front().kind = NodeKind::Line;
      }
    }
    // The contour is built in `current`, whose storage serves every contour
    // of the outline, and kept in a list of exactly its nodes: a font's
    // outlines hold millions of them, and the node a closing contour drops
    // would otherwise stay allocated in each.
    Contour& made = out.contours.emplace_back();
    made.closed = closed;
    made.nodes.assign(std::make_move_iterator(current.nodes.begin()), std::make_move_iterator(current.nodes.end()));
    current.nodes.clear();
  };
  // Counts the Moves to reserve the list once; a contour started without a Move is not in this
  // count and can still be added.
  size_t moves = 0;
  for (const PathElement& e : drawing.elements) moves += e.verb == PathVerb::Move;
  out.contours.reserve(moves);
  // A segment with no contour open starts one at the current point, which is (0, 0) when nothing
  // came before it.
  auto begin_if_needed = [&]() {
    if (building) return;
    building = true;
    current.nodes.push_back(node_at(at, NodeKind::Move));
  };

  for (size_t i = 0; i < drawing.elements.size(); ++i) {
    const PathElement& e = drawing.elements[i];
    switch (e.verb) {
      case PathVerb::Move:
        // A Move while a contour is still building leaves that contour open: its first node stays
        // a Move and no closing decision is recorded.
        finish(false);
        building = true;
        current.nodes.push_back(node_at(e.p1, NodeKind::Move));
        at = e.p1;
        break;
      case PathVerb::Line:
        begin_if_needed();
        current.nodes.push_back(node_at(e.p1, NodeKind::Line));
        at = e.p1;
        break;
      case PathVerb::Quad:
        begin_if_needed();
        // The same curve raised to a cubic: each control point lies two thirds of the way from an
        // end to the quadratic one. From (0,0) through (30,60) to (60,0), the Off nodes are
        // (20,40) and (40,40). The start is `at`, so `at` must be updated after this, not before.
        current.nodes.push_back(node_at(lerp(at, e.p1, 2.0 / 3.0), NodeKind::Off));
        current.nodes.push_back(node_at(lerp(e.p2, e.p1, 2.0 / 3.0), NodeKind::Off));
        current.nodes.push_back(node_at(e.p2, NodeKind::Curve));
        at = e.p2;
        break;
      case PathVerb::Cubic:
        begin_if_needed();
        current.nodes.push_back(node_at(e.p1, NodeKind::Off));
        current.nodes.push_back(node_at(e.p2, NodeKind::Off));
        current.nodes.push_back(node_at(e.p3, NodeKind::Curve));
        at = e.p3;
        break;
      case PathVerb::Close:
        finish(true);
        break;
    }
  }
  finish(false);
  return out;
}

struct OutlineLoader::State {
  FreeTypeFace face;
  // A face that could not be scaled to font units (bitmaps alone, as colour
  // emoji fonts are) has its advances read unscaled, as hmtx states them.
  bool unscaled = false;
  // Stays 0 for a font without axes, or when FreeType cannot describe them; set_location then does
  // nothing.
  FT_UInt axis_count = 0;
  std::vector<FT_Fixed> coords;
};

OutlineLoader::~OutlineLoader() = default;

// Opens the face and scales it so that one pixel is one font unit, which draw_into relies on to
// read advances. A failure to open is returned as the error; a failure to scale is only remembered
// in `unscaled`.
Result<std::unique_ptr<OutlineLoader>> OutlineLoader::open(ByteView font, Lang lang) {
  auto face = FreeTypeFace::open(font, lang);
  if (!face) return fail(face.error());
  std::unique_ptr<OutlineLoader> loader(new OutlineLoader);
  loader->state_.reset(new State{std::move(face).value()});
  FT_Face f = loader->state_->face.face();
  loader->state_->unscaled = !set_font_unit_scale(f);
  if (FT_HAS_MULTIPLE_MASTERS(f)) {
    FT_MM_Var* mm = nullptr;
    if (FT_Get_MM_Var(f, &mm) == 0) {
      loader->state_->axis_count = mm->num_axis;
      // FreeType allocates the description, so it is released with the same library once the axis
      // count is copied.
      FT_Done_MM_Var(loader->state_->face.library(), mm);
    }
  }
  return loader;
}

// Moves the face to normalized coordinates, one per axis in the font's order. The location holds
// for later draws until the next call. A list of another length is ignored and leaves the face
// where it was.
void OutlineLoader::set_location(const std::vector<int16_t>& coords) {
  State& s = *state_;
  if (s.axis_count == 0 || coords.size() != s.axis_count) return;
  s.coords.assign(coords.size(), 0);
  // Going from 14 to 16 fractional bits multiplies by 4: 16384, which is 1.0, becomes 65536, and
  // -8192 becomes -32768, or -0.5.
  for (size_t i = 0; i < coords.size(); ++i) s.coords[i] = FT_Fixed{coords[i]} * 4;  // 2.14 to 16.16
  FT_Set_Var_Blend_Coordinates(s.face.face(), s.axis_count, s.coords.data());
}

GlyphDrawing OutlineLoader::draw(uint32_t glyph_id) {
  GlyphDrawing out;
  draw_into(glyph_id, out);
  return out;
}

// Draws one glyph at the current location. out.path is set when the glyph loads as an outline and
// stays empty for other formats, failed loads and ids past the last glyph. The advance is sought
// even when there is no path, and is 0 when it cannot be read.
void OutlineLoader::draw_into(uint32_t glyph_id, GlyphDrawing& out) {
  FT_Face face = state_->face.face();
  // The path's storage is kept for the next glyph even when this one has none.
  Path storage = out.path ? std::move(*out.path) : Path{};
  // Moving the Path out leaves the optional engaged, so it must be reset for "no path" to be
  // visible to the caller.
  out.path.reset();
  out.advance = 0;
  if (glyph_id >= static_cast<FT_ULong>(face->num_glyphs)) return;
  constexpr FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
  const bool loaded = FT_Load_Glyph(face, glyph_id, flags) == 0;
  if (loaded && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    freetype_outline_path(face->glyph->outline, storage);
    out.path = std::move(storage);
  }
  if (state_->unscaled) {
    FT_Fixed advance = 0;
    // With FT_LOAD_NO_SCALE the advance comes back in font units, not in 16.16, so it is not
    // divided.
    if (FT_Get_Advance(face, glyph_id, FT_LOAD_NO_SCALE, &advance) == 0) out.advance = static_cast<double>(advance);
    return;
  }
  // At a size of one pixel to the unit, 16.16 pixels are font units.
  if (loaded) {
    // The linear advance is the unhinted one in 16.16: 39321600 / 65536 is 600 units.
    out.advance = face->glyph->linearHoriAdvance / 65536.0;
    return;
  }
  // The outline did not load, but the metrics may still be readable.
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face, glyph_id, FT_LOAD_NO_HINTING, &advance) == 0) out.advance = advance / 65536.0;
}

// The glyph's name as the font stores it, or none when the face has no names, the id is out of
// range or FreeType fails. FreeType cuts a name that does not fit the buffer and ends it with a
// zero.
std::optional<std::string> OutlineLoader::stored_name(uint32_t glyph_id) {
  FT_Face face = state_->face.face();
  if (!FT_HAS_GLYPH_NAMES(face) || glyph_id >= static_cast<FT_ULong>(face->num_glyphs)) return std::nullopt;
  char buffer[512];
  if (FT_Get_Glyph_Name(face, glyph_id, buffer, sizeof buffer) != 0) return std::nullopt;
  return std::string(buffer);
}

// Pairs of code point and glyph id from the selected charmap, in increasing order of code point.
// The list is empty when no charmap is selected or the selected one is not Unicode.
std::vector<std::pair<uint32_t, uint32_t>> OutlineLoader::character_map() {
  FT_Face face = state_->face.face();
  std::vector<std::pair<uint32_t, uint32_t>> out;
  if (!face->charmap || face->charmap->encoding != FT_ENCODING_UNICODE) return out;
  FT_UInt glyph = 0;
  // FreeType signals the end with glyph 0, so the loop tests the glyph and not the code, since 0
  // is a valid character code.
  for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph)) {
    // Codes come in increasing order, so nothing after the first one beyond Unicode can be valid.
    if (c > 0x10FFFF) break;
    out.emplace_back(static_cast<uint32_t>(c), glyph);
  }
  return out;
}

// One layer per drawing, in the same order. `default_index` must be a valid index into `drawings`.
// The default drawing decides how contours close and the others follow it, so that node k of a
// contour means the same node in each layer.
GlyphLayers glyph_layers(const std::vector<GlyphDrawing>& drawings, size_t default_index, bool reverse) {
  GlyphLayers out;
  out.layers.resize(drawings.size());
  // Static, so that `base` can refer to it for the rest of the function when the default drawing
  // has no path.
  static const Path kEmpty;
  const Path& base = drawings[default_index].path ? *drawings[default_index].path : kEmpty;
  ConvertedOutline def = contours_from_outline(base);
  if (reverse) {
    for (Contour& c : def.contours) reverse_contour(c);
  }
  bool incompatible = false;
  for (size_t m = 0; m < drawings.size(); ++m) {
    Layer& layer = out.layers[m];
    layer.width = drawings[m].advance;
    if (m == default_index) continue;  // takes the default contours last, without a copy
    if (!drawings[m].path || !same_verbs(*drawings[m].path, base)) {
      // A master that cannot be matched to the default takes a copy of the default contours but
      // keeps its own advance width.
      layer.contours = def.contours;
      incompatible = true;
      continue;
    }
    // Replays the default's closing decisions. If the ends of a contour meet in the default but
    // lie one unit apart in this master, measuring again would leave one node more here.
    layer.contours = contours_from_outline(*drawings[m].path, &def.flags).contours;
    if (reverse) {
      for (Contour& c : layer.contours) reverse_contour(c);
    }
  }
  // Must follow the loop, which still copies from def.contours.
  out.layers[default_index].contours = std::move(def.contours);
  // A glyph with no path in any master reaches this point with the flag set, yet has nothing to
  // interpolate, so it is not reported.
  out.incompatible = incompatible && !base.empty();
  return out;
}

std::optional<GlyfComposites> glyf_composites(ByteView glyf, ByteView loca, ByteView head, uint32_t num_glyphs) {
  if (head.size() < 54) return std::nullopt;
  // The loca format sits at byte 50 of head: 1 means 32-bit offsets, otherwise 16-bit ones that
  // store half the real value.
  const bool long_offsets = load_u16(head.data() + 50) == 1;
  if (loca.size() % (long_offsets ? 4 : 2) != 0) return std::nullopt;
  return GlyfComposites{glyf, loca, long_offsets, num_glyphs};
}

namespace {

// The number of entries of the CFF INDEX at `at` (CFF2 counts them in 32 bits)
// and the offset just past it, when the whole INDEX lies inside.
std::optional<std::pair<uint32_t, uint64_t>> cff_index(ByteView cff, uint64_t at, bool wide_count) {
  // An INDEX is a count, the size of an offset, count + 1 offsets, then the data. Sizes are
  // computed in 64 bits so that a large 32-bit count cannot wrap before the range check.
  const uint64_t count_size = wide_count ? 4 : 2;
  if (!range_inside(at, count_size, cff.size())) return std::nullopt;
  const uint32_t count = wide_count ? load_u32(cff.data() + at) : load_u16(cff.data() + at);
  // An empty INDEX is its count alone, with no offset size after it.
  if (count == 0) return std::pair{count, at + count_size};
  if (!range_inside(at + count_size, 1, cff.size())) return std::nullopt;
  const uint8_t off_size = cff[at + count_size];
  if (off_size < 1 || off_size > 4) return std::nullopt;
  const uint64_t offsets = at + count_size + 1;
  if (!range_inside(offsets, (uint64_t{count} + 1) * off_size, cff.size())) return std::nullopt;
  uint64_t last = 0;
  // The last of the count + 1 offsets marks the end of the data; it is read big-endian, off_size
  // bytes long.
  for (uint8_t k = 0; k < off_size; ++k) last = (last << 8) | cff[offsets + uint64_t{count} * off_size + k];
  // Offsets count from the byte before the data, so the first is 1. With `at` 4, a 16-bit count of
  // 1 and one-byte offsets, the offsets start at 7 and `data` is 8; a last offset of 11 puts the
  // end at 19, after 10 bytes of data.
  const uint64_t data = offsets + (uint64_t{count} + 1) * off_size - 1;
  if (last < 1 || !range_inside(data, last, cff.size())) return std::nullopt;
  return std::pair{count, data + last};
}

// The entries of a DICT: each operator (12 x as 1200 + x) with its operands;
// none when the DICT does not read.
using DictEntries = std::vector<std::pair<int, std::vector<double>>>;
// Operands come before their operator, so numbers pile up in `operands` until an operator byte
// takes them. Operands left over at the end belong to no operator and are dropped.
std::optional<DictEntries> dict_entries(ByteView dict) {
  DictEntries out;
  std::vector<double> operands;
  for (size_t i = 0; i < dict.size();) {
    const uint8_t b = dict[i];
    if (b >= 32 && b <= 246) {
      // One-byte integers from -107 to 107; byte 139 is 0.
      operands.push_back(b - 139.0);
      i += 1;
    } else if (b >= 247 && b <= 254) {
      if (i + 1 >= dict.size()) return std::nullopt;
      // Two-byte integers that continue that range on both sides: bytes 247, 0 give 108, bytes
      // 250, 255 give 1131, and bytes 251, 0 give -108.
      operands.push_back(b <= 250 ? (b - 247) * 256.0 + dict[i + 1] + 108 : -(b - 251) * 256.0 - dict[i + 1] - 108);
      i += 2;
    } else if (b == 28) {
      if (i + 2 >= dict.size()) return std::nullopt;
      operands.push_back(static_cast<int16_t>(load_u16(dict.data() + i + 1)));
      i += 3;
    } else if (b == 29) {
      if (i + 4 >= dict.size()) return std::nullopt;
      operands.push_back(static_cast<int32_t>(load_u32(dict.data() + i + 1)));
      i += 5;
    } else if (b == 30) {
      // A real number, a nibble a character, ending with 0xF.
      std::string text;
      bool ended = false;
      // Bytes 30, 0x0A, 0x5F hold the nibbles 0, A, 5, F and read as "0.5". The loop steps past
      // the byte that holds the end mark, so `i` is already on the next item.
      for (++i; i < dict.size() && !ended; ++i)
        for (const int nibble : {dict[i] >> 4, dict[i] & 0x0F}) {
          // When the end mark is the high nibble, the low one is padding.
          if (ended) break;
          if (nibble <= 9) text += char('0' + nibble);
          else if (nibble == 0xA) text += '.';
          else if (nibble == 0xB) text += 'E';
          else if (nibble == 0xC) text += "E-";
          else if (nibble == 0xE) text += '-';
          else if (nibble == 0xF) ended = true;
          else return std::nullopt;
        }
      if (!ended) return std::nullopt;
      operands.push_back(std::strtod(text.c_str(), nullptr));
    } else if (b <= 21) {
      if (b == 12 && i + 1 >= dict.size()) return std::nullopt;
      out.emplace_back(b == 12 ? 1200 + dict[i + 1] : b, std::move(operands));
      // A moved-from vector has no guaranteed content, so it is cleared before it collects the
      // next operands.
      operands.clear();
      i += b == 12 ? 2 : 1;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Returns the operands of the first entry with this operator, or null when there is none. The
// pointer refers into `entries` and is valid as long as that list is neither changed nor
// destroyed.
const std::vector<double>* dict_operands(const DictEntries& entries, int op) {
  for (const auto& [o, operands] : entries)
    if (o == op) return &operands;
  return nullptr;
}

// The CharStrings offset (operator 17) of a Top DICT, when it has one.
std::optional<uint64_t> charstrings_offset(ByteView dict) {
  const auto entries = dict_entries(dict);
  const std::vector<double>* operands = entries ? dict_operands(*entries, 17) : nullptr;
  // A negative value is refused before the cast, because converting it to an unsigned type is
  // undefined.
  if (!operands || operands->empty() || operands->back() < 0) return std::nullopt;
  return static_cast<uint64_t>(operands->back());
}

// The Top DICT of a CFF or CFF2 table, or the name of the first structure on
// the way to it that does not read.
struct TopDict {
  std::optional<ByteView> dict;
  std::string_view damaged;
};

// In CFF2 the Top DICT follows the header directly, with its length at byte 3. In CFF the Name
// INDEX comes first, then an INDEX of Top DICTs, of which the first is taken.
TopDict cff_top_dict(ByteView cff, bool cff2) {
  if (cff.size() < (cff2 ? 5u : 4u)) return {std::nullopt, "header"};
  const uint8_t header_size = cff[2];
  if (cff2) {
    const uint16_t length = load_u16(cff.data() + 3);
    if (!range_inside(header_size, length, cff.size())) return {std::nullopt, "Top DICT"};
    return {cff.subspan(header_size, length), {}};
  }
  const auto names = cff_index(cff, header_size, false);
  if (!names) return {std::nullopt, "Name INDEX"};
  const uint64_t at = names->second;
  const auto dicts = cff_index(cff, at, false);
  if (!dicts || dicts->first == 0) return {std::nullopt, "Top DICT INDEX"};
  // cff_index has already checked that this byte and the offsets after it are inside the table,
  // and a count of at least 1 guarantees that offsets 0 and 1 exist.
  const uint8_t off_size = cff[at + 2];
  auto offset = [&](uint32_t k) {
    uint64_t v = 0;
    for (uint8_t b = 0; b < off_size; ++b) v = (v << 8) | cff[at + 3 + uint64_t{k} * off_size + b];
    return v;
  };
  const uint64_t data = at + 3 + (uint64_t{dicts->first} + 1) * off_size - 1;
  const uint64_t start = offset(0), end = offset(1);
  if (start < 1 || end < start || !range_inside(data + start, end - start, cff.size()))
    return {std::nullopt, "Top DICT INDEX"};
  return {cff.subspan(data + start, end - start), {}};
}

// The count of the CharStrings INDEX, or the name of the first structure on
// the way to it that does not read.
struct CffWalk {
  std::optional<uint32_t> count;
  std::string_view damaged;
};

// Follows header, Top DICT and CharStrings INDEX in turn. Exactly one result is meaningful: the
// count, or the name of the structure that stopped the walk.
CffWalk walk_cff_charstrings(ByteView cff, bool cff2) {
  const TopDict top = cff_top_dict(cff, cff2);
  if (!top.dict) return {std::nullopt, top.damaged};
  const auto charstrings = charstrings_offset(*top.dict);
  if (!charstrings) return {std::nullopt, "Top DICT"};
  const auto index = cff_index(cff, *charstrings, cff2);
  if (!index) return {std::nullopt, "CharStrings INDEX"};
  return {index->first, {}};
}

}  // namespace

// The number of glyphs the outline tables themselves hold. glyf is preferred, then CFF, then CFF2;
// none means that there is no such table or that the count cannot be read.
std::optional<uint32_t> outline_glyph_count(std::optional<ByteView> glyf, ByteView loca, ByteView head,
                                            std::optional<ByteView> cff, std::optional<ByteView> cff2) {
  if (glyf) {
    if (head.size() < 54) return std::nullopt;
    const uint64_t entry = load_u16(head.data() + 50) == 1 ? 4 : 2;
    const uint64_t entries = loca.size() / entry;
    // loca has one entry more than there are glyphs, to close the last one: 10 bytes of 16-bit
    // offsets are 5 entries, so 4 glyphs. An empty loca counts as 0.
    return static_cast<uint32_t>(std::min<uint64_t>(entries ? entries - 1 : 0, UINT32_MAX));
  }
  if (cff) return walk_cff_charstrings(*cff, false).count;
  if (cff2) return walk_cff_charstrings(*cff2, true).count;
  return std::nullopt;
}

// Reads the Private DICT that operator 18 of the Top DICT locates by size, then offset. CID-keyed
// fonts keep their Private DICTs elsewhere and so give none here. An operator missing from the
// Private DICT leaves its list empty or its width unset.
std::optional<PostScriptHints> cff_postscript_hints(ByteView cff) {
  const TopDict top = cff_top_dict(cff, false);
  const auto top_entries = top.dict ? dict_entries(*top.dict) : std::nullopt;
  const std::vector<double>* place = top_entries ? dict_operands(*top_entries, 18) : nullptr;
  if (!place || place->size() != 2 || (*place)[0] < 0 || (*place)[1] < 0) return std::nullopt;
  const auto size = static_cast<uint64_t>((*place)[0]), at = static_cast<uint64_t>((*place)[1]);
  if (!range_inside(at, size, cff.size())) return std::nullopt;
  const auto entries = dict_entries(cff.subspan(at, size));
  if (!entries) return std::nullopt;
  PostScriptHints out;
  // Zones and stem snaps are written as differences from the value before.
  auto deltas = [&](int op) {
    std::vector<double> values;
    // Operands -10 10 480 10 become the values -10, 0, 480, 490.
    if (const std::vector<double>* operands = dict_operands(*entries, op))
      for (double d : *operands) values.push_back((values.empty() ? 0 : values.back()) + d);
    return values;
  };
  out.blue_values = deltas(6);
  out.other_blues = deltas(7);
  out.family_blues = deltas(8);
  out.family_other_blues = deltas(9);
  out.stem_snap_h = deltas(1212);
  out.stem_snap_v = deltas(1213);
  if (const std::vector<double>* w = dict_operands(*entries, 10); w && !w->empty()) out.std_hw = w->back();
  if (const std::vector<double>* w = dict_operands(*entries, 11); w && !w->empty()) out.std_vw = w->back();
  return out;
}

std::optional<std::string> damaged_cff_text(std::optional<ByteView> cff, std::optional<ByteView> cff2, Lang lang) {
  if (!cff && !cff2) return std::nullopt;
  const CffWalk walk = cff ? walk_cff_charstrings(*cff, false) : walk_cff_charstrings(*cff2, true);
  if (walk.count) return std::nullopt;
  return fmt::format(fmt::runtime(tr(lang, "table {} endommagée : {} illisible (hors de la table ou mal formé)",
                                             "damaged {} table: unreadable {} (outside the table or malformed)")),
                     cff ? "CFF" : "CFF2", walk.damaged);
}

// The components of one composite glyph. None is returned for a simple or empty glyph, and for a
// composite with any component that cannot be read or expressed as an offset, so the caller never
// gets a partial list.
std::optional<std::vector<ComponentRecord>> composite_records(const GlyfComposites& g, uint32_t glyph_id) {
  const uint64_t entry = g.long_offsets ? 4 : 2;
  const uint64_t entries = g.loca.size() / entry;
  // The end of a glyph is the next loca entry, so entry glyph_id + 1 must exist too.
  if (uint64_t{glyph_id} + 1 >= entries) return std::nullopt;
  auto offset = [&](uint64_t i) {
    const uint8_t* p = g.loca.data() + i * entry;
    return g.long_offsets ? uint64_t{load_u32(p)} : uint64_t{load_u16(p)} * 2;
  };
  const uint64_t start = offset(glyph_id), end = offset(uint64_t{glyph_id} + 1);
  if (end <= start || end > g.glyf.size() || end - start < 10) return std::nullopt;
  ByteReader r{g.glyf.subspan(start, end - start), 0};
  int16_t contours = 0;
  if (!r.i16(contours) || contours >= 0) return std::nullopt;
  // Skips the bounding box: the glyph header is 10 bytes, the contour count and four coordinates.
  r.pos = 10;
  std::vector<ComponentRecord> records;
  uint16_t flags = 0;
  do {
    uint16_t glyph = 0;
    if (!r.u16(flags) || !r.u16(glyph)) return std::nullopt;
    ComponentRecord rec;
    rec.glyph_id = glyph;
    ByteView args;
    // Two 16-bit values when bit 0x0001 is set, otherwise two signed bytes.
    if (!r.take((flags & 0x0001) ? 4 : 2, args)) return std::nullopt;
    if (!(flags & 0x0002) || glyph >= g.num_glyphs) return std::nullopt;  // placed by matching points
    if (flags & 0x0001) {
      rec.dx = static_cast<int16_t>(load_u16(args.data()));
      rec.dy = static_cast<int16_t>(load_u16(args.data() + 2));
    } else {
      rec.dx = static_cast<int8_t>(args[0]);
      rec.dy = static_cast<int8_t>(args[1]);
    }
    ByteView scale;
    if (flags & 0x0008) {
      if (!r.take(2, scale)) return std::nullopt;
      rec.xx = rec.yy = f2dot14(scale.data());
    } else if (flags & 0x0040) {
      if (!r.take(4, scale)) return std::nullopt;
      rec.xx = f2dot14(scale.data());
      rec.yy = f2dot14(scale.data() + 2);
    } else if (flags & 0x0080) {
      if (!r.take(8, scale)) return std::nullopt;
      rec.xx = f2dot14(scale.data());
      // The file gives the 2x2 matrix as x scale, xy, yx, y scale. A point maps to x' = xx*x +
      // yx*y + dx and y' = xy*x + yy*y + dy, the form measured_offsets uses.
      rec.xy = f2dot14(scale.data() + 2);
      rec.yx = f2dot14(scale.data() + 4);
      rec.yy = f2dot14(scale.data() + 6);
    }
    records.push_back(rec);
  } while (flags & 0x0020);
  return records;
}

// Finds where each component really sits in the drawn composite, which can differ from its record:
// in a variable font the offsets move with the axes. `bases` holds the drawing of each component's
// glyph, by record position, at the same location as `composite`. Without a composite drawing the
// recorded offsets are returned.
std::vector<std::pair<double, double>> measured_offsets(const std::vector<ComponentRecord>& records,
                                                        const std::optional<Path>& composite,
                                                        const std::vector<const Path*>& bases) {
  std::vector<std::pair<double, double>> offsets;
  offsets.reserve(records.size());
  for (const ComponentRecord& rec : records) offsets.emplace_back(rec.dx, rec.dy);
  if (!composite) return offsets;
  const auto& commands = composite->elements;
  // Position in the composite's commands, which are the commands of the bases one after another.
  size_t i = 0;
  for (size_t k = 0; k < records.size(); ++k) {
    const Path* base = k < bases.size() ? bases[k] : nullptr;
    if (!base || base->empty()) continue;
    const ComponentRecord& rec = records[k];
    if (i < commands.size() && commands[i].verb == PathVerb::Move && base->elements[0].verb == PathVerb::Move) {
      const Point c = commands[i].p1, b = base->elements[0].p1;
      // The offset is what remains after the component's matrix is applied to the base's first
      // point. With no scaling, a base starting at (50,0) that appears at (350,120) has the offset
      // (300,120). It is rounded to whole units.
      offsets[k] = {std::round(c.x - (rec.xx * b.x + rec.yx * b.y)), std::round(c.y - (rec.xy * b.x + rec.yy * b.y))};
    }
    i += base->elements.size();
  }
  // The bases do not account for all the commands exactly, so the positions used above may belong
  // to another component; all measured offsets are dropped for the recorded ones.
  if (i != commands.size()) {
    for (size_t k = 0; k < records.size(); ++k) offsets[k] = {records[k].dx, records[k].dy};
  }
  return offsets;
}

// `offsets` must have at least one pair per record. A glyph id without a name gives a component
// with an empty base, so the result keeps one component per record, in order.
std::vector<Component> build_components(const std::vector<ComponentRecord>& records,
                                        const std::vector<std::pair<double, double>>& offsets,
                                        const std::vector<std::string>& names) {
  std::vector<Component> out;
  out.reserve(records.size());
  for (size_t k = 0; k < records.size(); ++k) {
    const ComponentRecord& r = records[k];
    Component c;
    c.base = r.glyph_id < names.size() ? names[r.glyph_id] : std::string();
    c.xform = {r.xx, r.xy, r.yx, r.yy, offsets[k].first, offsets[k].second};
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace quillora
