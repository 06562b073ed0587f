// The Lab's Modules mode without drawing: the Lab glyph, the style controls
// and their write-back, the outline cache, the painting of cells and the
// grid controls of the Lab bar.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/dock/master_rows.h"
#include "app/lab/lab.h"
#include "app/shell/app_state.h"
#include "core/model/outline.h"
#include "core/modules/modules.h"
#include "core/unicode/unicode.h"

namespace quillora {

// ---- the Lab glyph ----

namespace {

// The first of the glyphs (indices, in order) that encodes a letter, else the
// first encoded one, else the first: the Lab's glyph when nothing picked one,
// so that its models' thumbnails show a letter, never `.notdef`.
std::optional<std::size_t> first_letter_glyph(const Font& font, const std::vector<std::size_t>& among) {
  // Holds the first encoded glyph while the scan goes on for a letter. Only a glyph's first code
  // point is tested.
  std::optional<std::size_t> encoded;
  for (std::size_t i : among) {
    const Glyph& g = *font.glyphs[i];
    if (g.unicodes.empty()) continue;
    if (unicode::is_alphabetic(char32_t(g.unicodes.front()))) return i;
    if (!encoded) encoded = i;
  }
  // No letter was found. An empty list gives no glyph at all.
  if (encoded || among.empty()) return encoded;
  return among.front();
}

}  // namespace

// Leaves a valid index in lab_glyph and returns true, or clears it and returns false when there is
// no font or no glyph. A choice still in range is kept.
bool ensure_lab_glyph(AppState& s) {
  const std::size_t n = doc(s).font ? doc(s).font->glyphs.size() : 0;
  // An index kept from a longer glyph list fails this bound and is chosen anew.
  if (s.lab_glyph && *s.lab_glyph < n) return true;
  s.lab_glyph.reset();
  if (n == 0) return false;
  // The glyph being edited in the Edit view, else the Font view's selection.
  if (const auto edited = active_tab_glyph_index(doc(s).editor, *doc(s).font); edited && *edited < n) {
    s.lab_glyph = *edited;
    return true;
  }
  const auto& selection = doc(s).font_view.selection;
  if (!selection.empty() && *selection.begin() < n) {
    s.lab_glyph = *selection.begin();
    return true;
  }
  // Next comes the first glyph that already holds modules or liquid, before falling back to a
  // letter.
  for (std::size_t i = 0; i < n; ++i) {
    const Glyph& g = *doc(s).font->glyphs[i];
    if (!g.modules.empty() || !g.liquid.empty()) {
      s.lab_glyph = i;
      return true;
    }
  }
  std::vector<std::size_t> all(n);
  for (std::size_t i = 0; i < n; ++i) all[i] = i;
  s.lab_glyph = first_letter_glyph(*doc(s).font, all);
  return true;
}

// Judges the current master only, so a glyph drawn in another master alone is not drawn here. A
// background by itself is enough.
bool is_drawn_glyph(const AppState& s, std::size_t glyph) {
  if (!doc(s).font || glyph >= doc(s).font->glyphs.size()) return false;
  const auto& layers = doc(s).font->glyphs[glyph]->layers;
  const auto it = layers.find(doc(s).current_master);
  if (it == layers.end()) return false;
  const Layer& l = it->second;
  return !l.contours.empty() || !l.components.empty() || !l.background.empty();
}

// The indices come out in ascending order, which the binary search of follow_drawn_glyphs relies
// on.
std::vector<std::size_t> drawn_glyphs(const AppState& s) {
  std::vector<std::size_t> out;
  if (!doc(s).font) return out;
  for (std::size_t i = 0; i < doc(s).font->glyphs.size(); ++i)
    if (is_drawn_glyph(s, i)) out.push_back(i);
  return out;
}

std::vector<std::size_t> module_glyph_indices(const std::vector<GlyphHandle>& glyphs) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (!glyphs[i]->modules.empty()) out.push_back(i);
  return out;
}

// The Lab glyph is listed even before it has a cell; an unset lab_glyph equals no index.
std::vector<std::size_t> module_strip_glyphs(const AppState& s) {
  std::vector<std::size_t> out;
  if (!doc(s).font) return out;
  for (std::size_t i = 0; i < doc(s).font->glyphs.size(); ++i)
    if (!doc(s).font->glyphs[i]->modules.empty() || s.lab_glyph == i) out.push_back(i);
  return out;
}

