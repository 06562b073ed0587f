#pragma once
// One run of the automatic feature generator: the names it sees and the three
// lists the feature families append to. Lives for one call only.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/model/font.h"

namespace quillora::features {

struct GeneratedFeature {
  std::string tag;
  std::vector<std::string> lines;  // already indented
};

// An exported name with exactly one "." that has text on both sides.
struct VariantEntry {
  std::string_view name;
  std::string_view base;
  std::string_view suffix;
};

using NamePair = std::pair<std::string_view, std::string_view>;
using NamePairs = std::vector<NamePair>;

// Exported glyphs whose names feature code can carry; the others take no part
// in generation.
bool takes_part(const Glyph& glyph);

struct Generation {
  Generation(const Font& font, std::string_view existing);

  const Font& font;
  std::string_view existing;
  // The exported names in byte-wise order, each once. The views borrow the font.
  std::vector<std::string_view> names;
  std::vector<VariantEntry> variants;
  // Code point → the first exported glyph listing it.
  std::unordered_map<std::uint32_t, std::string_view> char_map;

  std::vector<GeneratedFeature> features;
  std::vector<std::string> class_lines;
  std::set<std::string> language_systems;

  bool exported(std::string_view name) const;
  // base + "." + suffix when that name is exported.
  std::optional<std::string_view> variant_name(std::string_view base, std::string_view suffix) const;
  // Appends the feature when it has lines.
  void add_feature(std::string tag, std::vector<std::string> lines);
};

// A name as written in feature code (keywords behind a backslash).
std::string fea_name(std::string_view name);
// The lines joined by line feeds, none after the last.
std::string join_lines(const std::vector<std::string>& lines);
// Appends "languagesystem {};" unless `code` already holds that line.
void add_language_system(std::vector<std::string>& lines, std::string_view system, std::string_view code);
// "    sub {} by {};"
std::string pair_line(std::string_view source, std::string_view target);
std::vector<std::string> pair_lines(const NamePairs& pairs);
// The names joined by single spaces, each as written in feature code.
std::string joined_names(const std::vector<std::string_view>& names);
// Sorted by source then target, consecutive repeats dropped when asked.
void sort_pairs(NamePairs& pairs, bool drop_repeats);
// Keeps the first pair collected for each source, then sorts: one feature of
// single substitutions cannot replace a glyph by two others.
void one_target_per_source(NamePairs& pairs);
// (base, name) of each variant entry with that suffix whose base is exported, sorted.
NamePairs suffix_pairs(const Generation& g, std::string_view suffix);

// The families, in the order the frame runs them.
void locl_feature(Generation& g);
void ligature_features(Generation& g);
void small_cap_features(Generation& g);
// The single-suffix features of one range of the feature table: the first
// part (sups to dnom) or the second (case to ss20).
void early_suffix_features(Generation& g);
void late_suffix_features(Generation& g);
void figure_features(Generation& g);
void alternate_cycle_feature(Generation& g);
void positional_features(Generation& g);
void ccmp_feature(Generation& g);
void stat_table_block(Generation& g);

}  // namespace quillora::features
