// The Lab view's central area: the Modules mode (style panel, module grid
// canvas and its glyph strip) and the Generative mode (effects panel and the
// grid of previews).
#include "app/ui/lab/lab_view.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/lab/lab.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/dock/lent_rows.h"
#include "app/ui/glyph_mesh.h"
#include "app/ui/lab/lab_ghost.h"
#include "app/ui/lab/lab_widgets.h"
#include "app/ui/widgets.h"
#include "core/modules/modules.h"

namespace quillora::ui {
namespace {

// The preview fills are made in font units, finer than any box shows them.
constexpr double kLabPreviewTolerance = 1.0;

// Width of the left column in both modes. lab_view starts the right-hand area at the same offset,
// so the two areas meet without a gap or an overlap.
constexpr float kLabColumn = 300;

// The fixed left column of both modes: c2, a hairline at its right edge, a
// scroll area whose content has margins of 14 left and right.
template <class Body>
void lab_left_column(AppState& s, const char* id, Rect area, Body&& body) {
  const Palette& p = s.palette;
  const Rect column{area.min, {area.min.x + kLabColumn, area.max.y}};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled({column.min.x, column.min.y}, {column.max.x, column.max.y}, packed(p.panel_alt));
  dl->AddLine({column.max.x - 0.5f, column.min.y}, {column.max.x - 0.5f, column.max.y}, packed(p.border), 1);
  ImGui::SetCursorScreenPos({column.min.x, column.min.y});
  // ImGui reads the window padding when the child begins, so it must be pushed before BeginChild.
  // A borderless child ignores that padding unless AlwaysUseWindowPadding is set. Both variables
  // stay pushed while the body runs, which is how its widgets get their spacing of 6.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
  // One point narrower than the column, so the child leaves the hairline on the right clear. The
  // height is held at 1 or more because ImGui reads a zero or negative size as "the space that
  // remains".
  ImGui::BeginChild(id, ImVec2(kLabColumn - 1, std::max(column.height(), 1.0f)), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysUseWindowPadding);
  body();
  // Leaves a margin below the last widget when the column is scrolled to its end.
  ImGui::Dummy(ImVec2(1, 12));
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
}

// ---- the module grid canvas ----

void module_strip(AppState& s, CanvasPainter& painter, Rect panel, const ModuleGrid& grid, double cell_units) {
  const Palette& p = s.palette;
  // Counts the rows above and below the baseline. The floor of 1 keeps the division for the scale
  // from meeting zero rows.
  const double total = double(std::max<std::uint64_t>(grid.rows + grid.below, 1));
  // Fits the grid's full height into 50 points, whichever glyph is drawn, so the strip's glyphs
  // share one scale. With 7 rows, 2 below the baseline and 100 units per cell, that is 50 / 900,
  // about 0.056.
  const float scale = float(50.0 / (cell_units * total));
  // The 50-point band ends 18 above the panel's bottom, and the baseline is raised by the rows
  // below it. In the same example 2 rows take 200 units, so the baseline is about 11 points above
  // the band's lower edge.
  const float strip_baseline = panel.max.y - 18 - float(grid.below * cell_units) * scale;
  float x = panel.min.x + 20;
  // The choice is held until the loop ends, so every glyph in this pass is compared with the same
  // selection.
  std::optional<std::size_t> picked;
  for (std::size_t g : module_strip_glyphs(s)) {
    const auto outline = module_outline_preview(s, g);
    // Narrow glyphs still get 14 points to click on. A glyph without an outline gets a fixed 30
    // and shows its name instead.
    const float w = outline ? std::max(float(outline->advance) * scale, 14.0f) : 30.0f;
    // The strip does not scroll: it stops at the first glyph that would cross the right margin,
    // even if a later one is narrower.
    if (x + w > panel.max.x - 20) break;
    const std::string& name = doc(s).font->glyphs[g]->name;
    ImGui::SetCursorScreenPos({x, panel.max.y - 68});
    // The areas share the name "lab-strip", so the glyph index is what keeps their ImGui ids
    // distinct.
    ImGui::PushID(int(g));
    const Response r = clickable_area("lab-strip", w, 50);
    ImGui::PopID();
    const bool current = s.lab_glyph == g;
    describe_response(r, current, name);
    if (r.clicked) picked = g;
    if (outline) painter.fill_path(outline->path, x, strip_baseline, scale, current ? p.text_strong : p.text_muted);
    else painter.text({x + w / 2, panel.max.y - 43}, TextAnchor::CentreCentre, proportional(14), p.text_faint, name);
    if (current) painter.line({x, panel.max.y - 12}, {x + w, panel.max.y - 12}, {2, p.accent});
    x += w + 12;
  }
  if (picked) s.lab_glyph = picked;
}

// Draws from back to front (guides, dots, ghost, outline), then lays one invisible button over the
// grid and turns the mouse into cell edits. Edits are made after the outline is painted, so a
// newly lit cell shows in the large drawing on the next frame.
void module_grid_canvas(AppState& s, Rect panel) {
  const Palette& p = s.palette;
  CanvasPainter painter(ImGui::GetWindowDrawList(), panel);
  if (!s.lab_glyph) {
    painter.text(panel.centre(), TextAnchor::CentreCentre, proportional(kBodyTextSize), p.text_muted,
                 tr(s.lang, "Aucun glyphe : ajoutez-en dans la vue Fonte.", "No glyph: add some in the Font view."));
    return;
  }
  const std::size_t gi = *s.lab_glyph;
  const ModuleGrid grid = shown_module_grid(*doc(s).font);
  // U is the size of a cell in font units, while u below is its size on screen. Their ratio is the
  // drawing scale.
  const double U = lab_cell_units(s);
  {
    const Glyph& g = *doc(s).font->glyphs[gi];
    std::string header = g.name;
    // Just the first code point is shown, padded to four digits: 0x41 gives U+0041.
    if (!g.unicodes.empty()) header += fmt::format(" \u00b7 U+{:04X}", g.unicodes.front());
    header += fmt::format(" \u00b7 {} {}", g.modules.size(), tr(s.lang, "cellules", "cells"));
    painter.text({panel.min.x + 20, panel.min.y + 14}, TextAnchor::LeftTop, proportional(13), p.text_muted, header);
  }
  const std::string hint = tr(s.lang, "clic : allumer \u00b7 Alt+clic : éteindre \u00b7 glisser : peindre",
                              "click: on \u00b7 Alt+click: off \u00b7 drag: paint");
  const Point2 hint_size = measure_text(proportional(12), hint);
  painter.text({panel.max.x - 20 - hint_size.x, panel.min.y + 14}, TextAnchor::LeftTop, proportional(12), p.text_faint,
               hint);
  // Drawing and hit testing both use this geometry, so the cell under the mouse is the one seen
  // there. Changes to the layout belong in the geometry, not in the drawing code.
  const ModuleCanvasGeometry geo = module_canvas_geometry(panel, grid);
  const float u = geo.u;
  const Rect gr = geo.grid();
  painter.line({panel.min.x, geo.gy}, {panel.max.x, geo.gy}, {1, p.metric_line});
  // The label gives the height in font units: 7 rows of 100 units read as 700.
  painter.text({panel.min.x + 20, geo.gy - 14}, TextAnchor::LeftTop, proportional(11), p.text_faint,
               fmt::format("{} {}", tr(s.lang, "capitales", "cap height"), std::llround(double(grid.rows) * U)));
  painter.line({panel.min.x, geo.baseline}, {panel.max.x, geo.baseline}, {1, p.metric_line});
  painter.text({panel.min.x + 20, geo.baseline + 4}, TextAnchor::LeftTop, proportional(11), p.text_faint,
               tr(s.lang, "ligne de base", "baseline"));
  // The bound is inclusive because n rows need n + 1 lines to close the grid. The same goes for
  // the columns below.
  for (std::size_t k = 0; k <= geo.rows; ++k)
    painter.line({gr.min.x, geo.gy + float(k) * u}, {gr.max.x, geo.gy + float(k) * u}, {1, p.metric_line});
  for (std::size_t l = 0; l <= geo.cols; ++l)
    painter.line({geo.gx + float(l) * u, gr.min.y}, {geo.gx + float(l) * u, gr.max.y}, {1, p.metric_line});
  {
    const auto& cells = doc(s).font->glyphs[gi]->modules;
    // A row-major map of lit cells, so that the dot loop does not search the cell list for each
    // position. In a grid 5 columns wide, column 2 of row 3 is entry 17. The bounds test matters:
    // a glyph may hold cells outside the shown grid, and these must not be written to the map.
    std::vector<bool> lit(geo.cols * geo.rows, false);
    for (const ModuleCell& c : cells)
      if (c.first < geo.cols && c.second < geo.rows) lit[c.second * geo.cols + c.first] = true;
    // The radius is 4% of the cell, held between 1 and 3 points: a 50-point cell gets 2. Dots mark
    // just the unlit cells.
    const float dot = std::clamp(0.04f * u, 1.0f, 3.0f);
    for (std::size_t r = 0; r < geo.rows; ++r)
      for (std::size_t c = 0; c < geo.cols; ++c)
        if (!lit[r * geo.cols + c])
          painter.disc({geo.gx + (float(c) + 0.5f) * u, geo.gy + (float(r) + 0.5f) * u}, dot, p.dim_line);
  }
  // Screen points per font unit: a 40-point cell of 100 units gives 0.4.
  const float scale = float(u / U);
  // The ghost goes first so that the outline covers it. Both place the glyph's x origin half a
  // cell left of the grid's edge, and this offset must stay the same in the two calls or they no
  // longer line up.
  lab_ghost_drawing(s, painter, gi, geo.gx - u / 2, geo.baseline, scale, panel.min.x + 20, geo.gy - 30);
  if (const auto outline = module_outline_preview(s, gi))
    painter.fill_path(outline->path, geo.gx - u / 2, geo.baseline, scale, p.text_strong);

  // Interaction: one area over the grid.
  ImGui::SetCursorScreenPos({gr.min.x, gr.min.y});
  // ImGui asserts on an invisible button of zero size, hence the minimum of 1.
  ImGui::InvisibleButton("lab-grid", ImVec2(std::max(gr.width(), 1.0f), std::max(gr.height(), 1.0f)));
  // The IsItem queries refer to the last submitted item, so no other widget may be submitted
  // between the button and the hover test for the cell highlight.
  const bool activated = ImGui::IsItemActivated(), active = ImGui::IsItemActive();
  {
    // The area is a plain ImGui button, so its role, label, rectangle and id are recorded by hand
    // here.
    RecordedWidget w;
    w.role = WidgetRole::Button;
    w.label = tr(s.lang, "Grille des modules", "Module grid");
    w.rect = gr;
    w.id = ImGui::GetItemID();
    w.hovered = ImGui::IsItemHovered();
    record_widget(std::move(w));
  }
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const auto cell = canvas_cell_at(geo, {mouse.x, mouse.y});
  // The highlight also follows the mouse while the button is held. Its inset of 0.75 is half the
  // 1.5 stroke, which keeps the frame inside the cell.
  if (cell && (ImGui::IsItemHovered() || active)) {
    const Point2 a{geo.gx + float(cell->first) * u, geo.gy + float(cell->second) * u};
    painter.rect({{a.x + 0.75f, a.y + 0.75f}, {a.x + u - 0.75f, a.y + u - 0.75f}}, {1.5f, p.accent});
  }
  // The first frame of a press paints one cell, and later frames paint the path travelled since
  // the frame before. The test on activated keeps a press that hits no cell from falling into the
  // drag branch, where it would join up with the place the previous stroke ended.
  if (activated && cell) {
    paint_press(s, *cell, ImGui::GetIO().KeyAlt);
  } else if (active && !activated && ImGui::IsMousePosValid(&mouse)) {
    // Every cell between the last frame's place and this one's.
    paint_drag(s, canvas_cells_along(geo, {s.lab.paint_from_x, s.lab.paint_from_y}, {mouse.x, mouse.y}));
  }
  // Must come after paint_drag, which needs the previous frame's position. It also runs on the
  // press frame, so the first drag starts from the press.
  if (active && ImGui::IsMousePosValid(&mouse)) s.lab.paint_from_x = mouse.x, s.lab.paint_from_y = mouse.y;
  // Called on every frame in which the grid is not held, not just on release, so paint_end has to
  // accept calls with no stroke in progress.
  if (!active) paint_end(s);

  // Caption under the grid, then the strip.
  const auto outline = module_outline_preview(s, gi);
  // The advance comes from an outline fetched again after the paint calls above, and reads 0 when
  // there is none.
  const std::string caption =
      fmt::format("{} \u00b7 {}", doc(s).font->glyphs[gi]->name, outline ? std::llround(outline->advance) : 0);
  const Point2 csize = measure_text(monospace(11), caption);
  painter.text({(gr.min.x + gr.max.x) / 2 - csize.x / 2, gr.max.y + 10}, TextAnchor::LeftTop, monospace(11),
               p.text_faint, caption);
  module_strip(s, painter, panel, grid, U);
}

// ---- the module style panel ----

std::optional<double> shape_picker(AppState& s, double value, const char* salt) {
  // Returns the exponent clicked in this frame, or nothing. Clicking the selected shape also
  // returns it. The salt keeps the ids of two pickers in one panel apart.
  const Palette& p = s.palette;
  // Superellipse exponents: 1 is a diamond, 2 a circle, and larger values approach a square. 1.5
  // and 4 are steps in between.
  static constexpr double kShapes[] = {1, 1.5, 2, 4, 12};
  std::optional<double> chosen;
  ImGui::PushID(salt);
  for (std::size_t i = 0; i < std::size(kShapes); ++i) {
    if (i > 0) ImGui::SameLine(0, 6);
    const double e = kShapes[i];
    // Compared with a tolerance because the value is a double. A value that is none of the five,
    // such as 3, leaves every button unselected.
    const bool selected = std::fabs(value - e) < 1e-6;
    ImGui::PushID(int(i));
    const Response r = clickable_area("shape", 46, 46);
    ImGui::PopID();
    const std::string name = module_shape_name(s.lang, e);
    describe_response(r, selected, name);
    CanvasPainter painter(ImGui::GetWindowDrawList(), r.rect);
    painter.filled_rect(r.rect, selected ? p.selected : p.paper, 4);
    painter.rect({{r.rect.min.x + 0.5f, r.rect.min.y + 0.5f}, {r.rect.max.x - 0.5f, r.rect.max.y - 0.5f}},
                 {1, selected ? p.accent : r.hovered ? p.dim_line : p.border}, 4);
    const Point2 c = r.rect.centre();
    std::vector<Point2> points;
    for (const Point& q : module_cell_polygon(c.x, c.y, 15, e)) points.push_back({float(q.x), float(q.y)});
    Path path;
    for (std::size_t k = 0; k < points.size(); ++k) {
      // fill_path expects outlines with y pointing up and flips them, so the screen y is negated
      // first. With an origin of 0 and a scale of 1, a point at y 120 goes in as -120 and is drawn
      // at 120.
      const Point q{points[k].x, -points[k].y};
      if (k == 0) path.move_to(q);
      else path.line_to(q);
    }
    path.close();
    painter.fill_path(path, 0, 0, 1, selected ? p.text_strong : p.text_muted);
    if (r.clicked) chosen = e;
  }
  ImGui::PopID();
  return chosen;
}

// Shape and size edits go into the shared style controls and then through apply_style_controls.
// The fillet skips the controls: it is read from the font and set directly. lab_view syncs the
// controls before calling this.
void module_style_panel(AppState& s) {
  const Palette& p = s.palette;
  ModuleStyleControls& c = s.lab.style_controls;
  section_heading(p, tr(s.lang, "Dégradé de forme", "Shape gradient"));
  static constexpr std::pair<ShapeGradient, TextPair> kGradients[] = {
      {ShapeGradient::None, {"Aucun", "None"}},
      {ShapeGradient::Vertical, {"Vertical", "Vertical"}},
      {ShapeGradient::Horizontal, {"Horizontal", "Horizontal"}},
      {ShapeGradient::Diagonal, {"Diagonal", "Diagonal"}}};
  for (std::size_t i = 0; i < std::size(kGradients); ++i) {
    if (i > 0) ImGui::SameLine(0, 6);
    // Clicking the gradient already in use does nothing, so the style is not applied again without
    // a change.
    if (choice_button(p, kGradients[i].second.in(s.lang), c.gradient == kGradients[i].first).clicked &&
        c.gradient != kGradients[i].first) {
      c.gradient = kGradients[i].first;
      apply_style_controls(s);
    }
  }
  // Names for the two ends of the gradient. The shape rows and the size sliders share them, so
  // both sections use the same words.
  TextPair first{"Forme", "Shape"}, second{"Forme", "Shape"};
  switch (c.gradient) {
    case ShapeGradient::None: break;
    case ShapeGradient::Vertical: first = {"En haut", "Top"}, second = {"En bas", "Bottom"}; break;
    case ShapeGradient::Horizontal: first = {"À gauche", "Left"}, second = {"À droite", "Right"}; break;
    case ShapeGradient::Diagonal: first = {"Haut gauche", "Top left"}, second = {"Bas droit", "Bottom right"}; break;
  }
  // With both set, the chosen shape is written to the two ends of the gradient, which keeps them
  // equal while there is no gradient.
  const auto shape_row = [&](TextPair label, double& value, const char* salt, bool both) {
    ImGui::Dummy(ImVec2(1, 0));
    muted_label(p, label.in(s.lang));
    const std::string name = module_shape_name(s.lang, value);
    // Right-aligns the shape's name. SameLine measures from the window's edge, not from the
    // content, so the left padding of 14 is added back: with 271 available and a name 60 wide, the
    // offset is 225. The minimum of 80 keeps the name off the label.
    ImGui::SameLine(std::max(ImGui::GetContentRegionAvail().x + 14 - measure_text(monospace(11), name).x, 80.0f));
    caption_label(p, name);
    if (const auto e = shape_picker(s, value, salt)) {
      value = *e;
      if (both) c.shape_to = *e;
      apply_style_controls(s);
    }
  };
  shape_row(first, c.shape_from, "start", c.gradient == ShapeGradient::None);
  if (c.gradient != ShapeGradient::None) shape_row(second, c.shape_to, "end", false);
  note_paragraph(p, tr(s.lang,
                       "Une seule famille, la superellipse : losange, rond, carré arrondi, carré. Le dégradé interpole "
                       "l'exposant d'un coin à l'autre de la boîte du glyphe.",
                       "One family, the superellipse: diamond, round, rounded square, square. The gradient "
                       "interpolates the exponent across the glyph box."));
  section_heading(p, tr(s.lang, "Taille des modules", "Module size"));
  const float slider_w = std::max(ImGui::GetContentRegionAvail().x - 84 - 6, 60.0f);
  // The controls hold fractions and the sliders show percentages, so 0.85 is edited as 85. The
  // copies are written back only after a change, so merely drawing the panel never alters the
  // stored values.
  double from = c.size_from * 100, to = c.size_to * 100;
  bool changed = false;
  form_row(p, c.gradient == ShapeGradient::None ? tr(s.lang, "Partout", "Everywhere") : first.in(s.lang), 84);
  changed |= lab_slider(s, "size-from",
                        c.gradient == ShapeGradient::None ? tr(s.lang, "Partout", "Everywhere") : first.in(s.lang), from,
                        40, 120, 1, " %", slider_w);
  if (c.gradient != ShapeGradient::None) {
    form_row(p, second.in(s.lang), 84);
    changed |= lab_slider(s, "size-to", second.in(s.lang), to, 40, 120, 1, " %", slider_w);
  } else {
    // Without a gradient there is one slider, and its value serves both ends.
    to = from;
  }
  if (changed) {
    c.size_from = from / 100;
    c.size_to = to / 100;
    apply_style_controls(s);
  }
  section_heading(p, tr(s.lang, "Jonctions", "Joins"));
  // A font without modules shows a fillet of 0.
  double fillet = doc(s).font->modules ? doc(s).font->modules->fillet * 100 : 0;
  form_row(p, tr(s.lang, "Congé", "Fillet"), 84);
  if (lab_slider(s, "fillet", tr(s.lang, "Congé", "Fillet"), fillet, 0, 50, 1, " %", slider_w))
    set_module_fillet(s, fillet / 100);
  note_paragraph(p,
                 tr(s.lang,
                    "Arrondit les angles du contour obtenu, en pourcentage de la cellule : les pixels deviennent des "
                    "pixels arrondis, les ponts se raccordent en douceur.",
                    "Rounds the corners of the outline, as a share of the cell: pixels become rounded pixels, "
                    "bridges blend smoothly."));
  section_heading(p, "Masters");
  const ModuleGrid grid = shown_module_grid(*doc(s).font);
  for (const Master& m : doc(s).font->masters) {
    ImGui::PushID(m.id.c_str());
    if (m.id == doc(s).current_master) strong_label(p, m.name);
    else muted_label(p, m.name);
    // Used here for its width, to right-align the caption drawn below.
    const std::string summary = master_style_summary(grid, m.id, s.lang);
    ImGui::SameLine(std::max(ImGui::GetContentRegionAvail().x + 14 - measure_text(monospace(11), summary).x, 90.0f));
    const ModuleStyle& style = module_style_for_master(grid, m.id);
    module_style_caption(p, s.lang, style.shape[0], style.shape[3], style.size[0], grid.per_master.count(m.id) > 0);
    ImGui::PopID();
  }
  if (doc(s).font->masters.size() >= 2) {
    // Whether the current master has its own entry in the grid. The button's label follows this,
    // and the click toggles it. With a single master there is nothing to tell apart, so no button
    // is offered.
    const bool own = grid.per_master.count(doc(s).current_master) > 0;
    if (text_button(p, own ? tr(s.lang, "Revenir au style commun", "Back to the shared style")
                           : tr(s.lang, "Style propre à ce master", "Own style for this master"))
            .clicked)
      toggle_own_module_style(s);
  }
  note_paragraph(p,
                 tr(s.lang,
                    "Mêmes cellules dans chaque master, forme et taille propres à chacun : la fonte variable passe du "
                    "rond au carré.",
                    "Same cells in every master, each with its own shape and size: the variable font goes from "
                    "round to square."));
}

// ---- the generative mode ----

// A preview in its box: the cached result (with a spinner when stale), else
// the faded original with a spinner.
void lab_paint_preview(AppState& s, CanvasPainter& painter, PreviewKey key, std::size_t glyph, Rect box, Rect frame,
                   Rgba colour) {
  const Palette& p = s.palette;
  // The fit depends on the glyph and the box, not on the cached result. The placeholder and the
  // effect's result therefore share one place and scale, and the drawing does not jump when the
  // result arrives.
  const LabGlyphFit fit = lab_glyph_fit(s, glyph, box, 0);
  // An effect may grow the outline past the glyph's range: it stays in its
  // own frame, above its name, over none of the neighbouring previews.
  painter.push_clip({frame.min, {frame.max.x, std::min(frame.max.y, box.max.y + 2)}});
  const auto it = s.lab.preview_cache.find(key);
  // A missing entry counts as stale, so the spinner shows in that case too.
  bool stale = true;
  if (it != s.lab.preview_cache.end()) {
    const PreviewEntry& entry = it->second;
    // Uses the entry's ready-made fill if it has one. Otherwise a mesh is built from its path and
    // cached under the entry's hash. A stale entry is still painted, with the spinner over it,
    // until a new result replaces it.
    lab_paint_mesh(s, painter,
                   entry.fill ? entry.fill.get()
                              : lab_cached_mesh(s, LabMeshPlace::Preview, key, entry.hash, kLabPreviewTolerance,
                                                [&] { return entry.path; }),
                   fit.ox, fit.baseline, fit.scale, colour, box);
    stale = !preview_fresh(s, key);
  } else {
    // Keyed by glyph rather than by the preview's own key, so the effect vignettes, which all show
    // the same glyph, share one placeholder mesh.
    lab_paint_mesh(s, painter,
                   lab_cached_mesh(s, LabMeshPlace::Placeholder, PreviewKey::glyph(glyph), current_base_key(s),
                                   fill_tolerance(fit.scale), [&] { return cached_filled_contours(s, glyph); }),
                   fit.ox, fit.baseline, fit.scale, faded(p.text_faint, 0.5f), box);
  }
  painter.pop_clip();
  if (stale) lab_spinner(painter, {frame.max.x - 11, frame.min.y + 11}, 10, p.text_muted);
}

// The widgets write straight into the generation parameters. lab_frame_start drives the preview
// job before this panel runs, so a changed setting reaches the job on the next frame.
void effects_panel(AppState& s) {
  const Palette& p = s.palette;
  section_heading(p, tr(s.lang, "Modèles", "Models"));
  // Three cells and two gaps of 6 fill the row: 271 available gives 259 / 3, rounded down to 86.
  // Rounding down keeps the third cell from overflowing.
  const float cell_w = std::floor((ImGui::GetContentRegionAvail().x - 12) / 3);
  const auto& order = effect_grid_order();
  // Applied after the loop, so the current effect does not change while the cells are being drawn.
  std::optional<EffectKind> clicked;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i % 3 != 0) ImGui::SameLine(0, 6);
    const EffectKind kind = order[i];
    const bool current = kind == s.gen_params.kind;
    ImGui::PushID(int(i));
    const Response r = clickable_area("effect", cell_w, 92);
    ImGui::PopID();
    const std::string name(effect_display_name(kind).in(s.lang));
    describe_response(r, current, name);
    CanvasPainter painter(ImGui::GetWindowDrawList(), r.rect);
    painter.filled_rect(r.rect, current ? p.selected : p.paper, 4);
    painter.rect({{r.rect.min.x + 0.5f, r.rect.min.y + 0.5f}, {r.rect.max.x - 0.5f, r.rect.max.y - 0.5f}},
                 {1, current ? p.accent : r.hovered ? p.dim_line : p.border}, 4);
    // The vignettes show the effects on the selected glyph. Without one, a cell has just its name.
    if (s.lab_glyph) {
      const Rect box{{r.rect.min.x + 8, r.rect.min.y + 6}, {r.rect.max.x - 8, r.rect.max.y - 22}};
      lab_paint_preview(s, painter, PreviewKey::vignette(kind), *s.lab_glyph, box, r.rect, current ? p.text_strong : p.text);
    }
    painter.text({r.rect.centre().x, r.rect.max.y - 11}, TextAnchor::CentreCentre, proportional(11),
                 current ? p.text_strong : p.text_muted, name);
    if (r.clicked) clicked = kind;
  }
  if (clicked) choose_effect(s, *clicked);
  section_heading(p, tr(s.lang, "Réglages", "Settings"));
  muted_label(p, effect_display_name(s.gen_params.kind).in(s.lang));
  ImGui::SameLine();
  if (text_button(p, tr(s.lang, "par défaut", "defaults")).clicked) reset_effect(s);
  // The sliders take the row's width after the 108-point label, less 64.
  const float slider_w = std::max(ImGui::GetContentRegionAvail().x - 108 - 64, 60.0f);
  // Each slider description holds a pointer to a member of the parameters, so a single loop serves
  // every effect and edits the value in place.
  for (const EffectSlider& slider : effect_sliders(s.gen_params.kind)) {
    const std::string label(slider.label.in(s.lang));
    form_row(p, label, 108);
    lab_slider(s, std::string("slot-") + label, label, s.gen_params.*slider.field, slider.lo, slider.hi, slider.step,
               slider.suffix, slider_w);
  }
  if (s.gen_params.kind == EffectKind::Inflate) {
    // The matching model is worked out from the settings themselves, so moving a slider below can
    // change which button is lit.
    const auto current = current_inflate_model(s.gen_params.inflate);
    for (std::size_t i = 0; i < kInflateModelCount; ++i) {
      // Starts a new row before the fifth button, so the first row holds four models.
      if (i != 0 && i != 4) ImGui::SameLine(0, 6);
      const auto model = InflateModel(i);
      if (accent_choice_button(p, inflate_model_label(model).in(s.lang), current == model).clicked)
        s.gen_params.inflate = inflate_preset(model);
    }
    ImGui::Dummy(ImVec2(1, 4));
    for (const InflateSettingInfo& row : inflate_setting_rows()) {
      const std::string label(row.label.in(s.lang));
      form_row(p, label, 108);
      lab_slider(s, std::string("inflate-") + std::string(row.key), label, s.gen_params.inflate.*row.field, row.lo,
                 row.hi, inflate_slider_step(row), row.unit, slider_w);
    }
  }
  double variation = s.gen_params.variation * 100;
  form_row(p, "Variation", 108);
  const bool moved =
      lab_slider(s, "variation", "Variation", variation, 0, 100, 1, " %", slider_w,
                 tr(s.lang,
                    "Les réglages s'écartent au hasard d'un glyphe à l'autre, et chaque glyphe reçoit sa "
                    "propre graine",
                    "Settings drift randomly from one glyph to the next, and each glyph gets its own seed"));
  // Stored as a fraction, 40 becoming 0.4, and only when the slider moved.
  if (moved) s.gen_params.variation = variation / 100;
  ImGui::Dummy(ImVec2(1, 6));
  check_box(p,
            tr(s.lang, "Repartir du dessin d'origine (arrière-plan)", "Start from the original drawing (background)"),
            s.lab.from_background);
  note_paragraph(p,
                 tr(s.lang,
                    "Appliquer pose le résultat dans le calque du master et range l'original en arrière-plan : on peut "
                    "ensuite changer de modèle et réappliquer sans cumuler. Glyphe › Échanger avec l'arrière-plan "
                    "retrouve l'original. Les contours ouverts (squelettes) sont ignorés ; un calque encré est figé "
                    "d'abord.",
                    "Apply writes the result into the master layer and keeps the original in the background, so you "
                    "can switch models and reapply without stacking. Glyph › Swap with background brings the "
                    "original back. Open paths (skeletons) are ignored; an inked layer is baked first."));
}

