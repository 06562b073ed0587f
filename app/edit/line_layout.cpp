/*
 * Turns the editor's list of glyph names into placed items in font units, and translates between
 * glyph names and characters. Layout first drops tabs whose name the font does not know, then
 * places the rest as cells, as grid squares, or as running text with a pen that walks in visual
 * order. The caret functions work on the resulting items, from index to x and from x back to
 * index. apply_contextual_forms rewrites the tabs in place and records their letters in form_chars
 * and ligature_chars; the character lookups read those tables, so a line that is already shaped
 * can be classified and shaped again.
 */
#include "app/edit/line_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "core/binary/shaping.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// Surrogates and values above 0x10FFFF fail, so kNoCodePoint (0x110000) can never pass for a
// character.
bool valid_scalar(uint32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

// A glyph index out of range, or a glyph without a layer for this master, counts as zero wide, so
// the line is still laid out.
double advance_of(const Font& font, std::size_t glyph, std::string_view master_id) {
  if (glyph >= font.glyphs.size()) return 0;
  const auto& layers = font.glyphs[glyph]->layers;
  auto it = layers.find(master_id);
  return it == layers.end() ? 0 : it->second.width;
}

// Keeps the tab index beside the glyph index because dropped tabs shift positions: with tabs A,
// unknown, B the second entry has tab 2.
struct Kept {
  std::size_t tab, glyph;
  double advance;
};

std::vector<Kept> kept_tabs(const LineContext& c) {
  std::vector<Kept> out;
  for (std::size_t t = 0; t < c.editor.tabs.size(); ++t)
    if (auto g = glyph_index(c.font, c.editor.tabs[t])) out.push_back({t, *g, advance_of(c.font, *g, c.master_id)});
  return out;
}

// The floor of 16 keeps cell widths positive when the font's upm is zero or negative.
double units_per_em(const Font& font) { return std::max<double>(font.info.upm, 16); }

// Ascender, descender and their height H = max(ascender − descender, 10).
struct LineMetrics {
  double ascender, descender, height;
};
LineMetrics line_metrics(const LineContext& c) {
  const MasterMetrics m = master_metrics(c.font, c.master_id);
  return {m.ascender, m.descender, std::max(m.ascender - m.descender, 10.0)};
}

LineItem cell_item(const Kept& k, double left, double width, double row_offset, const LineMetrics& m) {
  LineItem it;
  it.kind = LineItem::Kind::Cell;
  it.tab = k.tab;
  it.glyph = k.glyph;
  it.advance = k.advance;
  // The box reaches 0.2 H below the descender and 0.25 H above the ascender. With 800 and -200, H
  // is 1000 and the box runs from -400 to 1050, which is the 1.45 H row pitch both cell layouts
  // use.
  it.box = LineBox{left, m.descender + row_offset - 0.2 * m.height, left + width,
                   m.ascender + row_offset + 0.25 * m.height};
  // Centres the advance in the cell: a width of 1300 and an advance of 500 put the origin 400
  // right of the cell's left edge. A glyph wider than its cell starts left of it.
  it.x = std::round((width - k.advance) / 2 + left);
  it.y = row_offset;
  return it;
}

BidiClass name_class(const Font& font, const EditorState& e, std::string_view name) {
  const uint32_t cp = glyph_code_point(font, e, name);
  return cp == kNoCodePoint ? BidiClass::ON : bidi_class(cp);
}

// The classes of the kept tabs, in line order.
std::vector<BidiClass> kept_classes(const LineContext& c, const std::vector<Kept>& kept) {
  std::vector<std::string> names;
  for (const auto& k : kept) names.push_back(c.editor.tabs[k.tab]);
  return glyph_bidi_classes(c.font, c.editor, names);
}

// The first strong class decides. Digits and neutrals are passed over, and a line without any
// strong class counts as left to right.
bool strong_rtl_first(const std::vector<BidiClass>& classes) {
  for (const BidiClass b : classes) {
    if (b == BidiClass::L) return false;
    if (b == BidiClass::R || b == BidiClass::AL) return true;
  }
  return false;
}

// The line's own setting wins over the preview direction, and the text is consulted only when
// neither one decides.
bool running_text_rtl(const LineContext& c, const std::vector<BidiClass>& classes) {
  if (c.editor.line_rtl) return *c.editor.line_rtl;
  if (c.preview_direction == TextDirection::Rtl) return true;
  if (c.preview_direction == TextDirection::Ltr) return false;
  return strong_rtl_first(classes);
}

}  // namespace

// Goes through the same kept tabs and the same decision as the running-text layout, so the answer
// agrees with the paragraph level used there.
bool line_is_rtl(const LineContext& c) {
  if (c.editor.side_by_side || c.editor.writing_grid) return false;
  return running_text_rtl(c, kept_classes(c, kept_tabs(c)));
}

