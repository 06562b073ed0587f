/*
 * Walks one menu tree in three modes: Show draws it, Collect lists its entries and Invoke finds a
 * single entry by path and label. The bodies are written once and run through submenu, menu_item
 * and menu_checkbox, which alone decide what the mode means; a body acts when an entry returns
 * true. The context's path holds the titles of the menus being walked, and serves for collecting,
 * matching and naming actions. The Help menu searches the entries held in the state, with accents
 * and case folded away, and leaves the chosen one as a pending target.
 */
#include "app/ui/menus.h"

#include <algorithm>
#include <array>
#include <cfloat>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/shell/app_state.h"
#include "app/services/crash_reports.h"
#include "app/services/build_settings.h"
#include "app/shell/documents.h"
#include "app/services/service_helpers.h"
#include "app/services/update_check.h"
#include "app/shell/entry.h"
#include "app/shell/lang_text.h"
#include "app/shell/opening.h"
#include "app/services/review_bridge.h"
#include "app/shell/saving.h"
#include "app/commands/svg_import.h"
#include "app/shell/undo.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/widget_record.h"
#include "core/glyphdata/demo.h"
#include "app/ui/widgets.h"
#include "core/unicode/unicode.h"

namespace quillora::ui {
namespace {

constexpr const char* kSeparator = " \xE2\x80\xBA ";  // " › "
// The Scripts menu's title, the same in both languages.
constexpr const char* kScriptsMenuTitle = "Scripts";

Rect last_item_rect() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

// Menu texts are drawn by ImGui itself; they enter the widget record so that
// scenarios and the survey see them.
void record_menu_widget(WidgetRole role, std::string_view label, std::optional<bool> selected = {}) {
  // Reads ImGui's last item, so it has to come right after the widget it describes.
  RecordedWidget w;
  w.role = role;
  w.label = std::string(label);
  w.selected = selected;
  w.rect = last_item_rect();
  w.id = ImGui::GetItemID();
  w.hovered = ImGui::IsItemHovered();
  w.focused = ImGui::IsItemFocused();
  w.enabled = !(ImGui::GetItemFlags() & ImGuiItemFlags_Disabled);
  record_widget(std::move(w));
}

// Matches the whole path and the exact label, so a target has to be in the language the menus are
// walked in. `done` lets one entry run per walk, even if a later one has the same path and label.
bool invoke_matches(MenuCtx& ctx, std::string_view label) {
  if (ctx.done || !ctx.target) return false;
  if (ctx.path != ctx.target->path || label != ctx.target->label) return false;
  ctx.done = true;
  return true;
}

void fold_for_search_into(std::string& out, std::string_view text);

void collect_entry(MenuCtx& ctx, std::string_view label, std::string_view shortcut) {
  // The path is copied again when the titles have changed, so the entries of one menu are given
  // the same MenuPath.
  if (ctx.collected_path.titles() != ctx.path) ctx.collected_path = MenuPath(ctx.path);
  // With no spare entry left, a new one is built and its label folded at once.
  if (ctx.spare_used == ctx.spare.size()) {
    MenuEntry& e = ctx.entries.emplace_back(MenuEntry{ctx.collected_path, std::string(label), std::string(shortcut)});
    fold_for_search_into(e.folded_label, label);
    return;
  }
  MenuEntry& e = ctx.entries.emplace_back(std::move(ctx.spare[ctx.spare_used++]));
  e.path = ctx.collected_path;
  // A reused spare still holds its old label and folded form. When the label is the same, as when
  // the menus are walked again in the same order, folding is skipped; a changed label or a missing
  // folded form has it redone.
  if (e.label != label || (e.folded_label.empty() && !label.empty())) {
    e.label.assign(label);
    e.folded_label.clear();
    fold_for_search_into(e.folded_label, label);
  }
  e.shortcut.assign(shortcut);
}

void help_search(AppState& s, MenuCtx& ctx) {
  ImGui::SetNextItemWidth(300);
  // Takes the keyboard while the field is empty and nothing else is active, so typing can start as
  // soon as the menu opens.
  if (s.menu_query.empty() && !ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
  ImGui::InputTextWithHint("##menu-search", tr(s.lang, "Rechercher dans les menus…", "Search the menus…"),
                           &s.menu_query);
  record_menu_widget(WidgetRole::TextField, s.menu_query);
  // The query is folded by the same rules as the labels; without that, "Édition" would not find
  // its own entry.
  std::string q = fold_for_search(s.menu_query);
  const auto first = q.find_first_not_of(" \t\n\r");
  // A blank query ends here, before the results and the line that closes them.
  if (first == std::string::npos) return;
  std::vector<std::string> words;
  size_t i = 0;
  while (i < q.size()) {
    while (i < q.size() && (q[i] == ' ' || q[i] == '\t' || q[i] == '\n' || q[i] == '\r')) ++i;
    size_t j = i;
    while (j < q.size() && !(q[j] == ' ' || q[j] == '\t' || q[j] == '\n' || q[j] == '\r')) ++j;
    // Trailing blanks leave i and j equal at the end, which would otherwise add an empty word.
    if (j > i) words.push_back(q.substr(i, j - i));
    i = j;
  }
  const auto results = menu_search_results(s.menu_entries, words);
  if (results.empty()) {
    muted_label(s.palette, tr(s.lang, "Aucune entrée ne correspond", "No entry matches"));
  }
  for (size_t k = 0; k < results.size(); ++k) {
    const std::string text = menu_action_text(results[k].path, results[k].label);
    // Two results can show the same text, so the index keeps their ids apart.
    ImGui::PushID(int(k));
    const bool chosen = ImGui::MenuItem(text.c_str(), results[k].shortcut.empty() ? nullptr : results[k].shortcut.c_str());
    record_menu_widget(WidgetRole::Button, text);
    ImGui::PopID();
    if (chosen) {
      // The entry isn't run from here: its path and label are kept in the state, and the emptied
      // query brings the next opening back to a blank search.
      s.pending_menu_action = MenuTarget{results[k].path, results[k].label};
      s.menu_query.clear();
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::Dummy(ImVec2(0, 1)), ImGui::Separator(), ImGui::Dummy(ImVec2(0, 1));
}

// Whether the active document holds anything a new font would lose.
bool document_in_use(const AppState& s) {
  // A font with modules counts as in use even when the document is otherwise untouched.
  return !active_document_untouched(s) || (doc(s).font && doc(s).font->modules);
}

}  // namespace

void menu_separator(const MenuCtx& ctx) {
  if (ctx.mode == MenuMode::Show) ImGui::Dummy(ImVec2(0, 1)), ImGui::Separator(), ImGui::Dummy(ImVec2(0, 1));
}

std::string update_entry_address(std::string_view manifest_url) {
  std::string url = trusted_address(manifest_url);
  if (url.rfind("https://", 0) != 0) url = std::string(kProductSite) + "/telecharger";
  return url;
}

void help_menu(AppState& s, MenuCtx& ctx) {
  // The search is drawn in Show mode alone, so its results don't enter the collected entries.
  if (ctx.mode == MenuMode::Show) help_search(s, ctx);
  if (menu_item(ctx, tr(s.lang, "Écran d’accueil", "Welcome screen"))) {
    // Set before a new document may become the active one, so the document being left returns to
    // its Font view too. An untouched document is used again instead of adding another.
    doc(s).view = View::Font;
    if (document_in_use(s)) new_document(s);
    s.show_welcome = true;
  }
  if (menu_item(ctx, tr(s.lang, "Ouvrir la fonte de démonstration", "Open the demo font")))
    install_document(s, std::make_shared<Font>(build_demo_project()), std::nullopt);
  menu_separator(ctx);
  if (menu_item(ctx, tr(s.lang, "Rapports de plantage…", "Crash reports…"))) s.crash_reports_open = true;
  if (auto update = latest_update()) {
    // The label holds the version, so the entry exists while an update is known and a target for
    // it has to name that same version.
    const std::string label = "Quillora " + update->version + (tr(s.lang, " est disponible…", " is available…"));
    if (menu_item(ctx, label)) open_link(s, update_entry_address(update->url));
  }
  // menu_checkbox has already changed the setting when it returns true; what remains is to save
  // it.
  if (menu_checkbox(ctx, tr(s.lang, "Vérifier les mises à jour au lancement", "Check for updates at launch"),
                    s.settings.update_check))
    save_settings(s.settings);
  if (menu_item(ctx, tr(s.lang, "Vérifier les mises à jour maintenant", "Check for updates now")))
    start_update_check(s.gui, true, s.scripted);
  if (ctx.mode == MenuMode::Show) {
    menu_separator(ctx);
    muted_label(s.palette, std::string(kVersionLine) + " · Brambleway SRL");
  }
}

// Path {"File"} and label "Open…" give "File › Open…"; an empty path gives the label alone.
std::string menu_action_text(const std::vector<std::string>& path, std::string_view label) {
  std::string t;
  for (const auto& p : path) t += p + kSeparator;
  return t + std::string(label);
}

void record_menu_action(MenuCtx& ctx, std::string_view label) {
  const std::string text = menu_action_text(ctx.path, label);
  // The Scripts title isn't translated, so comparing the first title with it works in both
  // languages.
  const bool script = !ctx.path.empty() && ctx.path.front() == kScriptsMenuTitle;
  set_last_action(script ? ActionKind::ScriptMenu : ActionKind::Menu, text, std::string(label));
}

// True means "do it now", and the caller runs its action on that alone. Collect returns false for
// that reason, so listing the menus carries nothing out; Invoke returns true for the target; Show
// returns true on a click.
bool menu_item(MenuCtx& ctx, std::string_view label, std::string_view shortcut, std::string_view tooltip) {
  switch (ctx.mode) {
    case MenuMode::Collect:
      collect_entry(ctx, label, shortcut);
      return false;
    case MenuMode::Invoke:
      if (!invoke_matches(ctx, label)) return false;
      record_menu_action(ctx, label);
      return true;
    case MenuMode::Show: break;
  }
  // ImGui needs null-terminated text, which a string_view doesn't promise, hence the copies.
  const std::string text(label), keys(shortcut);
  // ImGui's menu item closes its popup when clicked or activated.
  const bool chosen = ImGui::MenuItem(text.c_str(), keys.empty() ? nullptr : keys.c_str());
  record_menu_widget(WidgetRole::Button, label);
  // The text goes through "%s" so that a percent sign in it isn't read as a format.
  if (!tooltip.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(tooltip).c_str());
  if (chosen) record_menu_action(ctx, label);
  return chosen;
}

bool menu_checkbox(MenuCtx& ctx, std::string_view label, bool& value) {
  switch (ctx.mode) {
    case MenuMode::Collect:
      collect_entry(ctx, label, {});
      return false;
    case MenuMode::Invoke:
      if (!invoke_matches(ctx, label)) return false;
      // No widget is drawn in this mode, so the value is flipped by hand; in Show mode ImGui's
      // checkbox does it.
      value = !value;
      return true;
    case MenuMode::Show: break;
  }
  const std::string text(label);
  const bool changed = ImGui::Checkbox(text.c_str(), &value);
  record_menu_widget(WidgetRole::CheckBox, label, value);
  if (changed) {
    // Unlike a menu item, a checkbox leaves its popup open, so it is closed here.
    ImGui::CloseCurrentPopup();
    record_menu_action(ctx, label);
  }
  return changed;
}

void submenu(MenuCtx& ctx, std::string_view title, const std::function<void(MenuCtx&)>& body) {
  const std::string t(title);
  // Off the screen there is no popup to open: the body runs whatever the menu's state, which is
  // how closed menus are collected and searched for a target.
  if (ctx.mode != MenuMode::Show) {
    // The enclosing menu's shared path serves again once the submenu is done.
    MenuPath outer = std::move(ctx.collected_path);
    ctx.path.push_back(t);
    // Cleared so that the submenu's first entry makes a path of its own; the outer one, moved
    // aside above, comes back after the body and needs no second copy.
    ctx.collected_path = {};
    body(ctx);
    ctx.path.pop_back();
    ctx.collected_path = std::move(outer);
    return;
  }
  // The menu button's place, taken before the popup (once open, ImGui's
  // last item is the popup's).
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 text = ImGui::CalcTextSize(t.c_str());
  const ImGuiStyle& style = ImGui::GetStyle();
  // Applies to the next window that begins, so it has to be set before BeginMenu.
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, menu_max_height(ImGui::GetIO().DisplaySize.y)));
  // The popup takes its padding when it begins; the panels around set none.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
  const bool open = ImGui::BeginMenu(t.c_str());
  ImGui::PopStyleVar();
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = t;
  w.selected = open;
  // Worked out from the text's size and the style, as the last item can't be asked for it once the
  // popup is open.
  w.rect = {{at.x, at.y}, {at.x + text.x + style.ItemSpacing.x, at.y + text.y + 2 * style.FramePadding.y}};
  record_widget(std::move(w));
  if (!open) return;
  // The title is on the path just while the body runs, so entries see their own menu's path and
  // the next menu starts from the outer one.
  scrolling_menu(title, [&] {
    ctx.path.push_back(t);
    body(ctx);
    ctx.path.pop_back();
  });
  ImGui::EndMenu();
}

// Leaves 120 points of the screen free, but doesn't go below 120: a height of 800 gives 680, and
// 200 gives 120 instead of 80.
float menu_max_height(float screen_height) { return std::max(screen_height - 120.0f, 120.0f); }

void scrolling_menu(std::string_view title, const std::function<void()>& body) {
  // The menu's popup is limited to menu_max_height before it opens; taller
  // content scrolls inside it.
  ImGui::PushID("menu-defile");
  // The title is part of the ids, so equal labels in two menus don't clash.
  ImGui::PushID(title.data(), title.data() + title.size());
  body();
  ImGui::PopID();
  ImGui::PopID();
}

// The mode in ctx decides whether this draws, lists or runs. The order here is the order on the
// bar, and also that of the collected entries.
void menu_bar(AppState& s, MenuCtx& ctx) {
  if (ctx.mode == MenuMode::Collect) ctx.entries.reserve(ctx.entries.size() + 256);  // the bar holds about 210
  submenu(ctx, tr(s.lang, "Fichier", "File"), [&](MenuCtx& c) { file_menu(s, c); });
  submenu(ctx, tr(s.lang, "Édition", "Edit"), [&](MenuCtx& c) { edit_menu(s, c); });
  submenu(ctx, tr(s.lang, "Glyphe", "Glyph"), [&](MenuCtx& c) { glyph_menu(s, c); });
  submenu(ctx, tr(s.lang, "Tracé", "Path"), [&](MenuCtx& c) { path_menu(s, c); });
  submenu(ctx, tr(s.lang, "Filtres", "Filters"), [&](MenuCtx& c) { filters_menu(s, c); });
  submenu(ctx, tr(s.lang, "Automatisations", "Automations"), [&](MenuCtx& c) { automations_menu(s, c); });
  submenu(ctx, kScriptsMenuTitle, [&](MenuCtx& c) { scripts_menu(s, c); });
  submenu(ctx, tr(s.lang, "Affichage", "View"), [&](MenuCtx& c) { view_menu(s, c); });
  submenu(ctx, tr(s.lang, "Aide", "Help"), [&](MenuCtx& c) { help_menu(s, c); });
}

// Gives the menu bodies a window to run in when the bar isn't being drawn, as ImGui calls need a
// current one. It lies far outside the screen and takes neither input nor focus.
void run_menu_bar_offscreen(AppState& s, MenuCtx& ctx) {
  ImGui::SetNextWindowPos(ImVec2(-20000, -20000));
  ImGui::SetNextWindowSize(ImVec2(400, 400));
  ImGui::Begin("##menus-hors-champ", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBackground);
  menu_bar(s, ctx);
  // ImGui wants End after Begin whatever Begin returned, so the result isn't tested.
  ImGui::End();
}

namespace {

// The lower case of the characters menu texts are made of (Latin-1, Œ,
// general punctuation, arrows), which the full mapping would give too.
std::optional<char32_t> simple_lower(char32_t c) {
  // Latin-1 capitals stand 0x20 below their small letters: É (C9) becomes é (E9). The
  // multiplication sign D7 lies within that range but has no lower case, so the next line returns
  // it unchanged.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if ((c >= 0xA0 && c <= 0xFF) || (c >= 0x2000 && c <= 0x20FF) || (c >= 0x2190 && c <= 0x21FF)) return c;
  if (c == 0x152 || c == 0x153) return 0x153;
  // An empty result sends the caller to the full Unicode mapping.
  return std::nullopt;
}

// Expects a lower-case character; a capital É would pass through the default branch with its
// accent. Ligatures become two letters, and the apostrophes and the ellipsis become spaces, so
// "l’œuvre…" folds to "l oeuvre ".
void append_folded(std::string& out, char32_t l) {
  switch (l) {
    case U'\'': case U'\u2019': case U'\u2026': out += ' '; break;
    case U'à': case U'á': case U'â': case U'ã': case U'ä': case U'å': out += 'a'; break;
    case U'æ': out += "ae"; break;
    case U'ç': out += 'c'; break;
    case U'è': case U'é': case U'ê': case U'ë': out += 'e'; break;
    case U'ì': case U'í': case U'î': case U'ï': out += 'i'; break;
    case U'ñ': out += 'n'; break;
    case U'ò': case U'ó': case U'ô': case U'õ': case U'ö': out += 'o'; break;
    case U'ù': case U'ú': case U'û': case U'ü': out += 'u'; break;
    case U'ý': case U'ÿ': out += 'y'; break;
    case U'œ': out += "oe"; break;
    default: unicode::append_utf8(out, l);
  }
}

// The folded forms of U+00C0 to U+00FF.
const std::array<std::string, 64>& latin1_folded() {
  static const std::array<std::string, 64> table = [] {
    std::array<std::string, 64> out;
    // simple_lower has an answer for the whole of C0 to FF, so it can be dereferenced without a
    // test.
    for (char32_t c = 0xC0; c <= 0xFF; ++c) append_folded(out[c - 0xC0], *simple_lower(c));
    return out;
  }();
  return table;
}

// ASCII folded: lower case, the apostrophe as a space.
constexpr std::array<char, 128> kAsciiFolded = [] {
  std::array<char, 128> out{};
  for (int b = 0; b < 128; ++b) out[b] = b == '\'' ? ' ' : b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : char(b);
  return out;
}();

// Appends to `out` without clearing it, which lets fold_path build a whole path in one string.
void fold_for_search_into(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 8);
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(kAsciiFolded[b]);
      ++i;
      continue;
    }
    // À to ÿ, the bulk of French labels, from a table made by the rules below.
    if (b == 0xC3 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // The second byte gives the place directly: É is C3 89, and 0x89 - 0x80 = 9 is U+00C9
      // counted from U+00C0, stored as "e".
      out += latin1_folded()[static_cast<unsigned char>(text[i + 1]) - 0x80];
      i += 2;
      continue;
    }
    // This call moves i past the character; the loop has no other step on this branch.
    const char32_t c = unicode::next_utf8_char(text, i);
    if (const auto l = simple_lower(c)) append_folded(out, *l);
    else
      for (char32_t l : unicode::to_lower(c)) append_folded(out, l);
  }
}

}  // namespace

