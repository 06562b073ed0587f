/*
 * Runs one line of a scenario script against the live application state. The line is cut at white
 * space and its first word picks the action: run_scenario_edit_word is asked first, then the long
 * chain of comparisons, and last the views' own words from view_table. Words that need several
 * steps have a small handler here; the others go straight to the application's commands. The
 * parsers in scenario_args answer unreadable text with an empty optional, and the handler that
 * called them chooses between doing nothing and a default.
 */
#include "app/ui/frame/scenario_words.h"

#include "app/ui/frame/scenario_args.h"
#include "app/ui/frame/scenario_edit_words.h"
#include "app/ui/frame/view_table.h"

#include "core/formats/load_font_file.h"
#include "core/common/text.h"
#include "app/poster/poster_ops.h"
#include "app/board/board_command.h"
#include "app/ui/info/font_info.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/filters/filters_dialog.h"
#include "app/fontbrush/font_brush.h"
#include "app/services/grid_actions.h"
#include "app/scripts/console.h"
#include "app/scripts/script_run.h"
#include "app/commands/svg_import.h"
#include "app/edit/line_layout.h"
#include "app/fontview/actions.h"
#include "app/lab/lab.h"
#include "app/commands/commands.h"
#include "app/services/crash_reports.h"
#include "app/services/automations.h"
#include "app/services/export_run.h"
#include "app/services/preview_build.h"
#include "app/services/reference_fonts.h"
#include "app/shell/documents.h"
#include "app/shell/opening.h"
#include "app/shell/saving.h"
#include "app/services/review_bridge.h"
#include "app/services/specimen_cards.h"
#include "app/specimen/specimen_console.h"
#include "app/shell/touch.h"
#include "app/services/update_check.h"
#include "app/shell/undo.h"
#include "core/inflate/inflate_settings.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "core/project/project_file.h"

