/*
 * Turns the font information kept with a master into Glyphs parameters, alignment zones and stems,
 * and lifts the GDEF table out of feature code so that its data can go onto the glyphs. For font
 * information, holding_fontinfo gives a master's values, stated picks one by key, and add writes
 * it as parameter text unless the name is taken. For GDEF, split_gdef_block returns classes and
 * caret positions in the form that glyphs_category_for_class and layer_with_carets take. The
 * fonts, masters, glyphs and layers passed in stay unchanged; results come back as new values.
 */
#include "core/formats/glyphs/glyphs_master_parameters.h"

#include <algorithm>
#include <array>
#include <regex>
#include <sstream>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/ufo/ufo_kept.h"

namespace quillora {
namespace {

// Font-information keys and the Glyphs parameter that states each for a
// master; keys Glyphs has no short name for go under their own name.
constexpr FontinfoParameter kMasterParameters[] = {
    {"openTypeHheaAscender", "hheaAscender"},
    {"openTypeHheaDescender", "hheaDescender"},
    {"openTypeHheaLineGap", "hheaLineGap"},
    {"openTypeOS2TypoAscender", "typoAscender"},
    {"openTypeOS2TypoDescender", "typoDescender"},
    {"openTypeOS2TypoLineGap", "typoLineGap"},
    {"openTypeOS2WinAscent", "winAscent"},
    {"openTypeOS2WinDescent", "winDescent"},
    {"openTypeOS2WeightClass", "weightClass"},
    {"openTypeOS2WidthClass", "widthClass"},
    {"postscriptUnderlinePosition", "underlinePosition"},
    {"postscriptUnderlineThickness", "underlineThickness"},
    {"openTypeOS2StrikeoutPosition", "strikeoutPosition"},
    {"openTypeOS2StrikeoutSize", "strikeoutSize"},
    {"openTypeOS2SubscriptXSize", "subscriptXSize"},
    {"openTypeOS2SubscriptYSize", "subscriptYSize"},
    {"openTypeOS2SubscriptXOffset", "subscriptXOffset"},
    {"openTypeOS2SubscriptYOffset", "subscriptYOffset"},
    {"openTypeOS2SuperscriptXSize", "superscriptXSize"},
    {"openTypeOS2SuperscriptYSize", "superscriptYSize"},
    {"openTypeOS2SuperscriptXOffset", "superscriptXOffset"},
    {"openTypeOS2SuperscriptYOffset", "superscriptYOffset"},
    {"openTypeVheaVertTypoAscender", "vheaVertAscender"},
    {"openTypeVheaVertTypoDescender", "vheaVertDescender"},
    {"openTypeVheaVertTypoLineGap", "vheaVertLineGap"},
    {"postscriptBlueScale", "blueScale"},
    {"postscriptBlueShift", "blueShift"},
    {"openTypeNameCompatibleFullName", "compatibleFullName"},
    {"openTypeNamePreferredFamilyName", "preferredFamilyName"},
    {"openTypeNamePreferredSubfamilyName", "preferredSubfamilyName"},
    {"openTypeNameWWSFamilyName", "WWSFamilyName"},
    {"openTypeNameWWSSubfamilyName", "WWSSubfamilyName"},
    {"openTypeNameVersion", "versionString"},
    {"openTypeNameSampleText", "sampleText"},
    {"postscriptFontName", "postscriptFontName"},
    {"postscriptFullName", "postscriptFullName"},
    {"styleMapFamilyName", "styleMapFamilyName"},
    {"styleMapStyleName", "styleMapStyleName"},
    {"openTypeHheaCaretSlopeRise", "openTypeHheaCaretSlopeRise"},
    {"openTypeHheaCaretSlopeRun", "openTypeHheaCaretSlopeRun"},
    {"openTypeHheaCaretOffset", "openTypeHheaCaretOffset"},
    {"openTypeVheaCaretSlopeRise", "openTypeVheaCaretSlopeRise"},
    {"openTypeVheaCaretSlopeRun", "openTypeVheaCaretSlopeRun"},
    {"openTypeVheaCaretOffset", "openTypeVheaCaretOffset"},
    {"openTypeHeadLowestRecPPEM", "openTypeHeadLowestRecPPEM"},
    {"openTypeHeadFlags", "openTypeHeadFlags"},
    {"openTypeNameUniqueID", "openTypeNameUniqueID"},
    {"openTypeOS2FamilyClass", "openTypeOS2FamilyClass"},
    {"postscriptSlantAngle", "postscriptSlantAngle"},
    {"postscriptUniqueID", "postscriptUniqueID"},
    {"postscriptBlueFuzz", "postscriptBlueFuzz"},
    {"postscriptFamilyBlues", "postscriptFamilyBlues"},
    {"postscriptFamilyOtherBlues", "postscriptFamilyOtherBlues"},
    {"postscriptForceBold", "postscriptForceBold"},
    {"postscriptDefaultWidthX", "postscriptDefaultWidthX"},
    {"postscriptNominalWidthX", "postscriptNominalWidthX"},
    {"postscriptWeightName", "postscriptWeightName"},
    {"postscriptDefaultCharacter", "postscriptDefaultCharacter"},
    {"postscriptWindowsCharacterSet", "postscriptWindowsCharacterSet"},
    {"macintoshFONDFamilyID", "macintoshFONDFamilyID"},
    {"macintoshFONDName", "macintoshFONDName"},
};

// Font-wide keys whose values carry over as they stand. Code pages and selection bits are handled
// apart in font_parameters_from_fontinfo, because their bits have to be regrouped first.
constexpr std::pair<std::string_view, std::string_view> kFontParameters[] = {
    {"openTypeOS2Panose", "panose"},
    {"openTypeOS2UnicodeRanges", "unicodeRanges"},
    {"postscriptIsFixedPitch", "isFixedPitch"},
};

// Appends one parameter entry unless the name is in `already` or was added to `out` before, so the
// first value for a name wins. The value is taken by copy because its key is overwritten below.
void add(StatedParameters& out, const std::set<std::string>& already, std::string_view name, KeptValue value) {
  if (already.count(std::string(name)) || out.names.count(std::string(name))) return;
  KeptValue entry = KeptValue::dict();
  entry.items.push_back(KeptValue::string(std::string(name), "name"));
  // The font-information key gives way to "value", the key a parameter entry holds its content
  // under.
  value.key = "value";
  entry.items.push_back(std::move(value));
  out.texts.push_back(glyphs_value_text(entry));
  out.names.emplace(name);
}

// Null means the key is not stated. The pointer is one of those in `values`, so it is borrowed and
// must not outlive the data behind them.
const KeptValue* stated(const std::vector<const KeptValue*>& values, std::string_view key) {
  auto it = std::find_if(values.begin(), values.end(), [&](const KeptValue* v) { return v->key == key; });
  return it == values.end() ? nullptr : *it;
}

KeptValue number_list(const std::vector<int64_t>& numbers) {
  KeptValue list = KeptValue::array();
  for (int64_t n : numbers) list.items.push_back(KeptValue::number(n));
  return list;
}

// The bit numbers of a stated list, split into those `named` gives a number
// of its own (mapped) and the others.
std::pair<std::vector<int64_t>, std::vector<int64_t>> split_bits(const KeptValue& list,
                                                                 std::optional<int64_t> (*named)(int64_t)) {
  // Both lists keep the stated order. `named` is a plain function pointer, so a lambda passed here
  // must not capture anything.
  std::pair<std::vector<int64_t>, std::vector<int64_t>> out;
  for (const KeptValue& item : list.items) {
    auto n = item.as_number();
    if (!n) continue;
    // A number with a fraction is cut to its whole part; items that are not numbers were skipped
    // above.
    const auto bit = int64_t(*n);
    if (auto mapped = named(bit)) out.first.push_back(*mapped);
    else out.second.push_back(bit);
  }
  return out;
}

// Looks the page table up backwards, from bit to page. A bit without a page gives nullopt, which
// makes split_bits put it among the others.
std::optional<int64_t> code_page_of_bit(int64_t bit) {
  for (const auto& [page, b] : kGlyphsCodePageBits)
    if (b == bit) return page;
  return std::nullopt;
}

// The text with every comment blanked out, each character kept in place.
std::string without_comments(const std::string& code) {
  // The length must stay the same: split_gdef_block finds offsets in the masked text and cuts the
  // original code with them.
  std::string out = code;
  bool comment = false, quoted = false;
  for (char& c : out) {
    // The newline is tested before blanking, so it ends the comment and survives itself. A '#'
    // inside quotes opens no comment, and a quote inside a comment opens no string.
    if (c == '\n') comment = false;
    else if (!comment && c == '"') quoted = !quoted;
    else if (!quoted && c == '#') comment = true;
    if (comment) c = ' ';
  }
  return out;
}

// Glyph names of a class body ("a b @marks"), the classes it names resolved.
void class_members(const std::string& body, const std::map<std::string, std::string>& classes, int depth,
                   std::vector<std::string>& out) {
  // Brackets are blanked in a copy, so "[a b]", "a b" and a lone "@marks" all read the same way.
  std::string text = body;
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '[' || c == ']'; }, ' ');
  std::size_t at = 0;
  while ((at = text.find_first_not_of(" \t\r\n", at)) != std::string::npos) {
    // The last token may run to the end of the text, where the search gives npos; min caps it at
    // the size.
    const std::size_t end = std::min(text.find_first_of(" \t\r\n", at), text.size());
    const std::string token = text.substr(at, end - at);
    at = end;
    if (token.front() != '@') {
      // A leading backslash is feature syntax for a name that could be read as a keyword, and is
      // not part of the glyph name.
      out.push_back(token.front() == '\\' ? token.substr(1) : token);
      continue;
    }
    auto it = classes.find(token.substr(1));
    // A class without a known definition adds no names. The depth limit ends the recursion when
    // classes name each other in a circle.
    if (it != classes.end() && depth < 16) class_members(it->second, classes, depth + 1, out);
  }
}

}  // namespace

