// The frame of the automatic feature generator: the names it sees, the
// families in their fixed order, the language systems and the block's text.
#include "core/features/auto_features.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "core/glyphdata/fea_glyph_name.h"
#include "core/features/generator.h"

namespace quillora {
namespace features {
namespace {

// Maps a range of code points, both ends included, to an OpenType script tag. A script may need
// several rows, and a range may appear twice with different tags.
struct ScriptRow {
  std::uint32_t first;
  std::uint32_t last;
  std::string_view tag;
};

// Tested in this order; Devanagari, Bengali and Tamil give the newer and the
// older tag both.
constexpr std::array<ScriptRow, 34> kScriptRows = {{
    {0x0370, 0x03FF, "grek"}, {0x1F00, 0x1FFF, "grek"}, {0x0400, 0x052F, "cyrl"}, {0x0590, 0x05FF, "hebr"},
    {0xFB1D, 0xFB4F, "hebr"}, {0x0600, 0x06FF, "arab"}, {0x0750, 0x077F, "arab"}, {0xFB50, 0xFDFF, "arab"},
    {0xFE70, 0xFEFF, "arab"}, {0x3040, 0x30FF, "kana"}, {0x3400, 0x4DBF, "hani"}, {0x4E00, 0x9FFF, "hani"},
    {0x1100, 0x11FF, "hang"}, {0xAC00, 0xD7AF, "hang"}, {0x0530, 0x058F, "armn"}, {0xFB13, 0xFB17, "armn"},
    {0x10A0, 0x10FF, "geor"}, {0x1C90, 0x1CBF, "geor"}, {0x2D00, 0x2D2F, "geor"}, {0x0E00, 0x0E7F, "thai"},
    {0x0E80, 0x0EFF, "lao"}, {0x0900, 0x097F, "dev2"}, {0x0900, 0x097F, "deva"}, {0xA8E0, 0xA8FF, "dev2"},
    {0x0980, 0x09FF, "bng2"}, {0x0980, 0x09FF, "beng"}, {0x0B80, 0x0BFF, "tml2"}, {0x0B80, 0x0BFF, "taml"},
    {0x13A0, 0x13FF, "cher"}, {0xAB70, 0xABBF, "cher"}, {0x2D30, 0x2D7F, "tfng"}, {0x1200, 0x139F, "ethi"},
    {0x2D80, 0x2DDF, "ethi"}, {0xAB00, 0xAB2F, "ethi"},
}};

void scripts_from_characters(Generation& g) {
  // One bit for each table row, so the table can hold at most 64. The row loop does not stop at
  // the first hit, because one character may need two tags: U+0915 sets the bits of both dev2 and
  // deva.
  std::uint64_t hit = 0;
  for (const GlyphHandle& handle : g.font.glyphs) {
    if (!takes_part(*handle)) continue;
    for (std::uint32_t cp : handle->unicodes) {
      if (cp < 0x0370) continue;  // Latin and below: no row
      for (std::size_t r = 0; r < kScriptRows.size(); ++r)
        if (cp >= kScriptRows[r].first && cp <= kScriptRows[r].last) hit |= std::uint64_t{1} << r;
    }
  }
  for (std::size_t r = 0; r < kScriptRows.size(); ++r) {
    if (!(hit >> r & 1)) continue;
    g.language_systems.insert(std::string(kScriptRows[r].tag) + " dflt");
  }
}

}  // namespace

// The gate for every name the generator writes on its own: the glyph must be exported and its name
// must be writable in feature code.
bool takes_part(const Glyph& glyph) { return glyph.export_ && is_fea_glyph_name(glyph.name); }

Generation::Generation(const Font& f, std::string_view existing_code) : font(f), existing(existing_code) {
  names.reserve(font.glyphs.size());
  for (const GlyphHandle& handle : font.glyphs) {
    const Glyph& glyph = *handle;
    if (!takes_part(glyph)) continue;
    names.push_back(glyph.name);
    // The first glyph in font order that carries a code point keeps it; later glyphs with the same
    // one do not replace it.
    for (std::uint32_t cp : glyph.unicodes) char_map.try_emplace(cp, glyph.name);
  }
  // The names must stay sorted and free of repeats: exported and variant_name search them by
  // halving, and the variants below inherit their order.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (std::string_view name : names) {
    const std::size_t dot = name.find('.');
    // Only names with exactly one dot, and text on both sides of it, become variants: "a.alt1"
    // gives base "a" and suffix "alt1", while ".notdef", "a." and "a.ss01.alt" give none. The base
    // is not checked here, so users of the list test it with exported.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) continue;
    if (name.find('.', dot + 1) != std::string_view::npos) continue;
    variants.push_back({name, name.substr(0, dot), name.substr(dot + 1)});
  }
}

bool Generation::exported(std::string_view name) const { return std::binary_search(names.begin(), names.end(), name); }

std::optional<std::string_view> Generation::variant_name(std::string_view base, std::string_view suffix) const {
  std::string wanted;
  wanted.reserve(base.size() + 1 + suffix.size());
  wanted.append(base).append(".").append(suffix);
  const auto it = std::lower_bound(names.begin(), names.end(), std::string_view(wanted));
  // The search stops at the first name not less than the wanted one, which may be a different
  // name, hence the comparison. The entry found is returned, not the local text, which is gone
  // after the return.
  if (it == names.end() || *it != wanted) return std::nullopt;
  return *it;
}

// Empty lines add nothing, so callers need not test first. A tag added twice gives two entries, as
// with calt from the repeated letters and from the positional forms.
void Generation::add_feature(std::string tag, std::vector<std::string> lines) {
  if (!lines.empty()) features.push_back({std::move(tag), std::move(lines)});
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

// Only the given code is searched, for the exact statement with its semicolon; lines already
// collected are not looked at.
void add_language_system(std::vector<std::string>& lines, std::string_view system, std::string_view code) {
  std::string line = "languagesystem " + std::string(system) + ";";
  if (code.find(line) == std::string_view::npos) lines.push_back(std::move(line));
}

std::string fea_name(std::string_view name) { return fea_glyph_name(name).value_or(std::string(name)); }

std::string pair_line(std::string_view source, std::string_view target) {
  return "    sub " + fea_name(source) + " by " + fea_name(target) + ";";
}

std::vector<std::string> pair_lines(const NamePairs& pairs) {
  std::vector<std::string> lines;
  lines.reserve(pairs.size());
  for (const auto& [source, target] : pairs) lines.push_back(pair_line(source, target));
  return lines;
}

std::string joined_names(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ' ';
    out += fea_name(names[i]);
  }
  return out;
}

// Repeats can only be dropped after sorting, since std::unique compares neighbours.
void sort_pairs(NamePairs& pairs, bool drop_repeats) {
  std::sort(pairs.begin(), pairs.end());
  if (drop_repeats) pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

// The first pair in the incoming order wins, so callers decide priority by the order in which they
// append. With (a, a.z) before (a, a.b), a.z is kept; sorting beforehand would pick a.b.
void one_target_per_source(NamePairs& pairs) {
  std::unordered_set<std::string_view> seen;
  NamePairs kept;
  for (const NamePair& pair : pairs)
    if (seen.insert(pair.first).second) kept.push_back(pair);
  pairs = std::move(kept);
  sort_pairs(pairs, false);
}

// The suffix must match whole, and a variant whose base is not exported gives no pair, as its rule
// would name an absent glyph.
NamePairs suffix_pairs(const Generation& g, std::string_view suffix) {
  NamePairs pairs;
  for (const VariantEntry& v : g.variants)
    if (v.suffix == suffix && g.exported(v.base)) pairs.emplace_back(v.base, v.name);
  sort_pairs(pairs, false);
  return pairs;
}

}  // namespace features

std::string generate_auto_features(const Font& font, std::string_view existing) {
  using namespace features;
  // The order of these calls is the order of the feature blocks, and lookups apply in the order
  // they are defined. Moving a call can change the result where two families touch the same glyph.
  Generation g(font, existing);
  locl_feature(g);
  ligature_features(g);
  small_cap_features(g);
  early_suffix_features(g);
  figure_features(g);
  alternate_cycle_feature(g);
  late_suffix_features(g);
  positional_features(g);
  ccmp_feature(g);
  stat_table_block(g);
  scripts_from_characters(g);
  // Language systems alone do not make a block: a font with Greek letters but no feature and no
  // class line gives an empty text.
  if (g.features.empty() && g.class_lines.empty()) return {};

  std::vector<std::string> lines;
  // Feature syntax wants "DFLT dflt" ahead of the other language systems, and all of them ahead of
  // the features. The class lines follow, since the rules refer to them.
  add_language_system(lines, "DFLT dflt", existing);
  add_language_system(lines, "latn dflt", existing);
  for (const std::string& system : g.language_systems) add_language_system(lines, system, existing);
  for (std::string& line : g.class_lines) lines.push_back(std::move(line));
  for (GeneratedFeature& feature : g.features) {
    lines.emplace_back();
    lines.push_back("feature " + feature.tag + " {");
    for (std::string& line : feature.lines) lines.push_back(std::move(line));
    lines.push_back("} " + feature.tag + ";");
  }
  return join_lines(lines);
}

}  // namespace quillora
