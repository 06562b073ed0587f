/*
 * Turns a laid-out CanvasFrame and a PaintContext into painter calls, later calls landing over
 * earlier ones. paint_canvas clips to the canvas area, then either fills the line solid and stops,
 * or runs the text line, the edited layer, the tool previews and the overlays in turn, with the
 * reading strip following once that clip is popped. Glyph fills come from the mesh cache in the
 * context, which outlives the frame; a fill not ready yet is skipped for this frame. Places in the
 * line go through line_to_screen, units of the edited glyph through to_screen.
 */
#include "app/ui/canvas/canvas_paint.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/edit/snapping.h"
#include "app/shell/font_facts.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_backdrops.h"
#include "app/ui/canvas/canvas_marks.h"
#include "app/ui/canvas/canvas_overlays.h"
#include "app/ui/canvas/canvas_rulers.h"
#include "app/ui/canvas/tool_previews.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

using ui::CanvasPainter;
using ui::faded;
using ui::Point2;
using ui::Stroke;
using ui::TextAnchor;

constexpr double kPi = 3.14159265358979323846;
// The flattening tolerance of the glyph mesh cache's fills, in units.
constexpr double kCachedFillTolerance = 0.25;

ui::Rgba to_ui(Rgba c) { return {c.r, c.g, c.b, c.a}; }

// Rounds to the nearest integer, halves away from zero: 12.5 reads "13" and -12.5 reads "-13".
std::string whole(double v) { return fmt::format("{}", std::llround(v)); }

// Null for an index past the font's glyphs or a key the glyph has no layer for. The pointer leads
// into the font's own map, so it holds only while that entry stays.
const Layer* layer_under(const Font& font, std::size_t glyph, std::string_view key) {
  if (glyph >= font.glyphs.size()) return nullptr;
  const auto& layers = font.glyphs[glyph]->layers;
  auto it = layers.find(key);
  return it == layers.end() ? nullptr : &it->second;
}

// The chosen layer key when this glyph has such a layer, else the current master. The fallback is
// not checked, so the glyph may lack a layer under the key returned.
std::string edited_key(const PaintContext& c, std::size_t glyph) {
  if (!c.layer_key.empty() && layer_under(c.font, glyph, c.layer_key)) return c.layer_key;
  return c.current_master;
}

// A glyph of the line filled from the mesh cache: colour layers in their own
// colours (the text colour taking `colour`), any other glyph in `colour`.
void fill_cached_glyph(const PaintContext& c, CanvasPainter& p, std::size_t glyph, float ox, float oy, float scale,
                       ui::Rgba colour) {
  // An empty result here means the glyph is to be drawn plain, and control falls through to the
  // single fill below.
  if (c.settings.show_color)
    if (auto layers = cached_colour_glyph_fill(c.meshes, c.font, c.generation, glyph, c.current_master)) {
      // A piece whose fill is missing is passed over, and the return still follows: a colour glyph
      // does not fall back to the plain fill, even when none of its pieces could be drawn.
      for (const auto& piece : *layers)
        if (piece.fill) p.mesh(*piece.fill, ox, oy, scale, piece.colour ? to_ui(*piece.colour) : colour);
      return;
    }
  if (auto fill = cached_glyph_fill(c.meshes, c.font, c.generation, glyph, c.current_master))
    p.mesh(*fill, ox, oy, scale, colour);
}

