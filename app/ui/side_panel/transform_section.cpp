// The Transform section (the box of the selection or of the whole layer, and
// its lower-left corner to type or drag) and the Interpolation section.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/filters/filters_dialog.h"
#include "app/shell/lang_text.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"
#include "core/common/text.h"
#include "core/interpolation/compatibility.h"
#include "core/model/glyph_set.h"
#include "core/outline/edit_point.h"

namespace quillora::ui {

// Shows the box's lower-left corner in local X and Y values and turns a change into a shift of the
// layer. With nodes selected, the box and the shift cover those nodes, otherwise the whole layer.
// Without a layer or a box the fields are left out, but the action rows at the end are still
// drawn.
void transform_block(AppState& s, std::size_t g, const std::string& key) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  const bool selection = !doc(s).editor.node_selection.empty();
  muted_label(p, selection ? tr(l, "Sélection", "Selection") : tr(l, "Calque entier", "Whole layer"));
  const Glyph& glyph = *doc(s).font->glyphs[g];
  const auto it = glyph.layers.find(key);
  std::optional<quillora::Rect> box;
  if (it != glyph.layers.end())
    box = selection ? selection_bounds(it->second, doc(s).editor.node_selection) : inked_bounds(s, g);
  if (box) {
    ImGui::PushID(int(g));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
    // Two fields share the width left by two labels of 14 and three gaps of 6: 300 points give
    // (300 - 28 - 18) / 2 = 127 each. Below 146 points the floor of 50 takes over.
    const float field = std::max(50.0f, (ImGui::GetContentRegionAvail().x - 2 * 14 - 3 * 6) / 2);
    double x = std::round(box->x_min), y = std::round(box->y_min);
    const std::string undo_label = tr(l, "Position du nœud", "Node position");
    auto axis = [&](const char* name, double& v) {
      ImGui::AlignTextToFramePadding();
      muted_label(p, name);
      ImGui::SameLine();
      Response r = number_field(name, name, v, field);
      // Up to here the field has changed just the local value, so the undo step is recorded while
      // the layer still stands where it was.
      record_field_undo(s, r.id, r, g, key, undo_label);
      return r;
    };
    Response rx = axis("X", x);
    ImGui::SameLine();
    Response ry = axis("Y", y);
    if (rx.changed || ry.changed) {
      // The shift is measured from the exact box, not from the rounded figures shown, so the
      // corner lands on whole units. With x_min 10.4 and y_min 20, typing 25 in Y gives dy = 5 and
      // dx = 10 - 10.4 = -0.4: the untouched axis is rounded as well.
      const double dx = std::round(x) - box->x_min, dy = std::round(y) - box->y_min;
      const NodeSelection chosen = selection ? doc(s).editor.node_selection : NodeSelection{};
      if (edit_glyph(*doc(s).font, g).layers.count(key)) {
        transform_selection(edit_glyph(*doc(s).font, g).layers.at(key), chosen, Affine{1, 0, 0, 1, dx, dy});
        mark_glyph_edited(s, g);
        touch(s);
      }
    }
    release_field_undo(s, rx);
    release_field_undo(s, ry);
    ImGui::AlignTextToFramePadding();
    muted_label(p, tr(l, "L", "W"));
    ImGui::SameLine();
    caption_label(p, fmt::format("{}", std::llround(box->x_max - box->x_min)));
    ImGui::SameLine(0, 6 + field);
    muted_label(p, "H");
    ImGui::SameLine();
    caption_label(p, fmt::format("{}", std::llround(box->y_max - box->y_min)));
    ImGui::PopStyleVar();
    ImGui::PopID();
  }
  vertical_space(4);
  transform_rows(s);
}

