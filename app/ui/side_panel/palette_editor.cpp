// The palette editor: the font's colour palettes, one row per entry with its
// colour button, hexadecimal field, usage count and removal, and the row of
// the text colour, which is in no palette.
#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"
#include "core/model/color.h"

namespace quillora::ui {
namespace {

// New entries take these in turn: the index of the entry modulo 6 picks the colour, so entry 5
// gets 0x3ac8c8 and entry 6 starts again at 0x4ade80. palette_editor writes that 6 as a literal,
// so a change to the length of this list has to be made there too.
constexpr uint32_t kColourCycle[] = {0x4ade80, 0xe0a33a, 0x5b9cf0, 0xf06b6b, 0xb48cf0, 0x3ac8c8};

void palette_step(AppState& s) { record_font_undo_labelled(s, "Palette"); }

// The other half of palette_step: that one runs before a write to the palettes, so that undo has
// the state before it, and this one runs after the write.
void palettes_changed(AppState& s) {
  mark_font_edited(s);
  touch(s);
}

// The text is painted straight into the draw list, which does not move the cursor, so the Dummy is
// what reserves the 14 by 18 cell. A text 6 wide starts (14 - 6) / 2 = 4 from the cell's left
// edge. Ends on the same line, ready for the row's next widget.
void entry_number(const Palette& p, std::string_view text) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(14, 18));
  const FontId font = proportional(11);
  const Point2 ts = text_size(font, text);
  paint_text(ImGui::GetWindowDrawList(), font, {at.x + (14 - ts.x) / 2, at.y + (18 - ts.y) / 2}, p.text_muted, text);
  ImGui::SameLine();
}

// The usage caption and, for colour rows, the remove button at the row's end.
bool row_end(AppState& s, std::size_t uses, bool removable, std::string_view tooltip) {
  const Palette& p = s.palette;
  const std::string caption = fmt::format("{} gl.", uses);
  const float right = ImGui::GetWindowContentRegionMax().x;
  // The width kept for the caption, the gap of 6 and the button. With a right edge at 250 and a
  // caption 30 wide, w is 60 and the caption starts at 190, which lines the captions up on the
  // right. The max below stops the offset from going left of the cursor in a narrow panel.
  const float w = text_size(monospace(11), caption).x + 6 + 24;
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), right - w));
  ImGui::AlignTextToFramePadding();
  caption_label(p, caption);
  ImGui::SameLine(0, 6);
  // The row of the text colour has no button; an empty item of 22 takes its place, and false tells
  // the caller that nothing was clicked.
  if (!removable) {
    ImGui::Dummy(ImVec2(22, 1));
    return false;
  }
  Response x = icon_button(IconKind::Close, p.text_muted);
  describe_response(x, std::nullopt, tooltip);
  return x.clicked;
}

