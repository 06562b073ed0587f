/*
 * Lays out and draws the window's top row once per frame, from left to right, at absolute
 * positions held in a running x. The view tabs are planned before the document tabs are drawn,
 * because the documents share whatever width the plan leaves. Document labels are first made
 * distinct, then shortened to that share. Clicks on document tabs and choices in the new-document
 * menu are noted while drawing and carried out afterwards, before the view tabs read the active
 * document's view. The menu strip takes its width from the previous frame, through ImGui's window
 * storage.
 */
#include "app/ui/main_frame.h"
#include "app/shell/lang_text.h"
#include "app/ui/placement.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/opening.h"
#include "app/shell/touch.h"
#include "app/ui/frame/view_table.h"
#include "app/ui/menus.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "app/shell/font_facts.h"
#include "core/unicode/unicode.h"

namespace quillora::ui {
namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";
constexpr const char* kFrameNbsp = "\xC2\xA0";
constexpr float kRowHeight = 50;
constexpr float kViewTabHeight = 24;
constexpr float kDocumentTabFont = 12.5f;
// Stands in for the menu strip's width until a first frame has measured it.
constexpr float kDefaultMenuWidth = 330;

ImVec2 iv(Point2 p) { return ImVec2(p.x, p.y); }
Rect item_rect() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

// Describes the item ImGui submitted last, so it has to follow that item directly, before another
// one takes its place. An empty `selected` means the control has no on or off state.
void record_control(std::string label, std::optional<bool> selected) {
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = std::move(label);
  w.selected = selected;
  w.rect = item_rect();
  w.id = ImGui::GetItemID();
  w.hovered = ImGui::IsItemHovered();
  w.focused = ImGui::IsItemFocused();
  record_widget(std::move(w));
}

void pointing_hand() {
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

void tooltip(std::string_view text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(text).c_str());
}

// Cuts at every single space: two spaces in a row leave an empty word between them, and an empty
// text gives one empty word. The result thus has at least one element, which lets
// split_at_separator call front() without a check, and joining with single spaces restores the
// text.
std::vector<std::string> split_words(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    const size_t sp = s.find(' ', i);
    out.emplace_back(s.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i));
    if (sp == std::string_view::npos) break;
    i = sp + 1;
  }
  return out;
}

std::string trim_end(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): the three bytes of kEllipsis
// count as 1.
size_t char_count(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

// Pops bytes up to and including a lead byte, so that a character of several bytes goes whole and
// the text stays valid UTF-8.
void drop_last_char(std::string& s) {
  while (!s.empty()) {
    const bool lead = (uint8_t(s.back()) & 0xC0) != 0x80;
    s.pop_back();
    if (lead) break;
  }
}

float label_width(FontId font, std::string_view text) { return text_size(font, text).x; }

struct Row {
  float left, top, right, bottom;
};

// Draws the menu bar in a child area of the remembered width; gives the width
// the menus used.
float menu_bar_area(AppState& s, float x, const Row& row, float remembered) {
  const float bar_h = ImGui::GetFrameHeight();
  ImGui::SetCursorScreenPos(ImVec2(x, row.top + (kRowHeight - bar_h) / 2));
  // Colour 0 is fully transparent: the row's own background shows behind the menus.
  ImGui::PushStyleColor(ImGuiCol_MenuBarBg, 0);
  // ImGui clips a menu bar short of its window's edge by the rounding (or the
  // border): the strip takes that much more, so that the last menu's highlight
  // shows whole; it reaches into the gap that follows, not the next item.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float edge = std::max(style.ChildRounding, style.ChildBorderSize);
  ImGui::BeginChild("menus", ImVec2(remembered + edge, bar_h), false,
                    ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground);
  float used = 0;
  if (ImGui::BeginMenuBar()) {
    // The width is how far the menus move the cursor, not the size of the child area, so a strip
    // that was too narrow still reports what it needs.
    const float start = ImGui::GetCursorPosX();
    MenuCtx ctx;
    menu_bar(s, ctx);
    used = ImGui::GetCursorPosX() - start;
    ImGui::EndMenuBar();
  }
  ImGui::EndChild();
  ImGui::PopStyleColor();
  return used;
}

}  // namespace

