/*
 * Draws the kit's controls and texts with ImGui and writes them into the frame's widget record.
 * Most controls take one path: push font and colours, submit the ImGui item, call item_response
 * while that item is still the last one, then paint what depends on hover or focus. Later steps
 * reach the recorded entry through Response::record to add a role, a value or a tooltip. Labels,
 * notes and list rows keep their layout between frames, and the capture functions copy the
 * vertices of an unchanged painting instead of laying it out again. Two pieces of state outlive a
 * call: the frame's long press and the section being scrolled into view.
 */
#include "app/ui/widgets.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <cstring>
#include <functional>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>


namespace quillora::ui {
namespace {

// Shared by list rows and section headers. row_at_cursor uses it too, so a row that is only
// painted or recorded takes the same place as one made by list_row.
constexpr float kWidgetRowHeight = 26.0f;
constexpr const char* kEllipsis = "\xE2\x80\xA6";

ImVec2 iv(Point2 p) { return ImVec2(p.x, p.y); }
Rect rect_of(ImVec2 a, ImVec2 b) { return {{a.x, a.y}, {b.x, b.y}}; }
// Reads ImGui's last item, so it has to be called before another item is submitted.
Rect item_rect() { return rect_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }

// The strong text colour of the current look (the text of pressed widgets).
Rgba strong_text() { return palette_for_theme(current_look()).text_strong; }

// Text on the selection fill of the current look.
Rgba on_selection() { return palette_for_theme(current_look()).on_accent; }

// Pushes in the constructor and pops in the destructor, so a function with several returns still
// leaves ImGui's font stack balanced.
struct FontScope {
  explicit FontScope(FontId id) { ImGui::PushFont(interface_font(id)); }
  ~FontScope() { ImGui::PopFont(); }
};

// The same pairing for the text colour. The colour is read when the item is drawn, so the scope
// must be alive at that moment.
struct TextColourScope {
  explicit TextColourScope(Rgba c) { ImGui::PushStyleColor(ImGuiCol_Text, packed(c)); }
  ~TextColourScope() { ImGui::PopStyleColor(); }
};

// ImGui hashes the whole string but shows only what stands before "##". An empty visible part with
// suffix "rowA" gives "##rowA", which shows nothing. Without a suffix the visible text is the
// identity, so two equal texts in one ID scope would be one item to ImGui.
std::string id_label(std::string_view visible, std::string_view id_suffix = {}) {
  std::string s(visible);
  if (!id_suffix.empty()) {
    s += "##";
    s += id_suffix;
  }
  return s;
}

// Fills the state of the item ImGui added last and records it.
Response item_response(WidgetRole role, std::string_view label, bool clicked, std::optional<bool> selected = {}) {
  Response r;
  r.id = ImGui::GetItemID();
  r.clicked = clicked;
  r.hovered = ImGui::IsItemHovered();
  // Plain texts have id 0 and cannot hold the keyboard focus.
  r.focused = r.id != 0 && ImGui::IsItemFocused();
  r.rect = item_rect();
  // Taken from the flags the item was submitted with, so it reflects a BeginDisabled block around
  // the call.
  r.enabled = !(ImGui::GetItemFlags() & ImGuiItemFlags_Disabled);
  // True only in the first frame of a focus: focused now, not focused in the last frame.
  r.gained_focus = r.focused && !had_focus_last_frame(r.id);
  r.active = ImGui::IsItemActive();
  r.started = ImGui::IsItemActivated();
  // Comes from the item ceasing to be active, for example when typing ends or a held press is
  // released, and not from comparing r.focused between frames.
  r.lost_focus = ImGui::IsItemDeactivated();
  // Focus taken by the keyboard brings the control into view; a press needs
  // no scroll (the pointer is on it), and a scroll under the pointer would
  // move the control away before the release that clicks it.
  if (r.gained_focus && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    ImGui::ScrollToRect(ImGui::GetCurrentWindow(), ImRect(iv(r.rect.min), iv(r.rect.max)));
  }
  // Keeps the index and not a pointer: the record is a vector, and entries appended later may move
  // it in memory.
  r.record = record_widget(label, [&](RecordedWidget& w) {
    w.role = role;
    w.selected = selected;
    w.enabled = r.enabled;
    w.hovered = r.hovered;
    w.focused = r.focused;
    w.rect = r.rect;
    w.id = r.id;
  });
  return r;
}

// Attaches a tooltip: shown on hover, and anchored below the widget while it
// has the keyboard focus without the pointer.
void show_tooltip(const Response& r, std::string_view text) {
  if (text.empty()) return;
  // Written before the hover test, so readers of the record find the tooltip of a widget nobody
  // points at.
  if (RecordedWidget* w = recorded_widget(r.record)) w->tooltip.assign(text);
  if (!r.hovered) {
    if (!r.focused) return;
    // Only the focus case sets a place, four points below the widget. On hover ImGui puts the
    // tooltip by the pointer.
    ImGui::SetNextWindowPos(ImVec2(r.rect.min.x, r.rect.max.y + 4));
  }
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::EndTooltip();
}

// A text wrapped at a width as the toolkit wraps it: its size, and the text
// with a line break at each place the wrapping breaks it (the blanks it skips
// there left out), which then draws unwrapped to the same lines.
struct WrappedText {
  // Font, size, width and text are the key that wrapped_text compares; broken and extent are the
  // results computed from them.
  const ImFont* font = nullptr;
  float size = 0, width = 0;
  std::string text, broken;
  ImVec2 extent;
  PaintCapture painted;  // the lines as last painted
};

// Refills a slot that may have held another text. The capture is invalidated at once, since its
// vertices still show the old lines.
void wrap_text(WrappedText& w, ImFont* font, float size, float width, std::string_view text) {
  w.font = font;
  w.size = size;
  w.width = width;
  w.text.assign(text.data(), text.size());
  w.painted.valid = false;
  const char* s = text.data();
  const char* end = s + text.size();
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, width, s, end);
  // Rounds a fractional width up to a whole point: 40.2 becomes 41, while 40.0 stays 40.
  extent.x = std::floor(extent.x + 0.99999f);
  // An empty text has no width but still takes the height of one line.
  w.extent = text.empty() ? ImVec2(0, size) : extent;
  // The walk of the toolkit's wrapped drawing, writing out what it draws.
  const float scale = size / font->FontSize;
  w.broken.clear();
  float x = 0;
  const char* eol = nullptr;
  while (s < end) {
    if (!eol) {
      eol = font->CalcWordWrapPositionA(scale, s, end, width - x);
      // When not even the first character fits, the line still takes one, otherwise the walk would
      // never advance. For a character of several bytes, s then passes eol and the line ends right
      // after it.
      if (eol == s) ++eol;
    }
    if (s >= eol) {
      // A soft break: the wrap position is reached, so a line break is written that the source
      // text does not hold.
      w.broken += '\n';
      x = 0;
      eol = nullptr;
      // Swallows the blanks at the break and at most one newline. "ab  \ncd" broken after "ab"
      // therefore continues at "cd" with one break, not two.
      while (s < end) {
        if (*s == ' ' || *s == '\t') ++s;
        else if (*s == '\n') { ++s; break; }
        else break;
      }
      continue;
    }
    unsigned int c = static_cast<unsigned char>(*s);
    const char* from = s;
    if (c < 0x80) ++s;
    else {
      s += ImTextCharFromUtf8(&c, s, end);
      if (c == 0) break;
    }
    w.broken.append(from, s);
    if (c == '\n') {
      // A hard line break restarts the line width but keeps eol; a new wrap position is looked for
      // only after a soft break.
      x = 0;
      continue;
    }
    // A carriage return is copied but adds no width.
    if (c == '\r') continue;
    if (const ImFontGlyph* glyph = font->FindGlyph(ImWchar(c))) x += glyph->AdvanceX * scale;
  }
}

// The wrapped texts of the labels drawn lately, found by a hash of what they
// wrap. The table is made on a thread's first label: held in place it would
// be zeroed for every thread the program starts, the build's helpers too.
WrappedText& wrapped_text(ImFont* font, float size, float width, std::string_view text) {
  thread_local std::unique_ptr<std::array<WrappedText, 256>> made;
  if (!made) made = std::make_unique<std::array<WrappedText, 256>>();
  std::array<WrappedText, 256>& table = *made;
  uint64_t h = 1469598103934665603ull;
  for (const char ch : text) h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  // Font, size and width are mixed in as well, so one text drawn at two widths usually lands in
  // two slots and does not wrap anew at each call.
  h ^= reinterpret_cast<std::uintptr_t>(font) * 31 + std::hash<float>{}(size) * 17 + std::hash<float>{}(width);
  // Each hash has exactly one slot. The shift folds high bits into the low ones, which alone would
  // pick among the 256 slots.
  WrappedText& w = table[(h ^ (h >> 29)) % table.size()];
  // The hash only chooses the slot; the full comparison decides. Two texts sharing a slot evict
  // each other, which costs a new wrapping but never shows the wrong text. The returned reference
  // holds its text until another one claims the slot, so use it at once.
  if (w.font != font || w.size != size || w.width != width || w.text != text) wrap_text(w, font, size, width, text);
  return w;
}

// Submits a wrapped text as an item of id 0, which can be hovered but not focused, and records it.
// It does by hand what ImGui's wrapped text does, so that both the line breaks and the painted
// vertices can be reused from frame to frame.
Response label(FontId font, Rgba colour, std::string_view text) {
  FontScope f(font);
  TextColourScope c(colour);
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // While logging, ImGui's own call is needed because it also writes the text to the log, which
  // AddText on the draw list does not.
  if (window->SkipItems || g.LogEnabled) {
    // A wrap position of 0 means the right edge of the window's content.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    return item_response(WidgetRole::Label, text, false);
  }
  // The toolkit's wrapped text at the window's right edge, its lines kept
  // from frame to frame.
  const float width = std::max(window->WorkRect.Max.x - window->DC.CursorPos.x, 1.0f);
  WrappedText& w = wrapped_text(g.Font, g.FontSize, width, text);
  // The baseline offset lines the text up with framed controls standing earlier on the same line.
  const ImVec2 at(window->DC.CursorPos.x, window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
  const ImRect bb(at, ImVec2(at.x + w.extent.x, at.y + w.extent.y));
  ImGui::ItemSize(w.extent, 0.0f);
  // ItemAdd is false for a label scrolled out of sight: it is not painted, but its place is taken
  // and it is still recorded below.
  if (ImGui::ItemAdd(bb, 0) && !w.broken.empty()) {
    // Painted again from the frame before while it stands at the same place
    // in the same colour.
    ImDrawList* dl = window->DrawList;
    // Read back through the style so that the style's alpha counts, as inside a disabled block.
    // The result is part of the key, so a label that fades is painted anew.
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    CaptureKey caller;
    caller.add(bb.Min.x);
    caller.add(bb.Min.y);
    caller.add(uint32_t(colour));
    paint_or_repaint(dl, w.painted, caller, [&] {
      dl->AddText(g.Font, g.FontSize, bb.Min, colour, w.broken.data(), w.broken.data() + w.broken.size());
    });
  }
  return item_response(WidgetRole::Label, text, false);
}

// Vertical space of exactly `amount` points before the next item.
void add_space(float amount) {
  // ImGui adds the item spacing after each item, so it is taken off first. With a spacing of 3, an
  // amount of 8 makes an item 5 high and the cursor moves 8 in all. An amount no larger than the
  // spacing adds nothing.
  float gap = amount - ImGui::GetStyle().ItemSpacing.y;
  if (gap > 0) ImGui::ItemSize(ImVec2(0, gap));
}

// Allocates an item of the given size that senses clicks and keyboard focus.
bool sensing_item(const std::string& id, float w, float h) {
  // ImGui asserts on a size of 0 and reads a negative one as a distance from the right or bottom
  // edge, hence the minimum of 1.
  return ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(w, 1.0f), std::max(h, 1.0f)));
}