namespace quillora {
namespace {

// Makes a string of each piece, since the handlers take vectors of std::string.
std::vector<std::string> split_words(std::string_view line) {
  const auto words = split_at_white_space(line);
  return {words.begin(), words.end()};
}

}  // namespace

namespace scenario_args {

// Joins the words from `first` on with one space each, so {"save", "my", "font.otf"} from 1 gives
// "my font.otf". A run of several spaces in the script line therefore comes back as one, in paths
// too. The result is empty when `first` is past the last word.
std::string rest(const std::vector<std::string>& w, size_t first) {
  std::string out;
  for (size_t i = first; i < w.size(); ++i) out += (i > first ? " " : "") + w[i];
  return out;
}

// from_chars takes no leading '+', so one is removed first. The whole text has to be digits: "+12"
// gives 12, while "12a", "-1", a lone "+" and a number too large for 64 bits all give nothing.
std::optional<uint64_t> parse_index(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// Same rules as parse_index, but a minus sign and decimals are accepted. from_chars also reads
// "inf" and "nan", hence the isfinite test, which keeps such values from reaching the settings and
// axes.
std::optional<double> parse_real(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Folds only A to Z ('Q', 81, becomes 'q', 113). Other bytes must be identical, so "É" and "é" in
// UTF-8 count as different, and the result does not depend on the locale.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The active document must have a font. The result points into the glyph's own layers, so it must
// not be kept once that layer may be removed; it is null when the glyph has no layer under the key
// being edited.
Layer* edited_layer(AppState& s, std::size_t glyph) {
  auto& layers = edit_glyph(*doc(s).font, glyph).layers;
  const auto it = layers.find(edited_layer_key(s));
  return it == layers.end() ? nullptr : &it->second;
}

}  // namespace scenario_args

namespace {

using scenario_args::parse_index;
using scenario_args::parse_real;
using scenario_args::rest;

// Tabs are counted from 1 in scripts and from 0 in the application: "tab 3" switches to index 2.
// The max with 1 makes "tab 0" mean the first tab, where the subtraction would otherwise wrap
// round to a huge index.
void word_tab(AppState& s, const std::vector<std::string>& w) {
  if (w.size() < 2) return;
  if (w[1] == "close") close_document(s);
  else if (w[1] == "next") cycle_document(s, 1);
  else if (w[1] == "prev") cycle_document(s, -1);
  else if (auto n = parse_index(w[1])) switch_document(s, size_t(std::max<uint64_t>(*n, 1) - 1));
}

void word_save(AppState& s, const std::string& path) {
  // Straight to the path, in the format its extension names, the document left
  // as it is; written safely all the same. A refused format says why.
  const auto saved = save_font_file(*doc(s).font, path, s.lang);
  // The result line is printed for success and failure alike; the reason for a failure follows on
  // a line of its own.
  std::cerr << scripted_result_line("save " + path, static_cast<bool>(saved), s.lang) << '\n';
  if (!saved) std::cerr << saved.error() << '\n';
}

// view_from_name also knows the aliases, so "view planche" and "view board" open the same view.
void word_view(AppState& s, const std::string& name) {
  // A name the scripts do not know opens the Edit view, as a bare "view" does.
  doc(s).view = view_from_name(name).value_or(View::Edit);
}

// Only the exact word "off" turns a switch off: "show fill", "show fill on" and "show fill yes"
// all turn it on. A name missing from the list changes nothing.
void word_show(AppState& s, const std::vector<std::string>& w) {
  if (w.size() < 2) return;
  const bool on = !(w.size() > 2 && w[2] == "off");
  Settings& t = s.settings;
  // The pointers lead to the live flags, which sit in three places: the settings, the active
  // document's editor and the preview options. The list is built anew on each call because the
  // active document can change between calls. No save_settings follows, unlike toggle_setting in
  // shortcuts.cpp.
  const std::pair<const char*, bool*> switches[] = {
      {"metrics", &t.show_metrics}, {"fill", &t.show_fill},           {"coords", &t.show_coords},
      {"ghost", &t.show_ghost},     {"rulers", &t.show_rulers},       {"witness", &t.show_witness},
      {"spacing", &t.witness_table}, {"background", &t.show_background}, {"guides", &t.show_guides},
      {"solid", &doc(s).editor.solid_preview},      {"screen", &s.preview_options.screen_rendering},
  };
  for (const auto& [name, flag] : switches)
    if (w[1] == name) *flag = on;
}

// The move comes before the listing, so the lines printed show the history after it. The number is
// passed on as given, without the shift by one that "tab" makes; without a readable number the
// history is only listed.
void word_history(AppState& s, const std::vector<std::string>& w) {
  if (w.size() > 1)
    if (auto n = parse_index(w[1])) go_to_history(s, size_t(*n));
  for (const auto& line : history_lines(s)) std::cerr << line << '\n';
}

// "inflate set KEY VALUE" and "inflate preset NAME": the words of
// "lab gen inflate", kept under their older name.
void word_inflate(AppState& s, const std::vector<std::string>& w) {
  // "inflate preset NAME" becomes "gen inflate preset NAME". Taking w.begin() + 1 relies on w
  // holding at least the command word, which run_scenario_command makes sure of before any handler
  // runs.
  std::vector<std::string> words = {"gen", "inflate"};
  words.insert(words.end(), w.begin() + 1, w.end());
  lab_console_command(s, words);
}

// "dock n" chooses the current view's upper tab, "dock bottom n" its lower
// one; a missing or unreadable number is 0. The dock lowers a number past the
// last tab on its next frame.
void word_dock(AppState& s, const std::vector<std::string>& w) {
  const bool bottom = w.size() > 1 && w[1] == "bottom";
  // After "bottom" the number is the third word: "dock bottom 1" reads w[2], "dock 1" reads w[1].
  const std::size_t at = bottom ? 2 : 1;
  const uint64_t n = (w.size() > at ? parse_index(w[at]) : std::nullopt).value_or(0);
  // Clamped before narrowing, because a plain cast would wrap: 4294967296 would turn into tab 0
  // instead of a number past the last tab.
  const uint32_t index = uint32_t(std::min<uint64_t>(n, UINT32_MAX));
  (bottom ? s.dock_bottom_tab : s.dock_top_tab)[dock_slot(doc(s).view)] = index;
}

}  // namespace

void run_scenario_command(AppState& s, std::string_view line) {
  // Recorded before anything is run, so the line is already noted when its command throws, as
  // "panic" does on purpose.
  set_last_action(ActionKind::Scenario, "scénario : " + std::string(line), std::string(line));
  const auto w = split_words(line);
  if (w.empty()) return;
  // An editing word wins over a word of the same name further down.
  if (run_scenario_edit_word(s, w)) return;
  const std::string& word = w[0];
  // Words that need an argument test w.size() in their condition. When that test fails the line
  // goes on down the chain to the view table, so a bare "open" ends up doing nothing. "script"
  // gets the raw line and keeps its spacing, while the words that use rest(w) do not.
  if (word == "a11y") s.a11y_survey = 1;
  else if (word == "shot" && w.size() > 1) s.stop_shot = rest(w);
  else if (word == "panic")
    throw InternalError(tr(s.lang, "panique demandée par le scénario", "panic asked for by the scenario"));
  else if (word == "review") send_to_review_tool(s);
  else if (word == "check" || (word == "update" && w.size() > 1 && w[1] == "check")) start_update_check(nullptr, true, s.scripted);
  else if (word == "tab") word_tab(s, w);
  else if (word == "open" && w.size() > 1) open_path(s, rest(w));
  else if (word == "openasync" && w.size() > 1) open_path_in_background(s, rest(w));
  else if (word == "save" && w.size() > 1) word_save(s, rest(w));
  else if (word == "saveasync" && w.size() > 1) save_in_background(s, rest(w));
  else if (word == "savefont" && w.size() > 1) {
    const bool ok = save_to(s, rest(w));
    std::cerr << scripted_result_line("savefont " + rest(w), ok, s.lang) << '\n';
  } else if (word == "view") word_view(s, w.size() > 1 ? w[1] : std::string());
  else if (word == "dock") word_dock(s, w);
  else if (word == "show") word_show(s, w);
  else if (word == "sample") s.settings.sample = rest(w);
  else if (word == "text") {
    open_glyph_tab(doc(s).editor, glyph_names_for_text(rest(w), *doc(s).font));
    // Works on the tab opened just before, so it has to come second. Without a preview font the
    // last argument is a null pointer.
    apply_contextual_forms(doc(s).editor, *doc(s).font, doc(s).preview.preview_font ? &*doc(s).preview.preview_font : nullptr);
    doc(s).view = View::Edit;
  } else if (word == "select") {
    // Cleared first, so the named glyphs replace the selection instead of adding to it.
    doc(s).font_view.selection.clear();
    for (size_t i : glyph_indices_of(std::vector<std::string>(w.begin() + 1, w.end()), *doc(s).font))
      doc(s).font_view.selection.insert(i);
  } else if (word == "history") word_history(s, w);
  else if (word == "inflate") word_inflate(s, w);
  else if (word == "font") font_list_command(s, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (word == "fontinfo") {
    // "fontinfo", "fontinfo kerning", "fontinfo close"
    if (w.size() > 1 && w[1] == "close") s.font_info.open = false;
    else ui::show_font_info(s, w.size() > 1 ? ui::font_info_tab_from_name(w[1]) : std::nullopt);
  } else if (word == "var" && w.size() > 2) {
    // "var wght 650" sets one axis of the preview; an unreadable number leaves the axis as it was.
    if (auto v = parse_real(w[2])) set_preview_axis_value(doc(s).preview, w[1], float(*v));
  } else if (word == "export") export_command(s, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (word == "grid") grid_command(s, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (word == "specimen") specimen_console(s, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (word == "card") card_command(s, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (word == "classic" && w.size() > 1) classic_command(s, rest(w));
  else if (word == "ghostfont" && w.size() > 1) load_reference_font(s, std::filesystem::path(rest(w)));
  else if (word == "svg") svg_command(s, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (word == "fontbrush") font_brush_command(s, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (word == "filter") filter_command(s, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (word == "auto") begin_automation(s, automation_kind_from_word(w.size() > 1 ? w[1] : std::string()));
  else if (word == "script") script_scenario_command(s, line);
  else if (word == "cmd") console_scenario_command(s, rest(w));
  else if (word == "language") language_scenario_command(s, std::vector<std::string>(w.begin() + 1, w.end()), std::cerr);
  else
    // A view's own word, named like the view ("board", "poster", "lab").
    for (const ui::ViewEntry& e : ui::view_table())
      if (e.scenario_word && word == e.name) return e.scenario_word(s, {w.begin() + 1, w.end()});
}

}  // namespace quillora