// Step 3: the text line in the canvas.
void paint_text_line(const PaintContext& c, const CanvasFrame& f, CanvasPainter& p) {
  const EditorState& e = c.editor;
  const ui::Palette& pal = c.palette;
  const CanvasView& v = f.view;
  // In either mode the items sit in boxes of their own, so the shared baseline and the kerning
  // values between neighbours are left out.
  const bool cells = e.writing_grid || e.side_by_side;
  const MasterMetrics& m = f.metrics;
  if (!e.board_drawing) {
    if (cells) {
      for (std::size_t i = 0; i < f.items.size(); ++i) {
        const LineItem& it = f.items[i];
        if (!it.box) continue;
        const bool active = f.active_item == i;
        // Line coordinates run upwards and screen coordinates downwards, so the box's top left on
        // screen is (x0, y1) and its bottom right (x1, y0).
        const Point2 a = v.line_to_screen(it.box->x0, it.box->y1), b = v.line_to_screen(it.box->x1, it.box->y0);
        p.rect({a, b}, active ? Stroke{1.5f, pal.accent} : Stroke{1, pal.border});
        // Each box has its own baseline at it.y, so the heights are added to that and not to the
        // view's origin. The lines stop 8 units short of the box on both sides.
        for (double h : {m.ascender, m.cap_height, m.x_height, 0.0, m.descender}) {
          const Point2 l = v.line_to_screen(it.box->x0 + 8, it.y + h), r = v.line_to_screen(it.box->x1 - 8, it.y + h);
          p.line(l, r, {1, h == 0 ? pal.metric_line : pal.hairline});
        }
        // Below this zoom a 1000-unit em is under 45 pixels wide, and the cell goes without its
        // label.
        if (v.zoom > 0.045f) {
          const Glyph& g = *c.font.glyphs[it.glyph];
          std::string label = g.name;
          if (!g.unicodes.empty()) {
            const uint32_t cp = g.unicodes.front();
            // Surrogates and values from 0x110000 up are not characters UTF-8 can carry; such a
            // glyph is labelled by its name alone.
            if (cp < 0x110000 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
              std::string ch;
              unicode::append_utf8(ch, char32_t(cp));
              label = ch + "  " + g.name;
            }
          }
          p.text({a.x + 4, a.y + 2}, TextAnchor::LeftTop, ui::proportional(v.zoom <= 0.12f ? 10 : 12.5f),
                 active ? pal.accent : pal.text_muted, label);
        }
      }
    } else {
      p.line({f.area.min.x, v.origin.y}, {f.area.max.x, v.origin.y}, {1, pal.metric_line});
    }
  }
  const bool text_tool = f.effective == Tool::Text;
  for (std::size_t i = 0; i < f.items.size(); ++i) {
    // paint_edited_layer draws the active glyph, so it is skipped here. Under the text tool it is
    // filled along with its neighbours instead, and the whole line takes the strong colour.
    if (f.active_item == i && !text_tool) continue;
    const LineItem& it = f.items[i];
    const Point2 o = v.line_to_screen(it.x, it.y);
    fill_cached_glyph(c, p, it.glyph, o.x, o.y, v.zoom, text_tool ? pal.text_strong : pal.text_muted);
  }
  if (!e.board_drawing && !cells && !f.items.empty()) {
    // Built once for the whole line, then asked for each pair of neighbours.
    const KerningContext kc = kerning_context(c.font, c.current_master);
    for (std::size_t i = 1; i < f.items.size(); ++i) {
      const double k = pair_kerning(kc, c.font.glyphs[f.items[i - 1].glyph]->name, c.font.glyphs[f.items[i].glyph]->name);
      if (k == 0) continue;
      // The value belongs to the pair (i - 1, i) and hangs under the descender at the second
      // glyph's origin, which is why the loop starts at 1.
      const Point2 o = v.line_to_screen(f.items[i].x, f.items[i].y + m.descender);
      // The sign is written apart from the digits to get a true minus: a kerning of -40.6 reads
      // "−41".
      const std::string t = (k > 0 ? "+" : "\u2212") + whole(std::fabs(k));
      p.text({o.x, o.y + 6}, TextAnchor::CentreTop, ui::monospace(10), pal.text_muted, t);
    }
  }
}

void paint_grids(const PaintContext& c, const CanvasFrame& f, CanvasPainter& p) {
  const CanvasView& v = f.view;
  const ui::Rect& r = f.area;
  const float s = v.zoom;
  // Draws the multiples of `step`, in glyph units, that cross the area. Counting k and multiplying
  // keeps rounding errors from adding up along the way. With step 100 and a left edge at -250, k
  // starts at ceil(-2.5) = -2, so the first line is at -200.
  auto lines = [&](double step, ui::Rgba colour) {
    // The bottom left of the screen holds the smallest glyph coordinates, since y is flipped
    // between the two.
    const Point lo = v.to_glyph({r.min.x, r.max.y}), hi = v.to_glyph({r.max.x, r.min.y});
    for (double k = std::ceil(lo.x / step); k * step <= hi.x; ++k) {
      const float x = v.to_screen(k * step, 0).x;
      p.line({x, r.min.y}, {x, r.max.y}, {1, colour});
    }
    for (double k = std::ceil(lo.y / step); k * step <= hi.y; ++k) {
      const float y = v.to_screen(0, k * step).y;
      p.line({r.min.x, y}, {r.max.x, y}, {1, colour});
    }
  };
  // The unit grid waits until one unit covers 6 pixels.
  if (c.settings.int_coords && s >= 6) lines(1, faded(c.palette.hairline, 0.45f));
  if (c.settings.show_grid && c.settings.grid_step >= 1) {
    // The step doubles until its lines are at least 8 pixels apart: a step of 10 at zoom 0.25 goes
    // from 2.5 pixels to 5 to 10, and so draws every 40 units. The 1e9 bound ends the loop when
    // the zoom is too small to get there.
    double step = c.settings.grid_step;
    while (step * s < 8 && step < 1e9) step *= 2;
    lines(step, c.palette.hairline);
  }
}

