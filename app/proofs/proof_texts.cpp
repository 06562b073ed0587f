/*
 * Turns the proof settings into rows of glyphs and places those rows in a rectangle. A glyph's
 * reference character gives its class, the class gives a text, and the parser turns the text into
 * items that are either a glyph index or a gap. Advances are then summed in font units with
 * kerning, and the placement derives one common scale, the baselines and the starting points from
 * those totals. Positions go by item index, so rows to be shown right to left must be reversed
 * before their advances are computed.
 */
#include "app/proofs/proof_texts.h"

#include <algorithm>

#include "app/shell/settings.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/unicode/unicode.h"

namespace quillora {

// Indexed by ProofClass. In this notation "/?" stands for the edited glyph: with n edited,
// "HH/?HH" gives H H n H H.
const std::array<const char*, 4> builtin_proof_texts = {
    "HH/?HH OO/?OO nn/?nn oo/?oo",
    "nn/?nn oo/?oo ll/?ll HH/?HH",
    "00/?00 11/?11 HH/?HH nn/?nn",
    "HH/?HH OO/?OO nn/?nn oo/?oo ll/?ll",
};

namespace {

// Surrogates and values above 0x10FFFF are not characters, so they count as no code point.
std::optional<char32_t> scalar_value(std::uint32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return char32_t(c);
}

// Only the first code point counts: if it is invalid the result is none, even when later ones are
// valid.
std::optional<char32_t> first_code_point(const Glyph& g) {
  if (g.unicodes.empty()) return std::nullopt;
  return scalar_value(g.unicodes.front());
}

// Trims on decoded characters, so Unicode spaces go too. A text of spaces alone comes back empty,
// which proof_texts treats as not set.
std::string proof_text_trimmed(std::string_view text) {
  const std::u32string chars = unicode::utf8_to_utf32(text);
  size_t a = 0, b = chars.size();
  while (a < b && unicode::is_white_space(chars[a])) ++a;
  while (b > a && unicode::is_white_space(chars[b - 1])) --b;
  return unicode::utf32_to_utf8(std::u32string_view(chars).substr(a, b - a));
}

bool ascii_alnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool numeric_letter(char32_t c) {
  const auto cat = unicode::general_category(c);
  return cat == unicode::GeneralCategory::Nd || cat == unicode::GeneralCategory::Nl ||
         cat == unicode::GeneralCategory::No;
}

// Decides where a name after "/" stops: ASCII punctuation other than "-", "." and "_" ends it,
// while letters and numerals beyond ASCII may belong to it.
bool in_glyph_name(char32_t c) {
  if (ascii_alnum(c) || c == '-' || c == '.' || c == '_') return true;
  return c > 0x7F && (unicode::is_alphabetic(c) || numeric_letter(c));
}

// The small-capital suffix of the edited glyph's name, when it has one.
std::optional<std::string> small_capital_suffix(const Font& font, std::optional<std::size_t> edited) {
  if (!edited || *edited >= font.glyphs.size()) return std::nullopt;
  const std::string& name = font.glyphs[*edited]->name;
  for (const char* suffix : {"sc", "smcp", "c2sc"}) {
    // The dot is part of the match: "a.sc" has the suffix, "disc" does not.
    const std::string tail = std::string(".") + suffix;
    if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) return suffix;
  }
  return std::nullopt;
}

}  // namespace

std::optional<char32_t> reference_code_point(const Font& font, std::size_t glyph) {
  if (glyph >= font.glyphs.size()) return std::nullopt;
  const Glyph& g = *font.glyphs[glyph];
  if (!g.unicodes.empty()) return first_code_point(g);
  // An unencoded variant borrows the character of its base glyph: "a.sc" is looked up as "a". A
  // name that starts with a dot, such as ".notdef", leaves an empty base and has no reference.
  const std::string base = g.name.substr(0, g.name.find('.'));
  if (base.empty()) return std::nullopt;
  const auto found = glyph_index(font, base);
  if (!found) return std::nullopt;
  return first_code_point(*font.glyphs[*found]);
}

