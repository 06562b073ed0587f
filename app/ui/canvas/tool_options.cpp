/*
 * Builds the options bar above the glyph canvas and shares out the area under it.
 * edit_view_central opens a child window for the bar, then gives the rest to the liquid view or to
 * the proofs and the canvas, while edit_tool_panel draws the active tool's name and picks its
 * group of controls. The groups are redrawn each frame from the app state, the document's editor
 * state and the settings, and look the edited layer up again after a write, since writing may
 * clone a shared glyph. A click that changes a glyph records its undo step before writing; a field
 * takes a snapshot when it is grabbed and pushes it when the value changes. The display, snap and
 * smooth groups hand changed settings to the writer they are given, whereas the brush group only
 * changes them in memory.
 */
#include "app/ui/canvas/tool_options.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/edit_view_options.h"
#include "app/ui/liquid/liquid_view.h"
#include "app/ui/placement.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/edit/canvas_ops.h"
#include "app/shell/touch.h"
#include "app/ui/brush_panel.h"
#include "app/ui/canvas/edit_canvas.h"
#include "app/ui/canvas/text_options.h"
#include "app/ui/canvas/tool_rail.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"
#include "app/shell/undo.h"
#include "core/model/em_scale.h"
#include "core/model/font.h"
#include "core/outline/edit_point.h"
#include "core/outline/hit_test.h"

