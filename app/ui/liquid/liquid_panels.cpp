/*
 * Builds the Liquid view's matter panel, its tool bar and the bodies of its Result and Glyphs
 * tabs, all redrawn each frame from the application state. Settings are edited in the font itself:
 * an undo record is taken, the value written, then the font or glyph marked as edited and the
 * state touched. The matter panel writes to the current master's own style if it has one,
 * otherwise to the shared one. The bar and the tabs meet in s.liquid.glyph, the open glyph's
 * index, which is checked against the glyph count before it is used, since the font can change
 * under it.
 */
#include "app/ui/liquid/liquid_panels.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/edit/canvas_view.h"
#include "app/fontview/actions.h"
#include "app/liquid/liquid_apply.h"
#include "app/liquid/liquid_matter.h"
#include "app/liquid/liquid_nodes.h"
#include "app/liquid/liquid_preview.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/canvas/tool_rail.h"
#include "app/ui/liquid/liquid_view.h"
#include "app/ui/widgets.h"
#include "core/glyphdata/glyph_list.h"
#include "core/model/em_scale.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/stroke/liquid.h"
#include "core/common/text.h"

namespace quillora::ui {
namespace {

// A rule between groups of the tool bar.
void bar_rule(const Palette& p) {
  ImGui::SameLine();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float h = ImGui::GetFrameHeight();
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x, at.y + (h - 18) / 2), ImVec2(at.x + 1, at.y + (h + 18) / 2),
                                            packed(p.border));
  // Drawing on the window's draw list does not move the cursor, so this empty item reserves the
  // rule's place in the row.
  ImGui::Dummy(ImVec2(1, h));
  ImGui::SameLine();
}

// One step for a whole drag of a slider or of the Radius field, taken at
// its first change; a click-like change (a button) is a step of its own.
void widget_step(AppState& s, bool dragging) {
  // Must run before the new value is written, so that the record holds the old one. In a drag of
  // ten changes the first finds widget_undo false and records; the other nine find it true and
  // skip.
  if (!dragging || !s.liquid.widget_undo) record_font_undo(s);
  s.liquid.widget_undo = dragging;
}

// One slider of a grid: its two labels, the style field it edits, its range and its two hints. The
// order of the rows in a table is the order on screen.
struct MatterRow {
  const char* fr;
  const char* en;
  LiquidField field;
  float min, max;
  const char* tip_fr;
  const char* tip_en;
};

// Shares read as percentages (0.5 gives "50 %"), lengths as units, and Tension keeps its sign
// ("+0.50") because both directions mean something. The switch has no default, so a compiler can
// warn when a new field is not handled.
std::string matter_value_text(LiquidField f, double v) {
  switch (f) {
    case LiquidField::Mass:
    case LiquidField::Wobble:
    case LiquidField::Smooth:
    case LiquidField::PressureMin:
    case LiquidField::Spacing: return liquid_percent(v);
    case LiquidField::Melt:
    case LiquidField::Step: return liquid_units(v);
    case LiquidField::Tension: return fmt::format("{:+.2f}", v);
    case LiquidField::PressureCurve: return fmt::format("{:.2f}", v);
    case LiquidField::Radius: break;
  }
  return liquid_units(v);
}

// The rows of one grid; true when a value changed. `dragging` tells whether a slider is held.
bool matter_grid(AppState& s, const char* id, std::span<const MatterRow> rows, LiquidStyle& copy, bool& dragging) {
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  bool changed = false;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10, 8));
  // BeginTable returns false when the table is not visible, and EndTable may be called only when
  // it returned true. The style variable is popped outside the test for that reason.
  if (ImGui::BeginTable(id, 3, ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed, 84);
    ImGui::TableSetupColumn("slider", ImGuiTableColumnFlags_WidthFixed, 118);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthFixed, 46);
    for (const MatterRow& row : rows) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      muted_label(p, tr(lang, row.fr, row.en));
      ImGui::TableNextColumn();
      double& field = liquid_field_ref(copy, row.field);
      // A setting that is not finite puts the slider at the row's minimum; the field itself is
      // left alone until the user moves the slider.
      float v = std::isfinite(field) ? float(field) : row.min;
      Response r = slider_field(row.en, tr(lang, row.fr, row.en), v, row.min, row.max, 118);
      with_hover_text(r, tr(lang, row.tip_fr, row.tip_en));
      // The flag is only ever raised here, so the panel can pass the same one through both grids
      // and learn whether a slider of either is held.
      if (r.active) dragging = true;
      if (r.changed) {
        // Written only on a change: copying v back each frame would round the stored double
        // through a float.
        field = v;
        changed = true;
      }
      ImGui::TableNextColumn();
      // The text is read from the field after the write, so the number follows the slider in the
      // same frame.
      caption_label(p, matter_value_text(row.field, field));
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  return changed;
}

