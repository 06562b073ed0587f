/*
 * Lays out a brush's number fields, sliders and pressure button, writing each edit straight into
 * the brush it is given. The local helpers share the result and the first-entry flag: next places
 * an entry and note merges a widget's response, so a new widget has to go through both to be laid
 * out and reported.
 */
#include "app/ui/brush_panel.h"

#include <string>

#include <imgui.h>

#include "app/shell/lang_text.h"
#include "app/ui/widgets.h"

namespace quillora::ui {

BrushPanelResult brush_settings_panel(const Palette& p, Lang lang, Brush& b, bool show_smoothing, bool in_row) {
  BrushPanelResult out;
  bool first = true;
  auto next = [&] {
    // The first entry skips SameLine, otherwise it would join whatever the caller drew before the
    // panel.
    if (in_row && !first) ImGui::SameLine();
    first = false;
  };
  auto note = [&](const Response& r) {
    // Results accumulate, so a later idle widget cannot erase an earlier change.
    out.changed = out.changed || r.changed;
    out.editing = out.editing || r.started || r.gained_focus;
  };
  auto number = [&](const char* id, TextPair label, double& v, double lo, double hi, const char* format) {
    next();
    muted_label(p, label.in(lang));
    ImGui::SameLine();
    NumberStyle style;
    style.min = lo;
    style.max = hi;
    style.format = format;
    note(number_field(id, label.in(lang), v, 48, style));
  };
  // A slider with its tooltip, none when the tip is empty.
  auto slider = [&](const char* id, TextPair label, double& v, TextPair tip) {
    next();
    muted_label(p, label.in(lang));
    ImGui::SameLine();
    // The slider works on a float copy that is written back only on a change, so an untouched
    // double keeps its full precision.
    float f = float(v);
    Response r = slider_field(id, label.in(lang), f, 0, 1, 70);
    const std::string_view tip_text = tip.in(lang);
    if (!tip_text.empty() && ImGui::IsItemHovered())
      ImGui::SetTooltip("%.*s", int(tip_text.size()), tip_text.data());
    if (r.changed) v = double(f);
    note(r);
  };
  number("brush-min", {"Fin", "Thin"}, b.min, 1, 400, "%.0f");
  number("brush-max", {"Épais", "Thick"}, b.max, 1, 600, "%.0f");
  // Only the settings for the current nib are shown; the others keep their values in the brush.
  if (b.nib == Nib::Broad) {
    number("brush-angle", {"Angle", "Angle"}, b.angle, -90, 90, "%.0f°");
    number("brush-edge", {"Tranche", "Edge"}, b.edge, 1, 200, "%.0f");
  } else {
    number("brush-taper", {"Effilé", "Taper"}, b.taper, 0, 400, "%.0f");
  }
  if (show_smoothing) slider("brush-smoothing", {"Lissage", "Smoothing"}, b.smoothing, {});
  slider("brush-melt", {"Fusion", "Melt"}, b.melt,
         {"Adoucit les angles rentrants là où les traits se rejoignent (fermeture du rayon donné, en fraction de la "
          "largeur épaisse)",
          "Softens the inner corners where strokes meet (closing of the given radius, as a share of the thick width)"});
  next();
  Response soft = choice_button(p, tr(lang, "Pression douce", "Smooth pressure"), b.soft_pressure);
  soft = with_hover_text(soft,
                           tr(lang,
                              "Entre deux nœuds d’un squelette, l’épaisseur suit une courbe au lieu d’une "
                              "droite\u00A0: les panses restent rondes sans ajouter de nœuds.",
                              "Between two skeleton nodes, the width follows a curve instead of a straight line: "
                              "bowls stay round without extra nodes."));
  // The button reports a click, not a change, so the toggle sets the changed flag itself instead
  // of going through note.
  if (soft.clicked) {
    b.soft_pressure = !b.soft_pressure;
    out.changed = true;
  }
  return out;
}

}  // namespace quillora::ui
