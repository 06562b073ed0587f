/*
 * Chooses which glyphs are listed and in what order, and turns glyph names and code points into
 * display text. make_glyph_search prepares the typed text once, visible_glyphs collects the
 * font.glyphs indices that pass both filter and search, and sort_visible_glyphs reorders that
 * vector in place. The display helpers are separate from this path and work on plain lists of
 * names or code points.
 */
#include "app/fontview/visible.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/glyphdata/glyph_list.h"
#include "core/glyphdata/glyph_names.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

bool ascii(std::string_view s) {
  // The bytes are read as unsigned: where char is signed, a byte above 0x7F would be negative and
  // the test would miss it.
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// The number a column sorts by. A glyph without a layer for the master counts as 0, so it sorts
// among the empty ones rather than at the end; a column without a case of its own sorts by node
// count.
double numeric_key(const Glyph& glyph, std::string_view master, ListColumn column) {
  const Layer* layer = glyph_master_layer(glyph, master);
  if (!layer) return 0;
  switch (column) {
    case ListColumn::Width: return layer->width;
    case ListColumn::Contours: return double(layer->contours.size());
    case ListColumn::Components: return double(layer->components.size());
    default: {
      size_t nodes = 0;
      for (const Contour& c : layer->contours) nodes += c.nodes.size();
      return double(nodes);
    }
  }
}

}  // namespace

// The pointer leads into the glyph's own layers, so it must not be kept beyond the glyph or across
// a change to them.
const Layer* glyph_master_layer(const Glyph& glyph, std::string_view master) {
  auto it = glyph.layers.find(std::string(master));
  return it == glyph.layers.end() ? nullptr : &it->second;
}

// Works by whole UTF-8 characters, so white space beyond ASCII is trimmed too. For " a b " begin
// stops at 1 and end at 4, giving "a b". The result is a view into `s` and lives no longer than
// its text.
std::string_view trim_white_space(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t i = begin;
    if (!unicode::is_white_space(unicode::next_utf8_char(s, i))) break;
    begin = i;
  }
  size_t end = begin;
  // `end` moves only past characters that are not white space: inner spaces are kept, trailing
  // ones are not, and a text of white space alone leaves it at `begin`, giving an empty view.
  for (size_t i = begin; i < s.size();)
    if (!unicode::is_white_space(unicode::next_utf8_char(s, i))) end = i;
  return s.substr(begin, end - begin);
}

std::string lower_text(std::string_view text) {
  // ASCII text skips the round trip through UTF-32.
  if (ascii(text)) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
  }
  std::u32string lowered;
  for (char32_t c : unicode::utf8_to_utf32(text)) lowered += unicode::to_lower(c);
  return unicode::utf32_to_utf8(lowered);
}

// One text can search two ways at once: "A" finds the glyph carrying U+0041 and also each name
// containing "a". Without a single character or code, only names are searched.
GlyphSearch make_glyph_search(std::string_view text) {
  GlyphSearch s;
  const std::string_view trimmed = trim_white_space(text);
  size_t i = 0;
  if (!trimmed.empty()) {
    const char32_t first = unicode::next_utf8_char(trimmed, i);
    // The first character is the whole text only if decoding it used up every byte; "é" takes two
    // bytes and still counts as one character.
    if (i == trimmed.size()) s.character = uint32_t(first);
  }
  // A code written as Add glyphs reads it ("U+00E9", "u+e9", "0x1F600") finds
  // the glyph that carries it.
  if (const std::string_view prefix = trimmed.substr(0, 2); prefix == "U+" || prefix == "u+" || prefix == "0x") {
    const std::vector<GlyphSpec> read = parse_glyph_list(trimmed);
    // A text that reads as several glyphs sets no character here, and is then looked for in names
    // alone.
    if (read.size() == 1 && read.front().code_point) s.character = *read.front().code_point;
  }
  s.lowered = lower_text(trimmed);
  return s;
}

// Expects `lowered` to be in lower case already, as make_glyph_search leaves it; only the name's
// letters are folded here.
bool glyph_matches_search(const Glyph& glyph, const GlyphSearch& search) {
  if (search.empty()) return true;
  if (search.character &&
      std::find(glyph.unicodes.begin(), glyph.unicodes.end(), *search.character) != glyph.unicodes.end())
    return true;
  if (ascii(glyph.name)) {
    // Lower-casing an ASCII name cannot make it match a non-ASCII search.
    const std::string_view name = glyph.name;
    const std::string_view needle = search.lowered;
    if (needle.size() > name.size()) return false;
    // Compares in place, so no lowered copy is made for each glyph on each search. "acu" in
    // "Aacute" fails at start 0 and matches at start 1.
    for (size_t start = 0; start + needle.size() <= name.size(); ++start) {
      size_t k = 0;
      while (k < needle.size()) {
        char c = name[start + k];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != needle[k]) break;
        ++k;
      }
      if (k == needle.size()) return true;
    }
    return false;
  }
  return lower_text(glyph.name).find(search.lowered) != std::string::npos;
}

// Gives ascending indices, which is the font's own order; the sort relies on it for glyphs that
// tie. The name search runs only for glyphs the filter lets through.
std::vector<size_t> visible_glyphs(const FilterContext& ctx, GlyphFilter filter, const GlyphSearch& search) {
  std::vector<size_t> out;
  out.reserve(ctx.font.glyphs.size());
  for (size_t i = 0; i < ctx.font.glyphs.size(); ++i)
    if (glyph_matches_filter(ctx, i, filter) && glyph_matches_search(*ctx.font.glyphs[i], search)) out.push_back(i);
  return out;
}