// The ranges are in stored values, not in displayed ones: Mass from 0.2 to 3.0 reads as 20 % to
// 300 %.
constexpr MatterRow kMatterRows[] = {
    {"Masse", "Mass", LiquidField::Mass, 0.2f, 3.0f, "Facteur sur tous les rayons", "Factor on every radius"},
    {"Fusion", "Melt", LiquidField::Melt, 0, 200, "Deux traits plus proches que cela se rejoignent en goutte",
     "Two strokes closer than this merge into a drop"},
    {"Tension", "Tension", LiquidField::Tension, -1, 1, "Positive, la surface rentre ; négative, elle gonfle",
     "Positive pulls the surface in; negative swells it"},
    {"Ondulation", "Wobble", LiquidField::Wobble, 0, 1, "Fait trembler le bord", "Makes the edge tremble"},
    {"Lissage", "Smoothing", LiquidField::Smooth, 0, 1, "Lisse la surface relevée avant les courbes",
     "Smooths the traced surface before fitting curves"},
    {"Pas", "Step", LiquidField::Step, 2, 20, "Finesse du relevé : plus petit, plus fidèle, plus lent",
     "Sampling step: smaller is finer and slower"},
};
// PressureMin starts at 0.02, shown as 2 %, and ends at 1.0, where its hint says pressure no
// longer matters.
constexpr MatterRow kPressureRows[] = {
    {"Effleurement", "Light touch", LiquidField::PressureMin, 0.02f, 1.0f,
     "Rayon d'un trait à peine appuyé, en part du rayon réglé (100 % : pression sans effet)",
     "Radius of a barely pressed stroke, as a share of the set radius (100 %: pressure has no effect)"},
    {"Courbe", "Curve", LiquidField::PressureCurve, 0.3f, 3.0f,
     "Moins de 1 : le trait s'épaissit vite ; plus de 1 : il faut appuyer pour l'épaissir, les traits fins sont plus "
     "faciles",
     "Below 1: the stroke thickens quickly; above 1: you must press to thicken it, thin strokes are easier"},
    {"Écart des nœuds", "Node spacing", LiquidField::Spacing, 0.1f, 1.0f,
     "Distance entre deux nœuds d'un trait, en part de son rayon : plus petit, la pression et le geste sont suivis "
     "de plus près (plus de nœuds)",
     "Distance between two nodes of a stroke, as a share of its radius: smaller follows pressure and gesture more "
     "closely (more nodes)"},
};

void wrapped(const Palette&, Rgba colour, float size, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(colour.r / 255.f, colour.g / 255.f, colour.b / 255.f, colour.a / 255.f));
  // Zero wraps at the right edge of the content region, so the text follows the width of the
  // panel. Both pushes are popped below, in reverse order.
  ImGui::PushTextWrapPos(0);
  coloured_label(proportional(size), colour, text);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

}  // namespace

// Takes a share, not a percentage: 0.25 gives "25 %" and 1.5 gives "150 %".
std::string liquid_percent(double v) { return fmt::format("{:.0f} %", v * 100); }
std::string liquid_units(double v) { return fmt::format("{:.0f} u", v); }

// The counts choose singular or plural in the current language, while the width is rounded to a
// whole number: 499.6 is written as 500.
std::string liquid_result_stats_text(Lang lang, std::size_t contours, std::size_t nodes, double width) {
  return fmt::format("{} · {} · {} {:.0f}", counted(contours, {"contour", "contour"}, {"contours", "contours"}, lang),
                     counted(nodes, {"nœud", "node"}, {"nœuds", "nodes"}, lang), tr(lang, "chasse", "width"), width);
}

