/*
 * Decides which matter the shown master displays and which one edits go to, keeps a glyph's base
 * drawing ready for its first stroke, and derives the view's scale and text lines. A change of
 * matter records undo, resolves the editable matter, writes one field and calls touch, in that
 * order. The current document and its current master decide which values are meant.
 * sync_liquid_glyph ties the view's glyph to the editor's active tab with the help of the glyph
 * stored at its last call.
 */
#include "app/liquid/liquid_matter.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/edit/canvas_view.h"
#include "app/liquid/liquid_preview.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/common/text.h"
#include "core/model/em_scale.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/stroke/liquid.h"

namespace quillora {

LiquidStyle displayed_liquid_style(const AppState& s) { return liquid_style_for_master(*doc(s).font, doc(s).current_master); }

// The reference points into the font, and the call itself may create the shared matter, so undo
// has to be recorded before it, as set_liquid_value does.
LiquidStyle& editable_liquid_style(AppState& s) {
  Font& f = *doc(s).font;
  if (auto it = f.liquid_masters.find(doc(s).current_master); it != f.liquid_masters.end()) return it->second;
  if (!f.liquid) f.liquid = default_liquid_style(f);
  return *f.liquid;
}

double& liquid_field_ref(LiquidStyle& st, LiquidField field) {
  switch (field) {
    case LiquidField::Mass: return st.mass;
    case LiquidField::Melt: return st.melt;
    case LiquidField::Tension: return st.tension;
    case LiquidField::Wobble: return st.wobble;
    case LiquidField::Smooth: return st.smooth;
    case LiquidField::Step: return st.step;
    case LiquidField::Radius: return st.radius;
    case LiquidField::PressureMin: return st.pressure_min;
    case LiquidField::PressureCurve: return st.pressure_curve;
    case LiquidField::Spacing: break;
  }
  return st.spacing;
}

bool set_liquid_value(AppState& s, LiquidField field, double value) {
  if (!std::isfinite(value)) return false;
  record_font_undo(s);
  liquid_field_ref(editable_liquid_style(s), field) = value;
  touch(s);
  return true;
}

void prepare_liquid_base(Font& font, std::size_t g) {
  if (g >= font.glyphs.size() || !font.glyphs[g]->liquid.empty()) return;
  bool drawn = false;
  // One drawn layer of any master is enough, and components alone count as a drawing.
  for (const auto& [key, layer] : font.glyphs[g]->layers)
    if (!layer.contours.empty() || !layer.components.empty()) drawn = true;
  if (drawn) capture_liquid_base(font, g);
  else if (!font.glyphs[g]->liquid_base.empty()) edit_glyph(font, g).liquid_base.clear();
}

bool liquid_node_valid(const LiquidNode& n) {
  return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.r) && n.r >= 0;
}

LiquidFit liquid_fit(double x0, double y0, double x1, double y1, double advance, double ascender, double descender) {
  LiquidFit f;
  f.box_w = std::max(advance, 400.0);
  f.box_h = std::max(ascender - descender, 100.0);
  // Keeps 70 points of height and 200 of width free before the limits apply. A 1000 by 570 canvas
  // with advance 600, ascender 800 and descender -200 gives min(500 / 1000, 800 / 600) = 0.5.
  double s = std::min((y1 - y0 - 70) / f.box_h, (x1 - x0 - 200) / f.box_w);
  // std::clamp would hand NaN back unchanged, so a non-finite scale is replaced first. A canvas
  // smaller than the margins gives a negative scale, which the clamp lifts to 0.05.
  if (!std::isfinite(s)) s = 0.05;
  f.s = std::clamp(s, 0.05, 4.0);
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  f.ox = cx - f.s * f.box_w / 2;
  // Puts the middle between ascender and descender at the canvas centre: in the example above, by
  // = 285 + 0.5 * 600 / 2 = 435, so the ascender lands at 35 and the descender at 535.
  f.by = cy + f.s * (ascender + descender) / 2;
  return f;
}