// sensing_item for an item whose identity is known: ImGui's invisible button
// without hashing its name again.
bool sensing_item_with_id(ImGuiID id, float w, float h) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  // ImGui drops an active item that was not reported alive during a frame, which would end a press
  // on the row halfway.
  ImGui::KeepAliveID(id);
  const ImVec2 size = ImGui::CalcItemSize(ImVec2(std::max(w, 1.0f), std::max(h, 1.0f)), 0.0f, 0.0f);
  const ImRect bb(window->DC.CursorPos, ImVec2(window->DC.CursorPos.x + size.x, window->DC.CursorPos.y + size.y));
  ImGui::ItemSize(size);
  // Out of sight there is nothing to press, but ItemAdd has already stored the id and rectangle,
  // so item_response still reads this row.
  if (!ImGui::ItemAdd(bb, id)) return false;
  bool hovered = false, held = false;
  return ImGui::ButtonBehavior(bb, id, &hovered, &held);
}

// The identity list_row gives the row in the current scope, hashed once
// for as long as the scope stays the same.
ImGuiID row_item_id(ListRowTexts& t) {
  // The top of the window's ID stack stands for the current scope. If the same texts are drawn
  // under another PushID, the seed differs and the id is hashed again.
  const ImGuiID seed = ImGui::GetCurrentWindowRead()->IDStack.back();
  // An id of 0 marks a row that has not been hashed yet; list_row_drawn_out_of_sight relies on
  // that too.
  if (t.item_id == 0 || t.item_seed != seed) {
    t.item_seed = seed;
    t.item_id = ImHashStr(t.id.data(), t.id.size(), seed);
  }
  return t.item_id;
}