// Sorts pointers, leaving the view table itself in its own order. The items borrow the table's
// text as C strings, so that text has to end in a null and outlive them.
std::vector<ViewItem> view_tab_items(bool has_cross) {
  std::vector<const ViewEntry*> shown;
  for (const ViewEntry& e : view_table())
    if (has_cross || !e.needs_cross_sources) shown.push_back(&e);
  std::sort(shown.begin(), shown.end(),
            [](const ViewEntry* a, const ViewEntry* b) { return a->tab_place < b->tab_place; });
  std::vector<ViewItem> v;
  for (const ViewEntry* e : shown) v.push_back({e->tab.fr.data(), e->view, e->tab.en.data()});
  return v;
}

std::vector<float> view_tab_widths(const std::vector<ViewItem>& items, Lang lang, FontId font, float margin) {
  std::vector<float> w;
  for (const auto& i : items) w.push_back(label_width(font, tr(lang, i.fr, i.en)) + 2 * margin);
  return w;
}

// Tries full widths, then compact ones, then moves tabs into the "…" menu. With five tabs of 60
// (compact 40), two documents and an ellipsis of 30, the full tabs need 300 + 8 + 10 = 318 and the
// documents 174. At 500 available, full tabs fit; at 400 the compact ones do, needing 218; at 390
// they miss by 2, and four tabs plus "…" take 208.
ViewTabPlan plan_view_tabs(const std::vector<float>& widths, const std::vector<float>& compact_widths,
                           size_t n, float available, float ellipsis) {
  ViewTabPlan plan;
  const std::vector<float>* w = &widths;
  size_t u = w->size();
  // The tabs stand 2 apart, hence one gap fewer than tabs, plus 10 for the bar's end.
  auto needed = [&](size_t count) {
    float sum = 0;
    for (size_t i = 0; i < count; ++i) sum += (*w)[i];
    return sum + (count > 0 ? float(count - 1) * 2 : 0) + 10;
  };
  float big_w = needed(u);
  // The least the document side is given: 60 a tab, counting one tab even when there is no
  // document, and the new-document button's 30. The terms after the first come back in
  // main_frame's budget and have to stay equal to it.
  const float d = float(std::max<size_t>(n, 1)) * 60 + 30 + 16 + float(n + 2) * 2;
  if (d > available - big_w) {
    plan.compact = true;
    w = &compact_widths;
    big_w = needed(u);
  }
  // Three tabs stay visible however little room there is, so the planned width may exceed what is
  // available; main_frame then keeps the tabs from starting over the document side.
  if (u >= 4) {
    while (d > available - big_w && u > 3) {
      --u;
      float sum = 0;
      for (size_t i = 0; i < u; ++i) sum += (*w)[i];
      // Here each visible tab has a gap after it, as the "…" button follows the last one.
      big_w = 10 + sum + float(u) * 2 + ellipsis;
    }
  }
  plan.visible = u;
  plan.width = big_w;
  return plan;
}

std::optional<View> view_menu(const std::vector<ViewItem>& items, View current, Lang lang) {
  std::optional<View> chosen;
  for (const auto& i : items) {
    const char* label = tr(lang, i.fr, i.en);
    if (selectable_button(i.view == current, label).clicked) {
      chosen = i.view;
      ImGui::CloseCurrentPopup();
    }
  }
  return chosen;
}

