/*
 * Draws the spacing table and applies what is typed in it to the font. The glyph columns are
 * derived from the proof rows on each frame, then the cells are drawn row by row: a metric with a
 * holder as plain text, the others as ImGui text fields. The text being typed outlives the frame
 * in a single draft slot of the application state, claimed by the cell that has the focus. Arrow
 * keys write to the font at once, whereas typed text is written on Enter or when the focus leaves.
 * Cell identifiers tie the draft, the focus and the field together, so they must be computed alike
 * everywhere.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/proofs/spacing_cells.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/ui/proofs/proof_band.h"
#include "app/ui/rounded_fill.h"
#include "app/ui/status_line.h"
#include "app/ui/widgets.h"
#include "core/model/font.h"

namespace quillora::ui {
namespace {

constexpr float kSpacingColumn = 58, kSpacingCellW = 54, kSpacingCellH = 18;

// Identifiers mean something only within their own ImGui context, so a change of context starts an
// empty slot.
SpacingDraftSlot& draft_slot(AppState& s) {
  SpacingDraftSlot& slot = s.proof_band.draft;
  if (slot.context != ImGui::GetCurrentContext()) slot = SpacingDraftSlot{ImGui::GetCurrentContext()};
  return slot;
}

// The cell's identifier: from the glyph name and the row only, so that it
// survives from frame to frame whatever the column.
ImGuiID spacing_cell_id(const std::string& glyph, MetricRow row) {
  // These pushes must mirror the ones around InputText in editable_cell, and run at the same depth
  // of the ID stack; otherwise the result would never equal the field's active identifier.
  ImGui::PushID(glyph.c_str());
  ImGui::PushID(int(row));
  const ImGuiID id = ImGui::GetID("##cell");
  ImGui::PopID();
  ImGui::PopID();
  return id;
}

int key_presses(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)) ? 1 : 0; }

// Replaces the text of the field being typed into (after an arrow step).
struct Reload {
  const std::string* text = nullptr;
};
// While a field is active ImGui edits its own buffer, so changing the string alone would not show.
// The callback runs on every frame of the active field, and clearing the pointer makes the
// replacement happen once.
int reload_text(ImGuiInputTextCallbackData* data) {
  auto* reload = static_cast<Reload*>(data->UserData);
  if (reload->text) {
    data->DeleteChars(0, data->BufTextLen);
    data->InsertChars(0, reload->text->c_str());
    data->SelectAll();
    reload->text = nullptr;
  }
  return 0;
}

// The two lists run in parallel, keys[i] being the layer key of glyphs[i]. They are held by
// reference and must outlive the context.
struct TableContext {
  AppState& s;
  const std::vector<std::size_t>& glyphs;
  const std::vector<std::string>& keys;
  std::size_t edited;
};

// Handles one cell for one frame: restores or restarts the draft, applies arrow steps, runs the
// field, then commits or reverts, and finally keeps or frees the slot.
void editable_cell(TableContext& t, std::size_t column, MetricRow row, long long value, Rect cell) {
  AppState& s = t.s;
  const std::size_t glyph = t.glyphs[column];
  const std::string& key = t.keys[column];
  const std::string& name = doc(s).font->glyphs[glyph]->name;
  SpacingDraftSlot& slot = draft_slot(s);
  const ImGuiID id = spacing_cell_id(name, row);
  // Read before the field runs, because the field may give up the focus in the very frame Enter or
  // Escape is pressed.
  const bool focused_at_start = ImGui::GetActiveID() == id;
  SpacingCellDraft d;
  Reload reload;
  // The draft continues only while the font still shows the value it was started from; otherwise
  // it restarts from the current value with undo_done false.
  if (slot.id == id && slot.draft.value == value && focused_at_start) {
    d = slot.draft;
  } else {
    d = SpacingCellDraft{std::to_string(value), value, false};
    // The value changed elsewhere (an undo) while the cell is typed into:
    // the field shows the layer's value again.
    if (focused_at_start && slot.id == id) reload.text = &d.text;
  }
  // Arrow steps and Enter, taken before the field while it has the focus.
  int step = 0, enters = 0;
  if (focused_at_start) {
    const int big = ImGui::GetIO().KeyShift ? 10 : 1;
    step = big * (key_presses(ImGuiKey_UpArrow) - key_presses(ImGuiKey_DownArrow));
    enters = key_presses(ImGuiKey_Enter) + key_presses(ImGuiKey_KeyPadEnter);
    if (step != 0) {
      // A step starts from the typed text, so 40 typed over 35 and then Up gives 41; text that
      // does not parse falls back to the cell's value.
      const double base = double(parse_metric_value(d.text).value_or(value));
      set_glyph_metric(s, glyph, key, row, base + step, d.undo_done);
      // The value is read back from the layer, since the draft must match what the next frame
      // passes in or it would be thrown away.
      long long now = value;
      if (const Layer* layer = spacing_layer(*doc(s).font, glyph, key))
        if (auto v = metric_value(*doc(s).font, *layer, key, row)) now = shown_metric(*v);
      d.value = now;
      d.text = std::to_string(now);
      reload.text = &d.text;
    }
  }
  // The focus request applies to the next widget submitted, so it has to come before InputText; it
  // is cleared so as to be made once.
  if (slot.focus_next == id) {
    ImGui::SetKeyboardFocusHere();
    slot.focus_next = 0;
  }
  ImGui::SetCursorScreenPos(ImVec2(cell.min.x, cell.min.y));
  ImGui::PushID(name.c_str());
  ImGui::PushID(int(row));
  ImGui::PushFont(interface_font(monospace(11)));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, (kSpacingCellH - 11) / 2 - 1));
  ImGui::SetNextItemWidth(kSpacingCellW);
  // The field's frame, painted here in pieces the software renderer shades
  // cheaply (a row of these cells costs it more than the band's letters);
  // the field's own is left out.
  const Rect frame = rect_from_size(cell.min, kSpacingCellW, ImGui::GetFrameHeight());
  if (ImGui::IsRectVisible(ImVec2(frame.min.x, frame.min.y), ImVec2(frame.max.x, frame.max.y)))
    fill_rounded_rect(ImGui::GetWindowDrawList(), frame, ImGui::GetColorU32(ImGuiCol_FrameBg),
                      ImGui::GetStyle().FrameRounding);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, 0u);
  ImGui::InputText("##cell", &d.text, ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_CallbackAlways,
                   reload_text, &reload);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  ImGui::PopFont();
  ImGui::PopID();
  ImGui::PopID();
  // These queries concern the last item submitted and must stay directly after the field.
  const bool lost = ImGui::IsItemDeactivated();
  const bool active = ImGui::IsItemActive();
  RecordedWidget w;
  w.role = WidgetRole::TextField;
  w.label = name + ", " + metric_row_label(row, s.lang);
  w.focused = active;
  w.hovered = ImGui::IsItemHovered();
  w.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
  w.id = id;
  w.value = d.text;
  record_widget(std::move(w));
  const bool escape = (lost || focused_at_start) && key_presses(ImGuiKey_Escape) > 0;
  if (escape) {
    // Only unfinished typing is dropped: d.value follows the arrow steps, so those remain applied.
    d.text = std::to_string(d.value);
    if (ImGui::GetActiveID() == id) ImGui::ClearActiveID();
  } else if (enters > 0 || lost) {
    // Text that does not parse writes nothing, and the cell goes back to the layer's value once
    // its draft is gone.
    if (auto typed = parse_metric_value(d.text)) set_glyph_metric(s, glyph, key, row, double(*typed), d.undo_done);
    if (enters > 0) {
      std::vector<std::string> keys = t.keys;
      const auto order = editable_spacing_cells(*doc(s).font, t.glyphs, keys);
      const auto here = std::find(order.begin(), order.end(), SpacingCell{glyph, row});
      if (here != order.end()) {
        // Enter moves on in the order of the editable cells and wraps from the last to the first.
        const SpacingCell next = std::next(here) == order.end() ? order.front() : *std::next(here);
        slot.focus_next = spacing_cell_id(doc(s).font->glyphs[next.glyph]->name, next.row);
      }
    }
  }
  if (escape || !(active && ImGui::GetActiveID() == id)) {
    // Freed only by its owner, as another cell may have claimed the slot earlier in the same
    // frame.
    if (slot.id == id) slot.id = 0;
  } else {
    slot.id = id;
    slot.draft = d;
  }
}

void spacing_table_cells(TableContext& t, Rgba selection) {
  AppState& s = t.s;
  const Palette& p = s.palette;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float x0 = origin.x, y = origin.y + 3;
  // Reserves the full extent so that the child window can scroll: five glyphs take 5 × 58 + 12 =
  // 302 points.
  ImGui::Dummy(ImVec2(float(t.glyphs.size()) * kSpacingColumn + 12, 84));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, packed(selection));
  for (std::size_t c = 0; c < t.glyphs.size(); ++c) {
    const float cx = x0 + kSpacingColumn * float(c);
    const bool edited = t.glyphs[c] == t.edited;
    const std::string shown = shorten_middle(doc(s).font->glyphs[t.glyphs[c]]->name, 8);
    const FontId font = monospace(10);
    const Point2 size = text_size(font, shown);
    paint_text(dl, font, {cx + 27 - size.x / 2, y + 10 - size.y / 2}, edited ? p.text_strong : p.text_muted, shown);
    if (edited) dl->AddLine(ImVec2(cx, y + 19), ImVec2(cx + 54, y + 19), packed(p.accent), 2);
  }
  for (MetricRow row : {MetricRow::LeftSide, MetricRow::RightSide, MetricRow::AdvanceWidth}) {
    const float cy = y + 20 * (float(row) + 1);
    for (std::size_t c = 0; c < t.glyphs.size(); ++c) {
      // Looked up afresh for each cell, because an edit in a cell drawn earlier in this frame may
      // have changed the metrics. A missing layer or value leaves the place blank.
      const Layer* layer = spacing_layer(*doc(s).font, t.glyphs[c], t.keys[c]);
      if (!layer) continue;
      const auto value = metric_value(*doc(s).font, *layer, t.keys[c], row);
      if (!value) continue;
      const Rect cell = rect_from_size({x0 + kSpacingColumn * float(c), cy}, kSpacingCellW, kSpacingCellH);
      const long long shown = shown_metric(*value);
      if (auto holder = metric_holder(*layer, row)) {
        const std::string text = std::to_string(shown);
        const FontId font = monospace(11);
        const Point2 size = text_size(font, text);
        paint_text(dl, font, {cell.centre().x - size.x / 2, cell.centre().y - size.y / 2}, p.text_muted, text);
        if (ImGui::IsMouseHoveringRect(ImVec2(cell.min.x, cell.min.y), ImVec2(cell.max.x, cell.max.y)) &&
            ImGui::IsWindowHovered())
          ImGui::SetTooltip("%s %s", tr(s.lang, "Valeur tenue par", "Value held by"), holder->c_str());
        continue;
      }
      editable_cell(t, c, row, shown, cell);
    }
  }
  ImGui::PopStyleColor();
}

}  // namespace

void witness_spacing_table(AppState& s, Rect area) {
  const Palette& p = s.palette;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::optional<std::size_t> edited = doc(s).font ? edited_glyph(s) : std::nullopt;
  if (edited) {
    const ProofClass klass = proof_class(reference_code_point(*doc(s).font, *edited));
    const std::vector<ProofRow> rows = proof_rows(*doc(s).font, proof_texts(s.settings, klass), *edited);
    const std::vector<std::size_t> glyphs = spacing_glyph_list(*doc(s).font, rows, *edited);
    const std::string edited_key = edited_layer_key(s);
    std::vector<std::string> keys;
    // The edited glyph is read in the layer being edited, its neighbours in the current master.
    for (std::size_t g : glyphs) keys.push_back(g == *edited ? edited_key : doc(s).current_master);
    const FontId label_font = proportional(kSmallTextSize);
    // Indexed by the row's enum value, and 20 apart like the rows of cells.
    const float centres[] = {33, 53, 73};
    for (MetricRow row : {MetricRow::LeftSide, MetricRow::RightSide, MetricRow::AdvanceWidth}) {
      const char* label = metric_row_label(row, s.lang);
      const Point2 size = text_size(label_font, label);
      paint_text(dl, label_font, {area.min.x + 20, area.min.y + centres[int(row)] - size.y / 2}, p.text_muted, label);
    }
    // The labels stay outside the child window, in the 86 points at its left, so they do not
    // scroll away with the cells.
    ImGui::SetCursorScreenPos(ImVec2(area.min.x + 86, area.min.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild("proof-spacing-cells", ImVec2(std::max(area.width() - 86, 1.0f), std::max(area.height(), 1.0f)),
                      false, ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
    const Rgba a = p.accent;
    // Scales all four channels of the accent to 22 percent, 255 becoming 56, for the selection
    // behind typed text.
    auto part = [](uint8_t v) { return uint8_t(std::lround(v * 0.22)); };
    TableContext t{s, glyphs, keys, *edited};
    spacing_table_cells(t, Rgba{part(a.r), part(a.g), part(a.b), part(a.a)});
    // ImGui requires EndChild whatever BeginChild returned, so its result is not tested.
    ImGui::EndChild();
    ImGui::PopStyleVar();
  }
  dl->AddLine(ImVec2(area.min.x, area.max.y - 0.5f), ImVec2(area.max.x, area.max.y - 0.5f), packed(p.border), 1);
}

}  // namespace quillora::ui