// Steps over UTF-8 continuation bytes (10xxxxxx), so a text is never cut inside a character. With
// the bytes C3 A9 61, index 0 leads to 2 and then to 3. From the last character it returns at
// least s.size().
size_t next_char(std::string_view s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

// Measures without wrapping, though newlines in the text still add lines. Without a font the size
// is zero.
Point2 text_size(FontId font, std::string_view text) {
  ImFont* f = interface_font(font);
  if (!f) return {};
  ImVec2 s = f->CalcTextSizeA(font.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  return {s.x, s.y};
}

namespace {

// paint_text for a text whose size is known.
Rect paint_sized_text(ImDrawList* painter, FontId font, Point2 pos, Rgba colour, std::string_view text, Point2 size) {
  Rect r{pos, {pos.x + size.x, pos.y + size.y}};
  // A null painter or a fully transparent colour paints nothing, yet the text is recorded.
  // record_row_at uses this to make entries without drawing.
  if (painter && colour.a != 0)
    painter->AddText(interface_font(font), font.size, iv(pos), packed(colour), text.data(), text.data() + text.size());
  record_widget(text, [&](RecordedWidget& w) {
    w.role = WidgetRole::Text;
    w.rect = r;
  });
  return r;
}

}  // namespace

Rect paint_text(ImDrawList* painter, FontId font, Point2 pos, Rgba colour, std::string_view text) {
  return paint_sized_text(painter, font, pos, colour, text, text_size(font, text));
}

// `size` must be what text_size gives for this font and text, since the recorded and returned
// rectangle is built from it unchecked.
Rect paint_text(ImDrawList* painter, FontId font, Point2 pos, Rgba colour, std::string_view text, Point2 size) {
  return paint_sized_text(painter, font, pos, colour, text, size);
}

// Grows the prefix by one whole character at a time and keeps the last one that fits with the
// ellipsis. If every character and the ellipsis are 6 wide and the limit is 20, "Layer" (30) gives
// "La" plus the ellipsis (18), as three letters would need 24. If no letter fits, the ellipsis
// stands alone even where it is wider than the limit.
ElidedText elide_to_width(FontId font, std::string_view text, float max_width) {
  if (text_size(font, text).x <= max_width) return {std::string(text), false};
  std::string best = kEllipsis;
  for (size_t end = next_char(text, 0); end <= text.size(); end = next_char(text, end)) {
    std::string candidate = std::string(text.substr(0, end)) + kEllipsis;
    if (text_size(font, candidate).x > max_width) break;
    best = std::move(candidate);
    if (end == text.size()) break;
  }
  return {best, true};
}

Response muted_label(const Palette& p, std::string_view text) { return label(proportional(kBodyTextSize), p.text_muted, text); }
// Outside a bar laid out in rows this is a plain muted label. Inside one it wraps at the bar's
// right edge and not the window's, then reports its size so the bar can plan its rows and height.
Response bar_hint_label(const Palette& p, std::string_view text) {
  const std::optional<float> right = bar_row_right();
  if (!right) return muted_label(p, text);
  const FontId font = proportional(kBodyTextSize);
  Response r;
  {
    FontScope f(font);
    TextColourScope c(p.text_muted);
    // The wrap position is in the window's coordinates, scroll included.
    const float room = std::max(*right - ImGui::GetCursorScreenPos().x, 1.0f);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + room);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    r = item_response(WidgetRole::Label, text, false);
  }
  const Point2 line = text_size(font, text);
  // Passes the width on one line and the height beyond one line: three lines of 14 are 42 high and
  // report 28. A text that did not wrap reports 0.
  bar_wrapped_text(line.x, std::max(r.rect.height() - line.y, 0.0f));
  return r;
}
Response caption_label(const Palette& p, std::string_view text) { return label(monospace(11), p.text_muted, text); }
Response tiny_label(const Palette& p, std::string_view text) { return label(monospace(10), p.text_muted, text); }
Response strong_label(const Palette& p, std::string_view text) { return label(semibold(12.5f), p.text_strong, text); }
Response small_coloured_label(std::string text, Rgba colour) { return label(monospace(11), colour, text); }
Response tinted_label_info(Rgba colour, std::string_view text) { return label(proportional(11.5f), colour, text); }
Response coloured_label(FontId font, Rgba colour, std::string_view text) { return label(font, colour, text); }

namespace {

// A note paragraph cut into lines for one width and font. The last few are
// kept: panels draw the same notes every frame.
struct NoteLayout {
  // Byte offsets and not pointers, so the layout does not depend on the storage of the caller's
  // text and fits any equal text in a later frame.
  struct Line {
    std::size_t begin = 0, end = 0;
    float height = 0;
  };
  std::string text;
  const ImFont* font = nullptr;
  float size = 0, width = 0;
  std::vector<Line> lines;
  float widest = 0;
  PaintCapture painted;  // the lines as last painted
};

// Looks through all eight layouts for an exact match and otherwise refills one. Slots are replaced
// in turn, whether used lately or not, so more than eight notes drawn in rotation would be laid
// out again each time.
NoteLayout& note_layout(ImFont* font, float size, float width, std::string_view text) {
  thread_local std::array<NoteLayout, 8> layouts;
  thread_local std::size_t next = 0;
  for (NoteLayout& l : layouts)
    if (l.font == font && l.size == size && l.width == width && l.text == text) return l;
  NoteLayout& l = layouts[next];
  next = (next + 1) % layouts.size();
  l.text = std::string(text);
  l.font = font;
  l.size = size;
  l.width = width;
  l.lines.clear();
  l.widest = 0;
  // The slot's old vertices belong to the note it held before.
  l.painted.valid = false;
  const char* s = text.data();
  const char* end = s + text.size();
  while (s < end) {
    const char* eol = font->CalcWordWrapPositionA(size / font->FontSize, s, end, width);
    // Takes at least one whole character, so that a very narrow width cannot stall the loop.
    if (eol == s) eol = s + next_char(std::string_view(s, end - s), 0);
    const char* line_end = eol;
    // The wrap position may lie beyond a newline in the text, so the line is cut at the first one.
    for (const char* nl = s; nl < eol; ++nl)
      if (*nl == '\n') { line_end = eol = nl; break; }
    ImVec2 sz = font->CalcTextSizeA(size, FLT_MAX, 0, s, line_end);
    l.widest = std::max(l.widest, sz.x);
    l.lines.push_back({std::size_t(s - text.data()), std::size_t(line_end - text.data()), sz.y});
    s = eol;
    // After a hard break exactly one newline is skipped, which keeps empty lines: "a\n\nb" gives
    // "a", an empty line and "b". After a soft break the spaces are skipped so that the next line
    // does not start with one.
    if (s < end && *s == '\n') ++s;
    else while (s < end && *s == ' ') ++s;
  }
  return l;
}

}  // namespace

// Lines stand at a fixed pitch of 17.5 whatever the font's own line height is, so five lines take
// 87.5. The layout gives only the breaks and widths; the paragraph is placed and painted here.
Response note_paragraph(const Palette& p, std::string_view text) {
  constexpr float kLineHeight = 17.5f;
  const FontId id = proportional(kBodyTextSize);
  ImFont* font = interface_font(id);
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  NoteLayout& layout = note_layout(font, id.size, width, text);
  float bottom = start.y;  // summed line by line, as the lines are placed
  for (std::size_t i = 0; i < layout.lines.size(); ++i) bottom += kLineHeight;
  const float height = bottom - start.y;
  // A paragraph scrolled out of sight takes its place unpainted.
  if (ImGui::IsRectVisible(start, ImVec2(start.x + std::max(layout.widest, 1.0f), start.y + height))) {
    // Painted again from the frame before while it stands at the same place
    // in the same colour.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    CaptureKey caller;
    caller.add(start.x);
    caller.add(start.y);
    caller.add(packed(p.text_muted));
    paint_or_repaint(dl, layout.painted, caller, [&] {
      float y = start.y;
      for (const NoteLayout::Line& line : layout.lines) {
        dl->AddText(font, id.size, ImVec2(start.x, y + (kLineHeight - line.height) / 2), packed(p.text_muted),
                    text.data() + line.begin, text.data() + line.end);
        y += kLineHeight;
      }
    });
  }
  // Takes the paragraph's place whether or not it was painted. It must directly precede
  // item_response, which reads it as the last item.
  ImGui::Dummy(ImVec2(layout.widest, height));
  return item_response(WidgetRole::Label, text, false);
}

// The title is an ordinary recorded label. The rule below it is one point thick inside an item two
// points high and gets no entry in the record.
void section_heading(const Palette& p, std::string_view title) {
  add_space(8);
  label(semibold(12.5f), p.text_muted, title);
  // Read after the label, when the cursor stands where the rule belongs.
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(top.x, top.y + 0.5f), ImVec2(top.x + w, top.y + 1.5f),
                                            packed(p.hairline));
  ImGui::ItemSize(ImVec2(w, 2));
  add_space(6);
}

Response text_button(const Palette& p, std::string_view text) {
  FontScope f(proportional(kButtonTextSize));
  TextColourScope c(p.text);
  // A width of 0 lets ImGui fit the button to its text and padding.
  bool clicked = ImGui::Button(id_label(text).c_str(), ImVec2(0, kMinInteractHeight));
  return item_response(WidgetRole::Button, text, clicked);
}

// Common base of the accent and choice buttons. `hover_fill` also serves as the pressed fill, so a
// press does not change the look further.
Response styled_button(RichText text, Rgba fill, Rgba outline, Rgba hover_fill) {
  FontScope f(proportional(kButtonTextSize));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_Text, packed(text.colour));
  ImGui::PushStyleColor(ImGuiCol_Button, packed(fill));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, packed(hover_fill));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, packed(hover_fill));
  ImGui::PushStyleColor(ImGuiCol_Border, packed(outline));
  bool clicked = ImGui::Button(id_label(text.text).c_str(), ImVec2(0, kMinInteractHeight));
  // Must match the five colours pushed above. The button stays ImGui's last item, so item_response
  // can follow the pops.
  ImGui::PopStyleColor(5);
  ImGui::PopStyleVar();
  return item_response(WidgetRole::Button, text.text, clicked);
}

