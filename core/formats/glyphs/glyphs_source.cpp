/*
 * Reads a Glyphs source, one file or a package folder, into a SourceFont. The loaders parse the
 * text into a PlistDocument, and read_source_font walks that tree in a fixed order: the format
 * version first, then axes, masters, instances, glyphs, kerning and features, because later steps
 * use the version, axes and master ids set by earlier ones. Both formats meet in one model, and
 * keys without a field there travel as KeptValue, format-2 ones mostly in their format-3 shape. In
 * a single file the glyph entries stay unparsed until read_glyphs takes them in runs on several
 * threads. Faults come back as a Result with a message in the asked language.
 */
#include "core/formats/glyphs/glyphs_source.h"

#include "core/formats/glyphs/glyphs2_keys.h"
#include "core/formats/glyphs/glyphs_kept.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <numbers>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "core/common/opened_file.h"
#include "core/json/records/glyph_json.h"
#include "core/unicode/unicode.h"
#include "platform/files.h"
#include "platform/thread_pool.h"
#include "ufo/fontinfo.h"

namespace quillora::glyphs {
namespace fs = std::filesystem;
namespace {

using GlyphsAffine = std::array<double, 6>;

// A fault of one file of the source, after the file's name.
constexpr TextPair kGlyphsFileFault{"{} : {}", "{}: {}"};
// A link may lead out of the package: only what the package holds is read.
constexpr TextPair kPackageLink{"{} : lien symbolique refusé, un paquet tient ses fichiers",
                                "{}: symbolic link refused, a package holds its own files"};

// Six numbers stand for x' = m0*x + m2*y + m4 and y' = m1*x + m3*y + m5. The order matters: with a
// doubling as a and a shift of 10 as b the shift comes out as 20, while the shift as a and the
// doubling as b leave it at 10.
GlyphsAffine multiply(const GlyphsAffine& a, const GlyphsAffine& b) {  // a after b
  return {a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1], a[0] * b[2] + a[2] * b[3],
          a[1] * b[2] + a[3] * b[3], a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5]};
}

// Files state angles in degrees; the C++ trigonometric functions take radians.
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Numbers of an array value, e.g. pos = (230,0); non-numbers read as 0.
std::vector<double> numbers_of(const PlistValue* v) {
  // A missing value and a value that is no array both give an empty list, so callers check the
  // size before they index it.
  std::vector<double> out;
  if (!v || !v->is_array()) return out;
  // Reading a bad element as 0 instead of skipping it keeps the later numbers at their own
  // positions.
  for (const auto& e : v->array()) out.push_back(e.as_number().value_or(0.0));
  return out;
}

// The first word of a format-2 text such as "{230, nan}" that is no finite
// number, or nothing.
std::string_view unusable_word(std::string_view text) {
  // Words are what stands between braces, parentheses, commas and blanks: "{230, nan}" gives
  // "230", then "nan". The result is a view into the caller's text, not a copy, which lets
  // place_text find its line and column in the document.
  for (size_t i = 0; i < text.size();) {
    const size_t start = text.find_first_not_of("{}(), \t\r\n", i);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of("{}(), \t\r\n", start);
    // The last word may run to the end of the text with no closing brace after it.
    if (end == std::string_view::npos) end = text.size();
    if (is_unusable_number(text.substr(start, end - start))) return text.substr(start, end - start);
    // Going on from the word's end guarantees progress, since a word found here has at least one
    // character.
    i = end;
  }
  return {};
}

// Numbers of a format-2 text such as "{230, 0}" or "{1, 0, 0, 1, 10, 0}".
// Each run of number characters is one number; a run that is not one whole
// finite number reads as 0.
std::vector<double> numbers_in_text(std::string_view text) {
  // The count of numbers is part of the answer: callers compare it with the 2 or 6 they need. A
  // word such as "nan" has no number character and adds nothing, while "1-2" is one run that adds
  // a single 0.
  std::vector<double> out;
  // The exponent letter belongs to a number, so "1e3" is one run worth 1000.
  auto is_number_char = [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
  };
  for (size_t i = 0; i < text.size();) {
    if (!is_number_char(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && is_number_char(text[end])) ++end;
    const std::string_view word = text.substr(i, end - i);
    i = end;
    // Plain decimals, nearly every run, are read in place; the others (a
    // leading "+", values out of range) as the C library reads them.
    double v = 0;
    // std::from_chars does not accept a leading "+", which strtod does, so such a word goes
    // straight to the slower way.
    if (word.front() != '+') {
      auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
      // All three tests are needed: from_chars stops quietly at the first character it can't use,
      // so "1-2" would otherwise pass as 1.
      if (ec == std::errc() && p == word.data() + word.size() && std::isfinite(v)) {
        out.push_back(v);
        continue;
      }
    }
    // strtod needs a closing zero byte, which a view into a longer text does not have; without the
    // copy it could read on into the next characters.
    const std::string copy(word);
    char* stop = nullptr;
    v = std::strtod(copy.c_str(), &stop);
    // An overflow such as "1e999" comes back infinite and becomes 0, as does a run that was not
    // read to its end.
    out.push_back(stop == copy.c_str() + copy.size() && std::isfinite(v) ? v : 0.0);
  }
  return out;
}

// A word that is one finite decimal number as it stands, which is what node
// coordinates are; anything else goes through numbers_in_text.
bool plain_number(std::string_view word, double& value) {
  // The empty test comes first because front() on an empty view is undefined.
  if (word.empty() || word.front() == '+') return false;
  // The character check shuts out "inf" and "nan", which from_chars would read as numbers.
  for (char c : word)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E')) return false;
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, value);
  // `value` means something only when this is true: for "12e" from_chars may already have stored
  // 12 before the end test fails.
  return ec == std::errc() && p == end && std::isfinite(value);
}

// Returns the value of the first enabled parameter with this name. A disabled one is passed over,
// so an enabled one of the same name further down is still found. The pointer leads into `owner`
// and lives no longer than it does.
const PlistValue* custom_parameter(const PlistValue& owner, std::string_view name) {
  const PlistValue* params = owner.get_array("customParameters");
  if (!params) return nullptr;
  for (const auto& p : params->array()) {
    if (p.get_text("name") == name && p.get_int("disabled").value_or(0) != 1) return p.get("value");
  }
  return nullptr;
}

// The owner's custom parameters but those named in `owned` (which the model
// reads and the writer writes itself).
KeptValue kept_parameters(const PlistValue& owner, const std::vector<std::string_view>& owned) {
  KeptValue out = KeptValue::array("customParameters");
  const PlistValue* params = owner.get_array("customParameters");
  if (!params) return out;
  for (const auto& p : params->array()) {
    auto name = p.get_text("name");
    if (name && std::find(owned.begin(), owned.end(), *name) != owned.end()) continue;
    // Parameters that are disabled but not owned stay in the list too, and the file's order is
    // kept.
    out.items.push_back(kept_from_glyphs(p));
  }
  return out;
}

// The keys of `owner` that both formats share and that the model does not
// read: its custom parameters (but the `owned` ones) and its userData.
void keep_shared_keys(KeptValue& kept, const PlistValue& owner, const std::vector<std::string_view>& owned) {
  // Callers that assign `kept` as a whole must do so before this call, since the assignment would
  // wipe what is set here. An owner without other parameters gains no empty customParameters list.
  KeptValue params = kept_parameters(owner, owned);
  if (!params.items.empty()) kept.set(std::move(params));
  if (const PlistValue* user = owner.get("userData")) kept.set(kept_from_glyphs(*user, "userData"));
}

// The fallback stands in for absent text only; an empty text that was found is returned as it is.
std::string text_or(const PlistValue& d, std::string_view key, std::string_view fallback) {
  auto t = d.get_text(key);
  return std::string(t ? *t : fallback);
}

// Format-3 localised property: the default language, else English, else the first.
std::optional<std::string> property_value(const PlistValue& prop) {
  // A plain "value" wins over the list of languages.
  if (auto v = prop.get_text("value")) return std::string(*v);
  const PlistValue* values = prop.get_array("values");
  if (!values || values->array().empty()) return std::nullopt;
  // The language is the outer loop, so "dflt" wins wherever it stands in the list, even after an
  // "ENG" entry.
  for (std::string_view lang : {"dflt", "ENG"}) {
    for (const auto& e : values->array())
      if (e.get_text("language") == lang)
        if (auto v = e.get_text("value")) return std::string(*v);
  }
  // With neither language present, the first entry speaks for the property, provided it has text.
  if (auto v = values->array().front().get_text("value")) return std::string(*v);
  return std::nullopt;
}

// Collects the naming texts under one entry name per kind, whichever spelling the file uses:
// "designer" and "designers" both land in "designers".
void read_names(const PlistValue& root, SourceFont& font) {
  // Maps each accepted key to its entry in font.names. The two fixed key lists below dereference
  // entry_for without a test, so a key added to either of them must be added here too.
  static const std::pair<std::string_view, std::string_view> kPlural[] = {
      {"familyName", "familyNames"},       {"familyNames", "familyNames"},
      {"designer", "designers"},           {"designers", "designers"},
      {"designerURL", "designerURL"},      {"manufacturer", "manufacturers"},
      {"manufacturers", "manufacturers"},  {"manufacturerURL", "manufacturerURL"},
      {"copyright", "copyrights"},         {"copyrights", "copyrights"},
      {"license", "licenses"},             {"licenses", "licenses"},
      {"licenseURL", "licenseURL"},        {"description", "descriptions"},
      {"descriptions", "descriptions"},    {"vendorID", "vendorID"},
      {"trademark", "trademarks"},         {"trademarks", "trademarks"}};
  auto entry_for = [](std::string_view key) -> std::optional<std::string_view> {
    for (auto [k, v] : kPlural)
      if (k == key) return v;
    return std::nullopt;
  };
  // Top-level keys, then custom parameters (format 2), then properties (format 3): later wins.
  for (std::string_view key :
       {"familyName", "designer", "designerURL", "manufacturer", "manufacturerURL", "copyright", "trademark"})
    if (auto v = root.get_text(key)) font.names[std::string(*entry_for(key))] = std::string(*v);
  // These keys are taken from custom parameters, and one whose value is no text leaves the earlier
  // name in place.
  for (std::string_view key : {"license", "licenseURL", "description", "vendorID", "trademark"})
    if (const PlistValue* v = custom_parameter(root, key); v && v->as_text())
      font.names[std::string(*entry_for(key))] = std::string(*v->as_text());
  if (const PlistValue* props = root.get_array("properties")) {
    for (const auto& p : props->array()) {
      auto key = p.get_text("key");
      if (!key) continue;
      // A property with a known key but no text still replaces the earlier value, with nothing.
      // Keys missing from the table are passed over here.
      if (auto entry = entry_for(*key)) font.names[std::string(*entry)] = property_value(p);
    }
  }
}

