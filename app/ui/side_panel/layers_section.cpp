// The intermediate layers of the active glyph: the chips that choose which
// layer the editor shows, their deletion, and a new layer at a typed position
// drawn by interpolating the masters.
#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"
#include "core/interpolation/variation_model.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"

namespace quillora {

// The result has one entry for each axis and no others. With axes wght (default 400) and wdth
// (default 100), a typed wght of 650 gives wght 650, wdth 100. Typed tags that the font has no
// axis for are dropped; they can occur because the typed position belongs to the side panel and
// not to the document. Values are copied without being limited to the axis range.
Location complete_location(const std::vector<Axis>& axes, const std::map<std::string, double, std::less<>>& typed) {
  Location out;
  for (const Axis& a : axes) {
    const auto it = typed.find(a.tag);
    out[a.tag] = it == typed.end() ? a.default_ : it->second;
  }
  return out;
}

namespace ui {
namespace {

// Fills the tags the typed position lacks: the current master's value, else
// the axis default.
void fill_missing_tags(AppState& s) {
  const Master* m = master_by_id(*doc(s).font, doc(s).current_master);
  for (const Axis& a : doc(s).font->axes) {
    // This runs on every frame, so a tag already present must be left alone or it would overwrite
    // what the user typed. Changing the current master later therefore does not move the fields.
    if (s.side_panel.new_layer_location.count(a.tag)) continue;
    double v = a.default_;
    if (m)
      if (const auto it = m->location.find(a.tag); it != m->location.end()) v = it->second;
    s.side_panel.new_layer_location[a.tag] = v;
  }
}

// The undo step is recorded before anything changes, so that it holds the glyph without the new
// layer. The caller must have checked that the key is free, since the assignment into layers would
// replace a layer already stored under it.
void create_layer(AppState& s, std::size_t g, const Location& position, const std::string& key) {
  const Lang l = s.lang;
  record_font_undo_labelled(s, tr(l, "Calque intermédiaire", "Intermediate layer"));
  const Glyph& glyph = *doc(s).font->glyphs[g];
  std::optional<Layer> layer = interpolate_layer_at(normalized_master_locations(*doc(s).font), glyph, position);
  // Without an interpolated result the new layer starts as a copy of the current master's layer,
  // or empty when the glyph has none there.
  if (!layer) {
    const auto it = glyph.layers.find(doc(s).current_master);
    layer = it != glyph.layers.end() ? it->second : Layer{};
  }
  edit_glyph(*doc(s).font, g).layers[key] = std::move(*layer);
  doc(s).selected_layer = key;
  // Selected nodes are held as contour and node indices, which belong to the outline shown until
  // now.
  clear_node_selection(doc(s).editor);
  mark_glyph_edited(s, g);
  touch(s);
}

}  // namespace

void intermediate_layers_section(AppState& s, std::size_t g) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  section_heading(p, tr(l, "Calques intermédiaires", "Intermediate layers"));
  const Master* master = master_by_id(*doc(s).font, doc(s).current_master);
  if (choice_button(p, "Master " + (master ? master->name : std::string()), !doc(s).selected_layer).clicked)
    doc(s).selected_layer.reset();
  // Layers are also stored under master ids; the leading brace picks out the intermediate ones.
  // The keys are copied so that the rows do not depend on the map while they are drawn.
  std::vector<std::string> keys;
  for (const auto& [key, layer] : doc(s).font->glyphs[g]->layers)
    if (!key.empty() && key.front() == '{') keys.push_back(key);
  // A click is only noted here, and the layer is erased after the loop, once every row is drawn.
  std::optional<std::string> remove;
  for (const std::string& key : keys) {
    // The close buttons are identical from row to row, so the key gives each its own ImGui id.
    ImGui::PushID(key.c_str());
    if (choice_button(p, key, doc(s).selected_layer == key).clicked) doc(s).selected_layer = key;
    ImGui::SameLine();
    Response x = icon_button(IconKind::Close, p.text_muted);
    describe_response(x, std::nullopt, tr(l, "Supprimer le calque ", "Delete the layer ") + key);
    if (x.clicked) remove = key;
    ImGui::PopID();
  }
  if (remove) {
    record_font_undo_labelled(s, tr(l, "Supprimer un calque intermédiaire", "Delete intermediate layer"));
    edit_glyph(*doc(s).font, g).layers.erase(*remove);
    // Deleting the layer on show returns the editor to the master; deleting another one leaves the
    // choice as it was.
    if (doc(s).selected_layer == remove) doc(s).selected_layer.reset();
    clear_node_selection(doc(s).editor);
    mark_glyph_edited(s, g);
    touch(s);
  }
  vertical_space(4);
  muted_label(p, tr(l, "Nouveau calque à la position\xC2\xA0:", "New layer at position:"));
  // Must come before the fields: they look tags up with [], which would start a missing one at 0.
  fill_missing_tags(s);
  bool first = true;
  for (const Axis& a : doc(s).font->axes) {
    if (!first) ImGui::SameLine();
    first = false;
    ImGui::AlignTextToFramePadding();
    tinted_label_info(p.text_muted, a.tag);
    ImGui::SameLine();
    double& v = s.side_panel.new_layer_location[a.tag];
    ImGui::PushID(a.tag.c_str());
    NumberStyle range;
    range.min = a.min;
    range.max = a.max;
    number_field("position", a.tag, v, 64, range);
    ImGui::PopID();
  }
  // Built after the fields, so the key on the button and the test below use values edited in this
  // same frame.
  const Location position = complete_location(doc(s).font->axes, s.side_panel.new_layer_location);
  const std::string key = format_location_key(position);
  // Layers are compared by key and masters by their whole location. The list of keys dates from
  // before a deletion, so a position freed in this frame still counts as taken until the next.
  const bool taken = std::find(keys.begin(), keys.end(), key) != keys.end() ||
                     std::any_of(doc(s).font->masters.begin(), doc(s).font->masters.end(),
                                 [&](const Master& m) { return m.location == position; });
  const std::string why = tr(l, "Un master ou un calque occupe déjà cette position\xC2\xA0: changez une valeur d\xE2\x80\x99" "axe.",
                             "A master or a layer already sits at this position: change an axis value.");
  Response add = text_button_if(p, tr(l, "Ajouter ", "Add ") + key, !taken);
  // A disabled item does not normally report hovering, hence the flag. The test concerns the last
  // item, so it has to follow the button directly.
  if (taken && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", why.c_str());
  if (add.clicked && !taken) create_layer(s, g, position, key);
  if (taken) muted_label(p, why);
  note_paragraph(p, tr(l,
                       "Un calque intermédiaire ne vaut que pour ce glyphe\xC2\xA0; il s\xE2\x80\x99" "exporte comme une source du "
                       "designspace limitée à ce glyphe et compte dans la fonte variable.",
                       "An intermediate layer applies to this glyph only; it is exported as a designspace source limited "
                       "to this glyph and counts in the variable font."));
}

}  // namespace ui
}  // namespace quillora