Response accent_button(const Palette& p, std::string_view text, bool enabled) {
  // Disabled, it loses its accent and looks as every other disabled button:
  // the faded accent fill still read as a button to press.
  if (!enabled) return text_button_if(p, text, false);
  // Scales a channel to 85 percent, rounded: 200 becomes 170 and 255 becomes 217. It is applied to
  // alpha as well, so the hover fill of an opaque accent is slightly see-through.
  auto dim = [](uint8_t c) { return uint8_t(std::lround(c * 0.85)); };
  const Rgba a = p.accent;
  return styled_button({text, p.on_accent}, a, a, Rgba{dim(a.r), dim(a.g), dim(a.b), dim(a.a)});
}

Response text_button_if(const Palette& p, std::string_view text, bool enabled) {
  ImGui::BeginDisabled(!enabled);
  // Runs inside the disabled block, so the item's flags, and through them r.enabled and the
  // record, show the state.
  Response r = text_button(p, text);
  ImGui::EndDisabled();
  return r;
}

// Drawn as a button but recorded as a check box with its state, by rewriting the entry
// styled_button has just made. A click is only reported; the caller changes the choice and passes
// it as `selected` in the next frame.
Response choice_button(const Palette& p, std::string_view text, bool selected) {
  Response r = selected ? styled_button({text, p.text_strong}, p.hover, p.dim_line, p.hover)
                        : styled_button({text, p.text_muted}, Rgba{0, 0, 0, 0}, p.border, p.hover);
  if (RecordedWidget* w = recorded_widget(r.record)) {
    w->role = WidgetRole::CheckBox;
    w->selected = selected;
  }
  return r;
}

// Works as choice_button does but is recorded as a radio button. While selected, its hover fill
// equals its fill, so pointing at the chosen one changes nothing.
Response accent_choice_button(const Palette& p, std::string_view text, bool selected) {
  Response r = selected ? styled_button({text, p.on_accent}, p.accent, p.accent, p.accent)
                        : styled_button({text, p.text}, Rgba{0, 0, 0, 0}, p.border, p.hover);
  if (RecordedWidget* w = recorded_widget(r.record)) {
    w->role = WidgetRole::RadioButton;
    w->selected = selected;
  }
  return r;
}

Response radio_button(const Palette& p, std::string_view text, bool selected) {
  FontScope f(proportional(kBodyTextSize));
  TextColourScope c(p.text);
  // Only shows `selected`. On a click the caller has to set the new choice.
  const bool clicked = ImGui::RadioButton(id_label(text).c_str(), selected);
  return item_response(WidgetRole::RadioButton, text, clicked, selected);
}

Response selectable_button(bool selected, std::string_view text) {
  const FontId font = proportional(kButtonTextSize);
  // Measured with the button font directly, since that font is pushed only afterwards. The padding
  // is added because a selectable, unlike a button, has none of its own in a given width.
  const float w = text_size(font, text).x + 2 * ImGui::GetStyle().FramePadding.x;
  FontScope f(font);
  int colours = 0;
  if (selected) {
    ImGui::PushStyleColor(ImGuiCol_Text, packed(on_selection()));
    ++colours;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.5f, 0.5f));
  bool clicked = ImGui::Selectable(id_label(text).c_str(), selected, 0, ImVec2(w, kMinInteractHeight));
  ImGui::PopStyleVar();
  // Pops one colour or none, matching what was pushed.
  ImGui::PopStyleColor(colours);
  return item_response(WidgetRole::Button, text, clicked, selected);
}

// The identity comes from the kind alone, so two icons of one kind need different ID scopes. The
// entry's label is empty until describe_response gives it one.
Response icon_button(IconKind kind, Rgba colour) {
  bool clicked = sensing_item("##icon" + std::to_string(int(kind)), 24, 24);
  Response r = item_response(WidgetRole::Button, "", clicked);
  if (ImGui::IsItemVisible()) {
    Point2 c = r.rect.centre();
    Rect square{{c.x - 7.5f, c.y - 7.5f}, {c.x + 7.5f, c.y + 7.5f}};
    draw_icon(ImGui::GetWindowDrawList(), square, kind, r.hovered || r.focused ? strong_text() : colour);
  }
  return r;
}

Response rail_button(const Palette& p, IconKind kind, bool selected, std::string_view tooltip, float size) {
  // There is no visible text, so tooltip and icon together make the identity.
  bool clicked = sensing_item(id_label("", "rail" + std::string(tooltip) + std::to_string(int(kind))), size, size);
  // Comes before the painting, because the fill depends on whether the button is hovered.
  Response r = item_response(WidgetRole::Button, "", clicked);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (selected) dl->AddRectFilled(iv(r.rect.min), iv(r.rect.max), packed(p.accent), 3.0f);
  else if (r.hovered) dl->AddRectFilled(iv(r.rect.min), iv(r.rect.max), packed(p.hover), 3.0f);
  draw_icon(dl, rail_icon_rect(r.rect), kind, selected ? p.on_accent : p.text);
  return describe_response(r, selected, tooltip);
}

Rect rail_icon_rect(Rect button) {
  // Leaves a margin of 4 on each side and stops growing at 17: a button of 20 gets an icon of 12,
  // one of 32 gets 17.
  const float side = std::min(std::min(button.width(), button.height()) - 8, 17.0f);
  const Point2 c = button.centre();
  return {{c.x - side / 2, c.y - side / 2}, {c.x + side / 2, c.y + side / 2}};
}

// Paints nothing. The caller draws over r.rect and can name the area through describe_response.
Response clickable_area(std::string_view id, float width, float height) {
  const bool clicked = sensing_item(id_label("", id), width, height);
  return item_response(WidgetRole::Button, "", clicked);
}

const FittedLabel& fit_label(FittedLabel& fitted, FontId font, std::string_view text, float width) {
  // The width is the only key. A FittedLabel must therefore stay with one text and one font; with
  // another text at the same width, the old cut would be returned.
  if (width != fitted.width) {
    fitted.shown = elide_to_width(font, text, width);
    fitted.size = text_size(font, fitted.shown.text);
    fitted.width = width;
  }
  return fitted;
}

// Prepares what a row needs so that a list can keep it between frames. The struct also holds the
// row's id, its fitted label and its painting, so a change of label or detail calls for a new one.
ListRowTexts list_row_texts(std::string_view label_text, std::string_view detail) {
  ListRowTexts t;
  t.label = std::string(label_text);
  t.detail = std::string(detail);
  // The separator keeps label "ab" with detail "c" apart from label "a" with detail "bc". Rows
  // equal in both still share an identity within one scope.
  t.id = id_label("", "row" + t.label + "\x1f" + t.detail);
  t.name = t.label;
  if (!detail.empty()) t.name += " " + t.detail;
  // Must use the font list_row paints the detail with, as the detail is placed by this size.
  t.detail_size = text_size(monospace(11), detail);
  return t;
}

Response list_row(const Palette& p, bool selected, std::string_view label_text, std::string_view detail) {
  // The texts live for this call only, so measuring, fitting and hashing are repeated each frame.
  // Long lists do better to keep their ListRowTexts.
  ListRowTexts texts = list_row_texts(label_text, detail);
  return list_row(p, selected, texts);
}