// The amounts live in the side panel state, so they last between frames. A clicked button merely
// notes its action and text; the transform runs once the rows are drawn and the style and ID
// stacks are popped.
void transform_rows(AppState& s) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  SidePanelState& v = s.side_panel;
  // French puts a no-break space before the unit, English none. The piece goes into printf-style
  // formats, where %% prints one percent sign: 110 reads "110%" in English.
  const std::string nb = tr(l, "\xC2\xA0", "");
  std::optional<std::pair<PanelTransform, std::string>> fired;
  auto button = [&](PanelTransform action, const std::string& text) {
    if (text_button(p, text).clicked) fired = {action, text};
  };
  ImGui::PushID("transform-rows");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
  const float field = 64;
  number_field("move-x", tr(l, "Déplacement x", "Move x"), v.move_x, field, {1, {}, {}, "x %.0f"});
  ImGui::SameLine();
  number_field("move-y", tr(l, "Déplacement y", "Move y"), v.move_y, field, {1, {}, {}, "y %.0f"});
  ImGui::SameLine();
  button(PanelTransform::Move, tr(l, "Déplacer", "Move"));
  number_field("scale", tr(l, "Échelle", "Scale"), v.scale_percent, field, {1, 1.0, 1000.0, "%.0f" + nb + "%%"});
  ImGui::SameLine();
  button(PanelTransform::Scale, tr(l, "Mettre à l\xE2\x80\x99échelle", "Scale"));
  number_field("rotation", tr(l, "Angle de rotation", "Rotation angle"), v.rotation_degrees, field,
               {0.5f, {}, {}, "%.1f" + nb + "°"});
  ImGui::SameLine();
  const float h = ImGui::GetFrameHeight();
  const std::string left = tr(l, "Tourner à gauche", "Rotate left"), right = tr(l, "Tourner à droite", "Rotate right");
  if (rail_button(p, IconKind(9), false, left, h).clicked) fired = {PanelTransform::RotateLeft, left};
  ImGui::SameLine();
  if (rail_button(p, IconKind(8), false, right, h).clicked) fired = {PanelTransform::RotateRight, right};
  ImGui::SameLine(0, 12);
  number_field("slant", tr(l, "Angle d\xE2\x80\x99inclinaison", "Slant angle"), v.slant_degrees, field,
               {0.5f, -60.0, 60.0, "%.1f" + nb + "°"});
  ImGui::SameLine();
  button(PanelTransform::Slant, tr(l, "Incliner", "Slant"));
  ImGui::PopStyleVar();
  ImGui::PopID();
  // All five amounts are handed over whichever button was clicked, with that button's text in the
  // interface language.
  if (fired)
    panel_transform(s, fired->first, {v.move_x, v.move_y, v.scale_percent, v.rotation_degrees, v.slant_degrees},
                    fired->second);
}

// The verdict covers the whole glyph, while the counts and the copy button concern the layer being
// edited. If that layer is absent, the counts read zero and a click on the button does nothing.
void compatibility_section(AppState& s, std::size_t g) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  const std::string key = edited_layer_key(s);
  const Glyph& glyph = *doc(s).font->glyphs[g];
  if (const auto problem = check_compatibility(*doc(s).font, glyph, l))
    tinted_label_info(p.warning, *problem);
  else
    tinted_label_info(p.text_muted, tr(l, "Compatible entre tous les masters.", "Compatible across all masters."));
  const auto it = glyph.layers.find(key);
  std::size_t contours = 0, nodes = 0;
  if (it != glyph.layers.end()) {
    contours = it->second.contours.size();
    for (const Contour& c : it->second.contours) nodes += c.nodes.size();
  }
  caption_label(p, fmt::format("{} {} · {} {}", contours, counted_word(contours, {"contour", "contour"},
                                                                       {"contours", "contours"}, l),
                               nodes, counted_word(nodes, {"nœud", "node"}, {"nœuds", "nodes"}, l)));
  Response r = text_button(p, tr(l, "Copier ce calque vers les autres masters", "Copy this layer to the other masters"));
  describe_response(r, std::nullopt,
                    tr(l, "Point de départ compatible\xC2\xA0: il reste à ajuster les graisses dans chaque master.",
                       "Compatible starting point: weights still have to be adjusted in each master."));
  if (r.clicked && it != glyph.layers.end()) {
    // Taken by value before the writes, because `it` points into the glyph's own layer map, the
    // one the loop below fills.
    const Layer copy = it->second;
    record_font_undo_labelled(s, tr(l, "Copier le calque vers les masters", "Copy layer to masters"));
    Glyph& target = edit_glyph(*doc(s).font, g);
    // A master that has a layer loses it to the copy, and one without gains it: with Light and
    // Bold, copying from Light writes Bold alone. When the edited key is no master's id, each
    // master receives the copy.
    for (const Master& m : doc(s).font->masters)
      if (m.id != key) target.layers[m.id] = copy;
    mark_glyph_edited(s, g);
    touch(s);
  }
}

}  // namespace quillora::ui