namespace quillora::ui {
namespace {

// A no-break space, which French sets before a colon or a percent sign, so that the sign cannot
// wrap onto a line of its own.
constexpr const char* kNbsp = "\u00A0";

// One tool's usage line in both languages. A tool without a row, such as Select or Brush, has no
// hint, and tool_hint then returns an empty string.
struct Hint {
  Tool tool;
  const char* fr;
  const char* en;
};

// The usage hints, keys as placeholders.
const Hint kHints[] = {
    {Tool::Lasso, "Glisser pour cerner les nœuds à sélectionner · {shift}\u00A0: ajoute à la sélection",
     "Drag around the nodes to select · {shift}: add to the selection"},
    {Tool::Pen,
     "Clic\u00A0: nœud · glisser\u00A0: poignée · premier nœud\u00A0: fermer · Entrée\u00A0: terminer · {alt} + "
     "clic\u00A0: droite ↔ courbe",
     "Click: node · drag: handle · first node: close · Enter: finish · {alt} + click: line ↔ curve"},
    {Tool::Knife,
     "Glisser un segment à travers un contour fermé\u00A0: là où il entre puis ressort, le contour est fendu en "
     "deux\u00A0; au-delà des deux bouts, rien n’est coupé",
     "Drag a line across a contour: it is cut into two closed contours"},
    {Tool::Seam,
     "Clic sur un point à coudre (bout ouvert\u00A0: Pont · nœud\u00A0: Tangence) ou sur le tracé d’un contour fermé "
     "(Bord à bord) · réglages dans le panneau Couture",
     "Click a point to sew (open end: Bridge · node: Tangent) or the outline of a closed contour (Edge to edge) · "
     "settings in the Seam panel"},
    {Tool::Spiro,
     "Clic\u00A0: point lisse · {alt} + clic\u00A0: point d’angle · premier point\u00A0: fermer · Entrée\u00A0: "
     "terminer · les poignées sont calculées, la courbure reste continue",
     "Click: smooth point · {alt} + click: corner point · first point: close · Enter: finish · handles are computed, "
     "curvature stays continuous"},
    {Tool::Eraser, "Frottez\u00A0: le passage est retiré des contours fermés · les squelettes ne bougent pas",
     "Rub: the stroke is removed from the closed contours · skeletons stay"},
    {Tool::ShapeBuilder,
     "Clic dans un chevauchement\u00A0: les contours fermés qui s’y superposent fusionnent · {alt} + clic\u00A0: la "
     "zone commune est retirée (un seul contour\u00A0: supprimé)",
     "Click an overlap: the closed contours there merge · {alt} + click: the shared area is removed (a single "
     "contour: deleted)"},
    {Tool::Pencil,
     "Dessinez à main levée\u00A0: le trait devient des courbes, fermées si les bouts se touchent · Tracé › "
     "Simplifier pour lisser davantage",
     "Draw freehand: the stroke becomes curves, closed when the ends meet · Path › Simplify to smooth further"},
    {Tool::Smooth,
     "Frottez un tracé\u00A0: la portion frottée se lisse et perd des nœuds, ses deux bouts restent en place · les "
     "contours sélectionnés seuls s’il y a une sélection",
     "Rub a path: the rubbed portion gets smoother and loses nodes, its two ends stay put · selected contours only "
     "when there is a selection"},
    {Tool::Rotate, "Glisser autour du centre de la sélection · {shift}\u00A0: pas de 15°",
     "Drag around the selection centre · {shift}: 15° steps"},
    {Tool::Scale, "Glisser depuis le centre de la sélection · {alt}\u00A0: échelle libre en x et y",
     "Drag from the selection centre · {alt}: free x and y scale"},
    {Tool::Rect, "Glisser pour tracer · {shift}\u00A0: carré ou cercle", "Drag to draw · {shift}: square or circle"},
    {Tool::Ellipse, "Glisser pour tracer · {shift}\u00A0: carré ou cercle", "Drag to draw · {shift}: square or circle"},
    {Tool::Polygon, "Glisser depuis le centre · {shift}\u00A0: premier sommet en haut, pas de 15°",
     "Drag from the centre · {shift}: first vertex up, 15° steps"},
    {Tool::Text, "Tapez du texte · flèches\u00A0: curseur · {alt} + flèches\u00A0: crénage de la paire",
     "Type text · arrows: caret · {alt} + arrows: kern the pair"},
    {Tool::Note,
     "Clic\u00A0: poser la note · glisser\u00A0: déplacer · Suppr\u00A0: retirer · les notes restent dans le fichier, "
     "jamais dans la fonte",
     "Click: place the note · drag: move · Delete: remove · notes stay in the file, never in the font"},
    {Tool::Measure, "Glisser entre deux points pour mesurer", "Drag between two points to measure"},
    {Tool::Hand, "Glisser pour déplacer la vue · la barre d’espace le fait avec n’importe quel outil",
     "Drag to pan · the space bar does it with any tool"},
    {Tool::Zoom,
     "Clic\u00A0: agrandir · {alt} + clic\u00A0: réduire · pincer ou {cmd} + molette\u00A0: zoom continu",
     "Click: zoom in · {alt} + click: zoom out · pinch or {cmd} + wheel: continuous zoom"},
};

// The bar lays its items out left to right.
void same_row() { ImGui::SameLine(); }

// Adds the spacing before the divider but none after it, so whatever is drawn next must start with
// same_row, as hint and field_label do; otherwise it would fall onto a new line.
void divider(const AppState& s) {
  same_row();
  toolbar_divider(s.palette);
}

// The Seam tool has a second hint once its first node is set, so the editor state is asked for
// that node too. An empty text returns before same_row and leaves the row as it was.
void hint(const AppState& s) {
  const std::string text = tool_hint(doc(s).editor.tool, s.lang, doc(s).editor.seam_first_node.has_value());
  if (text.empty()) return;
  same_row();
  bar_hint_label(s.palette, text);
}

// A muted label in the row, the next widget to follow it.
void field_label(const AppState& s, TextPair label) {
  same_row();
  muted_label(s.palette, label.in(s.lang));
  same_row();
}

// The end of most groups: a divider and the hint.
void divider_and_hint(const AppState& s) {
  divider(s);
  hint(s);
}

Response rail_button_30(const AppState& s, IconKind kind, std::string_view tooltip) {
  return rail_button(s.palette, kind, false, tooltip, 30);
}

// A combo box of the kit's look: a button showing `preview` that opens a list
// of lines; returns the line chosen in this frame.
std::optional<std::size_t> combo_list(const AppState& s, const char* id, std::string_view a11y,
                                      const std::string& preview, float width,
                                      const std::vector<std::string>& lines, std::optional<std::size_t> current,
                                      const std::vector<std::string>& tooltips = {}) {
  // Stays empty while the list is closed or nothing is clicked, so callers write only on a choice.
  // A click on the line that is already current counts as a choice as well.
  std::optional<std::size_t> chosen;
  same_row();
  ImGui::SetNextItemWidth(width);
  const bool open = ImGui::BeginCombo((std::string("##") + id).c_str(), preview.c_str());
  // The combo comes straight from ImGui, so its role, label and rectangle are recorded by hand.
  // The rectangle and the hover state are those of the last item, so they must be read before
  // another widget is drawn.
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = std::string(a11y);
  w.selected = open;
  w.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
  w.hovered = ImGui::IsItemHovered();
  record_widget(std::move(w));
  if (open) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ImGui::PushID(int(i));
      // An empty `current` equals no index, so no line is marked, for example when a brush's name
      // matches none of the presets.
      if (selectable_button(current == i, lines[i]).clicked) chosen = i;
      // `tooltips` may be shorter than `lines` or left out altogether; lines beyond its end get no
      // tooltip.
      if (i < tooltips.size() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltips[i].c_str());
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  return chosen;
}

// The colon between a name and its value, preceded by a no-break space in French. The space after
// it is left to the caller, giving "Pinceau : " or "Brush: ".
std::string separator(const AppState& s) { return tr(s.lang, std::string(kNbsp) + ":", ":"); }

// The edited glyph and the operations of the canvas on it.
struct Edited {
  // Empty without a font or without an active glyph. It can be set while `layer` is null, when the
  // glyph has no layer under the edited key; a layer is never set without a glyph.
  std::optional<std::size_t> glyph;
  const Layer* layer = nullptr;
};

// Finds the glyph and layer from the current state at each call. The layer pointer leads into the
// font's own map, so it should not be kept across a write: call this again instead, as
// select_group and pen_ink_options do.
Edited edited_target(const AppState& s) {
  Edited e;
  if (!doc(s).font) return e;
  e.glyph = active_tab_glyph_index(doc(s).editor, *doc(s).font);
  if (!e.glyph) return e;
  const auto& layers = doc(s).font->glyphs[*e.glyph]->layers;
  const auto it = layers.find(edited_layer_key(s));
  if (it != layers.end()) e.layer = &it->second;
  return e;
}

// The layer for writing (the glyph cloned first when shared).
Layer* writable_layer(AppState& s, std::size_t glyph) {
  // Needs a font and a valid glyph index, neither of which is checked here. The key is looked up
  // in the glyph that edit_glyph returns, not in one found earlier, as that may be the shared
  // original; null means the layer does not exist, and callers then skip the write.
  auto& layers = edit_glyph(*doc(s).font, glyph).layers;
  const auto it = layers.find(edited_layer_key(s));
  return it == layers.end() ? nullptr : &it->second;
}

// Call this after writing through writable_layer, so that the glyph is marked as edited and the
// state as touched; both the field edits and the click edits here end with it.
void touch_glyph(AppState& s, std::size_t glyph) {
  mark_glyph_edited(s, glyph);
  touch(s);
}

// Copies the whole layer as it stands, so it must run before the change is written. It replaces
// whatever step was pending, and nothing reaches the undo stack yet: a field that is focused and
// left unchanged adds no step.
void begin_field_step(AppState& s, const char* field, std::size_t glyph, const Layer& layer, std::string label) {
  PendingFieldStep& p = doc(s).editor.field_step;
  p = {field, glyph, edited_layer_key(s), layer, std::move(label)};
}

// Pushes the pending snapshot as an undo step, provided it belongs to this field and this glyph
// and the glyph still exists. Without those tests a snapshot taken for another field or glyph
// could be pushed under the wrong name.
void commit_field_step(AppState& s, const char* field, std::size_t glyph) {
  PendingFieldStep& p = doc(s).editor.field_step;
  if (p.field != field || p.glyph != glyph || !p.before || !doc(s).font || glyph >= doc(s).font->glyphs.size()) return;
  const std::string& name = doc(s).font->glyphs[glyph]->name;
  // The step identifies the glyph by name and the layer by the key stored with the snapshot, not
  // by the key being edited now.
  push_undo(s, p.label + " \xC2\xB7 " + name, LayerChange{std::move(*p.before), name, p.key});
  // Moving out of an optional leaves it engaged, so the reset is what marks the snapshot as spent;
  // the `!p.before` test above relies on it.
  p.before.reset();
}

// Clears the pending step only if it is this field's own. When focus moves from one field to
// another, the second may already have opened its step by the time the first reports the loss.
void end_field_step(AppState& s, const char* field) {
  PendingFieldStep& p = doc(s).editor.field_step;
  if (p.field == field) p = {};
}

// One field's edit: snapshot on start, record on the first change.
template <class Apply>
void field_edit(AppState& s, const Response& r, const char* field, std::size_t glyph, const Layer& layer,
                const std::string& label, Apply&& apply) {
  // Grabbing the field or focusing it takes the snapshot, while `layer` still holds the values
  // from before the edit.
  if (r.started || r.gained_focus) begin_field_step(s, field, glyph, layer, label);
  if (r.changed) {
    if (doc(s).editor.field_step.field != field || !doc(s).editor.field_step.before) begin_field_step(s, field, glyph, layer, label);
    // The snapshot goes to the undo stack before the layer is fetched for writing, because `layer`
    // may be the very object that `apply` is about to change.
    commit_field_step(s, field, glyph);
    if (Layer* w = writable_layer(s, glyph)) apply(*w);
    touch_glyph(s, glyph);
  }
  // Losing focus while the field is still active, as in a drag that goes on, keeps the step
  // pending.
  if (r.lost_focus && !r.active) end_field_step(s, field);
}

// Display toggles of the Select group.
struct Toggle {
  const char* fr;
  const char* en;
  bool Settings::*field;
};
// Each row points to a bool of Settings through a member pointer, so that one loop can draw and
// flip them all; a further toggle needs only a row here.
const Toggle kToggles[] = {
    {"Métriques", "Metrics", &Settings::show_metrics}, {"Remplissage", "Fill", &Settings::show_fill},
    {"Masters", "Masters", &Settings::show_masters},   {"Règles", "Rulers", &Settings::show_rulers},
    {"Témoins", "Proofs", &Settings::show_witness},    {"Peigne", "Comb", &Settings::show_comb},
    {"Tunni", "Tunni", &Settings::show_tunni},
};

void display_toggles(AppState& s, const SettingsWriter& write) {
  bool any = false;
  for (const Toggle& t : kToggles) {
    same_row();
    bool& v = s.settings.*t.field;
    if (choice_button(s.palette, tr(s.lang, t.fr, t.en), v).clicked) {
      v = !v;
      any = true;
    }
  }
  // The settings are handed over once, after the loop, and only if a toggle flipped. The writer
  // may be empty, so it is tested before the call.
  if (any && write) write(s.settings);
}

// Sets `mode` to the code of the clicked button and leaves it alone otherwise: 0 to 5 for the
// alignments, 6 and 7 for equal horizontal and vertical gaps. select_group passes the code to
// align_or_distribute_nodes.
void align_buttons(AppState& s, std::size_t nodes, bool with_distribute, std::optional<uint8_t>& mode) {
  struct B {
    IconKind icon;
    const char* fr;
    const char* en;
  };
  // The position in this table is the code that is sent out: the first row is 0, Left, and the
  // fifth is 4, Center vertically. Reordering the rows would change what each button does.
  static const B aligns[] = {
      {IconKind::AlignLeft, "À gauche", "Left"},           {IconKind::AlignCentreH, "Centrer en largeur", "Center horizontally"},
      {IconKind::AlignRight, "À droite", "Right"},         {IconKind::AlignTop, "En haut", "Top"},
      {IconKind::AlignCentreV, "Centrer en hauteur", "Center vertically"}, {IconKind::AlignBottom, "En bas", "Bottom"},
  };
  same_row();
  muted_label(s.palette, tr(s.lang, "Aligner", "Align"));
  for (uint8_t i = 0; i < 6; ++i) {
    same_row();
    if (rail_button_30(s, aligns[i].icon, tr(s.lang, aligns[i].fr, aligns[i].en)).clicked) mode = i;
  }
  (void)nodes;
  // Equal gaps need at least three nodes, since two nodes have a single gap between them; the
  // caller asks for these buttons only from three on-curve nodes up.
  if (!with_distribute) return;
  ImGui::SameLine(0, 6);
  muted_label(s.palette, tr(s.lang, "Répartir", "Distribute"));
  same_row();
  if (rail_button_30(s, IconKind::DistributeH, tr(s.lang, "Écarts égaux en largeur", "Equal horizontal gaps")).clicked)
    mode = 6;
  same_row();
  if (rail_button_30(s, IconKind::DistributeV, tr(s.lang, "Écarts égaux en hauteur", "Equal vertical gaps")).clicked)
    mode = 7;
}

// Pressure and end caps for the selected skeleton nodes of an inked layer. The layer must have an
// ink, which is dereferenced at once; select_group tests this before the call.
void stroke_options(AppState& s, std::size_t glyph, const Layer& layer) {
  const Brush& brush = *layer.ink;
  // Keeps the selected on-curve nodes of open contours. Both indices are checked before use, so a
  // selected reference that no longer fits the layer is skipped, and the code below can index with
  // what is left.
  std::vector<NodeRef> skeleton;
  for (const NodeRef& r : doc(s).editor.node_selection) {
    if (r.contour >= layer.contours.size()) continue;
    const Contour& c = layer.contours[r.contour];
    if (c.closed || r.node >= c.nodes.size() || c.nodes[r.node].kind == NodeKind::Off) continue;
    skeleton.push_back(r);
  }
  divider(s);
  if (skeleton.empty()) {
    same_row();
    muted_label(s.palette, replace_key_placeholders(tr(
                               s.lang,
                               "Calque encré\u00A0: sélectionnez un nœud du squelette pour régler sa pression (champ, "
                               "ou {alt} + molette).",
                               "Inked layer: select a skeleton node to set its pressure (field, or {alt} + wheel).")));
    return;
  }
  // Pressure of the first skeleton node.
  const Node& first = layer.contours[skeleton[0].contour].nodes[skeleton[0].node];
  // A node without a stored width counts as full pressure: it shows 100, while a stored 0.35 shows
  // 35.
  double percent = first.w() ? *first.w() * 100 : 100;
  field_label(s, {"Pression", "Pressure"});
  NumberStyle style;
  style.min = 0;
  style.max = 100;
  style.format = tr(s.lang, "%.0f\u00A0%%", "%.0f%%");
  Response field = number_field("stroke-pressure", tr(s.lang, "Pression", "Pressure"), percent, 64, style);
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s", replace_key_placeholders(
                                tr(s.lang,
                                   "Largeur du trait en ce nœud, entre la largeur fine et la largeur épaisse du "
                                   "pinceau · {alt} + molette sur le canevas",
                                   "Stroke width at this node, between the brush’s thin and thick widths · {alt} + "
                                   "wheel on the canvas"))
                                .c_str());
  // A value that is not finite falls back to full pressure, so the caption and the clamp below
  // work with a real number.
  const double p = std::isfinite(percent) ? percent / 100 : 1;
  same_row();
  caption_label(s.palette, fmt::format("= {}", std::llround(brush_width_at(brush, p))));
  // The field shows the first node, but the value goes to all the selected skeleton nodes: with
  // nodes at 40% and 90% it shows 40, and entering 60 gives both 0.6. The clamp holds what is
  // stored to 0 to 1 whatever the field returned.
  const double w = std::clamp(p, 0.0, 1.0);
  field_edit(s, field, "pressure", glyph, layer, tr(s.lang, "Pression", "Pressure"), [&](Layer& l) {
    for (const NodeRef& r : skeleton) l.contours[r.contour].nodes[r.node].set_w(w);
  });