namespace {

// The point of the frame's long press, or none. It stays until set_frame_long_press is called
// again, so it has to be set to none for a frame without one.
std::optional<Point2> g_long_press;

// Whether the frame's long press fell on the rectangle where the current
// window shows it: inside its clip rectangle, with no window in front.
bool long_pressed_on(const Rect& r) {
  if (!g_long_press) return false;
  const ImVec2 at(g_long_press->x, g_long_press->y);
  // The right and bottom edges are left out, so a point on the border of two stacked rows counts
  // for the lower one only.
  if (!(at.x >= r.min.x && at.x < r.max.x && at.y >= r.min.y && at.y < r.max.y)) return false;
  const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  if (!window || !window->ClipRect.Contains(at)) return false;
  // The front-most window under the point, as the toolkit finds the one
  // under the pointer: windows are kept back to front, and those not drawn
  // yet in this frame count as the last frame showed them.
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  for (int i = g.Windows.Size - 1; i >= 0; --i) {
    const ImGuiWindow* w = g.Windows[i];
    if (!(w->Active || w->WasActive) || w->Hidden || (w->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
    // The first window that holds the point decides. Root windows are compared so that a row in a
    // child area still counts when another part of the same window is found first.
    if (w->OuterRectClipped.Contains(at)) return w->RootWindow == window->RootWindow;
  }
  return false;
}

}  // namespace

void set_frame_long_press(std::optional<Point2> at) { g_long_press = at; }

namespace {

// A list row's ground: the selection with its accent bar, or the hover
// shade, and the hairline under the row.
void paint_row_ground(ImDrawList* dl, const Palette& p, const Rect& b, bool selected, bool hovered) {
  if (selected) {
    dl->AddRectFilled(iv(b.min), iv(b.max), packed(p.selected));
    dl->AddRectFilled(ImVec2(b.min.x, b.min.y), ImVec2(b.min.x + 2, b.max.y), packed(p.accent));
  } else if (hovered) {
    dl->AddRectFilled(iv(b.min), iv(b.max), packed(p.raised));
  }
  // Painted last, so the hairline also shows over the selection fill.
  dl->AddRectFilled(ImVec2(b.min.x, b.max.y - 1), ImVec2(b.max.x, b.max.y), packed(p.hairline));
}

// Where list_row paints a row's detail and label in the row `b`, and the
// label as cut to fit.
struct RowTexts {
  Point2 detail_at, label_at;
  const FittedLabel* shown = nullptr;
};
// Places the detail 10 from the right edge and gives the label the rest, less 10 on the left and a
// gap of 12 before a detail. In a row from 0 to 200 with a detail 40 wide, the detail starts at
// 150 and the label gets 128; without a detail it gets 180. The returned pointer leads into `t`,
// so `t` must outlive it.
RowTexts row_texts(ListRowTexts& t, const Rect& b) {
  const float mid = (b.min.y + b.max.y) / 2;
  const Point2 ds = t.detail_size;
  const float detail_left = b.max.x - 10 - ds.x;
  const float avail = std::max(detail_left - b.min.x - 10 - (t.detail.empty() ? 0.0f : 12.0f), 8.0f);
  const FittedLabel& shown = fit_label(t.shown, proportional(kBodyTextSize), t.label, avail);
  return {{detail_left, mid - ds.y / 2}, {b.min.x + 10, mid - shown.size.y / 2}, &shown};
}

}  // namespace

// The full form of a row, with a real ImGui item for press, focus and hover. record_row_at and
// painted_list_row repeat its entries and its look without the item, so a change here has to be
// made there too.
Response list_row(const Palette& p, bool selected, ListRowTexts& t) {
  const float w = ImGui::GetContentRegionAvail().x;
  bool clicked = sensing_item_with_id(row_item_id(t), w, kWidgetRowHeight);
  Response r = item_response(WidgetRole::Button, t.name, clicked, selected);
  r.long_pressed = long_pressed_on(r.rect);
  // A row scrolled out of sight is only recorded.
  ImDrawList* dl = ImGui::IsItemVisible() ? ImGui::GetWindowDrawList() : nullptr;
  const Rect b = r.rect;
  if (dl) paint_row_ground(dl, p, b, selected, r.hovered);
  const RowTexts at = row_texts(t, b);
  const Point2 ds = t.detail_size;
  // A detail shown as an icon gets no text entry of its own; the row's recorded name still carries
  // it in words.
  if (t.detail_icon) {
    if (dl) draw_icon(dl, {at.detail_at, {at.detail_at.x + ds.x, at.detail_at.y + ds.y}}, *t.detail_icon,
                      selected ? p.text : p.text_muted);
  } else if (!t.detail.empty()) {
    paint_sized_text(dl, monospace(11), at.detail_at, selected ? p.text : p.text_muted, t.detail, ds);
  }
  const FittedLabel& shown = *at.shown;
  paint_sized_text(dl, proportional(kBodyTextSize), at.label_at, selected ? p.text_strong : p.text, shown.shown.text,
                   shown.size);
  // The tooltip repeats the label only where the row could not show all of it.
  if (shown.shown.cut) show_tooltip(r, t.label);
  return r;
}

bool list_row_drawn_out_of_sight(const ListRowTexts& t) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // A row never drawn through list_row has no id yet, so it cannot be compared with the focus and
  // has to go that way once.
  if (t.item_id == 0) return true;
  // The focused or active row must remain a real item even when scrolled away, or ImGui would lose
  // track of it.
  return t.item_id == g.NavId || t.item_id == g.ActiveId;
}

namespace {

// The entries list_row makes for a row at `b`, the row taking its place.
void record_row_at(bool selected, ListRowTexts& t, const Rect& b) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // Moves the cursor past the row without adding an item, so the list keeps its height even when
  // nothing is recorded.
  ImGui::ItemSize(ImVec2(b.width(), b.height()));
  if (!full_widget_record()) return;
  const RowTexts texts = row_texts(t, b);
  const int row = record_widget(t.name, [&](RecordedWidget& w) {
    w.role = WidgetRole::Button;
    w.selected = selected;
    // No item was submitted here, so the flags of the current scope are read and not those of the
    // last item.
    w.enabled = !(g.CurrentItemFlags & ImGuiItemFlags_Disabled);
    w.rect = b;
    w.id = t.item_id;
  });
  if (!t.detail_icon && !t.detail.empty())
    paint_sized_text(nullptr, monospace(11), texts.detail_at, {}, t.detail, t.detail_size);
  paint_sized_text(nullptr, proportional(kBodyTextSize), texts.label_at, {}, texts.shown->shown.text, texts.shown->size);
  // Keeps the entry the same as the one show_tooltip would have completed.
  if (texts.shown->shown.cut)
    if (RecordedWidget* w = recorded_widget(row)) w->tooltip.assign(t.label);
}

Rect row_at_cursor(float width) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The same minimum width as sensing_item_with_id applies, so that both forms of a row cover one
  // rectangle.
  return {{at.x, at.y}, {at.x + std::max(width, 1.0f), at.y + kWidgetRowHeight}};
}

// Keys hold the exact bits of a float, so any change counts, however small. memcpy is the
// well-defined way to read them.
uint32_t float_bits(float v) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

}  // namespace

void record_list_row(bool selected, ListRowTexts& t, float width) {
  const Rect b = row_at_cursor(width);
  record_row_at(selected, t, b);
}

// Tells a list which rows need list_row in this frame: those with focus or a press in progress,
// and those under the pointer or the long press. It ignores clipping and windows in front; a row
// wrongly called live only takes the full path, which tests those itself.
bool list_row_live(const ListRowTexts& t, float width) {
  if (list_row_drawn_out_of_sight(t)) return true;
  const Rect b = row_at_cursor(width);
  const ImVec2 m = ImGui::GetIO().MousePos;
  const auto inside = [&](float x, float y) { return x >= b.min.x && x < b.max.x && y >= b.min.y && y < b.max.y; };
  return inside(m.x, m.y) || (g_long_press && inside(g_long_press->x, g_long_press->y));
}

// The cheap form, for rows list_row_live turns down. It copies the last painting where possible
// and adds no ImGui item, so such a row cannot react to the pointer in this frame.
void painted_list_row(const Palette& p, bool selected, ListRowTexts& t, float width) {
  const Rect b = row_at_cursor(width);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const Rgba detail = selected ? p.text : p.text_muted, label_colour = selected ? p.text_strong : p.text;
  CaptureKey caller;
  // The key lists what the painting depends on beyond `t`: place, state and the five colours. The
  // texts are left out because the capture lives in the same ListRowTexts as they do.
  caller.add(b);
  caller.add(uint32_t(selected));
  for (Rgba c : {p.selected, p.accent, p.hairline, detail, label_colour}) caller.add(packed(c));
  paint_or_repaint(dl, t.painted, caller, [&] {
    // What list_row paints for a row the pointer is not on.
    const RowTexts at = row_texts(t, b);
    paint_row_ground(dl, p, b, selected, false);
    const Point2 ds = t.detail_size;
    if (t.detail_icon) {
      draw_icon(dl, {at.detail_at, {at.detail_at.x + ds.x, at.detail_at.y + ds.y}}, *t.detail_icon, detail);
    } else if (!t.detail.empty() && detail.a != 0) {
      const FontId font = monospace(11);
      dl->AddText(interface_font(font), font.size, iv(at.detail_at), packed(detail), t.detail.data(),
                  t.detail.data() + t.detail.size());
    }
    const std::string& shown = at.shown->shown.text;
    if (label_colour.a != 0) {
      const FontId font = proportional(kBodyTextSize);
      dl->AddText(interface_font(font), font.size, iv(at.label_at), packed(label_colour), shown.data(),
                  shown.data() + shown.size());
    }
  });
  record_row_at(selected, t, b);
}