// Reports what was picked and changes nothing itself; main_frame acts on the requests once the
// popup has ended.
DocumentMenuRequests document_menu(Lang lang, const std::vector<std::string>& recent) {
  DocumentMenuRequests r;
  ImGui::Dummy(ImVec2(220, 0));
  if (ImGui::MenuItem(tr(lang, "Nouvelle fonte", "New font"), "Ctrl+N")) r.new_font = true;
  record_control(tr(lang, "Nouvelle fonte", "New font"), std::nullopt);
  if (ImGui::MenuItem(tr(lang, "Ouvrir…", "Open…"), "Ctrl+O")) r.open = true;
  record_control(tr(lang, "Ouvrir…", "Open…"), std::nullopt);
  if (!recent.empty()) {
    ImGui::Dummy(ImVec2(0, 2));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0, 2));
    for (size_t i = 0; i < recent.size() && i < 6; ++i) {
      const std::filesystem::path p(recent[i]);
      // A path with no file name, such as one ending in a slash, is shown whole instead of as an
      // empty entry.
      const std::string name = p.has_filename() ? p.filename().string() : p.string();
      const std::string label = unicode::utf32_to_utf8(unicode::utf8_to_utf32(name));  // lossy text
      // Two recent files may share a name, so the index keeps their ImGui ids apart.
      ImGui::PushID(int(i));
      // The request carries the path as stored; the lossy text serves for display alone.
      if (ImGui::MenuItem(label.c_str())) r.recent = p;
      record_control(label, std::nullopt);
      tooltip(unicode::utf32_to_utf8(unicode::utf8_to_utf32(p.string())));
      ImGui::PopID();
    }
  }
  return r;
}

// A view chosen by its tab. The Edit view chosen with no glyph open opens the
// glyphs the Font view has selected, as a double-click would.
void choose_view(AppState& s, View view) {
  // The test needs the view being left, so it comes before the assignment below, which also makes
  // the requested view the final one whatever opening the glyphs does to it.
  if (view == View::Edit && doc(s).view == View::Font && doc(s).font && doc(s).editor.tabs.empty() && !doc(s).font_view.selection.empty())
    open_glyphs_in_editor(s, std::vector<std::size_t>(doc(s).font_view.selection.begin(), doc(s).font_view.selection.end()));
  doc(s).view = view;
}

std::vector<DocumentEntry> document_entries(const AppState& s) {
  // Each tab reads as its font's family; where two tabs would read the same,
  // a tab adds what tells it apart, in turn: its master (a font of one), its
  // file's name, then that name in its folder.
  struct Raw {
    std::string label, master, file, folder;
    bool modified;
  };
  auto trimmed = [](std::string_view t) {
    const std::size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == std::string_view::npos ? std::string() : std::string(t.substr(a, b - a + 1));
  };
  std::vector<Raw> raw;
  for (const Document& d : s.documents) {
    Raw r;
    r.modified = d.modified;
    // A document without a path of its own is named after the file it was read from, if there is
    // one.
    const std::optional<std::filesystem::path>& file = d.path ? d.path : d.read_from;
    if (file) {
      r.file = lossy_text(file->filename().string());
      r.folder = lossy_text(file->parent_path().filename().string());
    }
    if (d.font) {
      r.label = font_family(*d.font);
      r.master = trimmed(only_master_name(*d.font));
    }
    // A family that is empty or made of spaces gives way to the file's name.
    if (trimmed(r.label).empty()) r.label = r.file;
    raw.push_back(std::move(r));
  }
  // One step of telling apart: each tab that reads as another and differs
  // from it in `part` adds the part to its label.
  auto tell_apart = [&](std::string Raw::*part, auto&& added) {
    // The choices are made for all tabs before a label changes; otherwise the first tab to gain
    // its part would no longer match the second, which would then stay as it was. Two "Foo" tabs
    // with masters "Bold" and "Light" become "Foo Bold" and "Foo Light"; if one has no master, it
    // stays "Foo" and the other alone changes.
    std::vector<bool> adds(raw.size(), false);
    for (std::size_t i = 0; i < raw.size(); ++i)
      for (std::size_t j = 0; j < raw.size() && !adds[i]; ++j)
        adds[i] = j != i && raw[j].label == raw[i].label && !(raw[i].*part).empty() && raw[j].*part != raw[i].*part;
    for (std::size_t i = 0; i < raw.size(); ++i)
      if (adds[i]) raw[i].label += added(raw[i]);
  };
  // The order matters, since each step compares the labels the one before has left: tabs already
  // told apart by master gain no file name. Two "Foo" tabs from x/a.glyphs and y/a.glyphs, with no
  // masters, pass the first two steps unchanged and end as "Foo · x/a.glyphs" and "Foo ·
  // y/a.glyphs".
  tell_apart(&Raw::master, [](const Raw& r) { return " " + r.master; });
  tell_apart(&Raw::file, [](const Raw& r) { return " \xC2\xB7 " + r.file; });
  tell_apart(&Raw::folder, [](const Raw& r) { return " \xC2\xB7 " + r.folder + "/" + r.file; });
  std::vector<DocumentEntry> out;
  // The entries keep the order of s.documents, as main_frame uses their index as the document's
  // slot.
  for (Raw& r : raw) out.push_back({std::move(r.label), r.modified});
  return out;
}