void liquid_matter_panel(AppState& s) {
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  Font& f = *doc(s).font;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
  // The widgets work on a copy, so the font is still unchanged when the undo record is taken
  // further down. Several changes in one frame are then written together.
  LiquidStyle copy = displayed_liquid_style(s);
  bool dragging = false;
  section_heading(p, tr(lang, "Matière", "Matter"));
  bool changed = matter_grid(s, "liquid-matter-grid", kMatterRows, copy, dragging);
  if (choice_button(p, tr(lang, "Miroir", "Mirror"), copy.mirror).clicked) {
    copy.mirror = !copy.mirror;
    changed = true;
  }
  ImGui::SameLine();
  if (text_button(p, tr(lang, "Réglages par défaut", "Default settings")).clicked) {
    // The radius has no row in these grids, being set in the tool bar, so the reset carries it
    // over. Everything else goes back to the defaults, including the pressure settings and Mirror.
    const double radius = copy.radius;
    copy = default_liquid_style(f);
    copy.radius = radius;
    changed = true;
  }
  section_heading(p, tr(lang, "Pression et tracé", "Pressure and drawing"));
  // The compound assignment always evaluates its right side, so the second grid is drawn even when
  // the first has already reported a change. A short-circuiting "or" would make it vanish for that
  // frame.
  changed |= matter_grid(s, "liquid-pressure-grid", kPressureRows, copy, dragging);
  if (changed) {
    widget_step(s, dragging);
    // A master with its own entry is changed alone. Without one the shared style is written, which
    // also changes the other masters that have no entry.
    if (auto it = f.liquid_masters.find(doc(s).current_master); it != f.liquid_masters.end()) it->second = copy;
    else f.liquid = copy;
    mark_font_edited(s);
    touch(s);
  } else if (!dragging && !ImGui::IsAnyItemActive()) {
    // The next change may record a new undo step only once nothing is held. A slider held still
    // reports no change but must keep its step open, and the test for any active item also covers
    // the Radius field of the tool bar, which shares this flag.
    s.liquid.widget_undo = false;
  }
  section_heading(p, "Masters");
  for (const Master& m : f.masters) {
    const LiquidStyle st = liquid_style_for_master(f, m.id);
    if (m.id == doc(s).current_master) strong_label(p, m.name);
    else muted_label(p, m.name);
    std::string summary = fmt::format("{:.0f} % · {:.0f} u", st.mass * 100, st.melt);
    // The note marks a master without its own entry, whose matter follows the shared style.
    if (!f.liquid_masters.count(m.id)) summary += tr(lang, " · commun", " · shared");
    ImGui::SameLine();
    const float w = text_size(monospace(11), summary).x;
    // Right-aligns the summary 2 pixels from the edge of the content. In a narrow panel the larger
    // of the two positions wins, so the text starts after the name instead of covering it.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - w - 2));
    caption_label(p, summary);
  }
  // With a single master, its own matter and the shared one would serve the same purpose, so the
  // choice is offered from two masters on.
  if (f.masters.size() >= 2) {
    const bool own = f.liquid_masters.count(doc(s).current_master) > 0;
    if (text_button(p, own ? tr(lang, "Revenir à la matière commune", "Back to the shared matter")
                           : tr(lang, "Matière propre à ce master", "Own matter for this master"))
            .clicked) {
      record_font_undo(s);
      // Going back erases the master's own settings, which only undo brings back. Going the other
      // way starts from a copy of the shared style, or from the defaults when the font has none
      // yet.
      if (own) f.liquid_masters.erase(doc(s).current_master);
      else f.liquid_masters[doc(s).current_master] = f.liquid.value_or(default_liquid_style(f));
      mark_font_edited(s);
      touch(s);
    }
    wrapped(
        p, p.text_faint, 12.5f,
        tr(lang,
           "Les traits sont les mêmes dans chaque master ; seule la matière change. « Appliquer » pose la silhouette "
           "dans le master affiché, avec sa matière. Pour une fonte variable, les silhouettes doivent garder le même "
           "nombre de nœuds : la barre d'état et le panneau Masters signalent les écarts.",
           "The strokes are the same in every master; only the matter changes. Apply writes the outline into the "
           "shown master, with its matter. For a variable font the outlines must keep the same node count: the "
           "status bar and the Masters panel report any mismatch."));
  }
  ImGui::Dummy(ImVec2(1, 8));
  section_heading(p, tr(lang, "Comment ça marche", "How it works"));
  wrapped(
      p, p.text_muted, kBodyTextSize,
      tr(lang,
         "Chaque trait est une chaîne de nœuds à rayon propre. La matière est la distance à ces traits, fondue par "
         "un minimum doux : deux traits plus proches que la Fusion se rejoignent en goutte. La Tension rentre ou "
         "gonfle la surface, l'Ondulation fait trembler le bord. La surface est relevée au Pas choisi, lissée, puis "
         "rejouée en courbes avec des nœuds aux extrêmes.",
         "Each stroke is a chain of nodes with their own radius. The matter is the distance to these strokes, "
         "blended by a smooth minimum: two strokes closer than Melt merge into a drop. Tension pulls the surface "
         "in or swells it, Wobble makes the edge tremble. The surface is traced at the chosen Step, smoothed, "
         "then fitted with curves and nodes at the extremes."));
  wrapped(p, p.text_faint, 12.5f,
          tr(lang,
             "Tracer : glisser pose un trait, un clic une goutte. Déplacer : clic choisit un nœud, Maj+clic en ajoute "
             "un, double-clic prend tout le trait, glisser dans le vide cerne une sélection ; glisser déplace la "
             "sélection, les flèches la décalent, Alt+molette change ses rayons, Suppr la retire ; J joint deux traits "
             "par leurs bouts, K coupe au nœud, I insère entre deux nœuds, S lisse. Les traits restent dans le glyphe "
             "pour y revenir.",
             "Draw: drag lays a stroke, a click a drop. Move: click picks a node, Shift+click adds one, double-click "
             "takes the whole stroke, dragging in empty space draws a marquee; dragging moves the selection, arrows "
             "nudge it, Alt+wheel changes its radii, Delete removes it; J joins two strokes by their ends, K cuts at "
             "the node, I inserts between two nodes, S smooths. The strokes stay in the glyph to come back to."));
  ImGui::PopStyleVar();
}

