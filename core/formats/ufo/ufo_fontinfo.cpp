// The font information of a master's UFO, and the model's Info and masters
// read back from one.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "base/number_text.h"
#include "core/formats/ufo/ascii_fold.h"
#include "core/formats/ufo/ufo_convert.h"
#include "core/formats/ufo/ufo_kept.h"
#include "core/model/outline.h"
#include "ufo/wording.h"

namespace quillora {
namespace {

// Lowers byte by byte. The cast matters because passing a negative char to tolower is undefined,
// and bytes of non-ASCII UTF-8 text are negative where char is signed.
std::string fontinfo_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Nearest integer, halves away from zero, within [lo, hi]; NaN gives 0 (or lo when 0 is out of range).
int64_t rounded_within(double v, int64_t lo, int64_t hi) {
  if (std::isnan(v)) return std::clamp<int64_t>(0, lo, hi);
  double r = std::round(v);
  // The limits are compared as doubles before the conversion, since converting a double that
  // int64_t cannot hold is undefined. Infinities end at a limit here too.
  if (r <= double(lo)) return lo;
  if (r >= double(hi)) return hi;
  return int64_t(r);
}

int64_t ceiling_within(double v, int64_t lo, int64_t hi) {
  if (std::isnan(v)) return lo;
  double r = std::ceil(v);
  if (r <= double(lo)) return lo;
  if (r >= double(hi)) return hi;
  return int64_t(r);
}

// Windows ascent and descent of one master: the exported glyphs' boxes, and
// the highest and deepest stack of one mark on one base that the anchors predict.
std::pair<double, double> windows_extremes(const Font& font, const Master& master) {
  // Both extremes start at the baseline, so the top is never negative and the bottom never
  // positive; a font with no glyph boxes gives 0 and 0.
  double low = 0, high = 0;
  double bottom_anchor = std::numeric_limits<double>::max(), mark_depth = 0;
  double top_anchor = std::numeric_limits<double>::lowest(), mark_height = 0;
  bool seen_top = false, seen_bottom = false;
  for (const auto& handle : font.glyphs) {
    const Glyph& g = *handle;
    if (!g.export_) continue;
    auto it = g.layers.find(master.id);
    if (it == g.layers.end()) continue;
    // A glyph without bounds is passed over together with its anchors, so anchors on an empty
    // glyph do not count towards the predicted stacks.
    auto b = layer_bounds(font, it->second, master.id, 0);
    if (!b) continue;
    low = std::min(low, b->y_min);
    high = std::max(high, b->y_max);
    for (const auto& a : it->second.anchors) {
      // The comma keeps both assignments under the one condition. "top" and "bottom" record how
      // far out a base attaches marks; "_top" and "_bottom" record how far a mark's box reaches
      // beyond its own attachment point.
      if (a.name == "top") top_anchor = std::max(top_anchor, a.y), seen_top = true;
      else if (a.name == "_top") mark_height = std::max(mark_height, b->y_max - a.y);
      else if (a.name == "bottom") bottom_anchor = std::min(bottom_anchor, a.y), seen_bottom = true;
      else if (a.name == "_bottom") mark_depth = std::max(mark_depth, a.y - b->y_min);
    }
  }
  // The outermost anchor and the largest mark may come from different glyphs: a lowest "bottom"
  // anchor at -20 and a mark reaching 180 below its "_bottom" predict -200. The seen flags keep
  // the extreme starting values out of the sums.
  if (mark_depth > 0 && seen_bottom) low = std::min(low, bottom_anchor - mark_depth);
  if (mark_height > 0 && seen_top) high = std::max(high, top_anchor + mark_height);
  return {high, low};
}

// The texts of Info and their font-information keys; written only when not
// empty, read as empty when absent.
const std::pair<std::string Info::*, ufo::InfoText ufo::FontInfo::*> kTextFields[] = {
    {&Info::copyright, &ufo::FontInfo::copyright},
    {&Info::trademark, &ufo::FontInfo::trademark},
    {&Info::designer, &ufo::FontInfo::openTypeNameDesigner},
    {&Info::designer_url, &ufo::FontInfo::openTypeNameDesignerURL},
    {&Info::manufacturer, &ufo::FontInfo::openTypeNameManufacturer},
    {&Info::manufacturer_url, &ufo::FontInfo::openTypeNameManufacturerURL},
    {&Info::license, &ufo::FontInfo::openTypeNameLicense},
    {&Info::license_url, &ufo::FontInfo::openTypeNameLicenseURL},
    {&Info::description, &ufo::FontInfo::openTypeNameDescription},
};

std::optional<std::string> unless_empty(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return s;
}

}  // namespace

// Sorts the words of the style into the four style-map styles and a longer family name. Family
// "Foo" with "Condensed Bold Italic" gives "Foo Condensed" and "bold italic"; words that are not
// style words keep their case and order.
StyleMapNames style_map_names(std::string_view family, std::string_view style) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < style.size()) {
    while (i < style.size() && std::isspace(static_cast<unsigned char>(style[i]))) ++i;
    size_t j = i;
    while (j < style.size() && !std::isspace(static_cast<unsigned char>(style[j]))) ++j;
    if (j > i) words.emplace_back(style.substr(i, j - i));
    i = j;
  }
  if (words.empty()) return {std::string(family), "regular"};
  bool bold = false, italic = false;
  std::vector<std::string> kept;
  for (size_t k = 0; k < words.size(); ++k) {
    std::string w = fontinfo_lower(words[k]);
    if (w == "regular") continue;
    if (w == "italic") {
      italic = true;
      continue;
    }
    if (w == "bold") {
      // A "bold" after one of these words is a weight of its own and must not set the bold style:
      // "Semi Bold Italic" gives the family "Foo Semi Bold" and the style "italic". Written as one
      // word, "SemiBold" matches no style word and is kept whole.
      std::string before = k > 0 ? fontinfo_lower(words[k - 1]) : "";
      if (before == "semi" || before == "demi" || before == "extra" || before == "ultra") kept.push_back(words[k]);
      else bold = true;
      continue;
    }
    kept.push_back(words[k]);
  }
  std::string fam(family);
  for (size_t k = 0; k < kept.size(); ++k) fam += " " + kept[k];
  const char* s = bold && italic ? "bold italic" : bold ? "bold" : italic ? "italic" : "regular";
  return {fam, s};
}