// The "fsType" parameter: the embedding bits set, as a list of bit numbers;
// the empty list is 0, installable.
void read_embedding(const PlistValue& root, SourceFont& font) {
  const PlistValue* v = custom_parameter(root, "fsType");
  // An absent parameter leaves fs_type untouched, while an empty list goes on and sets it. The two
  // cases must stay apart.
  if (!v || !v->is_array()) return;
  std::vector<int64_t> bits;
  // Elements that are not whole numbers are left out of the bit list.
  for (const auto& bit : v->array())
    if (auto b = bit.as_int()) bits.push_back(*b);
  font.fs_type = ufo::os2_type_value(bits);
}

// This table, the defaults and the instance keys run in parallel: index 0 is weight, 1 is width, 2
// onwards the custom axes. The readers index them with the position of the axis in font.axes, so a
// change to one table must be made in all three.
constexpr std::string_view kFormat2AxisKeys[] = {"weightValue", "widthValue", "customValue",
                                                  "customValue1", "customValue2", "customValue3"};
// Used for masters and instances alike when a file leaves the axis key out: a format-2 master
// without widthValue sits at 100.
constexpr double kFormat2AxisDefaults[] = {100, 100, 0, 0, 0, 0};
constexpr std::string_view kFormat2InstanceKeys[] = {"interpolationWeight", "interpolationWidth",
                                                     "interpolationCustom", "interpolationCustom1",
                                                     "interpolationCustom2", "interpolationCustom3"};

// Must run before the masters and instances are read: in format 2 the number of axes found here
// decides how many of their axis keys are read.
void read_axes(const PlistValue& root, SourceFont& font) {
  // Remembers whether the file lists its axes itself, as opposed to the ones made up below for a
  // format-2 file without the "Axes" parameter.
  font.axes_stated = font.format_version >= 3 || custom_parameter(root, "Axes");
  if (font.format_version >= 3) {
    if (const PlistValue* axes = root.get_array("axes"))
      for (const auto& a : axes->array()) font.axes.push_back({text_or(a, "name", ""), text_or(a, "tag", "")});
    return;
  }
  // Format 2 spells the keys of this parameter with capitals, "Name" and "Tag", where the format-3
  // list has them in small letters.
  if (const PlistValue* axes = custom_parameter(root, "Axes"); axes && axes->is_array()) {
    for (const auto& a : axes->array()) font.axes.push_back({text_or(a, "Name", ""), text_or(a, "Tag", "")});
    return;
  }
  // Without a list, weight and width are taken as present. Their order must follow
  // kFormat2AxisKeys, since values are matched to axes by position.
  font.axes = {{"Weight", "wght"}, {"Width", "wdth"}};
  if (const PlistValue* masters = root.get_array("fontMaster"))
    for (const auto& m : masters->array())
      if (m.get("customValue")) {
        // One master with the key is enough for the whole font, and the axis is added once, at
        // index 2, where "customValue" stands in the key table.
        font.axes.push_back({"Custom", "XXXX"});
        break;
      }
}

// The master's name as Glyphs 2 shows it: its "Master Name" parameter, its
// own name, else its width, weight and custom name, with "Italic" after them
// on a slanted master that does not say it already.
std::string format2_master_name(const PlistValue& m) {
  // An empty "Master Name" or an empty own name counts as none, and the search goes on to the next
  // source.
  if (const PlistValue* v = custom_parameter(m, "Master Name"); v && v->as_text() && !v->as_text()->empty())
    return std::string(*v->as_text());
  if (auto n = m.get_text("name"); n && !n->empty()) return std::string(*n);
  std::vector<std::string> parts;
  // "Medium (normal)" is the ordinary width and goes unsaid.
  if (auto w = m.get_text("width"); w && !w->empty() && *w != "Medium (normal)") parts.emplace_back(*w);
  if (auto w = m.get_text("weight"); w && !w->empty()) parts.emplace_back(*w);
  const std::string custom(m.get_text("custom").value_or(""));
  if (!custom.empty()) parts.push_back(custom);
  if (parts.empty()) parts.emplace_back("Regular");
  // "Regular" is dropped next to any other word: width "Condensed" with weight "Regular" gives
  // "Condensed".
  if (parts.size() > 1) std::erase(parts, std::string("Regular"));
  // Needed a second time: weight "Regular" with custom name "Regular" makes two parts, and the
  // line above removes both.
  if (parts.empty()) parts.emplace_back("Regular");
  // Weight "Bold" on a slanted master gives "Bold Italic", and a master that is only "Regular"
  // becomes "Italic" instead of "Regular Italic". A custom name that holds "Italic" already gets
  // no second one.
  if (m.get_number("italicAngle").value_or(0) != 0) {
    if (parts.size() == 1 && parts[0] == "Regular") return "Italic";
    if (custom.find("Italic") == std::string::npos) parts.emplace_back("Italic");
  }
  std::string out = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) out += " " + parts[i];
  return out;
}

// The "Axis Location" parameter of a master: [{Axis = Weight; Location = 400;}, …].
std::map<std::string, double> read_axis_locations(const PlistValue& master) {
  // Keyed by axis name, not tag. Entries without an axis or a finite location are skipped, and a
  // later entry for the same axis replaces the earlier one.
  std::map<std::string, double> out;
  const PlistValue* param = custom_parameter(master, "Axis Location");
  if (!param || !param->is_array()) return out;
  for (const auto& entry : param->array()) {
    auto axis = entry.get_text("Axis");
    auto location = entry.get_number("Location");
    if (axis && location && std::isfinite(*location)) out[std::string(*axis)] = *location;
  }
  return out;
}