void paint_metrics(const PaintContext& c, const CanvasFrame& f, const Layer& layer, const std::string& name,
                   CanvasPainter& p) {
  const EditorState& e = c.editor;
  if (!c.settings.show_metrics || e.board_drawing) return;
  const ui::Palette& pal = c.palette;
  const CanvasView& v = f.view;
  const MasterMetrics& m = f.metrics;
  const bool cells = e.writing_grid || e.side_by_side;
  struct Metric {
    const char *fr, *en;
    double value;
  };
  const Metric metrics[] = {{"ascendante", "ascender", m.ascender},
                            {"capitales", "cap height", m.cap_height},
                            {"hauteur d’x", "x-height", m.x_height},
                            {"ligne de base", "baseline", 0},
                            {"descendante", "descender", m.descender}};
  const float label_x = f.area.min.x + (c.settings.show_rulers ? 24 : 8);
  // Names and heights run in the order of `metrics`, and the labels come back in that order too,
  // so one index serves all three below.
  std::vector<std::string> names;
  std::vector<double> heights;
  for (const auto& mt : metrics) names.push_back(tr(c.lang, mt.fr, mt.en)), heights.push_back(mt.value);
  const std::vector<std::string> labels = shared_height_names(names, heights);
  for (std::size_t i = 0; i < std::size(metrics); ++i) {
    const float y = v.to_screen(0, heights[i]).y;
    if (!cells) p.line({f.area.min.x, y}, {f.area.max.x, y}, {1, pal.hairline});
    // Over the hairline that crosses the canvas, the part within the glyph's advance width is
    // drawn again in the stronger colour.
    p.line({v.to_screen(0, 0).x, y}, {v.to_screen(layer.width, 0).x, y}, {1, pal.metric_line});
    // An empty label belongs to a metric already named by an earlier one at the same height; its
    // line is still drawn.
    if (cells || labels[i].empty()) continue;
    // A height of zero goes without its number: "baseline" alone, but "x-height 500".
    const std::string label = heights[i] != 0 ? labels[i] + " " + whole(heights[i]) : labels[i];
    p.text({label_x, y - 2}, TextAnchor::LeftBottom, ui::proportional(11.5f), pal.text_muted, label);
  }
  // Side lines, leaning with the italic angle when italic snapping applies.
  const double t = italic_slope(c.settings, m.master);
  for (double x0 : {0.0, layer.width}) {
    // The lines reach 120 units past the descender and the ascender and cross the baseline exactly
    // at x0. With a slope of 0.2 and a descender of -200, the lower end is at y = -320, moved 64
    // units to the left.
    const double y0 = m.descender - 120, y1 = m.ascender + 120;
    p.dashed_line(v.to_screen(x0 + t * y0, y0), v.to_screen(x0 + t * y1, y1), {1, pal.dim_line}, 6, 5);
  }
  const Point2 at = v.to_screen(layer.width / 2, m.descender);
  p.text({at.x, at.y + 18}, TextAnchor::CentreTop, ui::monospace(10), pal.text_muted,
         name + "  \u00B7  " + whole(layer.width));
}