void liquid_apply_buttons(AppState& s) {
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  const Font& f = *doc(s).font;
  // An index past the end of the glyph list counts as no glyph, which keeps the accesses below
  // within bounds.
  const std::optional<std::size_t> g = s.liquid.glyph && *s.liquid.glyph < f.glyphs.size() ? s.liquid.glyph : std::nullopt;
  const bool can = g && !f.glyphs[*g]->liquid.empty();
  Response a = accent_button(p, tr(lang, "Appliquer au glyphe", "Apply to glyph"), can);
  with_hover_text(a, tr(lang, "Pose la silhouette dans le calque du master ; les traits restent",
                        "Writes the outline into the master layer; the strokes stay"));
  // The test of can is also what guarantees that g holds a value here.
  if (a.clicked && can) apply_liquid_to_glyph(s, *g);
  ImGui::SameLine();
  // Counts the glyphs with strokes in the whole font, whichever is open; at zero the button is
  // disabled.
  std::size_t n = 0;
  for (const GlyphHandle& each : f.glyphs)
    if (!each->liquid.empty()) ++n;
  const std::string all = apply_to_all_drawn_label(lang, n);
  if (text_button_if(p, all, n > 0).clicked && n > 0) apply_liquid_to_all(s);
  bar_rule(p);
  liquid_toolbar(s, p);
}

// One has its own sentence because the French plural "aux" cannot stand before it. Zero takes the
// plural template like any other number.
std::string apply_to_all_drawn_label(Lang lang, std::size_t drawn) {
  if (drawn == 1) return std::string(tr(lang, "Appliquer au 1 dessiné", "Apply to the 1 drawn"));
  return counted_format(tr(lang, "Appliquer aux {} dessinés", "Apply to all {} drawn"), lang, drawn);
}