// Fills the masters, the metrics kept outside the model, the axis mappings and the default master
// index. In format 2 it relies on font.axes being set, and unusable_master_number is expected to
// have run first, because unreadable numbers quietly become defaults here.
void read_masters(const PlistValue& root, SourceFont& font) {
  const PlistValue* masters = root.get_array("fontMaster");
  if (!masters) return;
  // Format 3 lists the metric kinds once; each master gives their positions in that order.
  // A metric limited by a filter (say, x-height for letters only) counts only
  // when the master has no unfiltered metric of that kind.
  std::vector<std::string> metric_types;
  // Parallel to metric_types: true where the metric at that index has a filter.
  std::vector<bool> filtered;
  if (const PlistValue* metrics = root.get_array("metrics")) {
    for (const auto& m : metrics->array()) {
      metric_types.push_back(text_or(m, "type", ""));
      filtered.push_back(m.get("filter") != nullptr);
    }
  } else {
    // A root without a metrics list gets these five kinds by name.
    metric_types = {"ascender", "cap height", "x-height", "baseline", "descender"};
  }
  // The branch with the fixed kinds adds nothing to `filtered`, so it is brought to the same
  // length before it is indexed.
  filtered.resize(metric_types.size(), false);
  // The metrics the model reads: the first of each of its kinds without a
  // filter, else the first with one. The others are kept as they stand.
  std::vector<bool> read_metric(metric_types.size(), false);
  {
    static const std::set<std::string, std::less<>> kModelKinds = {"ascender",  "cap height", "x-height",
                                                                    "baseline",  "descender",  "italic angle"};
    // The pass over unfiltered metrics comes first and claims its kinds; the second pass fills
    // only kinds still free. With x-height (filtered), ascender, x-height, the first pass takes
    // indexes 1 and 2, and index 0 is left unread. The insert stands last in the condition so that
    // a kind is claimed only by a metric that passes the other tests.
    std::set<std::string> seen;
    for (bool pass_filtered : {false, true})
      for (size_t i = 0; i < metric_types.size(); ++i)
        if (kModelKinds.count(metric_types[i]) && filtered[i] == pass_filtered && seen.insert(metric_types[i]).second)
          read_metric[i] = true;
  }
  if (font.format_version >= 3)
    if (const PlistValue* metrics = root.get_array("metrics"))
      for (size_t i = 0; i < metrics->array().size(); ++i) {
        // Each metric definition the model does not read goes to the font in list order, the same
        // order in which the masters add their extra values below, so the two lists match by
        // position. A filter on a metric that is read is stored under its kind.
        if (!read_metric[i]) font.extra_metrics.push_back(kept_from_glyphs(metrics->array()[i]));
        else if (const PlistValue* filter = filtered[i] ? metrics->array()[i].get("filter") : nullptr)
          font.metric_filters.emplace(metric_types[i], kept_from_glyphs(*filter, "filter"));
      }
  // The largest number of zones of their own that any format-2 master has; it sizes the font's
  // extra metrics after the loop.
  size_t format2_zone_metrics = 0;
  for (const auto& m : masters->array()) {
    SourceMaster master;
    master.id = text_or(m, "id", "");
    if (font.format_version >= 3) {
      master.name = text_or(m, "name", "Regular");
      master.axis_values = numbers_of(m.get("axesValues"));
      // Values match metric kinds by position alone, so the loops stop at the shorter of the two
      // lists. A value without "pos" counts as 0.
      if (const PlistValue* values = m.get_array("metricValues")) {
        for (size_t i = 0; i < values->array().size() && i < metric_types.size(); ++i)
          if (read_metric[i]) master.metrics[metric_types[i]] = values->array()[i].get_number("pos").value_or(0.0);
      }
      // The values of the other metrics, as far as the master's list goes.
      const PlistValue* values = m.get_array("metricValues");
      for (size_t i = 0; values && i < metric_types.size() && i < values->array().size(); ++i)
        if (!read_metric[i]) master.extra_metric_values.push_back(kept_from_glyphs(values->array()[i]));
    } else {
      master.name = format2_master_name(m);
      // Stops at the shorter of the font's axes and the known keys; an "Axes" parameter may list
      // more axes than there are keys.
      for (size_t i = 0; i < font.axes.size() && i < std::size(kFormat2AxisKeys); ++i)
        master.axis_values.push_back(m.get_number(kFormat2AxisKeys[i]).value_or(kFormat2AxisDefaults[i]));
      // Format 2 has a fixed key for each metric, with a default when it is absent. These must be
      // set before the alignment zones are read, which are matched against them.
      master.metrics["ascender"] = m.get_number("ascender").value_or(800);
      master.metrics["cap height"] = m.get_number("capHeight").value_or(700);
      master.metrics["x-height"] = m.get_number("xHeight").value_or(500);
      master.metrics["descender"] = m.get_number("descender").value_or(-200);
      master.metrics["italic angle"] = m.get_number("italicAngle").value_or(0);
    }
    master.guides = guides_from_glyphs(m, font.format_version);
    if (font.format_version >= 3) {
      // Overshoots go by kind. An unfiltered metric gives the master's zone and the first of its
      // kind wins; a filtered one gives a filtered zone only if it is the metric read for its
      // kind.
      if (const PlistValue* values = m.get_array("metricValues"))
        for (size_t i = 0; i < values->array().size() && i < metric_types.size(); ++i)
          if (auto over = values->array()[i].get_number("over"); over && !metric_types[i].empty()) {
            if (filtered[i] && read_metric[i]) master.filtered_zones[metric_types[i]] = *over;
            else if (!filtered[i] && !master.zones.count(metric_types[i])) master.zones[metric_types[i]] = *over;
          }
      // Assigns `kept` as a whole, so it has to come before keep_shared_keys and the other
      // additions further down. The custom parameters are left out here because that call adds
      // them without the owned names.
      master.kept = kept_glyphs_dict(m, {"axesValues", "customParameters", "id", "metricValues", "name", "guides"});
    } else if (const PlistValue* zones = m.get_array("alignmentZones")) {
      // Format 2 states zones by position: each one that starts at a metric
      // is that metric's overshoot; the others are metrics of their own, as
      // Glyphs 3 makes them.
      for (const auto& z : zones->array()) {
        const std::string_view text = z.as_text().value_or("");
        // A zone is a position and a size, "{800, 10}"; text that does not hold exactly two
        // numbers is passed over.
        auto n = numbers_in_text(text);
        if (n.size() != 2) continue;
        // The metrics a zone may start at, in order of preference, with the baseline at 0. The
        // entries of master.metrics looked up here were all set above for format 2, so the lookups
        // add none.
        const std::pair<const char*, double> at[] = {{"ascender", master.metrics["ascender"]},
                                                     {"cap height", master.metrics["cap height"]},
                                                     {"x-height", master.metrics["x-height"]},
                                                     {"baseline", 0},
                                                     {"descender", master.metrics["descender"]}};
        bool placed = false;
        // With an x-height of 500, zone "{500, 10}" becomes an x-height overshoot of 10. If
        // ascender and cap height both stand at 700, a first zone there goes to the ascender and a
        // second to the cap height, because a kind that already has a zone is skipped.
        for (const auto& [type, pos] : at)
          if (pos == n[0] && !master.zones.count(type)) {
            master.zones[type] = n[1];
            placed = true;
            break;
          }
        if (placed) continue;
        // A zone at no free metric becomes a metric value of its own: "{-250, -10}" with the
        // descender at -200 gives over = -10 and pos = -250.
        KeptValue zone = glyphs3_point(text);
        KeptValue value = KeptValue::dict();
        value.items.push_back(std::move(zone.items[1]));
        value.items.back().key = "over";
        // A position of 0 is left unsaid, in line with the reading of a missing "pos" as 0 above.
        if (n[0] != 0) {
          value.items.push_back(std::move(zone.items[0]));
          value.items.back().key = "pos";
        }
        master.extra_metric_values.push_back(std::move(value));
      }
      format2_zone_metrics = std::max(format2_zone_metrics, master.extra_metric_values.size());
    }
    if (font.format_version < 3)
      for (std::string_view key : {"iconName", "visible"})
        if (const PlistValue* v = m.get(key)) master.kept.set(kept_from_glyphs(*v, std::string(key)));
    // The two owned names are left out of the kept parameters: the location is read into
    // axis_locations just below, and the name parameter is used by format2_master_name.
    keep_shared_keys(master.kept, m, {"Axis Location", "Master Name"});
    master.axis_locations = read_axis_locations(m);
    // The parameter itself is not kept, so this mark records that it was present, even if none of
    // its entries could be read.
    if (custom_parameter(m, "Axis Location")) master.kept.set(KeptValue::number(std::int64_t(1), "axis_location_stated"));
    // The first name with a finite number wins, so "typoLineGap" comes before "hheaLineGap".
    for (std::string_view name : {"typoLineGap", "hheaLineGap"}) {
      const PlistValue* v = custom_parameter(m, name);
      if (auto gap = v ? v->as_number() : std::nullopt; gap && std::isfinite(*gap)) {
        master.line_gap = *gap;
        break;
      }
    }
    font.masters.push_back(std::move(master));
  }
  // A format-2 master with fewer zones of their own than another has no
  // value for the metrics past its own: no empty zone is made for it.
  for (KeptValue& metric : glyphs_zone_metrics(format2_zone_metrics).items) font.extra_metrics.push_back(std::move(metric));
  // User to design coordinates per axis; entries that are not numbers are skipped.
  if (const PlistValue* mappings = custom_parameter(root, "Axis Mappings"); mappings && mappings->is_dict()) {
    // One dictionary per axis, its keys being user coordinates as text: "400" with the value 80
    // gives the pair (400, 80).
    for (const PlistValue& axis : mappings->dict()) {
      if (!axis.is_dict()) continue;
      std::vector<std::pair<double, double>> pairs;
      for (const PlistValue& entry : axis.dict()) {
        const std::string key(entry.key);
        char* end = nullptr;
        // The key must be a number from start to end: `end` at the start means nothing was read,
        // and a character left at `end` means text follows the number.
        const double user = std::strtod(key.c_str(), &end);
        const auto design = entry.as_number();
        if (end == key.c_str() || *end != '\0' || !design || !std::isfinite(user) || !std::isfinite(*design))
          continue;
        pairs.emplace_back(user, *design);
      }
      // Pairs are put in rising order of user coordinate, whatever order the file lists them in.
      std::sort(pairs.begin(), pairs.end());
      if (!pairs.empty()) font.axis_mappings[std::string(axis.key)] = std::move(pairs);
    }
  }
  // The default master: named by the origin parameter, else the regular one.
  std::vector<std::string> names;
  for (const auto& m : font.masters) names.push_back(m.name);
  // Set first as the fallback: an origin parameter that matches no master leaves this index
  // standing.
  font.default_master_index = regular_master_index(names);
  const PlistValue* origin = custom_parameter(root, "Variable Font Origin");
  if (!origin) origin = custom_parameter(root, "Variation Font Origin");
  if (origin && origin->as_text()) {
    // The origin may be a master's id or its name, and the first master that fits either is taken.
    for (size_t i = 0; i < font.masters.size(); ++i) {
      if (font.masters[i].id == *origin->as_text() || font.masters[i].name == *origin->as_text()) {
        font.default_master_index = i;
        break;
      }
    }
  }
}

// Text without its blanks, so that "Semi Bold" and "SemiBold" are one name.
std::string without_spaces(std::string_view text) {
  // The cast to unsigned char is needed because std::isspace is undefined for the negative values
  // that bytes above 127 can have as plain char.
  std::string out;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
  return out;
}

// Class 1 is at index 0, so class 3 gives 75 and class 5 gives 100. Numbers outside 1 to 9 give
// nothing instead of a read past the table.
std::optional<double> width_class_percentage(int64_t width_class) {
  static constexpr double kPercent[] = {50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200};
  if (width_class < 1 || width_class > 9) return std::nullopt;
  return kPercent[width_class - 1];
}

// The weight class a value names: a number, or a name of the Glyphs list.
std::optional<double> weight_class_of(const PlistValue& v) {
  // A number is cut to its whole part, 450.7 to 450. One that is not finite gives nothing and is
  // not tried as a name.
  if (auto n = v.as_number()) return std::isfinite(*n) ? std::optional<double>(std::trunc(*n)) : std::nullopt;
  static const std::pair<std::string_view, double> kNames[] = {
      {"Thin", 100},     {"ExtraLight", 200}, {"UltraLight", 200}, {"Light", 300},     {"Normal", 400},
      {"Regular", 400},  {"Medium", 500},     {"DemiBold", 600},   {"SemiBold", 600},  {"Bold", 700},
      {"UltraBold", 800}, {"ExtraBold", 800}, {"Black", 900},      {"Heavy", 900}};
  auto text = v.as_text();
  if (!text) return std::nullopt;
  // Blanks are taken out of the value before it is compared, so the table spells its names without
  // them. Case still counts.
  const std::string key = without_spaces(*text);
  for (auto [name, value] : kNames)
    if (name == key) return value;
  return std::nullopt;
}

// The width class a value names, as a percentage of the normal width.
std::optional<double> width_class_of(const PlistValue& v) {
  if (auto n = v.as_int()) return width_class_percentage(*n);
  static const std::pair<std::string_view, int> kNames[] = {
      {"Ultra Condensed", 1}, {"Extra Condensed", 2}, {"Condensed", 3},      {"SemiCondensed", 4},
      {"Medium (normal)", 5}, {"Semi Expanded", 6},   {"Expanded", 7},       {"Extra Expanded", 8},
      {"Ultra Expanded", 9}};
  auto text = v.as_text();
  if (!text) return std::nullopt;
  const std::string key = without_spaces(*text);
  // This table's names contain blanks, so both sides lose them before they are compared.
  for (auto [name, value] : kNames)
    if (without_spaces(name) == key) return width_class_percentage(value);
  return std::nullopt;
}

// Reads the instances in file order. Like the masters, format-2 instances take one value per entry
// of font.axes, so the axes must be known first.
void read_instances(const PlistValue& root, SourceFont& font) {
  const PlistValue* instances = root.get_array("instances");
  if (!instances) return;
  for (const auto& i : instances->array()) {
    SourceInstance inst;
    inst.name = text_or(i, "name", "Regular");
    if (font.format_version >= 3) {
      inst.axis_values = numbers_of(i.get("axesValues"));
      inst.variable = i.get_text("type") == "variable";
    } else {
      // Key and default share the index k with the axis, as for the masters.
      for (size_t k = 0; k < font.axes.size() && k < std::size(kFormat2InstanceKeys); ++k)
        inst.axis_values.push_back(i.get_number(kFormat2InstanceKeys[k]).value_or(kFormat2AxisDefaults[k]));
    }
    // Two keys can switch an instance off, "exports" and "active". Absent keys count as 1, so an
    // instance that states neither is active.
    inst.active = i.get_int("exports").value_or(1) != 0 && i.get_int("active").value_or(1) != 0;
    // The class parameters win over the class keys.
    if (const PlistValue* v = i.get("weightClass")) inst.weight_class = weight_class_of(*v);
    // The parameter replaces the key's class only when it yields one; an unreadable parameter
    // leaves the key's class in place.
    if (const PlistValue* v = custom_parameter(i, "weightClass"))
      if (auto w = weight_class_of(*v)) inst.weight_class = w;
    if (const PlistValue* v = i.get("widthClass")) inst.width_class = width_class_of(*v);
    if (const PlistValue* v = custom_parameter(i, "widthClass"))
      if (auto w = width_class_of(*v)) inst.width_class = w;
    if (font.format_version >= 3) {
      inst.kept = kept_glyphs_dict(i, {"axesValues", "name", "customParameters"});
    } else {
      // The format-2 keys the format-3 file writes alike; the classes as numbers.
      for (std::string_view key : {"isBold", "isItalic", "linkStyle", "exports", "manualInterpolation",
                                   "instanceInterpolations"})
        if (const PlistValue* v = i.get(key)) inst.kept.set(kept_from_glyphs(*v, std::string(key)));
      // The class is written as a number only if the instance had the key. A class that came from
      // a parameter alone stays with the kept custom parameters.
      if (i.get("weightClass") && inst.weight_class) inst.kept.set(KeptValue::number(*inst.weight_class, "weightClass"));
      if (const PlistValue* v = i.get("widthClass"); v && inst.width_class) {
        // Turns the percentage back into its class: 112.5 stands at index 5 and gives class 6.
        // Exact comparison works because width_class was taken from a table with these same
        // constants.
        static constexpr double kPercent[] = {50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200};
        for (int k = 0; k < 9; ++k)
          if (kPercent[k] == *inst.width_class) inst.kept.set(KeptValue::number(std::int64_t(k + 1), "widthClass"));
      }
    }
    // Comes last, after `kept` has been assigned or filled above. No name is owned here, so the
    // class parameters are kept along with the rest.
    keep_shared_keys(inst.kept, i, {});
    font.instances.push_back(std::move(inst));
  }
}