std::vector<LineItem> reading_line_entries(const LineContext& c) {
  const auto kept = kept_tabs(c);
  std::vector<LineItem> out;
  const LineMetrics m = line_metrics(c);
  if (c.editor.side_by_side) {
    // All cells share one width: the widest advance, but at least 0.6 em, plus 30 percent. With
    // 1000 units per em and a widest glyph of 700, q is 700 and r is 910.
    double q = 0.6 * units_per_em(c.font);
    for (const auto& k : kept) q = std::max(q, k.advance);
    const double r = std::round(1.3 * q);
    const double gap = std::round(0.08 * m.height);
    const std::size_t n = kept.size();
    // The square grid starts at four glyphs: five give ceil(sqrt(5)) = 3 columns and so two rows.
    // Otherwise everything sits on one row, and the minimum of 1 keeps the divisor below from
    // being zero.
    const std::size_t columns =
        c.editor.square_grid && n > 3 ? std::size_t(std::ceil(std::sqrt(double(n)))) : std::max<std::size_t>(n, 1);
    for (std::size_t i = 0; i < n; ++i) {
      // The integer division must come before the conversion to double. With 3 columns, item 4
      // falls on row 1, column 1; rows go down, hence the minus sign.
      const double row_offset = -double(i / columns) * (1.45 * m.height + gap);
      out.push_back(cell_item(kept[i], double(i % columns) * (r + gap), r, row_offset, m));
    }
    return out;
  }
  if (c.editor.writing_grid) {
    const double r = 1.05 * units_per_em(c.font);
    for (const auto& k : kept) {
      // The cell follows from the tab index, not from the position among the kept tabs, so an
      // unknown name leaves its square empty instead of pulling later glyphs forward. Tab 10 lands
      // on row 1, column 1.
      const std::size_t p = k.tab;
      out.push_back(cell_item(k, double(p % 9) * r, r, -1.45 * m.height * double(p / 9), m));
    }
    return out;
  }
  // Running text: bidirectional levels, then a pen walk in visual order.
  const std::vector<BidiClass> classes = kept_classes(c, kept);
  const bool rtl = running_text_rtl(c, classes);
  const uint8_t paragraph = rtl ? 1 : 0;
  const std::vector<uint8_t> levels = resolve_weak_neutral(classes, paragraph);
  const std::vector<std::size_t> order = visual_order(levels);
  // Sized up front because the walk below fills the items in visual order while they stay stored
  // in tab order.
  out.resize(kept.size());
  const KerningContext kerning = kerning_context(c.font, c.master_id);
  double pen = 0;
  std::optional<std::size_t> previous;
  for (std::size_t i : order) {
    // Kerning applies only between visual neighbours of the same level, not across a change of
    // direction. On odd levels the glyph on the left is the later one in reading order, so the
    // pair is swapped to be looked up as it is read.
    if (previous && levels[i] == levels[*previous]) {
      const std::string& a = c.editor.tabs[kept[*previous].tab];
      const std::string& b = c.editor.tabs[kept[i].tab];
      pen += levels[i] % 2 == 0 ? pair_kerning(kerning, a, b) : pair_kerning(kerning, b, a);
    }
    LineItem& it = out[i];
    it.tab = kept[i].tab;
    it.glyph = kept[i].glyph;
    it.advance = kept[i].advance;
    it.x = pen;
    it.rtl = levels[i] % 2 == 1;
    pen += kept[i].advance;
    previous = i;
  }
  return out;
}

double text_caret_x(const std::vector<LineItem>& items, std::size_t cursor) {
  // The leading edge of a right-to-left glyph is its right side: x 200 with an advance of 500 puts
  // the caret at 700.
  if (cursor < items.size()) {
    const LineItem& it = items[cursor];
    return it.rtl ? it.x + it.advance : it.x;
  }
  if (items.empty()) return 0;
  // The end of the line is the trailing edge of the last item in tab order, which need not be the
  // rightmost one when directions are mixed.
  const LineItem& last = items.back();
  return last.rtl ? last.x : last.x + last.advance;
}

// A plain range test, so digits and punctuation inside these blocks count as well, for example
// U+0660.
bool needs_shaping(uint32_t cp) {
  return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x0870 && cp <= 0x08FF) ||
         (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) || (cp >= 0x10EC0 && cp <= 0x10EFF) ||
         (cp >= 0x1EE00 && cp <= 0x1EEFF);
}

