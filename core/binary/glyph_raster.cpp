#include "core/binary/glyph_raster.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/binary/freetype_face.h"
#include "core/common/text.h"
#include "core/outline/rasterize.h"

namespace quillora {

namespace {

// Clamped into [lo, hi] with a value that is not a number taken as lo, so that
// the conversion to a pixel count is always defined.
double clamp_size(double v, double lo, double hi) { return v >= lo ? std::min(v, hi) : lo; }

// A glyph as loaded at the size: its outline in pixels from the origin (y
// upwards) and, when hinted, the advance the hinting gives.
struct LoadedGlyph {
  bool loaded = false;
  Path outline;
  double hinted_advance = 0;
};

}  // namespace

RasterLayout raster_layout(double ppem, double ascent) {
  RasterLayout l;
  l.ppem = std::clamp(ppem, 4.0, 96.0);
  l.margin = std::ceil(l.ppem);
  l.first_baseline = l.margin + std::ceil(ascent);
  l.line_height = std::max(std::round(1.3 * l.ppem), l.margin + 2);
  return l;
}

Result<TextRaster> render_glyph_raster(ByteView font, const std::vector<std::vector<ShapedGlyph>>& lines,
                                       const std::vector<bool>& right_align, float pixel_size,
                                       const std::vector<AxisSetting>& location, float letter_spacing,
                                       bool hinted, Lang lang, RasterLimits limits) {
  auto opened = FreeTypeFace::open(font, lang);
  if (!opened) return fail(opened.error());
  if (!std::isfinite(pixel_size) || !std::isfinite(letter_spacing)) {
    return fail(std::string(tr(lang, "taille de pixel ou approche non finie", "pixel size or letter spacing not finite")));
  }
  FT_Face face = opened->face();
  set_face_location(opened->library(), face, location);
  const double ppem = std::clamp(static_cast<double>(pixel_size), 4.0, 96.0);
  if (!FT_IS_SCALABLE(face) || FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72) != 0) {
    return fail(freetype_error_text(FT_Err_Invalid_Pixel_Size, lang));
  }
  const double ascent = face->size->metrics.ascender / 64.0, descent = face->size->metrics.descender / 64.0;
  const double upem = face->units_per_EM ? face->units_per_EM : 1;
  const double scale = ppem / upem;
  const RasterLayout layout = raster_layout(ppem, ascent);
  const double m = layout.margin;

  // Hinting follows the font's own instructions or hints, never the autohinter;
  // either way the outline is drawn at the size.
  const FT_Int32 load_flags = FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM |
                              (hinted ? FT_LOAD_NO_AUTOHINT | FT_LOAD_TARGET_NORMAL : FT_LOAD_NO_HINTING);
  std::unordered_map<uint32_t, LoadedGlyph> glyphs;
  auto glyph = [&](uint32_t id) -> const LoadedGlyph& {
    auto [it, added] = glyphs.try_emplace(id);
    if (!added) return it->second;
    LoadedGlyph& g = it->second;
    if (id < static_cast<FT_ULong>(face->num_glyphs) && FT_Load_Glyph(face, id, load_flags) == 0) {
      g.loaded = true;
      g.hinted_advance = face->glyph->advance.x / 64.0;
      if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) freetype_outline_path(face->glyph->outline, g.outline);
    }
    return g;
  };

  // Lines set from the left margin go straight into the path that is filled;
  // a right-aligned one is set apart, moved once the widest line is known,
  // and added after them (the fill does not depend on the order of outlines).
  auto aligned_right = [&](size_t i) { return i < right_align.size() && right_align[i]; };
  size_t elements = 0;
  for (const std::vector<ShapedGlyph>& line : lines) {
    for (const ShapedGlyph& sg : line) elements += glyph(sg.glyph_id).outline.elements.size();
  }
  Path all;
  all.elements.reserve(elements);
  std::vector<Path> paths(lines.size());
  std::vector<double> widths(lines.size());
  double widest = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    Path& into = aligned_right(i) ? paths[i] : all;
    const double baseline = layout.first_baseline + static_cast<double>(i) * layout.line_height;
    double pen = m;
    for (const ShapedGlyph& sg : lines[i]) {
      double gx = pen + scale * sg.x_offset, gy = baseline - scale * sg.y_offset;
      if (hinted) {
        gx = std::round(gx);
        gy = std::round(gy);
      }
      const LoadedGlyph& g = glyph(sg.glyph_id);
      append_path(into, g.outline, Affine{1, 0, 0, -1, gx, gy});
      double advance = scale * sg.x_advance;
      if (hinted) advance = std::round(g.loaded ? g.hinted_advance : advance);
      pen += scale * letter_spacing + advance;
    }
    widths[i] = pen;
    widest = i == 0 ? pen : std::max(widest, pen);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!aligned_right(i)) continue;
    const double shift = std::round(widest - widths[i]);
    if (shift != 0 && std::isfinite(shift)) transform_path(paths[i], translation(shift, 0));
    append_path(all, paths[i]);
  }

  TextRaster raster;
  const double rows = lines.empty() ? 0 : layout.line_height * static_cast<double>(lines.size() - 1);
  const double max_width = static_cast<double>(std::max<uint64_t>(limits.width, 1));
  const double max_height = static_cast<double>(std::max<uint64_t>(limits.height, 1));
  raster.width = static_cast<uint64_t>(clamp_size(std::ceil(m + widest), 1, max_width));
  raster.height =
      static_cast<uint64_t>(clamp_size(std::ceil(std::ceil(ascent) + 2 * m - std::floor(descent) + rows), 1, max_height));
  raster.coverage = rasterize_path(all, 1, raster.width, raster.height);
  return raster;
}

}  // namespace quillora
