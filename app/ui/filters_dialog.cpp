/*
 * Draws the window of the open filter and decides once per frame what becomes of it. The window
 * shows either the reason the filter cannot run or the controls of its kind, which write straight
 * into the filter parameters held in the app state. The buttons only set local flags. Once the
 * window has been ended, one of apply, cancel or preview runs, so it works with the parameters as
 * edited in this frame.
 */
#include "app/ui/filters_dialog.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/filters/filters_dialog.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/placement.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

constexpr float kColumnWidth = 290;
constexpr float kSliderWidth = 200;

// Binds palette, language and parameters once, so that kind_controls can describe a row in one
// call. The methods are const and still edit the parameters, because constness does not reach
// through a reference. The references tie the object to the call that made it.
struct FilterRows {
  const Palette& p;
  Lang lang;
  FilterParams& params;

  void caption(std::string_view text) const { tinted_label_info(p.text_muted, text); }

  // A captioned slider showing its value, held to its range on its step.
  void slider(const char* id, TextPair label, double& value, double lo, double hi, double step) const {
    const std::string_view text = label.in(lang);
    caption(text);
    // The widget works on a float copy and the double is rewritten only on a change, so drawing
    // alone does not round a stored value. With a step of 0.5, 12.3 divides to 24.6, rounds to 25
    // and is stored as 12.5. The clamp comes last because the nearest multiple may fall just
    // outside the range.
    float v = float(value);
    if (slider_field(id, text, v, float(lo), float(hi), kSliderWidth).changed)
      value = std::clamp(std::round(double(v) / step) * step, lo, hi);
    ImGui::SameLine(0, 8);
    ImGui::TextUnformatted(fmt::format("{}", value).c_str());
  }

  void check(TextPair label, bool& value) const { check_box(p, label.in(lang), value); }

  // One choice of an exclusive group: it is lit while the field holds its value, and a click
  // assigns that value, which unlights the others on the next frame. Pass false for same_line
  // where the chip starts a row.
  template <class T>
  void chip(T& field, T value, TextPair label, bool same_line = true) const {
    if (same_line) ImGui::SameLine();
    if (choice_button(p, label.in(lang), field == value).clicked) field = value;
  }
};

