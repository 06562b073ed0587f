// The Colour section: the layer list of a colour glyph with its grips, colour
// lists and context menus, the action row, the monochrome fallback, the line
// of a layer glyph, and the colour-glyph form of a monochrome glyph.
#include "app/ui/side_panel/colour_layers.h"
#include "app/ui/placement.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/shell/app_state.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"
#include "core/model/glyph_set.h"

namespace quillora::ui {
namespace {

using FontPalette = quillora::Palette;  // a colour palette of the font

// Copies channel by channel from the font model's colour type to the interface type of the same
// name. Inside this namespace a plain Rgba means the interface one, so palette entries have to
// pass through here before being drawn.
Rgba ui_colour(const quillora::Rgba& c) { return {c.r, c.g, c.b, c.a}; }

// The entry value that stands for the text colour instead of a palette index. It has to be tested
// before any palette lookup, and the colour list stops short of it when it offers palette entries.
constexpr std::uint16_t kTextColour = 0xFFFF;
// Shared by layer_row, which reserves this height, and layer_list_state, which multiplies it by
// the layer count to size the frame behind the rows.
constexpr float kLayerRowHeight = 30;

// The result is a view into the caller's text and lives no longer than that text. With two leading
// spaces and one trailing, "A.alt" is found from 2 to 6, so the length is 6 - 2 + 1 = 5. Blank
// input returns early, because substr throws when given npos as its start.
std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A label of the given size and colour, recorded for the survey and scripts.
void label_at(Rgba colour, float size, const std::string& text) {
  ImGui::PushFont(interface_font(proportional(size)));
  ImGui::PushStyleColor(ImGuiCol_Text, packed(colour));
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  RecordedWidget w;
  w.label = text;
  w.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
            {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
  record_widget(std::move(w));
}

// The tooltip of the last item, shown also while it is disabled.
void tip_even_when_disabled(const std::string& tip) {
  // A plain hover test is false on a disabled item, and the greyed buttons are the ones whose tip
  // says what is needed to enable them.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tip.c_str());
}

// Hands the response back unchanged, so a button can be wrapped in the call and its click still
// read from the result.
Response with_hover_tip(Response r, const std::string& tip) {
  if (r.hovered) ImGui::SetTooltip("%s", tip.c_str());
  return r;
}

// Each channel × factor, rounded down after adding a half, at most 255.
Rgba scaled_colour(Rgba c, double factor) {
  // With factor 0.85, 200 becomes 170.5 and is cut to 170. Alpha is scaled like the other
  // channels, so 255 becomes 217. The min comes before the cast because a value above 255 does not
  // fit the byte.
  auto ch = [factor](std::uint8_t v) { return std::uint8_t(std::min(255.0, double(v) * factor + 0.5)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// The empty palette is static so that a reference can be returned when the font has none.
// Otherwise the reference points into the font, and must not be used after the palettes are
// changed or replaced.
const FontPalette& first_palette(const Font& font) {
  static const FontPalette kEmpty;
  return font.palettes.empty() ? kEmpty : font.palettes.front();
}

std::string contours_phrase(Lang lang, std::size_t n) {
  return counted(n, {"contour", "contour"}, {"contours", "contours"}, lang, kCountPlain);
}

std::string components_phrase(Lang lang, std::size_t n) {
  return counted(n, {"composant", "component"}, {"composants", "components"}, lang, kCountPlain);
}

// The swatch of an entry: none (the text colour's swatch), the palette's
// colour, or opaque black beyond the palette.
std::optional<Rgba> swatch_colour(const FontPalette& palette, std::uint16_t entry) {
  if (entry == kTextColour) return std::nullopt;
  // In a palette of four colours, entry 3 gives its colour, while entry 4 falls through to black.
  if (entry < palette.size()) return ui_colour(palette[entry]);
  return Rgba{0, 0, 0, 255};
}

void swatch(const ui::Palette& p, std::optional<Rgba> colour, float side) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(side, side));
  colour_swatch(Painter{ImGui::GetWindowDrawList(), {}}, rect_from_size({at.x, at.y}, side, side), colour, p);
}

// One step labelled for the section, the change, then touch; a step even
// when the change leaves the font as it was.
template <class F>
void colour_step(AppState& s, const std::string& label, F&& change) {
  // Recording comes first, while the font is still unchanged. The change then receives the font as
  // its argument, so callers capture indices and fetch the glyph inside the lambda instead of
  // holding references across the recording.
  record_font_undo_labelled(s, label);
  change(*doc(s).font);
  mark_font_edited(s);
  touch(s);
}

void open_in_editor(AppState& s, const std::string& name) {
  // A name without a glyph is ignored. Layer rows can carry such names, shown in the error colour,
  // and double-clicking one leaves the view as it is.
  if (!glyph_index(*doc(s).font, name)) return;
  open_glyph_tab(doc(s).editor, {name});
  doc(s).view = View::Edit;
}

// Reads the state of the last submitted ImGui item, so it must be called straight after that item,
// before another one takes its place.
Response item_button(std::string_view label) {
  Response r;
  r.id = ImGui::GetItemID();
  r.hovered = ImGui::IsItemHovered();
  r.clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  r.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
            {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = std::string(label);
  w.rect = r.rect;
  w.id = r.id;
  w.hovered = r.hovered;
  r.record = record_widget(std::move(w));
  return r;
}

// What the rows ask for while the list is being drawn; layer_list_state applies it afterwards, so
// no row changes the list under the rows still to come. The move holds the source and target
// index, the colour holds the layer index and the palette entry. Each field keeps one request, and
// a later one in the same frame replaces it.
struct ListRequests {
  std::optional<std::pair<std::size_t, std::size_t>> move;
  std::optional<std::pair<std::size_t, std::uint16_t>> colour;
  std::optional<std::size_t> removal;
  std::optional<std::string> open;
};

void colour_combo(AppState& s, std::size_t glyph, std::size_t index, std::uint16_t entry, const FontPalette& palette,
                  ListRequests& req) {
  const Lang l = s.lang;
  const std::string label = color_layer_label(l, palette, entry);
  // layer_row subtracts the same 96 when it places this list, so the two numbers must change
  // together.
  ImGui::SetNextItemWidth(96);
  ImGui::PushFont(interface_font(proportional(11.5f)));
  // The glyph index is part of the id, so a list left open on one glyph is not taken for the same
  // row's list on another.
  const std::string id = fmt::format("##color-of-{}-{}", glyph, index);
  const bool open = ImGui::BeginCombo(id.c_str(), label.c_str());
  ImGui::PopFont();
  // Done before the early return, so the closed list is recorded as well as the open one.
  describe_response(item_button(""), std::nullopt,
                    tr(l, "Couleur du calque\xC2\xA0: ", "Layer colour: ") + label);
  // EndCombo may be called only when BeginCombo returned true, so a closed list leaves here.
  if (!open) return;
  auto choice = [&](std::uint16_t e) {
    ImGui::PushID(int(e));
    swatch(s.palette, swatch_colour(palette, e), 12);
    ImGui::SameLine(0, 6);
    const std::string text = color_layer_label(l, palette, e);
    if (ImGui::Selectable(text.c_str(), e == entry)) req.colour = std::pair{index, e};
    item_button(text);
    ImGui::PopID();
  };
  choice(kTextColour);
  // Stopping below the text colour value keeps the cast to 16 bits exact, and keeps that value
  // from being offered a second time as a palette entry.
  for (std::size_t e = 0; e < palette.size() && e < kTextColour; ++e) choice(std::uint16_t(e));
  ImGui::EndCombo();
}

void layer_row(AppState& s, std::size_t glyph, std::size_t index, std::size_t count, const ColorLayer& layer,
               const FontPalette& palette, bool last_drawn, ListRequests& req) {
  const ui::Palette& p = s.palette;
  const Lang l = s.lang;
  SidePanelState& sp = s.side_panel;
  // An empty selection compares unequal to any index, so no row is highlighted then.
  const bool selected = sp.selected_color_layer == index;
  ImGui::PushID(fmt::format("color-row-{}", index).c_str());
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The button spans the whole row and is submitted before the grip, the cross and the colour list
  // that lie on it. Allowing overlap lets those later widgets take the mouse; without it the row
  // would hold the hover and their clicks would be lost.
  ImGui::InvisibleButton("row", ImVec2(width, kLayerRowHeight));
  ImGui::SetItemAllowOverlap();
  const std::string description =
      std::string(tr(l, "Calque", "Layer")) + " " + layer.glyph + kDot + color_layer_label(l, palette, layer.color);
  const Response row = describe_response(item_button(description), selected, description);
  // Must stay before the grip is submitted, since the hover test refers to the last item.
  const bool double_clicked = ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  if (ImGui::BeginPopupContextItem("row-menu")) {
    // The rows are drawn from the highest index down, so moving up raises the index. With three
    // layers, index 2 is the top row and its "up" entry is disabled, as is "down" for index 0.
    if (ImGui::MenuItem(tr(l, "Monter d\xE2\x80\x99un rang", "Move up one place"), nullptr, false, index + 1 < count))
      req.move = std::pair{index, index + 1};
    if (ImGui::MenuItem(tr(l, "Descendre d\xE2\x80\x99un rang", "Move down one place"), nullptr, false, index > 0))
      req.move = std::pair{index, index - 1};
    ImGui::EndPopup();
  }
  // The drop target belongs to the last item, here the row, so this block has to come before the
  // grip. The accent line shows at the row's upper edge while a drag is over it.
  if (ImGui::BeginDragDropTarget()) {
    dl->AddLine(ImVec2(top.x, top.y + 1), ImVec2(top.x + width, top.y + 1), packed(p.accent), 2);
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("COLOR_LAYER")) {
      std::size_t from = 0;
      // The payload is raw bytes, copied out with the same type that the grip below puts in. The
      // two ends must keep agreeing on that type and on the payload name.
      std::memcpy(&from, payload->Data, sizeof from);
      // Dropping a row on itself yields an equal pair, which layer_list_state ignores.
      req.move = std::pair{from, index};
    }
    ImGui::EndDragDropTarget();
  }
  // The selected flag was read at the top of the row, so the highlight follows in the next frame.
  if (row.clicked) sp.selected_color_layer = index;
  if (double_clicked) req.open = layer.glyph;
  if (selected) {
    // Painted before the grip, the swatch and the name, because later calls on the same draw list
    // cover earlier ones.
    dl->AddRectFilled(top, ImVec2(top.x + width, top.y + kLayerRowHeight), packed(p.selected));
    dl->AddLine(ImVec2(top.x + 1, top.y), ImVec2(top.x + 1, top.y + kLayerRowHeight), packed(p.accent), 2);
  }
  if (!last_drawn)
    dl->AddLine(ImVec2(top.x, top.y + kLayerRowHeight - 0.5f), ImVec2(top.x + width, top.y + kLayerRowHeight - 0.5f),
                packed(p.hairline), 1);
  const float mid = top.y + kLayerRowHeight / 2;
  // The widgets below are placed at absolute positions and move the cursor about; this keeps the
  // place where the next row must begin.
  const ImVec2 after_row = ImGui::GetCursorScreenPos();

  // The grip.
  float x = top.x + 6;
  ImGui::SetCursorScreenPos(ImVec2(x, mid - 7));
  ImGui::InvisibleButton("grip", ImVec2(9, 14));
  const bool grip_hot = ImGui::IsItemHovered() || ImGui::IsItemActive();
  if (grip_hot) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (!ImGui::IsItemActive())
      ImGui::SetTooltip("%s", tr(l, "Glisser pour changer l\xE2\x80\x99ordre (ou clic droit sur la rangée)",
                                 "Drag to reorder (or right-click the row)"));
  }
  for (float gy : {2.0f, 7.0f, 12.0f})
    for (float gx : {2.0f, 7.0f})
      dl->AddCircleFilled(ImVec2(x + gx, mid - 7 + gy), 1.2f, packed(grip_hot ? p.text : p.text_muted));
  if (ImGui::BeginDragDropSource()) {
    // ImGui copies the bytes during the call, so passing the address of a parameter is enough.
    ImGui::SetDragDropPayload("COLOR_LAYER", &index, sizeof index);
    ImGui::TextUnformatted(layer.glyph.c_str());
    ImGui::EndDragDropSource();
  }
  x += 9 + 7;

  // The swatch.
  ImGui::SetCursorScreenPos(ImVec2(x, mid - 6.5f));
  swatch(p, swatch_colour(palette, layer.color), 13);
  // Measured from the row's left edge, the grip starts at 6, the swatch at 6 + 9 + 7 = 22 and the
  // name at 22 + 13 + 7 = 42.
  x += 13 + 7;

  // The right end: the cross, then the colour list to its left.
  const float right = top.x + width - 6;
  const float cross = 22;
  ImGui::SetCursorScreenPos(ImVec2(right - cross, mid - cross / 2));
  if (describe_response(icon_button(IconKind::Close, p.text_muted), std::nullopt,
                        tr(l, "Retirer ce calque (le glyphe reste)", "Remove this layer (the glyph stays)"))
          .clicked)
    req.removal = index;
  // In a row 260 wide, right is 254 from the row's edge, the cross starts at 232 and the colour
  // list at 232 - 7 - 96 = 129. That leaves 129 - 7 - 42 = 80 for the name.
  const float combo_x = right - cross - 7 - 96;
  ImGui::SetCursorScreenPos(ImVec2(combo_x, mid - ImGui::GetFrameHeight() / 2));
  colour_combo(s, glyph, index, layer.color, palette, req);

  // The name, cut to the room between the swatch and the colour list.
  const FontId font = proportional(11);
  // A layer may name a glyph the font does not have; the row is still drawn, with its name in the
  // error colour.
  const bool missing = !glyph_index(*doc(s).font, layer.glyph);
  const ElidedText name = elide_to_width(font, layer.glyph, std::max(combo_x - 7 - x, 10.0f));
  const Point2 ts = text_size(font, name.text);
  paint_text(dl, font, {x, mid - ts.y / 2}, missing ? p.error : p.text_strong, name.text);
  // The name is painted straight to the draw list and is no ImGui item, so its hover is tested by
  // rectangle. The tip appears only when the name was cut.
  if (name.cut && ImGui::IsMouseHoveringRect(ImVec2(x, mid - ts.y / 2), ImVec2(x + ts.x, mid + ts.y / 2)))
    ImGui::SetTooltip("%s", layer.glyph.c_str());

  ImGui::SetCursorScreenPos(after_row);
  // An empty item after the cursor jump settles the layout at the row's lower edge, so the
  // enclosing group does not end on one of the overlaid widgets.
  ImGui::Dummy(ImVec2(0, 0));
  ImGui::PopID();
}

// "+ Layer", "Selection → layer", "Open the layer".
void action_row(AppState& s, std::size_t glyph, const ContourSelection& selection, std::size_t layer_count,
                ListRequests& req) {
  const ui::Palette& p = s.palette;
  const Lang l = s.lang;
  SidePanelState& sp = s.side_panel;
  const std::string name = doc(s).font->glyphs[glyph]->name;
  const std::string layer_label = tr(l, "Couleur", "Colour");
  auto added = [&](const Result<std::string>& made) {
    if (made) s.status_text = tr(l, "Calque ajouté\xC2\xA0: ", "Layer added: ") + *made;
  };
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
  if (styled_button({tr(l, "+ Calque", "+ Layer"), p.text_strong}, Rgba{0, 0, 0, 0}, p.border, p.hover).clicked)
    ImGui::OpenPopup("add-colour-layer");
  if (begin_placed_popup("add-colour-layer")) {
    if (text_button(p, tr(l, "Nouveau glyphe vide", "New empty glyph")).clicked) {
      colour_step(s, layer_label, [&](Font& f) {
        // The palette is given a colour inside the same step and before the layer is made, so one
        // undo covers both.
        ensure_palette_color(f);
        added(add_color_layer_from_selection(f, glyph, {}, l));
      });
      ImGui::CloseCurrentPopup();
    }
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
    ImGui::Separator();
    ImGui::PopStyleVar();
    tinted_label_info(p.text_muted, tr(l, "Glyphe existant\xC2\xA0:", "Existing glyph:"));
    const std::string field = tr(l, "Glyphe existant", "Existing glyph");
    text_field(p, "existing-layer", field, sp.existing_layer_name, "", proportional(11), 110);
    ImGui::SameLine();
    const std::string typed(trimmed(sp.existing_layer_name));
    // The name must be non-blank, must differ from the glyph being edited, so that it does not
    // become its own layer, and must belong to a glyph in the font.
    const bool can_add = !typed.empty() && typed != name && glyph_index(*doc(s).font, typed).has_value();
    // The condition is repeated beside the click, so the action does not depend on what a disabled
    // button reports.
    if (text_button_if(p, tr(l, "Ajouter", "Add"), can_add).clicked && can_add) {
      colour_step(s, layer_label, [&](Font& f) {
        ensure_palette_color(f);
        (void)add_color_layer(f, glyph, typed, l);
      });
      // Cleared only after the step, and typed is an owned copy, so the name the step uses is
      // independent of this field.
      sp.existing_layer_name.clear();
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  const bool has_selection = !selection.empty();
  const Response from_selection =
      text_button_if(p, tr(l, "Sélection \xE2\x86\x92 calque", "Selection \xE2\x86\x92 layer"), has_selection);
  tip_even_when_disabled(has_selection ? tr(l, "Copie les contours sélectionnés dans un nouveau calque, couleur 0",
                                            "Copies the selected contours into a new layer, colour 0")
                                       : tr(l, "Sélectionner des contours du glyphe en édition",
                                            "Select contours of the glyph in Edit"));
  if (from_selection.clicked && has_selection)
    colour_step(s, layer_label, [&](Font& f) {
      ensure_palette_color(f);
      added(add_color_layer_from_selection(f, glyph, selection, l));
    });
  ImGui::SameLine();
  // The selected index can outlast the list it was chosen in, for instance after switching to a
  // glyph with fewer layers, so it is compared with the count. That count predates this frame's
  // requests, but a removal clears the selection before this row is drawn, so the lookup below
  // stays in range.
  const bool can_open = sp.selected_color_layer && *sp.selected_color_layer < layer_count;
  const Response open = text_button_if(p, tr(l, "Ouvrir le calque", "Open the layer"), can_open);
  if (!can_open) tip_even_when_disabled(tr(l, "Choisir un calque dans la liste", "Pick a layer in the list"));
  if (open.clicked && can_open) req.open = doc(s).font->glyphs[glyph]->color_layers[*sp.selected_color_layer].glyph;
  ImGui::PopStyleVar();
}

void layer_list_state(AppState& s, std::size_t glyph, const ContourSelection& selection, std::size_t contours,
                      std::size_t components) {
  const ui::Palette& p = s.palette;
  const Lang l = s.lang;
  SidePanelState& sp = s.side_panel;
  // Copies of the layers and the palette, so that what the rows and the later code hold stays
  // valid when a request edits the font.
  const std::vector<ColorLayer> layers = doc(s).font->glyphs[glyph]->color_layers;
  const FontPalette palette = first_palette(*doc(s).font);
  const std::string label = tr(l, "Couleur", "Colour");
  muted_label(p, tr(l, "Calques, du dessus vers le fond", "Layers, top to bottom"));
  vertical_space(2);
  ListRequests req;
  {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The frame is painted before its rows, so its height is worked out in advance: three layers
    // give 90. The zero item spacing pushed below is what makes the rows add up to exactly that.
    const float height = kLayerRowHeight * float(layers.size());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(at, ImVec2(at.x + width, at.y + height), packed(p.paper), 3);
    dl->AddRect(at, ImVec2(at.x + width, at.y + height), packed(p.border), 3, 0, 1);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::BeginGroup();
    // The test compares before it decrements, so three layers are drawn as 2, 1, 0 and the loop
    // ends without the unsigned index wrapping. The highest index is the top layer.
    for (std::size_t i = layers.size(); i-- > 0;) layer_row(s, glyph, i, layers.size(), layers[i], palette, i == 0, req);
    ImGui::EndGroup();
    ImGui::PopStyleVar();
  }
  // Requests are applied once the rows are finished. A move onto the same place is dropped, so it
  // leaves no undo step.
  if (req.move && req.move->first != req.move->second) {
    const std::size_t from = req.move->first, to = req.move->second;
    colour_step(s, label, [&](Font& f) { move_color_layer(f, glyph, from, to); });
    // The selection follows the moved layer: after dragging index 0 to 2, row 2 is selected.
    sp.selected_color_layer = to;
  }
  if (req.colour) {
    const std::size_t index = req.colour->first;
    const std::uint16_t entry = req.colour->second;
    colour_step(s, label, [&](Font& f) {
      auto& list = edit_glyph(f, glyph).color_layers;
      // The index comes from the copy drawn above, so it is checked against the live list before
      // the write.
      if (index < list.size()) list[index].color = entry;
    });
  }
  if (req.removal) {
    const std::size_t index = *req.removal;
    colour_step(s, label, [&](Font& f) {
      auto& list = edit_glyph(f, glyph).color_layers;
      if (index < list.size()) list.erase(list.begin() + std::ptrdiff_t(index));
    });
    // Removing a layer shifts the indices above it, and the kept number could then point at a
    // different layer.
    sp.selected_color_layer.reset();
  }
  vertical_space(6);
  // Drawn after the list requests have been applied, and handed the same request object so that
  // its open button and a double-click on a row end in one place.
  action_row(s, glyph, selection, layers.size(), req);
  // Opening comes after the edits above, so the name is looked up in the font as they left it.
  if (req.open) open_in_editor(s, *req.open);

  vertical_space(8);
  {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(at, ImVec2(at.x + ImGui::GetContentRegionAvail().x, at.y),
                                        packed(p.hairline), 1);
    ImGui::Dummy(ImVec2(0, 1));
  }
  vertical_space(6);
  tinted_label_info(p.text, tr(l, "Repli monochrome", "Monochrome fallback"));
  const std::string counts = outline_counts_text(l, contours, components);
  // Right-aligned by subtracting the width of the text, measured in the monospace font at size 11.
  ImGui::SameLine(ImGui::GetContentRegionMax().x - text_size(monospace(11), counts).x);
  caption_label(p, counts);
  note_paragraph(p, tr(l, "Le dessin du glyphe, pour les logiciels sans couleur.",
                       "The glyph\xE2\x80\x99s own drawing, for apps without colour."));
  vertical_space(4);
  if (with_hover_tip(text_button(p, tr(l, "Refaire depuis les calques", "Rebuild from the layers")),
                     tr(l, "Le repli devient les calques réunis, en composants",
                        "The fallback becomes the layers together, as components"))
          .clicked)
    colour_step(s, label, [&](Font& f) { components_from_color_layers(f, glyph); });
  ImGui::SameLine();
  if (with_hover_tip(text_button(p, "Monochrome"),
                     tr(l, "Retire les calques couleur\xC2\xA0; les glyphes calques restent",
                        "Removes the colour layers; the layer glyphs stay"))
          .clicked) {
    colour_step(s, "Monochrome", [&](Font& f) { edit_glyph(f, glyph).color_layers.clear(); });
    // The list is now empty, so a remembered row would refer to nothing.
    sp.selected_color_layer.reset();
  }
}

void layer_of_state(AppState& s, const LayerParent& parent) {
  const ui::Palette& p = s.palette;
  const Lang l = s.lang;
  // A reference is enough here, since nothing in this function edits the font.
  const FontPalette& palette = first_palette(*doc(s).font);
  const std::string parent_name = doc(s).font->glyphs[parent.glyph]->name;
  swatch(p, swatch_colour(palette, parent.entry), 13);
  ImGui::SameLine(0, 6);
  label_at(p.text, 12.5f,
           std::string(tr(l, "Calque de", "Layer of")) + " " + parent_name + kDot +
               color_layer_label(l, palette, parent.entry));
  vertical_space(4);
  if (text_button(p, std::string(tr(l, "Ouvrir", "Open")) + " " + parent_name).clicked) open_in_editor(s, parent_name);
}

void colour_glyph_form(AppState& s, std::size_t glyph, const ContourSelection& selection, std::size_t contours,
                       std::size_t components) {
  const ui::Palette& p = s.palette;
  const Lang l = s.lang;
  SidePanelState& sp = s.side_panel;
  const FontPalette& palette = first_palette(*doc(s).font);
  const std::string name = doc(s).font->glyphs[glyph]->name;
  // The plan only feeds the preview lines and is worked out afresh on each call. make_color_glyph
  // is not given it, and the status text uses the names that function returns.
  const ColourGlyphPlan plan = colour_glyph_plan(l, *doc(s).font, glyph, selection.size(), contours, components);
  strong_label(p, tr(l, "Faire un glyphe couleur", "Make a colour glyph"));
  vertical_space(4);
  auto plan_row = [&](std::optional<Rgba> colour, const std::string& first, const std::string& second) {
    swatch(p, colour, 13);
    ImGui::SameLine(0, 6);
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
    label_at(p.text, 12.5f, first);
    label_at(p.text_muted, 10, second);
    ImGui::PopStyleVar();
    ImGui::EndGroup();
  };
  // A font without a palette shows the default colour here; otherwise the swatch is entry 0,
  // matching the "colour 0" of the accent line.
  plan_row(ui_colour(palette.empty() ? kDefaultPaletteColor : palette.front()), plan.selection_line, plan.accent_line);
  plan_row(std::nullopt, plan.rest_line, plan.base_line);
  ImGui::PushTextWrapPos(0);
  tinted_label_info(p.text_muted, name + " " + tr(l, "garde le dessin entier, en repli monochrome.",
                                                  "keeps the whole drawing, as the monochrome fallback."));
  ImGui::PopTextWrapPos();
  check_box(p, tr(l, "Repli en composants des calques", "Fallback as components of the layers"),
            sp.fallback_as_components, 12.5f);
  const Rgba hover = scaled_colour(p.accent, 0.85);
  if (styled_button({tr(l, "Créer", "Create"), p.on_accent}, p.accent, p.accent, hover).clicked) {
    // Made on a copy: the step is recorded only once the glyph is made, so a
    // refusal leaves the history, the redo list and the font as they were.
    Font made_font = *doc(s).font;
    auto made = make_color_glyph(made_font, glyph, selection, sp.fallback_as_components, l);
    // The form closes on either outcome; a refusal is reported through the status text.
    sp.color_glyph_form_open = false;
    if (!made) {
      s.status_text = made.error();
    } else {
      // Recorded while the document still holds the old font, which the move then replaces. The
      // palette reference taken at the top points into that old content and must not be read after
      // the move; name is a copy and stays usable.
      record_font_undo_labelled(s, tr(l, "Couleur", "Colour"));
      *doc(s).font = std::move(made_font);
      s.status_text = name + tr(l, "\xC2\xA0: glyphe couleur, ", ": colour glyph, ") + made->first + " + " +
                      made->second;
      // Selected nodes refer to contours by number, and those numbers may not fit the glyph's new
      // drawing.
      clear_node_selection(doc(s).editor);
      mark_font_edited(s);
      touch(s);
    }
  }
  ImGui::SameLine(0, 6);
  if (text_button(p, tr(l, "Annuler", "Cancel")).clicked) sp.color_glyph_form_open = false;
}

void monochrome_state(AppState& s, std::size_t glyph, const ContourSelection& selection, std::size_t contours,
                      std::size_t components) {
  const ui::Palette& p = s.palette;
  const Lang l = s.lang;
  SidePanelState& sp = s.side_panel;
  muted_label(p, tr(l, "Glyphe monochrome.", "Monochrome glyph."));
  vertical_space(4);
  // A click only sets the flag, and the function returns either way, so the form first appears in
  // the next frame.
  if (!sp.color_glyph_form_open) {
    if (text_button(p, tr(l, "Faire un glyphe couleur…", "Make a colour glyph…")).clicked)
      sp.color_glyph_form_open = true;
    return;
  }
  // The form in a box of the panel's ground, outlined in the accent.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The box belongs behind the form, but its height is known only once the form has been laid out.
  // The form is therefore drawn into channel 1, the box afterwards into channel 0, and the merge
  // puts 0 underneath. ImGui does not nest such splits, so nothing in between may split this draw
  // list again.
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  ImGui::SetCursorScreenPos(ImVec2(at.x + 8, at.y + 8));
  ImGui::BeginGroup();
  // The cursor already stands 8 inside the box, so adding the width less 16 leaves 8 free on the
  // right too.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - 16);
  colour_glyph_form(s, glyph, selection, contours, components);
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  // The last item is the whole form group, so this is its lower edge plus the same margin of 8.
  const float bottom = ImGui::GetItemRectMax().y + 8;
  dl->ChannelsSetCurrent(0);
  dl->AddRectFilled(at, ImVec2(at.x + width, bottom), packed(p.panel), 3);
  dl->AddRect(at, ImVec2(at.x + width, bottom), packed(p.accent), 3, 0, 1);
  dl->ChannelsMerge();
  // The cursor goes back to the box's left edge and below its outline, and the empty item makes
  // the layout count the full width and height.
  ImGui::SetCursorScreenPos(ImVec2(at.x, bottom));
  ImGui::Dummy(ImVec2(width, 0));
  vertical_space(4);
  note_paragraph(p, tr(l,
                       "Sans sélection : tout le dessin devient la base, et l’accent part vide.",
                       "Without a selection: the whole drawing becomes the base, and the accent starts empty."));
}

}  // namespace

std::string color_layer_label(Lang lang, const FontPalette& palette, std::uint16_t entry) {
  // Tested first, because this value would otherwise be looked up as a palette index. Any other
  // entry past the palette's end keeps its number, with a question mark in place of the colour.
  if (entry == kTextColour) return tr(lang, "Texte", "Text");
  if (entry < palette.size()) return fmt::format("{}{}{}", entry, kDot, format_hex_color(palette[entry]));
  return fmt::format("{}{}?", entry, kDot);
}

std::string outline_counts_text(Lang lang, std::size_t contours, std::size_t components) {
  // Handles the glyph with neither kind as well, which reads as zero contours. Three contours and
  // no components name only the contours, and two components alone name only the components.
  if (components == 0) return contours_phrase(lang, contours);
  if (contours == 0) return components_phrase(lang, components);
  return contours_phrase(lang, contours) + kDot + components_phrase(lang, components);
}

ColourGlyphPlan colour_glyph_plan(Lang lang, const Font& font, std::size_t glyph, std::size_t selected,
                                  std::size_t contours, std::size_t components) {
  ColourGlyphPlan plan;
  const std::string& name = font.glyphs[glyph]->name;
  // Both names are checked against the font as it stands, and nothing is added to it here.
  plan.base_name = unique_glyph_name(font, name + ".base");
  plan.accent_name = unique_glyph_name(font, name + ".accent");
  // The counts are unsigned, so a selection larger than the contour count must not be subtracted:
  // 5 contours with 2 selected leave 3, while 1 with 2 selected gives 0 and does not wrap to a
  // huge number.
  const std::size_t rest = contours > selected ? contours - selected : 0;
  const std::string component_part =
      components == 0 ? std::string() : ", " + components_phrase(lang, components);
  plan.selection_line =
      std::string(tr(lang, "La sélection", "The selection")) + " (" + contours_phrase(lang, selected) + ")";
  plan.accent_line = "\xE2\x86\x92 " + plan.accent_name + kDot + tr(lang, "couleur 0", "colour 0");
  plan.rest_line =
      std::string(tr(lang, "Le reste", "The rest")) + " (" + contours_phrase(lang, rest) + component_part + ")";
  plan.base_line = "\xE2\x86\x92 " + plan.base_name + kDot + tr(lang, "Texte", "Text");
  return plan;
}

ContourSelection colour_contour_selection(const AppState& s, std::size_t glyph) {
  ContourSelection out;
  // The node selection belongs to the glyph open in the editor, so it counts only in the Edit view
  // and only when that glyph is the one asked about. Otherwise the result is empty, which the
  // panel treats as no selection.
  if (doc(s).view != View::Edit || ui::active_glyph(s) != glyph) return out;
  const auto& layers = doc(s).font->glyphs[glyph]->layers;
  const auto it = layers.find(doc(s).current_master);
  // A glyph without a layer for this master has a count of 0, so no node passes the test below.
  // The same test drops nodes whose contour number lies beyond the current outline.
  const std::size_t count = it == layers.end() ? 0 : it->second.contours.size();
  for (const NodeRef& n : doc(s).editor.node_selection)
    if (n.contour < count) out.insert(n.contour);
  return out;
}

std::optional<LayerParent> colour_layer_parent(const Font& font, std::string_view name) {
  // The search goes through the glyphs in order and stops at the first layer with this name, so a
  // glyph used by several colour glyphs is reported under the earliest of them, with that layer's
  // colour entry.
  for (std::size_t g = 0; g < font.glyphs.size(); ++g)
    for (const ColorLayer& c : font.glyphs[g]->color_layers)
      if (c.glyph == name) return LayerParent{g, c.color};
  return std::nullopt;
}

void colour_layers_section(AppState& s, std::size_t glyph) {
  // This reference and the iterator are read only before one of the state functions is called,
  // since those can edit or replace the font.
  const Glyph& g = *doc(s).font->glyphs[glyph];
  const auto it = g.layers.find(doc(s).current_master);
  const std::size_t contours = it == g.layers.end() ? 0 : it->second.contours.size();
  const std::size_t components = it == g.layers.end() ? 0 : it->second.components.size();
  const ContourSelection selection = colour_contour_selection(s, glyph);
  // The order decides what a glyph counts as. One with colour layers of its own shows its list
  // even if another glyph uses it as a layer, and the search for a parent runs only when it has
  // none.
  if (!g.color_layers.empty()) {
    layer_list_state(s, glyph, selection, contours, components);
    return;
  }
  if (const auto parent = colour_layer_parent(*doc(s).font, g.name)) {
    layer_of_state(s, *parent);
    return;
  }
  monochrome_state(s, glyph, selection, contours, components);
}

}  // namespace quillora::ui