// Draws entry e of palette pal and writes its edits at once, except a removal: that is only noted
// in `remove`, because the caller is still looping over the entries and erasing one here would
// shift those after it.
void colour_row(AppState& s, std::size_t pal, std::size_t e, const std::map<uint16_t, std::size_t>& usage,
                std::optional<std::size_t>& remove) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  SidePanelState& sp = s.side_panel;
  ImGui::PushID(int(e));
  entry_number(p, std::to_string(e));
  // A copy from before the picker runs. The hex field below formats this copy, so a colour picked
  // in this frame shows in the field from the next frame on.
  const quillora::Rgba stored = doc(s).font->palettes[pal][e];
  float rgba[4] = {stored.r / 255.0f, stored.g / 255.0f, stored.b / 255.0f, stored.a / 255.0f};
  const bool changed = ImGui::ColorEdit4("##colour", rgba,
                                         ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel |
                                             ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_AlphaPreviewHalf);
  // ColorEdit4 is the toolkit's own widget and returns only a bool, so its Response is put
  // together by hand from the last item. This has to come before another item is submitted, or the
  // rectangle and hover state would be those of that item.
  Response button;
  button.id = ImGui::GetID("##colour");
  button.hovered = ImGui::IsItemHovered();
  button.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
  RecordedWidget rw;
  rw.rect = button.rect;
  rw.id = button.id;
  button.record = record_widget(std::move(rw));
  describe_response(button, std::nullopt, fmt::format("{} {}", tr(l, "Couleur", "Colour"), e + 1));
  // The undo step is taken on the press that opens the picker, not on each change, so a long drag
  // inside the picker does not add a step per frame.
  if (ImGui::IsItemClicked()) palette_step(s);
  if (changed) {
    // Rounds to the nearest byte, so a channel that was not touched survives the trip: 128 / 255 *
    // 255 + 0.5 gives 128.5, which is cut to 128. The clamp keeps values outside 0 to 1 from
    // wrapping in uint8_t.
    auto channel = [](float v) { return uint8_t(std::clamp(int(v * 255 + 0.5f), 0, 255)); };
    doc(s).font->palettes[pal][e] = {channel(rgba[0]), channel(rgba[1]), channel(rgba[2]), channel(rgba[3])};
    // Drops any half-typed hex text, which would otherwise hide the picked colour and could be
    // committed over it.
    sp.hex_edit.reset();
    palettes_changed(s);
  }
  ImGui::SameLine();
  // One pending hex text is shared by all rows, so it counts here only when both its palette and
  // its entry match.
  const bool editing = sp.hex_edit && sp.hex_edit->palette == pal && sp.hex_edit->entry == e;
  std::string text = editing ? sp.hex_edit->text : format_hex_color(stored);
  const std::string label = fmt::format("{} {}", tr(l, "Couleur hexadécimale", "Hex colour"), e + 1);
  Response hex = text_field(p, "hex", label, text, "", monospace(11), 78);
  if (hex.changed) sp.hex_edit = SidePanelState::HexEdit{pal, e, text};
  // Typed text reaches the font only when the field loses the focus. Text that does not parse is
  // dropped and the field shows the stored colour again; a colour equal to the stored one records
  // no undo step.
  if (hex.lost_focus) {
    const auto read = parse_hex_color(sp.hex_edit && sp.hex_edit->palette == pal && sp.hex_edit->entry == e
                                          ? sp.hex_edit->text
                                          : text);
    sp.hex_edit.reset();
    if (read && !(*read == doc(s).font->palettes[pal][e])) {
      palette_step(s);
      doc(s).font->palettes[pal][e] = *read;
      palettes_changed(s);
    }
  }
  // An entry absent from the map is used by no layer and shows 0.
  const auto it = usage.find(uint16_t(e));
  if (row_end(s, it == usage.end() ? 0 : it->second, true,
              tr(l, "Retirer cette couleur de toutes les palettes\xC2\xA0; ses calques passent à la couleur du texte",
                 "Remove this colour from every palette; its layers switch to the text colour")))
    remove = e;
  ImGui::PopID();
}

void text_colour_row(AppState& s, const std::map<uint16_t, std::size_t>& usage) {
  const Palette& p = s.palette;
  entry_number(p, "\xE2\x80\x94");
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(22, 18));
  colour_swatch(Painter{ImGui::GetWindowDrawList(), {}}, rect_from_size({at.x, at.y}, 22, 18), std::nullopt, p);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  tinted_label_info(p.text_strong, tr(s.lang, "Texte", "Text"));
  const auto it = usage.find(kTextColorEntry);
  row_end(s, it == usage.end() ? 0 : it->second, false, "");
}

}  // namespace