// The list must be sorted ascending. An empty one leaves the choice as it is.
void follow_drawn_glyphs(AppState& s, const std::vector<std::size_t>& drawn) {
  if (drawn.empty()) return;
  if (!s.lab_glyph || !std::binary_search(drawn.begin(), drawn.end(), *s.lab_glyph))
    s.lab_glyph = first_letter_glyph(*doc(s).font, drawn);
}

// ---- grid and style ----

ModuleGrid shown_module_grid(const Font& font) { return font.modules ? *font.modules : ModuleGrid{}; }

// Stores a default grid in the font on first use, whereas shown_module_grid hands out the same
// defaults without storing them. Call it only inside a change of the font; the reference points
// into the font.
ModuleGrid& writable_module_grid(Font& font) {
  if (!font.modules) font.modules = ModuleGrid{};
  return *font.modules;
}

double lab_cap_height(const Font& font, std::string_view master) {
  for (const Master& m : font.masters)
    if (m.id == master) return m.cap_height;
  return 700;
}

double lab_cell_units(const AppState& s) {
  return cell_size_units(shown_module_grid(*doc(s).font), doc(s).font->masters, doc(s).current_master);
}

namespace {

bool lab_nearly(double a, double b) { return std::fabs(a - b) < 1e-6; }

}  // namespace

// Corners 0 and 1 form one row, 2 and 3 the other: 0.2, 0.2, 0.8, 0.8 is vertical and 0.2, 0.8,
// 0.2, 0.8 horizontal. Only the shape values are read, so a gradient in size alone gives None.
ShapeGradient derive_gradient(const ModuleStyle& style) {
  const auto& s = style.shape;
  if (lab_nearly(s[0], s[1])) {
    if (lab_nearly(s[0], s[2]) && lab_nearly(s[0], s[3])) return ShapeGradient::None;
    if (lab_nearly(s[2], s[3])) return ShapeGradient::Vertical;
    // Reached only because near equality does not chain: corner 0 may be near 1, and 1 near 3,
    // while 0 and 3 differ by more than the tolerance.
    if (lab_nearly(s[0], s[2]) && lab_nearly(s[1], s[3])) return ShapeGradient::Horizontal;
    return ShapeGradient::Diagonal;
  }
  if (lab_nearly(s[0], s[2]) && lab_nearly(s[1], s[3])) return ShapeGradient::Horizontal;
  return ShapeGradient::Diagonal;
}

void sync_style_controls(AppState& s) {
  const ModuleGrid grid = shown_module_grid(*doc(s).font);
  const ModuleStyle& style = module_style_for_master(grid, doc(s).current_master);
  const std::uint64_t hash = module_style_hash(style);
  ModuleStyleControls& c = s.lab.style_controls;
  // The controls are reloaded only when the master or its style has changed since the last sync,
  // so settings that the style cannot express survive from frame to frame.
  if (c.synced_master == doc(s).current_master && c.synced_hash == hash) return;
  c.gradient = derive_gradient(style);
  // Corners 0 and 3 hold the two ends in every gradient that style_from_controls builds; the
  // middle corners are not kept in the controls.
  c.shape_from = style.shape[0];
  c.shape_to = style.shape[3];
  c.size_from = style.size[0];
  c.size_to = style.size[3];
  c.synced_master = doc(s).current_master;
  c.synced_hash = hash;
}

ModuleStyle style_from_controls(const ModuleStyleControls& c) {
  const double a = c.shape_from, b = c.shape_to, sc = c.size_from, d = c.size_to;
  switch (c.gradient) {
    // Without a gradient the two end values are ignored, though they stay in the controls.
    case ShapeGradient::None: return {{a, a, a, a}, {sc, sc, sc, sc}};
    case ShapeGradient::Vertical: return {{a, a, b, b}, {sc, sc, d, d}};
    case ShapeGradient::Horizontal: return {{a, b, a, b}, {sc, d, sc, d}};
    case ShapeGradient::Diagonal: break;
  }
  // The middle corners take the mean: 0.2 to 0.8 gives 0.2, 0.5, 0.5, 0.8.
  return {{a, (a + b) / 2, (a + b) / 2, b}, {sc, (sc + d) / 2, (sc + d) / 2, d}};
}