namespace {

// A tab is Arabic when its first character needs shaping.
bool arabic_tab(const std::vector<uint32_t>& chars) { return !chars.empty() && needs_shaping(chars.front()); }

// Tabs [start, end) of the line become one glyph name standing for `chars`.
struct FormReplacement {
  // Indices into the whole line, not into the run.
  std::size_t start, end;
  std::string name;
  std::vector<uint32_t> chars;
};

// The replacements the compiled font asks for in the run of tabs
// [first, last): one per cluster that shaped to a single glyph and covers
// whole tabs.
void run_replacements(const Font& font, const LoadedFont& compiled, const std::vector<std::vector<uint32_t>>& chars,
                      std::size_t first, std::size_t last, std::vector<FormReplacement>& out) {
  // The run is shaped as one string because a letter's form depends on its neighbours. The byte
  // offsets lead the clusters back to tabs: three tabs of one two-byte letter each start at 0, 2
  // and 4.
  std::string text;
  std::vector<std::size_t> starts;  // the byte offset of each tab's characters
  for (std::size_t t = first; t < last; ++t) {
    starts.push_back(text.size());
    for (uint32_t cp : chars[t]) unicode::append_utf8(text, char32_t(cp));
  }
  const ShapedParagraph shaped = shape_paragraph(compiled, text, {}, {}, std::nullopt, 0);
  // The map sorts clusters by text offset, whatever order the glyphs come in, so the next key
  // marks where a cluster ends.
  std::map<uint32_t, std::vector<uint32_t>> clusters;  // cluster offset → its glyph ids
  for (const ShapedGlyph& g : shaped.glyphs) clusters[g.cluster].push_back(g.glyph_id);
  // The tab whose characters start at the offset; the run's end for the end of the text.
  auto tab_at = [&](std::size_t offset) -> std::optional<std::size_t> {
    if (offset == text.size()) return starts.size();
    // Each tab of a run has at least one character, so the starts strictly increase and a match is
    // unique. An offset in the middle of a tab's letters gives no tab, and its cluster is left
    // alone.
    auto it = std::lower_bound(starts.begin(), starts.end(), offset);
    if (it == starts.end() || *it != offset) return std::nullopt;
    return std::size_t(it - starts.begin());
  };
  // With tab starts 0, 2, 4 and a text of 6 bytes, clusters at 0 and 4 give one replacement for
  // tabs 0 and 1 and another for tab 2. A cluster of several glyphs cannot become one tab and is
  // skipped.
  for (auto it = clusters.begin(); it != clusters.end(); ++it) {
    if (it->second.size() != 1) continue;
    const auto next = std::next(it);
    const auto l = tab_at(it->first);
    const auto m = tab_at(next == clusters.end() ? text.size() : next->first);
    if (!l || !m || *l >= *m) continue;
    const uint32_t id = it->second.front();
    if (id >= compiled.glyph_names.size()) continue;
    const std::string& name = compiled.glyph_names[id];
    // The compiled font's name must also exist in the edited font; otherwise the new tab would
    // name no glyph and drop out of the layout.
    if (name.empty() || !glyph_index(font, name)) continue;
    FormReplacement r{first + *l, first + *m, name, {}};
    for (std::size_t t = r.start; t < r.end; ++t) r.chars.insert(r.chars.end(), chars[t].begin(), chars[t].end());
    out.push_back(std::move(r));
  }
}

// The index after tabs [start, end) became one tab.
std::size_t index_after_join(std::size_t index, std::size_t start, std::size_t end, bool caret) {
  // Joining [2, 5) moves index 6 to 4. A caret at 3 or 4 goes to 3, just after the new glyph, and
  // one at 2 stays. For the active tab, 2, 3 and 4 all become 2.
  if (index >= end) return index - (end - start) + 1;
  if (caret) return index > start ? start + 1 : index;
  return index >= start ? start : index;
}

}  // namespace

void apply_contextual_forms(EditorState& e, const Font& font, const LoadedFont* compiled) {
  // Read once, before any tab changes. Tabs that already hold contextual forms yield their
  // original letters through the recorded tables, so the run can be shaped afresh after an edit.
  const std::vector<std::vector<uint32_t>> chars = glyph_chars(font, e, e.tabs);
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t t = 0; t < chars.size();) {
    if (!arabic_tab(chars[t])) {
      ++t;
      continue;
    }
    const std::size_t first = t;
    while (t < chars.size() && arabic_tab(chars[t])) ++t;
    runs.emplace_back(first, t);
  }
  // Without the compiled preview font the line waits, its letters isolated.
  e.needs_compiled_font = !runs.empty() && !compiled;
  if (runs.empty() || !compiled) return;
  std::vector<FormReplacement> replacements;
  for (const auto& [first, last] : runs) run_replacements(font, *compiled, chars, first, last, replacements);
  // Replacements are applied from the end of the line backwards, so erasing tabs does not shift
  // the indices of those still to come.
  std::sort(replacements.begin(), replacements.end(),
            [](const FormReplacement& a, const FormReplacement& b) { return a.start > b.start; });
  for (FormReplacement& r : replacements) {
    if (r.end - r.start == 1 && e.tabs[r.start] == r.name) continue;
    // glyph_chars looks in ligature_chars first, so a list left from an earlier ligature use has
    // to go, or it would hide the single character.
    if (r.chars.size() == 1) {
      e.form_chars[r.name] = r.chars.front();
      if (auto it = e.ligature_chars.find(r.name); it != e.ligature_chars.end()) e.ligature_chars.erase(it);
    } else {
      e.ligature_chars[r.name] = r.chars;
    }
    // The first tab of the range stays and takes the new name. For a range of one tab this erases
    // nothing.
    e.tabs.erase(e.tabs.begin() + long(r.start) + 1, e.tabs.begin() + long(r.end));
    e.tabs[r.start] = r.name;
    e.text_cursor = index_after_join(e.text_cursor, r.start, r.end, true);
    e.active_tab = index_after_join(e.active_tab, r.start, r.end, false);
  }
}