// Hyphens inside either name are dropped by the folding, so the only one left separates family
// from style: "Demi-Gras" becomes "DemiGras".
std::string postscript_font_name(std::string_view family, std::string_view style) {
  std::string f = ascii_fold_name(family);
  if (f.empty()) f = "Fonte";
  std::string s = ascii_fold_name(style);
  std::string out = s.empty() ? f : f + "-" + s;
  // Cutting by bytes cannot split a character, since folded text is pure ASCII. The limit covers
  // family, hyphen and style together.
  if (out.size() > 63) out.resize(63);
  return out;
}

// A "wght" location decides whenever there is one, whatever the master is called. It is rounded
// and held to 1 to 1000; zero, negative and NaN values all give 1.
std::uint32_t ufo_weight_class(const Master& master) {
  if (auto it = master.location.find("wght"); it != master.location.end()) {
    int64_t r = rounded_within(it->second, 0, 1000);
    return r == 0 ? 1 : std::uint32_t(r);
  }
  // The first entry found anywhere in the name wins, so compound names must stand before the words
  // they contain: "Extra Light" has to meet "extra light" (200) before "light" (300), and
  // "SemiBold" has to meet "semibold" before "bold".
  static const std::pair<const char*, std::uint32_t> kTable[] = {
      {"thin", 100},      {"hairline", 100},   {"extralight", 200}, {"extra light", 200},
      {"ultralight", 200}, {"semibold", 600},  {"semi bold", 600},  {"demibold", 600},
      {"extrabold", 800}, {"extra bold", 800}, {"ultrabold", 800},  {"light", 300},
      {"medium", 500},    {"bold", 700},       {"black", 900},      {"heavy", 900}};
  std::string name = fontinfo_lower(master.name);
  for (const auto& [sub, cls] : kTable)
    if (name.find(sub) != std::string::npos) return cls;
  return 400;
}