  // End caps of the selected ends.
  const std::vector<OpenEnd> ends = open_contour_ends(layer);
  // Of the kept nodes, those that are an open end of their contour. They stay in selection order,
  // and the first one supplies the cap shown for all.
  std::vector<NodeRef> selected_ends;
  for (const NodeRef& r : skeleton)
    if (std::any_of(ends.begin(), ends.end(), [&](const OpenEnd& e) { return e.contour == r.contour && e.node == r.node; }))
      selected_ends.push_back(r);
  if (selected_ends.empty()) return;
  // The cap is a cut angle in degrees, and an empty one means a round end. That is why Round is
  // lit by `!cap` and choosing it resets the value.
  const std::optional<double> cap = layer.contours[selected_ends[0].contour].nodes[selected_ends[0].node].cap();
  divider(s);
  field_label(s, {"Bout", "End"});
  const bool round_clicked = accent_choice_button(s.palette, tr(s.lang, "Rond", "Round"), !cap).clicked;
  same_row();
  const bool cut_clicked = accent_choice_button(s.palette, tr(s.lang, "Coupé", "Cut"), cap.has_value()).clicked;
  // `next` starts equal to the current cap, and only a difference at the end leads to a write.
  // Round on a cut end empties it, Cut on a round end gives 0°, and an end that is already cut
  // shows its angle field in every frame.
  std::optional<double> next = cap;
  if (round_clicked && cap) next.reset();
  else if (cut_clicked || (cap && !round_clicked)) {
    double angle = cap.value_or(0);
    same_row();
    NumberStyle a;
    a.min = -180;
    a.max = 360;
    a.format = "%.0f°";
    const Response r =
        number_field("cut-angle", tr(s.lang, "Angle de la ligne de coupe", "Cut line angle"), angle, 56, a);
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s", tr(s.lang, "Angle de la ligne de coupe\u00A0: 0° horizontale, 90° verticale.",
                                 "Angle of the cut line: 0° horizontal, 90° vertical."));
    // A cut line has no direction, so the typed angle is folded into [0, 180): 270 is stored as
    // 90.
    if (r.changed) angle = cut_angle_degrees(angle);
    next = angle;
  }
  if (next == cap) return;
  // The undo step is recorded while the layer still has its old caps, so this must come before
  // writable_layer and the writes to the nodes.
  record_glyph_undo_labelled(s, glyph, tr(s.lang, "Bout du trait", "Stroke cap"));
  if (Layer* l = writable_layer(s, glyph))
    for (const NodeRef& r : selected_ends) l->contours[r.contour].nodes[r.node].set_cap(next);
  touch_glyph(s, glyph);
}