void liquid_toolbar(AppState& s, const Palette& p) {
  const Lang lang = s.lang;
  LiquidViewState& v = s.liquid;
  strong_label(p, tr(lang, tool_rail_row(doc(s).editor.tool).fr, tool_rail_row(doc(s).editor.tool).en));
  bar_rule(p);
  // with_hover_text hands the response back, so the click can be read in the same expression. The
  // hint is just the tool's key.
  if (with_hover_text(choice_button(p, tr(lang, "Tracer", "Draw"), v.tool == LiquidTool::Draw), "D").clicked)
    v.tool = LiquidTool::Draw;
  ImGui::SameLine();
  if (with_hover_text(choice_button(p, tr(lang, "Déplacer", "Move"), v.tool == LiquidTool::Move), "V").clicked)
    v.tool = LiquidTool::Move;
  // Guards each later use of the glyph index in this function, in the node operations as in the
  // melt button.
  const bool has_glyph = v.glyph && *v.glyph < doc(s).font->glyphs.size();
  if (v.tool == LiquidTool::Move && has_glyph) {
    bar_rule(p);
    // Read once for the row: if a button below changes the selection, the buttons after it are
    // still drawn with this count until the next frame.
    const std::size_t n = liquid_working_list(v).size();
    caption_label(p, counted(n, {"nœud", "node"}, {"nœuds", "nodes"}, lang));
    struct Op {
      const char* fr;
      const char* en;
      const char* key;
      const char* tip_fr;
      const char* tip_en;
      // All operations take the state and the glyph index, so a new button needs only a new row in
      // the table.
      void (*run)(AppState&, std::size_t);
    };
    const Op ops[] = {
        {"Joindre", "Join", "J", "Relie deux traits par leurs bouts sélectionnés (un bout de chaque)",
         "Connects two strokes by their selected ends (one end of each)", join_liquid_strokes},
        {"Couper", "Cut", "K", "Coupe le trait en deux à chaque nœud intérieur sélectionné",
         "Cuts the stroke in two at every selected inner node", cut_liquid_strokes},
        {"Insérer", "Insert", "I", "Ajoute un nœud au milieu de chaque segment dont les deux bouts sont sélectionnés",
         "Adds a node in the middle of every segment whose both ends are selected", insert_liquid_nodes},
        {"Lisser", "Smooth", "S", "Rapproche chaque nœud sélectionné de la moyenne de ses voisins",
         "Moves every selected node towards the average of its neighbours", smooth_liquid_nodes},
        {"Supprimer", "Delete", nullptr, "Retire les nœuds sélectionnés (Suppr)", "Removes the selected nodes (Delete)",
         delete_liquid_nodes},
    };
    for (const Op& op : ops) {
      ImGui::SameLine();
      Response r = text_button_if(p, tr(lang, op.fr, op.en), n > 0);
      // The key is added in brackets, as in "(J)". Delete has a null key because its hint already
      // names one.
      const std::string tip = op.key ? fmt::format("{} ({})", tr(lang, op.tip_fr, op.tip_en), op.key)
                                     : std::string(tr(lang, op.tip_fr, op.tip_en));
      with_hover_text(r, tip);
      if (r.clicked && n > 0) op.run(s, *v.glyph);
    }
  }
  bar_rule(p);
  muted_label(p, tr(lang, "Rayon", "Radius"));
  ImGui::SameLine();
  // A copy taken before the two controls below. The Mirror button therefore toggles the value it
  // displayed.
  const LiquidStyle shown = displayed_liquid_style(s);
  // A stored radius that is not finite is shown as 60; the font keeps its value until the field is
  // edited.
  double radius = std::isfinite(shown.radius) ? shown.radius : 60;
  NumberStyle style;
  style.min = 1;
  style.max = 400;
  style.format = "%.0f u";
  Response r = number_field("liquid-radius", tr(lang, "Rayon", "Radius"), radius, 70, style);
  with_hover_text(r, tr(lang, "Rayon des prochains nœuds", "Radius of the next nodes"));
  // A result that is not finite is dropped before the undo step, so it neither reaches the font
  // nor leaves an empty step behind.
  if (r.changed && std::isfinite(radius)) {
    // While the field is held this shares the one-step-per-drag flag with the sliders of the
    // matter panel, which is also where the flag is lowered when nothing is active.
    widget_step(s, r.active);
    editable_liquid_style(s).radius = radius;
    mark_font_edited(s);
    touch(s);
  }
  ImGui::SameLine();
  Response m = choice_button(p, tr(lang, "Miroir", "Mirror"), shown.mirror);
  with_hover_text(m, tr(lang, "Les traits se reflètent autour du milieu de la chasse",
                        "Strokes mirror around the middle of the width"));
  if (m.clicked) {
    // A click is a whole change in itself, so it records directly and leaves the drag flag as it
    // was.
    record_font_undo(s);
    editable_liquid_style(s).mirror = !shown.mirror;
    mark_font_edited(s);
    touch(s);
  }
  if (has_glyph) {
    const Glyph& g = *doc(s).font->glyphs[*v.glyph];
    // Looks through the layers of every master, and a layer made only of components counts as
    // drawn too.
    const bool drawn = std::any_of(g.layers.begin(), g.layers.end(), [](const auto& e) {
      return !e.second.contours.empty() || !e.second.components.empty();
    });
    const bool based = !g.liquid_base.empty();
    // A glyph with a base keeps the button even if its layers have become empty, otherwise the
    // base could not be switched off from here.
    if (drawn || based) {
      ImGui::SameLine();
      Response b = choice_button(p, tr(lang, "Fondre dans le dessin", "Melt into drawing"), based);
      with_hover_text(b,
                      tr(lang,
                         "Les traits se fondent dans le dessin d'origine du glyphe (relevé au premier trait) : la "
                         "Fusion fait le congé, le reste du dessin ne bouge pas. Éteint : les traits seuls font la "
                         "silhouette et « Appliquer » remplace le dessin.",
                         "Strokes melt into the glyph's original drawing (taken at the first stroke): Melt makes the "
                         "fillet, the rest of the drawing stays. Off: the strokes alone make the outline and Apply "
                         "replaces the drawing."));
      if (b.clicked) {
        const std::size_t gi = *v.glyph;
        record_font_undo(s);
        if (based) edit_glyph(*doc(s).font, gi).liquid_base.clear();
        else capture_liquid_base(*doc(s).font, gi);
        // Only this glyph's data changed, so the glyph is marked, whereas a change of style marks
        // the font.
        mark_glyph_edited(s, gi);
        touch(s);
      }
    }
  }
}