void kind_controls(const FilterRows& r, FilterKind kind) {
  FilterParams& q = r.params;
  switch (kind) {
    case FilterKind::RoundCorners: r.slider("flt-radius", {"Rayon (unités)", "Radius (units)"}, q.radius, 1, 200, 1); break;
    case FilterKind::Offset:
      r.slider("flt-dx", {"Décalage horizontal", "Horizontal offset"}, q.dx, 0.5, 200, 0.5);
      r.slider("flt-dy", {"Décalage vertical", "Vertical offset"}, q.dy, 0.5, 200, 0.5);
      r.chip(q.mode, OffsetMode::Expand, {"Épaissir", "Expand"}, false);
      r.chip(q.mode, OffsetMode::Contract, {"Amincir", "Contract"});
      r.chip(q.mode, OffsetMode::Stroke, {"Trait", "Stroke"});
      r.caption(tr(r.lang, "Angles", "Corners"));
      ImGui::SameLine();
      // The caption's SameLine has already placed the cursor, so this first chip must not ask for
      // it again.
      r.chip(q.round_joins, false, {"vifs", "sharp"}, false);
      r.chip(q.round_joins, true, {"ronds", "round"});
      r.check({"Conserver la hauteur du dessin", "Keep the drawing height"}, q.keep_height);
      break;
    case FilterKind::FitCurve:
      r.slider("flt-pct", {"Longueur des poignées (%)", "Handle length (%)"}, q.pct, 1, 100, 1);
      break;
    case FilterKind::Simplify: {
      r.slider("flt-tol", {"Tolérance (unités)", "Tolerance (units)"}, q.tolerance, 0.5, 30, 0.5);
      // The check box writes keep_curves itself; its response is kept only to hang the explanation
      // on it.
      const Response keep = check_box(r.p, tr(r.lang, "Garder les courbes", "Keep curves"), q.keep_curves);
      with_hover_text(keep, tr(r.lang,
                               "Pour un tracé de scan\u00a0: une portion courbe ne devient jamais une droite, même à "
                               "forte tolérance.",
                               "For a scanned path: a curved portion never becomes a straight line, even at a high "
                               "tolerance."));
      break;
    }
    case FilterKind::Redraw:
      r.slider("flt-redraw", {"Écart toléré à l'encre (unités pour 1000)", "Tolerance to the ink (units per 1000)"},
               q.redraw_tolerance, 1, 15, 0.5);
      break;
    case FilterKind::Transform: {
      r.slider("flt-angle", {"Rotation (°)", "Rotation (°)"}, q.angle, -180, 180, 0.5);
      r.slider("flt-sx", {"Échelle horizontale (%)", "Horizontal scale (%)"}, q.sx, 10, 300, 0.5);
      r.slider("flt-sy", {"Échelle verticale (%)", "Vertical scale (%)"}, q.sy, 10, 300, 0.5);
      r.slider("flt-slant", {"Inclinaison (°)", "Slant (°)"}, q.slant, -45, 45, 0.5);
      // The slider edits doubles, so the count goes out to a local and back on each frame, changed
      // or not. Rounding and clamping before the cast give a whole number from 0 to 24, and a
      // larger stored count is lowered as soon as these controls are drawn.
      double copies = double(q.copies);
      r.slider("flt-copies", {"Copies", "Copies"}, copies, 0, 24, 1);
      q.copies = std::size_t(std::clamp(std::round(copies), 0.0, 24.0));
      break;
    }
    case FilterKind::Interpolate: r.slider("flt-t", {"Position (%)", "Position (%)"}, q.t, -50, 150, 1); break;
    case FilterKind::BgVectorize: {
      r.caption(tr(r.lang, "Moteur", "Engine"));
      ImGui::SameLine();
      // A chip takes no hover text, so the two engines spell out the same test and assignment by
      // hand.
      const Response precise =
          choice_button(r.p, tr(r.lang, "Précis", "Precise"), q.v_engine == VectorizeEngine::Precise);
      if (with_hover_text(precise,
                          tr(r.lang,
                             "Polygone optimal, sommets au sous-pixel, puis courbes ou angles vifs : des courbes "
                             "fidèles, sans crans.",
                             "Optimal polygon, subpixel vertices, then curves or sharp corners: faithful curves, "
                             "no jaggies."))
              .clicked)
        q.v_engine = VectorizeEngine::Precise;
      ImGui::SameLine();
      const Response classic =
          choice_button(r.p, tr(r.lang, "Classique", "Classic"), q.v_engine == VectorizeEngine::Classic);
      if (with_hover_text(classic, tr(r.lang, "L'ancien moteur, plus anguleux.", "The former engine, more angular."))
              .clicked)
        q.v_engine = VectorizeEngine::Classic;
      r.slider("flt-threshold", {"Seuil d'encre (0 : automatique)", "Ink threshold (0: automatic)"}, q.threshold, 0,
               250, 1);
      r.slider("flt-smooth", {"Lissage", "Smoothing"}, q.v_smooth, 0.3, 6, 0.1);
      r.slider("flt-corner", {"Angle vif à partir de (°)", "Sharp corner from (°)"}, q.v_corner, 10, 120, 1);
      r.slider("flt-speckle", {"Poussières (fraction de la hauteur)", "Speckles (fraction of the height)"}, q.v_speckle,
               0, 0.2, 0.005);
      r.slider("flt-close", {"Bouchage des fentes (px)", "Gap closing (px)"}, q.v_close, 0, 8, 0.5);
      r.check({"Encre claire sur fond sombre", "Light ink on a dark background"}, q.invert);
      r.check({"Remplacer les contours existants", "Replace the existing outlines"}, q.replace);
      break;
    }
    case FilterKind::Warp:
      r.chip(q.warp_kind, WarpKind::Arc, {"Arc", "Arc"}, false);
      r.chip(q.warp_kind, WarpKind::Bulge, {"Renflement", "Bulge"});
      r.chip(q.warp_kind, WarpKind::Perspective, {"Trapèze", "Perspective"});
      // Passing false starts a second row here: three shapes above, two below.
      r.chip(q.warp_kind, WarpKind::Wave, {"Vague", "Wave"}, false);
      r.chip(q.warp_kind, WarpKind::Flag, {"Drapeau", "Flag"});
      r.slider("flt-amount", {"Intensité (%)", "Amount (%)"}, q.warp_amount, -100, 100, 1);
      break;
    case FilterKind::Envelope: {
      struct Corner {
        const char *fr, *en;
        std::size_t point;
      };
      // Listed in reading order, top row first, while point is the index in storage, which runs
      // bottom left, bottom right, top right, top left. A point takes two entries of env, x and
      // then y: the top left corner, point 3, edits env[6] and env[7].
      for (const Corner& c : {Corner{"Haut gauche", "Top left", 3}, Corner{"Haut droite", "Top right", 2},
                              Corner{"Bas gauche", "Bottom left", 0}, Corner{"Bas droite", "Bottom right", 1}}) {
        const std::string caption = tr(r.lang, c.fr, c.en);
        // The field ids x and y repeat on each row; the corner's index tells the four pairs apart.
        ImGui::PushID(int(c.point));
        r.caption(caption);
        ImGui::SameLine(96);
        with_hover_text(number_field("x", caption + " x", q.env[c.point * 2], 80, {.speed = 1, .format = "x %.0f"}),
                        caption + " x");
        ImGui::SameLine();
        with_hover_text(
            number_field("y", caption + " y", q.env[c.point * 2 + 1], 80, {.speed = 1, .format = "y %.0f"}),
            caption + " y");
        ImGui::PopID();
      }
      if (text_button(r.p, tr(r.lang, "Remettre à zéro", "Reset")).clicked) q.env = {};
      break;
    }
  }
}

}  // namespace