// Lays the glyphs out in a scrolling grid but submits only the frames in view, so the cost of a
// frame follows the visible area rather than the size of the font.
void preview_grid(AppState& s, Rect area, const std::vector<std::size_t>& drawn) {
  const Palette& p = s.palette;
  if (drawn.empty()) {
    CanvasPainter painter(ImGui::GetWindowDrawList(), area);
    painter.text(area.centre(), TextAnchor::CentreCentre, proportional(13), p.text_faint,
                 tr(s.lang, "Aucun glyphe dessiné dans ce master : dessinez, adoptez des fantômes ou ouvrez une fonte.",
                    "No drawn glyph in this master: draw, adopt ghosts or open a font."));
    return;
  }
  ImGui::SetCursorScreenPos({area.min.x, area.min.y});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild("gen-grid", ImVec2(std::max(area.width(), 1.0f), std::max(area.height(), 1.0f)), false,
                    ImGuiWindowFlags_NoBackground);
  // Each column takes 132: a frame of 124 and a gap of 8. The 40 is the two side margins of 20. A
  // width of 900 gives 860 / 132, so 6 columns; a very narrow area still gets one.
  const int columns = std::max(1, int(std::floor((ImGui::GetContentRegionAvail().x - 40) / 132)));
  // Division rounded up: 14 glyphs in 6 columns make 19 / 6, so 3 rows.
  const int rows = (int(drawn.size()) + columns - 1) / columns;
  // The cursor's screen position already includes the scroll offset, so the frames built from it
  // can be compared directly with the visible area.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float scroll = ImGui::GetScrollY();
  const Rect visible{{area.min.x, area.min.y}, {area.max.x, area.max.y}};
  CanvasPainter painter(ImGui::GetWindowDrawList(), visible);
  std::optional<std::size_t> picked;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const int col = int(i) % columns, row = int(i) / columns;
    const Rect frame = rect_from_size({origin.x + 20 + float(col) * 132, origin.y + 16 + float(row) * 150}, 124, 142);
    if (frame.max.y < visible.min.y || frame.min.y > visible.max.y) continue;
    const std::size_t g = drawn[i];
    ImGui::SetCursorScreenPos({frame.min.x, frame.min.y});
    // The id comes from the glyph, not from its place in the grid, so a cell keeps its id when the
    // columns reflow.
    ImGui::PushID(int(g));
    const Response r = clickable_area("gen-cell", 124, 142);
    ImGui::PopID();
    const bool current = s.lab_glyph == g;
    const std::string& name = doc(s).font->glyphs[g]->name;
    describe_response(r, current, name);
    painter.filled_rect(frame, current ? p.raised : p.panel, 4);
    if (current || r.hovered)
      painter.rect({{frame.min.x + 0.5f, frame.min.y + 0.5f}, {frame.max.x - 0.5f, frame.max.y - 0.5f}},
                   {1, current ? p.accent : p.border}, 4);
    const Rect box{{frame.min.x + 10, frame.min.y + 12}, {frame.max.x - 10, frame.max.y - 18}};
    lab_paint_preview(s, painter, PreviewKey::glyph(g), g, box, frame, p.text_strong);
    painter.text({frame.centre().x, frame.max.y - 10}, TextAnchor::CentreCentre, proportional(10), p.text_muted, name);
    if (r.clicked) picked = g;
  }
  (void)scroll;
  ImGui::SetCursorScreenPos(origin);
  // Reserves the height of every row, drawn or skipped, since ImGui takes the scroll range from
  // the submitted items. The 32 covers margins of 16 above and below: 3 rows give 482.
  ImGui::Dummy(ImVec2(1, float(rows) * 150 + 32));
  ImGui::EndChild();
  ImGui::PopStyleVar();
  if (picked) s.lab_glyph = picked;
}

}  // namespace

