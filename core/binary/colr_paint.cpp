/*
 * Turns a colour glyph into a flat list of fills, then into coloured outlines.
 * color_glyph_outlines calls walk_color_glyph, which runs PaintWalk over a version 1 paint graph
 * or falls back to version 0 layers; it then loads the clip glyphs' outlines in one batch and
 * resolves each fill against palette 0. PaintWalk recurses with a current transform and a stack of
 * clips, and its leaves append fills in the order they are visited, which is painting order. A
 * failed read inside the graph refuses the whole glyph, so callers do not get a partial list.
 */
#include "core/binary/colr_paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "core/binary/colr.h"
#include "core/binary/sfnt.h"

namespace quillora {

namespace {

// m applied around the centre (cx, cy).
Affine around(const Affine& m, double cx, double cy) {
  // compose applies its second argument first: the centre moves to the origin, m acts, and the
  // centre moves back. Scaling by 2 around cx = 100 takes x = 150 to 50, 100, then 200. A centre
  // of (0, 0) gives m itself.
  return compose(compose(translation(cx, cy), m), translation(-cx, -cy));
}

// COLR version 1 header fields this walk uses.
constexpr size_t kColrV1HeaderSize = 34;

class PaintWalk {
 public:
  // Reads up to byte 21 without a check, so the table must hold the version 1 header;
  // walk_color_glyph makes sure of that first.
  PaintWalk(ByteView colr, ColorWalkLimits limits) : t_(colr), limits_(limits) {
    base_list_ = load_u32(t_.data() + 14);
    layer_list_ = load_u32(t_.data() + 18);
  }

  // The offset of a glyph's root paint in the table, found in the sorted BaseGlyphList.
  std::optional<uint64_t> root_paint(uint16_t glyph_id) const {
    if (base_list_ == 0 || !range_inside(base_list_, 4, t_.size())) return std::nullopt;
    const uint32_t count = load_u32(t_.data() + base_list_);
    if (!range_inside(base_list_ + 4, 6 * uint64_t{count}, t_.size())) return std::nullopt;
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      const uint8_t* r = t_.data() + base_list_ + 4 + 6 * uint64_t{mid};
      const uint16_t id = load_u16(r);
      if (id < glyph_id) lo = mid + 1;
      else if (id > glyph_id) hi = mid;
      else return base_list_ + load_u32(r + 2);
    }
    return std::nullopt;
  }

  bool glyph(uint16_t glyph_id, int depth) {
    // Holds only the glyphs the walk is inside of, so one glyph may be drawn twice side by side,
    // while A → B → A is refused. The transform and clips in force carry over into the glyph.
    if (active_glyphs_.count(glyph_id)) return false;
    auto root = root_paint(glyph_id);
    if (!root) return false;
    active_glyphs_.insert(glyph_id);
    const bool ok = paint(*root, depth + 1);
    active_glyphs_.erase(glyph_id);
    return ok;
  }

  std::vector<ColorFill> take() { return std::move(fills_); }

 private:
  // The transform is the one in force when the clip was pushed. Transforms met further down,
  // between the PaintGlyph and its fill, do not move the outline.
  struct Clip {
    uint16_t glyph_id;
    Affine transform;
  };

  // Checked field reads at `at` + `field` inside the table.
  bool u8(uint64_t at, uint8_t& v) const {
    if (!range_inside(at, 1, t_.size())) return false;
    v = t_[at];
    return true;
  }
  bool u16(uint64_t at, uint16_t& v) const {
    if (!range_inside(at, 2, t_.size())) return false;
    v = load_u16(t_.data() + at);
    return true;
  }
  bool i16(uint64_t at, double& v) const {
    uint16_t u;
    if (!u16(at, u)) return false;
    v = static_cast<int16_t>(u);
    return true;
  }
  bool f2dot14(uint64_t at, double& v) const {
    if (!i16(at, v)) return false;
    // Signed with 14 fractional bits: 0x4000 gives 1.0 and 0xC000 gives -1.0.
    v /= 16384.0;
    return true;
  }
  bool fixed(uint64_t at, double& v) const {
    if (!range_inside(at, 4, t_.size())) return false;
    v = static_cast<int32_t>(load_u32(t_.data() + at)) / 65536.0;
    return true;
  }
  bool u32(uint64_t at, uint32_t& v) const {
    if (!range_inside(at, 4, t_.size())) return false;
    v = load_u32(t_.data() + at);
    return true;
  }
  // A child table at a 24-bit offset from the paint at `base`; offset 0 means none.
  bool child(uint64_t base, uint64_t field, uint64_t& out) const {
    if (!range_inside(base + field, 3, t_.size())) return false;
    const uint8_t* p = t_.data() + base + field;
    // Big-endian, so the bytes 00 01 2C give 300. The target itself is not range checked here; the
    // reads made at it are.
    const uint32_t offset = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    if (offset == 0) return false;
    out = base + offset;
    return true;
  }