void paint_guides(const PaintContext& c, const CanvasFrame& f, const Layer& layer, CanvasPainter& p) {
  // Without a glyph there is nothing for the guides to measure: an empty
  // view keeps its message clear of them.
  if (!c.settings.show_guides || (!f.glyph && !c.editor.board_drawing)) return;
  const ui::Palette& pal = c.palette;
  const CanvasView& v = f.view;
  // Draws one guide and its label. `ref` must carry the guide's kind and its index in its own
  // list, since that is what the selection is compared with.
  auto draw = [&](const Guide& g, GuideRef ref) {
    const bool selected = c.editor.guide_selection == ref;
    const bool master = ref.kind == GuideKind::Master;
    Point a, b;
    // Upright and flat guides are told apart with a small tolerance, as they are labelled by a
    // coordinate and the others by their angle.
    const bool horizontal = std::fabs(g.angle) < 1e-6, vertical = std::fabs(g.angle - 90) < 1e-6;
    if (horizontal) a = {-3000, g.y}, b = {layer.width + 3000, g.y};
    else if (vertical) a = {g.x, -3000}, b = {g.x, 3000};
    else {
      // Angles are in degrees, from the x axis towards positive y. The guide runs 3000 units each
      // way from its point: at 30 degrees the ends lie about 2598 units across and 1500 up or down
      // from it.
      const double r = g.angle * kPi / 180;
      a = {g.x - 3000 * std::cos(r), g.y - 3000 * std::sin(r)};
      b = {g.x + 3000 * std::cos(r), g.y + 3000 * std::sin(r)};
    }
    // Selection takes precedence over the kind: a selected guide looks the same whether it belongs
    // to the master or to the glyph.
    const Stroke s = selected ? Stroke{2, pal.accent}
                     : master ? Stroke{1, faded(pal.accent, 0.55f)}
                              : Stroke{1, faded(pal.warning, 0.7f)};
    p.line(v.to_screen(a.x, a.y), v.to_screen(b.x, b.y), s);
    std::string label = master ? tr(c.lang, "repère", "guide") : tr(c.lang, "repère local", "local guide");
    label += " " + (horizontal ? whole(g.y) : vertical ? whole(g.x) : whole(g.angle) + "°");
    const ui::Rgba colour = selected ? pal.accent : pal.text_muted;
    // A flat guide's label keeps to the left edge, clear of the ruler when there is one, and
    // follows the view only in height; the others are labelled at the guide's own point.
    if (horizontal) {
      p.text({f.area.min.x + (c.settings.show_rulers ? 24 : 8), v.to_screen(0, g.y).y + 2}, TextAnchor::LeftTop,
             ui::proportional(10), colour, label);
    } else {
      const Point2 at = v.to_screen(g.x, g.y);
      p.text({at.x + 4, at.y - 4}, TextAnchor::LeftBottom, ui::proportional(10), colour, label);
    }
  };
  // A board drawing has no use for the master's guides, and the frame may have no master at all;
  // the layer's own guides are drawn in both cases.
  if (!c.editor.board_drawing && f.metrics.master)
    for (std::size_t i = 0; i < f.metrics.master->guides.size(); ++i)
      draw(f.metrics.master->guides[i], {GuideKind::Master, i});
  for (std::size_t i = 0; i < layer.guides.size(); ++i) draw(layer.guides[i], {GuideKind::Glyph, i});
}

// The colour layers of the edited glyph, or of the first colour glyph that
// uses it; none when neither applies.
struct LegendSource {
  std::size_t glyph;  // whose layers are listed
  // A copy, in painting order: the last one lies on top.
  std::vector<ColorLayer> layers;
};
// The glyph using it is asked of the mesh cache, which keeps it while no
// glyph's colour layers change (a drag does not read the whole font).
std::optional<LegendSource> colour_source(const PaintContext& c, std::size_t edited) {
  // The glyph's own colour layers come first; a glyph that uses it is looked for only when it has
  // none. `edited` must be a valid index.
  const Glyph& g = *c.font.glyphs[edited];
  if (!g.color_layers.empty()) return LegendSource{edited, g.color_layers};
  if (auto user = colour_layer_user(c.meshes, c.font, c.generation, g.name))
    return LegendSource{user->first, c.font.glyphs[user->first]->color_layers};
  return std::nullopt;
}

// No value stands for the text colour, which each caller renders in its own way. Colours are read
// from the first palette; an entry beyond it, or a font without palettes, gives opaque black.
std::optional<ui::Rgba> palette_entry(const Font& font, uint16_t entry) {
  if (entry == kTextColorEntry) return std::nullopt;
  if (!font.palettes.empty() && entry < font.palettes[0].size()) return to_ui(font.palettes[0][entry]);
  return ui::Rgba{0, 0, 0, 255};
}