void filters_dialog(AppState& s) {
  FiltersDialogState& d = s.filters;
  // Leaving here also skips the apply, cancel and preview step at the end.
  if (!d.kind || !doc(s).font) return;
  const Palette& p = s.palette;
  const FilterKind kind = *d.kind;
  bool still_open = true, apply = false, cancel = false;
  const float right = ImGui::GetIO().DisplaySize.x;
  // ImGui takes the window's identity from the part after ###, so position and state hold while
  // the visible title changes with the filter or the language.
  const std::string title = filter_title(kind, s.lang) + "###filters";
  if (begin_placed_window(title, &still_open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize,
                          {.at = Point2{right - 640, 72}, .pivot = {0, 0}, .width = 300})) {
    // Shares the flag of the title bar's close button, so both ways out end as a cancel.
    close_on_escape(still_open);
    ImGui::BeginGroup();
    // Without a wrap position the help text would run on one line and stretch the auto-resizing
    // window.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kColumnWidth);
    if (const std::string why = filter_unavailable_text(s); !why.empty()) {
      // Nothing to work on: the reason and the way to it, no settings nor Apply.
      coloured_label(proportional(kBodyTextSize), p.warning, why);
      ImGui::Dummy(ImVec2(0, 6));
      muted_label(p, filter_help(kind, s.lang));
      ImGui::Dummy(ImVec2(0, 6));
      cancel = text_button(p, tr(s.lang, "Fermer", "Close")).clicked;
    } else {
      kind_controls(FilterRows{p, s.lang, d.params}, kind);
      muted_label(p, filter_help(kind, s.lang));
      ImGui::Dummy(ImVec2(0, 6));
      check_box(p, tr(s.lang, "Aperçu sur le glyphe édité", "Preview on the edited glyph"), d.live_preview);
      ImGui::Dummy(ImVec2(0, 6));
      apply = accent_button(p, tr(s.lang, "Appliquer", "Apply")).clicked;
      ImGui::SameLine();
      cancel = text_button(p, tr(s.lang, "Annuler", "Cancel")).clicked;
      muted_label(p, tr(s.lang,
                        "S'applique aux nœuds sélectionnés, sinon au glyphe entier ; dans la vue Fonte, aux glyphes "
                        "sélectionnés.",
                        "Applies to the selected nodes, else to the whole glyph; in the Font view, to the selected "
                        "glyphs."));
    }
    // An invisible item of the column's width, so that the window does not shrink around narrow
    // controls.
    ImGui::Dummy(ImVec2(kColumnWidth, 0));
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
  }
  // ImGui wants End after a window's Begin whatever Begin returned, hence its place outside the
  // branch.
  ImGui::End();
  // Apply wins over cancel, and closing the window counts as cancel. On the remaining frames the
  // preview call runs, also while the window shows why the filter is unavailable.
  if (apply) apply_filter_dialog(s);
  else if (cancel || !still_open) cancel_filter_dialog(s);
  else run_filter_preview(s);
}

}  // namespace quillora::ui