// Takes the short codes of format 3 and the words of format 2. The short codes carry smoothness
// themselves as a trailing "s", so read_path passes false for them; `smooth` matters for the
// words. An unknown code gives nothing, and read_path then takes a line.
std::optional<NodeType> node_type(std::string_view t, bool smooth) {
  if (t == "l" || t == "LINE") return smooth ? NodeType::LineSmooth : NodeType::Line;
  if (t == "ls") return NodeType::LineSmooth;
  if (t == "o" || t == "OFFCURVE") return NodeType::OffCurve;
  if (t == "c" || t == "CURVE") return smooth ? NodeType::CurveSmooth : NodeType::Curve;
  if (t == "cs") return NodeType::CurveSmooth;
  if (t == "q" || t == "QCURVE") return smooth ? NodeType::QCurveSmooth : NodeType::QCurve;
  if (t == "qs") return NodeType::QCurveSmooth;
  return std::nullopt;
}

// A node coordinate read whole as a finite number within a glyph's bounds
// (those the project file keeps); none otherwise.
std::optional<double> coordinate_of(std::string_view word) {
  double v = 0;
  if (!plain_number(word, v)) {
    // One leading "+" is removed, so "+12" reads as 12. The copy also gives strtod its closing
    // zero byte.
    const std::string copy(word.starts_with('+') ? word.substr(1) : word);
    char* stop = nullptr;
    v = std::strtod(copy.c_str(), &stop);
    // An empty word would satisfy the end test, as strtod stops where it started, so it is refused
    // separately.
    if (copy.empty() || stop != copy.c_str() + copy.size()) return std::nullopt;
  }
  // Written as a negated "at most" so that NaN, for which any comparison is false, is refused
  // along with infinities and values beyond the limit.
  if (!(std::fabs(v) <= kGlyphCoordinateLimit)) return std::nullopt;
  return v;
}

SourcePath read_path(const PlistValue& p, int format) {
  SourcePath path;
  // Only a stated 1 closes a path; a missing key leaves it open.
  path.closed = p.get_int("closed").value_or(0) == 1;
  const PlistValue* nodes = p.get_array("nodes");
  if (!nodes) return path;
  path.nodes.reserve(nodes->array().size());
  for (const auto& n : nodes->array()) {
    SourceNode node;
    // The node's own shape tells how to read it: an array is x, y, type and optional data, a text
    // is the format-2 line.
    if (n.is_array() && n.array().size() >= 3) {
      for (int k = 0; k < 2; ++k) {
        const std::string_view word = n.array()[k].as_text().value_or("");
        auto v = coordinate_of(word);
        // The path notes its first bad coordinate and goes on with 0; read_glyphs later refuses
        // the glyph with this word in the message. An empty word is noted as "?", because an empty
        // bad_coordinate means there was none.
        if (!v && path.bad_coordinate.empty()) path.bad_coordinate = word.empty() ? "?" : std::string(word);
        (k == 0 ? node.x : node.y) = v.value_or(0);
      }
      node.type = node_type(n.array()[2].as_text().value_or(""), false).value_or(NodeType::Line);
      // The node's data is filed under the index the node is about to take, so this must stay
      // before the push_back at the end of the loop. Empty data is not filed.
      if (n.array().size() >= 4 && n.array()[3].is_dict() && !n.array()[3].dict().empty())
        path.node_data.emplace_back(path.nodes.size(), kept_from_glyphs(n.array()[3]));
    } else if (auto text = n.as_text()) {
      // Format 2: "x y TYPE" with an optional "SMOOTH".
      std::array<std::string_view, 4> words;
      size_t count = 0;
      // Splits "230 0 LINE SMOOTH" at blanks. Words past the fourth are counted but not stored,
      // and an opening brace ends the words, so blanks inside the node's data don't matter.
      for (size_t i = 0; i < text->size();) {
        if ((*text)[i] == ' ') {
          ++i;
          continue;
        }
        if ((*text)[i] == '{') break;  // the node's own data
        // For the last word find() gives npos, which the minimum turns into the text's length.
        const size_t end = std::min(text->find(' ', i), text->size());
        if (count < words.size()) words[count] = text->substr(i, end - i);
        ++count;
        i = end;
      }
      // Without two coordinates and a type there is no node. Skipping it before its data is filed
      // keeps the indexes in node_data in step with the nodes.
      if (count < 3) continue;
      for (int k = 0; k < 2; ++k) {
        auto v = coordinate_of(words[k]);
        if (!v && path.bad_coordinate.empty()) path.bad_coordinate = std::string(words[k]);
        (k == 0 ? node.x : node.y) = v.value_or(0);
      }
      bool smooth = count > 3 && words[3] == "SMOOTH";
      node.type = node_type(words[2], smooth).value_or(NodeType::Line);
      if (auto data = glyphs2_node_data(*text)) path.node_data.emplace_back(path.nodes.size(), std::move(*data));
    } else {
      continue;
    }
    path.nodes.push_back(node);
  }
  return path;
}

SourceComponent read_component(const PlistValue& c, int format) {
  SourceComponent comp;
  // Format 3 states a placement in parts, which are combined into one matrix. Parts the file
  // leaves out take the values that change nothing: position 0, angle 0, scale 1, slant 0.
  if (format >= 3 && !c.get("transform")) {
    comp.base = text_or(c, "ref", "");
    auto pos = numbers_of(c.get("pos"));
    auto scale = numbers_of(c.get("scale"));
    auto slant = numbers_of(c.get("slant"));
    comp.transform = glyphs3_component_matrix(
        {pos.size() > 0 ? pos[0] : 0, pos.size() > 1 ? pos[1] : 0}, c.get_number("angle").value_or(0),
        {scale.size() > 0 ? scale[0] : 1, scale.size() > 1 ? scale[1] : 1},
        {slant.size() > 0 ? slant[0] : 0, slant.size() > 1 ? slant[1] : 0});
  } else {
    // Format 2, and a format-3 component whose part slants: the whole matrix.
    comp.base = text_or(c, format >= 3 ? "ref" : "name", "");
    if (auto tr = c.get_text("transform")) {
      auto n = numbers_in_text(*tr);
      // Anything but six numbers leaves the component with the transform it was constructed with.
      if (n.size() == 6) std::copy(n.begin(), n.end(), comp.transform.begin());
    }
  }
  return comp;
}

SourceMetricKeys read_metric_keys(const PlistValue& owner, int format) {
  SourceMetricKeys keys;
  // Picks the key by format. An empty text counts as no key, so the model never holds an empty
  // formula read here.
  auto text = [&](std::string_view key3, std::string_view key2) -> std::optional<std::string> {
    auto t = owner.get_text(format >= 3 ? key3 : key2);
    if (!t || t->empty()) return std::nullopt;
    return std::string(*t);
  };
  keys.left = text("metricLeft", "leftMetricsKey");
  keys.right = text("metricRight", "rightMetricsKey");
  keys.width = text("metricWidth", "widthMetricsKey");
  return keys;
}