  bool paint(uint64_t at, int depth) {
    // active_paints_ stops only cycles. Paints shared between branches are walked and counted
    // again each time, so a small table whose every level uses the next one twice would reach 2^14
    // = 16384 visits in 14 levels; max_paints cuts that off.
    if (depth > limits_.max_depth || ++visited_ > limits_.max_paints) return false;
    if (active_paints_.count(at)) return false;
    uint8_t format;
    if (!u8(at, format)) return false;
    active_paints_.insert(at);
    const bool ok = paint_body(at, format, depth);
    active_paints_.erase(at);
    return ok;
  }

  // Every transform format keeps its child offset at byte 1, so they all end here. The new matrix
  // acts before the outer ones: inside a translation by 10, a scale by 2 takes x = 5 to 10, then
  // 20. The saved copy is put back so that sibling paints start from the parent's transform.
  bool transformed(uint64_t at, const Affine& m, int depth) {
    uint64_t next;
    if (!child(at, 1, next)) return false;
    const Affine saved = transform_;
    transform_ = compose(transform_, m);
    const bool ok = paint(next, depth + 1);
    transform_ = saved;
    return ok;
  }

  void fill(uint16_t palette_index, double alpha) {
    if (clips_.empty()) return;  // nothing to fill
    const Clip& clip = clips_.back();
    // A 2.14 alpha can run from -2 to almost 2, hence the clamp.
    fills_.push_back({clip.glyph_id, clip.transform, palette_index, std::clamp(alpha, 0.0, 1.0)});
  }

  // A gradient fills with the colour of its first stop, none without stops.
  bool gradient(uint64_t at) {
    uint64_t line;
    uint16_t stops, index;
    double alpha;
    // A colour line is an extend byte, a 16-bit stop count, then the stops from byte 3. A stop
    // opens with its 16-bit position, which puts the first palette index at 5 and alpha at 7;
    // variable stops add their index after these, so the same reads serve both.
    if (!child(at, 1, line) || !u16(line + 1, stops)) return false;
    if (stops == 0) return true;
    if (!u16(line + 5, index) || !f2dot14(line + 7, alpha)) return false;
    fill(index, alpha);
    return true;
  }