namespace quillora::ui {

// The image values come by value: the fields change this copy, and the layer is written only when
// one of them reports a change.
void background_image_section(AppState& s, std::size_t g, const std::string& key, ScanImage image) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  section_heading(p, tr(l, "Image de fond", "Background image"));
  const std::string undo_label = tr(l, "Transformer", "Transform");
  const float field = std::max(40.0f, (ImGui::GetContentRegionAvail().x - 2 * kLabelColumn - 3 * 6) / 2);
  std::vector<Response> fields;
  auto number = [&](const char* id, const std::string& label, double& v) {
    const int label_index = form_row(p, label, kLabelColumn);
    Response r = number_field(id, label, v, field);
    if (RecordedWidget* w = recorded_widget(r.record)) w->labelled_by = label_index;
    record_field_undo(s, r.id, r, g, key, undo_label);
    fields.push_back(r);
  };
  number("image-x", "X", image.x);
  ImGui::SameLine();
  number("image-top", tr(l, "Haut", "Top"), image.y);
  // Scale is stored as a factor and shown as a percentage: 0.25 reads 25.0 and goes back as 25 /
  // 100. The limits of 1 to 5000 below thus stand for factors of 0.01 to 50.
  double percent = image.scale * 100;
  {
    const std::string label = tr(l, "Échelle", "Scale");
    const int label_index = form_row(p, label, kLabelColumn);
    NumberStyle style;
    style.speed = 0.5f;
    style.min = 1;
    style.max = 5000;
    style.format = tr(l, "%.1f\xC2\xA0%%", "%.1f%%");
    Response r = number_field("image-scale", label, percent, field, style);
    if (RecordedWidget* w = recorded_widget(r.record)) w->labelled_by = label_index;
    record_field_undo(s, r.id, r, g, key, undo_label);
    fields.push_back(r);
  }
  // One change writes position and scale together. The layer and its image are looked up again
  // first, so nothing is written where either is gone.
  if (std::any_of(fields.begin(), fields.end(), [](const Response& r) { return r.changed; })) {
    Glyph& glyph = edit_glyph(*doc(s).font, g);
    if (const auto it = glyph.layers.find(key); it != glyph.layers.end() && it->second.image) {
      it->second.image->x = image.x;
      it->second.image->y = image.y;
      it->second.image->scale = percent / 100;
      mark_glyph_edited(s, g);
      touch(s);
    }
  }
  for (const Response& r : fields) release_field_undo(s, r);
  muted_label(p, fmt::format("{} \xC3\x97 {} px \xC2\xB7 {}", image.w, image.h,
                             tr(l, "affichée derrière le dessin, jamais exportée", "shown behind the drawing, never exported")));
  // The clicks are held until the row is complete, and only then acted on. fit_background_image
  // serves two buttons, told apart by its second argument: 1 for Cap height, 0 for Remove.
  const bool cap = text_button(p, tr(l, "Capitales", "Cap height")).clicked;
  ImGui::SameLine();
  // Tracing is the Filters dialog's vectorising filter.
  const bool trace = text_button(p, tr(l, "Vectoriser…", "Trace…")).clicked;
  ImGui::SameLine();
  const bool remove = text_button(p, tr(l, "Retirer", "Remove")).clicked;
  if (cap) fit_background_image(s, 1);
  if (trace) open_filter_dialog(s, FilterKind::BgVectorize);
  if (remove) fit_background_image(s, 0);
}

}  // namespace quillora::ui