SourceLayer read_layer(const PlistValue& l, int format) {
  SourceLayer layer;
  layer.layer_id = text_or(l, "layerId", "");
  layer.name = text_or(l, "name", "");
  if (auto a = l.get_text("associatedMasterId")) layer.associated_master_id = std::string(*a);
  layer.width = l.get_number("width").value_or(0);
  // Only a layer tied to a master can have coordinates of its own. A master's own layer has no
  // associatedMasterId and is left without any.
  if (layer.associated_master_id) {
    if (format >= 3) {
      if (const PlistValue* attr = l.get_dict("attr")) layer.coordinates = numbers_of(attr->get("coordinates"));
    } else if (auto name = l.get_text("name")) {
      // Brace layers are named like "Light {120, 100}".
      auto open = name->find('{');
      // The closing brace is looked for after the opening one. "Light {120, 100}" yields the text
      // "120, 100" and the coordinates 120 and 100; a name without both braces yields none.
      auto close = name->find('}', open == std::string_view::npos ? 0 : open);
      if (open != std::string_view::npos && close != std::string_view::npos)
        layer.coordinates = numbers_in_text(name->substr(open + 1, close - open - 1));
    }
  }
  if (format >= 3) {
    // Format 3 mixes paths and components in one list, and their order is kept.
    if (const PlistValue* shapes = l.get_array("shapes")) {
      layer.shapes.reserve(shapes->array().size());
      for (const auto& s : shapes->array()) {
        if (s.get("ref")) layer.shapes.emplace_back(read_component(s, format));
        else if (s.get("nodes")) layer.shapes.emplace_back(read_path(s, format));
      }
    }
  } else {
    // Format 2 has two separate lists, so here the paths come before the components.
    if (const PlistValue* paths = l.get_array("paths"))
      for (const auto& p : paths->array()) layer.shapes.emplace_back(read_path(p, format));
    if (const PlistValue* comps = l.get_array("components"))
      for (const auto& c : comps->array()) layer.shapes.emplace_back(read_component(c, format));
  }
  layer.guides = guides_from_glyphs(l, format);
  layer.metric_keys = read_metric_keys(l, format);
  if (format >= 3) {
    // Leaves out what the model already holds. The background is left out too, because it gets its
    // own handling below.
    layer.kept = kept_glyphs_dict(l, {"layerId", "associatedMasterId", "attr", "name", "width", "shapes", "anchors",
                                      "guides", "metricLeft", "metricRight", "metricWidth", "background"});
    if (const PlistValue* shapes = l.get_array("shapes"))
      for (const auto& s : shapes->array())
        if (s.get("ref")) layer.kept_components.push_back(kept_glyphs_dict(s, {"ref", "pos", "scale", "angle", "slant",
                                                                               "transform"}));
    // The background's paths are read like the layer's own; shapes without nodes are kept as
    // values. The kept list is set again only if it has something in it, as "shapes" itself was
    // left out of the kept background.
    if (const PlistValue* bg = l.get_dict("background")) {
      layer.kept_background = kept_glyphs_dict(*bg, {"shapes"});
      KeptValue components = KeptValue::array("shapes");
      if (const PlistValue* shapes = bg->get_array("shapes"))
        for (const auto& s : shapes->array()) {
          if (s.get("nodes")) layer.background_paths.push_back(read_path(s, format));
          else components.items.push_back(kept_from_glyphs(s));
        }
      if (!components.items.empty()) layer.kept_background.set(std::move(components));
    }
    // A layer that is neither a master's nor a brace layer: kept whole.
    if (layer.associated_master_id && layer.coordinates.empty()) layer.whole = kept_from_glyphs(l);
  } else {
    // The keys the model does not read, in their format-3 shape.
    static constexpr std::string_view kRead[] = {"layerId", "associatedMasterId", "name", "width", "paths",
                                                 "components", "anchors", "guideLines", "leftMetricsKey",
                                                 "rightMetricsKey", "widthMetricsKey", "background"};
    // Goes by what is not in kRead, so a key this code has never heard of is carried along and not
    // lost.
    for (const auto& e : l.dict())
      if (std::find(std::begin(kRead), std::end(kRead), e.key) == std::end(kRead))
        layer.kept.items.push_back(glyphs3_layer_entry(e));
    if (const PlistValue* comps = l.get_array("components"))
      for (const auto& c : comps->array()) {
        // One entry is added for each component, even if nothing is left in it, so the n-th entry
        // belongs to the layer's n-th component. The geometry is erased because the component's
        // transform already holds it.
        KeptValue extra = glyphs3_component(c);
        for (std::string_view key : {"ref", "pos", "scale", "angle", "transform"}) extra.erase(key);
        layer.kept_components.push_back(std::move(extra));
      }
    if (const PlistValue* bg = l.get_dict("background")) {
      if (const PlistValue* paths = bg->get_array("paths"))
        for (const auto& p : paths->array()) layer.background_paths.push_back(read_path(p, format));
      // The background's other keys and its components; its paths are the model's.
      KeptValue background = glyphs3_layer_entry(*bg);
      // The converted background also holds the paths that were read just above. They are removed
      // so that they are not stored twice, and a shapes list left empty goes as well.
      if (KeptValue* shapes = const_cast<KeptValue*>(background.find("shapes"))) {
        std::erase_if(shapes->items, [](const KeptValue& s) { return !s.find("ref"); });
        if (shapes->items.empty()) background.erase("shapes");
      }
      // The value now stands in a field of its own and carries no key.
      background.key.clear();
      layer.kept_background = std::move(background);
    }
    // A backup or other layer of no master and no coordinates: kept whole.
    if (layer.associated_master_id && layer.coordinates.empty()) layer.whole = glyphs3_layer(l);
  }
  if (const PlistValue* anchors = l.get_array("anchors")) {
    for (const auto& a : anchors->array()) {
      SourceAnchor anchor;
      anchor.name = text_or(a, "name", "");
      // Bad words are noted before the numbers are read, since both number readers could turn them
      // into 0 or pass over them. read_glyphs refuses the glyph when `unusable` is set.
      if (const PlistValue* pos = format >= 3 ? a.get_array("pos") : nullptr) {
        for (const auto& c : pos->array())
          if (c.is_text() && is_unusable_number(c.text) && anchor.unusable.empty()) anchor.unusable = c.text;
      } else if (auto text = format >= 3 ? std::nullopt : a.get_text("position")) {
        anchor.unusable = unusable_word(*text);
      }
      std::vector<double> p = format >= 3 ? numbers_of(a.get("pos")) : numbers_in_text(a.get_text("position").value_or(""));
      // With fewer than two numbers the anchor is still added and keeps the coordinates it was
      // constructed with.
      if (p.size() >= 2) {
        anchor.x = p[0];
        anchor.y = p[1];
      }
      layer.anchors.push_back(std::move(anchor));
    }
  }
  return layer;
}

std::vector<uint32_t> read_unicodes(const PlistValue& g, int format, std::vector<std::string>& dropped) {
  // A set gives the code points in rising order and without duplicates, however the file lists
  // them.
  std::set<uint32_t> cps;
  const PlistValue* u = g.get("unicode");
  if (!u) u = g.get("unicodes");
  if (!u) return {};
  // Format 2 writes hexadecimal. Any character that is no hex digit ends a run, so "0041,0061"
  // gives U+0041 and U+0061.
  auto add_hex = [&](std::string_view text) {
    std::string cur;
    auto flush = [&] {
      if (!cur.empty()) {
        // Runs of more than six digits get 0x110000, one past the last code point, without being
        // converted, so they are dropped like any value that is too large and can't overflow.
        const uint64_t v = cur.size() <= 6 ? std::strtoull(cur.c_str(), nullptr, 16) : 0x110000;
        if (v <= 0x10FFFF) cps.insert(static_cast<uint32_t>(v));
        else dropped.push_back(cur);
      }
      cur.clear();
    };
    for (char c : text) {
      if (std::isxdigit(static_cast<unsigned char>(c))) cur.push_back(c);
      else flush();
    }
    // The last run has no separator after it and needs its own flush.
    flush();
  };
  // Format 3 writes decimal: 65 is U+0041. What is no whole number in the Unicode range goes to
  // `dropped` as the file spells it, or as "?" when it has no text.
  auto add_decimal = [&](const PlistValue& v) {
    if (auto n = v.as_int(); n && *n >= 0 && *n <= 0x10FFFF) cps.insert(static_cast<uint32_t>(*n));
    else dropped.emplace_back(v.as_text().value_or("?"));
  };
  if (format >= 3) {
    if (u->is_array()) for (const auto& e : u->array()) add_decimal(e);
    else add_decimal(*u);
  } else if (auto text = u->as_text()) {
    add_hex(*text);
  } else if (u->is_array()) {
    for (const auto& e : u->array())
      if (auto t = e.as_text()) add_hex(*t);
  }
  return {cps.begin(), cps.end()};
}

// Reads one parsed glyph entry. It touches nothing outside its arguments, which lets read_glyphs
// call it from several threads at once.
SourceGlyph read_glyph(const PlistValue& g, int format) {
  SourceGlyph glyph;
  glyph.name = text_or(g, "glyphname", "");
  // A glyph is exported unless the file states 0.
  glyph.exported = g.get_int("export").value_or(1) != 0;
  glyph.unicodes = read_unicodes(g, format, glyph.dropped_code_points);
  auto left = g.get_text(format >= 3 ? "kernLeft" : "leftKerningGroup");
  auto right = g.get_text(format >= 3 ? "kernRight" : "rightKerningGroup");
  if (auto c = g.get_text("category")) glyph.category = std::string(*c);
  if (auto c = g.get_text("subCategory")) glyph.subcategory = std::string(*c);
  if (left) glyph.left_group = std::string(*left);
  if (right) glyph.right_group = std::string(*right);
  if (const PlistValue* layers = g.get_array("layers")) {
    glyph.layers.reserve(layers->array().size());
    for (const auto& l : layers->array()) glyph.layers.push_back(read_layer(l, format));
  }
  glyph.metric_keys = read_metric_keys(g, format);
  glyph.note = text_or(g, "note", "");
  if (const PlistValue* color = g.get("color")) glyph.color = kept_from_glyphs(*color, "color");
  if (format >= 3) {
    glyph.kept = kept_glyphs_dict(g, {"glyphname", "category", "subCategory", "export", "kernLeft", "kernRight",
                                      "layers", "note", "unicode", "color", "metricLeft", "metricRight",
                                      "metricWidth"});
  } else {
    // The keys the model does not read, under their format-3 names.
    static constexpr std::string_view kRead[] = {"glyphname", "category", "subCategory", "export", "leftKerningGroup",
                                                 "rightKerningGroup", "layers", "note", "unicode", "unicodes", "color",
                                                 "leftMetricsKey", "rightMetricsKey", "widthMetricsKey"};
    static constexpr std::pair<std::string_view, std::string_view> kRenamed[] = {
        {"topKerningGroup", "kernTop"}, {"bottomKerningGroup", "kernBottom"}, {"vertWidthMetricsKey", "metricVertWidth"}};
    // Entries not in kRead are carried over, three of them under a new name: "topKerningGroup"
    // becomes "kernTop". The others keep their own.
    for (const auto& e : g.dict()) {
      if (std::find(std::begin(kRead), std::end(kRead), e.key) != std::end(kRead)) continue;
      std::string key(e.key);
      for (auto [from, to] : kRenamed)
        if (e.key == from) key = to;
      glyph.kept.items.push_back(kept_from_glyphs(e, std::move(key)));
    }
  }
  return glyph;
}

// How the glyph entries are read: those the parse left unread are parsed one
// at a time from `document` (a fault named after `file_name`); each is shown
// to `on_glyph` once read and, with `release`, emptied, so the source glyphs
// reuse the memory the entries held instead of growing the process by a
// second copy of the outlines.
struct GlyphReading {
  // Null when the caller passed a tree that is already parsed. Unread entries can't be parsed
  // then, and messages give no line or column.
  PlistDocument* document = nullptr;
  std::string_view file_name;
  const GlyphEntryVisitor* on_glyph = nullptr;
  // Needs a caller that owns the tree and does not look at its glyph entries afterwards, because
  // they are emptied through a const_cast.
  bool release = false;
  // Leaves out the other masters' own layers. It takes effect while an unread entry is parsed;
  // entries parsed earlier are read whole.
  bool default_master_only = false;
  Lang lang = Lang::Fr;  // the language of the messages
};

// Looks at the layer's shapes first, then its background paths. The view leads into `glyph` and
// must not outlive it.
std::optional<std::string_view> first_bad_coordinate(const SourceGlyph& glyph) {
  for (const SourceLayer& layer : glyph.layers) {
    for (const SourceShape& shape : layer.shapes)
      if (auto* path = std::get_if<SourcePath>(&shape); path && !path->bad_coordinate.empty()) return path->bad_coordinate;
    for (const SourcePath& path : layer.background_paths)
      if (!path.bad_coordinate.empty()) return path.bad_coordinate;
  }
  return std::nullopt;
}