void join_button(AppState& s) {
  // Without the flag not even the divider is drawn. select_group calls this on both of its ways
  // out, so the button does not depend on a glyph being found there.
  if (!doc(s).editor.ends_touch_hint) return;
  divider(s);
  same_row();
  Response r = accent_button(s.palette, tr(s.lang, "Fusionner les traits", "Join strokes"));
  r = describe_response(
      r, std::nullopt,
      std::string(tr(s.lang, "Deux bouts se touchent\u00A0: les deux traits deviennent un seul squelette",
                     "Two ends touch: the two strokes become one skeleton")) +
          " (Ctrl+J).");
  if (r.clicked) join_touching_strokes(s);
}

void select_group(AppState& s, const SettingsWriter& write) {
  const Edited ed = edited_target(s);
  // 1. Readout.
  std::optional<quillora::Rect> bounds;
  // Selected nodes take precedence over the whole glyph. If nodes are selected but the edited
  // layer is missing, there is no readout at all; it does not fall back to the inked bounds.
  if (ed.glyph) {
    if (!doc(s).editor.node_selection.empty()) {
      if (ed.layer) bounds = selection_bounds(*ed.layer, doc(s).editor.node_selection);
    } else {
      bounds = inked_bounds(s, *ed.glyph);
    }
  }
  if (bounds) {
    // X and Y are the lower bounds, L and H the extents: a selection running from 50 to 450 across
    // reads X 50 and L 400.
    const std::pair<const char*, double> parts[] = {{"X", bounds->x_min},
                                                    {"Y", bounds->y_min},
                                                    {"L", bounds->x_max - bounds->x_min},
                                                    {"H", bounds->y_max - bounds->y_min}};
    for (const auto& part : parts) {
      same_row();
      muted_label(s.palette, part.first);
      ImGui::SameLine(0, 3);
      caption_label(s.palette, padded_readout(part.second));
    }
    divider(s);
  }
  // 2. Display toggles and snapping.
  display_toggles(s, write);
  divider(s);
  snap_options(s, write);
  if (!ed.glyph) {
    join_button(s);
    return;
  }
  // 3. Alignment.
  std::size_t on_curve = 0;
  // Off-curve handles are left out of the count, so one node selected along with its two handles
  // counts as one and brings up no alignment buttons.
  if (ed.layer)
    for (const NodeRef& r : doc(s).editor.node_selection)
      if (const Node* n = selected_node(*ed.layer, r); n && n->kind != NodeKind::Off) ++on_curve;
  if (on_curve >= 2) {
    divider(s);
    std::optional<uint8_t> mode;
    const bool three = on_curve >= 3;
    same_row();
    // The width is measured after same_row, so it is what remains of the row beside the items
    // already drawn. If that is too narrow, one button opens the same buttons in a popup.
    if (align_buttons_inline(ImGui::GetContentRegionAvail().x, on_curve)) {
      ImGui::NewLine();
      ImGui::SameLine();
      align_buttons(s, on_curve, three, mode);
    } else {
      if (rail_button_30(s, IconKind::AlignLeft, tr(s.lang, "Aligner et répartir", "Align and distribute")).clicked)
        ImGui::OpenPopup("align-menu");
      if (begin_placed_popup("align-menu")) {
        ImGui::NewLine();
        align_buttons(s, on_curve, three, mode);
        ImGui::EndPopup();
      }
    }
    // Applied once all the buttons are drawn. It may replace the glyph's data, so the stroke
    // options below call edited_target again rather than use `ed`.
    if (mode) align_or_distribute_nodes(s, *mode);
  }
  // 4. Stroke options.
  if (const Edited now = edited_target(s); now.layer && now.layer->ink) stroke_options(s, *now.glyph, *now.layer);
  // 5. Join button.
  join_button(s);
}

