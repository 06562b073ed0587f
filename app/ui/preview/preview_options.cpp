/*
 * Computes the widths, squeeze steps, instance matches and texts of the options bar as plain
 * functions of their arguments, without a window. The width functions turn a squeeze into control
 * widths, and the step function turns the overflow measured at those widths into the next squeeze,
 * so the two form a feedback loop across frames.
 */
#include "app/ui/preview/preview_options.h"
#include "base/lang_text.h"
#include "core/common/text.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace quillora {

// The controls give way in turn: a slider reaches 50 px at a squeeze of 140, where the direction
// list starts to shrink; that one reaches 76 at 184, where the sizes field starts, ending at 60
// from 204 on.
float bar_slider_width(float squeeze) { return std::max(120 - squeeze / 2, 50.0f); }
float direction_list_width(float squeeze) { return std::max(120 - std::max(squeeze - 140, 0.0f), 76.0f); }
float sizes_field_width(float squeeze) { return std::max(80 - std::max(squeeze - 184, 0.0f), 60.0f); }

SqueezeStep squeeze_step(float squeeze, float overflow) {
  SqueezeStep step{squeeze, false, false};
  if (!std::isfinite(overflow)) return step;
  if (overflow > 0.5f) {
    // An overflow of 30 at a squeeze of 20 gives 54. At the maximum the value no longer changes,
    // so no further repaint is asked for and the loop ends.
    const float grown = std::min(overflow + squeeze + 4, kBarSqueezeMax);
    if (grown != squeeze) step = {grown, true, true};
  } else if (overflow < -60 && squeeze > 0) {
    // With 100 px free at a squeeze of 50 the result is 10. Between 60 px free and 0.5 px over
    // nothing moves, which keeps the bar from swinging between two widths.
    const float relaxed = std::max(overflow + squeeze + 60, 0.0f);
    if (relaxed != squeeze) step = {relaxed, false, true};
  }
  return step;
}

std::string bar_trace_line(float used, float right, float squeeze) {
  return fmt::format("barre : bord {} droite {} reprise {}", used, right, squeeze);
}

bool instance_matches(const Location& instance, const PreviewLocation& location) {
  for (const auto& entry : instance) {
    const auto& tag = entry.first;
    const double value = entry.second;
    const bool found = std::any_of(location.begin(), location.end(), [&](const auto& e) {
      return e.first == tag && std::abs(double(e.second) - value) < 0.5;
    });
    if (!found) return false;
  }
  return true;
}

void apply_instance(PreviewLocation& location, const Location& instance) {
  for (auto& [tag, value] : location)
    if (const auto it = instance.find(tag); it != instance.end()) value = float(it->second);
}

// The glyphs of the built font: the exported ones and a .notdef, which the
// build adds when the font exports none. The label says so, since that one
// can make it a glyph more than the exported count the other views show.
std::string glyph_count_text(uint64_t count, Lang lang) {
  return counted(count, {"glyphe compil\u00e9", "compiled glyph"}, {"glyphes compil\u00e9s", "compiled glyphs"}, lang) +
         tr(lang, " (.notdef compris)", " (.notdef included)");
}

std::string build_size_text(uint64_t bytes, Lang lang) {
  return fmt::format("{:.0f}\u00a0{}", double(bytes) / 1024.0, tr(lang, "ko", "KB"));
}

std::string preview_build_summary(const BuildFacts& f, Lang lang) {
  const char* kind =
      f.variable ? tr(lang, "TTF variable", "Variable TTF") : tr(lang, "TTF statique", "Static TTF");
  return fmt::format("{} · {} · {} · {}\u00a0ms", kind, glyph_count_text(f.glyphs, lang), build_size_text(f.bytes, lang),
                     f.millis);
}

std::string preview_build_short(const BuildFacts& f, Lang lang) {
  return fmt::format("{} · {}\u00a0ms", build_size_text(f.bytes, lang), f.millis);
}

std::string sample_with_sentence(std::string_view sample, std::string_view sentence) {
  // Only trailing blanks go: "abc" followed by two newlines and the sentence "xyz" become "abc",
  // one newline and "xyz".
  const size_t end = sample.find_last_not_of(" \t\r\n");
  if (end == std::string_view::npos) return std::string(sentence);
  return std::string(sample.substr(0, end + 1)) + "\n" + std::string(sentence);
}

}  // namespace quillora