void paint_edited_layer(const PaintContext& c, const CanvasFrame& f, CanvasPainter& p) {
  const ui::Palette& pal = c.palette;
  const CanvasView& v = f.view;
  // Stands in when the frame has no layer, so that the code below can read `layer` without testing
  // a pointer.
  static const Layer kEmpty;
  const Layer& layer = f.layer ? *f.layer : kEmpty;
  // Zero here does not mean the first glyph: the index is used only in branches that have checked
  // f.glyph.
  const std::size_t glyph = f.glyph.value_or(0);
  const std::string name = f.glyph ? c.font.glyphs[glyph]->name : std::string();
  const std::string key = f.glyph ? edited_key(c, glyph) : c.current_master;
  const Point2 o = v.to_screen(0, 0);
  paint_grids(c, f, p);
  if (f.glyph) paint_metrics(c, f, layer, name, p);
  // Other masters.
  if (f.glyph && c.settings.show_masters && !c.editor.board_drawing)
    for (const auto& m : c.font.masters) {
      // The current master is left out, and so are masters in which this glyph has no layer.
      if (m.id == c.current_master || !layer_under(c.font, glyph, m.id)) continue;
      p.stroke_path(glyph_outline(c.font, name, m.id), o.x, o.y, v.zoom, {1, pal.dim_line});
    }
  // Background contours.
  if (c.settings.show_background && !layer.background.empty()) {
    Path bg;
    for (const auto& ct : layer.background) append_contour_path(ct, bg);
    p.stroke_path(bg, o.x, o.y, v.zoom, {1, faded(pal.warning, 0.75f)});
  }
  paint_guides(c, f, layer, p);
  if (c.editor.snap_indicator && f.glyph)
    paint_snap_targets({layer, c.editor, pal, v, f.hover, f.effective}, *c.editor.snap_indicator, f.area, p);
  // Components: one whose base is large or crosses itself often is filled on
  // a thread, the frame meanwhile drawing its contours and the note.
  bool fill_pending = false;
  for (std::size_t i = 0; i < layer.components.size(); ++i) {
    const Component& comp = layer.components[i];
    // The base is taken from the current master even while another layer is being edited.
    Path outline = glyph_outline(c.font, comp.base, c.current_master);
    // The placement is put into the outline itself before tessellation, so the mesh needs just the
    // view's origin and zoom.
    transform_path(outline, comp.xform);
    const bool selected = c.editor.component_selection.count(i) > 0;
    // The job is named by the component's index, which keeps the requests of different components
    // apart.
    const SharedTessellation fill = outline_fill_off_thread(c.meshes.outline_jobs, fmt::format("composant {}", i),
                                                            outline, ui::fill_tolerance(v.zoom));
    if (fill) p.mesh(*fill, o.x, o.y, v.zoom, selected ? faded(pal.accent, 0.45f) : faded(pal.text_muted, 0.55f));
    // A selected component always has its contours stroked; an unselected one only until its fill
    // arrives.
    if (selected) p.stroke_path(outline, o.x, o.y, v.zoom, {1, pal.accent});
    else if (!fill) p.stroke_path(outline, o.x, o.y, v.zoom, {1, faded(pal.text_muted, 0.8f)});
    fill_pending = fill_pending || !fill;
  }
  if (f.glyph) paint_backdrops(c, f, layer, glyph, p);
  // The live outline, shared with the mesh cache for the line and the strip;
  // a window's canvas keeps it while the contours stay.
  Path made;
  // `made` is declared outside this expression because `live` may refer to it until the end of the
  // function.
  const Path& live = c.marks ? c.marks->outline(layer) : (made = layer_outline_path(layer));
  // The cache's fill (0.25 units) serves the canvas too while it is at least
  // as fine as the canvas needs: the outline is then tessellated once a change.
  SharedTessellation cached;
  // An outline too large or crossing itself too often is never filled here:
  // the cache's fill comes from a thread, and until then the frame is drawn
  // without it, the contours stroked and a note saying the fill is on its way.
  const bool quick = !c.settings.show_fill || fill_is_quick(live);
  // The cache is asked by glyph and master, so its fill can serve for `live` only when the edited
  // layer is the current master's. Components rule it out, as they have been filled separately
  // above.
  const bool own_fill = f.glyph && key == c.current_master && layer.components.empty();
  if (own_fill) {
    // Uninked contours are filled face by face: a drag tessellates the faces
    // of the contours it moves.
    glyph_mesh_cache_entry(c.meshes, c.font, c.generation, glyph, c.current_master, live,
                           layer.ink ? nullptr : &layer.contours);
    // When the canvas needs finer than 0.25 units and the outline is quick, `cached` stays empty
    // and fill_path below tessellates for this zoom. A slow outline takes the cache's fill at any
    // zoom, even a coarser one than asked for.
    if (ui::fill_tolerance(v.zoom) >= kCachedFillTolerance || !quick) {
      cached = cached_glyph_fill(c.meshes, c.font, c.generation, glyph, c.current_master);
      fill_pending = fill_pending || !cached;
    }
  } else if (!quick) {
    // The contours beside components (or of another layer) are filled on a
    // thread of their own.
    cached = outline_fill_off_thread(c.meshes.outline_jobs, "contours", live, ui::fill_tolerance(v.zoom));
    fill_pending = fill_pending || !cached;
  }
  std::optional<LegendSource> legend;
  if (f.glyph && c.settings.show_color) legend = colour_source(c, glyph);
  // Both colours are made translucent, the text colour much fainter, so what was painted before
  // still shows through.
  auto colour_of = [&](uint16_t entry) {
    auto col = palette_entry(c.font, entry);
    return col ? faded(*col, 0.55f) : faded(pal.text_strong, 0.22f);
  };
  // A colour layer slow to fill comes from a thread too.
  auto fill_layer = [&](const std::string& job, const Path& outline, ui::Rgba colour) {
    if (const auto fill = outline_fill_off_thread(c.meshes.outline_jobs, job, outline, ui::fill_tolerance(v.zoom)))
      p.mesh(*fill, o.x, o.y, v.zoom, colour);
    else
      fill_pending = true;
  };
  // Three cases, in order: a glyph with colour layers shows all of them; a glyph used by a colour
  // glyph shows its own shape in the colour it has there; any other gets the faint plain fill. The
  // first two do not depend on show_fill.
  if (legend && legend->glyph == glyph) {
    for (std::size_t i = 0; i < legend->layers.size(); ++i) {
      const ColorLayer& l = legend->layers[i];
      // Each layer's glyph is looked up under the edited key and, when it has no such layer, drawn
      // from the current master.
      const std::string lkey = [&] {
        auto li = glyph_index(c.font, l.glyph);
        return li && layer_under(c.font, *li, key) ? key : c.current_master;
      }();
      fill_layer(fmt::format("couleur {}", i), glyph_outline(c.font, l.glyph, lkey), colour_of(l.color));
    }
  } else if (legend) {
    uint16_t entry = 0;
    for (const auto& l : legend->layers)
      if (l.glyph == name) {
        // A glyph can appear in several layers of its user; the first one in the list decides the
        // colour.
        entry = l.color;
        break;
      }
    fill_layer("couleur", glyph_outline(c.font, name, key), colour_of(entry));
  } else if (c.settings.show_fill) {
    // With neither a cached fill nor a quick outline, nothing is filled in this frame: the stroke
    // below and the pending note stand alone.
    if (cached) p.mesh(*cached, o.x, o.y, v.zoom, faded(pal.text_strong, 0.1f));
    else if (quick) p.fill_path(live, o.x, o.y, v.zoom, faded(pal.text_strong, 0.1f));
  }
  if (fill_pending)
    p.text({f.area.min.x + 16, f.area.max.y - 16}, TextAnchor::LeftCentre, ui::proportional(12), pal.text_muted,
           fill_pending_text(c.lang));
  // A window's canvas strokes the contours from the vertices kept for them.
  if (c.marks && !layer.ink && p.draw_list() && !p.recording())
    c.marks->stroke_contours(layer, v, o, {1.2f, pal.text_strong}, *p.draw_list());
  else
    p.stroke_path(live, o.x, o.y, v.zoom, {1.2f, pal.text_strong});
  if (legend) {
    float widest = 0;
    for (const auto& l : legend->layers) widest = std::max(widest, ui::measure_text(ui::monospace(10), l.glyph).x);
    // The names start 30 pixels into the box, which leaves 10 pixels to the right of the widest.
    const float w = legend->layers.empty() ? 40 : widest + 40;
    // Rows are 20 pixels high: three layers make a box of 72 pixels with row centres 16, 36 and 56
    // pixels from its top.
    const float h = 20 * float(legend->layers.size()) + 12;
    const ui::Rect box{{f.area.max.x - w - 18, f.area.min.y + 16}, {f.area.max.x - 18, f.area.min.y + 16 + h}};
    p.filled_rect(box, pal.panel_alt, 3);
    // The half-pixel inset puts the one-pixel border on whole pixels just inside the box.
    p.rect({{box.min.x + 0.5f, box.min.y + 0.5f}, {box.max.x - 0.5f, box.max.y - 0.5f}}, {1, pal.border}, 3);
    for (std::size_t i = 0; i < legend->layers.size(); ++i) {
      // Read backwards, so the layer painted last, on top of the others, heads the list.
      const ColorLayer& l = legend->layers[legend->layers.size() - 1 - i];
      const float cy = box.min.y + 16 + 20 * float(i);
      const ui::Rect sw{{box.min.x + 10, cy - 6}, {box.min.x + 22, cy + 6}};
      // The text colour has no fixed value to show; its swatch is an outlined square of paper.
      if (auto col = palette_entry(c.font, l.color)) {
        p.filled_rect(sw, *col, 2);
      } else {
        p.filled_rect(sw, pal.paper, 2);
        p.rect(sw, {1, pal.dim_line}, 2);
      }
      p.text({box.min.x + 30, cy}, TextAnchor::LeftCentre, ui::monospace(10), l.glyph == name ? pal.accent : pal.text,
             l.glyph);
    }
  }
  // Skeleton centre lines of an inked layer.
  if (layer.ink) {
    // In an inked layer the open contours are the centre lines; closed ones are left out here.
    Path skeleton;
    for (const auto& ct : layer.contours)
      if (!ct.closed) append_contour_path(ct, skeleton);
    p.stroke_path(skeleton, o.x, o.y, v.zoom, {1, pal.accent});
  }
}

}  // namespace