// The brush of the layer or of the first selected stroke, for the Pen group.
void pen_ink_options(AppState& s) {
  const Edited ed = edited_target(s);
  if (!ed.glyph || !ed.layer) return;
  const std::size_t g = *ed.glyph;
  // Remembers the state before the click below, which can turn the ink on or off within this
  // frame.
  const bool inked_before = ed.layer->ink.has_value();
  same_row();
  Response ink = choice_button(s.palette, tr(s.lang, "Encrer", "Ink"), inked_before);
  ink = with_hover_text(ink,
                          tr(s.lang,
                             "Les tracés ouverts de ce calque sont des squelettes\u00A0: le pinceau les développe en "
                             "traits, à l’écran et à l’export. La pression se règle nœud par nœud avec l’outil "
                             "Sélection.",
                             "The open paths of this layer are skeletons: the brush expands them into strokes, on "
                             "screen and at export. Pressure is set node by node with the Select tool."));
  if (ink.clicked) {
    record_glyph_undo_labelled(s, g, tr(s.lang, "Encrer", "Ink"));
    if (Layer* l = writable_layer(s, g)) {
      // Turning the ink on gives the layer a copy of the brush in the settings, so later changes
      // to that brush leave the layer alone. Turning it off clears only the layer's brush; brushes
      // held by single contours stay.
      if (l->ink) l->ink.reset();
      else l->ink = s.settings.brush;
    }
    touch_glyph(s, g);
  }
  const Edited now = edited_target(s);
  // In the frame that turns the ink on, `inked_before` is still false and the brush controls wait
  // for the next frame. In the frame that turns it off, the fresh lookup finds no ink, which keeps
  // the dereferences below valid.
  if (!inked_before || !now.layer || !now.layer->ink) return;
  const Layer& layer = *now.layer;
  // The indices of the open contours with a selected node, without duplicates. Nodes in contours
  // 2, 2, 0, 2 are pushed as 2, 0, 2, then sorted and reduced to 0, 2. An empty list means that
  // the controls act on the whole layer.
  std::vector<std::size_t> strokes;
  for (const NodeRef& r : doc(s).editor.node_selection)
    if (r.contour < layer.contours.size() && !layer.contours[r.contour].closed &&
        r.node < layer.contours[r.contour].nodes.size() &&
        (strokes.empty() || strokes.back() != r.contour))
      strokes.push_back(r.contour);
  std::sort(strokes.begin(), strokes.end());
  strokes.erase(std::unique(strokes.begin(), strokes.end()), strokes.end());
  // The controls show the brush of the lowest-numbered selected stroke, which after the sort need
  // not be the one selected first. A stroke without its own brush uses the layer's, as does the
  // case with no stroke selected.
  Brush working = strokes.empty() || !layer.contours[strokes[0]].ink ? *layer.ink : *layer.contours[strokes[0]].ink;
  // The presets' widths are given for a 1000-unit em.
  const std::vector<Brush> presets = brush_presets(em_scale(*doc(s).font));
  // Matched by brush name, the first match winning. It stays empty if no preset bears the name,
  // and the list then marks no line while the preview still shows the brush's own name.
  std::optional<std::size_t> current;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < presets.size(); ++i) {
    names.push_back(brush_display_name(presets[i].name, s.lang));
    if (presets[i].name == working.name && !current) current = i;
  }
  const std::string preview = std::string(tr(s.lang, "Pinceau d’encrage", "Inking brush")) + separator(s) + " " +
                              brush_display_name(working.name, s.lang);
  const auto chosen = combo_list(s, "ink-preset", preview, preview, 130, names, current);
  // Scope note.
  if (!strokes.empty()) {
    same_row();
    const std::string text = strokes.size() == 1 ? std::string(tr(s.lang, "trait sélectionné", "selected stroke"))
                                                 : fmt::format("{}{}{}", strokes.size(), kNbsp,
                                                               tr(s.lang, "traits sélectionnés", "selected strokes"));
    describe_response(muted_label(s.palette, text), std::nullopt,
                      tr(s.lang,
                         "Le réglage ne change que les traits sélectionnés\u00A0; chaque trait garde le pinceau avec "
                         "lequel il a été tracé.",
                         "The setting changes only the selected strokes; each stroke keeps the brush it was drawn "
                         "with."));
  } else if (std::any_of(layer.contours.begin(), layer.contours.end(), [&](const Contour& c) {
               return !c.closed && c.ink && !same_brush_shape(*c.ink, *layer.ink);
             })) {
    // Reached only with no stroke selected and at least one open contour whose own brush differs
    // in shape from the layer's, which is when a change would overwrite something.
    same_row();
    describe_response(muted_label(s.palette, tr(s.lang, "tout le calque", "whole layer")), std::nullopt,
                      tr(s.lang,
                         "Des traits de ce calque portent leur propre pinceau\u00A0: un réglage ici les ramène tous à "
                         "celui du calque. Sélectionnez un nœud d’un trait pour ne régler que lui.",
                         "Some strokes of this layer carry their own brush: a change here brings them all back to "
                         "the layer brush. Select a node of a stroke to adjust only that one."));
  }
  // The preset goes into the working copy before the panel is drawn, so the panel shows its values
  // in the same frame.
  if (chosen) working = presets[*chosen];
  same_row();
  const BrushPanelResult panel = brush_settings_panel(s.palette, s.lang, working, false);
  same_row();
  Response bake = text_button(s.palette, tr(s.lang, "Figer", "Bake"));
  bake = describe_response(
      bake, std::nullopt,
      tr(s.lang, "Les squelettes deviennent des contours ordinaires\u00A0; le pinceau est retiré du calque.",
         "Skeletons become ordinary contours; the brush is removed from the layer."));
  // Baking changes the layer that `layer` refers to and takes its ink away, so the function stops
  // here instead of going on to the field step and the write.
  if (bake.clicked) {
    apply_brush(s);
    return;
  }
  if (chosen || panel.editing)
    begin_field_step(s, "layer-brush", g, layer, tr(s.lang, "Pinceau du calque", "Layer brush"));
  if (chosen || panel.changed) {
    if (doc(s).editor.field_step.field != "layer-brush" || !doc(s).editor.field_step.before)
      begin_field_step(s, "layer-brush", g, layer, tr(s.lang, "Pinceau du calque", "Layer brush"));
    commit_field_step(s, "layer-brush", g);
    if (Layer* l = writable_layer(s, g)) {
      if (!strokes.empty()) {
        // A stroke stores a brush only if its shape differs from the layer's. Setting it back to
        // the layer's shape empties its own, and the stroke then follows later changes to the
        // layer brush again.
        for (std::size_t c : strokes)
          l->contours[c].ink = same_brush_shape(working, *l->ink) ? std::nullopt : std::optional<Brush>(working);
      } else {
        // With no stroke selected the brush becomes the layer's, and every contour drops its own,
        // so that all of them follow it.
        l->ink = working;
        for (Contour& c : l->contours) c.ink.reset();
      }
    }
    touch_glyph(s, g);
  }
}

void brush_group(AppState& s) {
  // Without a font the presets are asked for at scale 1, so the list can still be drawn.
  const std::vector<Brush> presets = brush_presets(doc(s).font ? em_scale(*doc(s).font) : 1.0);
  std::vector<std::string> names;
  for (const Brush& b : presets) names.push_back(brush_display_name(b.name, s.lang));
  // The stored index is held to the last preset in case it lies beyond the list. This needs at
  // least one preset, as size() - 1 would wrap around on an empty list.
  const std::size_t index = std::min<std::size_t>(s.settings.brush_preset, presets.size() - 1);
  const std::string preview = std::string(tr(s.lang, "Pinceau", "Brush")) + separator(s) + " " + names[index];
  if (auto i = combo_list(s, "brush-preset", preview, preview, 130, names, index)) {
    // A preset is copied into the settings along with its index. Later changes in the panel alter
    // the brush only, so the list goes on naming the preset it started from.
    s.settings.brush = presets[*i];
    s.settings.brush_preset = *i;
  }
  Brush copy = s.settings.brush;
  same_row();
  if (brush_settings_panel(s.palette, s.lang, copy, true).changed) s.settings.brush = copy;
  divider(s);
  same_row();
  muted_label(s.palette, tr(s.lang, "Pression", "Pressure"));
  // The lines stand in the numeric order of PressureSource, since the chosen index is cast
  // straight back to it. The stored value is limited to 2, the last line, before it is used as an
  // index.
  const std::vector<std::string> sources = {"auto", tr(s.lang, "vitesse", "speed"), tr(s.lang, "fixe", "fixed")};
  const std::size_t source = std::min<std::size_t>(std::size_t(s.settings.pressure), 2);
  if (auto i = combo_list(s, "brush-pressure",
                          std::string(tr(s.lang, "Pression", "Pressure")) + separator(s) + " " + sources[source],
                          sources[source], 90, sources, source))
    s.settings.pressure = PressureSource(*i);
  if (!doc(s).editor.pressure_label.empty()) {
    same_row();
    caption_label(s.palette, doc(s).editor.pressure_label);
  }
  // The angle source matters only for the broad nib, so its controls are hidden for others; the
  // stored choice is kept meanwhile.
  if (s.settings.brush.nib == Nib::Broad) {
    divider(s);
    same_row();
    muted_label(s.palette, "Angle");
    const std::vector<std::string> nibs = {tr(s.lang, "fixe", "fixed"), tr(s.lang, "inclinaison", "tilt"), "rotation"};
    // Same scheme as for the pressure: the index is the NibSource value, limited to the last of
    // three lines.
    const std::size_t nib = std::min<std::size_t>(std::size_t(s.settings.nib_source), 2);
    const std::vector<std::string> tips(
        3, tr(s.lang,
              "Fixe\u00A0: l’angle réglé du pinceau. Inclinaison\u00A0: la tranche suit la direction vers laquelle le "
              "stylet penche, comme une vraie plume\u00A0; l’angle réglé est celui d’une main droite qui penche le "
              "stylet vers le bas à droite. Rotation\u00A0: la tranche tourne avec le corps du stylet (stylets qui "
              "transmettent la rotation). Stylet presque droit\u00A0: l’angle précédent est gardé.",
              "Fixed: the brush’s set angle. Tilt: the nib edge follows the direction the pen leans, like a real pen; "
              "the set angle is that of a right hand leaning the pen down and to the right. Rotation: the edge turns "
              "with the pen barrel (pens that report barrel rotation). Pen almost upright: the previous angle is "
              "kept."));
    const std::string a11y = std::string(tr(s.lang, "Angle de la plume", "Nib angle")) + separator(s) + " " + nibs[nib];
    if (auto i = combo_list(s, "brush-nib-source", a11y, nibs[nib], 100, nibs, nib))
      s.settings.nib_source = NibSource(*i);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tips[0].c_str());
    same_row();
    caption_label(s.palette, tr(s.lang, "aucune inclinaison reçue", "no tilt received"));
  }
  same_row();
  Response sk = choice_button(s.palette, tr(s.lang, "Squelette", "Skeleton"), s.settings.brush_skeleton);
  sk = with_hover_text(sk,
                         tr(s.lang,
                            "Le trait reste un squelette modifiable (nœuds, poignées, pression par nœud) et le calque "
                            "est encré avec ce pinceau. Sinon le trait est posé en contour développé.",
                            "The stroke stays an editable skeleton (nodes, handles, per-node pressure) and the layer "
                            "is inked with this brush. Otherwise the stroke is laid down as an expanded contour."));
  if (sk.clicked) s.settings.brush_skeleton = !s.settings.brush_skeleton;
  // Merging concerns strokes laid down as expanded contours, so the button is hidden in skeleton
  // mode. Its setting is not reset and returns unchanged with the button.
  if (!s.settings.brush_skeleton) {
    same_row();
    Response m = choice_button(s.palette, tr(s.lang, "Fusion", "Merge"), s.settings.brush_merge);
    m = with_hover_text(
        m,
        tr(s.lang, "Chaque trait est fusionné avec les précédents\u00A0: la lettre reste un seul contour.",
           "Each stroke is merged with the previous ones: the letter stays a single contour."));
    if (m.clicked) s.settings.brush_merge = !s.settings.brush_merge;
  }
}

