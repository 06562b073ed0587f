/*
 * Takes the shortcut presses out of a frame's input and later runs their commands.
 * take_shortcut_presses only reads the state and returns numbers; run_shortcuts hands these one by
 * one to run_one, which changes the state. A shortcut's number is its place in kShortcuts plus
 * one, and testable, run_one and the constants kZoomIn, kZoomOut and kQuit all rely on it, so a
 * line inserted into the list means renumbering them all.
 */
#include "app/ui/frame/shortcuts.h"

#include <algorithm>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/services/export_run.h"
#include "app/ui/info/font_info.h"
#include "app/shell/documents.h"
#include "app/shell/opening.h"
#include "app/services/review_bridge.h"
#include "app/shell/saving.h"
#include "app/ui/menu_bodies.h"
#include "app/shell/undo.h"

namespace quillora {
namespace {

// SDL's key symbols of the numeric pad's 1 to 9.
constexpr int kPadOne = (1 << 30) | 89, kPadNine = (1 << 30) | 97;

// Pad 3 is kPadOne + 2 and becomes '1' + 2, that is '3'. Capitals become small letters, so 'S' and
// 's' find the same shortcut; other keys stay as they are, the pad's 0 included.
int logical_key(const InputEvent& e) {
  int k = e.keycode;
  if (k >= kPadOne && k <= kPadNine) return '1' + (k - kPadOne);
  if (k >= 'A' && k <= 'Z') return k - 'A' + 'a';
  return k;
}

// Whether shortcut n may be tested now (the conditions that depend on the
// state; #2 and #13 depend on what matched before them).
bool testable(const AppState& s, std::size_t n, const std::vector<uint8_t>& taken) {
  auto matched = [&](uint8_t m) { return std::find(taken.begin(), taken.end(), m) != taken.end(); };
  // Ctrl+Z also matches while Shift is held, so undo is left out of a frame in which redo was
  // taken; save (13) gives way to save as (12) likewise. This works because the lower number is
  // tested first.
  if (n == 2) return !matched(1);
  if (n == 13) return !matched(12);
  if (n == 16 || n == 17) return s.documents.size() >= 2;
  // In the Board view the Ctrl+D press is not taken and stays in the events.
  if (n == 25) return doc(s).view != View::Board;
  // Shortcut 28 needs one master and 36 needs nine: Ctrl+3 is number 30 and asks for at least 30 -
  // 27 = 3.
  if (n >= 28 && n <= 36) return doc(s).font && doc(s).font->masters.size() >= n - 27;
  return true;
}

// Writes the settings out at every flip, so the choice does not wait for the application to close.
void toggle_setting(AppState& s, bool Settings::*value) {
  s.settings.*value = !(s.settings.*value);
  save_settings(s.settings);
}

void run_one(AppState& s, uint8_t n) {
  switch (n) {
    case 1: return redo_command(s);
    case 2: return undo_command(s);
    case 3: return ui::repair_edited_layers(s, ui::LayerRepair::Overlap);
    case 4: return set_backgrounds(s, 0);
    case 5: return apply_metric_keys_command(s, true);
    case 6:
      s.scripts.console_open = !s.scripts.console_open;
      return;
    case 7: return send_to_review_tool(s);
    case 8: return ui::repair_edited_layers(s, ui::LayerRepair::Smooth);
    case 9: return join_selected_ends(s);
    case 10: return duplicate_contours(s);
    case 11: return ui::repair_edited_layers(s, ui::LayerRepair::Tidy);
    case 12: save_as(s, true); return;
    case 13: save_document(s, true); return;
    case 14: return open_dialog(s);
    case 15: return new_document(s);
    case 16: return switch_document(s, (s.active + 1) % s.documents.size());
    // The size is added before 1 is subtracted because the indices are unsigned: from document 0
    // of 3, (0 + 3 - 1) % 3 gives 2, the last one.
    case 17: return switch_document(s, (s.active + s.documents.size() - 1) % s.documents.size());
    case 18: return close_document(s);
    case 19: return toggle_setting(s, &Settings::show_guides);
    case 20: return toggle_setting(s, &Settings::show_grid);
    case 21: return ui::show_font_info(s, std::nullopt, true);
    case 22: return open_export_window(s);
    case 23:
      doc(s).font_view.add_glyphs_open = true;
      doc(s).view = View::Font;
      return;
    case 24: return ui::decompose_edited_layers(s);
    case 25: return duplicate_glyphs(s);
    case 26: return adopt_ghosts(s);
    case 27: return ui::repair_edited_layers(s, ui::LayerRepair::Direction);
    case kZoomIn: s.zoom_factor = ui::zoom_step(s.zoom_factor, 1); return;
    case kZoomOut: s.zoom_factor = ui::zoom_step(s.zoom_factor, -1); return;
    // The window's close box: each unsaved document is asked about.
    case kQuit: s.close_requested = true; return;
    default:
      // Tested again although testable did so already, since a command run earlier in the same
      // frame may have switched to a font with fewer masters.
      if (n >= 28 && n <= 36 && doc(s).font && doc(s).font->masters.size() >= std::size_t(n - 27)) {
        // Number 30 picks masters[2], the third. The node selection is dropped so that it does not
        // carry over to the other master.
        doc(s).current_master = doc(s).font->masters[n - 28].id;
        clear_node_selection(doc(s).editor);
      }
  }
}

}  // namespace

// Where two shortcuts share a key, the one with more modifiers must come first: Ctrl+Shift+D (24)
// stands before Ctrl+D (25), which would otherwise take its press.
const std::vector<Shortcut> kShortcuts = {
    {'z', true, false, "Ctrl+Shift+Z"},  {'z', false, false, "Ctrl+Z"},      {'o', true, false, "Ctrl+Shift+O"},
    {'b', true, false, "Ctrl+Shift+B"},  {'m', false, true, "Ctrl+Alt+M"},   {'k', true, false, "Ctrl+Shift+K"},
    {'c', true, false, "Ctrl+Shift+C"},  {'l', true, false, "Ctrl+Shift+L"}, {'j', false, false, "Ctrl+J"},
    {'d', false, true, "Ctrl+Alt+D"},    {'t', true, true, "Ctrl+Alt+Shift+T"}, {'s', true, false, "Ctrl+Shift+S"},
    {'s', false, false, "Ctrl+S"},       {'o', false, false, "Ctrl+O"},      {'n', false, false, "Ctrl+N"},
    {']', true, false, "Ctrl+Shift+]"},  {'[', true, false, "Ctrl+Shift+["}, {'w', false, false, "Ctrl+W"},
    {';', false, false, "Ctrl+;"},       {'\'', false, false, "Ctrl+'"},     {'i', false, false, "Ctrl+I"},
    {'e', false, false, "Ctrl+E"},       {'g', true, false, "Ctrl+Shift+G"}, {'d', true, false, "Ctrl+Shift+D"},
    {'d', false, false, "Ctrl+D"},       {'a', true, false, "Ctrl+Shift+A"}, {'r', true, false, "Ctrl+Shift+R"},
    {'1', false, false, "Ctrl+1"},       {'2', false, false, "Ctrl+2"},      {'3', false, false, "Ctrl+3"},
    {'4', false, false, "Ctrl+4"},       {'5', false, false, "Ctrl+5"},      {'6', false, false, "Ctrl+6"},
    {'7', false, false, "Ctrl+7"},       {'8', false, false, "Ctrl+8"},      {'9', false, false, "Ctrl+9"},
    {'=', false, false, "Ctrl+="},       {'-', false, false, "Ctrl+-"},      {'q', false, false, "Ctrl+Q"},
};

bool shortcut_matches(const Shortcut& sc, const InputEvent& e) {
  if (e.kind != InputEvent::Kind::Key || !e.pressed || !e.modifiers.ctrl) return false;
  // A modifier the shortcut does not name is not looked at, so Ctrl+Shift+S satisfies both entries
  // for 's' and the order of the list decides.
  if (sc.shift && !e.modifiers.shift) return false;
  if (sc.alt && !e.modifiers.alt) return false;
  return logical_key(e) == sc.key;
}

// The outer loop goes over the shortcuts, not the presses, so Ctrl+S followed by Ctrl+Z in one
// frame returns {2, 13}: undo, then save.
std::vector<uint8_t> take_shortcut_presses(const AppState& s, std::vector<InputEvent>& events) {
  std::vector<uint8_t> taken;
  std::vector<bool> used(events.size(), false);
  for (std::size_t i = 0; i < kShortcuts.size(); ++i) {
    const uint8_t n = uint8_t(i + 1);
    if (!testable(s, n, taken)) continue;
    for (std::size_t e = 0; e < events.size(); ++e)
      if (!used[e] && shortcut_matches(kShortcuts[i], events[e])) {
        // A press serves one shortcut only. The inner loop still goes on, so two Ctrl+Z presses in
        // one frame give two undos.
        used[e] = true;
        taken.push_back(n);
      }
  }
  // The presses left over keep their order for the text fields and views.
  std::vector<InputEvent> rest;
  rest.reserve(events.size());
  for (std::size_t e = 0; e < events.size(); ++e)
    if (!used[e]) rest.push_back(std::move(events[e]));
  events = std::move(rest);
  return taken;
}

// Each command sees the state the one before it left, while the conditions were checked when the
// presses were taken.
void run_shortcuts(AppState& s, const std::vector<uint8_t>& taken) {
  for (uint8_t n : taken) run_one(s, n);
}

}  // namespace quillora