// The master ids whose own layers a default-master reading passes over: every
// master's but the default one's (an id it shares with another stays read).
std::set<std::string, std::less<>> skimmed_layer_ids(const SourceFont& font, const GlyphReading& reading) {
  std::set<std::string, std::less<>> ids;
  // With a single master there is nothing to leave out. An empty set makes parse_glyph_entry read
  // the whole entry in one go.
  if (!reading.default_master_only || font.masters.size() < 2) return ids;
  const size_t def = std::min(font.default_master_index, font.masters.size() - 1);
  for (const auto& m : font.masters) ids.insert(m.id);
  // With masters a, b, c and b as default, the set is a and c. If a had b's id, erasing that id
  // would keep the shared layer readable.
  ids.erase(font.masters[def].id);
  return ids;
}

// A glyph entry parsed with the layers of `skimmed` masters left out: each
// layer's plain values are looked at first, and only the layers kept are read.
// Escaped strings are decoded into `into`, so entries may be parsed on several
// threads at once, each into a store of its own.
Result<PlistValue> parse_glyph_entry(const PlistDocument& document, const PlistValue& entry,
                                     const std::set<std::string, std::less<>>& skimmed, Lang lang, PlistDecoded& into) {
  if (skimmed.empty()) return parse_deferred(document, entry, lang, into);
  // The quick look gives the layers' plain values, enough to decide which are wanted, and leaves
  // the rest of their content unread.
  auto glyph = parse_deferred_glance(document, entry, "layers", lang, into);
  if (!glyph) return glyph;
  for (PlistValue& list : glyph->items) {
    if (list.key != "layers" || !list.is_array()) continue;
    std::vector<PlistValue> kept;
    kept.reserve(list.items.size());
    for (PlistValue& layer : list.items) {
      // What is no dictionary, or carries no source text to read again, goes through as it stands.
      if (!layer.is_dict() || layer.text.empty()) {
        kept.push_back(std::move(layer));
        continue;
      }
      // Only a master's own layer is left out. One with an associatedMasterId, such as a brace
      // layer, is kept even if its master is skimmed.
      if (!layer.get_text("associatedMasterId") && skimmed.count(layer.get_text("layerId").value_or(""))) continue;
      // The layer's source text is wrapped in a fresh unread value and parsed in full, which
      // replaces the partial look taken above.
      PlistValue unread;
      unread.kind = PlistValue::Kind::Deferred;
      unread.text = layer.text;
      auto read = parse_deferred(document, unread, lang, into);
      // One bad layer fails the whole entry; a layer that was left out is not parsed in full.
      if (!read) return read;
      kept.push_back(std::move(read).value());
    }
    list.items = std::move(kept);
  }
  return glyph;
}

// ", ligne L colonne C" of a value's text in the document read, or nothing.
std::string place_text(const GlyphReading& reading, std::string_view view) {
  // Works only for a view into the document's own text, so callers pass the original view and not
  // a copy of the word.
  const auto place = reading.document ? place_in_document(*reading.document, view) : std::nullopt;
  if (!place) return {};
  return fmt::format(fmt::runtime(tr(reading.lang, ", ligne {} colonne {}", ", line {} column {}")), place->first,
                     place->second);
}

const SourceAnchor* first_unusable_anchor(const SourceGlyph& glyph) {
  for (const SourceLayer& layer : glyph.layers)
    for (const SourceAnchor& anchor : layer.anchors)
      if (!anchor.unusable.empty()) return &anchor;
  return nullptr;
}

// A master's metric or axis value that is no finite number is refused where
// it stands: read as the default it would take, the master would be another.
std::optional<std::string> unusable_master_number(const PlistValue& root, int format, const GlyphReading& reading) {
  const PlistValue* masters = root.get_array("fontMaster");
  if (!masters) return std::nullopt;
  for (const auto& m : masters->array()) {
    // Gathers each number with the key that the message will name. A number that is absent is not
    // gathered, and so still takes its default in read_masters; only one that is present but
    // unusable is refused.
    std::vector<std::pair<std::string, const PlistValue*>> numbers;
    if (format >= 3) {
      if (const PlistValue* values = m.get_array("metricValues"))
        for (const auto& v : values->array())
          for (const char* key : {"pos", "over"})
            if (const PlistValue* n = v.get(key)) numbers.emplace_back(std::string("metricValues ") + key, n);
      if (const PlistValue* axes = m.get_array("axesValues"))
        for (const auto& v : axes->array()) numbers.emplace_back("axesValues", &v);
    } else {
      for (std::string_view key : {"ascender", "capHeight", "xHeight", "descender", "italicAngle"})
        if (const PlistValue* n = m.get(key)) numbers.emplace_back(std::string(key), n);
      for (std::string_view key : kFormat2AxisKeys)
        if (const PlistValue* n = m.get(key)) numbers.emplace_back(std::string(key), n);
    }
    // The message names the master, the key and the word itself, and adds the place when the
    // document is at hand.
    for (const auto& [key, n] : numbers)
      if (n->is_text() && is_unusable_number(n->text))
        return fmt::format(fmt::runtime(tr(reading.lang, "{} : master « {} » : {} vaut « {} », qui n’est pas un nombre fini{}",
                                           "{}: master “{}”: {} is “{}”, not a finite number{}")),
                           reading.file_name, format >= 3 ? text_or(m, "name", "") : format2_master_name(m), key,
                           n->text, place_text(reading, n->text));
  }
  return std::nullopt;
}

// One glyph entry parsed (when the parse left it unread) and read, with the
// strings its parse decoded, or the fault of its parse, or what reading it threw.
struct ReadEntry {
  // Starts out empty and is filled by one thread alone. An entry ends with a fault, a thrown
  // exception or a glyph, or with none of them when it is no dictionary.
  PlistValue parsed;
  // Holds the strings decoded while parsing; it is handed to the document before the results are
  // used on the main thread.
  PlistDecoded decoded;
  std::optional<std::string> parse_fault;
  std::optional<SourceGlyph> glyph;
  std::exception_ptr thrown;
};

// Fills font.glyphs and font.glyph_order and returns the first fault, or nothing. The masters must
// be read already, because the layers to leave out depend on their ids and the default index.
std::optional<std::string> read_glyphs(const PlistValue& root, SourceFont& font, const GlyphReading& reading) {
  const PlistValue* glyphs = root.get_array("glyphs");
  if (!glyphs) return std::nullopt;
  std::vector<std::string> file_order;
  const auto skimmed = skimmed_layer_ids(font, reading);
  const int format = font.format_version;
  const auto& entries = glyphs->array();
  // The entries are parsed and read a run at a time on every thread, then
  // taken in file order on this one: the first fault in the file is the one
  // reported, the visitor sees them in order, and no more than a run of
  // parsed entries is alive beside the glyphs already read. A thread only
  // reads the document and the entries and writes its own ReadEntry (its
  // decoded strings among them); the document adopts those strings here, in
  // file order, once the run is done.
  constexpr size_t kRun = 64;
  std::vector<ReadEntry> run;
  for (size_t first = 0; first < entries.size(); first += kRun) {
    // The last run may be shorter: 150 entries make runs of 64, 64 and 22.
    const size_t count = std::min(kRun, entries.size() - first);
    // Resets the slots, so no glyph or fault of the previous run is left in them.
    run.assign(count, ReadEntry{});
    for_each_index(count, 4, [&](size_t k) {
      const PlistValue& entry = entries[first + k];
      ReadEntry& out = run[k];
      // An exception is caught in its slot and thrown again by the loop below on the calling
      // thread, when its turn comes in file order.
      try {
        if (entry.kind == PlistValue::Kind::Deferred && reading.document) {
          auto value = parse_glyph_entry(*reading.document, entry, skimmed, reading.lang, out.decoded);
          if (!value) {
            out.parse_fault = std::move(value).error();
            return;
          }
          out.parsed = std::move(value).value();
        }
        // An entry left unread is used in its parsed form, any other directly from the tree. The
        // same choice is made again in the loop below.
        const PlistValue& g = entry.kind == PlistValue::Kind::Deferred ? out.parsed : entry;
        if (g.is_dict()) out.glyph = read_glyph(g, format);
      } catch (...) {
        out.thrown = std::current_exception();
      }
    });
    for (size_t k = 0; k < count; ++k) {
      const PlistValue& entry = entries[first + k];
      ReadEntry& read = run[k];
      // Adopted before the checks, so that the strings are in the document when messages, the
      // visitor and the model use them.
      if (reading.document) reading.document->adopt_decoded(std::move(read.decoded));
      if (read.thrown) std::rethrow_exception(read.thrown);
      if (read.parse_fault)
        return fmt::format(fmt::runtime(kGlyphsFileFault.in(reading.lang)), reading.file_name, *read.parse_fault);
      if (!read.glyph) continue;
      const PlistValue& g = entry.kind == PlistValue::Kind::Deferred ? read.parsed : entry;
      SourceGlyph& glyph = *read.glyph;
      if (auto bad = first_bad_coordinate(glyph))
        return fmt::format(fmt::runtime(tr(reading.lang, "{} : glyphe « {} » : la coordonnée « {} » n’est pas un nombre de -{} à {}",
                                           "{}: glyph “{}”: the coordinate “{}” is not a number from -{} to {}")),
                           reading.file_name, glyph.name, *bad, kGlyphCoordinateLimit, kGlyphCoordinateLimit);
      if (const SourceAnchor* bad = first_unusable_anchor(glyph))
        return fmt::format(fmt::runtime(tr(reading.lang,
                                           "{} : glyphe « {} » : l’ancre « {} » a la coordonnée « {} », qui n’est pas un nombre fini{}",
                                           "{}: glyph “{}”: the anchor “{}” has the coordinate “{}”, not a finite number{}")),
                           reading.file_name, glyph.name, bad->name, bad->unusable, place_text(reading, bad->unusable));
      // The visitor is called before the entry is emptied, and before the test for name and
      // duplicates, so it also sees glyphs that the font does not take.
      if (reading.on_glyph && *reading.on_glyph) (*reading.on_glyph)(g);
      // Frees the parsed outlines as soon as the visitor is done. `g` refers to this value or to
      // the entry emptied next, so it must not be used from here on.
      read.parsed = PlistValue{};
      if (reading.release) const_cast<PlistValue&>(entry) = PlistValue{};  // the caller handed over the list
      // The first glyph of a name wins; later ones and glyphs without a name are passed over.
      if (glyph.name.empty() || font.glyphs.count(glyph.name)) continue;
      file_order.push_back(glyph.name);
      font.glyphs.emplace(glyph.name, std::move(glyph));
    }
  }
  // A glyphOrder parameter puts its names first; the others follow in file order.
  std::set<std::string> placed;
  if (const PlistValue* order = custom_parameter(root, "glyphOrder"); order && order->is_array()) {
    for (const auto& n : order->array()) {
      auto name = n.as_text();
      // Names of glyphs the font lacks are ignored and a repeated name counts once. With glyphs A,
      // B, C in the file and the order B, X, B, the result is B, A, C.
      if (name && font.glyphs.count(std::string(*name)) && placed.insert(std::string(*name)).second)
        font.glyph_order.emplace_back(*name);
    }
  }
  for (auto& n : file_order)
    if (!placed.count(n)) font.glyph_order.push_back(std::move(n));
  return std::nullopt;
}