// Serves both Rotate and Scale. A drag under way with the matching tool adds a live readout in
// front; the number field is separate from the drag and takes effect only through Apply.
void transform_group(AppState& s, bool rotate) {
  EditorState& e = doc(s).editor;
  if (rotate && e.drag_mode == DragMode::Rotating) {
    same_row();
    caption_label(s.palette, rotation_readout(e.transform_angle));
    divider(s);
  }
  if (!rotate && e.drag_mode == DragMode::Scaling) {
    same_row();
    caption_label(s.palette, scale_readout(e.transform_scale.x, e.transform_scale.y, s.lang));
    divider(s);
  }
  same_row();
  muted_label(s.palette, rotate ? "Angle" : tr(s.lang, "Échelle", "Scale"));
  same_row();
  NumberStyle style;
  style.speed = 0.5f;
  if (rotate) {
    style.format = "%.1f°";
    // The value lives in the editor state, so it survives from frame to frame and can be applied
    // several times. Changing it does not touch the glyph, hence no field step here.
    number_field("rotate-angle", "Angle", e.rotate_field_angle, 64, style);
  } else {
    style.min = 1;
    style.max = 1000;
    style.format = tr(s.lang, "%.1f\u00A0%%", "%.1f%%");
    number_field("scale-percent", tr(s.lang, "Échelle", "Scale"), e.scale_field_percent, 72, style);
  }
  same_row();
  if (text_button(s.palette, tr(s.lang, "Appliquer", "Apply")).clicked) {
    // The operations take radians and a factor: 90° becomes about 1.5708, and 150% becomes 1.5.
    if (rotate) rotate_selection(s, e.rotate_field_angle * 0.017453292519943295);
    else scale_selection(s, e.scale_field_percent / 100);
  }
  divider_and_hint(s);
}

void polygon_group(AppState& s) {
  EditorState& e = doc(s).editor;
  field_label(s, {"Côtés", "Sides"});
  // The count is an unsigned integer edited through a double. The result is cut down to a whole
  // number, then limited: 6.8 gives 6, and anything below 3 gives 3, the fewest sides a polygon
  // can have.
  double sides = double(e.polygon_sides);
  NumberStyle style;
  style.speed = 0.1f;
  style.min = 3;
  style.max = 64;
  if (number_field("polygon-sides", tr(s.lang, "Côtés", "Sides"), sides, 48, style).changed)
    e.polygon_sides = unsigned(std::clamp(std::trunc(sides), 3.0, 64.0));
  field_label(s, {"Étoile", "Star"});
  // The slider works on a float copy, and the stored double is replaced only on a change. The
  // upper limit of 0.95 keeps the inner radius of a star smaller than the outer one.
  float ratio = float(e.polygon_star_ratio);
  if (slider_field("polygon-star", tr(s.lang, "Étoile", "Star"), ratio, 0, 0.95f, 90).changed)
    e.polygon_star_ratio = std::clamp(double(ratio), 0.0, 0.95);
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s", tr(s.lang, "0\u00A0: polygone plein\u00A0; sinon rayon des creux en fraction du rayon",
                               "0: plain polygon; else the inner radius as a fraction of the radius"));
  same_row();
  caption_label(s.palette, star_caption(e.polygon_star_ratio, s.lang));
  divider_and_hint(s);
}

void eraser_group(AppState& s) {
  field_label(s, {"Rayon", "Radius"});
  NumberStyle style;
  style.min = 2;
  style.max = 300;
  style.format = "%.0f u";
  // Edits the radius in the document's editor state directly; it is not a setting, so there is
  // nothing to pass to a writer. It is labelled in units, unlike the smoothing radius, which is
  // labelled in pixels.
  number_field("eraser-radius", tr(s.lang, "Rayon", "Radius"), doc(s).editor.eraser_radius, 64, style);
  divider_and_hint(s);
}

// Both sliders change the settings in memory as they move, but the writer is called only when one
// is let go after an edit, so a long drag does not save at every step.
void smooth_group(AppState& s, const SettingsWriter& write) {
  bool released = false;
  field_label(s, {"Rayon", "Radius"});
  slider_field("smooth-radius", tr(s.lang, "Rayon", "Radius"), s.settings.smooth_radius, 4, 40, 90);
  // Asks about the last item drawn, so it must come right after the slider and before the caption.
  released = released || ImGui::IsItemDeactivatedAfterEdit();
  same_row();
  caption_label(s.palette, fmt::format("{}{}px", std::llround(s.settings.smooth_radius), kNbsp));
  field_label(s, {"Force", "Strength"});
  // The double is written back only on a change, so showing the slider does not round the stored
  // strength to float precision.
  float strength = float(s.settings.smooth_strength);
  if (slider_field("smooth-strength", tr(s.lang, "Force", "Strength"), strength, 0.2f, 1.5f, 90).changed)
    s.settings.smooth_strength = double(strength);
  released = released || ImGui::IsItemDeactivatedAfterEdit();
  same_row();
  caption_label(s.palette, fmt::format("{:.1f}", s.settings.smooth_strength));
  if (released && write) write(s.settings);
  divider_and_hint(s);
}

