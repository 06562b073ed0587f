/*
 * Parses metric keys such as "=H+10", compares the sidebearings and widths they ask for with the
 * current ones, and writes corrections back. Evaluation only reads the font and returns
 * mismatches; the update functions apply these and evaluate again, because a corrected glyph may
 * be the reference of another. Side keys depend on a measurable outline, width keys only on the
 * referenced advance. The one piece of shared state is the measuring function for automatic keys,
 * which must be set before such keys have a value.
 */
#include "core/outline/metric_keys.h"

#include <atomic>
#include <charconv>
#include <cmath>

#include "core/model/em_scale.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/sidebearings.h"

namespace quillora {

namespace {

// Null until set_auto_sidebearings is called; until then metric_key_value gives nothing for an
// automatic key.
std::atomic<AutoSidebearings> auto_measure{nullptr};

// These words go into the side field of each mismatch, and update_rounds compares against them to
// choose what to change, so both uses must share the constants.
constexpr std::string_view kLeftWord = "gauche";
constexpr std::string_view kRightWord = "droite";
constexpr std::string_view kWidthWord = "chasse";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal number with optional sign, fraction and exponent, and nothing else
// (no "inf" or "nan", no hexadecimal).
std::optional<double> read_decimal(std::string_view s) {
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      return std::nullopt;
  // from_chars takes a leading minus but no leading plus.
  if (s.front() == '+') {
    s.remove_prefix(1);
    // A second sign is refused here, since from_chars would read the rest of "+-5" as -5.
    if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be consumed: "1.5.2" stops after 1.5 and is refused, as is a value out of
  // range.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

double apply_operation(const MetricKey& key, double base) {
  switch (key.operation) {
    case MetricKeyOperation::Add: return base + key.operand;
    case MetricKeyOperation::Subtract: return base - key.operand;
    case MetricKeyOperation::Multiply: return base * key.operand;
    case MetricKeyOperation::None: break;
  }
  return base;
}

// A key whose arithmetic overflows yields nothing rather than an advance or a
// sidebearing that no outline can take.
std::optional<double> finite_or_none(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// The pointer refers into the glyph's own map, so it must not outlive a change to that glyph's
// layers.
const Layer* layer_for(const Glyph& glyph, std::string_view master_id) {
  auto it = glyph.layers.find(master_id);
  return it == glyph.layers.end() ? nullptr : &it->second;
}

// The box of the measured outline; none when empty or cut short by the
// component budget, so a partly drawn tree is never taken for the glyph.
std::optional<Rect> measured_bounds(const Font& font, const Layer& layer, std::string_view key) {
  ComponentBudget budget;
  auto box = decomposed_bounds(font, layer, key, &budget);
  if (budget.exhausted) return std::nullopt;
  return box;
}

std::optional<MetricKey> parsed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return parse_metric_key(*text);
}

// Uses the referenced layer's advance and its arithmetic only; the opposite flag has no effect on
// a width. No outline is measured, so an empty glyph can serve as reference.
std::optional<double> width_key_value(const Font& font, std::string_view master_id,
                                      const MetricKey& key) {
  const Glyph* ref = glyph_by_name(font, key.reference);
  if (!ref) return std::nullopt;
  const Layer* layer = layer_for(*ref, master_id);
  if (!layer) return std::nullopt;
  return finite_or_none(std::round(apply_operation(key, layer->width)));
}

}  // namespace

// The release store pairs with the acquire load in metric_key_value, so a thread that sees the
// function also sees what was written before it was set.
void set_auto_sidebearings(AutoSidebearings measure) { auto_measure.store(measure, std::memory_order_release); }

// "=H+10" gives reference H, Add and 10; "=|n*0.5" also sets the opposite flag. Blanks are allowed
// around each part. Text without the equals sign, without a reference or with an unreadable
// operand gives no key.
std::optional<MetricKey> parse_metric_key(std::string_view text) {
  text = trim(text);
  if (text.empty() || text.front() != '=') return std::nullopt;
  std::string_view rest = trim(text.substr(1));
  if (rest.empty()) return std::nullopt;
  MetricKey key;
  if (rest.front() == '|') {
    key.opposite = true;
    rest = trim(rest.substr(1));
    if (rest.empty()) return std::nullopt;
  }
  // The first operator ends the reference, and a later sign belongs to the operand: "=H--5"
  // subtracts -5 and so adds 5. A glyph name containing one of these characters cannot be
  // referenced whole unless it starts with it.
  const std::size_t at = rest.find_first_of("-+*");
  if (at == std::string_view::npos || at == 0) {
    // An operator in first place belongs to the reference, which then names no glyph.
    key.reference = std::string(rest);
  } else {
    key.reference = std::string(trim(rest.substr(0, at)));
    const auto operand = read_decimal(trim(rest.substr(at + 1)));
    if (!operand) return std::nullopt;
    key.operand = *operand;
    key.operation = rest[at] == '+'   ? MetricKeyOperation::Add
                    : rest[at] == '-' ? MetricKeyOperation::Subtract
                                      : MetricKeyOperation::Multiply;
  }
  key.is_auto = equals_ignoring_ascii_case(key.reference, "auto");
  return key;
}

std::optional<std::pair<double, double>> sidebearings(const Font& font, const Layer& layer,
                                                      std::string_view layer_key) {
  const auto box = measured_bounds(font, layer, layer_key);
  if (!box) return std::nullopt;
  // An advance of 600 with a box from 50 to 540 gives 50 on the left and 60 on the right.
  return std::pair{box->x_min, layer.width - box->x_max};
}

std::optional<double> metric_key_value(const Font& font, std::string_view master_id,
                                       const Glyph& glyph, const MetricKey& key, bool left) {
  std::optional<std::pair<double, double>> sides;
  bool take_left = left;
  if (key.is_auto) {
    const AutoSidebearings measure = auto_measure.load(std::memory_order_acquire);
    if (!measure) return std::nullopt;
    // An automatic key measures the glyph that carries it, not a reference, and the opposite flag
    // is not applied.
    sides = measure(font, glyph, master_id, spacing_params(font));
  } else {
    const Glyph* ref = glyph_by_name(font, key.reference);
    if (!ref) return std::nullopt;
    const Layer* layer = layer_for(*ref, master_id);
    if (!layer) return std::nullopt;
    sides = sidebearings(font, *layer, master_id);
    // With sides of 50 and 60 on n, the key "=|n" on a left side takes 60.
    if (key.opposite) take_left = !left;
  }
  if (!sides) return std::nullopt;
  // Rounding comes after the arithmetic, with halves going away from zero: 50 * 0.25 = 12.5
  // becomes 13.
  return finite_or_none(std::round(apply_operation(key, take_left ? sides->first : sides->second)));
}

std::vector<MetricKeyMismatch> evaluate_metric_keys(const Font& font, std::string_view master_id,
                                                    std::optional<std::string_view> glyph_name) {
  std::vector<MetricKeyMismatch> found;
  auto visit = [&](const Glyph& glyph) {
    const Layer* layer = layer_for(glyph, master_id);
    // Glyphs without keys leave before the outline is measured.
    if (!layer || (!layer->lsb_key && !layer->rsb_key && !layer->width_key)) return;
    // Without a box the two side keys are skipped, but the width key is still checked.
    const auto box = measured_bounds(font, *layer, master_id);
    auto check = [&](std::string_view side, double expected, double current) {
      // Both values arrive rounded to whole units, so they are equal or at least 1 apart. An
      // outline starting at 49.6 counts as 50 and needs no correction.
      if (std::abs(expected - current) > 0.5)
        found.push_back({glyph.name, std::string(side), expected, current});
    };
    if (const auto key = parsed(layer->lsb_key); key && box)
      if (const auto expected = metric_key_value(font, master_id, glyph, *key, true))
        check(kLeftWord, *expected, std::round(box->x_min));
    if (const auto key = parsed(layer->rsb_key); key && box)
      if (const auto expected = metric_key_value(font, master_id, glyph, *key, false))
        check(kRightWord, *expected, std::round(layer->width - box->x_max));
    // An automatic key has no meaning for a width and is passed over.
    if (const auto key = parsed(layer->width_key); key && !key->is_auto)
      if (const auto expected = width_key_value(font, master_id, *key))
        check(kWidthWord, *expected, std::round(layer->width));
  };
  if (glyph_name) {
    if (const Glyph* glyph = glyph_by_name(font, *glyph_name)) visit(*glyph);
  } else {
    for (const GlyphHandle& glyph : font.glyphs) visit(*glyph);
  }
  return found;
}

namespace {

// Repeats evaluation and correction until nothing differs. If c refers to b and b to a, c may
// first take b's old value and follow in the next round. Keys that refer to each other, such as a
// "=b+10" and b "=a+10", never settle, so the rounds are limited to six. The result counts writes,
// and one glyph can count several times.
template <class Evaluate>
std::uint64_t update_rounds(Font& font, std::string_view master_id, Evaluate evaluate) {
  constexpr int kRounds = 6;
  std::uint64_t corrections = 0;
  for (int round = 0; round < kRounds; ++round) {
    // The whole list is made before any glyph changes, so the expected values in one round all
    // come from the same state of the font.
    const std::vector<MetricKeyMismatch> records = evaluate();
    if (records.empty()) break;
    for (const MetricKeyMismatch& record : records) {
      const auto index = glyph_index(font, record.glyph);
      if (!index) continue;
      const Layer* current = layer_for(*font.glyphs[*index], master_id);
      if (!current) continue;
      // Changed on a copy measured against the font as it stands, then written back.
      Layer layer = *current;
      if (record.side == kWidthWord) {
        layer.width = record.expected;
      } else {
        // A sidebearing can only be moved against a measurable outline; an empty one, or one past
        // the component budget, is left alone.
        if (!measured_bounds(font, layer, master_id)) continue;
        const bool changed = record.side == kLeftWord
                                 ? set_left_sidebearing(font, layer, master_id, record.expected)
                                 : set_right_sidebearing(font, layer, master_id, record.expected);
        if (!changed) continue;
      }
      edit_glyph(font, *index).layers[std::string(master_id)] = std::move(layer);
      ++corrections;
    }
  }
  return corrections;
}

}  // namespace

std::uint64_t update_metrics_from_keys(Font& font, std::string_view master_id) {
  // The lambda holds the font by reference, so each round evaluates the glyphs as the previous one
  // left them.
  return update_rounds(font, master_id, [&] { return evaluate_metric_keys(font, master_id); });
}

std::uint64_t update_metrics_from_keys(Font& font, std::string_view master_id,
                                       const std::vector<std::size_t>& glyphs) {
  return update_rounds(font, master_id, [&] {
    std::vector<MetricKeyMismatch> all;
    for (std::size_t g : glyphs) {
      // Indices beyond the font are ignored. Only the listed glyphs are corrected, while their
      // references may lie outside the list and stay as they are.
      if (g >= font.glyphs.size()) continue;
      auto found = evaluate_metric_keys(font, master_id, font.glyphs[g]->name);
      all.insert(all.end(), found.begin(), found.end());
    }
    return all;
  });
}

}  // namespace quillora