// Until a whole block has been found, each early return hands back the code unchanged with no
// classes or carets; a block that is opened but not closed stays in place.
GdefSplit split_gdef_block(const std::string& features) {
  GdefSplit out{features, {}};
  if (features.find("GDEF") == std::string::npos) return out;
  // Matching on the masked text keeps a commented-out "table GDEF {" from counting as the block.
  const std::string masked = without_comments(features);
  static const std::regex open(R"(\btable\s+GDEF\s*\{)");
  static const std::regex close(R"(\}\s*GDEF\s*;)");
  std::smatch first, last;
  if (!std::regex_search(masked, first, open)) return out;
  const std::size_t begin = std::size_t(first.position(0));
  if (!std::regex_search(masked.begin() + std::ptrdiff_t(begin), masked.end(), last, close)) return out;
  // The second match counts its position from `begin`, so that is added back: begin 40, "} GDEF;"
  // found at 100 with length 7, gives end 147.
  std::size_t end = begin + std::size_t(last.position(0) + last.length(0));
  const std::string body = masked.substr(begin, end - begin);
  // The block's own lines go whole.
  std::size_t from = begin;
  while (from > 0 && (features[from - 1] == ' ' || features[from - 1] == '\t')) --from;
  // With the indentation before it dropped too, taking the newline leaves no blank line behind.
  if (end < features.size() && features[end] == '\n') ++end;
  out.code = features.substr(0, from) + features.substr(end);

  // Classes are collected from the whole code, since the block may name ones defined outside it.
  // When a name is defined twice, emplace keeps the first.
  std::map<std::string, std::string> classes;
  static const std::regex definition(R"(@([A-Za-z0-9_.\-]+)\s*=\s*\[([^\]]*)\]\s*;)");
  for (auto it = std::sregex_iterator(masked.begin(), masked.end(), definition); it != std::sregex_iterator(); ++it)
    classes.emplace((*it)[1].str(), (*it)[2].str());
  // The first group is a bracketed list or a single glyph or class, the second the rest up to the
  // semicolon: "LigatureCaretByPos f_f_i 200 400;" gives f_f_i the carets 200 and 400.
  static const std::regex caret_rule(R"(\bLigatureCaretByPos\s+(\[[^\]]*\]|\S+)([^;]*);)");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), caret_rule); it != std::sregex_iterator(); ++it) {
    std::vector<double> positions;
    std::istringstream numbers((*it)[2].str());
    for (double x; numbers >> x;) positions.push_back(x);
    std::vector<std::string> members;
    class_members((*it)[1].str(), classes, 0, members);
    // A later rule for the same glyph replaces the earlier positions, unlike the classes below,
    // where the first slot wins.
    for (const std::string& name : members) out.carets[name] = positions;
  }
  static const std::regex glyph_classes(R"(\bGlyphClassDef\b([^;]*);)");
  std::smatch def;
  // The cut code and the carets are already in `out`, so a block without GlyphClassDef still
  // returns those.
  if (!std::regex_search(body, def, glyph_classes)) return out;
  const std::string slots = def[1].str();
  int slot = 1;
  std::size_t start = 0;
  // Going one past the last character lets the end of the text close a slot as a comma does. An
  // empty slot still counts: in "[a], , @marks", a gets class 1 and the members of @marks class 3.
  for (std::size_t i = 0; i <= slots.size() && slot <= 4; ++i) {
    if (i < slots.size() && slots[i] != ',') continue;
    std::vector<std::string> members;
    class_members(slots.substr(start, i - start), classes, 0, members);
    for (const std::string& name : members) out.classes.emplace(name, slot);
    start = i + 1;
    ++slot;
  }
  return out;
}