std::string liquid_header_text(const Glyph& g, Lang lang) {
  std::string t = g.name;
  if (!g.unicodes.empty()) t += fmt::format(" · U+{:04X}", g.unicodes.front());
  std::size_t nodes = 0;
  for (const LiquidStroke& st : g.liquid) nodes += st.nodes.size();
  t += counted_format(tr(lang, " · {} {trait|traits} · {} {nœud|nœuds}", " · {} {stroke|strokes} · {} {node|nodes}"),
                      lang, g.liquid.size(), nodes);
  return t;
}

bool liquid_note_due(const Glyph& g, std::string_view master_id) {
  if (g.liquid.empty()) return false;
  auto it = g.layers.find(master_id);
  return it == g.layers.end() || (it->second.contours.empty() && it->second.components.empty());
}

double liquid_advance(const Glyph& g, std::string_view master_id) {
  auto it = g.layers.find(master_id);
  return it == g.layers.end() ? 0.0 : it->second.width;
}

std::string liquid_report_line(const AppState& s) {
  const LiquidViewState& v = s.liquid;
  const Lang l = s.lang;
  if (!v.glyph || *v.glyph >= doc(s).font->glyphs.size()) return tr(l, "liquide : aucun glyphe", "liquid: no glyph");
  const Glyph& g = *doc(s).font->glyphs[*v.glyph];
  std::size_t nodes = 0;
  for (const LiquidStroke& st : g.liquid) nodes += st.nodes.size();
  std::string sel;
  for (const LiquidRef& r : v.selection) sel += fmt::format("{}({}, {})", sel.empty() ? "" : ", ", r.first, r.second);
  const bool base = std::any_of(g.liquid_base.begin(), g.liquid_base.end(), [](const auto& e) { return !e.second.empty(); });
  std::string preview = tr(l, "aperçu aucun", "preview none");
  // When the cached preview is out of date, the peek builds one and does not store it, so a report
  // can cost a full build each time.
  if (auto p = liquid_preview_peek(s, *v.glyph))
    preview = counted_format_plain(tr(l, "aperçu {} {contour|contours} {} {nœud|nœuds}", "preview {} {contour|contours} {} {node|nodes}"),
                                   l, p->contours, p->nodes);
  return counted_format_plain(tr(l, "liquide : glyphe {} · outil {} · {} {trait|traits} · {} {nœud|nœuds} · sélection [{}] · fond {} · {}",
                                 "liquid: glyph {} · tool {} · {} {stroke|strokes} · {} {node|nodes} · selection [{}] · base {} · {}"),
                              l, g.name, v.tool == LiquidTool::Draw ? tr(l, "tracer", "draw") : tr(l, "déplacer", "move"),
                     g.liquid.size(), nodes, sel, base ? tr(l, "oui", "yes") : tr(l, "non", "no"), preview);
}

void sync_liquid_glyph(AppState& s) {
  LiquidViewState& v = s.liquid;
  const Font& f = *doc(s).font;
  const bool in_range = v.glyph && *v.glyph < f.glyphs.size();
  // A view glyph that is unset, out of range or unchanged since the last call follows the tab; one
  // that changed leads the editor. With 3 stored, view 3 and tab 5 give 5, while view 7 activates
  // or opens the tab of glyph 7.
  if (!in_range || v.glyph == v.synced_glyph) {
    const std::optional<std::size_t> tab = active_tab_glyph_index(doc(s).editor, f);
    if (tab != v.glyph) {
      // The selected pairs index the old glyph's strokes and would name unrelated nodes on the new
      // one.
      v.primary.reset();
      v.selection.clear();
    }
    v.glyph = tab;
  } else {
    const std::string& name = f.glyphs[*v.glyph]->name;
    auto it = std::find(doc(s).editor.tabs.begin(), doc(s).editor.tabs.end(), name);
    if (it != doc(s).editor.tabs.end()) set_active_cell(doc(s).editor, std::size_t(it - doc(s).editor.tabs.begin()));
    else open_glyph_tab(doc(s).editor, {name});
  }
  v.synced_glyph = v.glyph;
}

}  // namespace quillora