namespace {

// A change of the font's module grid: inside the open gesture it is written
// at once (the gesture's step covers it), otherwise as a step of its own.
template <class Change>
void lab_font_change(AppState& s, Change&& change) {
  if (!s.lab.gesture_step) {
    recorded_font_edit(s, change, std::string(tr(s.lang, "Cellules du Lab", "Lab cells")));
    return;
  }
  // A copy, so that the comparison after the change can tell a real edit from one that wrote
  // nothing, which then marks nothing as edited.
  const std::optional<ModuleGrid> before = doc(s).font->modules;
  change(*doc(s).font);
  if (before != doc(s).font->modules) {
    mark_font_edited(s);
    touch(s);
  }
}

}  // namespace

void begin_lab_gesture(AppState& s) {
  // A second begin keeps the step already open, so one gesture stays one step.
  if (!s.lab.gesture_step) s.lab.gesture_step.emplace(begin_font_step(s));
}

void end_lab_gesture(AppState& s) {
  if (!s.lab.gesture_step) return;
  PendingStep step = std::move(*s.lab.gesture_step);
  // The slot is emptied before the step ends, so the gesture no longer counts as open while
  // end_step runs.
  s.lab.gesture_step.reset();
  end_step(s, std::move(step));
}

void set_module_fillet(AppState& s, double fillet) {
  lab_font_change(s, [&](Font& f) {
    const double v = std::clamp(fillet, 0.0, 0.5);
    // A fillet of 0.7 is stored as 0.5. A font without a grid receives one here even if the value
    // equals the default.
    if (!f.modules || f.modules->fillet != v) writable_module_grid(f).fillet = v;
  });
}

void apply_style_controls(AppState& s) {
  const ModuleStyle style = style_from_controls(s.lab.style_controls);
  lab_font_change(s, [&](Font& f) {
    ModuleStyle& target = module_style_for_master(writable_module_grid(f), doc(s).current_master);
    if (target != style) target = style;
  });
  // Notes the written style as already synced. Otherwise the next sync would derive the controls
  // again, and a vertical gradient whose two ends are still equal would fall back to None.
  s.lab.style_controls.synced_master = doc(s).current_master;
  s.lab.style_controls.synced_hash = module_style_hash(style);
}

std::string master_style_summary(const ModuleGrid& grid, std::string_view master, Lang lang) {
  const ModuleStyle& style = module_style_for_master(grid, master);
  const bool shared = grid.per_master.find(master) == grid.per_master.end();
  return module_style_caption_text(lang, style.shape[0], style.shape[3], style.size[0], !shared);
}

void toggle_own_module_style(AppState& s) {
  // Read before the edit, because the edit changes the map it is read from and the answer is
  // needed again afterwards.
  const bool own = doc(s).font->modules && doc(s).font->modules->per_master.count(doc(s).current_master) > 0;
  recorded_font_edit(s, [&](Font& f) {
    ModuleGrid& grid = writable_module_grid(f);
    // Erasing returns the master to the shared style. In the other direction its own style starts
    // as a copy of the shared one, so the look does not change at the toggle.
    if (own) grid.per_master.erase(doc(s).current_master);
    else grid.per_master[doc(s).current_master] = grid.style;
  });
  // Forces the controls to reload from the shared style. The copy made in the other direction has
  // the same hash, so it needs no reload.
  if (own) s.lab.style_controls.synced_master.reset();
}

// ---- the outline cache ----

std::uint64_t module_outline_fingerprint(const ModuleGrid& grid, std::string_view master,
                                         const std::vector<ModuleCell>& cells, double cap_height) {
  // The cache trusts this value alone: a new grid field that affects the outline must be hashed
  // here too, or old previews would go on being served.
  SipHash13 h;
  // The grid, every field: its numbers as bit patterns, each style's eight
  // values, each own style under its master's name.
  h.write_u64(grid.cols);
  h.write_u64(grid.rows);
  h.write_u64(grid.below);
  h.write_f64(grid.cell);
  h.write_f64(grid.bridge);
  h.write_u8(grid.diagonals ? 1 : 0);
  h.write_f64(grid.fillet);
  h.write_u64(module_style_hash(grid.style));
  // The count and the byte closing each name keep neighbouring entries from running together into
  // the same input.
  h.write_u64(grid.per_master.size());
  for (const auto& [id, style] : grid.per_master) {
    h.write_bytes(id);
    h.write_u8(0xFF);
    h.write_u64(module_style_hash(style));
  }
  h.write_u8(0xFF);
  h.write_bytes(master);
  h.write_u8(0xFF);
  h.write_u64(cells.size());
  for (const ModuleCell& c : cells) {
    h.write_u64(2);
    h.write_u8(c.first);
    h.write_u8(c.second);
  }
  h.write_f64(cap_height);
  return h.finish();
}