// One anchor starting with "caret_" is enough to leave the layer as it is. Otherwise carets 200
// and 400 become caret_1 at x 200 and caret_2 at x 400, both at y 0.
Layer layer_with_carets(const Layer& layer, const std::vector<double>& carets) {
  Layer out = layer;
  if (std::any_of(layer.anchors.begin(), layer.anchors.end(), [](const Anchor& a) { return a.name.starts_with("caret_"); }))
    return out;
  for (std::size_t i = 0; i < carets.size(); ++i) out.anchors.push_back({fmt::format("caret_{}", i + 1), carets[i], 0});
  return out;
}

// Class 1 needs a line just where the glyph data calls the glyph a mark, to override that;
// otherwise the result is empty. Class 4 and unknown numbers give an empty string too.
std::string glyphs_category_for_class(const Glyph& glyph, int gdef_class) {
  const bool data_mark = glyph_data_category(glyph).category == "Mark";
  switch (gdef_class) {
    case 1: return data_mark ? "category = Letter;\n" : "";
    case 2: return std::string(data_mark ? "category = Letter;\n" : "") + "subCategory = Ligature;\n";
    case 3:
      // The first layer's width stands for the glyph: 0 gives Nonspacing, 240 gives "Spacing
      // Combining". A glyph without layers counts as nonspacing.
      return fmt::format("category = Mark;\nsubCategory = {};\n",
                         quote_glyphs_string(glyph.built_without_advance || glyph.layers.empty() ||
                                                     glyph.layers.begin()->second.width == 0
                                                 ? "Nonspacing"
                                                 : "Spacing Combining"));
    default: return "";
  }
}