std::string normalize_vendor_id(std::string_view text) {
  std::string s(text);
  // Removes each "{0x...}" group with at most four characters between the "0x" and the brace:
  // "AB{0x00}C" becomes "ABC" and is padded to "ABC ". A longer or unclosed group ends the
  // removal, and its characters are then treated like any others.
  for (;;) {
    size_t open = s.find("{0x");
    if (open == std::string::npos) break;
    size_t close = s.find('}', open);
    if (close == std::string::npos || close - open > 7) break;
    s.erase(open, close - open + 1);
  }
  std::string out;
  for (char c : s) {
    // The range starts after the space, so inner spaces are dropped as well: "A B" gives "AB" and
    // two spaces of padding. Bytes of non-ASCII characters fall outside it whether char is signed
    // or not.
    if (c >= 0x21 && c <= 0x7E) out += c;
    if (out.size() == 4) break;
  }
  // Returning before the padding keeps an empty result empty, which ufo_font_info relies on to
  // leave the key out instead of writing four spaces.
  if (out.empty()) return out;
  out.resize(4, ' ');
  return out;
}

ufo::FontInfo ufo_font_info(const Font& font, const Master& master) {
  const Info& in = font.info;
  ufo::FontInfo fi;
  fi.familyName = in.family;
  fi.styleName = master.name;
  auto sm = style_map_names(in.family, master.name);
  fi.styleMapFamilyName = sm.family;
  fi.styleMapStyleName = sm.style;
  fi.unitsPerEm = double(in.upm);
  fi.versionMajor = in.version_major;
  fi.versionMinor = in.version_minor;
  // Values that are not numbers have no place in a font-information file.
  auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  fi.ascender = finite(master.ascender);
  fi.descender = finite(master.descender);
  fi.xHeight = finite(master.x_height);
  fi.capHeight = finite(master.cap_height);
  // The model's angle is positive for a right-leaning italic, as designers
  // give it; the font information counts it counter-clockwise, so the sign
  // changes at this edge.
  fi.italicAngle = master.italic_angle == 0 ? 0.0 : -finite(master.italic_angle);
  // info_from_fontinfo walks the same table, so a text field added there is both written and read
  // back.
  for (const auto& [field, key] : kTextFields) fi.*key = unless_empty(in.*field);
  fi.openTypeOS2VendorID = unless_empty(normalize_vendor_id(in.vendor_id));
  if (in.fs_type) fi.openTypeOS2Type = ufo::os2_type_bits(*in.fs_type);
  fi.openTypeOS2WeightClass = ufo_weight_class(master);
  fi.postscriptFontName = postscript_font_name(in.family, master.name);
  // The list holds bit numbers, not a mask. Bit 7 of the OS/2 fsSelection field is
  // USE_TYPO_METRICS, which asks for line spacing from the typographic metrics set below rather
  // than the Windows ones.
  fi.openTypeOS2Selection = std::vector<int64_t>{7};
  // hhea and OS/2 hold these as 16-bit fields: clamped, never wrapped.
  constexpr int64_t kI16Min = -32768, kI16Max = 32767, kU16Max = 65535;
  fi.openTypeHheaAscender = fi.openTypeOS2TypoAscender = rounded_within(master.ascender, kI16Min, kI16Max);
  fi.openTypeHheaDescender = fi.openTypeOS2TypoDescender = rounded_within(master.descender, kI16Min, kI16Max);
  fi.openTypeHheaLineGap = fi.openTypeOS2TypoLineGap = rounded_within(master.line_gap, kI16Min, kI16Max);
  auto [top, bottom] = windows_extremes(font, master);
  // The Windows values cover the master's own ascender and descender as well as the drawn
  // extremes. Descent counts downwards as a positive number, hence the sign change: a descender of
  // -200 and a bottom of -251.3 give 252.
  fi.openTypeOS2WinAscent = ceiling_within(std::max(master.ascender, top), 0, kU16Max);
  fi.openTypeOS2WinDescent = ceiling_within(-std::min(master.descender, bottom), 0, kU16Max);
  // The values the source stated (and the model has no field for) over the
  // computed ones, where the model's own fields still say what they said.
  apply_kept_fontinfo(fi, font, master);
  return fi;
}