std::optional<ModuleOutlinePreview> build_module_preview(const AppState& s, std::size_t glyph) {
  if (!doc(s).font || glyph >= doc(s).font->glyphs.size() || doc(s).font->glyphs[glyph]->modules.empty()) return std::nullopt;
  const ModuleGrid grid = shown_module_grid(*doc(s).font);
  const double cell = cell_size_units(grid, doc(s).font->masters, doc(s).current_master);
  const auto built =
      module_outline_single(grid, module_style_for_master(grid, doc(s).current_master), cell, doc(s).font->glyphs[glyph]->modules);
  if (!built) return std::nullopt;
  ModuleOutlinePreview p;
  p.advance = built->width;
  p.contour_count = built->contours.size();
  for (const Contour& c : built->contours) {
    // Counts on-curve nodes only; curve handles are left out of the figure.
    for (const Node& n : c.nodes)
      if (is_on_curve(n.kind)) ++p.point_count;
    append_contour_path(c, p.path);
  }
  return p;
}

std::optional<ModuleOutlinePreview> module_outline_preview(AppState& s, std::size_t glyph) {
  auto& cache = s.lab.module_outline_cache;
  if (!doc(s).font || glyph >= doc(s).font->glyphs.size() || doc(s).font->glyphs[glyph]->modules.empty()) {
    // A glyph that has lost its cells also loses its cached outline.
    cache.erase(glyph);
    return std::nullopt;
  }
  const std::uint64_t fp =
      module_outline_fingerprint(shown_module_grid(*doc(s).font), doc(s).current_master, doc(s).font->glyphs[glyph]->modules,
                                 lab_cap_height(*doc(s).font, doc(s).current_master));
  if (const auto it = cache.find(glyph); it != cache.end() && it->second.fingerprint == fp) return it->second.preview;
  auto built = build_module_preview(s, glyph);
  // Counts failed builds too.
  ++s.lab.module_outline_builds;
  // A failure is not cached, so the next call tries again; an older entry stays but no longer
  // matches the fingerprint.
  if (!built) return std::nullopt;
  cache[glyph] = ModuleOutlineEntry{fp, *built};
  return built;
}

// ---- the canvas ----

ModuleCanvasGeometry module_canvas_geometry(ui::Rect panel, const ModuleGrid& grid) {
  ModuleCanvasGeometry g;
  // Displays never draw more than 255 columns or rows: a cell is two bytes.
  g.cols = std::size_t(std::min<std::uint64_t>(grid.cols, 255));
  // Each part is capped before the sum, which therefore cannot overflow; 200 rows and 100 below
  // give 300, cut to 255 on the next line.
  g.rows = std::size_t(std::min<std::uint64_t>(grid.rows, 255) + std::min<std::uint64_t>(grid.below, 255));
  g.rows = std::min<std::size_t>(g.rows, 255);
  const float top = panel.min.y + 50, bottom = panel.max.y - 100;
  const float area_w = panel.width(), area_h = bottom - top;
  // With no rows this divides by zero: infinity loses to the width in the minimum, and NaN is
  // caught below. The extra column in by_width keeps that divisor above zero.
  const float by_height = (area_h - 20) / float(g.rows);
  const float by_width = (area_w - 80) / float(g.cols + 1);
  float u = std::isnan(by_height) ? by_width : std::min(by_height, by_width);
  if (std::isnan(u)) u = 6;
  // A panel of 800 by 600 with 10 columns and 14 rows allows 430 / 14 = 30.7 by height and 720 /
  // 11 = 65.5 by width, so cells are 30.7 wide. At the minimum of 6 a large grid may exceed the
  // panel.
  g.u = std::clamp(u, 6.0f, 120.0f);
  g.gx = panel.min.x + (area_w - float(g.cols) * g.u) / 2;
  g.gy = top + (area_h - float(g.rows) * g.u) / 2;
  g.baseline = g.gy + float(std::min<std::uint64_t>(grid.rows, 255)) * g.u;
  return g;
}

