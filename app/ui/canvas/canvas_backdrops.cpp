/*
 * Paints the items of a board, and behind a glyph its background image, scan piece and ghost. Both
 * painters turn y-up drawing units into y-down screen points through the frame's view, and later
 * calls cover earlier ones, so the order of painting is the stacking order. Textures, fills and
 * ghosts are requested through caches held by the paint context, and an item whose resource cannot
 * be had is skipped while the rest is still painted.
 */
#include "app/ui/canvas/canvas_backdrops.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "app/ui/ghost_fill.h"
#include "core/glyphdata/licence.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "app/shell/lang_text.h"

namespace quillora {
namespace {

using ui::Point2;

// A null reference counts as not commercial. The result drops the licence label from the caption
// and adds the warning over the ghost.
bool commercial(const ReferenceProfile* reference) {
  return reference && std::holds_alternative<CommercialLicence>(reference_licence_kind(*reference));
}

// Greedy word wrap at `width` points.
std::vector<std::string> wrapped(std::string_view text, ui::FontId font, float width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find(' ', i);
    if (j == std::string_view::npos) j = text.size();
    const std::string word(text.substr(i, j - i));
    const std::string longer = line.empty() ? word : line + " " + word;
    // The test for an empty line lets a word wider than the limit stand alone instead of pushing
    // an empty line before it. If five letters fit, "aa bb cc" becomes "aa bb" and "cc".
    if (!line.empty() && ui::measure_text(font, longer).x > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    i = j + 1;
  }
  // Empty text still gives one empty line, so a block has a height of at least one line.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// Lines painted upwards from `bottom`; returns the top of the block.
float paint_block(ui::CanvasPainter& p, const std::vector<std::string>& lines, float left, float bottom,
                  ui::FontId font, ui::Rgba colour) {
  // One line height serves the whole block: three lines of 12 points with a bottom at 100 start at
  // 64. The caller can stack another block on the returned top.
  const float h = ui::measure_text(font, "M").y;
  float top = bottom - h * float(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    p.text({left, top + h * float(i)}, ui::TextAnchor::LeftTop, font, colour, lines[i]);
  return top;
}

void paint_picture(const PaintContext& c, const CanvasView& v, ui::CanvasPainter& p, const ScanImage& image,
                   const std::string& key, const std::string& name, bool scan, const std::optional<Affine>& then,
                   uint8_t alpha) {
  const auto texture = ui::cached_texture(*c.textures, c.uploader, key, name, image.png, [&]() -> std::optional<GreyImage> {
    if (scan) return decode_scan_image(image);
    auto decoded = decode_image(image.png, Lang::Fr);  // the message is not shown
    // The corners are computed from the recorded size, so an image that decodes to other
    // dimensions would be stretched; it is rejected instead.
    if (!decoded || decoded->width != image.w || decoded->height != image.h) return std::nullopt;
    return std::move(*decoded);
  });
  if (!texture) return;
  const auto q = picture_corners(image, then);
  std::array<Point2, 4> s;
  // Each corner is mapped by itself, which keeps rotated or skewed pictures right.
  for (int i = 0; i < 4; ++i) s[i] = v.to_screen(q[i].x, q[i].y);
  p.image(*texture, s, {255, 255, 255, alpha});
}

}  // namespace

std::array<Point, 4> picture_corners(const ScanImage& image, const std::optional<Affine>& then) {
  const double w = double(image.w) * image.scale, h = double(image.h) * image.scale;
  // The image's y is its top edge and the picture hangs down from it, with corners clockwise from
  // the top left. At (10, 700), 200 by 100 pixels and scale 2 give (10, 700), (410, 700), (410,
  // 500) and (10, 500).
  std::array<Point, 4> q = {Point{image.x, image.y}, Point{image.x + w, image.y}, Point{image.x + w, image.y - h},
                            Point{image.x, image.y - h}};
  for (Point& p : q) {
    // The image's own transform comes first and the extra one second; swapping them would
    // generally move the picture.
    if (image.xform) p = apply(*image.xform, p);
    if (then) p = apply(*then, p);
  }
  return q;
}

std::string ghost_caption(Lang lang, const Ghost& ghost, const ReferenceProfile* reference) {
  const GhostSource& src = ghost.proposal.source;
  std::string source;
  if (reference && src.kind == GhostSource::Kind::Reference) {
    source = fmt::format("{}, {} {}", reference->family, tr(lang, "graisse", "weight"), std::lround(src.weight));
    if (!commercial(reference)) source += " · " + font_licence_label(*reference, lang);
  } else {
    source = describe_ghost_source(lang, src);
  }
  return fmt::format("{}{} {} · {} {}", tr(lang, "fantôme", "ghost"), tr(lang, "\u00A0:", ":"), source,
                     tr(lang, "chasse", "width"), std::llround(ghost.proposal.layer.width));
}

void paint_board_items(const PaintContext& c, const CanvasFrame& f, const Board& board, ui::CanvasPainter& p) {
  const CanvasView& v = f.view;
  const float s = v.zoom;
  const Point2 o = v.origin;
  // Board y grows upwards and screen y downwards, hence the minus: at zoom 2 with the origin at
  // (100, 300), the point (10, 20) lands at (120, 260).
  auto at = [&](double x, double y) { return Point2{o.x + s * float(x), o.y - s * float(y)}; };
  p.line({o.x - 8, o.y}, {o.x + 8, o.y}, {1, c.palette.metric_line});
  // The floor on the zoom avoids a division by zero. An area of 1200 by 800 at zoom 2 gives 1000
  // units each way, more than its diagonal of about 721.
  p.line({o.x, o.y - 8}, {o.x, o.y + 8}, {1, c.palette.metric_line});
  // The width plus the height of the area in board units: guides cross it whole.
  const double extent = (f.area.width() + f.area.height()) / std::max(double(s), 1e-9);
  constexpr double kPiBoard = 3.14159265358979323846;
  for (std::size_t i = 0; i < board.items.size(); ++i) {
    const BoardItem& item = board.items[i];
    if (const auto* g = std::get_if<Guide>(&item)) {
      const double a = g->angle * kPiBoard / 180, dx = std::cos(a) * extent, dy = std::sin(a) * extent;
      p.line(at(g->x - dx, g->y - dy), at(g->x + dx, g->y + dy), {1, ui::Rgba{0x4A, 0xC8, 0xDE, 255}});
    } else if (const auto* d = std::get_if<Drawing>(&item)) {
      // The closed contours, the skeletons inked first when the drawing has a brush; apart the open ones.
      Path closed, open;
      for (const Contour& ct : d->layer.contours) append_contour_path(ct, ct.closed ? closed : open);
      // With a brush, the inked outline replaces the closed path instead of adding to it. The open
      // contours collected above are still stroked.
      if (d->layer.ink) closed = layer_outline_path(d->layer);
      p.fill_path(closed, o.x, o.y, s, c.palette.text_muted);
      p.stroke_path(open, o.x, o.y, s, {1, c.palette.text_muted});
    } else if (const auto* pic = std::get_if<Picture>(&item)) {
      if (!c.textures) continue;
      const std::string key = "board-image-" + std::to_string(i);
      const ScanImage& im = pic->image;
      const auto texture =
          ui::cached_texture(*c.textures, c.uploader, key, key, im.png, [&] { return decode_scan_image(im); });
      if (!texture) continue;
      // Clamping leaves NaN as it is, and converting NaN to a byte is undefined, so an opacity
      // that is not finite becomes 0. An opacity of 0.5 gives floor(127.5) = 127.
      const double opacity = std::isfinite(pic->opacity) ? std::clamp(pic->opacity, 0.0, 1.0) : 0.0;
      const Point2 tl = at(im.x, im.y), br = at(im.x + double(im.w) * im.scale, im.y - double(im.h) * im.scale);
      p.image(*texture, {tl, Point2{br.x, tl.y}, br, Point2{tl.x, br.y}},
              {255, 255, 255, uint8_t(std::floor(opacity * 255))});
    } else if (const auto* st = std::get_if<Staff>(&item)) {
      const char* labels[] = {"desc", "base", "x", "cap", "asc"};
      // Labels and heights are parallel arrays, so they must keep the same order. Heights count
      // from the staff's baseline: an x-height of 500 on a staff at y = 100 draws its line at 600.
      const double heights[] = {st->descender, 0, st->x_height, st->cap_height, st->ascender};
      for (int k = 0; k < 5; ++k) {
        const Point2 a = at(st->x, st->y + heights[k]), b = at(st->x + st->width, st->y + heights[k]);
        p.line(a, b, {1, c.palette.dim_line});
        // Labels are dropped at small zooms, where the lines crowd together: at 0.08 a gap of 100
        // units is only 8 points.
        if (s > 0.08f)
          p.text({a.x - 4, a.y}, ui::TextAnchor::RightCentre, ui::monospace(10), c.palette.text_faint, labels[k]);
      }
    } else if (const auto* copy = std::get_if<GlyphCopy>(&item)) {
      // A copy refers to its glyph by name, so one whose glyph is not in the font is skipped.
      const auto index = glyph_index(c.font, copy->glyph);
      if (!index) continue;
      const bool has_master = std::any_of(c.font.masters.begin(), c.font.masters.end(),
                                          [&](const Master& m) { return m.id == copy->master; });
      const Point2 q = at(copy->x, copy->y);
      // A copy whose master is not in the font falls back to the current master. The copy's own
      // scale multiplies the zoom.
      if (auto fill = cached_glyph_fill(c.meshes, c.font, c.generation, *index,
                                        has_master ? copy->master : c.current_master))
        p.mesh(*fill, q.x, q.y, s * float(copy->scale), c.palette.text_muted);
    }
  }
}

void paint_backdrops(const PaintContext& c, const CanvasFrame& f, const Layer& layer, std::size_t glyph,
                     ui::CanvasPainter& p) {
  const CanvasView& v = f.view;
  // The glyph index is used without a check, so the caller must pass one that is valid for this
  // font.
  const std::string& name = c.font.glyphs[glyph]->name;
  // 1. The layer's background image, 2. the scan piece over it.
  if (c.textures) {
    // The "#image" suffix keeps this texture's key apart from the scan's, which uses the bare
    // glyph name.
    if (layer.image && c.settings.show_background)
      paint_picture(c, v, p, *layer.image, name + "#image", "image-" + name + "#image", false, std::nullopt, 110);
    if (c.settings.show_scan) {
      const auto scan = std::find_if(c.font.scans.begin(), c.font.scans.end(), [&](const ScanGlyph& s) { return s.name == name; });
      if (scan != c.font.scans.end() && scan->image)
        paint_picture(c, v, p, *scan->image, name, "scan-" + name, true, layer.scan_xform, 70);
    }
  }
  // 3. The ghost.
  if (!c.ghosts || c.editor.board_drawing || !c.settings.show_ghost) return;
  // A glyph built only of components counts as drawn too. Drawn glyphs show the ghost only with
  // ghost_always, while undrawn ones need just show_ghost.
  const bool drawn = !layer.contours.empty() || !layer.components.empty();
  if (drawn && !c.settings.ghost_always) return;
  const auto ghost = glyph_ghost(*c.ghosts, c.font, c.generation, c.current_master, glyph, c.reference, drawn);
  if (!ghost) return;
  const Point2 o = v.to_screen(0, 0);
  p.mesh(ghost->fill, o.x, o.y, v.zoom, ui::faded(c.palette.text_strong, 0.08f));
  p.stroke_path(ghost->outline, o.x, o.y, v.zoom, {1, c.palette.text_faint});
  const ui::FontId mono = ui::monospace(10);
  // The caption may run from the origin to 12 points before the right edge, but never gets less
  // than 120. With the edge at 1000, an origin at 400 gives 588 and one at 950 gives 120 instead
  // of 38.
  const float wrap = std::max(120.0f, f.area.max.x - o.x - 12);
  float bottom = v.to_screen(0, f.metrics.ascender).y - 10;
  // A smaller screen y is higher up, so the minimum lifts the caption clear of the highest anchor.
  // An ascender at 200 gives 190, and an anchor at 180 moves that to 154.
  for (const Anchor& a : layer.anchors) bottom = std::min(bottom, v.to_screen(0, a.y).y - 26);
  const float top = paint_block(p, wrapped(ghost_caption(c.lang, *ghost, c.reference), mono, wrap), o.x, bottom, mono,
                                c.palette.text_muted);
  // The warning is stacked 2 points above the caption, so it needs the top returned by the first
  // block.
  if (commercial(c.reference))
    paint_block(p,
                wrapped(tr(c.lang, "licence commerciale\u00A0: redessinez, n’adoptez pas ce fantôme tel quel",
                           "commercial licence: redraw, do not adopt this ghost as is"),
                        mono, wrap),
                o.x, top - 2, mono, c.palette.warning);
}

}  // namespace quillora
