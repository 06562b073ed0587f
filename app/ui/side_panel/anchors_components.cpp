// The Components and Anchors sections: the current master's layer of the
// glyph, one row per component or anchor, deletions applied after the list.
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"
#include "core/glyphdata/recipes.h"

namespace quillora::ui {
namespace {

// The pointer aims into the font's own layer map, and is null when the glyph has no layer for the
// current master. Both sections copy the list they need out of it before drawing, so their loops
// do not depend on the map staying as it was.
const Layer* master_layer(const AppState& s, std::size_t g) {
  const auto& layers = doc(s).font->glyphs[g]->layers;
  const auto it = layers.find(doc(s).current_master);
  return it == layers.end() ? nullptr : &it->second;
}

// A name in a fixed box, cut at its edge.
void boxed_name(const Palette& p, std::string_view name, float width, float height, Rgba colour) {
  // The position is read before Dummy moves the cursor on, so the name is painted inside the box
  // just reserved. Since the box has a fixed size, a long name cannot push the rest of the row
  // aside.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, height));
  const FontId font = proportional(11);
  const Point2 ts = text_size(font, name);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(at, ImVec2(at.x + width, at.y + height), true);
  paint_text(dl, font, {at.x, at.y + (height - ts.y) / 2}, colour, name);
  dl->PopClipRect();
  (void)p;
}

// The undo step is pushed before the layer is touched, so the old list is still in place at that
// moment. The layer is fetched with at(), which throws for an absent master; both callers have
// already found that layer through master_layer.
void remove_at(AppState& s, std::size_t g, const std::string& label, bool anchors, std::size_t index) {
  push_layer_undo(s, g, doc(s).current_master, label);
  Layer& layer = edit_glyph(*doc(s).font, g).layers.at(doc(s).current_master);
  if (anchors) {
    // The index was picked from a copy of the list, so it is checked against the live one. Erasing
    // shifts the later items down by one, and the selection is dropped whole rather than adjusted.
    if (index < layer.anchors.size()) layer.anchors.erase(layer.anchors.begin() + std::ptrdiff_t(index));
    doc(s).editor.anchor_selection.clear();
  } else {
    if (index < layer.components.size()) layer.components.erase(layer.components.begin() + std::ptrdiff_t(index));
    doc(s).editor.component_selection.clear();
  }
  mark_glyph_edited(s, g);
  touch(s);
}

}  // namespace

void components_section(AppState& s, std::size_t g) {
  const Layer* layer = master_layer(s, g);
  if (!layer || layer->components.empty()) return;
  const Palette& p = s.palette;
  const Lang l = s.lang;
  // The rows are drawn from a copy, and clicks in them are only noted in remove and align. The
  // edits wait until the loop has ended, so the indices mean the same thing for every row of the
  // frame.
  const std::vector<Component> components = layer->components;
  const std::string title = fmt::format("{} ({})", tr(l, "Composants", "Components"), components.size());
  if (!collapsible_header(p, title, s.side_panel.open_components)) return;
  BodyFrame frame;
  std::optional<std::size_t> remove;
  std::optional<std::pair<std::size_t, bool>> align;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const Component& c = components[i];
    // The row index goes into the ID stack, so two components with the same base still get widgets
    // with different ids.
    ImGui::PushID(int(i));
    boxed_name(p, c.base, 60, 22, p.text);
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    caption_label(p, fmt::format("{}, {}", std::llround(c.xform.dx), std::llround(c.xform.dy)));
    const float right = ImGui::GetWindowContentRegionMax().x;
    const std::string aligned_text = tr(l, "Aligné", "Aligned");
    const float check_w = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x +
                          text_size(proportional(12.5f), aligned_text).x;
    // Right-aligned, leaving 24 for the cross and 6 for the gap: with right at 240 and check_w at
    // 70, the box starts at 140. The max keeps a narrow panel from pushing it left of the current
    // cursor.
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), right - 24 - 6 - check_w));
    bool aligned = c.aligned;
    Response a = check_box(p, aligned_text, aligned, 12.5f);
    if (RecordedWidget* w = recorded_widget(a.record)) w->label = aligned_text + " " + c.base;
    if (a.hovered)
      ImGui::SetTooltip("%s", tr(l, "Suit les ancres de la base\xC2\xA0; un glisser le désaligne",
                                 "Follows the anchors of the base; dragging it unaligns it"));
    if (a.changed) align = std::pair{i, aligned};
    ImGui::SameLine();
    Response x = icon_button(IconKind::Close, p.text_muted);
    describe_response(x, std::nullopt, tr(l, "Retirer le composant ", "Remove the component ") + c.base);
    if (x.clicked) remove = i;
    ImGui::PopID();
  }
  if (align) {
    // The flag of one component, in one layer step.
    Layer& target = edit_glyph(*doc(s).font, g).layers.at(doc(s).current_master);
    // An undo step is made only if the live flag really differs from the wanted one.
    if (align->first < target.components.size() && target.components[align->first].aligned != align->second) {
      push_layer_undo(s, g, doc(s).current_master,
                      align->second ? tr(l, "Aligner un composant", "Align component")
                                    : tr(l, "Désaligner un composant", "Unalign component"));
      // The component is looked up again after the undo push instead of through target, so the
      // write does not rely on that reference surviving the push.
      edit_glyph(*doc(s).font, g).layers.at(doc(s).current_master).components[align->first].aligned = align->second;
      mark_glyph_edited(s, g);
      touch(s);
    }
  }
  // Runs after the align request, whose index counts from the list before any removal.
  if (remove) remove_at(s, g, tr(l, "Supprimer un composant", "Delete component"), false, *remove);
  // Both buttons are drawn before either acts, so the row is complete even in the frame of a
  // click.
  const bool snap = text_button(p, tr(l, "Replacer sur les ancres", "Snap to anchors")).clicked;
  ImGui::SameLine();
  const bool decompose = text_button(p, tr(l, "Décomposer", "Decompose")).clicked;
  if (snap) snap_target_components(s);
  if (decompose) decompose_edited_layers(s);
}