void CaptureKey::add(float value) { add(float_bits(value)); }
void CaptureKey::add(Rect r) {
  for (float v : {r.min.x, r.min.y, r.max.x, r.max.y}) add(v);
}

// Adds to the caller's key the surroundings that the stored vertices depend on. If any of them
// differs, the key no longer matches and the painting is made anew.
CaptureKey capture_key(const ImDrawList* dl, const CaptureKey& caller) {
  CaptureKey k = caller;
  const uintptr_t list = reinterpret_cast<uintptr_t>(dl);
  k.add(uint32_t(list));
  // Widened to 64 bits first, since shifting a 32-bit pointer value by 32 would be undefined.
  k.add(uint32_t(uint64_t(list) >> 32));
  // A draw list of another context may take the same place in memory.
  const uintptr_t context = reinterpret_cast<uintptr_t>(ImGui::GetCurrentContext());
  k.add(uint32_t(context));
  k.add(uint32_t(uint64_t(context) >> 32));
  // The clip rectangle matters because ImGui leaves out glyphs that fall outside it, so a text
  // scrolled half into view gives fewer vertices.
  const ImVec4 clip = dl->_CmdHeader.ClipRect;
  for (float v : {clip.x, clip.y, clip.z, clip.w}) k.add(v);
  // The atlas the glyphs' corners point into: built again, it moves them.
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  k.add(uint32_t(reinterpret_cast<uintptr_t>(atlas->TexID)));
  k.add(atlas->TexUvWhitePixel.x);
  k.add(atlas->TexUvWhitePixel.y);
  k.add(uint32_t(atlas->TexWidth));
  k.add(uint32_t(atlas->TexHeight));
  return k;
}

// Captures keep their indices as unsigned short and copy them byte for byte into the draw list, so
// an ImGui built with 32-bit indices must not compile here.
static_assert(sizeof(ImDrawIdx) == sizeof(unsigned short));

// Returns false when the caller has to paint, and true when the capture has been appended to the
// list in its place.
bool repaint_capture(ImDrawList* dl, PaintCapture& c, const CaptureKey& key) {
  if (!c.valid || !(c.key == key)) return false;
  const int vertices = int(c.vertices.size() / sizeof(ImDrawVert)), indices = int(c.indices.size());
  // A painting that produced nothing, for example one fully clipped, is a valid capture: it is
  // repeated by adding nothing.
  if (vertices == 0 || indices == 0) return true;
  dl->PrimReserve(indices, vertices);
  // Read after PrimReserve, which may start a new vertex offset and set this index back to 0.
  const unsigned int first = dl->_VtxCurrentIdx;
  std::memcpy(dl->_VtxWritePtr, c.vertices.data(), c.vertices.size());
  // In a steady frame the vertices land where they did: the indices hold.
  const ImDrawIdx shift = ImDrawIdx(first - c.first_index);
  if (shift != 0) {
    // Counted from where they now land, so that the frames after copy them as they are.
    for (unsigned short& index : c.indices) index = ImDrawIdx(index + shift);
    c.first_index = first;
  }
  std::memcpy(dl->_IdxWritePtr, c.indices.data(), c.indices.size() * sizeof(ImDrawIdx));
  // PrimReserve only makes room. The write positions and the vertex index have to be moved on
  // here, or the next painting would overwrite this one.
  dl->_VtxWritePtr += vertices;
  dl->_IdxWritePtr += indices;
  dl->_VtxCurrentIdx += unsigned(vertices);
  return true;
}

// Notes the ends of the buffers before a painting, so that keep_capture can find what the painting
// added to the same list.
CaptureMark capture_mark(const ImDrawList* dl, const CaptureKey& key) {
  return {dl->VtxBuffer.Size, dl->IdxBuffer.Size, dl->CmdBuffer.Size, dl->_VtxCurrentIdx, key};
}

void keep_capture(const ImDrawList* dl, const CaptureMark& mark, PaintCapture& c) {
  // A painting that opened a draw command (another clip rectangle, texture or
  // vertex offset) is not a run of vertices to copy.
  c.valid = dl->CmdBuffer.Size == mark.commands && dl->_VtxCurrentIdx >= mark.first_index &&
            dl->VtxBuffer.Size - mark.vertices == int(dl->_VtxCurrentIdx - mark.first_index);
  // The old vertices and indices may stay in place, as repaint_capture looks at `valid` first.
  if (!c.valid) return;
  c.key = mark.key;
  // Vertices are kept as raw bytes, which is why repaint_capture divides their size by
  // sizeof(ImDrawVert).
  const auto* v = reinterpret_cast<const unsigned char*>(dl->VtxBuffer.Data + mark.vertices);
  c.vertices.assign(v, v + std::size_t(dl->VtxBuffer.Size - mark.vertices) * sizeof(ImDrawVert));
  c.indices.assign(dl->IdxBuffer.Data + mark.indices, dl->IdxBuffer.Data + dl->IdxBuffer.Size);
  // The stored indices count from this start, so repaint_capture needs it to move them.
  c.first_index = mark.first_index;
}

namespace {

// The section the user has just opened, brought into view once it is laid out:
// the frame after the click finds its header (top), the next header of the
// same window its end; a last section, without a next header, is brought up
// to its header the frame after.
struct SectionReveal {
  ImGuiID header = 0;
  ImGuiWindow* window = nullptr;
  float top = 0;  // the header's top, in window content coordinates
  // False from the click until the header is met again in the next frame, true while the end of
  // the section is being looked for.
  bool measuring = false;
};
SectionReveal g_reveal;

// Scrolls no further than needed. With 100 to 400 visible, a section from 350 to 500 moves the
// scroll to 200. One from 350 to 900 would need 600, which would push its header out, so the
// scroll stops at 350.
void scroll_section_into_view(ImGuiWindow* window, float top, float bottom) {
  const float visible_top = window->Scroll.y;
  const float visible_bottom = visible_top + window->InnerRect.GetHeight();
  float scroll = window->Scroll.y;
  if (bottom > visible_bottom) scroll += bottom - visible_bottom;
  if (top < scroll) scroll = top;  // the header stays in view before the rows
  if (scroll != window->Scroll.y) ImGui::SetScrollY(window, scroll);
}

// Called at each header before it is drawn: ends the measure of the section
// opened in this window.
void reveal_before_header(ImGuiID header) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Headers in other windows say nothing about where this section ends, and the section's own
  // header is dealt with in collapsible_header.
  if (!g_reveal.measuring || g_reveal.window != window || g_reveal.header == header) return;
  // Turns the cursor's screen position into content coordinates, the same ones `top` is kept in,
  // so a scroll between the two measurements does no harm.
  const float bottom = window->DC.CursorPos.y - window->Pos.y + window->Scroll.y;
  scroll_section_into_view(window, g_reveal.top, bottom);
  g_reveal = {};
}

}  // namespace