void liquid_glyph_stepper(AppState& s, const Palette& p) {
  const Lang lang = s.lang;
  if (!s.liquid.glyph || *s.liquid.glyph >= doc(s).font->glyphs.size()) return;
  // The index is copied so that the name and both buttons of this frame speak of the same glyph,
  // even after a click on the first button.
  const std::size_t g = *s.liquid.glyph;
  // At index 0 the click does nothing; subtracting one from the unsigned index would wrap to a
  // huge number. At the other end, index 4 of 5 glyphs fails the test 5 < 5.
  if (with_hover_text(text_button(p, "◀"), tr(lang, "Glyphe précédent", "Previous glyph")).clicked && g > 0)
    s.liquid.glyph = g - 1;
  ImGui::SameLine();
  strong_label(p, doc(s).font->glyphs[g]->name);
  ImGui::SameLine();
  if (with_hover_text(text_button(p, "▶"), tr(lang, "Glyphe suivant", "Next glyph")).clicked &&
      g + 1 < doc(s).font->glyphs.size())
    s.liquid.glyph = g + 1;
}

void liquid_help_label(const Palette& p, Lang lang) {
  ImGui::PushTextWrapPos(0);
  muted_label(p,
              tr(lang,
                 "Matière des traits fondus, relevée et rejouée en courbes, nœuds aux extrêmes. Appliquer pose cette "
                 "silhouette dans le calque du master ; les traits restent dans le glyphe pour y revenir.",
                 "Matter of the melted strokes, traced and fitted with curves, nodes at extremes. Apply writes this "
                 "outline into the master layer; the strokes stay in the glyph."));
  ImGui::PopTextWrapPos();
}