// Moves the Lab's background work on by one step. The glyph selection and the apply job are
// handled in both modes, so an apply already started goes on after a switch to Modules. Previews
// are driven only in Generative mode.
void lab_frame_start(AppState& s) {
  const int frame = ImGui::GetFrameCount();
  // The work runs at most once per ImGui frame, however many callers ask for it. Later calls in
  // the same frame return at once.
  if (s.lab.driven_frame == frame) return;
  s.lab.driven_frame = frame;
  ensure_lab_glyph(s);
  drive_apply_job(s);
  if (s.lab.mode != LabMode::Generative) return;
  // The previews arrive filled as the grid draws them, tessellated by the
  // workers: a frame that receives many of them does not make their meshes.
  if (!s.lab.preview_fill)
    s.lab.preview_fill = [](const Path& path) {
      // Runs on worker threads, so it captures nothing and reads just the path it is given. It
      // uses the same tolerance as the mesh lab_paint_preview builds when an entry has no fill.
      return std::make_shared<const Tessellation>(tessellate_outline(path, kLabPreviewTolerance));
    };
  const std::vector<std::size_t> drawn = drawn_glyphs(s);
  follow_drawn_glyphs(s, drawn);
  drive_preview_job(s, drawn);
}

void lab_view(AppState& s, Rect area) {
  lab_frame_start(s);
  const Rect rest{{area.min.x + kLabColumn, area.min.y}, area.max};
  if (s.lab.mode == LabMode::Modules) {
    // Must come before the panel, which shows and edits these controls.
    sync_style_controls(s);
    lab_left_column(s, "lab-modules-panel", area, [&] { module_style_panel(s); });
    module_grid_canvas(s, rest);
    return;
  }
  // Worked out again here because lab_frame_start keeps its list to itself and may have returned
  // early in this frame.
  const std::vector<std::size_t> drawn = drawn_glyphs(s);
  lab_left_column(s, "lab-effects-panel", area, [&] { effects_panel(s); });
  preview_grid(s, rest, drawn);
}

}  // namespace quillora::ui