std::optional<ModuleCell> canvas_cell_at(const ModuleCanvasGeometry& g, ui::Point2 p) {
  const ui::Rect r = g.grid();
  // Written as a negated inside test so that NaN coordinates are refused too.
  if (!(p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y)) return std::nullopt;
  const double c = std::floor((p.x - g.gx) / g.u), row = std::floor((p.y - g.gy) / g.u);
  // With 10 columns the last index is 9, so a point exactly 10 cells from the left edge is
  // outside.
  if (c < 0 || row < 0 || c >= double(g.cols) || row >= double(g.rows)) return std::nullopt;
  return ModuleCell{std::uint8_t(c), std::uint8_t(row)};
}

// Cuts the segment to the grid, then walks it from border to border, so that a fast drag leaves no
// gaps between two pointer positions. The cells come in the order of travel; a segment that misses
// the grid gives none.
std::vector<ModuleCell> canvas_cells_along(const ModuleCanvasGeometry& g, ui::Point2 from, ui::Point2 to) {
  std::vector<ModuleCell> out;
  if (!(g.u > 0) || g.cols == 0 || g.rows == 0) return out;
  // In grid units, the segment cut to the grid (the pointer may be far
  // outside it, or nowhere: the toolkit's "no pointer" is a huge value).
  const double x0 = (double(from.x) - g.gx) / g.u, y0 = (double(from.y) - g.gy) / g.u;
  const double dx = (double(to.x) - g.gx) / g.u - x0, dy = (double(to.y) - g.gy) / g.u - y0;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(dx) || !std::isfinite(dy)) return out;
  const double cols = double(g.cols), rows = double(g.rows);
  // The kept part of the segment, as fractions of its length; each border can only narrow it.
  double t0 = 0, t1 = 1;
  const auto keep = [&](double p, double q) {  // the part where p·t ≤ q
    // The segment runs parallel to this border, so it lies wholly on one side of it.
    if (p == 0) return q >= 0;
    const double t = q / p;
    // A negative p means the segment enters across this border and raises the start; a positive
    // one means it leaves and lowers the end.
    if (p < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    return t0 <= t1;
  };
  // From x = -2 to x = 4 on 10 columns, dx is 6: the left border moves t0 to 1/3, where x is 0,
  // and the right one leaves t1 at 1.
  if (!keep(-dx, x0) || !keep(dx, cols - x0) || !keep(-dy, y0) || !keep(dy, rows - y0)) return out;
  // Walk the cells from the cut segment's start, one border crossed a step,
  // the next border being the nearer one along the segment.
  const auto cell = [](double v, double n) { return std::clamp(std::floor(v), 0.0, n - 1); };
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  double cx = cell(ax, cols), cy = cell(ay, rows);
  const double ex = cell(x0 + t1 * dx, cols), ey = cell(y0 + t1 * dy, rows);
  // The fraction of the segment between two borders of one axis. Infinity on an axis without
  // movement means its border is never the nearer one.
  const double step_x = dx != 0 ? std::abs(1 / dx) : INFINITY, step_y = dy != 0 ? std::abs(1 / dy) : INFINITY;
  // Starting at x = 0.5 with dx = 2 and t0 = 0, the step is 0.5 and the first border, x = 1, is
  // met at 0.25.
  double next_x = dx > 0 ? t0 + (cx + 1 - ax) * step_x : dx < 0 ? t0 + (ax - cx) * step_x : INFINITY;
  double next_y = dy > 0 ? t0 + (cy + 1 - ay) * step_y : dy < 0 ? t0 + (ay - cy) * step_y : INFINITY;
  out.emplace_back(std::uint8_t(cx), std::uint8_t(cy));
  // The bound ends the walk even if rounding makes it miss the end cell.
  for (std::size_t left = g.cols + g.rows; left > 0 && (cx != ex || cy != ey); --left) {
    // On a tie the column moves first, so a path through a corner also takes the cell beside it.
    if (next_x <= next_y) {
      cx = std::clamp(cx + (dx > 0 ? 1 : -1), 0.0, cols - 1);
      next_x += step_x;
    } else {
      cy = std::clamp(cy + (dy > 0 ? 1 : -1), 0.0, rows - 1);
      next_y += step_y;
    }
    // The clamp can leave the walk in the same cell at the grid's edge; that repeat is dropped.
    if (out.back() != ModuleCell{std::uint8_t(cx), std::uint8_t(cy)}) out.emplace_back(std::uint8_t(cx), std::uint8_t(cy));
  }
  return out;
}