void read_kerning(const PlistValue& root, SourceFont& font) {
  // Format 3 is tried under its own key first, then under the format-2 one.
  const PlistValue* kerning = root.get_dict(font.format_version >= 3 ? "kerningLTR" : "kerning");
  if (!kerning) kerning = root.get_dict("kerning");
  if (!kerning) return;
  // Three levels deep: master id, first side, second side. An entry m1 with A, V and -40 becomes
  // the pair (A, V, -40) in kerning["m1"].
  for (const auto& firsts : kerning->dict()) {
    // Creates the master's entry even when no pair follows.
    auto& pairs = font.kerning[std::string(firsts.key)];
    for (const auto& seconds : firsts.dict())
      for (const auto& value : seconds.dict())
        if (auto v = value.as_number()) pairs.push_back({std::string(seconds.key), std::string(value.key), *v});
  }
}

// Each entry goes to font.features as feature text with its disabled flag, while its other keys
// and the disabled entries in full are kept apart.
void read_features(const PlistValue& root, SourceFont& font) {
  const bool v3 = font.format_version >= 3;
  auto disabled = [](const PlistValue& e) { return e.get_int("disabled").value_or(0) == 1; };
  // The entries' keys beyond their code and name, and the entries turned off.
  for (std::string_view list : {"featurePrefixes", "classes", "features"}) {
    const PlistValue* entries = root.get_array(list);
    if (!entries) continue;
    KeptValue off = KeptValue::array(std::string(list));
    // Counts the enabled entries so far and does not move on a disabled one. With a, b (off), c, d
    // (off), b gets position 1 and d gets 2.
    std::int64_t position = 0;
    for (const auto& e : entries->array()) {
      if (disabled(e)) {
        // With the number of entries the model reads before it, to be put back in its place.
        KeptValue entry = kept_from_glyphs(e);
        entry.set(KeptValue::number(position, "position"));
        off.items.push_back(std::move(entry));
        continue;
      }
      ++position;
      std::string name = text_or(e, list == "features" ? (v3 ? "tag" : "name") : "name", "");
      // The key joins the list and the entry's name, such as "features/kern", because the extras
      // of all three lists share one dictionary.
      KeptValue extra = kept_glyphs_dict(e, {"code", "name", "tag"}, std::string(list) + "/" + name);
      if (!extra.items.empty()) font.feature_extras.set(std::move(extra));
    }
    if (!off.items.empty()) font.disabled_features.set(std::move(off));
  }
  if (const PlistValue* prefixes = root.get_array("featurePrefixes"))
    for (const auto& p : prefixes->array()) {
      // The prefix keeps its name as a comment line before its code, the way
      // feature files made of Glyphs sources name their prefixes.
      std::string name = text_or(p, "name", "");
      // An unnamed or anonymous prefix gets no name line, so its code stands alone.
      std::string code = name.empty() || name == kAnonymousPrefix ? "" : fmt::format("{}{}\n", kPrefixLine, name);
      font.features.push_back({code + text_or(p, "code", ""), disabled(p)});
    }
  // Class "Up" with code "A B" becomes "@Up = [ A B", a line break and "];". The break matters: a
  // comment at the end of the code runs to the line's end and would otherwise swallow the bracket.
  // Classes come before features, so they are defined before they are used.
  if (const PlistValue* classes = root.get_array("classes"))
    for (const auto& c : classes->array())
      font.features.push_back({fmt::format("@{} = [ {}\n];", text_or(c, "name", ""), text_or(c, "code", "")), disabled(c)});
  if (const PlistValue* features = root.get_array("features")) {
    for (const auto& f : features->array()) {
      // The usual key depends on the format, and the other one is tried when it gives nothing.
      std::string tag = text_or(f, v3 ? "tag" : "name", "");
      if (tag.empty()) tag = text_or(f, v3 ? "name" : "tag", "");
      font.features.push_back({fmt::format("feature {0} {{\n{1}\n}} {0};", tag, text_or(f, "code", "")), disabled(f)});
    }
  }
}

// Where the first byte that is not UTF-8 stands, as a line and a column.
std::optional<std::pair<size_t, size_t>> first_non_utf8(std::string_view text) {
  // Everything before this offset is valid, which is why the loop below can decode it character by
  // character without checks.
  const size_t at = unicode::valid_utf8_length(text);
  if (at == text.size()) return std::nullopt;
  size_t line = 1, column = 1;
  for (size_t i = 0; i < at;) {
    const char32_t c = unicode::next_utf8_char(text, i);
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::pair{line, column};
}

// The text is checked before it is parsed, so the parser is not handed invalid UTF-8. A file that
// can't be opened is named by its full path, one with bad content by its file name.
Result<std::string> read_text(const fs::path& path, Lang lang) {
  auto bytes = read_opened_file(path, lang);
  if (!bytes) return fail(fmt::format(fmt::runtime(kGlyphsFileFault.in(lang)), path.string(), bytes.error()));
  if (auto at = first_non_utf8(*bytes))
    return fail(fmt::format(fmt::runtime(tr(lang, "{} : ce n’est pas de l’UTF-8 valide, ligne {} colonne {}",
                                            "{}: not valid UTF-8, line {} column {}")),
                            path.filename().string(), at->first, at->second));
  return std::move(bytes).value();
}

// The document takes over the text, which its values view. The list under `deferred_key` is left
// unread for read_glyphs; without the key everything is parsed at once.
Result<PlistDocument> parse_file(const fs::path& path, Lang lang, std::string_view deferred_key = {}) {
  auto text = read_text(path, lang);
  if (!text) return fail(text.error());
  auto value = parse_plist_text(std::move(text).value(), lang, deferred_key);
  if (!value) return fail(fmt::format(fmt::runtime(kGlyphsFileFault.in(lang)), path.filename().string(), value.error()));
  return value;
}

// A package keeps the font's own keys in fontinfo.plist, the glyph order in
// order.plist and one file per glyph under glyphs/: put them back together.
Result<PlistDocument> assemble_package(const fs::path& dir, Lang lang) {
  // All three parts are tested before any of them is read. A part that does not exist passes here
  // and is dealt with below.
  for (const char* part : {"fontinfo.plist", "order.plist", "glyphs"}) {
    std::error_code ec;
    if (fs::is_symlink(dir / part, ec))
      return fail(fmt::format(fmt::runtime(kPackageLink.in(lang)),
                              part));
  }
  auto info = parse_file(dir / "fontinfo.plist", lang);
  if (!info) return info;
  if (!info->is_dict()) return fail(std::string(
        tr(lang, "fontinfo.plist : un dictionnaire est attendu", "fontinfo.plist: a dictionary is expected")));
  PlistDocument root = std::move(info).value();

  std::vector<std::string> order;
  // The order file may be absent; the glyphs then follow the sorted file names.
  if (fs::exists(dir / "order.plist")) {
    auto o = parse_file(dir / "order.plist", lang);
    if (!o) return o;
    for (const auto& n : o->array())
      if (auto t = n.as_text()) order.emplace_back(*t);
  }
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir / "glyphs", ec)) {
    // Files with another extension are ignored, before their links are looked at.
    if (e.path().extension() != ".glyph") continue;
    if (e.is_symlink(ec))
      return fail(fmt::format(fmt::runtime(kPackageLink.in(lang)),
                              "glyphs/" + e.path().filename().string()));
    files.push_back(e.path());
  }
  if (ec) return fail(fmt::format(
        fmt::runtime(tr(lang, "{} : dossier glyphs illisible", "{}: the glyphs folder can't be read")), dir.string()));
  // A directory is listed in no particular order. Sorting makes the glyph order, and the file
  // named in a duplicate message, the same on each run.
  std::sort(files.begin(), files.end());

  std::map<std::string, PlistValue> by_name;
  std::map<std::string, std::string> file_of_name;
  std::vector<std::string> file_order;
  for (const auto& f : files) {
    auto g = parse_file(f, lang);
    if (!g) return g;
    auto name = g->get_text("glyphname");
    if (!name) continue;
    std::string n(*name);
    // Two files for one glyph name are refused with both names given, since by_name can hold just
    // one of them.
    if (auto [first, fresh] = file_of_name.emplace(n, f.filename().string()); !fresh)
      return fail(fmt::format(fmt::runtime(tr(lang, "glyphs/{} : le glyphe « {} » est déjà celui de glyphs/{}",
                                              "glyphs/{}: the glyph “{}” is already the one of glyphs/{}")),
                              f.filename().string(), n, first->second));
    file_order.push_back(n);
    root.adopt_texts(*g);  // the glyph's values view its file's text
    // Moves only the value part of the document. Its texts were adopted by `root` the line before,
    // and must be, because `g` ends with this round of the loop.
    by_name.emplace(n, std::move(static_cast<PlistValue&>(*g)));
  }
  PlistValue glyphs;
  glyphs.kind = PlistValue::Kind::Array;
  // Taking a glyph out of by_name once placed means that a name repeated in the order file is
  // placed once, and that the loop below adds only what is left. Names without a file are skipped.
  for (const auto& n : order) {
    auto it = by_name.find(n);
    if (it == by_name.end()) continue;
    glyphs.items.push_back(std::move(it->second));
    by_name.erase(it);
  }
  for (const auto& n : file_order) {
    auto it = by_name.find(n);
    if (it != by_name.end()) glyphs.items.push_back(std::move(it->second));
  }
  // The key makes the list look like that of a single file, so read_glyphs finds it the same way.
  // Its entries are parsed already.
  glyphs.key = "glyphs";
  root.items.push_back(std::move(glyphs));
  return root;
}

}  // namespace

