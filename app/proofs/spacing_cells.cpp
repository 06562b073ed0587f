/*
 * Turns the glyphs of the proof rows into cells of sidebearings and widths, and writes an edited
 * cell back into the font. Reading goes from a glyph index and layer key to a layer, then to a
 * number measured on the decomposed outline, then to a rounded figure. set_glyph_metric does not
 * test whether a metric key or aligned components hold the cell, so the caller has to ask
 * spacing_cell_editable first.
 */
#include "app/proofs/spacing_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/model/font.h"
#include "core/model/outline.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

bool maps_to_space(const Glyph& g) {
  for (std::uint32_t u : g.unicodes)
    if (u == 0x20) return true;
  return false;
}

bool blank_key(const StatedKey& key) {
  return !key || key->find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

const StatedKey& row_key(const Layer& layer, MetricRow row) {
  switch (row) {
    case MetricRow::LeftSide: return layer.lsb_key;
    case MetricRow::RightSide: return layer.rsb_key;
    case MetricRow::AdvanceWidth: break;
  }
  return layer.width_key;
}

// False for a layer without components, which is what lets metric_holder take components.front()
// after a true answer.
bool only_aligned_components(const Layer& layer) {
  if (!layer.contours.empty() || layer.components.empty()) return false;
  for (const Component& c : layer.components)
    if (!c.aligned) return false;
  return true;
}

}  // namespace

const char* metric_row_label(MetricRow row, Lang lang) {
  switch (row) {
    case MetricRow::LeftSide: return tr(lang, "Gauche", "Left");
    case MetricRow::RightSide: return tr(lang, "Droite", "Right");
    case MetricRow::AdvanceWidth: break;
  }
  return tr(lang, "Chasse", "Width");
}

const char* metric_undo_label(MetricRow row, Lang lang) {
  switch (row) {
    case MetricRow::LeftSide: return tr(lang, "Approche gauche", "Left sidebearing");
    case MetricRow::RightSide: return tr(lang, "Approche droite", "Right sidebearing");
    case MetricRow::AdvanceWidth: break;
  }
  return tr(lang, "Chasse", "Width");
}

// The list starts with the edited glyph, so it stays first even when no row shows it or it maps to
// a space. Rows H a H with a edited give a, H.
std::vector<std::size_t> spacing_glyph_list(const Font& font, const std::vector<ProofRow>& rows, std::size_t edited) {
  std::vector<std::size_t> list{edited};
  for (const ProofRow& row : rows)
    for (const ProofItem& item : row) {
      // The gap test comes first: a gap's glyph index names no glyph and must not be looked up.
      if (item.gap || item.glyph == edited || maps_to_space(*font.glyphs[item.glyph])) continue;
      if (std::find(list.begin(), list.end(), item.glyph) == list.end()) list.push_back(item.glyph);
    }
  return list;
}

const Layer* spacing_layer(const Font& font, std::size_t glyph, const std::string& key) {
  if (glyph >= font.glyphs.size()) return nullptr;
  const Glyph& g = *font.glyphs[glyph];
  const auto it = g.layers.find(key);
  return it == g.layers.end() ? nullptr : &it->second;
}

// The width is answered before the bounds are asked for, so a blank glyph still has one. With
// width 600 and x_max 560 the right side is 40; an outline that passes the advance gives a
// negative value.
std::optional<double> metric_value(const Font& font, const Layer& layer, const std::string& key, MetricRow row) {
  if (row == MetricRow::AdvanceWidth) return layer.width;
  const auto box = decomposed_bounds(font, layer, key);
  if (!box) return std::nullopt;
  return row == MetricRow::LeftSide ? box->x_min : layer.width - box->x_max;
}

// Halves round away from zero: 2.5 shows as 3 and -2.5 as -3.
long long shown_metric(double value) {
  const long long v = std::llround(value);
  return v == 0 ? 0 : v;
}