// Flips `open` on a click and returns it, so the caller lays out the rows only while it is true.
// The reveal takes several calls: the click stores the header, the next frame measures its top,
// and the following header, or this one a frame later, does the scrolling.
bool collapsible_header(const Palette& p, std::string_view title, bool& open) {
  const float w = ImGui::GetContentRegionAvail().x;
  const std::string id = id_label("", "header" + std::string(title));
  const ImGuiID header = ImGui::GetID(id.c_str());
  // Must run before this header is submitted, while the cursor still stands at the end of the
  // section above.
  reveal_before_header(header);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Read before sensing_item moves the cursor below the header.
  const float top = window->DC.CursorPos.y - window->Pos.y + window->Scroll.y;
  if (g_reveal.measuring && g_reveal.header == header) {
    // A frame has passed without a next header: the section is the last one.
    scroll_section_into_view(window, g_reveal.top, window->ContentSize.y);
    g_reveal = {};
  }
  bool clicked = sensing_item(id, w, kWidgetRowHeight);
  if (clicked) open = !open;
  // A new click replaces a reveal still under way. Closing a section starts none.
  if (clicked && open) g_reveal = {header, window, top, false};
  else if (!clicked && g_reveal.header == header && !g_reveal.measuring && open) {
    g_reveal.window = window;
    g_reveal.top = top;
    g_reveal.measuring = true;
  }
  Response r = item_response(WidgetRole::CollapsingHeader, title, clicked, open);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const Rect b = r.rect;
  const float mid = (b.min.y + b.max.y) / 2;
  dl->AddRectFilled(iv(b.min), iv(b.max), packed(r.hovered ? p.hover : p.raised));
  dl->AddRectFilled(ImVec2(b.min.x, b.max.y - 1), ImVec2(b.max.x, b.max.y), packed(p.hairline));
  draw_icon(dl, {{b.min.x + 6, mid - 6}, {b.min.x + 18, mid + 6}},
            open ? IconKind::ChevronDown : IconKind::ChevronRight, p.text_muted);
  const FontId font = semibold(12.5f);
  const Point2 ts = text_size(font, title);
  paint_text(dl, font, {b.min.x + 24, mid - ts.y / 2}, p.text, title);
  return open;
}

// Paints the label cut at the column's width so that it cannot run into the field beside it, while
// the record gets the whole text. It draws straight to the list, as paint_text would add a second
// entry.
Response form_row_label(float label_width, std::string_view label_text, const Palette& p) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = std::max(label_width, 1.0f);
  ImGui::Dummy(ImVec2(width, kMinInteractHeight));
  Response r;
  r.hovered = ImGui::IsItemHovered();
  r.rect = rect_from_size({at.x, at.y}, width, kMinInteractHeight);
  const FontId font = proportional(kBodyTextSize);
  const Point2 ts = text_size(font, label_text);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(at, ImVec2(at.x + width, at.y + kMinInteractHeight), true);
  dl->AddText(interface_font(font), font.size, ImVec2(at.x, at.y + (kMinInteractHeight - ts.y) / 2),
              packed(p.text_muted), label_text.data(), label_text.data() + label_text.size());
  dl->PopClipRect();
  RecordedWidget w;
  w.role = WidgetRole::Label;
  w.label = std::string(label_text);
  w.rect = r.rect;
  w.hovered = r.hovered;
  r.record = record_widget(std::move(w));
  return r;
}

// Keeps the cursor on the line for the field that follows. The returned index is meant for that
// field's labelled_by.
int form_row(const Palette& p, std::string_view label_text, float label_width) {
  const int index = form_row_label(label_width, label_text, p).record;
  ImGui::SameLine();
  return index;
}

Response number_field(std::string_view id, std::string_view label_text, double& value, float width,
                      const NumberStyle& style) {
  FontScope f(proportional(kBodyTextSize));
  ImGui::SetNextItemWidth(width);
  const double before = value;
  const bool bounded = style.min || style.max;
  // A missing bound is passed as null, which leaves that side open. With either bound set,
  // AlwaysClamp also holds typed values to it and not only dragged ones.
  ImGui::DragScalar(id_label("", id).c_str(), ImGuiDataType_Double, &value, style.speed,
                    style.min ? &*style.min : nullptr, style.max ? &*style.max : nullptr, style.format.c_str(),
                    bounded ? ImGuiSliderFlags_AlwaysClamp : ImGuiSliderFlags_None);
  Response r = item_response(WidgetRole::TextField, label_text, false);
  // Compared with the value before the call, so dragging and typing are both covered, and an edit
  // that ends on the same number is no change.
  r.changed = value != before;
  if (RecordedWidget* w = recorded_widget(r.record)) {
    w->typing = true;
    char shown[64];
    // Formats the value as the field shows it, so the record holds the displayed text and not the
    // full precision.
    ImGui::DataTypeFormatString(shown, sizeof shown, ImGuiDataType_Double, &value, style.format.c_str());
    w->value = shown;
  }
  return r;
}

Response slider_field(std::string_view id, std::string_view label_text, float& value, float min, float max,
                      float width, bool logarithmic) {
  ImGui::SetNextItemWidth(width);
  const float before = value;
  const ImGuiSliderFlags flags = logarithmic ? ImGuiSliderFlags_Logarithmic | ImGuiSliderFlags_AlwaysClamp : 0;
  // The empty format keeps ImGui from writing the number on the slider. Its entry is not marked as
  // typing, so field_has_keyboard does not count a focused slider.
  ImGui::SliderFloat(id_label("", id).c_str(), &value, min, max, "", flags);
  Response r = item_response(WidgetRole::TextField, label_text, false);
  r.changed = value != before;
  return r;
}

Response text_field(const Palette& p, std::string_view id, std::string_view label_text, std::string& text,
                    std::string_view hint, FontId font, float width, std::optional<Rgba> colour) {
  FontScope f(font);
  TextColourScope c(colour.value_or(p.text_strong));
  // ImGui draws the hint of an empty field in the disabled text colour.
  ImGui::PushStyleColor(ImGuiCol_TextDisabled, packed(p.text_muted));
  // A negative width asks for the rest of the line; ImGui takes -FLT_MIN as up to the right edge.
  ImGui::SetNextItemWidth(width < 0 ? -FLT_MIN : width);
  const bool changed =
      ImGui::InputTextWithHint(id_label("", id).c_str(), std::string(hint).c_str(), &text);
  ImGui::PopStyleColor();
  Response r = item_response(WidgetRole::TextField, label_text, false);
  r.changed = changed;
  if (RecordedWidget* w = recorded_widget(r.record)) w->typing = true;
  return r;
}

// ImGui's text input puts back the text from before the edit when Escape reaches it. Ending the
// edit first keeps what was typed, so this must be called before the field is drawn, with the same
// id and in the same ID scope.
void escape_keeps_typed_text(std::string_view id) {
  const ImGuiID item = ImGui::GetID(id_label("", id).c_str());
  if (ImGui::GetActiveID() != item || !ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return;
  ImGui::ClearActiveID();
  // The focus leaves the field too, as Escape does on a field no longer being
  // typed into: the keys go back to the canvas at once.
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.NavWindow && g.NavId == item) ImGui::SetNavID(0, g.NavLayer, 0, ImRect());
}

// Asks from the surest sign to the weakest: ImGui wants text, a text input is active, or the focus
// rests on a field whose typing has ended.
bool field_has_keyboard() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.IO.WantTextInput) return true;
  if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) return true;
  if (g.NavId == 0 || g.NavWindow == nullptr) return false;
  // The focus on a field whose typing ended (Enter): the last field typed in,
  // or a field of the kit in the record of this frame or the last.
  if (g.NavId == g.InputTextState.ID) return true;
  auto focused_field = [&](const std::vector<RecordedWidget>& record) {
    return std::any_of(record.begin(), record.end(),
                       [&](const RecordedWidget& w) { return w.typing && w.id == g.NavId; });
  };
  // This frame's record holds only what was drawn so far. A field that comes later in the frame is
  // found in the last frame's record.
  return focused_field(widget_record()) || focused_field(last_widget_record());
}

