/*
 * Filters one master's kerning into a fresh map and swaps it in at the end. Each pair runs through
 * a chain of tests whose order decides which counter it raises, and the old map stays untouched
 * until the last pair is done.
 */
#include "core/outline/kerning_cleanup.h"

#include <cmath>

#include "core/model/glyph_set.h"
#include "core/model/kerning.h"

namespace quillora {

namespace {

// A group counts as existing only when it has members, whereas a glyph only needs to be in the
// font.
bool key_exists(const Font& font, std::string_view key) {
  if (!is_group_key(key)) return glyph_index(font, key).has_value();
  auto it = font.groups.find(key);
  return it != font.groups.end() && !it->second.empty();
}

std::optional<double> pair_value(const KerningMap& kerning, std::string_view first, std::string_view second) {
  auto row = kerning.find(first);
  if (row == kerning.end()) return std::nullopt;
  auto cell = row->second.find(second);
  if (cell == row->second.end()) return std::nullopt;
  return cell->second;
}

}  // namespace

KernCleanCounts clean_up_kerning(Font& font, std::string_view master_id, double threshold) {
  KernCleanCounts counts;
  Master* master = nullptr;
  for (Master& m : font.masters)
    if (m.id == master_id) {
      master = &m;
      break;
    }
  if (!master) return counts;
  const KerningMap& old = master->kerning;
  KerningMap kept;
  for (const auto& [first, row] : old) {
    for (const auto& [second, value] : row) {
      if (value == 0) {
        ++counts.zero;
        continue;
      }
      if (!key_exists(font, first) || !key_exists(font, second)) {
        ++counts.missing;
        continue;
      }
      // The comparison is strict: a threshold of 5 removes -4 and keeps 5 and -5.
      if (threshold > 0 && std::abs(value) < threshold) {
        ++counts.below_threshold;
        continue;
      }
      if (!is_group_key(first) && !is_group_key(second)) {
        const auto left = kerning_group_of(font, first, kKern1Prefix);
        const auto right = kerning_group_of(font, second, kKern2Prefix);
        if (left && right) {
          // Read from the old map, so the result does not depend on the order of the pairs. A
          // group pair of equal value passes the same zero and threshold tests, so those never
          // remove it while its glyph pair goes as redundant.
          const auto group_value = pair_value(old, *left, *right);
          if (group_value && *group_value == value) {
            ++counts.redundant;
            continue;
          }
        }
      }
      // Rows are created here only, so a first key that loses all its pairs leaves no empty row.
      kept[first][second] = value;
    }
  }
  master->kerning = std::move(kept);
  return counts;
}

}  // namespace quillora