// A stated key wins over the components, and is returned with its blanks untrimmed.
std::optional<std::string> metric_holder(const Layer& layer, MetricRow row) {
  const auto& key = row_key(layer, row);
  if (!blank_key(key)) return *key;
  if (only_aligned_components(layer)) return layer.components.front().base;
  return std::nullopt;
}

bool spacing_cell_editable(const Font& font, std::size_t glyph, const std::string& key, MetricRow row) {
  const Layer* layer = spacing_layer(font, glyph, key);
  if (!layer || metric_holder(*layer, row)) return false;
  return row == MetricRow::AdvanceWidth || decomposed_bounds(font, *layer, key).has_value();
}

// `keys` is read at the index of each glyph, so it needs at least as many entries as `glyphs`.
std::vector<SpacingCell> editable_spacing_cells(const Font& font, const std::vector<std::size_t>& glyphs,
                                                const std::vector<std::string>& keys) {
  std::vector<SpacingCell> cells;
  for (MetricRow row : {MetricRow::LeftSide, MetricRow::RightSide, MetricRow::AdvanceWidth})
    for (size_t c = 0; c < glyphs.size(); ++c)
      if (spacing_cell_editable(font, glyphs[c], keys[c], row)) cells.push_back({glyphs[c], row});
  return cells;
}

// The text is rewritten in ASCII, checked against a strict grammar, then converted: "−12,5"
// becomes "-12.5" and gives -13. The comma is never a thousands mark, so "1,000" gives 1. The
// grammar keeps out forms strtod would accept, such as "inf" or "0x10".
std::optional<long long> parse_metric_value(std::string_view text) {
  std::u32string chars = unicode::utf8_to_utf32(text);
  size_t a = 0, b = chars.size();
  while (a < b && unicode::is_white_space(chars[a])) ++a;
  while (b > a && unicode::is_white_space(chars[b - 1])) --b;
  std::string s;
  for (size_t i = a; i < b; ++i) {
    const char32_t c = chars[i];
    if (c == ',') s += '.';
    else if (c == U'\u2212') s += '-';
    else if (c < 0x80) s += char(c);
    else return std::nullopt;
  }
  // Sign, digits, optional fraction, optional exponent; nothing else.
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  const double v = std::strtod(s.c_str(), nullptr);
  // The limit applies before rounding: 20000.4 is refused, not brought down to 20000.
  if (!std::isfinite(v) || std::fabs(v) > 20000) return std::nullopt;
  return std::llround(v);
}

void set_glyph_metric(AppState& s, std::size_t glyph, const std::string& key, MetricRow row, double value,
                      bool& undo_done) {
  if (!doc(s).font) return;
  const Layer* found = spacing_layer(*doc(s).font, glyph, key);
  if (!found) return;
  const auto current = metric_value(*doc(s).font, *found, key, row);
  if (!current) return;
  const double target = row == MetricRow::AdvanceWidth ? std::max(value, 0.0) : value;
  // Compared with the rounded value the table shows: at 49.6, typing 50 changes nothing and the
  // fraction stays.
  if (std::fabs(double(std::llround(*current)) - target) < 1e-6) return;
  if (!undo_done) {
    push_layer_undo(s, glyph, key, metric_undo_label(row, s.lang));
    undo_done = true;
  }
  Layer copy = *found;
  switch (row) {
    case MetricRow::LeftSide: {
      // The outline and the width move by the same amount, which keeps the right side as it was.
      // Width 600, left 40, target 50: the shift is 10, the width becomes 610.
      const double shift = target - *current;
      Affine move;
      move.dx = shift;
      transform_layer(copy, move);
      copy.width += shift;
      break;
    }
    case MetricRow::RightSide: copy.width = copy.width - *current + target; break;
    case MetricRow::AdvanceWidth: copy.width = target; break;
  }
  edit_glyph(*doc(s).font, glyph).layers[key] = std::move(copy);
  mark_glyph_edited(s, glyph);
  touch(s);
}

}  // namespace quillora