std::string fold_for_search(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  fold_for_search_into(out, text);
  return out;
}

namespace {

// A word may be found in the path or in the label, so "file open" finds "Open…" in the File menu.
// Words match inside longer ones, and their order doesn't count.
bool all_words_in(const std::vector<std::string>& words, const std::string& path, const std::string& label) {
  // Words hold no space, so none can straddle the space between path and label.
  return std::all_of(words.begin(), words.end(), [&](const std::string& w) {
    return path.find(w) != std::string::npos || label.find(w) != std::string::npos;
  });
}

// Clears and refills the caller's string, so one buffer serves the whole search.
void fold_path(std::string& out, const std::vector<std::string>& path) {
  out.clear();
  for (size_t i = 0; i < path.size(); ++i) {
    if (i) out += ' ';
    fold_for_search_into(out, path[i]);
  }
}

}  // namespace

// Expects words already folded, as help_search passes them; an empty list would match every entry.
// Results come in menu order, without ranking.
std::vector<MenuEntry> menu_search_results(const std::vector<MenuEntry>& entries, const std::vector<std::string>& words) {
  std::vector<MenuEntry> out;
  // Entries of one submenu follow each other: their path is folded once.
  const MenuPath* folded_for = nullptr;
  std::string path, label;
  for (const auto& e : entries) {
    // Fourteen results at most, and the rest of the entries aren't looked at once they are found.
    if (out.size() >= 14) break;
    if (!folded_for || !(*folded_for == e.path)) {
      fold_path(path, e.path);
      folded_for = &e.path;
    }
    const std::string* folded = &e.folded_label;
    // An entry that came without its folded label has it made here, in a buffer used again from
    // one entry to the next.
    if (folded->empty()) {
      label.clear();
      fold_for_search_into(label, e.label);
      folded = &label;
    }
    if (all_words_in(words, path, *folded)) out.push_back(e);
  }
  return out;
}

}  // namespace quillora::ui