  bool paint_body(uint64_t at, uint8_t format, int depth) {
    // Variable formats (the odd numbers from 3 to 31 but 11, PaintColrGlyph)
    // share the layout of the format before them, with variation indices
    // after it; the default instance is drawn.
    const bool variable = format >= 3 && format <= 31 && format % 2 == 1 && format != 11;
    const uint8_t base_format = variable ? format - 1 : format;
    double a = 0, b = 0, cx = 0, cy = 0;
    switch (base_format) {
      case 1: {  // PaintColrLayers
        uint8_t count;
        uint32_t first, total;
        if (!u8(at + 1, count) || !u32(at + 2, first) || layer_list_ == 0 || !u32(layer_list_, total)) return false;
        // Added in 64 bits: in 32, first 0xFFFFFFFF with count 1 would wrap to 0 and pass.
        if (uint64_t{first} + count > total) return false;
        for (uint32_t i = 0; i < count; ++i) {
          uint32_t offset;
          // Layer offsets count from the start of the LayerList. The layers are walked from the
          // bottom one up.
          if (!u32(layer_list_ + 4 + 4 * (uint64_t{first} + i), offset) || offset == 0) return false;
          if (!paint(layer_list_ + offset, depth + 1)) return false;
        }
        return true;
      }
      case 2: {  // PaintSolid
        uint16_t index;
        if (!u16(at + 1, index) || !f2dot14(at + 3, a)) return false;
        fill(index, a);
        return true;
      }
      case 4:  // PaintLinearGradient
      case 6:  // PaintRadialGradient
      case 8:  // PaintSweepGradient
        return gradient(at);
      case 10: {  // PaintGlyph
        uint64_t next;
        uint16_t id;
        if (!child(at, 1, next) || !u16(at + 4, id)) return false;
        // Pushed before the child is walked, as the fills below take their outline from the back
        // of the stack.
        clips_.push_back({id, transform_});
        const bool ok = paint(next, depth + 1);
        clips_.pop_back();
        return ok;
      }
      case 11: {  // PaintColrGlyph
        uint16_t id;
        // An id without a root paint refuses the whole walk; version 0 layers are not tried for
        // it.
        return u16(at + 1, id) && glyph(id, depth);
      }
      case 12: {  // PaintTransform, an Affine2x3 of 16.16 values
        uint64_t m;
        double v[6];  // the format names them xx, yx, xy, yy, dx, dy, with x' = xx·x + xy·y + dx
        if (!child(at, 4, m)) return false;
        for (int i = 0; i < 6; ++i) {
          if (!fixed(m + 4 * i, v[i])) return false;
        }
        // Affine also holds the part of x that goes into y' second, so the six values pass in file
        // order.
        return transformed(at, {v[0], v[1], v[2], v[3], v[4], v[5]}, depth);
      }
      case 14:  // PaintTranslate
        if (!i16(at + 4, a) || !i16(at + 6, b)) return false;
        return transformed(at, {1, 0, 0, 1, a, b}, depth);
      case 16:  // PaintScale
      case 18:  // PaintScaleAroundCenter
        if (!f2dot14(at + 4, a) || !f2dot14(at + 6, b)) return false;
        // The plain format leaves the centre at (0, 0).
        if (base_format == 18 && (!i16(at + 8, cx) || !i16(at + 10, cy))) return false;
        return transformed(at, around({a, 0, 0, b, 0, 0}, cx, cy), depth);
      case 20:  // PaintScaleUniform
      case 22:  // PaintScaleUniformAroundCenter
        if (!f2dot14(at + 4, a)) return false;
        // One scale value instead of two, so the centre sits two bytes earlier than in format 18.
        if (base_format == 22 && (!i16(at + 6, cx) || !i16(at + 8, cy))) return false;
        return transformed(at, around({a, 0, 0, a, 0, 0}, cx, cy), depth);
      case 24:  // PaintRotate
      case 26: {  // PaintRotateAroundCenter; angles are half turns, counter-clockwise
        if (!f2dot14(at + 4, a)) return false;
        if (base_format == 26 && (!i16(at + 6, cx) || !i16(at + 8, cy))) return false;
        // A stored 0.5 is 90 degrees and takes (1, 0) to (0, 1).
        const double r = a * std::numbers::pi;
        return transformed(at, around({std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0}, cx, cy), depth);
      }
      case 28:  // PaintSkew
      case 30: {  // PaintSkewAroundCenter
        if (!f2dot14(at + 4, a) || !f2dot14(at + 6, b)) return false;
        if (base_format == 30 && (!i16(at + 8, cx) || !i16(at + 10, cy))) return false;
        const double x = a * std::numbers::pi, y = b * std::numbers::pi;
        // The x angle enters negated, so positive angles lean counter-clockwise: 0.25, or 45
        // degrees, takes (0, 100) to (-100, 100).
        return transformed(at, around({1, std::tan(y), -std::tan(x), 1, 0, 0}, cx, cy), depth);
      }
      case 32: {  // PaintComposite: the backdrop is painted first, the source over it
        uint64_t source, backdrop;
        if (!child(at, 1, source) || !child(at, 5, backdrop)) return false;
        return paint(backdrop, depth + 1) && paint(source, depth + 1);
      }
      default:
        return false;
    }
  }