void liquid_result_tab(AppState& s, const Palette& p) {
  if (!s.liquid.glyph || *s.liquid.glyph >= doc(s).font->glyphs.size()) return;
  ImGui::Dummy(ImVec2(1, 8));
  liquid_glyph_stepper(s, p);
  if (!s.liquid.glyph) return;
  // The stepper may just have moved to a neighbour, so the index is read again here and the
  // preview belongs to the glyph now open.
  const std::optional<LiquidPreview> result = liquid_preview_latest(s, *s.liquid.glyph);
  const MasterMetrics m = master_metrics(*doc(s).font, doc(s).current_master);
  // The floor of 40 leaves 16 pixels of drawing width once the 24 pixels of margin are taken off,
  // so the scale stays positive in a very narrow dock.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
  auto [box, painter] = framed_box(p, width, 190);
  CanvasPainter cp(painter.list, painter.clip);
  const Rect r = box.rect;
  if (!result) {
    cp.text(r.centre(), TextAnchor::CentreCentre, proportional(12), p.text_faint,
            tr(s.lang, "Tracez des traits sur le canevas.", "Draw strokes on the canvas."));
  } else {
    // The smaller of the height and width fits is used. From 800 to −200 in a box 190 high, the
    // height gives 166 / 1000 = 0.166; a width of 600 in a box 324 wide gives 0.5, so 0.166 is
    // kept.
    double sc = (r.height() - 24) / std::max(m.ascender - m.descender, 100.0);
    const double sw = (r.width() - 24) / std::max(result->width, 1.0);
    if (!std::isfinite(sc)) sc = sw;
    sc = std::min(sc, sw);
    const float ox = float(r.centre().x - result->width * sc / 2);
    // Screen y grows downwards and the descender is normally negative, so adding it lifts the
    // baseline: −200 at 0.166 puts it 33.2 pixels above the bottom margin.
    const float by = float(r.max.y - 12 + m.descender * sc);
    paint_liquid_preview(s.liquid, cp, *result, liquid_preview_key(s, *s.liquid.glyph), ox, by, float(sc),
                         fill_tolerance(float(sc)), p.text_strong);
  }
  ImGui::Dummy(ImVec2(1, 6));
  if (result) caption_label(p, liquid_result_stats_text(s.lang, result->contours, result->nodes, result->width));
  liquid_help_label(p, s.lang);
}

void liquid_glyphs_tab(AppState& s, const Palette& p) {
  const Lang lang = s.lang;
  std::size_t n = 0;
  for (const GlyphHandle& each : doc(s).font->glyphs)
    if (!each->liquid.empty()) ++n;
  ImGui::Dummy(ImVec2(1, 8));
  muted_label(p, counted(n, {"glyphe liquide", "liquid glyph"}, {"glyphes liquides", "liquid glyphs"}, lang));
  bool submit = false;
  Response field =
      text_field(p, "liquid-add", tr(lang, "Glyphes à ajouter", "Glyphs to add"), s.liquid.add_text,
                 tr(lang, "Ajouter : A, a-z, eacute…", "Add: A, a-z, eacute…"), proportional(kBodyTextSize), 150);
  // Leaving the field submits only if Enter was pressed in the same frame; clicking elsewhere
  // keeps the text without adding anything.
  if (field.lost_focus && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)))) submit = true;
  ImGui::SameLine();
  if (text_button(p, tr(lang, "Ajouter", "Add")).clicked) submit = true;
  if (submit) {
    const std::vector<GlyphSpec> typed = parse_glyph_list(s.liquid.add_text);
    // When nothing could be read from the text it stays in the field, so the user can correct it.
    if (!typed.empty()) {
      add_glyphs_to_font(s, typed);
      for (const GlyphSpec& wanted : typed) {
        // The lookup comes after the adding, so new glyphs are found as well. It tries the name
        // first, then the code point, which catches a character the font already has under another
        // name. The first match is opened and the rest of the list is ignored.
        std::optional<std::size_t> found = glyph_index(*doc(s).font, wanted.name);
        if (!found && wanted.code_point) found = glyph_index_by_unicode(*doc(s).font, *wanted.code_point);
        if (found) {
          s.liquid.glyph = found;
          s.liquid.primary.reset();
          break;
        }
      }
      s.liquid.add_text.clear();
    }
  }
  const MasterMetrics m = master_metrics(*doc(s).font, doc(s).current_master);
  ImGui::Dummy(ImVec2(1, 4));
  // The height is kept at 100 or more because the grid divides by it. The grid only reports a
  // click; opening the glyph is done here.
  if (auto clicked = liquid_glyph_grid(s, std::max(m.ascender - m.descender, 100.0), m.descender)) {
    s.liquid.glyph = clicked;
    s.liquid.primary.reset();
  }
}

