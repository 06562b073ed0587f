/*
 * Joins the generated blocks into one feature text, parses it, validates it when the parse gave no
 * error, and maps the errors back to the blocks they lie in. Those blocks go, then the lines that
 * call the removed lookups, then feature blocks left with nothing to call. The shortened text is
 * joined and checked again, up to a fixed number of rounds. Block ranges are rebuilt with every
 * join, so error offsets fit just the latest text.
 */
#include "core/formats/import/feature_block_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "compiler/fea/parser.h"
#include "core/common/text.h"
#include "compiler/fea/validator.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

namespace fea = compiler::fea;

// Bounds the rounds of removal. One round may not do, because validation waits until the parse
// gives no error and a removal can bring up new errors.
constexpr int kMostPasses = 8;

// The second whitespace-separated word of a text, or nothing.
std::optional<std::string> second_word(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  if (!(in >> word) || !(in >> word)) return std::nullopt;
  return word;
}

std::string_view without_leading_space(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

// The block without its lines that reference one of the lookups.
std::string without_references(const std::string& text, const std::set<std::string>& references) {
  std::vector<std::string_view> kept;
  std::string_view rest = text;
  for (;;) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The carriage return is cut before the comparison and not put back, so kept lines are
    // rejoined with a bare line feed.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The whole line after its indent must equal a reference: with lookup 3 removed, "  lookup
    // import3;" goes and "  lookup import31;" stays.
    if (!references.count(std::string(without_leading_space(line)))) kept.push_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::string out;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '\n';
    out += kept[i];
  }
  return out;
}

}  // namespace

FeatureBlockCheck check_feature_blocks(const std::string& languagesystems, std::vector<FeatureBlock> blocks,
                                       const std::vector<std::string>& glyph_names,
                                       const fea::GlyphMap* given_map) {
  FeatureBlockCheck check;
  std::optional<fea::GlyphMap> made;
  if (!given_map) made = fea::make_glyph_map(glyph_names);
  // Without a map nothing can be parsed: the loop below does not run and the blocks come back as
  // they were given.
  const fea::GlyphMap* glyph_map = given_map ? given_map : made ? &*made : nullptr;
  bool first_found = false;
  // The blocks joined into one text, and where each block lies in it.
  std::vector<std::pair<size_t, size_t>> ranges;
  const auto joined = [&] {
    size_t size = languagesystems.size();
    for (const FeatureBlock& block : blocks) size += block.text.size() + 2;
    std::string text;
    text.reserve(size);
    text = languagesystems;
    ranges.clear();
    for (const FeatureBlock& block : blocks) {
      if (!text.empty()) text += "\n\n";
      // The end is exclusive. With 30 bytes of languagesystem lines and a first block of 100, its
      // range is (32, 132) and the next block begins at 134.
      ranges.emplace_back(text.size(), text.size() + block.text.size());
      text += block.text;
    }
    return text;
  };
  for (int pass = 0; glyph_map && pass < kMostPasses;) {
    std::string text = joined();
    fea::ParseOptions options;
    options.glyph_map = glyph_map;
    options.lang = Lang::Fr;
    fea::ParseResult parsed = fea::parse_feature_file("import.fea", fea::single_text_resolver("import.fea", std::move(text)),
                                                     options);
    if (!parsed.document) break;
    fea::Diagnostics errors;
    for (fea::Diagnostic& d : parsed.diagnostics) {
      if (d.severity == fea::Severity::error) errors.push_back(std::move(d));
    }
    const bool parse_fault = !errors.empty();
    if (errors.empty()) {
      for (fea::Diagnostic& d : fea::validate_document(*parsed.document, *glyph_map, Lang::Fr)) {
        if (d.severity == fea::Severity::error) errors.push_back(std::move(d));
      }
    }
    if (errors.empty()) break;
    if (!first_found) {
      check.first_error = check.first_error_en = errors.front().message;
      if (parse_fault) {
        options.lang = Lang::En;
        const fea::ParseResult english =
            fea::parse_feature_file("import.fea", fea::single_text_resolver("import.fea", joined()), options);
        if (const fea::Diagnostic* e = fea::first_error(english.diagnostics)) check.first_error_en = e->message;
      } else {
        const fea::Diagnostics english = fea::validate_document(*parsed.document, *glyph_map, Lang::En);
        if (const fea::Diagnostic* e = fea::first_error(english)) check.first_error_en = e->message;
      }
      first_found = true;
    }
    std::set<size_t> rejected;
    for (const fea::Diagnostic& d : errors) {
      const size_t at = d.range.begin;
      // Finds the last block that starts at or before the error. With ranges (32, 132) and (134,
      // 180), offset 140 lies in the second block, 133 in the gap and 10 in the languagesystem
      // lines; the latter two reject no block.
      auto it = std::upper_bound(ranges.begin(), ranges.end(), at,
                                 [](size_t v, const std::pair<size_t, size_t>& r) { return v < r.first; });
      if (it == ranges.begin()) continue;
      --it;
      if (at < it->second) rejected.insert(static_cast<size_t>(it - ranges.begin()));
    }
    // Errors remain but none lies in a block, so there is no single block to take out and all of
    // them are given up.
    if (rejected.empty()) {
      check.rejected.push_back("languagesystem");
      blocks.clear();
      break;
    }
    ++pass;
    // Collected before the erasing below, which shifts the indices.
    std::set<std::string> references;
    for (size_t i : rejected) {
      if (blocks[i].lookup) references.insert(fmt::format("lookup import{};", *blocks[i].lookup));
    }
    // From the highest index down, so that the lower indices still point at their blocks.
    for (auto it = rejected.rbegin(); it != rejected.rend(); ++it) {
      const FeatureBlock& block = blocks[*it];
      check.rejected.push_back(block.lookup ? fmt::format("lookup {}", *block.lookup)
                                            : second_word(block.text).value_or("?"));
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    std::vector<FeatureBlock> kept;
    for (FeatureBlock& block : blocks) {
      if (!block.lookup) {
        if (!references.empty()) block.text = without_references(block.text, references);
        // A feature block stays if it still calls a generated lookup or has a "feature" line
        // indented by four spaces. Others are dropped without an entry in `rejected`, since no
        // error lay in them.
        if (block.text.find("lookup import") == std::string::npos &&
            block.text.find("    feature ") == std::string::npos) {
          continue;
        }
      }
      kept.push_back(std::move(block));
    }
    blocks = std::move(kept);
  }
  check.blocks = std::move(blocks);
  return check;
}

void push_block_check_note(ImportReport& report, const FeatureBlockCheck& check) {
  if (check.rejected.empty()) return;
  std::string names;
  for (size_t i = 0; i < check.rejected.size(); ++i) names += (i ? ", " : "") + check.rejected[i];
  // Cuts at 80 code points instead of bytes, so an accented letter is not split in the middle of
  // its UTF-8 sequence.
  auto cut_text = [](const std::string& text) { return unicode::utf32_to_utf8(unicode::utf8_to_utf32(text).substr(0, 80)); };
  const std::string cut = cut_text(check.first_error);
  const std::string cut_en = cut_text(check.first_error_en.empty() ? check.first_error : check.first_error_en);
  push_import_note(report,
                   {counted_format("GSUB : {} {bloc refusé|blocs refusés} par l’analyseur de features ({}) : « {} »", Lang::Fr,
                                  check.rejected.size(), names, cut),
                   counted_format("GSUB: {} {block|blocks} rejected by the feature parser ({}): “{}”", Lang::En,
                                  check.rejected.size(), names, cut_en)});
}

}  // namespace quillora
