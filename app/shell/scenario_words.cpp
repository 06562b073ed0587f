/*
 * Runs one text command against the application state. The line is split at white space, the first
 * word picks a branch of one long chain, and that branch either changes the state through a small
 * helper above it or hands the remaining words to the feature's own console command. Font changes
 * made here go either through recorded_font_edit or straight into the font, followed by touch.
 * Results and reports are printed to the standard error stream, and a first word that no branch
 * knows passes through without a message.
 */
#include "app/shell/scenario_words.h"

#include "formats/load_font_file.h"
#include "common/text.h"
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
#include "app/services/svg_import.h"
#include "app/fontview/actions.h"
#include "app/lab/lab.h"
#include "app/commands/commands.h"
#include "app/services/crash_reports.h"
#include "app/services/export_run.h"
#include "app/shell/documents.h"
#include "app/shell/opening.h"
#include "app/shell/saving.h"
#include "app/services/review_bridge.h"
#include "app/services/specimen_cards.h"
#include "app/specimen/specimen_console.h"
#include "app/shell/touch.h"
#include "app/services/update_check.h"
#include "app/shell/undo.h"
#include "glyphdata/glyph_names.h"
#include "inflate/inflate_settings.h"
#include "interpolation/variation_model.h"
#include "model/align.h"
#include "model/brush.h"
#include "model/glyph_set.h"
#include "model/location.h"
#include "platform/files.h"
#include "project/project_file.h"

