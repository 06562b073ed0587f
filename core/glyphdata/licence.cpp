/*
 * Sorts a font's licence strings into one FontLicence alternative by plain substring search, then
 * turns that result into a label in the interface language. Both sides of the search are lower
 * case: the tables are written that way and the input is folded first. The tests run in a fixed
 * order and the first that applies decides, so moving one changes the result for texts that match
 * several.
 */
#include "core/glyphdata/licence.h"

#include <array>
#include <utility>

#include "base/lang_text.h"
#include "core/common/text.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

// Folds whole code points rather than bytes, so a letter that takes several bytes in UTF-8 is
// lowered correctly.
std::string lower_text(std::string_view text) {
  std::u32string out;
  for (char32_t c : unicode::utf8_to_utf32(text)) out += unicode::to_lower(c);
  return unicode::utf32_to_utf8(out);
}

bool blank(std::string_view text) {
  for (char32_t c : unicode::utf8_to_utf32(text)) {
    if (!unicode::is_white_space(c)) return false;
  }
  return true;
}

// Searched in order; the addresses are the licence publishers' own pages.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kFreeLicences = {{
    {"open font license", "OFL"},
    {"scripts.sil.org/ofl", "OFL"},
    {"openfontlicense", "OFL"},
    {"apache license", "Apache"},
    {"apache.org/licenses", "Apache"},
    {"ubuntu font licence", "Ubuntu"},
    {"mit license", "MIT"},
    {"gnu general public", "GPL"},
    {"public domain", "domaine public"},
    {"cc0", "CC0"},
    {"creativecommons.org/publicdomain", "CC0"},
}};

// Terms of a licence text that keep the rights it would otherwise give.
constexpr std::array<std::string_view, 4> kReservingTerms = {"all rights reserved", "eula", "end user license",
                                                             "proprietary"};

constexpr std::array<std::string_view, 12> kCommercialTerms = {
    "all rights reserved", "monotype",   "linotype",         "adobe systems", "adobe inc",   "microsoft",
    "commercial",          "eula",       "end user license", "licensed to",   "proprietary", "apple inc"};

}  // namespace

FontLicence classify_font_licence(std::string_view description, std::string_view url, std::string_view copyright) {
  std::string licence_text(description);
  // The line break keeps a needle from matching across the seam, half in the description and half
  // in the URL.
  licence_text += '\n';
  licence_text += url;
  const std::string licence = lower_text(licence_text);
  for (const auto& [needle, name] : kFreeLicences) {
    if (licence.find(needle) == std::string::npos) continue;
    // The first needle found settles the outcome: "open font license" in a text that also says
    // "EULA" gives LicenceUnclear, and no later needle is tried.
    for (std::string_view term : kReservingTerms)
      if (licence.find(term) != std::string::npos) return LicenceUnclear{};
    return FreeLicence{std::string(name)};
  }
  const std::string text = licence + '\n' + lower_text(copyright);
  for (std::string_view term : kCommercialTerms) {
    if (text.find(term) != std::string::npos) return CommercialLicence{};
  }
  if (!blank(copyright) && blank(description)) return CommercialLicence{};
  if (blank(description) && blank(url)) return LicenceNotStated{};
  return LicenceNotRecognised{};
}

std::string font_licence_text(const FontLicence& licence, Lang lang) {
  if (const auto* free = std::get_if<FreeLicence>(&licence)) {
    // The stored name is French for this one licence; the other names read the same in both
    // languages.
    const std::string name = (lang == Lang::En) && free->name == "domaine public" ? "public domain" : free->name;
    return name + tr(lang, " (libre)", " (free)");
  }
  if (std::holds_alternative<CommercialLicence>(licence)) {
    return std::string(TextPair{"licence commerciale ou propriétaire", "commercial or proprietary licence"}.in(lang));
  }
  if (std::holds_alternative<LicenceUnclear>(licence)) {
    return std::string(TextPair{"licence inconnue", "unknown licence"}.in(lang));
  }
  if (std::holds_alternative<LicenceNotRecognised>(licence)) {
    return std::string(TextPair{"licence non reconnue", "licence not recognised"}.in(lang));
  }
  // Reached by LicenceNotStated, the one alternative not tested above. An alternative added to the
  // variant would get this label too until it has its own branch.
  return std::string(TextPair{"licence non renseignée", "licence not stated"}.in(lang));
}

}  // namespace quillora