void note_group(AppState& s) {
  field_label(s, {"Texte", "Text"});
  text_field(s.palette, "note-text", tr(s.lang, "Texte", "Text"), doc(s).editor.note_text,
             tr(s.lang, "note à poser", "note to place"), proportional(kBodyTextSize), 220);
  divider_and_hint(s);
}

void measure_group(AppState& s) {
  const EditorState& e = doc(s).editor;
  // The readout is empty while no line is active and also for a line of half a unit or less, so a
  // mere click still shows the hint.
  const std::string readout = e.line_active ? measure_readout(e.line_start, e.line_end) : std::string();
  if (readout.empty()) {
    hint(s);
    return;
  }
  same_row();
  caption_label(s.palette, readout);
}

}  // namespace

std::string key_label(std::string_view key) {
  // The trailing plus signs are all stripped: "Alt" comes back as "Alt", "Ctrl+" as "Ctrl", and a
  // text made only of plus signs as an empty string.
  std::string s = std::string(key) + "+";
  while (!s.empty() && s.back() == '+') s.pop_back();
  return s;
}

// Replaces the {alt}, {shift}, {cmd} and {ctrl} marks with key names, {cmd} and {ctrl} both giving
// Ctrl. "{alt} + clic" becomes "Alt + clic"; any other text in braces is left as it is.
std::string replace_key_placeholders(std::string_view text) {
  std::string out(text);
  const std::pair<const char*, std::string> keys[] = {
      {"{alt}", key_label("Alt")}, {"{shift}", key_label("Shift")}, {"{cmd}", key_label("Ctrl")}, {"{ctrl}", key_label("Ctrl")}};
  for (const auto& [from, to] : keys) {
    const std::string_view f(from);
    // The search resumes after the inserted name, so the inserted text is not scanned again and
    // the loop ends even if a name contained its own mark.
    for (std::size_t at = out.find(f); at != std::string::npos; at = out.find(f, at + to.size()))
      out.replace(at, f.size(), to);
  }
  return out;
}

std::string tool_hint(Tool tool, Lang lang, bool seam_first_point) {
  if (tool == Tool::Seam && seam_first_point)
    return tr(lang, "Puis\u00A0: un autre bout ouvert (Pont) ou un autre tracé (Tangence) · Échap\u00A0: annuler",
              "Then: another open end (Bridge) or another path (Tangent) · Esc: cancel");
  // The first row for the tool is used, so a second row for the same tool would never show.
  for (const Hint& h : kHints)
    if (h.tool == tool) return replace_key_placeholders(tr(lang, h.fr, h.en));
  return {};
}

std::string padded_readout(double value) {
  // Rounding a value that is not finite has no defined result, so 0 is shown instead.
  const long long v = std::isfinite(value) ? std::llround(value) : 0;
  // Left-aligned and padded to five characters, so that the items after it move less as the value
  // changes: 42 takes the same five places as 12345. Longer numbers are not cut.
  return fmt::format("{:<5}", v);
}

// Folds an angle into [0, 180), where opposite directions are the same line: 190 gives 10, -30
// gives 150, 180 gives 0. A value that is not finite gives 0.
double cut_angle_degrees(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  double a = std::fmod(degrees, 180.0);
  if (a < 0) a += 180;
  // Adding 180 to a tiny negative remainder can round to exactly 180, which lies outside the range
  // and is the same line as 0.
  return a >= 180 ? 0 : a;
}

// The sign is written for both directions, so 15 reads +15.0° and -7.5 reads -7.5°.
std::string rotation_readout(double degrees) { return fmt::format("{:+.1f}°", degrees); }

// Takes factors, not percentages: 1.25 and 1 read as 125.0% × 100.0%.
std::string scale_readout(double x, double y, Lang lang) {
  const char* unit = tr(lang, "\u00A0%", "%");
  return fmt::format("{:.1f}{} × {:.1f}{}", x * 100, unit, y * 100, unit);
}

std::string star_caption(double ratio, Lang lang) {
  // Written as a negated test so that a NaN also counts as no star, as do zero and negative
  // ratios. A ratio of 0.4 reads 40%.
  if (!(ratio > 0)) return tr(lang, "non", "off");
  return fmt::format("{}{}%", std::llround(ratio * 100), tr(lang, kNbsp, ""));
}

std::string measure_readout(Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
  // Also true for a NaN distance, so such a line gives no readout either.
  if (!(d > 0.5)) return {};
  // From (0, 0) to (30, 40) this gives 50.0 u, Δx 30, Δy 40 and 53.1°. The angle runs from the
  // first point to the second, so swapping the points turns it by 180° and flips both signs.
  return fmt::format("{:.1f}{}u · Δx {} · Δy {} · {:.1f}°", d, kNbsp, std::llround(dx), std::llround(dy),
                     std::atan2(dy, dx) * 57.29577951308232);
}

// From three nodes up the two distribute buttons and their label are drawn too, hence the larger
// width. The test is strict: exactly 470 points with three nodes still gives the popup.
bool align_buttons_inline(float available, std::size_t nodes) { return available > (nodes >= 3 ? 470 : 310); }