  ByteView t_;
  ColorWalkLimits limits_;
  uint64_t base_list_ = 0, layer_list_ = 0;
  // Counts over the whole walk, glyphs reached through PaintColrGlyph included.
  int visited_ = 0;
  Affine transform_{1, 0, 0, 1, 0, 0};
  std::vector<Clip> clips_;
  std::set<uint64_t> active_paints_;
  std::set<uint16_t> active_glyphs_;
  std::vector<ColorFill> fills_;
};

}  // namespace

std::optional<std::vector<ColorFill>> walk_color_glyph(ByteView font, uint16_t glyph_id, ColorWalkLimits limits) {
  auto colr = find_sfnt_table(font, make_tag("COLR"));
  if (!colr || colr->size() <= 13) return std::nullopt;
  // A version 1 paint graph first, else the version 0 layers.
  if (load_u16(colr->data()) >= 1 && colr->size() >= kColrV1HeaderSize) {
    PaintWalk walk(*colr, limits);
    // Only a glyph missing from the BaseGlyphList goes on to the version 0 layers. One that has a
    // root paint but fails its walk gives nothing.
    if (walk.root_paint(glyph_id)) {
      if (!walk.glyph(glyph_id, 0)) return std::nullopt;
      return walk.take();
    }
  }
  auto layers = read_colr_table_layers(*colr, glyph_id);
  if (!layers) return std::nullopt;
  std::vector<ColorFill> fills;
  for (const ColrLayer& l : *layers) fills.push_back({l.glyph_id, {1, 0, 0, 1, 0, 0}, l.palette_index, 1});
  return fills;
}

CpalPalette read_cpal_paint_palette(ByteView cpal) {
  if (cpal.size() < 14) return {};
  const uint16_t entries = load_u16(cpal.data() + 2);
  const uint16_t records = load_u16(cpal.data() + 6);
  // read_cpal_palette checks the table's bytes but not numColorRecords, so that is done here: 4
  // entries from record 6 need at least 10 records.
  if (entries == 0 || uint32_t{load_u16(cpal.data() + 12)} + entries > records) return {};
  return read_cpal_palette(cpal, 0).value_or(CpalPalette{});
}

std::optional<CpalColor> fill_color(const ColorFill& fill, const CpalPalette& palette) {
  if (fill.palette_index == kTextColorEntry) return std::nullopt;
  CpalColor c = fill.palette_index < palette.size() ? palette[fill.palette_index] : CpalColor{0, 0, 0, 255};
  // Alpha 200 under a fill alpha of 0.5 becomes 100.
  const double a = std::round(c.alpha * std::clamp(fill.alpha, 0.0, 1.0));
  c.alpha = static_cast<uint8_t>(std::clamp(a, 0.0, 255.0));
  return c;
}

std::optional<std::vector<ColorOutline>> color_glyph_outlines(ByteView font, uint16_t glyph_id,
                                                              const std::vector<AxisSetting>& location) {
  auto fills = walk_color_glyph(font, glyph_id);
  if (!fills) return std::nullopt;
  auto cpal = find_sfnt_table(font, make_tag("CPAL"));
  const CpalPalette palette = cpal ? read_cpal_paint_palette(*cpal) : CpalPalette{};
  // Each glyph is loaded once, however many fills clip to it.
  std::vector<uint32_t> ids;
  ids.reserve(fills->size());
  for (const ColorFill& f : *fills) ids.push_back(f.glyph_id);
  // Sorted so that each fill can find its path by binary search: fills of glyphs 7, 3, 7 load 3
  // and 7, and both fills of 7 use index 1. A glyph that gives no outline still keeps its place,
  // with an empty path.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  const std::vector<Path> paths = compiled_glyph_paths(font, ids, location);
  std::vector<ColorOutline> out;
  out.reserve(fills->size());
  for (const ColorFill& f : *fills) {
    const size_t at = static_cast<size_t>(std::lower_bound(ids.begin(), ids.end(), f.glyph_id) - ids.begin());
    out.push_back({transformed_path(paths[at], f.transform), fill_color(f, palette)});
  }
  return out;
}

}  // namespace quillora