Response check_box(const Palette& p, std::string_view label_text, bool& value, float size) {
  FontScope f(proportional(size));
  TextColourScope c(p.text);
  // Where the window wraps its text, a label too long for the line wraps
  // with it beside the box (and toggles it too), instead of running past
  // the window's edge.
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float wrap = window->DC.TextWrapPos;
  // ImGui's wrap position is negative for no wrapping, 0 for the window's right edge and positive
  // for a fixed x in the window.
  if (wrap >= 0) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float wrap_x = wrap > 0 ? wrap : ImGui::GetContentRegionMax().x;
    const std::string text(label_text);
    // Box, gap and text on one line. With a box of 24, a gap of 4 and a text of 180, a cursor at 8
    // needs 216, which passes a wrap position of 200.
    const float needed = ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize(text.c_str()).x;
    if (ImGui::GetCursorPosX() + needed > wrap_x) {
      bool clicked = ImGui::Checkbox(("##" + text).c_str(), &value);
      // Taken before the text is submitted, so the response and its entry describe the box.
      Response r = item_response(WidgetRole::CheckBox, text, clicked, value);
      ImGui::SameLine(0, style.ItemInnerSpacing.x);
      ImGui::TextUnformatted(text.c_str());
      const ImRect text_box(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      const ImGuiID text_id = ImGui::GetID(("##text" + text).c_str());
      bool hovered = false, held = false;
      // The text has no id and cannot be pressed, so its rectangle is added a second time under an
      // id of its own. No ItemSize goes with it, as the text has already taken its place in the
      // layout.
      if (ImGui::ItemAdd(text_box, text_id) && ImGui::ButtonBehavior(text_box, text_id, &hovered, &held)) {
        value = !value;
        r.clicked = true;
      }
      r.changed = r.clicked;
      return r;
    }
  }
  const bool clicked = ImGui::Checkbox(id_label(label_text).c_str(), &value);
  Response r = item_response(WidgetRole::CheckBox, label_text, clicked, value);
  r.changed = clicked;
  return r;
}

Response labelled_text_field(const Palette& p, std::string_view label_text, std::string& text) {
  // The label is recorded before the field, and its index then ties the field's entry to it.
  int label_index = form_row(p, label_text, 56);
  ImGui::SetNextItemWidth(-FLT_MIN);
  FontScope f(proportional(kBodyTextSize));
  bool changed = ImGui::InputText(id_label("", "field" + std::string(label_text)).c_str(), &text);
  Response r = item_response(WidgetRole::TextField, label_text, false);
  r.changed = changed;
  if (RecordedWidget* w = recorded_widget(r.record)) {
    w->labelled_by = label_index;
    w->typing = true;
  }
  return r;
}

// Takes the place of a box, paints its ground and border, and hands back a painter for the
// content. It makes no entry in the record, and the box has no id, so it can be hovered but not
// focused.
std::pair<Response, Painter> framed_box(const Palette& p, float width, float height) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImRect bb(at, ImVec2(at.x + width, at.y + height));
  ImGui::ItemSize(bb);
  ImGui::ItemAdd(bb, 0);
  Response r;
  r.rect = rect_of(bb.Min, bb.Max);
  r.hovered = ImGui::IsItemHovered();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(bb.Min, bb.Max, packed(p.paper), 3.0f);
  // Half a point inwards, so that the one-point line lies inside the box.
  dl->AddRect(ImVec2(bb.Min.x + 0.5f, bb.Min.y + 0.5f), ImVec2(bb.Max.x - 0.5f, bb.Max.y - 0.5f), packed(p.border),
              3.0f, 0, 1.0f);
  const ImVec2 cmin = dl->GetClipRectMin(), cmax = dl->GetClipRectMax();
  // The part of the box that can be seen: a box from 10 to 110 in an area ending at 80 gives 10 to
  // 80.
  Rect clip{{std::max(bb.Min.x, cmin.x), std::max(bb.Min.y, cmin.y)},
            {std::min(bb.Max.x, cmax.x), std::min(bb.Max.y, cmax.y)}};
  return {r, Painter{dl, clip}};
}

void toolbar_divider(const Palette& p) {
  // Asked before anything is submitted, because on a new row the divider must leave neither a line
  // nor a gap.
  if (bar_divider_wraps()) return;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(1, 18));
  ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + 1, at.y + 18), packed(p.border));
}

void colour_swatch(const Painter& painter, Rect rect, std::optional<Rgba> colour, const Palette& p) {
  ImDrawList* dl = painter.list;
  if (!dl) return;
  if (colour) {
    dl->AddRectFilled(iv(rect.min), iv(rect.max), packed(*colour), 2.0f);
    return;
  }
  // No colour is shown as paper with the upper left half filled in the strong text colour, so it
  // cannot be taken for a plain swatch.
  dl->AddRectFilled(iv(rect.min), iv(rect.max), packed(p.paper), 2.0f);
  dl->AddTriangleFilled(iv(rect.min), ImVec2(rect.max.x, rect.min.y), ImVec2(rect.min.x, rect.max.y),
                        packed(p.text_strong));
  dl->AddRect(ImVec2(rect.min.x + 0.5f, rect.min.y + 0.5f), ImVec2(rect.max.x - 0.5f, rect.max.y - 0.5f),
              packed(p.dim_line), 2.0f, 0, 1.0f);
}

// The width ImGui's combo needs to show the text whole: the text, the padding on both sides and
// the arrow, which is as wide as a frame is high. It measures in the current font, so push the
// combo's font first.
float combo_width_for(std::string_view text, float min_width, float max_width) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float needed = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x + 2 * style.FramePadding.x +
                       ImGui::GetFrameHeight();
  // std::clamp needs its lower bound not above the upper one. With a minimum of 120 and a maximum
  // of 80, the result is 120.
  return std::clamp(std::ceil(needed), min_width, std::max(min_width, max_width));
}

// Has to follow the combo directly, as it reads the last item. The chosen text becomes label and
// value, and the combo's name goes into the tooltip.
void record_combo(std::string_view name, std::string_view shown) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  const float room = b.x - a.x - 2 * ImGui::GetStyle().FramePadding.x - ImGui::GetFrameHeight();
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = std::string(shown);
  w.value = std::string(shown);
  w.tooltip = std::string(name);
  w.rect = {{a.x, a.y}, {b.x, b.y}};
  w.id = ImGui::GetItemID();
  // The room is the reverse of the sum in combo_width_for; the half point keeps rounding from
  // reporting a cut.
  w.cut = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size()).x > room + 0.5f;
  record_widget(std::move(w));
}

bool begin_fitted_combo(const char* id, std::string_view name, std::string_view shown, float min_width,
                        float max_width) {
  ImGui::SetNextItemWidth(combo_width_for(shown, min_width, max_width));
  const std::string text(shown);
  const bool open = ImGui::BeginCombo(id, text.c_str());
  // With the list open the last item is no longer the combo's box, so it cannot be recorded from
  // here. The caller fills the list and ends it with EndCombo.
  if (open) return true;
  record_combo(name, shown);
  // The last entry is the one record_combo has just added, so this shows the whole text only where
  // the box cuts it.
  if (ImGui::IsItemHovered() && !widget_record().empty() && widget_record().back().cut)
    ImGui::SetTooltip("%s", text.c_str());
  return false;
}

// Does what show_tooltip does, but wraps the text and returns the response, so it can be put
// around a call that makes a control.
Response with_hover_text(Response response, std::string_view text) {
  if (text.empty()) return response;
  if (RecordedWidget* w = recorded_widget(response.record)) w->tooltip.assign(text);
  if (!response.hovered) {
    if (!response.focused) return response;
    ImGui::SetNextWindowPos(ImVec2(response.rect.min.x, response.rect.max.y + 4));
  }
  // Long hover texts wrap at about thirty ems.
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
  return response;
}

// Names a control that has no text of its own, such as an icon: the description becomes both its
// recorded label and its tooltip. An empty description clears the label and shows nothing.
Response describe_response(Response response, std::optional<bool> selected, std::string_view description) {
  if (RecordedWidget* w = recorded_widget(response.record)) {
    w->role = WidgetRole::Button;
    w->enabled = response.enabled;
    w->label.assign(description);
    w->selected = selected;
  }
  show_tooltip(response, description);
  return response;
}

}  // namespace quillora::ui