// The sources are tried in order and the first hit wins, so the font's own code point beats the
// recorded tables. For a ligature only the first character is returned; glyph_chars gives the full
// list.
uint32_t glyph_code_point(const Font& font, const EditorState& e, std::string_view name) {
  auto own = [&](std::string_view n) -> uint32_t {
    const Glyph* g = glyph_by_name(font, n);
    if (g && !g->unicodes.empty() && valid_scalar(g->unicodes.front())) return g->unicodes.front();
    return kNoCodePoint;
  };
  if (uint32_t cp = own(name); cp != kNoCodePoint) return cp;
  if (auto it = e.form_chars.find(name); it != e.form_chars.end()) return it->second;
  if (auto it = e.ligature_chars.find(name); it != e.ligature_chars.end() && !it->second.empty()) return it->second.front();
  const std::string_view base = name.substr(0, name.find('.'));
  if (base != name)
    if (uint32_t cp = own(base); cp != kNoCodePoint) return cp;
  // The suffix is already cut off, so "uni0628.init" gives 0x0628 even if the font has no
  // "uni0628" glyph. In longer names only the first four digits count. A UTF-8 continuation byte
  // right after them would mean that the cut splits a character.
  if (base.size() >= 7 && base.substr(0, 3) == "uni" && (base.size() == 7 || (uint8_t(base[7]) & 0xC0) != 0x80)) {
    uint32_t v = 0;
    for (char ch : base.substr(3, 4)) {
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (d < 0) return kNoCodePoint;
      v = v * 16 + uint32_t(d);
    }
    // Four valid digits may still spell a surrogate, such as "uniD800", which ends as
    // kNoCodePoint.
    if (valid_scalar(v)) return v;
  }
  return kNoCodePoint;
}

std::vector<BidiClass> glyph_bidi_classes(const Font& font, const EditorState& e,
                                          const std::vector<std::string>& names) {
  std::vector<BidiClass> out;
  out.reserve(names.size());
  for (const auto& name : names) out.push_back(name_class(font, e, name));
  return out;
}

std::vector<std::vector<uint32_t>> glyph_chars(const Font& font, const EditorState& e,
                                               const std::vector<std::string>& names) {
  std::vector<std::vector<uint32_t>> out;
  out.reserve(names.size());
  for (const auto& name : names) {
    // A recorded list comes before the glyph's own code point, so a ligature gives back all its
    // letters and not just the first.
    if (auto it = e.ligature_chars.find(name); it != e.ligature_chars.end()) {
      out.push_back(it->second);
      continue;
    }
    const uint32_t cp = glyph_code_point(font, e, name);
    out.push_back(cp == kNoCodePoint ? std::vector<uint32_t>{} : std::vector<uint32_t>{cp});
  }
  return out;
}

std::vector<std::string> glyphs_for_text(const Font& font, std::string_view text) {
  std::vector<std::string> out;
  for (char32_t c : unicode::utf8_to_utf32(text))
    if (auto g = glyph_index_by_unicode(font, uint32_t(c))) out.push_back(font.glyphs[*g]->name);
  return out;
}

void place_text_caret(EditorState& e, const std::vector<LineItem>& items, double x) {
  std::size_t best = 0;
  double best_d = std::numeric_limits<double>::infinity();
  // The bound is inclusive because n items have n + 1 caret positions. Where directions meet, two
  // positions can share one x, and the strict comparison keeps the earlier one.
  for (std::size_t i = 0; i <= items.size(); ++i) {
    const double d = std::fabs(text_caret_x(items, i) - x);
    if (d < best_d) best_d = d, best = i;
  }
  e.text_cursor = std::min(best, e.tabs.size());
  // A caret at 3 activates tab 2. A caret at 0 has no glyph before it and activates tab 0.
  std::size_t active = e.text_cursor > 0 ? e.text_cursor - 1 : 0;
  if (!e.tabs.empty()) active = std::min(active, e.tabs.size() - 1);
  set_active_cell(e, active);
}

}  // namespace quillora