// The span views a static table, so it stays valid for the whole run.
std::span<const FontinfoParameter> fontinfo_master_parameters() { return kMasterParameters; }

// Null gives an empty set, so the result of a failed find can be passed straight in. Entries
// without a text name are skipped.
std::set<std::string> parameter_names(const KeptValue* list) {
  std::set<std::string> out;
  if (!list) return out;
  for (const KeptValue& p : list->items)
    if (const KeptValue* name = p.find("name"); name && name->as_text()) out.insert(*name->as_text());
  return out;
}

// Entries come out in table order, not in the order the font information states them.
StatedParameters master_parameters_from_fontinfo(const Font& font, const Master& master,
                                                 const std::set<std::string>& already) {
  StatedParameters out;
  const std::vector<const KeptValue*> values = holding_fontinfo(font, master);
  for (const auto& [key, name] : kMasterParameters)
    if (const KeptValue* v = stated(values, key)) add(out, already, name, *v);
  return out;
}

StatedParameters font_parameters_from_fontinfo(const Font& font, const std::set<std::string>& already) {
  StatedParameters out;
  if (font.masters.empty()) return out;
  const Master& first = font.masters.front();
  // Without this check a font with no font information would still get "Use Typo Metrics" = 0 from
  // the code below.
  if (!first.kept.find("ufo.fontinfo")) return out;
  const std::vector<const KeptValue*> values = holding_fontinfo(font, first);
  for (const auto& [key, name] : kFontParameters)
    if (const KeptValue* v = stated(values, key)) add(out, already, name, *v);
  if (const KeptValue* pages = stated(values, "openTypeOS2CodePageRanges")) {
    auto [named, others] = split_bits(*pages, code_page_of_bit);
    // The page list is written even when it is empty, as long as the source stated the key; the
    // unsupported bits are written just when there are some.
    add(out, already, "codePageRanges", number_list(named));
    if (!others.empty()) add(out, already, "codePageRangesUnsupportedBits", number_list(others));
  }
  // The typo-metrics flag is said either way: a reader of the format may
  // take it as set when the file is silent, where the source had it off.
  const KeptValue* selection = stated(values, "openTypeOS2Selection");
  // The mapped 1 is a mere marker, as `typo` is tested for emptiness alone. Bits 7 and 8 give "Use
  // Typo Metrics" = 1 and leave 8 among the unsupported bits.
  auto [typo, others] = selection ? split_bits(*selection, [](int64_t bit) -> std::optional<int64_t> {
    return bit == 7 ? std::optional<int64_t>(1) : std::nullopt;
  }) : std::pair<std::vector<int64_t>, std::vector<int64_t>>{};
  add(out, already, "Use Typo Metrics", KeptValue::number(int64_t(typo.empty() ? 0 : 1)));
  if (!others.empty()) add(out, already, "openTypeOS2SelectionUnsupportedBits", number_list(others));
  return out;
}