// ---- painting ----

namespace {

bool lab_cell_lit(const Glyph& g, ModuleCell cell) {
  return std::find(g.modules.begin(), g.modules.end(), cell) != g.modules.end();
}

// Changes of the Lab glyph's cells inside the open stroke: one touch follows
// the frame's changes so that the outline and the previews follow the pointer.
void lab_paint_cells(AppState& s, const std::vector<ModuleCell>& cells, bool light) {
  if (!s.lab_glyph || *s.lab_glyph >= doc(s).font->glyphs.size()) return;
  bool changed = false;
  for (const ModuleCell& cell : cells) {
    // Cells already in the wanted state are skipped, so going back over a cell adds no duplicate
    // and counts as no change.
    if (lab_cell_lit(*doc(s).font->glyphs[*s.lab_glyph], cell) == light) continue;
    Glyph& g = edit_glyph(*doc(s).font, *s.lab_glyph);
    if (light) g.modules.push_back(cell);
    else remove_cell(g.modules, cell);
    changed = true;
  }
  if (!changed) return;
  mark_glyph_edited(s, *s.lab_glyph);
  touch(s);
}

}  // namespace

void paint_press(AppState& s, ModuleCell cell, bool alt) {
  if (!s.lab_glyph || *s.lab_glyph >= doc(s).font->glyphs.size()) return;
  // A stroke still open is closed first, so the new press gets its own step.
  if (s.lab.paint_step) paint_end(s);
  s.lab.paint_step.emplace(begin_font_step(s));
  // Decided before painting, which changes the cell it reads. The answer holds for the whole
  // stroke: starting on a lit cell erases everywhere the drag goes, and alt erases from any cell.
  const bool clear = alt || lab_cell_lit(*doc(s).font->glyphs[*s.lab_glyph], cell);
  lab_paint_cells(s, {cell}, !clear);
  s.lab.cell_paint = clear ? CellPaint::Off : CellPaint::On;
}

void paint_drag(AppState& s, const std::vector<ModuleCell>& cells) {
  // Without a press before it, a drag paints nothing.
  if (s.lab.cell_paint == CellPaint::Idle) return;
  lab_paint_cells(s, cells, s.lab.cell_paint == CellPaint::On);
}

void paint_end(AppState& s) {
  // Reset even when no step is open, so that later drags stop painting.
  s.lab.cell_paint = CellPaint::Idle;
  if (!s.lab.paint_step) return;
  PendingStep step = std::move(*s.lab.paint_step);
  s.lab.paint_step.reset();
  end_step(s, std::move(step));
}

// ---- the grid controls ----

void set_grid_count(AppState& s, GridField field, std::uint64_t value) {
  recorded_font_edit(s, [&](Font& f) {
    const ModuleGrid shown = shown_module_grid(f);
    const std::uint64_t now = field == GridField::Cols ? shown.cols : field == GridField::Rows ? shown.rows : shown.below;
    // Compared with the shown grid, before one is created: asking for the default count on a font
    // without a grid leaves it without one.
    if (now == value) return;
    ModuleGrid& grid = writable_module_grid(f);
    (field == GridField::Cols ? grid.cols : field == GridField::Rows ? grid.rows : grid.below) = value;
  });
}

void toggle_grid_diagonals(AppState& s) {
  recorded_font_edit(s, [&](Font& f) {
    ModuleGrid& grid = writable_module_grid(f);
    grid.diagonals = !grid.diagonals;
  });
}

void toggle_thin_bridges(AppState& s) {
  recorded_font_edit(s, [&](Font& f) {
    ModuleGrid& grid = writable_module_grid(f);
    // Any bridge below 0.99 counts as thin and becomes 1, the next toggle giving 0.5. A value of
    // 0.7 thus goes to 1 and then 0.5, not back to 0.7.
    grid.bridge = grid.bridge < 0.99 ? 1 : 0.5;
  });
}

}  // namespace quillora