std::optional<std::size_t> liquid_glyph_grid(AppState& s, double H, double D) {
  const Palette& p = s.palette;
  std::optional<std::size_t> clicked;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
  const float avail = ImGui::GetContentRegionAvail().x;
  // A cell of 54 and a gap of 6 take 60 pixels, and the last cell needs no gap, hence the added 6:
  // 300 pixels give 306 / 60, so 5 cells. At least one is kept, since the row count divides by
  // this.
  const std::size_t per_row = std::max<std::size_t>(1, std::size_t((avail + 6) / 60));
  // The open glyph's preview comes from the worker that builds it while it is
  // edited; others are rebuilt within the frame's budget (shared with the
  // strip), a stale one staying drawn until its turn.
  const auto until = liquid_rebuild_deadline(s.liquid);
  const std::size_t count = doc(s).font->glyphs.size();
  ImGuiListClipper clipper;
  // Rounds up so that a partly filled last row counts: 13 glyphs at 5 per row make 3 rows.
  const std::size_t rows = (count + per_row - 1) / per_row;
  // The row height must equal the cell's 64 plus the vertical spacing of 6 pushed above. The
  // clipper uses it to work out which rows are visible, so change the three together.
  clipper.Begin(int(rows), 70);
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      for (std::size_t col = 0; col < per_row; ++col) {
        const std::size_t g = std::size_t(row) * per_row + col;
        if (g >= count) break;
        if (col > 0) ImGui::SameLine();
        const Glyph& glyph = *doc(s).font->glyphs[g];
        const bool open = s.liquid.glyph == g;
        const bool has_strokes = !glyph.liquid.empty();
        std::optional<LiquidPreview> fresh;
        if (has_strokes) fresh = open ? liquid_preview_latest(s, g) : liquid_preview_budgeted(s, g, until, ImGui::GetFrameCount());
        // Points into fresh, so it is valid only within this pass of the loop.
        const LiquidPreview* preview = fresh ? &*fresh : nullptr;
        // Every cell uses the same widget name, and the glyph index is what keeps their identities
        // apart.
        ImGui::PushID(int(g));
        Response r = clickable_area("liquid-cell", 54, 64);
        ImGui::PopID();
        describe_response(r, open, glyph.name);
        CanvasPainter cp(ImGui::GetWindowDrawList(), r.rect);
        const Rect c = r.rect;
        if (has_strokes) {
          // The frame drawn over it covers the fill's edge: no smoothed fringe.
          ImDrawList* list = ImGui::GetWindowDrawList();
          const ImDrawListFlags flags = list->Flags;
          list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
          cp.filled_rect(c, p.paper, 3);
          // The flags belong to the whole window's list, so they are put back before anything else
          // is drawn.
          list->Flags = flags;
        }
        cp.rect(c, {1, open ? p.accent : has_strokes ? p.hairline : p.border}, 3);
        // Covers a glyph without strokes as well as one whose preview is not available yet; both
        // show their name.
        if (!preview) {
          cp.text(c.centre(), TextAnchor::CentreCentre, proportional(13), p.text_faint, glyph.name);
        } else {
          // A cell of 54 by 64 leaves 44 by 50 inside its margins. With H at 1000 and a width of
          // 600, the height gives 0.05 and the width 0.073, so 0.05 is used; a D of −200 then sets
          // the baseline 17 pixels above the cell's bottom.
          const double sc = std::min((c.height() - 14) / H, (c.width() - 10) / std::max(preview->width, 1.0));
          const float ox = float(c.centre().x - preview->width * sc / 2);
          const float by = float(c.max.y - 7 + D * sc);
          paint_liquid_preview(s.liquid, cp, *preview, liquid_preview_key(s, g), ox, by, float(sc),
                               liquid_thumbnail_tolerance(sc), open ? p.text_strong : p.text, true);
        }
        if (has_strokes) {
          auto layer = glyph.layers.find(doc(s).current_master);
          // Only the current master's layer is looked at, so the dot of one glyph can differ from
          // master to master.
          const bool applied = layer != glyph.layers.end() && !layer->second.contours.empty();
          cp.dot({c.max.x - 7, c.min.y + 7}, applied ? p.success : p.warning);
        }
        // The click is kept and the loop goes on, so the remaining cells are drawn and the clipper
        // and the style variable are closed as usual.
        if (r.clicked) clicked = g;
      }
    }
  }
  clipper.End();
  ImGui::PopStyleVar();
  return clicked;
}

}  // namespace quillora::ui