// ASCII is decided by plain ranges and the rest by Unicode properties. Letters without case fall
// through to Other, as does a glyph without a reference.
ProofClass proof_class(std::optional<char32_t> reference) {
  if (!reference) return ProofClass::Other;
  const char32_t c = *reference;
  if ((c >= 'A' && c <= 'Z') || (c > 0x7F && unicode::is_uppercase(c))) return ProofClass::Capitals;
  if ((c >= 'a' && c <= 'z') || (c > 0x7F && unicode::is_lowercase(c))) return ProofClass::Lowercase;
  if ((c >= '0' && c <= '9') || (c > 0x7F && numeric_letter(c))) return ProofClass::Figures;
  return ProofClass::Other;
}

bool proof_is_right_to_left(std::optional<char32_t> reference) {
  if (!reference) return false;
  const char32_t c = *reference;
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

ProofTexts proof_texts(const Settings& settings, ProofClass klass) {
  const size_t k = size_t(klass);
  ProofTexts texts;
  texts.class_text = proof_text_trimmed(settings.witness[k]);
  if (texts.class_text.empty()) texts.class_text = builtin_proof_texts[k];
  // May stay empty, unlike the class text; proof_rows then leaves out the word row.
  texts.word_text = proof_text_trimmed(settings.witness_word);
  return texts;
}

// Reads the text left to right: white space, plain characters, then the three slash forms "//",
// "/?" and "/name". What the font cannot supply is skipped without an error, so the result may be
// empty.
std::vector<ProofItem> parse_proof_text(const Font& font, std::string_view text, std::optional<std::size_t> edited) {
  const std::optional<std::string> suffix = small_capital_suffix(font, edited);
  const std::u32string chars = unicode::utf8_to_utf32(text);
  std::vector<ProofItem> items;
  auto glyph_item = [&](std::size_t g) { items.push_back(ProofItem{false, edited && g == *edited, g}); };
  // A character of the text: its glyph, the small capital of its lowercase in
  // small-capital mode; dropped when no glyph is mapped to it.
  auto character = [&](char32_t c) {
    auto g = glyph_index_by_unicode(font, std::uint32_t(c));
    if (!g) return;
    // With "n.sc" edited, an H in the text becomes "h.sc" if the font has it; otherwise the H
    // found above stays.
    if (suffix) {
      const std::u32string lower = unicode::to_lower(c);
      if (!lower.empty())
        if (auto plain = glyph_index_by_unicode(font, std::uint32_t(lower.front())))
          if (auto small = glyph_index(font, font.glyphs[*plain]->name + "." + *suffix)) g = small;
    }
    glyph_item(*g);
  };
  size_t i = 0;
  while (i < chars.size()) {
    const char32_t c = chars[i];
    if (unicode::is_white_space(c)) {
      // Without a space glyph the item is a gap whose glyph index 0 means nothing, so readers must
      // test gap before using the index.
      if (auto space = glyph_index_by_unicode(font, 0x20)) glyph_item(*space);
      else items.push_back(ProofItem{true, false, 0});
      ++i;
      continue;
    }
    if (c != '/') {
      character(c);
      ++i;
      continue;
    }
    if (i + 1 < chars.size() && chars[i + 1] == '/') {
      character('/');
      i += 2;
      continue;
    }
    if (i + 1 < chars.size() && chars[i + 1] == '?') {
      // The mark is consumed even when there is no valid edited glyph, so it never shows as text.
      if (edited && *edited < font.glyphs.size()) items.push_back(ProofItem{false, true, *edited});
      i += 2;
      continue;
    }
    size_t end = i + 1;
    while (end < chars.size() && in_glyph_name(chars[end])) ++end;
    const std::string name = unicode::utf32_to_utf8(std::u32string_view(chars).substr(i + 1, end - i - 1));
    // One space after a name only ends it: "/a.sc b" gives a.sc and b, and a second space would be
    // needed to show one.
    if (end < chars.size() && chars[end] == U' ') ++end;
    if (auto g = glyph_index(font, name)) glyph_item(*g);
    // The end is at least one past the slash, so the loop advances even when no name follows it.
    i = end;
  }
  return items;
}

std::vector<ProofRow> proof_rows(const Font& font, const ProofTexts& texts, std::optional<std::size_t> edited) {
  std::vector<ProofRow> rows;
  for (const std::string* text : {&texts.class_text, &texts.word_text}) {
    ProofRow row = parse_proof_text(font, *text, edited);
    if (!row.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

// Returns a reference to one of the two keys passed in, so both must outlive its use. An edited
// glyph that lacks the edited layer falls back to the master.
const std::string& proof_item_layer_key(const Font& font, const ProofItem& item, const std::string& master_id,
                                        const std::string& edited_key) {
  if (item.edited && font.glyphs[item.glyph]->layers.count(edited_key)) return edited_key;
  return master_id;
}

RowAdvances proof_row_advances(const Font& font, const ProofRow& row, const std::string& master_id,
                               const std::string& edited_key) {
  RowAdvances out;
  out.positions.reserve(row.size());
  double pen = 0;
  const Glyph* previous = nullptr;
  for (const ProofItem& item : row) {
    if (item.gap) {
      out.positions.push_back(pen);
      pen += font.info.upm * 0.25;
      // Forgetting the previous glyph keeps kerning from reaching across the gap.
      previous = nullptr;
      continue;
    }
    const Glyph& g = *font.glyphs[item.glyph];
    // Kerning moves the pen before the position is stored, so it shifts this glyph and all that
    // follow. A glyph without the layer adds no width but still takes part in kerning.
    if (previous) pen += pair_kerning(font, master_id, previous->name, g.name);
    out.positions.push_back(pen);
    const auto layer = g.layers.find(proof_item_layer_key(font, item, master_id, edited_key));
    if (layer != g.layers.end()) pen += layer->second.width;
    previous = &g;
  }
  out.total = pen;
  return out;
}

// With x-height 500, cap height 700 and descender -200, top is 875 and the extent 1075. The
// descender stays at -200 when no master has the id, and a positive one adds nothing.
ProofExtent proof_extent(const Font& font, const std::string& master_id) {
  ProofExtent e;
  double desc = -200;
  for (const Master& m : font.masters)
    if (m.id == master_id) {
      e.top = std::max(m.x_height, m.cap_height) * 1.25;
      desc = m.descender;
      break;
    }
  e.extent = std::max(-desc, 0.0) + e.top;
  return e;
}

// Insets are 4 above and below and 20 at the sides. For two rows in a height of 108 the pitch is
// 50; an extent of 1075 then limits the scale to about 0.047, unless the widest row needs a
// smaller one.
ProofPlacement place_proof_rows(const std::vector<RowAdvances>& rows, const ProofExtent& extent, bool right_to_left,
                                double left, double top, double right, double bottom) {
  ProofPlacement out;
  if (rows.empty()) return out;
  const double n = double(rows.size());
  const double pitch = ((bottom - 4) - (top + 4)) / n;
  double widest = 0;
  for (const RowAdvances& r : rows) widest = std::max(widest, r.total);
  const double room = (right - 20) - (left + 20);
  // Both divisors are held at 1 or more, so rows without width or a flat extent cannot divide by
  // zero.
  out.scale = std::min(room / std::max(1.0, widest), pitch / std::max(extent.extent, 1.0));
  // Without room the scale is zero or negative, which would mirror the rows.
  if (!(out.scale > 0)) {
    out.scale = 0;
    return out;
  }
  out.drawn = true;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Half of the height left over goes above the row, which centres it in its pitch when the
    // width sets the scale.
    out.baselines.push_back(top + 4 + double(i) * pitch + (pitch - extent.extent * out.scale) / 2 +
                            extent.top * out.scale);
    // Right-to-left rows are aligned by their right end, so shorter ones start further right.
    out.starts.push_back(right_to_left ? right - 20 - rows[i].total * out.scale : left + 20);
  }
  return out;
}

void reverse_proof_rows(std::vector<ProofRow>& rows) {
  for (ProofRow& row : rows)
    if (row.size() >= 2) std::reverse(row.begin(), row.end());
}

}  // namespace quillora