// Compares with the labels that begin with the same word. "Foo Sans Bold" beside "Foo Sans Light"
// gives "Bold"; beside "Bar Sans" alone it stays whole.
std::string split_at_separator(std::string_view label, const std::vector<std::string>& all) {
  const auto words = split_words(label);
  std::vector<std::vector<std::string>> others;
  for (const auto& other : all) {
    // This passes over the label itself and also other tabs with the very same text, which would
    // otherwise strip it down to its last word.
    if (other == label) continue;
    auto w = split_words(other);
    if (w.front() == words.front()) others.push_back(std::move(w));
  }
  if (others.empty()) return std::string(label);
  size_t smallest = SIZE_MAX;
  for (const auto& o : others) smallest = std::min(smallest, o.size());
  // If one of the others is the first word alone, nothing is cut: beside "Foo", "Foo Bold" stays
  // whole.
  if (smallest < 2) return std::string(label);
  const size_t limit = std::min(words.size(), smallest);
  if (limit == 1) return std::string(label);
  size_t k = 0;
  // Stopping one short of the limit leaves at least one word to show, and keeps o[k] within the
  // shortest of the others.
  while (k < limit - 1 &&
         std::all_of(others.begin(), others.end(), [&](const auto& o) { return o[k] == words[k]; }))
    ++k;
  std::string out;
  for (size_t i = k; i < words.size(); ++i) {
    if (i > k) out += ' ';
    out += words[i];
  }
  return out;
}

// Goes from the mildest cut to the hardest and returns at the first that fits. If none does, the
// last cut comes back too wide rather than empty.
std::string fit_document_label(std::string_view name_in, bool modified, float budget, FontId font,
                               const std::vector<std::string>& all) {
  const std::string mark = modified ? " \xE2\x80\xA2" : "";
  // The 44 is what main_frame adds to the text for the tab's width: 14 before it and 30 after it,
  // where the close button sits. The two places have to agree.
  auto fits = [&](const std::string& text) { return label_width(font, text) + 44 <= budget; };
  if (fits(std::string(name_in) + mark)) return std::string(name_in) + mark;
  // Cut a character at a time from its end, "…" in their place.
  auto cut_end = [&](std::string name) {
    std::string text = name + mark;
    // `name` keeps its trailing spaces while `text` drops them, so "Foo Bar" cut by three
    // characters reads "Foo…" and not "Foo …". One character is left at the least, and the
    // modified mark is kept throughout.
    while (char_count(name) >= 2 && !fits(text)) {
      drop_last_char(name);
      text = trim_end(name) + kEllipsis + mark;
    }
    return text;
  };
  const std::string name = split_at_separator(name_in, all);
  if (fits(name + mark)) return name + mark;
  // Still too long: the characters it shares at its start with the tab it is
  // most like go too ("…-copy.glyphs" beside "….glyphs"), so that what tells
  // the two apart is what shows, unless too little of the rest would show.
  std::size_t shared = 0;
  for (const std::string& other : all) {
    if (other == name_in) continue;
    const std::string rest = split_at_separator(other, all);
    // The comparison goes byte by byte, then steps back to the start of a character: "é" (C3 A9)
    // and "è" (C3 A8) share one byte, which counts as nothing shared, so that substr below can't
    // split a character.
    std::size_t n = 0;
    while (n < name.size() && n < rest.size() && name[n] == rest[n]) ++n;
    while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    shared = std::max(shared, n);
  }
  // A shared start of one byte isn't worth an ellipsis, and a name that is wholly the start of
  // another would have nothing left to show.
  if (shared >= 2 && shared < name.size()) {
    const std::string rest = kEllipsis + name.substr(shared);
    const std::string text = cut_end(rest);
    // Accepted when the rest fits uncut, or when four characters remain besides the mark, ellipses
    // included: "…co…" just passes, "…c…" falls back to cutting the name from its end.
    if (text == rest + mark || char_count(text) - char_count(mark) >= 4) return text;
  }
  return cut_end(name);
}

