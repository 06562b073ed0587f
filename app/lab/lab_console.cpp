// The words after "lab" in scenarios and the console: the module grid and
// the Lab glyph's cells, the style gradient, the mode, and the generative
// effect with its settings and applies. Malformed commands change nothing.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/liquid/liquid_console.h"
#include "app/lab/lab.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "core/model/em_scale.h"
#include "core/modules/modules.h"

namespace quillora {
namespace {

// Decimal floating-point text, with an optional leading "+"; infinities and
// not-a-number come back as they read.
std::optional<double> lab_number_any(std::string_view w) {
  // std::from_chars takes a leading minus but no plus, so one plus is dropped first; a second one
  // still makes the word unreadable.
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  if (w.empty()) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v, std::chars_format::general);
  // The whole word must be consumed: "12px" stops at the p and gives none, and so does a magnitude
  // outside the range of double, such as 1e999.
  if (ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
  return v;
}

// A finite number: what the panels could show.
std::optional<double> lab_number(std::string_view w) {
  const auto v = lab_number_any(w);
  return v && std::isfinite(*v) ? v : std::nullopt;
}

// A word that reads as an infinity or not-a-number: the command is ignored.
bool lab_not_finite(const std::vector<std::string>& w, std::size_t i) {
  // A missing or unreadable word is not reported here, so callers go on and apply their own
  // fallback to it.
  const auto v = i < w.size() ? lab_number_any(w[i]) : std::nullopt;
  return v && !std::isfinite(*v);
}

// An index past the end reads like an unreadable word, so callers can ask for optional arguments
// without checking the word count.
std::optional<double> lab_word_number(const std::vector<std::string>& w, std::size_t i) {
  return i < w.size() ? lab_number(w[i]) : std::nullopt;
}

// An unsigned decimal integer with at most one leading "+", within 64 bits.
std::optional<std::uint64_t> lab_seed(std::string_view w) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  if (w.empty() || !std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  // The digits-only test has already refused signs and points; what can still fail is the size, as
  // with 18446744073709551616, one more than 64 bits hold.
  if (ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
  return v;
}

// Within the panels' ranges, truncated: a huge grid would hang the canvas.
std::uint64_t lab_grid_count(double v, double lo, double hi) { return std::uint64_t(std::clamp(std::trunc(v), lo, hi)); }

// Columns, rows and the rows below the baseline at once: one step, named as
// the Lab's grid.
void lab_word_grid(AppState& s, const std::vector<std::string>& w) {
  recorded_font_edit(
      s,
      [&](Font& f) {
        ModuleGrid& grid = writable_module_grid(f);
        // Each count stands alone: a missing or unreadable word leaves its field as it was. "grid
        // 80 x 2.9" sets 64 columns, keeps the rows and sets 2 below.
        if (const auto v = lab_word_number(w, 1)) grid.cols = lab_grid_count(*v, 1, 64);
        if (const auto v = lab_word_number(w, 2)) grid.rows = lab_grid_count(*v, 1, 64);
        if (const auto v = lab_word_number(w, 3)) grid.below = lab_grid_count(*v, 0, 32);
      },
      std::string(tr(s.lang, "Grille du Lab", "Lab grid")));
}

// Runs one change on the font's grid as a recorded edit; writable_module_grid creates the grid
// first when the font has none.
template <class Change>
void lab_grid_edit(AppState& s, Change&& change) {
  recorded_font_edit(s, [&](Font& f) { change(writable_module_grid(f)); }, std::string(tr(s.lang, "Grille du Lab", "Lab grid")));
}

// Cells laid by words, named as the cells painted on the canvas.
std::string lab_cells_step_name(const AppState& s) { return std::string(tr(s.lang, "Cellules du Lab", "Lab cells")); }

// Replaces all the Lab glyph's cells with those drawn in one word, its rows separated by bars.
// "a||b" splits into "a", an empty row and "b", so empty rows keep their place; without a word
// there is a single empty row.
void lab_word_cells(AppState& s, const std::vector<std::string>& w) {
  if (!s.lab_glyph) return;
  std::vector<std::string> rows;
  const std::string text = w.size() > 1 ? w[1] : std::string();
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    rows.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  const std::vector<ModuleCell> cells = parse_module_rows(rows);
  const std::size_t g = *s.lab_glyph;
  recorded_font_edit(
      s, [&](Font& f) {
        // The comparison comes before edit_glyph, so laying the same cells again leaves the glyph
        // untouched. It compares vectors, so the same cells in another order count as a change.
        if (f.glyphs[g]->modules != cells) edit_glyph(f, g).modules = cells;
      },
      lab_cells_step_name(s));
}

// Takes the column, then the row; both must be readable or nothing happens.
void lab_word_toggle(AppState& s, const std::vector<std::string>& w) {
  const auto c = lab_word_number(w, 1), r = lab_word_number(w, 2);
  if (!s.lab_glyph || !c || !r) return;
  // Clamped before the conversion, because converting a double outside the range of uint8_t is
  // undefined: 300 becomes 255 and -3 becomes 0.
  const ModuleCell cell{std::uint8_t(std::clamp(std::trunc(*c), 0.0, 255.0)),
                        std::uint8_t(std::clamp(std::trunc(*r), 0.0, 255.0))};
  const std::size_t g = *s.lab_glyph;
  recorded_font_edit(
      s,
      [&](Font& f) {
        std::vector<ModuleCell>& cells = edit_glyph(f, g).modules;
        if (std::find(cells.begin(), cells.end(), cell) != cells.end()) remove_cell(cells, cell);
        else cells.push_back(cell);
      },
      lab_cells_step_name(s));
}

void lab_word_gen(AppState& s, const std::vector<std::string>& w) {
  if (w.size() < 2) return;
  const std::string& sub = w[1];
  EffectParams& p = s.gen_params;
  if (sub == "set" && w.size() > 2) {
    // Clamped to the panel's ranges: a pitch of 0 would hang the workers.
    if (lab_not_finite(w, 3)) return;
    // Infinities have already returned, so a missing or unreadable word counts as 0 here and the
    // clamps below bring it into the slot's range.
    const double v = lab_word_number(w, 3).value_or(0);
    // These two ranges depend on the current effect kind, while those of thickness and angle are
    // the same for every kind.
    const SlotRange p1 = effect_p1_range(p.kind), p4 = effect_p4_range(p.kind);
    if (w[2] == "spacing") p.p1 = std::clamp(v, p1.lo, p1.hi);
    else if (w[2] == "thickness") p.p2 = std::clamp(v, kEffectP2Range.lo, kEffectP2Range.hi);
    else if (w[2] == "angle") p.angle = std::clamp(v, kEffectAngleRange.lo, kEffectAngleRange.hi);
    else if (w[2] == "amount") p.p4 = std::clamp(v, p4.lo, p4.hi);
  } else if (sub == "seed") {
    // A missing, malformed or too large seed gives 7 rather than keeping the current one.
    p.seed = (w.size() > 2 ? lab_seed(w[2]) : std::nullopt).value_or(7);
  } else if (sub == "model" && w.size() > 2) {
    if (const auto kind = effect_kind_by_name(w[2])) {
      // p refers to the state's own parameters and the next assignment replaces them whole, so the
      // seed has to be saved first and put back after.
      const std::uint64_t seed = p.seed;
      p = effect_defaults(*kind, doc(s).font ? em_scale(*doc(s).font) : 1.0);
      p.seed = seed;
    }
  } else if (sub == "apply") {
    if (s.lab_glyph) apply_effect_to_glyph(s, *s.lab_glyph);
  } else if (sub == "apply-all") {
    apply_effect_to_drawn(s);
  } else if (sub == "inflate" && w.size() > 3) {
    if (w[2] == "set") {
      const InflateSettingInfo* row = inflate_setting_by_key(w[3]);
      if (!row) return;
      if (lab_not_finite(w, 4)) return;
      // The row holds a pointer to the member it controls, so one line serves every setting;
      // without a readable value it writes 0.
      p.inflate.*row->field = lab_word_number(w, 4).value_or(0);
    } else if (w[2] == "preset") {
      // A preset replaces all the Inflate settings together; the kind, the slots and the seed
      // stay.
      if (const auto model = inflate_model_by_name(w[3])) p.inflate = inflate_preset(*model);
    }
  }
}

}  // namespace

void lab_console_command(AppState& s, const std::vector<std::string>& w) {
  // The branches below dereference the font without testing it again, so this return has to stay
  // ahead of them.
  if (!doc(s).font) return;
  ensure_lab_glyph(s);
  // Must precede the branches: shape, size and dir each change only some of the controls, then
  // apply_style_controls writes them all. Stale controls would carry another master's values into
  // this style.
  sync_style_controls(s);
  if (w.empty()) return;
  const std::string& c = w[0];
  ModuleStyleControls& controls = s.lab.style_controls;
  if (c == "grid") {
    lab_word_grid(s, w);
  } else if (c == "diagonals") {
    // Only "off" turns diagonals off; any other word, or none, turns them on.
    const bool on = !(w.size() > 1 && w[1] == "off");
    lab_grid_edit(s, [&](ModuleGrid& g) { g.diagonals = on; });
  } else if (c == "bridge") {
    if (const auto v = lab_word_number(w, 1)) lab_grid_edit(s, [&](ModuleGrid& g) { g.bridge = std::clamp(*v, 0.0, 1.0); });
  } else if (c == "fillet") {
    if (const auto v = lab_word_number(w, 1)) lab_grid_edit(s, [&](ModuleGrid& g) { g.fillet = std::clamp(*v, 0.0, 0.5); });
  } else if (c == "shape") {
    if (const auto from = lab_word_number(w, 1)) {
      controls.shape_from = *from;
      // With one number both ends take it, so "shape 2" gives an even style without a gradient
      // between its ends.
      controls.shape_to = lab_word_number(w, 2).value_or(*from);
      apply_style_controls(s);
    }
  } else if (c == "size") {
    if (const auto from = lab_word_number(w, 1)) {
      // Sizes are typed in percent and stored as factors: "size 80 120" stores 0.8 and 1.2, and
      // "size 80" stores 0.8 twice.
      controls.size_from = *from / 100;
      controls.size_to = lab_word_number(w, 2).value_or(*from) / 100;
      apply_style_controls(s);
    }
  } else if (c == "dir") {
    const std::string d = w.size() > 1 ? w[1] : std::string();
    // A missing or unknown direction selects None, and the style is still written.
    controls.gradient = d == "horizontal" ? ShapeGradient::Horizontal
                        : d == "vertical" ? ShapeGradient::Vertical
                        : d == "diagonal" ? ShapeGradient::Diagonal
                                          : ShapeGradient::None;
    apply_style_controls(s);
  } else if (c == "mode") {
    const std::string m = w.size() > 1 ? w[1] : std::string();
    // Liquid editing belongs to the Edit view's Liquid tool.
    if (m == "gen" || m == "generation") s.lab.mode = LabMode::Generative;
    else if (m == "liquid") open_liquid_editing(s);
    else s.lab.mode = LabMode::Modules;
  } else if (c == "liquid") {
    // The Liquid tool's words, handed on whole.
    liquid_console_command(s, std::vector<std::string>(w.begin() + 1, w.end()));
  } else if (c == "glyph") {
    // Cleared before the search, so an unknown name leaves no Lab glyph until ensure_lab_glyph
    // chooses one again, as the next command does. The first glyph with the name wins.
    s.lab_glyph.reset();
    if (w.size() > 1)
      for (std::size_t i = 0; i < doc(s).font->glyphs.size(); ++i)
        if (doc(s).font->glyphs[i]->name == w[1]) {
          s.lab_glyph = i;
          break;
        }
  } else if (c == "cells") {
    lab_word_cells(s, w);
  } else if (c == "toggle") {
    lab_word_toggle(s, w);
  } else if (c == "apply") {
    if (s.lab_glyph) apply_modules_to_glyph(s, *s.lab_glyph);
  } else if (c == "applyall") {
    apply_modules_to_all(s);
  } else if (c == "gen") {
    lab_word_gen(s, w);
  }
}

}  // namespace quillora
