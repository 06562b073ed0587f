/*
 * Gathers what a card says about one font in one master into a CardFacts record, and picks
 * wordings that the font can draw. The collecting step reads the font model directly and needs no
 * context. The text choosers work from a CardContext instead: they ask it which characters are
 * drawn and how wide a line is, and return nothing when no form qualifies, so the caller must
 * handle an empty result.
 */
#include "core/specimen/card_facts.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/specimen/card_context.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {


// Surrogates (U+D800 to U+DFFF) and values above U+10FFFF are not characters, so they are kept out
// of the sorted list that the card later prints.
bool valid_scalar(std::uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

CardFacts collect_card_facts(const Font& font, std::string_view master_id, const std::vector<std::string>& features,
                             Lang lang) {
  // Declared at function level because `master` may point at it until the return.
  Master fallback = default_master();
  const Master* master = nullptr;
  for (const Master& m : font.masters)
    if (m.id == master_id) {
      master = &m;
      break;
    }
  if (!master) master = font.masters.empty() ? &fallback : &font.masters.front();

  CardFacts facts;
  const Info& info = font.info;
  facts.family = info.family;
  facts.style = master->name;
  facts.master_id = master->id;
  for (const auto& [tag, value] : master->location) facts.location.emplace_back(tag, static_cast<float>(value));
  facts.designer = info.designer;
  facts.manufacturer = info.manufacturer;
  facts.manufacturer_url = info.manufacturer_url;
  facts.description = info.description;
  facts.copyright = info.copyright;
  facts.license = info.license;
  facts.vendor_id = info.vendor_id == "NONE" ? std::string() : trim_white_space(info.vendor_id);
  // The minor number is padded to three digits: major 1 and minor 5 give "1.005".
  facts.version = fmt::format("{}.{:03}", info.version_major, info.version_minor);

  // Keeps names in order of first appearance, masters before instances, and leaves out the chosen
  // master's own name.
  auto add_style = [&](const std::string& name) {
    if (name == master->name) return;
    if (std::find(facts.other_styles.begin(), facts.other_styles.end(), name) != facts.other_styles.end()) return;
    facts.other_styles.push_back(name);
  };
  for (const Master& m : font.masters) add_style(m.name);
  for (const Instance& instance : font.instances) add_style(instance.name);

  facts.features = features;
  facts.glyph_count = count_glyphs(font).exported;
  for (const GlyphHandle& handle : font.glyphs) {
    const Glyph& glyph = *handle;
    if (!glyph.export_) continue;
    for (std::uint32_t c : glyph.unicodes)
      if (valid_scalar(c)) facts.chars.push_back(c);
  }
  // Sorting must come first: std::unique removes only neighbouring duplicates, and two glyphs may
  // carry the same code point.
  std::sort(facts.chars.begin(), facts.chars.end());
  facts.chars.erase(std::unique(facts.chars.begin(), facts.chars.end()), facts.chars.end());

  for (const auto& [first, seconds] : master->kerning) facts.kerning_pairs += seconds.size();
  facts.master_count = font.masters.size();
  facts.units_per_em = info.upm;
  facts.x_height = master->x_height;
  facts.cap_height = master->cap_height;
  facts.ascender = master->ascender;
  facts.descender = master->descender;
  facts.italic_angle = master->italic_angle;
  facts.english = (lang == Lang::En) ? 1 : 0;
  return facts;
}

namespace {

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is never itself searched again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

std::optional<std::string> first_supported_form(const CardContext& context, std::string_view text) {
  const std::string as_is(text);
  const std::string lower = unicode::to_lower_text(text);
  const std::string forms[] = {as_is, replace_all(as_is, "ß", "ss"), lower, replace_all(lower, "ß", "ss"),
                               unicode::to_upper_text(text)};
  for (const std::string& form : forms)
    if (card_supports_all(context, form)) return form;
  return std::nullopt;
}

std::optional<std::string> widest_fitting_line(const std::vector<std::string>& candidates,
                                               const std::vector<std::string>& used, const CardContext& context,
                                               double size, double width) {
  std::optional<std::string> best;
  double best_width = 0;
  for (const std::string& candidate : candidates) {
    if (std::find(used.begin(), used.end(), candidate) != used.end()) continue;
    const double w = text_width_mm(context, Face::Font, candidate, size);
    // With a width of 100 mm the limit is 99.5: of candidates 80, 99.4 and 99.6 mm wide, the
    // second wins.
    if (w > 0.995 * width) continue;
    if (!best || w >= best_width) {
      best = candidate;
      best_width = w;
    }
  }
  return best;
}

namespace {

// Stand-ins for punctuation the font lacks, best first.
std::u32string_view sign_fallbacks(char32_t c) {
  // The views point at string literals, which live as long as the program, so returning them is
  // sound.
  switch (c) {
    case U'\'': return U"\u2019";
    case U'\u2019': return U"'";
    case U'\u00AB': return U"\u201C\"";
    case U'\u00BB': return U"\u201D\"";
    case U'\u201C': return U"\"\u00AB";
    case U'\u201D': return U"\"\u00BB";
    case U'\u2014': return U"\u2013-";
    case U'\u2013': return U"-";
    default: return {};
  }
}

bool is_ascii_alnum(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<std::string> supported_signs(const CardContext& context, std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = unicode::next_utf8_char(text, i);
    // A closing bracket is left out when its opening partner is not drawn, even if the font has
    // the closing one.
    const char32_t opening = c == U')' ? U'(' : c == U']' ? U'[' : c == U'}' ? U'{' : 0;
    if (opening && !card_supports(context, opening)) continue;
    if (card_supports(context, c)) {
      unicode::append_utf8(out, c);
      continue;
    }
    // A missing letter or digit would change the word, so the whole text fails instead of losing a
    // character. The bounds skip the Unicode lookups for lower codes, since beyond ASCII the first
    // alphabetic character is U+00AA and the first numeric one U+00B2.
    if (is_ascii_alnum(c) || (c >= 0xAA && unicode::is_alphabetic(c)) || (c >= 0xB2 && unicode::is_numeric(c)))
      return std::nullopt;
    for (char32_t stand_in : sign_fallbacks(c))
      if (card_supports(context, stand_in)) {
        unicode::append_utf8(out, stand_in);
        break;
      }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> word_sign_form(const CardContext& context, std::string_view word) {
  // Signs are replaced within each casing before the next casing is tried, so the word changes
  // case only when its own letters are missing or nothing of it is left.
  if (auto form = supported_signs(context, word)) return form;
  if (auto form = supported_signs(context, unicode::to_upper_text(word))) return form;
  return supported_signs(context, unicode::to_lower_text(word));
}

}  // namespace quillora