// Has to run inside an ImGui window, whose cursor gives the row's origin. Each section sets its
// own screen position, and moves x on by the width it takes, so a new section needs both.
void main_frame(AppState& s) {
  const Palette& p = s.palette;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float avail_total = ImGui::GetContentRegionAvail().x;
  const Row row{origin.x, origin.y, origin.x + avail_total, origin.y + kRowHeight};
  const float g = avail_total < 1250 ? 12 : 26;
  float x = row.left + g;

  // Wordmark.
  ImGui::SetCursorScreenPos(ImVec2(x, row.top));
  ImGui::InvisibleButton("wordmark", ImVec2(110.027176f, kRowHeight), ImGuiButtonFlags_None);
  {
    const FontId wf = semibold(20);
    const Point2 ts = text_size(wf, "Quillora");
    paint_text(dl, wf, {x, row.top + (kRowHeight - ts.y) / 2}, p.text_strong, "Quillora");
  }
  x += 110.027176f + 0.6f * g;
  // Half a point past a whole number centres the line on one pixel column, which keeps it sharp.
  dl->AddLine(ImVec2(std::floor(x) + 0.5f, row.top + 14), ImVec2(std::floor(x) + 0.5f, row.bottom - 14),
              packed(p.metric_line), 1.0f);
  x += g;

  // Menu bar, at the width it used in the last frame.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID width_key = ImGui::GetID("menu-width");
  // -1 tells "not stored yet" from a stored width.
  const float stored = storage->GetFloat(width_key, -1.0f);
  const float remembered = stored < 0 ? kDefaultMenuWidth : stored;
  const float used = menu_bar_area(s, x, row, remembered);
  // The half-point tolerance stops tiny differences from asking for repaints without end. In a
  // first frame where the menus use 400, the strip is 330 wide, 400 is stored, and the repaint
  // draws it at 400.
  if (stored < 0 || std::fabs(used - remembered) > 0.5f) {
    storage->SetFloat(width_key, used);
    request_repaint_from_any_thread();
  }
  // Moves by the width the strip was given, not the one just measured, so the rest of this frame
  // agrees with what has been drawn.
  x += remembered + g;

  // View tab measures.
  const auto items = view_tab_items(doc(s).font && has_cross_sources(*doc(s).font));
  const FontId tab_font = proportional(kBodyTextSize);
  const float pad = ImGui::GetStyle().FramePadding.x;
  const auto widths = view_tab_widths(items, s.lang, tab_font, pad);
  const auto compact = view_tab_widths(items, s.lang, tab_font, 3);
  // The extra 8 is spacing and not part of the button, which is drawn at `ellipsis - 8`.
  const float ellipsis = label_width(tab_font, kEllipsis) + 2 * pad + 8;
  const float available = row.right - x;
  const size_t n = s.documents.size();
  const ViewTabPlan plan = plan_view_tabs(widths, compact, n, available, ellipsis);
  const float tab_pad = plan.compact ? 3 : pad;

  // Document tabs.
  const auto entries = document_entries(s);
  std::vector<std::string> labels;
  for (const auto& e : entries) labels.push_back(e.label);
  // An equal share for each document tab. With 800 available, a plan of 318 and two documents: 800
  // - 318 - 30 - 16 - 8 = 428, so 214 each. It stops at 0 when the view tabs take everything.
  const float budget = std::max(available - plan.width - 30 - 16 - float(n + 2) * 2, 0.0f) / float(std::max<size_t>(n, 1));
  const FontId doc_font = proportional(kDocumentTabFont);
  enum class DocAction { None, Switch, Close };
  // Switching or closing changes the documents whose slots this loop counts, so the click is kept
  // here and carried out after the drawing.
  DocAction action = DocAction::None;
  size_t action_slot = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    const std::string text = fit_document_label(e.label, e.modified, budget, doc_font, labels);
    const float w = label_width(doc_font, text) + 44;
    const bool active = i == s.active;
    ImGui::PushID(int(i));
    ImGui::SetCursorScreenPos(ImVec2(x, row.top));
    // The tab lets its close button, drawn over it, take the pointer: without
    // that the tab, submitted first, keeps the hover and the button never closes.
    const bool clicked =
        ImGui::InvisibleButton("doc-tab", ImVec2(w, kRowHeight), ImGuiButtonFlags(ImGuiButtonFlags_AllowItemOverlap));
    ImGui::SetItemAllowOverlap();
    // The hover state and the rectangle below are read now, because the close button becomes
    // ImGui's last item further down.
    const bool hovered = ImGui::IsItemHovered();
    const std::string described = e.label + (e.modified ? (tr(s.lang, " (modifiée)", " (modified)")) : "");
    record_control(described, active);
    tooltip(described);
    pointing_hand();
    const Rect r = item_rect();
    if (active) {
      dl->AddRectFilled(iv(r.min), iv(r.max), packed(p.background));
      dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.min.y + 2), packed(p.accent));
    } else if (hovered) {
      dl->AddRectFilled(iv(r.min), iv(r.max), packed(p.hover));
    }
    // Neighbouring tabs share a border: the first alone draws its left edge, and each draws its
    // right one.
    if (i == 0) dl->AddLine(ImVec2(r.min.x + 0.5f, r.min.y), ImVec2(r.min.x + 0.5f, r.max.y), packed(p.border));
    dl->AddLine(ImVec2(r.max.x - 0.5f, r.min.y), ImVec2(r.max.x - 0.5f, r.max.y), packed(p.border));
    const Point2 ts = text_size(doc_font, text);
    paint_text(dl, doc_font, {r.min.x + 14, r.centre().y - ts.y / 2},
               active ? p.text_strong : hovered ? p.text : p.text_muted, text);
    // Close button.
    const Point2 cc{r.max.x - 16, r.centre().y};
    ImGui::SetCursorScreenPos(ImVec2(cc.x - 12, cc.y - 12));
    ImGui::PushID("doc-close");
    const bool close = ImGui::InvisibleButton("x", ImVec2(24, 24));
    ImGui::PopID();
    const std::string close_label =
        tr(s.lang, std::string("Fermer la fonte «") + kFrameNbsp + e.label + kFrameNbsp + "»",
           "Close the font \xE2\x80\x9C" + e.label + "\xE2\x80\x9D");
    record_control(close_label, std::nullopt);
    tooltip(close_label);
    pointing_hand();
    draw_icon(dl, rect_from_size({cc.x - 6, cc.y - 6}, 12, 12), IconKind::Close,
              ImGui::IsItemHovered() ? p.text_strong : p.text_muted);
    ImGui::PopID();
    // Closing goes before switching, and a click on the tab already active does nothing.
    if (close) action = DocAction::Close, action_slot = i;
    else if (clicked && !active) action = DocAction::Switch, action_slot = i;
    x += w;
  }

  // New-document button and its menu.
  ImGui::SetCursorScreenPos(ImVec2(x, row.top));
  const bool plus = ImGui::InvisibleButton("new-doc", ImVec2(30, kRowHeight));
  const char* plus_label = tr(s.lang, "Ouvrir une autre fonte", "Open another font");
  record_control(plus_label, std::nullopt);
  tooltip(plus_label);
  pointing_hand();
  {
    const Rect r = item_rect();
    const bool hot = ImGui::IsItemHovered() || ImGui::IsItemFocused();
    if (ImGui::IsItemHovered()) dl->AddRectFilled(iv(r.min), iv(r.max), packed(p.hover));
    dl->AddLine(ImVec2(r.max.x - 0.5f, r.min.y), ImVec2(r.max.x - 0.5f, r.max.y), packed(p.border));
    draw_icon(dl, rect_from_size({r.centre().x - 6, r.centre().y - 6}, 12, 12), IconKind::Plus,
              hot ? p.text_strong : p.text);
  }
  if (plus) ImGui::OpenPopup("new-doc-menu");
  DocumentMenuRequests requests;
  if (begin_placed_popup("new-doc-menu")) {
    requests = document_menu(s.lang, s.settings.recent);
    if (requests.new_font || requests.open || requests.recent) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  x += 30;

  // What was clicked, before the view tabs are drawn.
  if (action == DocAction::Switch) switch_document(s, action_slot);
  if (action == DocAction::Close) {
    // close_document takes no slot, so the clicked tab is made the active one first.
    switch_document(s, action_slot);
    close_document(s);
  }
  if (requests.new_font) new_document(s);
  if (requests.open) open_dialog(s);
  if (requests.recent) open_path(s, *requests.recent);

  // View tabs, ending about 10 points from the right edge.
  float vx = std::max(x + 2, row.right - plan.width + 8);
  // Places a button at vx and moves vx on by its real width plus the gap of 2 that plan_view_tabs
  // counts. Its pushes and pops have to match: four colours, two style variables, one font.
  auto view_button = [&](const char* id, const std::string& label, float min_w, float padding, bool selected) {
    ImGui::SetCursorScreenPos(ImVec2(vx, row.top + (kRowHeight - kViewTabHeight) / 2));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(padding, ImGui::GetStyle().FramePadding.y));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_Button, selected ? packed(p.hover) : 0);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, packed(p.hover));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, packed(p.hover));
    ImGui::PushStyleColor(ImGuiCol_Text, packed(selected ? p.text_strong : p.text));
    ImGui::PushFont(interface_font(tab_font));
    // ImGui hides what follows "##" but includes it in the id.
    const bool clicked = ImGui::Button((label + "##" + id).c_str(), ImVec2(min_w, kViewTabHeight));
    ImGui::PopFont();
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(2);
    record_control(label, selected);
    pointing_hand();
    vx = ImGui::GetItemRectMax().x + 2;
    return clicked;
  };
  for (size_t i = 0; i < plan.visible && i < items.size(); ++i) {
    const auto& item = items[i];
    const float w = (plan.compact ? compact : widths)[i];
    if (view_button(item.en, tr(s.lang, item.fr, item.en), w, tab_pad, doc(s).view == item.view)) choose_view(s, item.view);
  }
  if (plan.visible < items.size()) {
    std::vector<ViewItem> overflow(items.begin() + std::ptrdiff_t(plan.visible), items.end());
    // The "…" button looks selected when the current view is among those it hides, so the bar
    // still shows where the user is.
    bool selected = false;
    std::string names;
    for (const auto& o : overflow) {
      selected = selected || o.view == doc(s).view;
      if (!names.empty()) names += ", ";
      names += tr(s.lang, o.fr, o.en);
    }
    if (view_button("more-views", kEllipsis, ellipsis - 8, pad, selected)) ImGui::OpenPopup("overflow-views");
    const std::string more = tr(s.lang, std::string("Autres vues") + kFrameNbsp + ": " + names, "More views: " + names);
    // view_button has just recorded the "…" button, so it is the last record; another recorded
    // widget in between would get this tooltip instead.
    if (RecordedWidget* w = recorded_widget(int(widget_record().size()) - 1)) w->tooltip = more;
    tooltip(more);
    if (begin_placed_popup("overflow-views")) {
      if (auto v = view_menu(overflow, doc(s).view, s.lang)) choose_view(s, *v);
      ImGui::EndPopup();
    }
  }
}

}  // namespace quillora::ui