namespace {

// The keys of a format-2 font that format 3 keeps elsewhere or alike: its
// display strings, date and note, its settings, and its masters' stems as
// the font's stem definitions with each master's values.
void read_format2_font_keys(const PlistValue& root, SourceFont& font) {
  for (std::string_view key : {"DisplayStrings", "date"})
    if (const PlistValue* v = root.get(key)) font.kept.set(kept_from_glyphs(*v, std::string(key)));
  // In format 2 the font's note is a custom parameter; it is kept as a plain "note" text, and the
  // parameter is left out of the kept ones by the caller.
  if (const PlistValue* note = custom_parameter(root, "note"); note && note->as_text())
    font.kept.set(KeptValue::string(std::string(*note->as_text()), "note"));
  // Format 2 has these keys at the top level; here they are gathered in one settings dictionary,
  // which is set only if it holds something.
  KeptValue settings = KeptValue::dict("settings");
  for (std::string_view key : {"disablesAutomaticAlignment", "disablesNiceNames", "gridLength", "gridSubDivision",
                               "keepAlternatesTogether", "keyboardIncrement", "keyboardIncrementBig",
                               "keyboardIncrementHuge"})
    if (const PlistValue* v = root.get(key)) settings.items.push_back(kept_from_glyphs(*v, std::string(key)));
  font.kept.set_unless_empty("settings", std::move(settings));
  const PlistValue* masters = root.get_array("fontMaster");
  // Stem values are matched to masters by position below, so the two lists must have the same
  // length.
  if (!masters || masters->array().size() != font.masters.size()) return;
  // The font defines as many stems of each direction as the master with the most of them has.
  size_t horizontal = 0, vertical = 0;
  for (const auto& m : masters->array()) {
    if (const PlistValue* h = m.get_array("horizontalStems")) horizontal = std::max(horizontal, h->array().size());
    if (const PlistValue* v = m.get_array("verticalStems")) vertical = std::max(vertical, v->array().size());
  }
  if (horizontal + vertical == 0) return;
  font.kept.set(glyphs_stem_definitions(horizontal, vertical, "stems"));
  // Each master's values in the definitions' order. A master without some
  // of the font's stems gives none for them: only a horizontal stem it lacks
  // before a vertical one it has takes the place-holding width 0.
  for (size_t k = 0; k < font.masters.size(); ++k) {
    KeptValue values = KeptValue::array("stemValues");
    const PlistValue* h = masters->array()[k].get_array("horizontalStems");
    const PlistValue* v = masters->array()[k].get_array("verticalStems");
    const std::size_t own_h = h ? h->array().size() : 0, own_v = v ? v->array().size() : 0;
    // Suppose the font defines two horizontal stems and one vertical. A master with horizontal 20
    // and vertical 80 gives 20, 0, 80, the 0 holding the second place so that 80 lines up with the
    // vertical stem. A master with only the horizontal 20 gives just 20.
    for (size_t i = 0; i < (own_v ? horizontal : own_h); ++i)
      values.items.push_back(i < own_h ? kept_from_glyphs(h->array()[i]) : KeptValue::number(std::int64_t(0)));
    for (size_t i = 0; i < own_v; ++i) values.items.push_back(kept_from_glyphs(v->array()[i]));
    if (!values.items.empty()) font.masters[k].kept.set(std::move(values));
  }
}

// Reads a parsed tree into the model. The order of the calls matters: unusable numbers are refused
// before read_masters could replace them by defaults, axes come before masters and instances, and
// masters before glyphs.
Result<SourceFont> read_source_font(const PlistValue& root, const GlyphReading& reading) {
  if (!root.is_dict())
    return fail(std::string(tr(reading.lang, "ce n’est pas un fichier Glyphs : un dictionnaire est attendu",
                               "not a Glyphs file: a dictionary is expected")));
  SourceFont font;
  // A file that does not state its format is taken as format 2.
  font.format_version = static_cast<int>(root.get_int(".formatVersion").value_or(2));
  // The range the other readers and the project file hold; any other value is refused, not bent.
  if (const PlistValue* upm = root.get("unitsPerEm")) {
    const auto n = upm->as_int();
    if (!n || *n < kMinUnitsPerEm || *n > kMaxUnitsPerEm)
      return fail(fmt::format(fmt::runtime(kGlyphsFileFault.in(reading.lang)), reading.file_name,
                              fmt::format(fmt::runtime(tr(reading.lang, "unitsPerEm {} n’est pas un nombre entier de {} à {}",
                                                          "unitsPerEm {} is not a whole number from {} to {}")),
                                          upm->as_text().value_or("?"), kMinUnitsPerEm, kMaxUnitsPerEm)));
    // The narrowing cast follows the range test. Without the key, the font keeps its default.
    font.units_per_em = static_cast<uint16_t>(*n);
  }
  // Clamped to the field's range so that an oversized number becomes the nearest limit instead of
  // wrapping; the minor version below can't go under 0.
  font.version_major = static_cast<int32_t>(std::clamp<int64_t>(root.get_int("versionMajor").value_or(1), INT32_MIN, INT32_MAX));
  font.version_minor = static_cast<uint32_t>(std::clamp<int64_t>(root.get_int("versionMinor").value_or(0), 0, UINT32_MAX));
  read_names(root, font);
  read_embedding(root, font);
  read_axes(root, font);
  if (auto fault = unusable_master_number(root, font.format_version, reading)) return fail(std::move(*fault));
  read_masters(root, font);
  read_instances(root, font);
  if (auto fault = read_glyphs(root, font, reading)) return fail(std::move(*fault));
  read_kerning(root, font);
  read_features(root, font);
  if (font.format_version >= 3) {
    // Must precede keep_shared_keys, since it assigns `kept` as a whole. The keys named here are
    // read into the model or kept by other calls.
    font.kept = kept_glyphs_dict(root, {".appVersion", ".formatVersion", "axes", "classes", "featurePrefixes",
                                        "features", "familyName", "fontMaster", "glyphs", "instances", "kerningLTR",
                                        "kerning", "metrics", "properties", "unitsPerEm", "versionMajor",
                                        "versionMinor", "customParameters"});
    // Kept whole although read_names takes texts from it: the model holds one text per name, while
    // a property may have several languages.
    if (const PlistValue* props = root.get_array("properties")) font.kept.set(kept_from_glyphs(*props, "properties"));
  } else {
    read_format2_font_keys(root, font);
  }
  keep_shared_keys(font.kept, root, {"Axis Mappings", "Variable Font Origin", "Variation Font Origin", "fsType", "Axes",
                                     "license", "licenseURL", "description", "vendorID", "trademark", "note"});
  // Tells an origin the file names from one that regular_master_index chose; the index alone can't
  // show the difference.
  font.origin_stated = custom_parameter(root, "Variable Font Origin") || custom_parameter(root, "Variation Font Origin");
  // A parameter without a readable number counts as on; only 0 turns it off. Without the parameter
  // the field keeps its default.
  if (const PlistValue* v = custom_parameter(root, "Propagate Anchors"))
    font.propagate_anchors = v->as_number().value_or(1) != 0;
  return font;
}

}  // namespace

// Scale is applied first, then slant, rotation and shift. Position (10, 0), angle 90 and scale (2,
// 1) give {0, 2, -1, 0, 10, 0}. The first entry would be about 1.2e-16 without the rounding at the
// end, because the cosine of a binary pi/2 is not quite 0.
std::array<double, 6> glyphs3_component_matrix(std::array<double, 2> pos, double angle_degrees,
                                               std::array<double, 2> scale, std::array<double, 2> slant) {
  const double angle = radians(angle_degrees);
  GlyphsAffine t{1, 0, 0, 1, pos[0], pos[1]};
  GlyphsAffine r{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
  // The first slant moves x by height: at 45 degrees the point (0, 100) goes to about (100, 100).
  // The second moves y along x in the same way.
  GlyphsAffine k{1, std::tan(radians(slant[1])), std::tan(radians(slant[0])), 1, 0, 0};
  GlyphsAffine s{scale[0], 0, 0, scale[1], 0, 0};
  GlyphsAffine m = multiply(t, multiply(r, multiply(k, s)));
  // Exact zeros for the common cases, so unrotated components stay clean.
  for (auto& v : m)
    if (std::abs(v) < 1e-15) v = 0;
  return m;
}

SourceLayer read_glyphs_layer(const PlistValue& layer, int format) { return read_layer(layer, format); }

// For a tree parsed elsewhere. Its glyph entries must be parsed already, since no document is
// passed to read unread ones from, and the tree is left as it is.
Result<SourceFont> source_font_from_plist(const PlistValue& root, Lang lang) {
  return read_source_font(root, {.lang = lang});
}

Result<SourceFont> load_glyphs_source(const fs::path& path, Lang lang, const GlyphEntryVisitor& on_glyph) {
  return load_glyphs_source(path, lang, on_glyph, false);
}

Result<SourceFont> load_glyphs_source(const fs::path& path, Lang lang, const GlyphEntryVisitor& on_glyph,
                                      bool default_master_only) {
  std::error_code ec;
  // On an error this is false, so a path that does not exist goes on to parse_file, which reports
  // it.
  const bool package = fs::is_directory(path, ec);
  // Only a single file defers its glyph list; a package is parsed file by file and arrives
  // complete.
  auto root = package ? assemble_package(path, lang) : parse_file(path, lang, "glyphs");
  if (!root) return fail(root.error());
  // Kept in a local because the reading holds just a view of the name.
  const std::string file_name = path.filename().string();
  // The entries may be released because `root` belongs to this call and ends with it.
  return read_source_font(*root, {.document = &*root, .file_name = file_name, .on_glyph = &on_glyph, .release = true,
                                   .default_master_only = default_master_only, .lang = lang});
}

Result<SourceFont> load_glyphs_source(const fs::path& path, Lang lang) { return load_glyphs_source(path, lang, {}); }

// Finds the plainest master by name: the one called by the words that all names share, or
// "Regular" if they share none. For "Condensed Light", "Condensed Regular" and "Condensed Bold"
// the shared word is "Condensed"; no name equals it, but the second without "Regular" does, so the
// result is 1.
std::size_t regular_master_index(const std::vector<std::string>& masters) {
  auto words = [](const std::string& name) {
    std::vector<std::string> out;
    std::string word;
    // The added blank ends the last word, which would otherwise stay in `word`.
    for (char c : name + ' ') {
      if (!std::isspace(static_cast<unsigned char>(c))) word.push_back(c);
      else if (!word.empty()) out.push_back(std::exchange(word, {}));
    }
    return out;
  };
  auto join = [](const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
  };
  // front() below needs at least one name. The 0 returned here is no valid index, so callers with
  // an empty list must not use it as one.
  if (masters.empty()) return 0;
  std::vector<std::string> shared = words(masters.front());
  // Narrows the shared words name by name. The first round compares the first name with itself and
  // changes nothing.
  for (const auto& m : masters) {
    std::vector<std::string> kept;
    for (const auto& w : words(m))
      if (std::find(shared.begin(), shared.end(), w) != shared.end()) kept.push_back(w);
    shared = std::move(kept);
  }
  // "Light", "Regular" and "Bold" share no word, so the base is "Regular" and the loop below finds
  // index 1.
  const std::string base = shared.empty() ? "Regular" : join(shared);
  for (std::size_t i = 0; i < masters.size(); ++i)
    if (masters[i] == base) return i;
  // Runs only after the exact names have failed, so a master called just "Condensed" wins over
  // "Condensed Regular" whatever their order.
  for (std::size_t i = 0; i < masters.size(); ++i) {
    auto rest = words(masters[i]);
    std::erase(rest, std::string("Regular"));
    if (join(rest) == base) return i;
  }
  // With no match the first master is taken.
  return 0;
}

}  // namespace quillora::glyphs