// The clip pushed here must be popped on both ways out, and before the reading strip, which sets a
// clip of its own from f.strip.
void paint_canvas(const PaintContext& c, const CanvasFrame& f, CanvasPainter& p) {
  p.push_clip(f.area);
  const EditorState& e = c.editor;
  if (f.solid && !e.tabs.empty()) {
    for (std::size_t i = 0; i < f.items.size(); ++i) {
      const LineItem& it = f.items[i];
      const Point2 o = f.view.line_to_screen(it.x, it.y);
      // Cached fills are asked for in the current master. When the active glyph is being edited on
      // another layer that it has, its outline is built from that layer and filled by a thread's
      // job instead.
      if (f.active_item == i && f.glyph && !c.layer_key.empty() && layer_under(c.font, it.glyph, c.layer_key)) {
        const Path outline = glyph_outline(c.font, c.font.glyphs[it.glyph]->name, c.layer_key);
        if (const auto fill = outline_fill_off_thread(c.meshes.outline_jobs, "couche", outline, ui::fill_tolerance(f.view.zoom)))
          p.mesh(*fill, o.x, o.y, f.view.zoom, c.palette.text_strong);
        else
          p.text({f.area.min.x + 16, f.area.max.y - 16}, TextAnchor::LeftCentre, ui::proportional(12),
                 c.palette.text_muted, fill_pending_text(c.lang));
        // Skips the cached fill whether or not the layer's fill was ready, so the master's shape
        // does not flash in its place.
        continue;
      }
      fill_cached_glyph(c, p, it.glyph, o.x, o.y, f.view.zoom, c.palette.text_strong);
    }
    p.pop_clip();
    paint_reading_strip(c, f, p);
    return;
  }
  if (e.tabs.empty())
    p.text(f.area.centre(), TextAnchor::CentreCentre, ui::proportional(13.5f), c.palette.text_muted,
           tr(c.lang, "Double-cliquez un glyphe dans la vue Fonte, ou tapez du texte avec l’outil Texte (T).",
              "Double-click a glyph in the Font view, or type text with the Text tool (T)."));
  if (e.board_drawing && c.board) paint_board_items(c, f, *c.board, p);
  paint_text_line(c, f, p);
  paint_edited_layer(c, f, p);
  const PreviewContext tc = preview_context(f, e, c.settings, c.palette);
  if (f.glyph && f.layer) {
    // The overlays get the pointer only while it hovers over the canvas.
    const OverlayContext oc{*f.layer, e, c.settings, c.palette, f.view, double(units_per_em(c.font)), c.lang,
                            f.hover, f.hovered ? f.pointer : std::nullopt};
    // The order decides what covers what: the point marks come last in this group, so previews and
    // flow overlays do not hide them.
    paint_seam_markers(oc, p);
    paint_tool_previews_a(tc, p);
    paint_flow_overlays(oc, p);
    paint_point_marks({*f.layer, e, c.palette, f.view, f.hover, f.effective, c.marks}, p);
  }
  paint_tool_previews_b(tc, p);
  // The readouts are painted without an edited glyph too; they then receive a null layer.
  const ReadoutContext rc{c.settings, e, c.palette, f.view, f.area, f.glyph && f.layer ? &*f.layer : nullptr,
                          f.effective};
  paint_node_coordinates(rc, p);
  paint_tool_previews_c(tc, p);
  paint_measure_and_rulers(rc, p);
  p.pop_clip();
  if (!e.board_drawing) paint_reading_strip(c, f, p);
  // Above everything: what the drag snapped to, by the pointer.
  if (e.snap_indicator && f.pointer) paint_snap_label(c.palette, *e.snap_indicator, c.lang, *f.pointer, p);
}