namespace quillora {
namespace {

// Copies the words out of the views, which point into the line, so the list owns its text and can
// be passed on as strings.
std::vector<std::string> split_words(std::string_view line) {
  const auto words = split_at_white_space(line);
  return {words.begin(), words.end()};
}

// The words from `first` on, joined with single spaces.
std::string rest(const std::vector<std::string>& w, size_t first = 1) {
  // Splitting has already dropped the original white space, so a run of spaces in a path or a
  // sample text comes back as a single one. The result is empty when there is no word at `first`.
  std::string out;
  for (size_t i = first; i < w.size(); ++i) out += (i > first ? " " : "") + w[i];
  return out;
}

// An unsigned decimal with an optional "+"; none for anything else or an overflow.
std::optional<uint64_t> parse_index(std::string_view t) {
  // from_chars takes no plus sign, so one is removed by hand: "+7" gives 7, while "+", "++7" and
  // "-1" give nothing.
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Checking the end as well as the error refuses a number with a tail: "7x" parses as 7 but stops
  // before the x.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// A finite decimal with an optional "+", read the same way whatever the system locale: "1e3" gives
// 1000, and a comma as decimal sign is refused.
std::optional<double> parse_real(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars also accepts "inf" and "nan"; the isfinite test keeps them out of axis values and
  // factors.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Folds A to Z only, by adding 32 ('A' is 65, 'a' is 97). The bytes of accented letters must match
// exactly, so "É" and "é" differ.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The edited layer of the active glyph, for writing.
Layer* edited_layer(AppState& s, std::size_t glyph) {
  // The pointer leads into the glyph's own layer map and is null when the edited key has no layer.
  // The callers below dereference it unchecked, so they must look the layer up first.
  auto& layers = edit_glyph(*s.font, glyph).layers;
  const auto it = layers.find(edited_layer_key(s));
  return it == layers.end() ? nullptr : &it->second;
}

void word_tab(AppState& s, const std::vector<std::string>& w) {
  // Tab numbers count from 1: "tab 3" switches to index 2. Zero is raised to 1 before the
  // subtraction, since 0 - 1 would wrap to a huge unsigned value. A word that is neither a number
  // nor a known one does nothing.
  if (w.size() < 2) return;
  if (w[1] == "close") close_document(s);
  else if (w[1] == "next") cycle_document(s, 1);
  else if (w[1] == "prev") cycle_document(s, -1);
  else if (auto n = parse_index(w[1])) switch_document(s, size_t(std::max<uint64_t>(*n, 1) - 1));
}

void word_save(AppState& s, const std::string& path) {
  // Straight to the path, in the format its extension names, the document left
  // as it is; written safely all the same. A refused format says why.
  MessageLanguageScope language(s.lang == Lang::En);
  const auto saved = save_font_file(*s.font, path);
  std::cerr << fmt::format("save {} : {}\n", path, saved ? "ok" : "échec");
  if (!saved) std::cerr << saved.error() << '\n';
}

void word_view(AppState& s, const std::string& name) {
  // A name the scripts do not know opens the Edit view, as a bare "view" does.
  s.view = view_from_name(name).value_or(View::Edit);
}

void word_show(AppState& s, const std::vector<std::string>& w) {
  if (w.size() < 2) return;
  // Only "off" switches off: "show fill", "show fill on" and even "show fill 0" all switch on.
  const bool on = !(w.size() > 2 && w[2] == "off");
  Settings& t = s.settings;
  // Pointers to the live flags, which sit in the settings, the editor and the preview options
  // alike. A new switch needs just a row here; a name not in the table changes nothing.
  const std::pair<const char*, bool*> switches[] = {
      {"metrics", &t.show_metrics}, {"fill", &t.show_fill},           {"coords", &t.show_coords},
      {"ghost", &t.show_ghost},     {"rulers", &t.show_rulers},       {"witness", &t.show_witness},
      {"spacing", &t.witness_table}, {"background", &t.show_background}, {"guides", &t.show_guides},
      {"solid", &s.editor.solid_preview},      {"screen", &s.preview_options.screen_rendering},
  };
  for (const auto& [name, flag] : switches)
    if (w[1] == name) *flag = on;
}

// Jumps first and prints afterwards, so the list shows the history as it stands after the jump.
// The number is passed on as typed, without the minus one that "tab" applies.
void word_history(AppState& s, const std::vector<std::string>& w) {
  if (w.size() > 1)
    if (auto n = parse_index(w[1])) go_to_history(s, size_t(*n));
  for (const auto& line : history_lines(s)) std::cerr << line << '\n';
}

void word_addglyph(AppState& s, const std::vector<std::string>& w) {
  // A name already in the font is left alone, so repeating the command adds no second glyph.
  if (w.size() < 2 || glyph_index(*s.font, w[1])) return;
  // A name that stands for a character ("Q", "eacute") carries it, unless
  // another glyph has it already; a variant ("Q.alt") carries none.
  Glyph g = new_glyph(w[1]);
  const auto cp = w[1].find('.') == std::string::npos ? char_of_glyph_name(w[1]) : std::nullopt;
  if (cp && !glyph_index_by_unicode(*s.font, *cp)) g.unicodes.push_back(*cp);
  // The glyph is moved into the font, so this function can run only once. Reindexing comes after
  // the insertion so that it covers the new glyph.
  recorded_font_edit(s, [&](Font& f) {
    insert_glyph(f, std::move(g));
    reindex_glyphs(f);
  });
}

void word_dropmaster(AppState& s, const std::string& name) {
  const Master* found = nullptr;
  for (const Master& m : s.font->masters)
    if (m.name == name) {
      // The first master with the name wins when several share it.
      found = &m;
      break;
    }
  if (!found) return;
  // The id is copied because `found` points into the master list that the deletion is about to
  // change. Afterwards the first remaining master becomes current, whichever one was deleted, or
  // the empty string when none is left.
  const std::string id = found->id;
  recorded_font_edit(s, [&](Font& f) {
    delete_master(f, id);
    s.current_master = f.masters.empty() ? std::string() : f.masters.front().id;
  });
}

void word_components(AppState& s) {
  const uint64_t moved = realign_components(*s.font);
  touch(s);
  std::cerr << fmt::format("components resolve : {} calque(s) replacé(s)\n", moved);
}

// A preset name is tried before a number, ignoring ASCII case. Numbers count from 0 here, so
// "brush 0" is the first preset; one past the end leaves the brush as it is.
void word_brush(AppState& s, const std::vector<std::string>& w) {
  const auto presets = brush_presets();
  std::optional<size_t> index;
  if (w.size() > 1) {
    for (size_t i = 0; i < presets.size() && !index; ++i)
      if (ascii_iequal(presets[i].name, w[1])) index = i;
    if (!index)
      if (auto n = parse_index(w[1])) index = size_t(*n);
  }
  if (index && *index < presets.size()) {
    s.settings.brush = presets[*index];
    s.settings.brush_preset = *index;
  }
  // Looks at every word, so "brush skeleton" and "brush 2 skeleton" both work. The flag is only
  // ever switched on here.
  for (const auto& word : w)
    if (word == "skeleton") s.settings.brush_skeleton = true;
}

void word_melt(AppState& s, const std::vector<std::string>& w) {
  // A missing or unreadable number counts as 0, and the range is 0 to 1: "melt 1.7" stores 1,
  // "melt abc" stores 0.
  double x = w.size() > 1 ? parse_real(w[1]).value_or(0) : 0;
  x = std::clamp(x, 0.0, 1.0);
  // The brush setting changes even when no glyph is being edited; the rest applies the value to
  // the edited layer too, if it has ink.
  s.settings.brush.melt = x;
  const auto g = edited_glyph(s);
  if (!g) return;
  const auto& layers = s.font->glyphs[*g]->layers;
  const auto it = layers.find(edited_layer_key(s));
  // Tested on the font as read, before edited_layer asks for write access, because the next line
  // dereferences both the layer and its ink.
  if (it == layers.end() || !it->second.ink) return;
  edited_layer(s, *g)->ink->melt = x;
  mark_glyph_edited(s, *g);
  touch(s);
}

void word_metrickey(AppState& s, const std::vector<std::string>& w) {
  const auto g = edited_glyph(s);
  if (!g || w.size() < 3) return;
  // Guarantees that edited_layer below returns a layer. "metrickey gauche n" then sets the left
  // key to "n" and "droite" the right one; any other second word sets the width key.
  if (!s.font->glyphs[*g]->layers.count(edited_layer_key(s))) return;
  Layer* layer = edited_layer(s, *g);
  (w[1] == "gauche" ? layer->lsb_key : w[1] == "droite" ? layer->rsb_key : layer->width_key) = w[2];
  mark_glyph_edited(s, *g);
  touch(s);
}

// An intermediate layer of the active glyph on the first axis at the value
// (the axis default when missing or not a number): interpolated from the
// masters, else a copy of the current master's layer, else empty.
void word_brace(AppState& s, const std::vector<std::string>& w) {
  const auto g = edited_glyph(s);
  if (!g || s.font->axes.empty()) return;
  const Axis& axis = s.font->axes.front();
  // The value is not held to the axis range here; a number outside it is used as given.
  const double value = (w.size() > 1 ? parse_real(w[1]) : std::nullopt).value_or(axis.default_);
  Location location;
  location[axis.tag] = value;
  const std::string key = format_location_key(location);
  const Glyph& glyph = *s.font->glyphs[*g];
  // Worked out before the recorded edit, while `glyph` still refers to the font as it was. The
  // location names just the first axis.
  std::optional<Layer> layer = interpolate_layer_at(normalized_master_locations(*s.font), glyph, location);
  if (!layer) {
    const auto own = glyph.layers.find(s.current_master);
    layer = own != glyph.layers.end() ? own->second : Layer{};
  }
  // Assigning by key replaces a layer already stored at the same location. The key is selected
  // only afterwards, when the layer exists.
  recorded_font_edit(s, [&](Font& f) { edit_glyph(f, *g).layers[key] = std::move(*layer); });
  s.selected_layer = key;
}

// "inflate set KEY VALUE" and "inflate preset NAME": the words of
// "lab gen inflate", kept under their older name.
void word_inflate(AppState& s, const std::vector<std::string>& w) {
  std::vector<std::string> words = {"gen", "inflate"};
  // Skips the first word, so "inflate preset NAME" becomes "gen inflate preset NAME". `w` must not
  // be empty, which the caller ensures.
  words.insert(words.end(), w.begin() + 1, w.end());
  lab_console_command(s, words);
}

// "dock n" chooses the current view's upper tab, "dock bottom n" its lower
// one; a missing or unreadable number is 0. The dock lowers a number past the
// last tab on its next frame.
void word_dock(AppState& s, const std::vector<std::string>& w) {
  const bool bottom = w.size() > 1 && w[1] == "bottom";
  // The number is the third word after "bottom", otherwise the second: "dock bottom 2" reads w[2],
  // "dock 2" reads w[1].
  const std::size_t at = bottom ? 2 : 1;
  const uint64_t n = (w.size() > at ? parse_index(w[at]) : std::nullopt).value_or(0);
  // Capped rather than cut to 32 bits, where 4294967296 would turn into 0 and pick the first tab.
  // The slot depends on the current view, so a "view" command has to come before "dock".
  const uint32_t index = uint32_t(std::min<uint64_t>(n, UINT32_MAX));
  (bottom ? s.dock_bottom_tab : s.dock_top_tab)[dock_slot(s.view)] = index;
}

// "vmetrics [info | apply [factor] | window]": opens the Font info window's
// masters, applies the family's recommendation or opens the export dialog,
// then prints the family report as it stands.
void word_vmetrics(AppState& s, const std::vector<std::string>& w) {
  const std::string sub = w.size() > 1 ? w[1] : std::string();
  if (sub == "info") {
    ui::show_font_info(s, FontInfoTab::MastersAxes);
  } else if (sub == "apply") {
    // The factor is stored before the report is asked for, and it stays in the font info state
    // afterwards. An unreadable one leaves the previous factor in force.
    if (w.size() > 2)
      if (const auto factor = parse_real(w[2])) s.font_info.target_line_height = *factor;
    const auto report = ui::family_vertical_metrics_report(s);
    const size_t n = apply_vertical_metrics(
        s, {report->recommended_ascender, report->recommended_descender, report->recommended_line_gap});
    std::cerr << fmt::format("vmetrics : appliqué à {} fonte(s)\n", n);
  } else if (sub == "window") {
    open_export_window(s);
  }
  // The report is computed afresh, not reused from above, so after "apply" it describes the
  // changed metrics. A bare "vmetrics" does only this.
  std::cerr << "vmetrics :\n" << format_vertical_metrics_report(*ui::family_vertical_metrics_report(s));
}

}  // namespace

void run_scenario_command(AppState& s, std::string_view line) {
  // Noted before the line is even split, so the action is already on record if the command throws,
  // as "panic" does on purpose.
  s.last_action = "scénario : " + std::string(line);
  set_last_action(s.last_action);
  const auto w = split_words(line);
  // From here on there is at least one word, which every `w.begin() + 1` below relies on. Where
  // the argument count is part of a branch's condition, a word without its argument, such as a
  // bare "open", falls through the chain and does nothing.
  if (w.empty()) return;
  const std::string& word = w[0];
  if (word == "a11y") s.a11y_survey = 1;
  else if (word == "shot" && w.size() > 1) s.stop_shot = rest(w);
  else if (word == "panic") throw InternalError("panique demandée par le scénario");
  else if (word == "review") send_to_review_tool(s);
  else if (word == "check" || (word == "update" && w.size() > 1 && w[1] == "check")) start_update_check(nullptr, true);
  else if (word == "tab") word_tab(s, w);
  else if (word == "open" && w.size() > 1) open_path(s, rest(w));
  else if (word == "openasync" && w.size() > 1) open_path_in_background(s, rest(w));
  else if (word == "save" && w.size() > 1) word_save(s, rest(w));
  else if (word == "savefont" && w.size() > 1) {
    // Unlike "save", which writes the font straight to the path, this goes through save_to with
    // the whole application state, and reports just success or failure.
    const bool ok = save_to(s, rest(w));
    std::cerr << fmt::format("savefont {} : {}\n", rest(w), ok ? "ok" : "échec");
  } else if (word == "view") word_view(s, w.size() > 1 ? w[1] : std::string());
  else if (word == "dock") word_dock(s, w);
  else if (word == "lab") lab_console_command(s, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (word == "show") word_show(s, w);
  else if (word == "sample") s.settings.sample = rest(w);
  else if (word == "text") {
    // The tab is opened first because the contextual forms are applied to the editor's text. They
    // get the preview font when there is one, otherwise null.
    open_glyph_tab(s.editor, glyph_names_for_text(rest(w), *s.font));
    apply_contextual_forms(s.editor, *s.font, s.preview.preview_font ? &*s.preview.preview_font : nullptr);
    s.view = View::Edit;
  } else if (word == "select") {
    // Replaces the selection instead of adding to it, so a bare "select" clears it.
    s.font_view.selection.clear();
    for (size_t i : glyph_indices_of(std::vector<std::string>(w.begin() + 1, w.end()), *s.font))
      s.font_view.selection.insert(i);
  } else if (word == "history") word_history(s, w);
  else if (word == "family") {
    // A bare "family" sets an empty name.
    s.font->info.family = rest(w);
    touch(s);
  } else if (word == "addglyph") word_addglyph(s, w);
  else if (word == "dropmaster") word_dropmaster(s, rest(w));
  else if (word == "components") word_components(s);
  else if (word == "vmetrics") word_vmetrics(s, w);
  else if (word == "brush") word_brush(s, w);
  else if (word == "melt") word_melt(s, w);
  else if (word == "metrickey") word_metrickey(s, w);
  else if (word == "brace") word_brace(s, w);
  else if (word == "inflate") word_inflate(s, w);
  else if (word == "font") font_list_command(s, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (word == "fontinfo") {
    // "fontinfo", "fontinfo kerning", "fontinfo close"
    if (w.size() > 1 && w[1] == "close") s.font_info.open = false;
    else ui::show_font_info(s, w.size() > 1 ? ui::font_info_tab_from_name(w[1]) : std::nullopt);
  } else if (word == "var" && w.size() > 2) {
    // An unreadable value leaves the preview axis where it was.
    if (auto v = parse_real(w[2])) set_preview_axis_value(s.preview, w[1], float(*v));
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
  else if (word == "poster") poster_scenario_command(s, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (word == "script") script_scenario_command(s, line);
  else if (word == "cmd") console_scenario_command(s, rest(w));
  else if (word == "board") run_board_scenario_command(s, std::vector<std::string>(w.begin() + 1, w.end()), std::cerr);
  else if (word == "language") language_scenario_command(s, std::vector<std::string>(w.begin() + 1, w.end()), std::cerr);
}

}  // namespace quillora
