// The Seam section: the options of the seam at the selected node, or of the
// next seam to be sewn, and the Sew and Unsew commands.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/commands/seams.h"
#include "app/shell/lang_text.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"
#include "core/seam/seams.h"

namespace quillora::ui {

// Goes through the selected nodes in selection order and returns the first seam found, as a copy,
// so the caller can hold it while the layer is edited. Empty when no selected node belongs to a
// seam of this layer.
std::optional<Seam> seam_at_selected_node(const AppState& s, const Layer& layer) {
  for (const NodeRef& r : doc(s).editor.node_selection) {
    // A selected reference can point past this layer's contours or nodes; it is skipped before it
    // is used as an index.
    if (r.contour >= layer.contours.size() || r.node >= layer.contours[r.contour].nodes.size()) continue;
    const auto id = layer.contours[r.contour].nodes[r.node].seam();
    if (!id) continue;
    // An id without a matching seam in the layer does not end the search; the next selected node
    // is tried.
    for (const Seam& seam : layer.seams)
      if (seam.id == *id) return seam;
  }
  return std::nullopt;
}

namespace {

// A slider of percentages that shows no number of its own, its value as a
// caption after it. True when a drag on it started in this frame.
bool percent_row(AppState& s, const char* id, const std::string& label, float& value, float max, std::string_view tooltip,
                 bool& changed, bool* released = nullptr) {
  // `changed` is only ever set here, not cleared, so a caller can pass one flag through several
  // rows and learn whether one of them moved. `released` is written on each call when given.
  const Palette& p = s.palette;
  const float x0 = ImGui::GetCursorPosX();
  ImGui::AlignTextToFramePadding();
  muted_label(p, label);
  ImGui::SameLine();
  // Sliders start at least 64 from the row's left edge so that they line up under each other; a
  // longer label pushes its own slider further right.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), x0 + 64));
  // Leaves 40 for the caption after the slider: with 200 available the slider is 160 wide. Below
  // 100 available it stays at 60.
  Response r = slider_field(id, label, value, 0, max, std::max(60.0f, ImGui::GetContentRegionAvail().x - 40));
  if (released) *released = r.lost_focus;
  if (r.hovered) ImGui::SetTooltip("%s", std::string(tooltip).c_str());
  if (r.changed) changed = true;
  ImGui::SameLine();
  // Only the caption is rounded; `value` keeps its fraction.
  caption_label(p, fmt::format("{}", std::lround(value)));
  return r.started;
}

const char* kind_word(SeamKind k, Lang l) {
  switch (k) {
    case SeamKind::Bridge: return tr(l, "Pont", "Bridge");
    case SeamKind::Tangent: return tr(l, "Tangence", "Tangent");
    case SeamKind::Spiro: return "Spiro";
  }
  return "";
}

// The options given to the seam in every layer of the glyph that has it, and
// the seam solved again there with them (forced: an unchanged outline is
// recomputed too).
void write_seam(AppState& s, std::size_t g, uint32_t id, const SeamParams& params) {
  // Writes straight into the font's glyph and records no undo, so the step has to be taken before
  // this is called, as seam_body does.
  Glyph& glyph = edit_glyph(*doc(s).font, g);
  for (auto& entry : glyph.layers) set_seam_params(entry.second, id, params);
  mark_glyph_edited(s, g);
  touch(s);
}

}  // namespace

// Serves two cases with the same widgets. With a seam, they show its own parameters and a change
// is written to the glyph; without one, they show the settings for the next seam and a change is
// saved there.
void seam_body(AppState& s, std::size_t g, const std::optional<Seam>& seam) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  Settings& st = s.settings;
  // A Spiro seam offers none of the options below, only its removal.
  if (seam && seam->kind == SeamKind::Spiro) {
    strong_label(p, tr(l, "Couture · Spiro", "Seam · Spiro"));
    note_paragraph(p, tr(l,
                         "Contour Spiro\xC2\xA0: déplacez ses points, les poignées suivent et la courbure reste continue. "
                         "Double-clic sur un point\xC2\xA0: lisse ou angle. Découdre\xC2\xA0: le contour redevient "
                         "ordinaire, poignées comprises.",
                         "Spiro contour: move its points, the handles follow and curvature stays continuous. Double-click "
                         "a point: smooth or corner. Unsew: the contour becomes ordinary, handles included."));
    vertical_space(4);
    if (text_button(p, tr(l, "Découdre", "Unsew")).clicked) unsew_seam(s);
    return;
  }
  // A working copy: the widgets change it, and it goes to the settings or to the seam in one place
  // further down, only when `changed` is set.
  SeamParams options = seam ? seam->params : seam_options(st);
  strong_label(p, seam ? std::string(tr(l, "Couture · ", "Seam · ")) + kind_word(seam->kind, l)
                       : tr(l, "Prochaine couture", "Next seam"));
  muted_label(p, tr(l, "Continuité", "Continuity"));
  bool changed = false, drag_started = false;
  const std::tuple<Continuity, std::string, std::string> choices[] = {
      {Continuity::Angle, tr(l, "Angle", "Corner"), tr(l, "Un angle au raccord (pont droit).", "A corner at the join (straight bridge).")},
      {Continuity::Tangent, tr(l, "Tangente", "Tangent"),
       tr(l, "Même direction de part et d\xE2\x80\x99" "autre.", "The same direction on both sides.")},
      {Continuity::Curvature, tr(l, "Courbure", "Curvature"),
       tr(l, "Même direction et même courbure\xC2\xA0: aucun à-coup.", "The same direction and curvature: no kink.")},
  };
  bool first = true;
  for (const auto& choice : choices) {
    if (!first) ImGui::SameLine();
    first = false;
    Response r = choice_button(p, std::get<1>(choice), options.continuity == std::get<0>(choice));
    if (r.hovered) ImGui::SetTooltip("%s", std::get<2>(choice).c_str());
    // A click on the choice already in force changes nothing, so it neither writes the seam nor
    // adds an undo step.
    if (r.clicked && options.continuity != std::get<0>(choice)) {
      options.continuity = std::get<0>(choice);
      changed = true;
    }
  }
  // The parameters are fractions and the sliders run from 0 to 100: a tension of 0.35 is shown as
  // 35 and divided by 100 again below.
  float tension = float(options.tension * 100), ease = float(options.ease * 100);
  // Tension is offered for a bridge or for the next seam. For another kind the value passes
  // through unchanged.
  if (!seam || seam->kind == SeamKind::Bridge)
    drag_started |= percent_row(s, "seam-tension", "Tension", tension, 100,
                                tr(l, "Plus haut, le pont est plus tendu (poignées plus courtes).",
                                   "Higher, the bridge is tighter (shorter handles)."),
                                changed);
  // With |= the row is drawn even when the flag is already true; a short-circuiting || would skip
  // the call and the slider would vanish during a tension drag.
  drag_started |= percent_row(s, "seam-ease", tr(l, "Aisance", "Ease"), ease, 100,
                              tr(l, "Jusqu\xE2\x80\x99où les tracés voisins s\xE2\x80\x99" "adoucissent pour que le raccord soit continu.",
                                 "How far the neighbouring paths soften so the join is continuous."),
                              changed);
  // The radius is shown only while no seam is selected. The slider writes directly into the
  // settings, so its change flag is ignored, and the file is saved once, when the slider is let
  // go, instead of on each frame of the drag.
  if (!seam) {
    bool unused = false, released = false;
    percent_row(s, "seam-radius", tr(l, "Arrondi (bord à bord)", "Rounding (edge to edge)"), st.seam_radius, 200,
                tr(l, "Rayon des congés de la jonction quand deux contours fermés sont cousus\xC2\xA0; 0\xC2\xA0: angles vifs.",
                   "Radius of the junction fillets when two closed contours are sewn; 0: sharp corners."),
                unused, &released);
    if (released) save_settings(st);
  }
  bool live = options.live;
  if (check_box(p, tr(l, "Vivante (recalculée à chaque retouche)", "Live (recalculated on every edit)"), live).changed) {
    options.live = live;
    changed = true;
  }
  options.tension = tension / 100.0;
  options.ease = ease / 100.0;
  SidePanelState& sp = s.side_panel;
  // The settings hold tension and ease as the 0 to 100 slider values, so `tension` and `ease` are
  // stored here rather than the fractions in `options`.
  if (changed && !seam) {
    st.seam_continuity = uint8_t(options.continuity);
    st.seam_tension = tension;
    st.seam_ease = ease;
    st.seam_live = options.live;
    save_settings(st);
  } else if (changed) {
    // One undo step per gesture. In a drag over 30 frames, the first change records the step and
    // sets the flag; the later ones only write the seam. A drag that starts in this frame records
    // a new step even if the flag is still set.
    if (drag_started || !sp.seam_gesture) {
      record_font_undo_labelled(s, tr(l, "Réglage de couture", "Seam setting"));
      sp.seam_gesture = true;
    }
    write_seam(s, g, seam->id, options);
  }
  // Runs after the write, so the flag lasts as long as the mouse button is held. A button click
  // fires on release, so its flag is set and cleared within one frame and the next click gets its
  // own undo step.
  if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) sp.seam_gesture = false;
  vertical_space(4);
  const Response sew = accent_button(p, tr(l, "Coudre", "Sew"));
  if (sew.hovered)
    ImGui::SetTooltip("%s",
                      tr(l,
                         "Deux bouts de tracés ouverts sélectionnés\xC2\xA0: Pont. Un nœud de chacun de deux contours "
                         "fermés\xC2\xA0: Bord à bord. Pour une Tangence, l\xE2\x80\x99outil Couture (J).",
                         "Two selected ends of open paths: Bridge. A node of each of two closed contours: Edge to "
                         "edge. For a Tangent seam, the Seam tool (J)."));
  // Sewing works on the selected nodes, not on `seam`, so the button is there in both cases, while
  // Unsew below needs a seam.
  if (sew.clicked) sew_from_selection(s);
  if (seam) {
    ImGui::SameLine();
    const Response unsew = text_button(p, tr(l, "Découdre", "Unsew"));
    if (unsew.hovered)
      ImGui::SetTooltip("%s", tr(l, "Le tracé reste tel quel et n’est plus recalculé.",
                                 "The path stays as it is and is no longer recalculated."));
    if (unsew.clicked) unsew_seam(s);
  }
  vertical_space(4);
  note_paragraph(p, tr(l,
                       "Outil Couture (J)\xC2\xA0: clic sur un point, puis sur un autre bout (Pont) ou sur un autre tracé "
                       "(Tangence)\xC2\xA0; clic sur le tracé d\xE2\x80\x99un contour fermé, puis sur un autre (Bord à bord). "
                       "La couture se voit en pointillés orange et suit chaque retouche, dans tous les masters compatibles.",
                       "Seam tool (J): click a point, then another end (Bridge) or another path (Tangent); click the "
                       "outline of a closed contour, then another (Edge to edge). The seam shows as orange dashes and "
                       "follows every edit, in every compatible master."));
}

}  // namespace quillora::ui