// Sets the line at a fixed size, whatever the canvas zoom, using the current master's widths. A
// strip with an empty rectangle paints nothing.
void paint_reading_strip(const PaintContext& c, const CanvasFrame& f, CanvasPainter& p) {
  const ui::Rect r = f.strip;
  if (r.empty()) return;
  const ui::Palette& pal = c.palette;
  p.push_clip(r);
  p.filled_rect(r, pal.panel_alt);
  p.line({r.min.x, r.min.y + 0.5f}, {r.max.x, r.min.y + 0.5f}, {1, pal.border});
  if (f.items.empty()) {
    p.text({r.min.x + 20, (r.min.y + r.max.y) / 2}, TextAnchor::LeftCentre, ui::proportional(12.5f), pal.text_muted,
           tr(c.lang, "Ligne de lecture\u00A0: le texte en cours, composé avec ses chasses et son crénage.",
              "Reading line: the current text, set with its widths and kerning."));
    p.pop_clip();
    return;
  }
  // A font with no units per em is treated as having 1, which avoids a division by zero.
  const double upm = c.font.info.upm == 0 ? 1 : double(c.font.info.upm);
  // The em is 36 pixels: at 1000 units per em the scale is 0.036, and a width of 600 units takes
  // 21.6 pixels.
  const float v = float(36 / upm);
  const float baseline = r.max.y - 18;
  const EditorState& e = c.editor;
  const bool cells = e.writing_grid || e.side_by_side;
  std::vector<double> place(f.items.size()), advance(f.items.size());
  double sum = 0, extent = 0;
  for (std::size_t i = 0; i < f.items.size(); ++i) {
    const Layer* l = layer_under(c.font, f.items[i].glyph, c.current_master);
    advance[i] = l ? l->width : 0;
    // In the grid and side-by-side modes an item's x is its place among the boxes, so the strip
    // adds up the widths instead, without kerning. In a plain line the item's x is used as it is.
    place[i] = cells ? sum : f.items[i].x;
    sum += advance[i];
    extent = std::max(extent, f.items[i].x + advance[i]);
  }
  bool rtl = false;
  if (!cells) rtl = line_is_rtl({c.font, e, c.current_master, TextDirection::Auto});
  // A right-to-left line is set against the right edge: with that edge at 800, an extent of 2000
  // units and a scale of 0.036, it starts at 800 - 20 - 72 = 708.
  const float start = rtl ? r.max.x - 20 - v * float(extent) : r.min.x + 20;
  for (std::size_t i = 0; i < f.items.size(); ++i) {
    const float x = start + v * float(place[i]);
    // Left to right, the first item past the edge ends the loop, as those after it lie further
    // right. In a right-to-left line later items may lie further left, so only this one is
    // skipped.
    if (x > r.max.x) {
      if (rtl) continue;
      break;
    }
    const bool active = f.active_item == i;
    fill_cached_glyph(c, p, f.items[i].glyph, x, baseline, v, active ? pal.text_strong : pal.text_muted);
    if (active) p.line({x, r.max.y - 8}, {x + v * float(advance[i]), r.max.y - 8}, {2, pal.accent});
  }
  p.pop_clip();
}

// `heights` must be at least as long as `names`. Heights are compared exactly and need not be
// neighbours: 800, 500, 500, 0, -200 gives "ascender", "cap height · x-height", an empty name,
// "baseline" and "descender".
std::vector<std::string> shared_height_names(const std::vector<std::string>& names, const std::vector<double>& heights) {
  std::vector<std::string> out(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A height found before position i has already been named by its first holder, which took this
    // name along, so the entry stays empty.
    if (std::find(heights.begin(), heights.begin() + i, heights[i]) != heights.begin() + i) continue;
    out[i] = names[i];
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (heights[j] == heights[i]) out[i] += " \u00B7 " + names[j];
  }
  return out;
}

}  // namespace quillora