namespace {

bool has_anchor_named(const std::vector<Anchor>& anchors, std::string_view name) {
  return std::any_of(anchors.begin(), anchors.end(), [&](const Anchor& a) { return a.name == name; });
}

// The name the new-anchor field proposes while it is not being typed into:
// kept unless the glyph has that anchor already, then the first of the
// glyph's usual anchors it lacks (nothing when it has them all).
void propose_new_anchor_name(const AppState& s, std::size_t g, const std::vector<Anchor>& anchors,
                             std::string& name) {
  if (!has_anchor_named(anchors, name)) return;
  name.clear();
  // For example, with usual anchors top and bottom and a glyph that has only top, a field holding
  // "top" changes to "bottom".
  for (const Anchor& usual : default_anchors(*doc(s).font, *doc(s).font->glyphs[g], doc(s).current_master))
    if (!has_anchor_named(anchors, usual.name)) {
      name = usual.name;
      return;
    }
}

}  // namespace

void anchors_section(AppState& s, std::size_t g) {
  const Layer* layer = master_layer(s, g);
  // Only a missing layer hides this section. An empty anchor list still shows it, since the first
  // anchor is added from here.
  if (!layer) return;
  const Palette& p = s.palette;
  const Lang l = s.lang;
  const std::vector<Anchor> anchors = layer->anchors;
  const std::string title = fmt::format("{} ({})", tr(l, "Ancres", "Anchors"), anchors.size());
  if (!collapsible_header(p, title, s.side_panel.open_anchors)) return;
  BodyFrame frame;
  std::optional<std::size_t> remove;
  // What remains after the 64 name box, the 24 cross and three gaps of 6 is split between x and y:
  // 262 available gives 78 each. Neither field goes below 40.
  const float field = std::max(40.0f, (ImGui::GetContentRegionAvail().x - 64 - 24 - 3 * 6) / 2);
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    // The number fields edit this copy; the font receives the values only in the write below.
    Anchor a = anchors[i];
    ImGui::PushID(int(i));
    boxed_name(p, a.name, 64, 18, p.warning);
    ImGui::SameLine();
    Response rx = number_field("x", a.name + " x", a.x, field);
    ImGui::SameLine();
    Response ry = number_field("y", a.name + " y", a.y, field);
    const std::string undo_label = tr(l, "Ancre", "Anchor");
    // Both calls come before the write, while the layer still holds the old coordinates, and the
    // matching releases come after it. Each field passes its own id, so x and y are tracked apart.
    record_field_undo(s, rx.id, rx, g, doc(s).current_master, undo_label);
    record_field_undo(s, ry.id, ry, g, doc(s).current_master, undo_label);
    if (rx.changed || ry.changed) {
      Layer& target = edit_glyph(*doc(s).font, g).layers.at(doc(s).current_master);
      if (i < target.anchors.size()) {
        target.anchors[i].x = a.x;
        target.anchors[i].y = a.y;
        mark_glyph_edited(s, g);
        touch(s);
      }
    }
    release_field_undo(s, rx);
    release_field_undo(s, ry);
    ImGui::SameLine();
    Response x = icon_button(IconKind::Close, p.text_muted);
    describe_response(x, std::nullopt, tr(l, "Supprimer l\xE2\x80\x99" "ancre ", "Delete the anchor ") + a.name);
    if (x.clicked) remove = i;
    ImGui::PopID();
  }
  if (remove) remove_at(s, g, tr(l, "Supprimer une ancre", "Delete anchor"), true, *remove);
  // While the field is active the proposal is held back. Otherwise typing "top" on the way to a
  // longer name would replace the text as soon as it matched an existing anchor.
  if (ImGui::GetActiveID() != ImGui::GetID("##new-anchor"))
    propose_new_anchor_name(s, g, anchors, s.side_panel.new_anchor_name);
  text_field(p, "new-anchor", tr(l, "Nom de la nouvelle ancre", "New anchor name"), s.side_panel.new_anchor_name, "",
             proportional(kBodyTextSize), 70);
  ImGui::SameLine();
  Response plus = icon_button(IconKind::Plus, p.text_muted);
  describe_response(plus, std::nullopt, tr(l, "Ajouter l\xE2\x80\x99" "ancre de ce nom", "Add the anchor with this name"));
  ImGui::SameLine();
  const bool defaults = text_button(p, tr(l, "Usuelles", "Defaults")).clicked;
  // Once the glyph has an anchor of this name, the next frame's proposal moves on to a usual
  // anchor that is still lacking.
  if (plus.clicked) add_named_anchor(s, g, doc(s).current_master, s.side_panel.new_anchor_name);
  if (defaults) add_default_anchors(s);
}

}  // namespace quillora::ui