void info_from_fontinfo(Font& font, const ufo::UfoFont& ufo) {
  const ufo::FontInfo& fi = ufo.info;
  Info& in = font.info;
  in.family = fi.familyName.value_or("Sans titre");
  for (const auto& [field, key] : kTextFields) in.*field = (fi.*key).value_or("");
  // Without a vendor ID in the UFO the one already in the font stays, unlike the texts above,
  // which are emptied when absent.
  if (fi.openTypeOS2VendorID) in.vendor_id = *fi.openTypeOS2VendorID;
  // Cleared first so that a UFO without the key leaves the value unset, which differs from a
  // stated value and makes ufo_font_info omit the key.
  in.fs_type.reset();
  if (fi.openTypeOS2Type) in.fs_type = ufo::os2_type_value(*fi.openTypeOS2Type);
  in.version_major = fi.versionMajor ? std::uint16_t(std::max<int64_t>(*fi.versionMajor, 0) & 0xFFFF) : 1;
  in.version_minor = fi.versionMinor ? std::uint16_t(std::max<int64_t>(*fi.versionMinor, 0) & 0xFFFF) : 0;
  if (fi.unitsPerEm) {
    double u = *fi.unitsPerEm;
    // NaN has to be tested first, because clamp lets it through and converting it to an integer is
    // undefined. Fractions are cut off, 1000.5 giving 1000; refusing such values is the work of
    // check_units_per_em.
    in.upm = std::isnan(u) ? 0 : std::uint16_t(std::clamp(u, 0.0, 65535.0));
  } else {
    in.upm = 1000;
  }
  font.features = ufo.features.value_or("");
  if (ufo.features_latin1)
    font.opening_repairs.emplace_back("features.fea n’était pas en UTF-8 : il est lu en Latin-1 (ISO 8859-1)",
                                      "features.fea was not UTF-8: it was read as Latin-1 (ISO 8859-1)");
}

Status check_units_per_em(const ufo::FontInfo& info, Lang lang) {
  if (!info.unitsPerEm) return {};
  const double u = *info.unitsPerEm;
  // NaN fails the comparison with its own truncation. Infinity passes that one but fails the upper
  // bound, so both are refused.
  if (u == std::trunc(u) && u >= kMinUnitsPerEm && u <= kMaxUnitsPerEm) return {};
  return fail(ufo::said(lang, {"fontinfo.plist : unitsPerEm {} n’est pas un nombre entier de 16 à 16384",
                         "fontinfo.plist: unitsPerEm {} is not a whole number from 16 to 16384"},
                        number_text(u)));
}

// Missing metrics are set in proportion to the units per em, taken as 1000 when absent: with 2000
// the defaults are ascender 1600, descender -400, x-height 1000 and cap height 1400.
Master master_from_ufo(const ufo::UfoFont& ufo, std::string id) {
  const ufo::FontInfo& fi = ufo.info;
  double u = fi.unitsPerEm.value_or(1000);
  Master m;
  m.id = std::move(id);
  m.name = fi.styleName.value_or("Regular");
  m.ascender = fi.ascender.value_or(0.8 * u);
  m.descender = fi.descender.value_or(-0.2 * u);
  m.x_height = fi.xHeight.value_or(0.5 * u);
  m.cap_height = fi.capHeight.value_or(0.7 * u);
  // Counter-clockwise in the font information, positive to the right in the model.
  m.italic_angle = fi.italicAngle && *fi.italicAngle != 0 ? -*fi.italicAngle : 0.0;
  if (fi.guidelines) m.guides = guides_from_ufo(*fi.guidelines);
  // Only the hhea line gap is read; ufo_font_info writes the master's one line gap to both the
  // hhea and the typographic key.
  m.line_gap = double(fi.openTypeHheaLineGap.value_or(0));
  // The kerning names are used as the UFO spells them, so a pair naming a group keeps the group's
  // full name as its key.
  for (const auto& [first, seconds] : ufo.kerning)
    for (const auto& [second, value] : seconds) m.kerning[first][second] = value;
  return m;
}

}  // namespace quillora
