#pragma once
// Kerning compression: one master's glyph-to-glyph kerning rewritten as group
// kerning with exceptions and explicit zero pairs, so that every pair still
// looks up the value it had, within a tolerance. A plan is computed without
// touching the font and applied later; it remembers what it read so that a
// plan made stale by later edits is refused instead of undoing them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/font.h"

namespace quillora {

// A digest of the font's groups and of the master's kerning (an unknown master
// has its own digest). Equal digests: the plan still describes this font.
std::uint64_t kerning_fingerprint(const Font& font, std::string_view master_id);

// The text given when a plan no longer matches the font it was computed on.
std::string stale_plan_message(Lang lang);

struct KernClassPair {
  std::string first;
  std::string second;
  double value = 0;
  bool operator==(const KernClassPair&) const = default;
};

struct KernGlyphPair {
  std::string first;
  std::string second;
  bool operator==(const KernGlyphPair&) const = default;
};

struct KernException {
  std::string first;
  std::string second;
  double value = 0;
  double class_value = 0;  // shown beside it
  bool operator==(const KernException&) const = default;
};

struct KerningCompression {
  std::size_t before = 0;
  std::size_t classes = 0;
  std::size_t exceptions = 0;
  std::size_t removed = 0;
  std::size_t after = 0;  // before + classes + zero pairs − removed
  bool operator==(const KerningCompression&) const = default;
};

struct KerningCompressionPlan {
  std::string master_id;
  std::uint64_t fingerprint = 0;
  std::vector<KernClassPair> class_pairs;
  std::vector<KernGlyphPair> removed;
  std::vector<KernException> exceptions;
  std::vector<KernGlyphPair> zero_pairs;
  KerningCompression counts;
  // The planning was stopped by its cancel flag: the plan is incomplete and
  // must not be applied.
  bool cancelled = false;
};

// [key] for a glyph name, the group's members for a group key, nothing for a
// group key that names no group.
std::vector<std::string> kern_key_members(const OrderedMap<std::vector<std::string>>& groups,
                                          std::string_view key);

// The plan for one master with tolerance t in font units (t not finite or
// below 0 counts as 0). Reads only. Pairs whose value is not finite are left
// alone and counted in neither the removed pairs nor the exceptions. A raised
// cancel flag stops the planning between two class pairs.
KerningCompressionPlan plan_kerning_compression(const Font& font, std::string_view master_id,
                                                double threshold, const std::atomic<bool>* cancel = nullptr);

// Writes the plan: class pairs, then removals, then the explicit zero pairs.
// A plan whose fingerprint no longer matches the font (groups or the master's
// kerning changed since) is refused, in `lang`, and nothing is written.
Result<KerningCompression> apply_kerning_compression(Font& font, std::string_view master_id,
                                                     const KerningCompressionPlan& plan, Lang lang);

// The plan, then applying it.
KerningCompression compress_master_kerning(Font& font, std::string_view master_id, double threshold);

}  // namespace quillora