std::string glyph_sort_key(const Font& font, ListColumn column, size_t glyph_index) {
  const Glyph& g = *font.glyphs[glyph_index];
  switch (column) {
    case ListColumn::Name: return lower_text(g.name);
    // Eight digits make text order agree with numeric order: "00000041" comes before "0001F600",
    // whereas "1F600" would come before "41". "~" follows every digit and letter used, so glyphs
    // without a code point come last when ascending and first when descending.
    case ListColumn::Unicode: return g.unicodes.empty() ? "~" : fmt::format("{:08X}", g.unicodes.front());
    case ListColumn::Mark: return g.mark ? std::to_string(*g.mark) : "~";
    case ListColumn::Note: return lower_text(g.note);
    // Exported glyphs come first in ascending order.
    case ListColumn::Export: return g.export_ ? "0" : "1";
    default: return {};
  }
}

// The sort is stable, so ties keep the order `visible` came in with. With no direction, or on the
// Preview column, the vector is left untouched.
void sort_visible_glyphs(const Font& font, std::string_view master, ListSort sort, std::vector<size_t>& visible,
                         const SidebearingLookup& sidebearing) {
  if (sort.direction == SortDirection::None || sort.column == ListColumn::Preview) return;
  const bool descending = sort.direction == SortDirection::Descending;
  switch (sort.column) {
    case ListColumn::Name:
    case ListColumn::Unicode:
    case ListColumn::Mark:
    case ListColumn::Note:
    case ListColumn::Export: {
      std::vector<std::pair<std::string, size_t>> keyed;
      keyed.reserve(visible.size());
      // Each key is built once per glyph; building it inside the comparison would repeat the
      // lower-casing and formatting many times.
      for (size_t g : visible) keyed.emplace_back(glyph_sort_key(font, sort.column, g), g);
      std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
        // Descending swaps the operands. Negating the result instead would call equal keys ordered
        // both ways, which std::stable_sort does not allow.
        return descending ? y.first < x.first : x.first < y.first;
      });
      for (size_t i = 0; i < keyed.size(); ++i) visible[i] = keyed[i].second;
      return;
    }
    default: break;
  }
  std::vector<std::pair<std::optional<double>, size_t>> keyed;
  keyed.reserve(visible.size());
  const bool side = sort.column == ListColumn::Lsb || sort.column == ListColumn::Rsb;
  for (size_t g : visible) {
    // Without a lookup every key is empty, all glyphs tie and the order stays as it was.
    if (side) keyed.emplace_back(sidebearing ? sidebearing(g) : std::nullopt, g);
    else keyed.emplace_back(numeric_key(*font.glyphs[g], master, sort.column), g);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
    // Glyphs without a value go last in both directions: 50, none, -10 becomes -10, 50, none
    // ascending and 50, -10, none descending.
    if (x.first.has_value() != y.first.has_value()) return x.first.has_value();
    if (!x.first) return false;
    return descending ? *y.first < *x.first : *x.first < *y.first;
  });
  for (size_t i = 0; i < keyed.size(); ++i) visible[i] = keyed[i].second;
}

// `results` is indexed by glyph, not by position in `glyphs`; a glyph beyond its end has no result
// and is left out. The order of `glyphs` is kept.
std::vector<size_t> statused_glyphs(const std::vector<size_t>& glyphs, const std::vector<uint8_t>& results) {
  std::vector<size_t> out;
  for (size_t g : glyphs)
    if (g < results.size() && results[g] == 2) out.push_back(g);
  return out;
}

// The set yields its indices in ascending order; those past the glyph count are dropped, so the
// result can index the font directly.
std::vector<size_t> selected_glyph_list(const std::set<size_t>& selection, size_t glyph_count) {
  std::vector<size_t> out;
  for (size_t g : selection)
    if (g < glyph_count) out.push_back(g);
  return out;
}

// Takes at most the first n names and strips the ending "comb": "acutecomb" becomes "acute". The
// caller reports how many names were left out.
std::vector<std::string> mark_names_for_display(const std::vector<std::string>& names, size_t n) {
  std::vector<std::string> out;
  for (size_t i = 0; i < names.size() && i < n; ++i) {
    std::string name = names[i];
    while (name.size() >= 4 && name.compare(name.size() - 4, 4, "comb") == 0) name.resize(name.size() - 4);
    out.push_back(std::move(name));
  }
  return out;
}

std::vector<std::string> characters_of_code_points(const std::vector<uint32_t>& code_points) {
  std::vector<std::string> out;
  for (uint32_t cp : code_points) {
    // Surrogates and values above 10FFFF have no UTF-8 form, so they are skipped and the result
    // can be shorter than the input.
    if (!is_scalar_value(cp)) continue;
    std::string s;
    unicode::append_utf8(s, char32_t(cp));
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::string> ligature_names_for_display(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  // Taken by value so that the underscores can be removed without touching the caller's names:
  // "f_f_i" is shown as "ffi".
  for (std::string name : names) {
    std::erase(name, '_');
    out.push_back(std::move(name));
  }
  return out;
}

std::vector<std::string> doubled_characters_for_display(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    if (auto cp = char_of_glyph_name(name)) {
      std::string s;
      unicode::append_utf8(s, char32_t(*cp));
      out.push_back(std::move(s));
    } else {
      // A name that stands for no single character is shown as it is, so the result keeps one
      // entry per name.
      out.push_back(name);
    }
  }
  return out;
}

// Joins the characters without separators: 0066 and 0069 give "fi".
std::string code_points_text(const std::vector<uint32_t>& code_points) {
  std::string out;
  for (const std::string& c : characters_of_code_points(code_points)) out += c;
  return out;
}

}  // namespace quillora