std::optional<StatedZones> zones_from_fontinfo(const Font& font, const Master& master) {
  const std::vector<const KeptValue*> values = holding_fontinfo(font, master);
  const KeptValue* blues = stated(values, "postscriptBlueValues");
  const KeptValue* others = stated(values, "postscriptOtherBlues");
  // Either list alone is enough. A list that is stated but empty gives empty zones, which a caller
  // can tell from nullopt.
  if (!blues && !others) return std::nullopt;
  // The order decides ties: where ascender and cap height are equal, the first matching zone goes
  // to the ascender and the next to the cap height.
  const std::array<std::pair<const char*, double>, 5> metrics = {{{"ascender", master.ascender},
                                                                   {"cap height", master.cap_height},
                                                                   {"x-height", master.x_height},
                                                                   {"baseline", 0},
                                                                   {"descender", master.descender}}};
  StatedZones out;
  // Readers of the format take a zone that rises (or sits at the baseline)
  // as a blue zone and one that hangs as an other-blue zone: a blue zone
  // rises from its bottom, an other-blue zone hangs from its top, and the
  // baseline's blue zone may hang from it. A zone whose edge meets no metric
  // still free is a metric of its own.
  auto place = [&](const KeptValue* list, bool rising) {
    if (!list) return;
    // Values are read as bottom and top pairs; an unpaired last one is ignored.
    for (std::size_t i = 0; i + 1 < list->items.size(); i += 2) {
      auto lo = list->items[i].as_number(), hi = list->items[i + 1].as_number();
      if (!lo || !hi) continue;
      if (*lo > *hi) std::swap(lo, hi);
      // A metric is free until its name is a key in on_metrics, so each takes one zone at most.
      // The heights are compared exactly.
      auto free_metric = [&](double at) {
        return std::find_if(metrics.begin(), metrics.end(),
                            [&](const auto& m) { return m.second == at && !out.on_metrics.find(m.first); });
      };
      auto it = free_metric(rising ? *lo : *hi);
      if (it != metrics.end()) {
        // With an x-height of 500, the blue pair 500 512 gives "x-height" 12. With a descender of
        // -200, the other-blue pair -212 -200 gives "descender" -12.
        out.on_metrics.items.push_back(KeptValue::number(rising ? *hi - *lo : *lo - *hi, it->first));
      } else if (rising && *hi == 0 && (it = free_metric(0)) != metrics.end()) {
        // The blue pair -12 0 has no metric at its bottom edge, so it lands here and gives
        // "baseline" -12.
        out.on_metrics.items.push_back(KeptValue::number(*lo, it->first));
      } else if (*hi != *lo) {
        // A zone of no height that met no metric is dropped. The sign of the overshoot tells the
        // direction: blue 300 310 gives (300, 10), other-blue -100 -90 gives (-90, -10).
        out.own.push_back(rising ? std::pair{*lo, *hi - *lo} : std::pair{*hi, *lo - *hi});
      }
    }
  };
  // Blue zones go first, so they claim the metrics before the other-blue zones can.
  place(blues, true);
  place(others, false);
  return out;
}

StatedStems stems_from_fontinfo(const Font& font, const Master& master) {
  const std::vector<const KeptValue*> values = holding_fontinfo(font, master);
  StatedStems out;
  // Zeros and items that are not numbers are left out; the rest keep their order, and an unstated
  // key leaves the list empty.
  auto numbers = [&](const char* key, std::vector<double>& to) {
    if (const KeptValue* list = stated(values, key))
      for (const KeptValue& item : list->items)
        if (auto n = item.as_number(); n && *n != 0) to.push_back(*n);
  };
  numbers("postscriptStemSnapH", out.horizontal);
  numbers("postscriptStemSnapV", out.vertical);
  return out;
}

}  // namespace quillora
