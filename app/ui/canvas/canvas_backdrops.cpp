#include "app/ui/canvas/canvas_backdrops.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "glyphdata/licence.h"
#include "model/font.h"

namespace quillora {
namespace {

using ui::Point2;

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
    if (!line.empty() && ui::measure_text(font, longer).x > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    i = j + 1;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// Lines painted upwards from `bottom`; returns the top of the block.
float paint_block(ui::CanvasPainter& p, const std::vector<std::string>& lines, float left, float bottom,
                  ui::FontId font, ui::Rgba colour) {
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
    auto decoded = decode_image(image.png);
    if (!decoded || decoded->width != image.w || decoded->height != image.h) return std::nullopt;
    return std::move(*decoded);
  });
  if (!texture) return;
  const auto q = picture_corners(image, then);
  std::array<Point2, 4> s;
  for (int i = 0; i < 4; ++i) s[i] = v.to_screen(q[i].x, q[i].y);
  p.image(*texture, s, {255, 255, 255, alpha});
}

}  // namespace

std::array<Point, 4> picture_corners(const ScanImage& image, const std::optional<Affine>& then) {
  const double w = double(image.w) * image.scale, h = double(image.h) * image.scale;
  std::array<Point, 4> q = {Point{image.x, image.y}, Point{image.x + w, image.y}, Point{image.x + w, image.y - h},
                            Point{image.x, image.y - h}};
  for (Point& p : q) {
    if (image.xform) p = apply(*image.xform, p);
    if (then) p = apply(*then, p);
  }
  return q;
}

std::string ghost_caption(Lang lang, const Ghost& ghost, const ReferenceProfile* reference) {
  const bool en = lang == Lang::En;
  const GhostSource& src = ghost.proposal.source;
  std::string source;
  if (reference && src.kind == GhostSource::Kind::Reference) {
    source = fmt::format("{}, {} {}", reference->family, en ? "weight" : "graisse", std::lround(src.weight));
    if (!commercial(reference)) source += " · " + font_licence_label(*reference, en);
  } else {
    source = describe_ghost_source(lang, src);
  }
  return fmt::format("{}{} {} · {} {}", en ? "ghost" : "fantôme", en ? ":" : "\u00A0:", source, en ? "width" : "chasse",
                     std::llround(ghost.proposal.layer.width));
}

void paint_backdrops(const PaintContext& c, const CanvasFrame& f, const Layer& layer, std::size_t glyph,
                     ui::CanvasPainter& p) {
  const CanvasView& v = f.view;
  const std::string& name = c.font.glyphs[glyph]->name;
  // 1. The layer's background image, 2. the scan piece over it.
  if (c.textures) {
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
  const bool drawn = !layer.contours.empty() || !layer.components.empty();
  if (drawn && !c.settings.ghost_always) return;
  const auto ghost = glyph_ghost(*c.ghosts, c.font, c.generation, c.current_master, glyph, c.reference, drawn);
  if (!ghost) return;
  const Point2 o = v.to_screen(0, 0);
  p.mesh(ghost->fill, o.x, o.y, v.zoom, ui::faded(c.palette.text_strong, 0.08f));
  p.stroke_path(ghost->outline, o.x, o.y, v.zoom, {1, c.palette.text_faint});
  const ui::FontId mono = ui::monospace(10);
  const float wrap = std::max(120.0f, f.area.max.x - o.x - 12);
  float bottom = v.to_screen(0, f.metrics.ascender).y - 10;
  for (const Anchor& a : layer.anchors) bottom = std::min(bottom, v.to_screen(0, a.y).y - 26);
  const float top = paint_block(p, wrapped(ghost_caption(c.lang, *ghost, c.reference), mono, wrap), o.x, bottom, mono,
                                c.palette.text_muted);
  if (commercial(c.reference))
    paint_block(p,
                wrapped(c.lang == Lang::En ? "commercial licence: redraw, do not adopt this ghost as is"
                                           : "licence commerciale\u00A0: redessinez, n’adoptez pas ce fantôme tel quel",
                        mono, wrap),
                o.x, top - 2, mono, c.palette.warning);
}

}  // namespace quillora