void palette_editor(AppState& s) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  SidePanelState& sp = s.side_panel;
  Font& font = *doc(s).font;
  // A font without palettes stops here: the code below takes size() - 1 and front(), which both
  // need at least one palette.
  if (font.palettes.empty()) {
    muted_label(p, tr(l, "Aucune couleur\xC2\xA0: la fonte est monochrome.", "No colour: the font is monochrome."));
    vertical_space(4);
    if (text_button(p, tr(l, "+ Couleur", "+ Colour")).clicked) {
      record_font_undo_labelled(s, tr(l, "Couleur", "Colour"));
      ensure_palette_color(*doc(s).font);
      palettes_changed(s);
    }
    return;
  }
  // The selection outlives the frame while the palettes can shrink: index 3 in a font with 2
  // palettes becomes 1.
  sp.selected_palette = std::min(sp.selected_palette, font.palettes.size() - 1);
  const auto usage = palette_entry_usage(font);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
  if (choice_button(p, "Palette 1 \xC2\xB7 " + std::string(tr(l, "défaut", "default")), sp.selected_palette == 0)
          .clicked)
    sp.selected_palette = 0;
  for (std::size_t i = 1; i < doc(s).font->palettes.size(); ++i) {
    ImGui::SameLine();
    if (choice_button(p, fmt::format("Palette {}", i + 1), sp.selected_palette == i).clicked) sp.selected_palette = i;
  }
  ImGui::SameLine();
  Response add = icon_button(IconKind::Plus, p.text_muted);
  describe_response(add, std::nullopt, tr(l, "Nouvelle palette, copie de la première", "New palette, a copy of the first"));
  if (add.clicked) {
    palette_step(s);
    // The argument refers to an element of the same vector; push_back copies it correctly even
    // when the vector has to reallocate.
    doc(s).font->palettes.push_back(doc(s).font->palettes.front());
    sp.selected_palette = doc(s).font->palettes.size() - 1;
    palettes_changed(s);
  }
  // The first palette gets no delete button, so this editor cannot empty the list, and the
  // subtraction below cannot go under zero. Deleting index 2 selects index 1.
  if (sp.selected_palette != 0) {
    ImGui::SameLine();
    Response del = icon_button(IconKind::Close, p.text_muted);
    describe_response(del, std::nullopt, tr(l, "Supprimer cette palette", "Delete this palette"));
    if (del.clicked) {
      palette_step(s);
      doc(s).font->palettes.erase(doc(s).font->palettes.begin() + std::ptrdiff_t(sp.selected_palette));
      sp.selected_palette -= 1;
      palettes_changed(s);
    }
  }
  ImGui::PopStyleVar();
  vertical_space(4);
  std::optional<std::size_t> remove;
  const std::size_t pal = sp.selected_palette;
  for (std::size_t e = 0; e < doc(s).font->palettes[pal].size(); ++e) colour_row(s, pal, e, usage, remove);
  text_colour_row(s, usage);
  // The removal waits until all rows are drawn, so the loop and the usage map work with the same
  // entry numbers for the whole frame.
  if (remove) {
    palette_step(s);
    remove_palette_entry(*doc(s).font, uint16_t(*remove));
    palettes_changed(s);
  }
  vertical_space(6);
  if (text_button(p, tr(l, "+ Couleur", "+ Colour")).clicked) {
    palette_step(s);
    // Read before the push, so n is the index the new entry will have. The same colour is appended
    // to each palette, which keeps them all the same length and lets one entry number serve in all
    // of them.
    const std::size_t n = doc(s).font->palettes.front().size();
    const ui::Rgba c = rgb_hex(kColourCycle[n % 6]);
    for (auto& palette : doc(s).font->palettes) palette.push_back({c.r, c.g, c.b, c.a});
    palettes_changed(s);
  }
  if (has_color_glyphs(*doc(s).font)) {
    ImGui::SameLine();
    if (text_button(p, tr(l, "Voir les glyphes couleur", "Show the colour glyphs")).clicked) {
      doc(s).font_view.filter = GlyphFilter{uint8_t(GlyphFilterKind::Colour), 0};
      doc(s).view = View::Font;
    }
  }
  vertical_space(4);
  note_paragraph(p, tr(l,
                       "«\xC2\xA0Texte\xC2\xA0» suit la couleur du texte de la page ou du logiciel\xC2\xA0; il n\xE2\x80\x99"
                       "est pas dans la palette. Les autres palettes ont autant de couleurs que la première.",
                       "\xE2\x80\x9CText\xE2\x80\x9D follows the text colour of the page or app; it is not in the palette. "
                       "Other palettes have as many colours as the first."));
}

}  // namespace quillora::ui