// Every change, on the bar or in the popup, is gathered in one flag, and the writer is called at
// most once per frame at the end. The Select, Pen and Spiro groups all draw it, so the three share
// the same settings.
void snap_options(AppState& s, const SettingsWriter& write) {
  Settings& st = s.settings;
  bool changed = false;
  same_row();
  Response snap = choice_button(s.palette, tr(s.lang, "Aimant", "Snap"), st.snap);
  snap = with_hover_text(snap,
                           replace_key_placeholders(tr(
                               s.lang,
                               "Les nœuds glissés et les clics de plume rejoignent les nœuds, repères, métriques et "
                               "grille à moins de 6\u00A0px · {ctrl} tenu\u00A0: sans aimant ni arrondi à l’unité "
                               "(dixième d’unité) · {shift}\u00A0: angles 0, 45, 90°",
                               "Dragged nodes and pen clicks join nearby nodes, guides, metrics and grid within 6 px "
                               "· hold {ctrl}: no snapping and no rounding to whole units (tenths) · {shift}: 0, 45, "
                               "90° angles")));
  if (snap.clicked) {
    st.snap = !st.snap;
    changed = true;
  }
  same_row();
  if (rail_button_30(s, IconKind::ChevronDown, tr(s.lang, "Cibles de l’aimant", "Snap targets")).clicked)
    ImGui::OpenPopup("snap-targets");
  if (begin_placed_popup("snap-targets", {.min_width = 240})) {
    const Palette& p = s.palette;
    // The `|=` form always evaluates its right side. With `changed = changed || …` a change in one
    // box would skip drawing the ones below it for that frame.
    changed |=
        check_box(p, tr(s.lang, "Métriques (hauteurs, approches, chasse)", "Metrics (heights, sidebearings, width)"),
                  st.snap_metrics)
            .changed;
    changed |= check_box(p, tr(s.lang, "Repères", "Guides"), st.snap_guides).changed;
    changed |= check_box(p, tr(s.lang, "Nœuds et poignées (alignements x, y)", "Nodes and handles (x, y alignments)"),
                         st.snap_nodes)
                   .changed;
    changed |= check_box(p, tr(s.lang, "Suivre l’angle d’italique", "Follow the italic angle"), st.snap_italic).changed;
    // Refers to the check box just above, so nothing may be drawn in between.
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s",
                        replace_key_placeholders(
                            tr(s.lang,
                               "Dans un master penché (Infos › Masters › angle d’italique)\u00A0: les alignements "
                               "verticaux et les approches suivent la pente, {shift} contraint à la pente au lieu "
                               "de la verticale, et la règle de gauche tire des repères penchés.",
                               "In a slanted master (Info › Masters › italic angle): vertical alignments and "
                               "sidebearings follow the slant, {shift} constrains to the slant instead of "
                               "vertical, and the left ruler pulls slanted guides."))
                            .c_str());
    changed |= check_box(p, tr(s.lang, "Grille, pas", "Grid, step"), st.snap_grid).changed;
    ImGui::SameLine();
    NumberStyle step;
    step.min = 1;
    step.max = 500;
    step.format = "%.0f u";
    changed |= number_field("grid-step", tr(s.lang, "Pas de la grille", "Grid step"), st.grid_step, 70, step).changed;
    changed |= check_box(p, tr(s.lang, "Dessiner la grille", "Draw the grid"), st.show_grid).changed;
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::Separator();
    changed |= check_box(p, tr(s.lang, "Coordonnées entières", "Whole-unit coordinates"), st.int_coords).changed;
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s",
                        tr(s.lang,
                           "Activé\u00A0: un point glissé tombe sur une unité entière, et la grille des unités se "
                           "dessine dès 6\u00A0px par unité. Désactivé\u00A0: les nœuds gardent une décimale "
                           "(l’export TrueType arrondit toujours).",
                           "On: a dragged point lands on a whole unit, and the unit grid shows from 6 px per "
                           "unit. Off: nodes keep one decimal (TrueType export always rounds)."));
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::Separator();
    muted_label(p, replace_key_placeholders(tr(s.lang,
                                               "Portée\u00A0: 6\u00A0px d’écran · {ctrl} tenu\u00A0: sans aimant ni "
                                               "arrondi à l’unité · {shift}\u00A0: 0, 45, 90°",
                                               "Range: 6 screen px · hold {ctrl}: no snapping, no whole-unit rounding "
                                               "· {shift}: 0, 45, 90°")));
    ImGui::EndPopup();
  }
  // Placed outside the popup block, so that the Snap button's change is written too when the popup
  // is closed.
  if (changed && write) write(st);
}

void edit_tool_panel(AppState& s, const SettingsWriter& write) {
  const Tool tool = doc(s).editor.tool;
  // The liquid tool has its own view unless the board is being drawn on; edit_view_central makes
  // the same test, and the two must agree.
  if (tool == Tool::Liquid && !doc(s).editor.board_drawing) return;
  const ToolRailRow& row = tool_rail_row(tool);
  strong_label(s.palette, tr(s.lang, row.fr, row.en));
  divider(s);
  // Tools that need no more than their hint, such as Knife or Pencil, fall to the default, so a
  // new tool works here without a case. Liquid has an empty case and shows its name only.
  switch (tool) {
    case Tool::Select: select_group(s, write); break;
    case Tool::Pen:
      snap_options(s, write);
      divider(s);
      pen_ink_options(s);
      divider(s);
      hint(s);
      break;
    case Tool::Spiro:
      snap_options(s, write);
      divider(s);
      hint(s);
      break;
    case Tool::Brush: brush_group(s); break;
    case Tool::Eraser: eraser_group(s); break;
    case Tool::Smooth: smooth_group(s, write); break;
    case Tool::Rotate: transform_group(s, true); break;
    case Tool::Scale: transform_group(s, false); break;
    case Tool::Polygon: polygon_group(s); break;
    case Tool::Text:
      text_tool_options(s);
      divider(s);
      hint(s);
      break;
    case Tool::Note: note_group(s); break;
    case Tool::Measure: measure_group(s); break;
    case Tool::Liquid: break;
    default: hint(s); break;
  }
}

// The variant without a writer saves changed settings through save_settings.
void edit_tool_panel(AppState& s) { edit_tool_panel(s, [](const Settings& st) { save_settings(st); }); }

void edit_view_central(AppState& s, Rect area) {
  const bool liquid = doc(s).editor.tool == Tool::Liquid && !doc(s).editor.board_drawing;
  ImGui::SetCursorScreenPos(ImVec2(area.min.x, area.min.y));
  // The bar takes as many rows as its groups of controls need at this width
  // (as many as in the frame before). A group wider than a whole row still
  // scrolls sideways: a thin scroll bar along the foot, and the wheel over the bar.
  const float height = kToolBarHeight + BarRows::extra_height("tool-options");
  // Pushed only around BeginChild, which lays out the scroll bar, and popped straight after, so
  // that windows opened from inside the bar keep the normal width.
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 6);
  // ImGui reads a width of zero or less as "fill the remaining space", so the width is kept at 1
  // or more.
  ImGui::BeginChild("tool-options", ImVec2(std::max(area.width(), 1.0f), height), false,
                    ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                        ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar();
  // The child ignores the wheel by its flags, so it is applied by hand: both wheel axes move the
  // bar sideways, 40 points per notch, within the scroll range, and only when the content is wider
  // than the bar.
  const float wheel = ImGui::GetIO().MouseWheel + ImGui::GetIO().MouseWheelH;
  if (wheel != 0 && ImGui::GetScrollMaxX() > 0 && ImGui::IsWindowHovered())
    ImGui::SetScrollX(std::clamp(ImGui::GetScrollX() - wheel * 40, 0.0f, ImGui::GetScrollMaxX()));
  ImGui::SetCursorPos(ImVec2(10, 5));
  {
    // The braces destroy `rows` once the groups are drawn, before the closing item and EndChild.
    // The right limit leaves the same margin of 10 points as the starting position on the left.
    BarRows rows("tool-options", area.max.x - 10);
    edit_view_options(s);
  }
  ImGui::SameLine(0, 10);
  // An almost empty item 10 points after the last control widens the content, so a bar scrolled to
  // its end keeps a margin on the right.
  ImGui::Dummy(ImVec2(1, 1));
  ImGui::EndChild();
  // Drawn from the parent window after EndChild, over the last point of the bar's height, so it
  // spans the whole area and does not scroll with the controls.
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(area.min.x, area.min.y + height - 1),
                                            ImVec2(area.max.x, area.min.y + height), packed(s.palette.border));
  Rect canvas = area;
  // Held to the bottom of the area, so an area shorter than the bar gives a canvas of zero height
  // rather than an inverted one: with a bar of 40 in an area of 30, the top stops at 30.
  canvas.min.y = std::min(area.max.y, area.min.y + height);
  if (liquid) {
    liquid_edit_area(s, canvas);
    return;
  }
  // proof_panels is given the whole canvas and returns the height to leave at its top; the canvas
  // starts below, again no lower than the area's bottom. The liquid view has returned by now and
  // gets no proofs.
  canvas.min.y = std::min(area.max.y, canvas.min.y + proof_panels(s, canvas));
  edit_canvas(s, canvas);
}

}  // namespace quillora::ui
