// UFO and designspace values kept beside the model, and given back on writing.
#include "core/formats/ufo/ufo_kept.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <array>
#include <map>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/common/base64.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/ufo/ascii_fold.h"
#include "core/formats/glyphs/glyphs_master_parameters.h"
#include "core/formats/glyphs/glyphs_production_names.h"
#include "core/formats/glyphs/glyphs_to_ufo.h"
#include "core/glyphdata/glyph_names.h"
#include "core/formats/ufo/ufo_convert.h"
#include "core/formats/ufo/designspace_records.h"
#include "core/model/glyph_set.h"
#include "core/model/mark_color.h"
#include "core/unicode/unicode.h"
#include "ufo/names.h"

namespace quillora {
namespace {

// The functions that keep values and those that apply them look sections up by these names. Most
// sections sit on a master, kGlifSection on a layer, and kDesignspaceSection on both the font and
// its instances. For a trip through a Glyphs file the name is appended to kCarriedKeyPrefix, so a
// renamed section no longer finds what was stored under the old name.
constexpr std::string_view kFontInfoSection = "ufo.fontinfo";
constexpr std::string_view kLibSection = "ufo.lib";
constexpr std::string_view kLayersSection = "ufo.layers";
constexpr std::string_view kImagesSection = "ufo.images";
constexpr std::string_view kDataSection = "ufo.data";
constexpr std::string_view kGroupsSection = "ufo.groups";
constexpr std::string_view kSourceSection = "ufo.source";
constexpr std::string_view kPackageSection = "ufo.package";
constexpr std::string_view kBasisSection = "ufo.basis";
constexpr std::string_view kGlifSection = "ufo.glif";
constexpr std::string_view kOrderSection = "ufo.order";
constexpr std::string_view kGlyphsInstanceParametersKey = "com.schriftgestaltung.customParameters";
constexpr std::string_view kFeatureWritersKey = "com.github.googlei18n.ufo2ft.featureWriters";
constexpr std::string_view kGlyphsHintsKey = "com.schriftgestaltung.hints";
constexpr std::string_view kDesignspaceSection = "designspace";

// Font-information keys the model reads into fields of its own: the model's
// value is written, never a kept one.
constexpr std::string_view kModelKeys[] = {
    "familyName", "styleName", "unitsPerEm", "versionMajor", "versionMinor", "ascender", "descender",
    "xHeight", "capHeight", "italicAngle", "copyright", "trademark", "openTypeNameDesigner",
    "openTypeNameDesignerURL", "openTypeNameManufacturer", "openTypeNameManufacturerURL", "openTypeNameLicense",
    "openTypeNameLicenseURL", "openTypeNameDescription", "openTypeOS2VendorID", "openTypeOS2Type", "guidelines"};

// Lib keys the model reads (or the writer always writes from the model).
constexpr std::string_view kModelLibKeys[] = {"public.glyphOrder", "public.skipExportGlyphs",
                                              "public.openTypeCategories",
                                              "com.brambleway.quillora.computedFontInfo"};
// keep_ufo_glif leaves these out of the kept "lib" because the model or a separate entry holds
// them. The component info has an entry of its own, "component_info", since its validity depends
// on the components.
constexpr std::string_view kModelGlifLibKeys[] = {kLsbKey, kRsbKey, kWidthKey, kGlyphsLsbKey, kGlyphsRsbKey,
                                                  kGlyphsWidthKey, kComponentInfoKey, kGlyphsOriginalWidthKey};
// This key is deliberately not among kModelGlifLibKeys: the file's colour text stays in the kept
// glyph lib, where settle_ufo_layers and apply_kept_glif read it back to compare it with the
// glyph's label.
constexpr std::string_view kMarkColorKey = "public.markColor";

// What a kept font-information value was derived from in the model.
enum Basis : unsigned {
  // Each name is a single bit, so that one key can depend on several model values and one mask can
  // report several changes. kAscender | kUpm, for instance, is 1 + 128 = 129.
  kAscender = 1, kDescender = 2, kLineGap = 4, kNames = 8, kWeight = 16, kItalic = 32, kVersion = 64, kUpm = 128
};

// Ties a font-information key to the model values it follows from. The kept value is passed over
// as soon as one bit of `basis` is also set in the result of changed_basis.
struct DerivedKey {
  std::string_view key;
  unsigned basis;
};

// If just the em changes, changed_basis gives 128. openTypeHheaAscender has the mask 129, and 129
// & 128 is not zero, so its kept value gives way to the computed one; styleMapFamilyName has the
// mask 8, and 8 & 128 is 0, so it stands. A key that is missing from the table depends on nothing
// and keeps its stated value through each model change.
constexpr DerivedKey kDerivedKeys[] = {
    {"openTypeHheaAscender", kAscender | kUpm},       {"openTypeOS2TypoAscender", kAscender | kUpm},
    {"openTypeOS2WinAscent", kAscender | kUpm},       {"openTypeHheaDescender", kDescender | kUpm},
    {"openTypeOS2TypoDescender", kDescender | kUpm},  {"openTypeOS2WinDescent", kDescender | kUpm},
    {"openTypeHheaLineGap", kLineGap | kUpm},         {"openTypeOS2TypoLineGap", kLineGap | kUpm},
    {"styleMapFamilyName", kNames},                   {"styleMapStyleName", kNames},
    {"postscriptFontName", kNames},                   {"postscriptFullName", kNames},
    {"openTypeNamePreferredFamilyName", kNames},      {"openTypeNamePreferredSubfamilyName", kNames},
    {"openTypeNameCompatibleFullName", kNames},       {"openTypeNameWWSFamilyName", kNames},
    {"openTypeNameWWSSubfamilyName", kNames},         {"macintoshFONDName", kNames},
    {"openTypeNameUniqueID", kNames | kVersion},      {"openTypeNameVersion", kVersion},
    {"openTypeOS2WeightClass", kWeight},              {"postscriptWeightName", kWeight},
    {"postscriptSlantAngle", kItalic},                {"openTypeHheaCaretSlopeRise", kItalic | kUpm},
    {"openTypeHheaCaretSlopeRun", kItalic | kUpm},    {"openTypeHheaCaretOffset", kItalic | kUpm},
    {"postscriptBlueValues", kUpm},                   {"postscriptOtherBlues", kUpm},
    {"postscriptFamilyBlues", kUpm},                  {"postscriptFamilyOtherBlues", kUpm},
    {"postscriptStemSnapH", kUpm},                    {"postscriptStemSnapV", kUpm},
    {"postscriptBlueShift", kUpm},                    {"postscriptBlueFuzz", kUpm},
    {"postscriptUnderlinePosition", kUpm},            {"postscriptUnderlineThickness", kUpm},
    {"openTypeOS2StrikeoutPosition", kUpm},           {"openTypeOS2StrikeoutSize", kUpm},
    {"openTypeOS2SubscriptXOffset", kUpm},            {"openTypeOS2SubscriptXSize", kUpm},
    {"openTypeOS2SubscriptYOffset", kUpm},            {"openTypeOS2SubscriptYSize", kUpm},
    {"openTypeOS2SuperscriptXOffset", kUpm},          {"openTypeOS2SuperscriptXSize", kUpm},
    {"openTypeOS2SuperscriptYOffset", kUpm},          {"openTypeOS2SuperscriptYSize", kUpm},
    {"postscriptDefaultWidthX", kUpm},                {"postscriptNominalWidthX", kUpm},
    {"openTypeVheaVertTypoAscender", kUpm},           {"openTypeVheaVertTypoDescender", kUpm},
    {"openTypeVheaVertTypoLineGap", kUpm},
};

// The font-information keys the writer works out from the model when the
// source stated none; the package names those it wrote that way, so that
// reading it back keeps none of them as stated.
constexpr std::string_view kComputedKeys[] = {
    "styleMapFamilyName",   "styleMapStyleName",        "postscriptFontName",      "openTypeOS2WeightClass",
    "openTypeOS2Selection", "openTypeHheaAscender",     "openTypeHheaDescender",   "openTypeHheaLineGap",
    "openTypeOS2TypoAscender", "openTypeOS2TypoDescender", "openTypeOS2TypoLineGap", "openTypeOS2WinAscent",
    "openTypeOS2WinDescent"};
// The same text closes kModelLibKeys and the two must stay equal. That entry keeps the list out of
// the kept lib, while apply_kept_package writes a fresh one and keep_ufo_master reads it to tell
// computed values from stated ones.
constexpr std::string_view kComputedInfoKey = "com.brambleway.quillora.computedFontInfo";

// Works through std::begin and std::end, so the fixed key tables and the vector read from a
// package's lib can both be searched with it.
template <class List>
bool listed(const List& list, std::string_view key) {
  return std::find(std::begin(list), std::end(list), key) != std::end(list);
}

// Returns 0 for a key without a model basis. The callers' test `basis_of(key) & changed` is then 0
// as well, even when changed_basis reports all bits, so such a key counts as still holding.
unsigned basis_of(std::string_view key) {
  for (const auto& d : kDerivedKeys)
    if (d.key == key) return d.basis;
  return 0;
}

// The modulo keeps the index inside the palette whatever the label number. Channels are scaled
// from 0–255 to 0–1 and written with up to four significant digits: 128 becomes 128 / 255 = 0.502.
// The alpha is a fixed 1.
std::string mark_color_text(std::uint8_t mark) {
  const auto& c = kMarkColors[mark % kMarkColors.size()];
  return fmt::format("{:.4g},{:.4g},{:.4g},1", c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
}

KeptValue kept_real(double v, std::string key) { return KeptValue::number(v, std::move(key)); }
KeptValue kept_text(std::string v, std::string key) { return KeptValue::string(std::move(v), std::move(key)); }

// Takes a null pointer so that it can wrap a find() directly. A missing entry gives an empty
// optional, which compares unequal to each number, so the basis checks treat "not stored" as
// "changed".
std::optional<double> kept_number(const KeptValue* v) { return v ? v->as_number() : std::nullopt; }

// Gives text for the String kind alone. A Bare value yields null, and the note and source-name
// entries rely on that to tell "the file had none" from an empty text. The pointer leads into the
// kept value and is good for as long as that value is.
const std::string* kept_string(const KeptValue* v) {
  return v && v->kind == KeptValue::Kind::String ? &v->text : nullptr;
}

// Stores just the attributes that are there, so a guideline with x = 0 stays distinct from one
// without x. guides_from_ufo reads the two differently, which is why the absence has to survive
// the round trip through guideline_from_kept.
KeptValue kept_guideline(const ufo::GlifGuideline& g) {
  KeptValue d = KeptValue::dict();
  if (g.x) d.items.push_back(kept_real(*g.x, "x"));
  if (g.y) d.items.push_back(kept_real(*g.y, "y"));
  if (g.angle) d.items.push_back(kept_real(*g.angle, "angle"));
  if (g.name) d.items.push_back(kept_text(*g.name, "name"));
  if (g.color) d.items.push_back(kept_text(*g.color, "color"));
  if (g.identifier) d.items.push_back(kept_text(*g.identifier, "identifier"));
  return d;
}

ufo::GlifGuideline guideline_from_kept(const KeptValue& d) {
  ufo::GlifGuideline g;
  g.x = kept_number(d.find("x"));
  g.y = kept_number(d.find("y"));
  g.angle = kept_number(d.find("angle"));
  if (auto* s = kept_string(d.find("name"))) g.name = *s;
  if (auto* s = kept_string(d.find("color"))) g.color = *s;
  if (auto* s = kept_string(d.find("identifier"))) g.identifier = *s;
  return g;
}

// The array carries the key "guidelines" itself, because the caller pushes it straight into a
// font-information or glyph section, where written_guidelines looks for it under that name.
KeptValue kept_guidelines(const std::vector<ufo::GlifGuideline>& list) {
  KeptValue a = KeptValue::array("guidelines");
  for (const auto& g : list) a.items.push_back(kept_guideline(g));
  return a;
}

std::vector<ufo::GlifGuideline> guidelines_from_kept(const KeptValue& a) {
  std::vector<ufo::GlifGuideline> out;
  for (const auto& item : a.items)
    if (item.is_dict()) out.push_back(guideline_from_kept(item));
  return out;
}

// The guidelines as the file had them (names, colours, identifiers) while the
// model's guides are still the ones read from them; the model's otherwise.
std::vector<ufo::GlifGuideline> written_guidelines(const KeptValue* section, const std::vector<Guide>& guides) {
  // The kept list is converted again with guides_from_ufo and compared as a whole. Moving one
  // guide from x = 100 to x = 120 therefore makes the entire list come from the model, and the
  // names, colours and identifiers of the other guides in that list go with it.
  if (const KeptValue* kept = section ? section->find("guidelines") : nullptr) {
    auto list = guidelines_from_kept(*kept);
    if (guides_from_ufo(list) == guides) return list;
  }
  return ufo_guidelines(guides);
}

// Position and angle are held by the model's guides and written back by ufo_guidelines. A list
// without names, colours or identifiers has nothing more to keep, so the callers store none.
bool has_guideline_details(const std::vector<ufo::GlifGuideline>& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const ufo::GlifGuideline& g) { return g.name || g.color || g.identifier; });
}

// The model values that kept font information may depend on, taken together. settle_ufo_basis
// stores such a snapshot, and changed_basis takes a new one and compares the two field by field.
struct BasisValues {
  double ascender, descender, line_gap, italic, upm, weight, version;
  std::string names;
};

// Major and minor version are packed into one number, so version 2 with minor 10 gives 2 * 65536 +
// 10 = 131082. Family and master name are joined with a line break, which keeps family "A B" with
// master "C" apart from family "A" with master "B C".
BasisValues basis_values(const Font& font, const Master& master) {
  return {master.ascender,
          master.descender,
          master.line_gap,
          master.italic_angle,
          double(font.info.upm),
          double(ufo_weight_class(master)),
          double(font.info.version_major) * 65536 + font.info.version_minor,
          font.info.family + '\n' + master.name};
}

// The bits of Basis whose model values changed since the reading.
unsigned changed_basis(const Font& font, const Master& master) {
  // Without a stored basis nothing can be shown to be unchanged, so all bits are set. Keys listed
  // in kDerivedKeys then fall back to computed values, while keys without a basis still hold.
  const KeptValue* basis = master.kept.find(kBasisSection);
  if (!basis) return ~0u;
  const BasisValues now = basis_values(font, master);
  unsigned changed = 0;
  // Compares exactly, with no tolerance: both sides come from basis_values, once at reading and
  // once now. An entry missing from the stored basis counts as a change. The key names must match
  // those settle_ufo_basis writes.
  auto number = [&](std::string_view key, double value, unsigned bit) {
    auto was = kept_number(basis->find(key));
    if (!was || *was != value) changed |= bit;
  };
  number("ascender", now.ascender, kAscender);
  number("descender", now.descender, kDescender);
  number("line_gap", now.line_gap, kLineGap);
  number("italic_angle", now.italic, kItalic);
  number("upm", now.upm, kUpm);
  number("weight", now.weight, kWeight);
  number("version", now.version, kVersion);
  const std::string* names = kept_string(basis->find("names"));
  if (!names || *names != now.names) changed |= kNames;
  return changed;
}

// The components as the model read them, in one text: the glyph file's
// component info is written back as read while this still holds.
std::string components_basis(const std::vector<Component>& components) {
  // One line per component, with the base name, the six transform numbers and the alignment flag.
  // Adding, removing or reordering components changes the text just as an edited offset does, and
  // so does a flip of `aligned`. That is why settle_ufo_components renews this text after the
  // alignment is settled.
  std::string out;
  for (const Component& c : components) {
    const Affine& t = c.xform;
    out += fmt::format("{} {} {} {} {} {} {} {}\n", c.base, t.xx, t.xy, t.yx, t.yy, t.dx, t.dy, c.aligned ? 1 : 0);
  }
  return out;
}

bool has_quadratic_contour(const std::vector<ufo::GlifContour>& contours) {
  return std::any_of(contours.begin(), contours.end(), quadratic_glif_contour);
}

// Quadratic contours as the file drew them, in a glyph file of their own: the
// model holds them as cubic ones, so they are written back as read while the
// model's contours are still those they gave.
std::string outline_text(const std::string& name, const std::vector<ufo::GlifContour>& contours) {
  // The contours are wrapped in a whole glyph so that the ordinary glyph writer and reader can
  // carry them. The name is just a wrapper too, with "_" where there is none, since kept_outline
  // takes nothing but the contours back. If writing fails, the result is an empty text.
  ufo::Glif g;
  g.name = name.empty() ? std::string("_") : name;
  g.contours = contours;
  auto text = ufo::write_glif(g, Lang::Fr);
  return text ? *text : std::string();
}

// The kept contours under `key` when the model's are still the ones read from them.
std::optional<std::vector<ufo::GlifContour>> kept_outline(const KeptValue* section, std::string_view key,
                                                          const std::vector<Contour>& now) {
  // The stored text is parsed and sent through layer_from_glif, the conversion used at reading,
  // and the result must equal `now` exactly. Moving a single node thus discards the kept outline
  // for the whole layer, and the caller goes on with the model's own contours.
  const KeptValue* text = section ? section->find(key) : nullptr;
  if (!text || text->kind != KeptValue::Kind::String) return std::nullopt;
  auto glif = ufo::read_glif(text->text, Lang::Fr);
  if (!glif || layer_from_glif(*glif).contours != now) return std::nullopt;
  return std::move(glif->contours);
}

KeptValue code_point_list(const std::vector<std::uint32_t>& code_points, std::string key) {
  KeptValue out = KeptValue::array(std::move(key));
  for (std::uint32_t u : code_points) out.items.push_back(KeptValue::number(std::int64_t(u)));
  return out;
}

// All or nothing: one item that is no integer, or lies outside 0 to 0x10FFFF, rejects the list. A
// list with entries silently dropped could otherwise pass for the basis or the code points of
// another glyph.
std::optional<std::vector<std::uint32_t>> code_points_from_kept(const KeptValue* list) {
  if (!list || list->kind != KeptValue::Kind::Array) return std::nullopt;
  std::vector<std::uint32_t> out;
  for (const KeptValue& item : list->items) {
    if (item.kind != KeptValue::Kind::Integer || item.integer < 0 || item.integer > 0x10FFFF) return std::nullopt;
    out.push_back(std::uint32_t(item.integer));
  }
  return out;
}

// A stable fingerprint of kerning groups (FNV-1a over names and members), so
// that a master's own groups name the font's groups they were read beside
// without holding a second copy of them.
std::string groups_fingerprint(const OrderedMap<std::vector<std::string>>& groups) {
  // Groups and members are hashed in the order they stand, so reordering them changes the result
  // as well. The arithmetic is unsigned and wraps at 64 bits by design.
  std::uint64_t h = 14695981039346656037ull;
  auto add = [&h](std::string_view text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xFF) * 1099511628211ull;  // a separator no UTF-8 text holds
  };
  for (const auto& [name, members] : groups) {
    add(name);
    for (const auto& m : members) add(m);
    // Ends a group. Without this mark, group A with member B followed by an empty group C would
    // feed the same bytes as group A with the members B and C.
    h = (h ^ 0xFE) * 1099511628211ull;
  }
  return fmt::format("{:016x}", h);
}

// Files of a package folder (images, data) by name, their bytes in Base64.
KeptValue kept_files(const std::map<std::string, std::string, std::less<>>& files) {
  // The file name becomes the entry's key and the content its text. files_from_kept relies on that
  // layout to undo it.
  KeptValue out = KeptValue::dict();
  for (const auto& [name, bytes] : files) {
    KeptValue data;
    data.kind = KeptValue::Kind::Data;
    data.key = name;
    data.text = base64_encode(std::string_view(bytes));
    out.items.push_back(std::move(data));
  }
  return out;
}

void files_from_kept(const KeptValue* section, std::map<std::string, std::string, std::less<>>& files) {
  if (!section) return;
  for (const KeptValue& file : section->items) {
    // A file the package already has under this name wins over the kept one. Content that does not
    // decode as Base64 is left out, and the remaining files are still restored.
    if (files.count(file.key)) continue;
    auto bytes = base64_decode(file.text);
    if (bytes) files.emplace(file.key, std::string(bytes->begin(), bytes->end()));
  }
}

// The readers and writers below are asked only whether they succeed: their
// messages are never shown, so any language serves.
std::string glif_text(const ufo::Glif& glif) {
  // A glyph that cannot be written gives an empty text, not an error. Its entry stays in the kept
  // layer, and apply_kept_package passes over an entry it cannot read back as a glyph.
  auto text = ufo::write_glif(glif, Lang::Fr);
  return text ? *text : std::string();
}

}  // namespace

// Mirrors a property-list value as a KeptValue, recursively. A dictionary passes each entry's key
// down to the child, whereas array items get none. Binary data is taken over as its Base64 text
// and dates as their text, so neither is decoded on the way in or out.
KeptValue kept_from_plist(const ufo::PlistValue& value, std::string key) {
  KeptValue out;
  out.key = std::move(key);
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The branches are chosen at compile time because each one uses members that the other
        // alternatives lack. The last else takes whatever type is not tested above it and reads
        // `entries`, so a new alternative in the variant needs its own branch before it.
        if constexpr (std::is_same_v<T, std::string>) {
          out.kind = KeptValue::Kind::String;
          out.text = v;
        } else if constexpr (std::is_same_v<T, int64_t>) {
          out.kind = KeptValue::Kind::Integer;
          out.integer = v;
        } else if constexpr (std::is_same_v<T, double>) {
          out.kind = KeptValue::Kind::Real;
          out.real = v;
        } else if constexpr (std::is_same_v<T, bool>) {
          out.kind = KeptValue::Kind::Boolean;
          out.boolean = v;
        } else if constexpr (std::is_same_v<T, ufo::PlistData>) {
          out.kind = KeptValue::Kind::Data;
          out.text = v.base64;
        } else if constexpr (std::is_same_v<T, ufo::PlistDate>) {
          out.kind = KeptValue::Kind::Date;
          out.text = v.text;
        } else if constexpr (std::is_same_v<T, ufo::PlistArray>) {
          out.kind = KeptValue::Kind::Array;
          for (const auto& item : v) out.items.push_back(kept_from_plist(item));
        } else {
          out.kind = KeptValue::Kind::Dict;
          for (const auto& e : v.entries) out.items.push_back(kept_from_plist(e.value, e.key));
        }
      },
      value.v);
  return out;
}

// The reverse of kept_from_plist. A property list has no bare tokens, so Bare becomes a plain
// string here and does not come back as Bare. The value's own key is dropped, except for entries
// of a dictionary, where the loop hands it over.
ufo::PlistValue plist_from_kept(const KeptValue& value) {
  switch (value.kind) {
    case KeptValue::Kind::String:
    case KeptValue::Kind::Bare: return ufo::PlistValue(value.text);
    case KeptValue::Kind::Integer: return ufo::PlistValue(value.integer);
    case KeptValue::Kind::Real: return ufo::PlistValue(value.real);
    case KeptValue::Kind::Boolean: return ufo::PlistValue(value.boolean);
    case KeptValue::Kind::Data: return ufo::PlistValue(ufo::PlistData{value.text});
    case KeptValue::Kind::Date: return ufo::PlistValue(ufo::PlistDate{value.text});
    case KeptValue::Kind::Array: {
      ufo::PlistArray a;
      for (const auto& item : value.items) a.push_back(plist_from_kept(item));
      return ufo::PlistValue(std::move(a));
    }
    case KeptValue::Kind::Dict: {
      ufo::PlistDict d;
      for (const auto& e : value.items) d.entries.push_back({e.key, plist_from_kept(e)});
      return ufo::PlistValue(std::move(d));
    }
  }
  return {};
}

// A guideline with x alone becomes a vertical guide at 90 degrees and one with y alone a
// horizontal guide at 0; the file's angle counts only where both coordinates are given. One with
// neither is skipped, so the result can be shorter than the input and positions in the two lists
// need not match.
std::vector<Guide> guides_from_ufo(const std::vector<ufo::GlifGuideline>& guidelines) {
  std::vector<Guide> out;
  for (const auto& g : guidelines) {
    Guide guide;
    if (g.x && g.y) {
      guide.x = *g.x, guide.y = *g.y, guide.angle = g.angle.value_or(0);
    } else if (g.x) {
      guide.x = *g.x, guide.angle = 90;
    } else if (g.y) {
      guide.y = *g.y, guide.angle = 0;
    } else {
      continue;
    }
    out.push_back(guide);
  }
  return out;
}

std::vector<ufo::GlifGuideline> ufo_guidelines(const std::vector<Guide>& guides) {
  std::vector<ufo::GlifGuideline> out;
  for (const auto& g : guides) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.angle)) continue;
    // Brings the angle into the range 0 up to 360 before the tests below. fmod keeps the sign, so
    // -90 stays -90 and needs the added 360 to become 270.
    double angle = std::fmod(g.angle, 360.0);
    if (angle < 0) angle += 360;
    ufo::GlifGuideline u;
    // Uses the shortest form that reads back with the same position. A horizontal guide at y = 200
    // with x = 0 is written with y alone; with x = 50 it needs x, y and angle, because
    // guides_from_ufo would otherwise return it with x = 0. Vertical guides are handled likewise
    // with the axes swapped.
    if (angle == 0 || angle == 180) {
      u.y = g.y;
      if (g.x != 0) u.x = g.x, u.angle = angle;
    } else if (angle == 90 || angle == 270) {
      u.x = g.x;
      if (g.y != 0) u.y = g.y, u.angle = angle;
    } else {
      u.x = g.x, u.y = g.y, u.angle = angle;
    }
    out.push_back(u);
  }
  return out;
}

std::optional<std::uint8_t> mark_from_ufo_color(std::string_view color) {
  double rgba[4] = {0, 0, 0, 1};
  // strtod reads up to a terminating zero, which a string_view does not promise, hence the copy.
  std::string text(color);
  const char* p = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    // Four numbers separated by commas are required: "1,0,0,1" gives red 255, green 0 and blue 0
    // for the palette lookup, while "1,0,0" fails at the missing comma after the third number.
    // strtod skips spaces before a number, so "1, 0, 0, 1" is accepted too.
    rgba[i] = std::strtod(p, &end);
    if (end == p) return std::nullopt;
    p = end;
    if (i < 3) {
      if (*p != ',') return std::nullopt;
      ++p;
    }
  }
  // A fully transparent colour counts as no mark. For any other alpha the value is ignored and the
  // nearest palette colour is taken.
  if (rgba[3] <= 0) return std::nullopt;
  return nearest_mark(rgba[0] * 255, rgba[1] * 255, rgba[2] * 255);
}

// Splits what a package holds beyond the model into sections on the master. With `package_files`
// false, images, data files and the glyphs of further layers are not stored, though the layers'
// names, colours and libs still are.
void keep_ufo_master(Master& master, const ufo::UfoFont& ufo, const std::set<std::string, std::less<>>& used_layers,
                     bool package_files) {
  ufo::FontInfo info = ufo.info;
  auto plist = ufo::fontinfo_to_plist(info, Lang::Fr);
  if (!plist) {
    // Guidelines that the format's rules refuse would make the whole conversion fail. The second
    // attempt works on the local copy without them, so that the other font information is still
    // kept.
    info.guidelines.reset();
    plist = ufo::fontinfo_to_plist(info, Lang::Fr);
  }
  if (plist) {
    // A package written by this program lists the keys it worked out by itself. They are not kept
    // as stated, so that they follow the model again at the next writing instead of freezing at
    // the value of the last one.
    const auto computed = ufo::lib_string_list(ufo.lib, kComputedInfoKey).value_or(std::vector<std::string>{});
    KeptValue section = KeptValue::dict();
    for (const auto& e : plist->entries)
      if (!listed(kModelKeys, e.key) && !listed(computed, e.key))
        section.items.push_back(kept_from_plist(e.value, e.key));
    // kModelKeys holds "guidelines", so the loop above has passed over them. They come back here
    // in the form written_guidelines reads, taken from the original information and thus even when
    // the retry had to drop them.
    if (ufo.info.guidelines && has_guideline_details(*ufo.info.guidelines))
      section.items.push_back(kept_guidelines(*ufo.info.guidelines));
    master.kept.set(std::string(kFontInfoSection), std::move(section));
  }
  KeptValue lib = KeptValue::dict();
  for (const auto& e : ufo.lib.entries)
    if (!listed(kModelLibKeys, e.key)) lib.items.push_back(kept_from_plist(e.value, e.key));
  master.kept.set(std::string(kLibSection), std::move(lib));

  KeptValue layers = KeptValue::dict();
  // Starts at 1 because read_ufo_glyphs takes the glyphs of the first layer into the model. Layers
  // named in `used_layers` are passed over as well, so they are not written a second time from
  // here.
  for (std::size_t i = 1; i < ufo.layers.size(); ++i) {
    const ufo::UfoLayer& layer = ufo.layers[i];
    if (used_layers.count(layer.name)) continue;
    // The layer's name is the entry's key; apply_kept_package takes the name from there when it
    // rebuilds the layer.
    KeptValue entry = KeptValue::dict(layer.name);
    if (layer.color) entry.items.push_back(kept_text(*layer.color, "color"));
    if (!layer.lib.empty()) entry.items.push_back(kept_from_plist(ufo::PlistValue(layer.lib), "lib"));
    KeptValue glyphs = KeptValue::dict("glyphs");
    if (package_files)
      for (const auto& [name, glif] : layer.glyphs) glyphs.items.push_back(kept_text(glif_text(glif), name));
    entry.items.push_back(std::move(glyphs));
    layers.items.push_back(std::move(entry));
  }
  master.kept.set(std::string(kLayersSection), std::move(layers));

  if (package_files) {
    master.kept.set(std::string(kImagesSection), kept_files(ufo.images));
    master.kept.set(std::string(kDataSection), kept_files(ufo.data));
  }

  // Records how the first layer differed from a plain default layer: a name other than the
  // standard one, and its lib. apply_kept_package puts these back on the first layer it writes.
  KeptValue package = KeptValue::dict();
  if (!ufo.layers.empty() && ufo.layers.front().name != ufo::kDefaultLayerName) {
    package.items.push_back(kept_text(ufo.layers.front().name, "default_layer"));
    if (ufo.layers.front().color) package.items.push_back(kept_text(*ufo.layers.front().color, "default_layer_color"));
  }
  if (!ufo.layers.empty() && !ufo.layers.front().lib.empty())
    package.items.push_back(kept_from_plist(ufo::PlistValue(ufo.layers.front().lib), "default_layer_lib"));
  master.kept.set(std::string(kPackageSection), std::move(package));
}

// Must run once the reading has put its final values into the model, since each later comparison
// is made against this snapshot. Anything the reader still changed afterwards, such as the em or
// the family name, would look like a designer's edit and invalidate the kept keys that depend on
// it.
void settle_ufo_basis(Font& font) {
  for (Master& m : font.masters) {
    // Masters that have no kept font information have nothing for a basis to guard.
    if (!m.kept.find(kFontInfoSection)) continue;
    const BasisValues b = basis_values(font, m);
    KeptValue basis = KeptValue::dict();
    basis.items.push_back(kept_real(b.ascender, "ascender"));
    basis.items.push_back(kept_real(b.descender, "descender"));
    basis.items.push_back(kept_real(b.line_gap, "line_gap"));
    basis.items.push_back(kept_real(b.italic, "italic_angle"));
    basis.items.push_back(kept_real(b.upm, "upm"));
    basis.items.push_back(kept_real(b.weight, "weight"));
    basis.items.push_back(kept_real(b.version, "version"));
    basis.items.push_back(kept_text(b.names, "names"));
    m.kept.set(std::string(kBasisSection), std::move(basis));
  }
}

// The section has three independent parts: the keys the package left out ("absent"), the names and
// file name together with their "basis", and the copy flags. Just the second part is bound to the
// current names; the others are read directly from the section and outlive a rename.
void keep_ufo_source(Master& master, const ufo::UfoFont& ufo, const ufo::DsSource* source, std::string_view family) {
  // Only what differs from what the writer makes of the names is kept.
  KeptValue section = KeptValue::dict();
  // The model's keys the package left out, written back left out while the
  // model still holds the value the reading gave in their place.
  const ufo::FontInfo& i = ufo.info;
  // These are the keys that drop_defaulted_keys knows a default for. A key added here without a
  // branch there would be recorded as absent but still be written.
  const std::pair<const char*, bool> stated[] = {
      {"versionMajor", bool(i.versionMajor)},   {"versionMinor", bool(i.versionMinor)},
      {"italicAngle", bool(i.italicAngle)},     {"openTypeOS2VendorID", bool(i.openTypeOS2VendorID)},
      {"unitsPerEm", bool(i.unitsPerEm)},       {"ascender", bool(i.ascender)},
      {"descender", bool(i.descender)},         {"xHeight", bool(i.xHeight)},
      {"capHeight", bool(i.capHeight)}};
  KeptValue absent = KeptValue::array("absent");
  for (const auto& [key, there] : stated)
    if (!there) absent.items.push_back(kept_text(key, {}));
  section.set_unless_empty("absent", std::move(absent));
  const std::string family_text(family);
  // Compares optionals, so a package without a family name also counts as named otherwise, just
  // like one with a different name.
  bool named_otherwise = i.familyName != std::optional<std::string>(family_text) ||
                         i.styleName != std::optional<std::string>(master.name);
  if (source) {
    const std::string file = ufo_file_stem(family) + "-" + ufo_file_stem(master.name) + ".ufo";
    const std::optional<std::string> written[] = {family_text + " " + master.name, family_text, master.name};
    const std::optional<std::string>* read[] = {&source->name, &source->familyname, &source->stylename};
    // The expected name has no folder part, so a source such as "masters/…" differs from it and
    // has its path kept, even when all the names agree.
    named_otherwise = named_otherwise || source->filename != file;
    for (int k = 0; k < 3; ++k) named_otherwise = named_otherwise || *read[k] != written[k];
  }
  if (named_otherwise) {
    // source_while_named looks for this entry. A section without it still serves the absent keys
    // and copy flags, but no names are taken from it.
    section.items.push_back(kept_text(family_text + '\n' + master.name, "basis"));
    if (i.familyName) section.items.push_back(kept_text(*i.familyName, "familyName"));
    if (i.styleName) section.items.push_back(kept_text(*i.styleName, "styleName"));
    if (source) {
      section.items.push_back(kept_text(source->filename, "file"));
      const std::pair<const char*, const std::optional<std::string>*> texts[] = {
          {"name", &source->name}, {"familyname", &source->familyname}, {"stylename", &source->stylename}};
      // An attribute the document lacks is stored as an empty Bare value. apply_kept_source can
      // then tell "the document gave none", which clears the field, from an entry that was not
      // stored, which leaves the field alone.
      for (const auto& [key, value] : texts)
        section.items.push_back(*value ? kept_text(**value, key) : KeptValue::bare("", key));
    }
  }
  // The parts a build copies from this source, whatever its names.
  if (source) {
    KeptValue copied = KeptValue::array("copy");
    const std::pair<const char*, bool> parts[] = {{"lib", source->copy_lib},
                                                  {"groups", source->copy_groups},
                                                  {"features", source->copy_features},
                                                  {"info", source->copy_info}};
    for (const auto& [part, on] : parts)
      if (on) copied.items.push_back(kept_text(part, {}));
    section.set_unless_empty("copy", std::move(copied));
  }
  master.kept.set(std::string(kSourceSection), std::move(section));
}

namespace {

// The master's kept source section while the family and master names are still those read.
const KeptValue* source_while_named(const Font& font, const Master& master) {
  // Gives null when there is no section, when no names were kept, and when the family or master
  // has been renamed since. Renaming family "Foo" to "Bar" thus switches off the kept file name
  // and the kept names of all its masters at once.
  const KeptValue* section = master.kept.find(kSourceSection);
  const std::string* basis = section ? kept_string(section->find("basis")) : nullptr;
  return basis && *basis == font.info.family + '\n' + master.name ? section : nullptr;
}

// Leaves out the keys of `absent` whose written value is the one reading
// gives when the key is missing, so the package reads back the same.
void drop_defaulted_keys(ufo::FontInfo& info, const KeptValue& absent) {
  // With an em of 1000 the defaults are 800, -200, 500 and 700 for ascender, descender, x-height
  // and cap height. An ascender of 800 is then left out again, whereas one edited to 750 differs
  // from the default and is written.
  const double upm = info.unitsPerEm.value_or(1000);
  // Resets the field on an exact match and otherwise leaves it alone, so an edited value is not
  // lost just because the key was absent when read.
  auto drop = [&](auto& field, auto value) {
    if (field && *field == value) field.reset();
  };
  for (const KeptValue& item : absent.items) {
    const std::string* key = kept_string(&item);
    if (!key) continue;
    if (*key == "versionMajor") drop(info.versionMajor, int64_t{1});
    else if (*key == "versionMinor") drop(info.versionMinor, int64_t{0});
    else if (*key == "italicAngle") drop(info.italicAngle, 0.0);
    else if (*key == "openTypeOS2VendorID") drop(info.openTypeOS2VendorID, std::string("NONE"));
    else if (*key == "ascender") drop(info.ascender, 0.8 * upm);
    else if (*key == "descender") drop(info.descender, -0.2 * upm);
    else if (*key == "xHeight") drop(info.xHeight, 0.5 * upm);
    else if (*key == "capHeight") drop(info.capHeight, 0.7 * upm);
  }
  // Last: the defaults above are taken from the size the reading assumed.
  for (const KeptValue& item : absent.items)
    if (const std::string* key = kept_string(&item); key && *key == "unitsPerEm") drop(info.unitsPerEm, 1000.0);
}

}  // namespace

// Expects `info` to hold the model's values already, because a key is removed by comparing its
// value with the default. It reads the section directly, so the absent keys stay left out after a
// rename too.
void leave_out_absent_fontinfo(ufo::FontInfo& info, const Master& master) {
  if (const KeptValue* source = master.kept.find(kSourceSection))
    if (const KeptValue* absent = source->find("absent")) drop_defaulted_keys(info, *absent);
}

// Returns nothing once the family or master has been renamed, so that a file name made from the
// old names is not used for the new ones.
std::optional<std::string> kept_source_file(const Font& font, const Master& master) {
  const KeptValue* section = source_while_named(font, master);
  const std::string* file = section ? kept_string(section->find("file")) : nullptr;
  if (!file) return std::nullopt;
  return *file;
}

// The copy flags come first and do not depend on the names; they are switched on where listed and
// not switched off otherwise. The name attributes follow, under the condition that family and
// master are still called as they were when read.
void apply_kept_source(ufo::DsSource& source, const Font& font, const Master& master) {
  if (const KeptValue* all = master.kept.find(kSourceSection))
    if (const KeptValue* copied = all->find("copy"))
      for (const KeptValue& part : copied->items) {
        const std::string* name = kept_string(&part);
        if (!name) continue;
        if (*name == "lib") source.copy_lib = true;
        else if (*name == "groups") source.copy_groups = true;
        else if (*name == "features") source.copy_features = true;
        else if (*name == "info") source.copy_info = true;
      }
  const KeptValue* section = source_while_named(font, master);
  if (!section) return;
  const std::pair<const char*, std::optional<std::string>*> texts[] = {
      {"name", &source.name}, {"familyname", &source.familyname}, {"stylename", &source.stylename}};
  for (const auto& [key, value] : texts) {
    // Three cases: no entry leaves what the writer made, a string replaces it, and any other kind,
    // here the empty Bare value, clears the attribute.
    const KeptValue* v = section->find(key);
    if (!v) continue;
    if (const std::string* text = kept_string(v)) *value = *text;
    else *value = std::nullopt;  // the document gave none
  }
}

// Expects font.groups in its final state for the reading, both for the comparison and for the
// fingerprint. When the master's groups equal the font's, an older section is erased as well, so
// that no outdated groups come back.
void keep_ufo_master_groups(Master& master, const ufo::UfoGroups& own, const Font& font) {
  if (own == font.groups) {
    master.kept.erase(kGroupsSection);
    return;
  }
  KeptValue section = KeptValue::dict();
  KeptValue groups = KeptValue::dict("own");
  for (const auto& [name, members] : own) {
    KeptValue list = KeptValue::array(name);
    for (const auto& m : members) list.items.push_back(kept_text(m, {}));
    groups.items.push_back(std::move(list));
  }
  section.items.push_back(std::move(groups));
  // The basis is the fingerprint of the font's groups, not of the master's own. Once a designer
  // edits the font's groups, the master's kept ones no longer apply, since they would hide that
  // edit.
  section.items.push_back(kept_text(groups_fingerprint(font.groups), "basis"));
  master.kept.set(std::string(kGroupsSection), std::move(section));
}

// An empty result covers two cases: the master's groups never differed, or the font's groups have
// changed since. A master that really had no groups gives an empty map instead, so the two must
// not be confused.
std::optional<OrderedMap<std::vector<std::string>>> kept_master_groups(const Font& font, const Master& master) {
  const KeptValue* section = master.kept.find(kGroupsSection);
  const KeptValue* own = section ? section->find("own") : nullptr;
  const std::string* basis = section ? kept_string(section->find("basis")) : nullptr;
  if (!own || !basis || *basis != groups_fingerprint(font.groups)) return std::nullopt;
  OrderedMap<std::vector<std::string>> out;
  for (const KeptValue& group : own->items) {
    std::vector<std::string> members;
    for (const KeptValue& m : group.items)
      if (const std::string* name = kept_string(&m)) members.push_back(*name);
    out.insert_or_assign(group.key, std::move(members));
  }
  return out;
}

namespace {

// The names of the font's glyphs in order, one a line: the basis of a kept glyph order.
std::string glyph_order_basis(const Font& font) {
  // Adding, removing, renaming or reordering a glyph changes this text, and with it the kept order
  // of each master stops applying.
  std::string out;
  for (const auto& handle : font.glyphs) {
    out += handle->name;
    out += '\n';
  }
  return out;
}

}  // namespace

// Needs the glyphs and their layers for this master to be read already, because it predicts the
// order the writer would produce. Without a public.glyphOrder in the package nothing is stored.
void keep_ufo_glyph_order(Master& master, const ufo::UfoFont& ufo, const Font& font) {
  const ufo::PlistValue* own = ufo.lib.find("public.glyphOrder");
  if (!own) return;
  // What the writer gives the master: the glyphs it holds, in the font's order.
  ufo::PlistArray written;
  std::set<std::string, std::less<>> seen;
  // `seen` lets a name count once, at its first place, and glyphs without a layer for this master
  // are left out.
  for (const auto& handle : font.glyphs)
    if (handle->layers.count(master.id) && seen.insert(handle->name).second) written.emplace_back(handle->name);
  // Compares whole property-list values, so an order that names glyphs the font lacks, or that is
  // not even a list of strings, also counts as different and is kept as it was.
  if (*own == ufo::PlistValue(std::move(written))) return;
  KeptValue section = KeptValue::dict();
  section.items.push_back(kept_from_plist(*own, "order"));
  section.items.push_back(kept_text(glyph_order_basis(font), "basis"));
  master.kept.set(std::string(kOrderSection), std::move(section));
}

// Valid while the font's glyph names and their sequence are exactly those of the reading. After
// adding one glyph the caller gets nothing, since the kept order would not mention it.
std::optional<ufo::PlistValue> kept_glyph_order(const Font& font, const Master& master) {
  const KeptValue* section = master.kept.find(kOrderSection);
  const std::string* basis = section ? kept_string(section->find("basis")) : nullptr;
  const KeptValue* order = section ? section->find("order") : nullptr;
  if (!basis || !order || *basis != glyph_order_basis(font)) return std::nullopt;
  return plist_from_kept(*order);
}

// Run this after the masters are read: the glyph's label comes from the first master that gives a
// colour, so an earlier call could compare with a label that is not settled. Keys are gathered
// first, and edit_glyph is called only for glyphs where a layer differs.
void settle_ufo_layers(Font& font) {
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = *font.glyphs[i];
    std::vector<std::string> differing;
    for (const auto& [key, layer] : g.layers) {
      const KeptValue* section = layer.kept.find(kGlifSection);
      const KeptValue* lib = section ? section->find("lib") : nullptr;
      const std::string* color = lib ? kept_string(lib->find(kMarkColorKey)) : nullptr;
      const std::optional<std::uint8_t> own = color ? mark_from_ufo_color(*color) : std::nullopt;
      // Both sides are palette labels, so two colour texts that map to the same label count as
      // equal. With label 3 and a master without a colour, `own` is empty, the layer differs, and
      // it gets a "mark_basis" of 3. An unlabelled glyph is recorded as -1.
      if (own != g.mark) differing.push_back(key);
    }
    if (differing.empty()) continue;
    Glyph& e = edit_glyph(font, i);
    for (const std::string& key : differing)
      e.layers[key].kept.set_entry(kGlifSection, KeptValue::number(std::int64_t(e.mark ? int(*e.mark) : -1), "mark_basis"));
  }
}

// Called while the layer holds exactly what layer_from_glif made of `glif`, before any edit.
// Values the model shares between masters, the code points and the note, are stored only where
// this master differs, each next to the shared value it was read beside. Writing then uses the
// master's own value while that shared value is unchanged.
void keep_ufo_glif(Layer& layer, const ufo::Glif& glif, const ufo::Glif* background, const Glyph& glyph) {
  KeptValue section = KeptValue::dict();
  // Code points of this master's glyph where they differ from the glyph's
  // (those of the first master that has it), with the glyph's as their basis.
  if (glif.unicodes != glyph.unicodes) {
    section.items.push_back(code_point_list(glif.unicodes, "unicodes"));
    section.items.push_back(code_point_list(glyph.unicodes, "unicodes_basis"));
  }
  // This master's note where it differs from the glyph's (the note of the
  // first master that has the glyph), with the glyph's as its basis; a bare
  // empty value stands for a glyph file without a note.
  if (glif.note.value_or("") != glyph.note) {
    section.items.push_back(glif.note ? kept_text(*glif.note, "note") : KeptValue::bare("", "note"));
    section.items.push_back(kept_text(glyph.note, "note_basis"));
  }
  // The component info as read, with the components as its basis;
  // settle_ufo_components drops it where the writer makes the same of the
  // components as they stand once the reading has settled their alignment.
  if (!glif.components.empty()) {
    // The basis is stored even when the file had no component info. Basis without info means
    // "there was none", and apply_kept_glif then removes the info the writer made.
    section.items.push_back(kept_text(components_basis(layer.components), "components"));
    if (const ufo::PlistValue* info = glif.lib.find(kComponentInfoKey))
      section.items.push_back(kept_from_plist(*info, "component_info"));
  }
  if (has_quadratic_contour(glif.contours)) section.items.push_back(kept_text(outline_text(glif.name, glif.contours), "outline"));
  if (background && has_quadratic_contour(background->contours))
    section.items.push_back(kept_text(outline_text(glif.name, background->contours), "background_outline"));
  // The mark colour passes this filter and is kept with the other entries, because
  // settle_ufo_layers needs it to see whether this master's colour agrees with the glyph's label.
  KeptValue lib = KeptValue::dict("lib");
  for (const auto& e : glif.lib.entries)
    if (!listed(kModelGlifLibKeys, e.key)) lib.items.push_back(kept_from_plist(e.value, e.key));
  if (!lib.items.empty()) section.items.push_back(std::move(lib));
  if (glif.height != 0) section.items.push_back(kept_real(glif.height, "height"));
  if (glif.image) {
    KeptValue image = KeptValue::dict("image");
    const ufo::GlifImage& i = *glif.image;
    image.items.push_back(kept_text(i.fileName, "fileName"));
    const double t[] = {i.xScale, i.xyScale, i.yxScale, i.yScale, i.xOffset, i.yOffset};
    const char* names[] = {"xScale", "xyScale", "yxScale", "yScale", "xOffset", "yOffset"};
    // The numbers and the names run in parallel, so a change to the order of one array needs the
    // same change in the other.
    for (int k = 0; k < 6; ++k) image.items.push_back(kept_real(t[k], names[k]));
    if (i.color) image.items.push_back(kept_text(*i.color, "color"));
    section.items.push_back(std::move(image));
  }
  if (has_guideline_details(glif.guidelines)) section.items.push_back(kept_guidelines(glif.guidelines));
  const bool anchor_details = std::any_of(glif.anchors.begin(), glif.anchors.end(),
                                          [](const ufo::GlifAnchor& a) { return a.color || a.identifier; });
  // If one anchor has a colour or identifier, all anchors of the glyph are stored. Name and
  // position go along because apply_kept_glif uses them to find the anchor each detail belongs to.
  if (anchor_details) {
    KeptValue anchors = KeptValue::array("anchors");
    for (const auto& a : glif.anchors) {
      KeptValue d = KeptValue::dict();
      d.items.push_back(kept_text(a.name.value_or(""), "name"));
      d.items.push_back(kept_real(a.x, "x"));
      d.items.push_back(kept_real(a.y, "y"));
      if (a.color) d.items.push_back(kept_text(*a.color, "color"));
      if (a.identifier) d.items.push_back(kept_text(*a.identifier, "identifier"));
      anchors.items.push_back(std::move(d));
    }
    section.items.push_back(std::move(anchors));
  }
  // The background glyph beyond its contours (which the model holds): its
  // anchors, components, width, guidelines, lib.
  if (background && (!background->anchors.empty() || !background->components.empty() ||
                     !background->guidelines.empty() || !background->lib.empty() || background->image ||
                     background->width != glif_original_width(glif).value_or(glif.width) ||
                     background->height != 0)) {
    // The contours are removed from a copy because the model's background holds them and the
    // designer may edit them there. kept_background_glif joins the two parts again.
    ufo::Glif rest = *background;
    rest.contours.clear();
    section.items.push_back(kept_text(glif_text(rest), "background"));
  }
  layer.kept.set(std::string(kGlifSection), std::move(section));
}

namespace {

// Writes the note and its basis as single entries, so the other values of the section stay. They
// belong together: layer_own_note returns nothing if the basis is missing.
void set_layer_own_note(Layer& layer, const Glyph& glyph, const std::optional<std::string>& note) {
  layer.kept.set_entry(kGlifSection, note ? kept_text(*note, "note") : KeptValue::bare("", "note"));
  layer.kept.set_entry(kGlifSection, kept_text(glyph.note, "note_basis"));
}

}  // namespace

// The outer optional tells whether this layer has a note of its own that still applies, the inner
// one whether that note exists. An empty outer value means the glyph's note counts; a filled outer
// one around an empty inner one means this master's file had no note. Editing the glyph's note
// ends both cases.
std::optional<std::optional<std::string>> layer_own_note(const Glyph& glyph, const Layer& layer) {
  const KeptValue* section = layer.kept.find(kGlifSection);
  const std::string* basis = section ? kept_string(section->find("note_basis")) : nullptr;
  const KeptValue* note = section ? section->find("note") : nullptr;
  if (!basis || *basis != glyph.note || !note) return std::nullopt;
  if (note->kind == KeptValue::Kind::String) return std::optional<std::string>(note->text);
  return std::optional<std::string>();
}

namespace {

// A value read back from the Glyphs syntax with the kinds it was written
// with: the syntax writes numbers as bare tokens and quotes every string that
// would read as one, so a bare token that reads whole as a number is that
// number and any other is a string.
KeptValue typed_from_glyphs(KeptValue v) {
  // "12" becomes an integer and "1.5" a real. "1-2" passes the character test, but neither strtoll
  // nor strtod reads it to the end, so it becomes a string. "inf" and "nan" would parse as reals,
  // and the finiteness test turns them into strings too.
  if (v.kind == KeptValue::Kind::Bare) {
    const std::string& t = v.text;
    char* end = nullptr;
    const bool whole = !t.empty() && t.find_first_not_of("-0123456789") == std::string::npos;
    if (whole) {
      const long long n = std::strtoll(t.c_str(), &end, 10);
      if (*end == '\0') return KeptValue::number(std::int64_t(n), std::move(v.key));
    }
    const double d = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    if (!t.empty() && *end == '\0' && std::isfinite(d)) return KeptValue::number(d, std::move(v.key));
    v.kind = KeptValue::Kind::String;
    return v;
  }
  // Restores the children of arrays and dictionaries in place. Other kinds have their type already
  // and pass through unchanged.
  for (KeptValue& item : v.items) item = typed_from_glyphs(std::move(item));
  return v;
}

// The section carried under this program's key for it.
KeptValue carried_section(const KeptValue& section, std::string_view name) {
  // The take_carried functions compare against exactly this prefix and name, so both sides have to
  // build the key the same way.
  KeptValue out = section;
  out.key = std::string(kCarriedKeyPrefix) + std::string(name);
  return out;
}

// This program's entries of the userData the Glyphs reading kept in `kept`,
// taken out of it (the userData and the keys go once empty).
KeptValue take_carried_user_data(Kept& kept) {
  // Walks from the Glyphs section through "keys" to "userData" and returns an empty dictionary
  // when one of them is missing. The remainder is rebuilt only if something was taken, so foreign
  // user data without such entries is left untouched.
  KeptValue taken = KeptValue::dict();
  const KeptValue* section = kept.find(kGlyphsSection);
  const KeptValue* keys = section ? section->find("keys") : nullptr;
  const KeptValue* user = keys ? keys->find("userData") : nullptr;
  if (!user || !user->is_dict()) return taken;
  KeptValue rest_user = KeptValue::dict("userData");
  for (const KeptValue& e : user->items)
    (e.key.starts_with(kCarriedKeyPrefix) ? taken : rest_user).items.push_back(e);
  if (taken.items.empty()) return taken;
  KeptValue rest_keys = *keys;
  if (rest_user.items.empty()) rest_keys.erase("userData");
  else rest_keys.set(std::move(rest_user));
  // Works on copies because `section`, `keys` and `user` point into `kept`. They must not be used
  // after the set() below has replaced the section.
  KeptValue rest = *section;
  if (rest_keys.items.empty()) rest.erase("keys");
  else rest.set(std::move(rest_keys));
  kept.set(std::string(kGlyphsSection), std::move(rest));
  return taken;
}

// The entries of a carried section back into the section of that name.
void restore_carried_section(Kept& kept, const KeptValue& carried, std::string_view name) {
  if (!carried.is_dict()) return;
  // Entries are set one by one, so values that the section already holds under other keys remain.
  // Each is typed first, because the comparisons with a basis need real strings and numbers, not
  // bare tokens.
  for (const KeptValue& entry : carried.items) kept.set_entry(name, typed_from_glyphs(entry));
}

}  // namespace

// Collects what should travel inside a Glyphs file; take_carried_layer_values is the way back. A
// note that this master lacked travels as an empty text, which the other side turns into "no note"
// again.
KeptValue carried_layer_values(const Glyph& glyph, const Layer& layer) {
  KeptValue out = KeptValue::dict();
  if (auto note = layer_own_note(glyph, layer)) out.items.push_back(kept_text(note->value_or(""), std::string(kLayerNoteKey)));
  // The component info as read (or the word that there was none), with the
  // components it was read with, while they are still those.
  const KeptValue* section = layer.kept.find(kGlifSection);
  const std::string* basis = section ? kept_string(section->find("components")) : nullptr;
  // Carries the component info only while the components are the ones it was read with. The
  // "components" entry travels along, since it is the basis that the info is tested against after
  // the return.
  if (basis && *basis == components_basis(layer.components)) {
    KeptValue components = KeptValue::dict();
    components.items.push_back(*section->find("components"));
    if (const KeptValue* info = section->find("component_info")) components.items.push_back(*info);
    out.items.push_back(carried_section(components, kGlifSection));
  }
  return out;
}

KeptValue carried_master_values(const Font& font, const Master& master) {
  KeptValue out = KeptValue::dict();
  // kept_glyph_order succeeds only if the section exists, so the pointer can be followed here. An
  // order that no longer fits the font's glyphs is not carried.
  if (kept_glyph_order(font, master)) out.items.push_back(carried_section(*master.kept.find(kOrderSection), kOrderSection));
  // The package's file and names and the source's copy flags; not the keys
  // the package left out, which the Glyphs file states.
  if (const KeptValue* source = master.kept.find(kSourceSection)) {
    KeptValue carried = carried_section(*source, kSourceSection);
    carried.erase("absent");
    if (!carried.items.empty()) out.items.push_back(std::move(carried));
  }
  return out;
}

KeptValue carried_font_values(const Font& font) {
  KeptValue out = KeptValue::dict();
  const KeptValue* section = font.kept.find(kDesignspaceSection);
  if (!section) return out;
  KeptValue carried = KeptValue::dict();
  // Four entries travel. The kept lib and the features folder are not among them and remain with
  // the font in memory.
  for (const char* key : {"file_stem", "file_stem_family", "axis_labels", "rules_processing"})
    if (const KeptValue* v = section->find(key)) carried.items.push_back(*v);
  if (!carried.items.empty()) out.items.push_back(carried_section(carried, kDesignspaceSection));
  return out;
}

void take_carried_font_values(Font& font) {
  // The loop's reference to `items` keeps the whole temporary alive until the loop ends. The
  // entries are copies that have already left font.kept, so the body may write to it while
  // iterating.
  for (const KeptValue& e : take_carried_user_data(font.kept).items)
    if (e.key == std::string(kCarriedKeyPrefix) + std::string(kDesignspaceSection))
      restore_carried_section(font.kept, e, kDesignspaceSection);
}

// The glyph's note must be final at this point, because set_layer_own_note stores it as the basis
// of the layer's note. If it changed afterwards, the layer's own note would be ignored.
void take_carried_layer_values(Layer& layer, const Glyph& glyph) {
  for (const KeptValue& e : take_carried_user_data(layer.kept).items) {
    if (e.key == kLayerNoteKey) {
      const std::string* text = e.as_text();
      set_layer_own_note(layer, glyph, text && !text->empty() ? std::optional<std::string>(*text) : std::nullopt);
    } else if (e.key == std::string(kCarriedKeyPrefix) + std::string(kGlifSection)) {
      restore_carried_section(layer.kept, e, kGlifSection);
    }
  }
}

// The glyph order and the source section are the two a master can carry. Each entry's key is
// compared with the full name of both, and an entry that matches neither is not restored.
void take_carried_master_values(Master& master) {
  for (const KeptValue& e : take_carried_user_data(master.kept).items)
    for (std::string_view name : {kOrderSection, kSourceSection})
      if (e.key == std::string(kCarriedKeyPrefix) + std::string(name)) restore_carried_section(master.kept, e, name);
}

// Call it after the reading has settled `aligned`, because that flag is part of the component
// basis. Where the writer would produce the same info, both entries go. Otherwise the basis is
// renewed from the components as they now stand, since the one from keep_ufo_glif may hold the
// earlier flags and would no longer match.
void settle_ufo_components(Font& font) {
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    std::vector<std::pair<std::string, KeptValue>> settled;
    for (const auto& [key, layer] : font.glyphs[i]->layers) {
      const KeptValue* section = layer.kept.find(kGlifSection);
      if (!section || !section->find("components")) continue;
      KeptValue rest = *section;
      const KeptValue* info = rest.find("component_info");
      // A file without component info gives false here. Its basis is therefore kept, and writing
      // knows to leave the info out.
      const bool as_written =
          info && plist_from_kept(*info) ==
                      ufo::PlistValue(component_info_records(layer.components, glyphs_component_anchors(layer)));
      if (as_written) {
        rest.erase("components");
        rest.erase("component_info");
      } else {
        rest.set(kept_text(components_basis(layer.components), "components"));
      }
      // Glyphs in which nothing changed are not opened for editing. The changed sections are
      // gathered first and stored after the loop has finished reading the layers.
      if (!(rest == *section)) settled.emplace_back(key, std::move(rest));
    }
    if (settled.empty()) continue;
    Glyph& g = edit_glyph(font, i);
    for (auto& [key, section] : settled) g.layers[key].kept.set(std::string(kGlifSection), std::move(section));
  }
}

void keep_designspace(Font& font, const ufo::Designspace& doc, std::string_view stem) {
  KeptValue section = KeptValue::dict();
  if (!stem.empty()) {
    section.items.push_back(kept_text(std::string(stem), "file_stem"));
    section.items.push_back(kept_text(font.info.family, "file_stem_family"));
  }
  if (!doc.lib.empty()) {
    // The list of glyphs not to export is left out of the kept lib: restoring it unchanged would
    // bring back a list that no longer fits the model. The lib is copied because `doc` may not be
    // changed.
    ufo::PlistDict lib = doc.lib;
    lib.erase("public.skipExportGlyphs");
    if (!lib.empty()) section.items.push_back(kept_from_plist(ufo::PlistValue(lib), "lib"));
  }
  if (doc.rules_processing) section.items.push_back(kept_text(*doc.rules_processing, "rules_processing"));
  // Each axis's label names, by tag, with the axis name they were read beside.
  KeptValue labels = KeptValue::dict("axis_labels");
  // Labels are filed by axis tag together with the axis name. apply_kept_designspace requires both
  // to fit, so labels read for one axis name are not written beside another.
  for (const ufo::DsAxis& axis : doc.axes) {
    if (axis.label_names.empty()) continue;
    KeptValue entry = KeptValue::dict(axis.tag);
    entry.items.push_back(kept_text(axis.name, "name"));
    KeptValue names = KeptValue::array("labels");
    for (const auto& [language, text] : axis.label_names) {
      KeptValue pair = KeptValue::array();
      pair.items.push_back(kept_text(language, {}));
      pair.items.push_back(kept_text(text, {}));
      names.items.push_back(std::move(pair));
    }
    entry.items.push_back(std::move(names));
    labels.items.push_back(std::move(entry));
  }
  section.set_unless_empty("axis_labels", std::move(labels));
  // The folder of the first master's package, from the designspace's: its
  // feature code names included files from there.
  for (const auto& source : doc.sources) {
    // Sources that name a layer are passed over, and the first one without a layer decides, even
    // when it lies beside the designspace. "masters/A.ufo" gives "masters", while "A.ufo" has an
    // empty folder and nothing is stored.
    if (source.layer) continue;
    const std::string folder = std::filesystem::path(source.filename).parent_path().generic_string();
    if (!folder.empty()) section.items.push_back(kept_text(folder, "features_folder"));
    break;
  }
  font.kept.set(std::string(kDesignspaceSection), std::move(section));
}

std::optional<std::string> kept_designspace_stem(const Font& font) {
  const KeptValue* section = font.kept.find(kDesignspaceSection);
  const std::string* stem = section ? kept_string(section->find("file_stem")) : nullptr;
  const std::string* family = section ? kept_string(section->find("file_stem_family")) : nullptr;
  // The stem belongs to the family name it was read with; after the family is renamed, the file
  // should no longer carry the old stem.
  if (!stem || !family || *family != font.info.family) return std::nullopt;
  // A plain name of the folder only: the value may come from another file
  // (the userData of a .glyphs file) than the designspace it named.
  const bool plain = !stem->empty() && stem->front() != '.' && unicode::is_valid_utf8(*stem) &&
                     std::none_of(stem->begin(), stem->end(), [](char c) {
                       // Without the cast, the bytes of a non-ASCII letter could be negative where
                       // char is signed, and would then be refused as control characters.
                       return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
                     });
  if (!plain) return std::nullopt;
  return *stem;
}

// The pointer leads into font.kept and must not be held across a change to the font's kept values.
const KeptValue* kept_designspace_lib_entry(const Font& font, std::string_view key) {
  const KeptValue* section = font.kept.find(kDesignspaceSection);
  const KeptValue* lib = section ? section->find("lib") : nullptr;
  return lib && lib->is_dict() ? lib->find(key) : nullptr;
}

std::optional<std::string> designspace_features_folder(const Font& font) {
  const KeptValue* section = font.kept.find(kDesignspaceSection);
  const std::string* folder = section ? kept_string(section->find("features_folder")) : nullptr;
  return folder ? std::optional<std::string>(*folder) : std::nullopt;
}

namespace {

// The attributes of a designspace instance the model keeps; all but the
// family name depend on the instance's own name.
struct InstanceText {
  // Couples a stored key with a pointer to the matching field, so that one table serves keeping,
  // comparing and restoring. An attribute added to the table takes part in all three steps.
  const char* key;
  std::optional<std::string> ufo::DsInstance::*field;
};
constexpr InstanceText kInstanceTexts[] = {{"name", &ufo::DsInstance::name},
                                           {"familyname", &ufo::DsInstance::familyname},
                                           {"filename", &ufo::DsInstance::filename},
                                           {"postscriptfontname", &ufo::DsInstance::postscriptfontname},
                                           {"stylemapfamilyname", &ufo::DsInstance::stylemapfamilyname},
                                           {"stylemapstylename", &ufo::DsInstance::stylemapstylename}};

}  // namespace

// Records what the document stated for an instance. If it stated neither an attribute nor a lib,
// no section is made; otherwise the instance and family names are added, which
// apply_kept_designspace checks before it uses the attributes.
void keep_designspace_instance(Instance& instance, const ufo::DsInstance& source, std::string_view family) {
  KeptValue section = KeptValue::dict();
  for (const InstanceText& t : kInstanceTexts)
    if (const auto& v = source.*t.field) section.items.push_back(kept_text(*v, t.key));
  if (!source.lib.empty()) section.items.push_back(kept_from_plist(ufo::PlistValue(source.lib), "lib"));
  if (section.items.empty()) return;
  section.items.push_back(kept_text(instance.name, "basis_name"));
  section.items.push_back(kept_text(std::string(family), "basis_family"));
  instance.kept.set(std::string(kDesignspaceSection), std::move(section));
}

// Removes kept attributes that equal what designspace_instances would give, so that they follow
// later edits to the model instead of staying fixed. Instances are matched by position, and the
// loop stops at the end of the shorter list.
void drop_computed_instance_values(Font& font) {
  const std::vector<ufo::DsInstance> computed = designspace_instances(font);
  for (std::size_t i = 0; i < font.instances.size() && i < computed.size(); ++i) {
    const KeptValue* section = font.instances[i].kept.find(kDesignspaceSection);
    if (!section) continue;
    KeptValue rest = *section;
    const ufo::DsInstance& c = computed[i];
    for (const InstanceText& t : kInstanceTexts) {
      const std::string* kept = kept_string(rest.find(t.key));
      if (kept && c.*t.field && *kept == *(c.*t.field)) rest.erase(t.key);
    }
    // With just the two basis entries left there is nothing for them to guard, and the section
    // goes. A kept lib or one differing attribute is enough to retain it.
    const bool only_basis = std::all_of(rest.items.begin(), rest.items.end(), [](const KeptValue& e) {
      return e.key == "basis_name" || e.key == "basis_family";
    });
    if (only_basis) font.instances[i].kept.erase(kDesignspaceSection);
    else font.instances[i].kept.set(std::string(kDesignspaceSection), std::move(rest));
  }
}

namespace {

const KeptValue* glyphs_parameter(const KeptValue* keys, std::string_view name) {
  const KeptValue* params = keys ? keys->find("customParameters") : nullptr;
  if (!params) return nullptr;
  // Returns the value of the first parameter with this name that is not switched off. A disabled
  // one is skipped, so an enabled parameter of the same name further down is still found. The
  // result may be null even for a name that exists, if it has no value.
  for (const KeptValue& p : params->items) {
    const KeptValue* n = p.find("name");
    const KeptValue* disabled = p.find("disabled");
    if (n && n->as_text() && *n->as_text() == name && !(disabled && glyphs_number(disabled) == 1.0))
      return p.find("value");
  }
  return nullptr;
}

ufo::PlistValue integer_list(const KeptValue& list, bool code_pages) {
  ufo::PlistArray out;
  for (const KeptValue& item : list.items) {
    auto n = glyphs_number(&item);
    if (!n) continue;
    int64_t bit = int64_t(*n);
    // Code pages are stated by page number and translated to bit numbers through the table; a page
    // without an entry there is dropped. Other lists hold the wanted integers already and go
    // through unchanged.
    if (code_pages) {
      auto it = std::find_if(std::begin(kGlyphsCodePageBits), std::end(kGlyphsCodePageBits),
                             [&](const auto& p) { return p.first == bit; });
      if (it == std::end(kGlyphsCodePageBits)) continue;
      bit = it->second;
    }
    out.emplace_back(bit);
  }
  return ufo::PlistValue(std::move(out));
}

// The style a Glyphs style name links to: the name without its last "Bold"
// (when linked as bold), "Italic" (as italic) or "Regular" (as neither).
std::string glyphs_linked_style(const std::string& name, bool bold, bool italic) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < name.size();) {
    // find returns npos after the last word, and the minimum turns that into the end of the text.
    // Empty pieces from doubled spaces are not stored as words.
    const std::size_t end = std::min(name.find(' ', i), name.size());
    if (end > i) words.push_back(name.substr(i, end - i));
    i = end + 1;
  }
  bool drop_bold = bold, drop_italic = italic, drop_regular = !bold && !italic;
  std::string linked;
  // Goes from the last word to the first, and each flag is cleared after one hit, so just the last
  // occurrence is removed. "Bold Extended Bold" linked as bold gives "Bold Extended", and
  // "Condensed Bold Italic" linked as both gives "Condensed". The words kept are put in front,
  // which restores their order.
  for (auto it = words.rbegin(); it != words.rend(); ++it) {
    if (*it == "Regular" && drop_regular) drop_regular = false;
    else if (*it == "Bold" && drop_bold) drop_bold = false;
    else if (*it == "Italic" && drop_italic) drop_italic = false;
    else linked = linked.empty() ? *it : *it + " " + linked;
  }
  return linked;
}

// A Glyphs parameter's value as font information: numbers (the syntax's bare
// tokens) as integers where whole, texts, and lists of either.
ufo::PlistValue fontinfo_value(const KeptValue& v) {
  if (v.kind == KeptValue::Kind::Array) {
    ufo::PlistArray out;
    for (const KeptValue& item : v.items) out.push_back(fontinfo_value(item));
    return ufo::PlistValue(std::move(out));
  }
  if (v.kind == KeptValue::Kind::Dict) {
    ufo::PlistDict out;
    for (const KeptValue& item : v.items) out.entries.push_back({item.key, fontinfo_value(item)});
    return ufo::PlistValue(std::move(out));
  }
  if (v.kind == KeptValue::Kind::Boolean) return ufo::PlistValue(v.boolean);
  if (auto n = glyphs_number(&v)) {
    // 12.0 becomes the integer 12, while 12.5 stays real. The bound lies just below 2^53, up to
    // which a double represents whole numbers exactly; larger values stay real.
    if (*n == std::trunc(*n) && std::abs(*n) < 9e15) return ufo::PlistValue(int64_t(*n));
    return ufo::PlistValue(*n);
  }
  const std::string* text = v.as_text();
  return ufo::PlistValue(text ? *text : std::string());
}

// Bits a Glyphs parameter lists beside those it names another way
// ("codePageRangesUnsupportedBits"), added to a list of bits.
void add_bits(ufo::PlistDict& info, const std::string& key, const KeptValue* bits) {
  if (!bits) return;
  // Starts from the bits already listed, appends the further ones and sorts by number: 7 with 8
  // and 1 added gives 1, 7, 8. Without a parameter the function returns before this, and the key
  // is not created as an empty list.
  ufo::PlistArray list;
  if (const ufo::PlistValue* had = info.find(key); had && had->array()) list = *had->array();
  for (const KeptValue& item : bits->items)
    if (auto n = glyphs_number(&item)) list.emplace_back(int64_t(*n));
  std::sort(list.begin(), list.end(), [](const ufo::PlistValue& a, const ufo::PlistValue& b) {
    return a.number().value_or(0) < b.number().value_or(0);
  });
  info.set(key, ufo::PlistValue(std::move(list)));
}

// The font information a Glyphs source states for the master: its metric
// parameters (while the metrics they go with stand), the font's parameters
// (typo metrics flag, panose, ranges), its alignment zones as blue values,
// its stems and its style linking. Keys the source leaves unstated are left out.
ufo::PlistDict glyphs_stated_fontinfo(const Font& font, const Master& master) {
  // Gathers stated values as a property list, for apply_kept_fontinfo to lay over the computed
  // ones and for leave_unstated_vertical_metrics to see what was stated. When neither master nor
  // font comes from a Glyphs source, the list is empty, which the first of them takes as "nothing
  // to do".
  ufo::PlistDict out;
  const KeptValue* section = master.kept.find(kGlyphsSection);
  const KeptValue* font_section = font.kept.find(kGlyphsSection);
  if (!section && !font_section) return out;
  const KeptValue* keys = section ? section->find("keys") : nullptr;
  const KeptValue* basis = section ? section->find("basis") : nullptr;
  // False as well when no basis was stored. The ascender, descender and line-gap tests all include
  // the em, because the stated numbers are in font units and lose their meaning when it changes.
  auto holds = [&](const char* key, double now) { return basis && kept_number(basis->find(key)) == now; };
  const bool same_upm = holds("upm", font.info.upm);
  const bool same_ascender = same_upm && holds("ascender", master.ascender);
  const bool same_descender = same_upm && holds("descender", master.descender);
  const bool same_gap = same_upm && holds("line_gap", master.line_gap);
  struct Param {
    const char* glyphs;
    const char* ufo;
    bool holds;
  };
  // Each parameter is tied to the metric it belongs with. After an edit to the ascender the three
  // ascender values fall back to computed ones, while descender, line gap and underline still
  // stand as stated.
  const Param params[] = {{"typoAscender", "openTypeOS2TypoAscender", same_ascender},
                          {"hheaAscender", "openTypeHheaAscender", same_ascender},
                          {"winAscent", "openTypeOS2WinAscent", same_ascender},
                          {"typoDescender", "openTypeOS2TypoDescender", same_descender},
                          {"hheaDescender", "openTypeHheaDescender", same_descender},
                          {"winDescent", "openTypeOS2WinDescent", same_descender},
                          {"typoLineGap", "openTypeOS2TypoLineGap", same_gap},
                          {"hheaLineGap", "openTypeHheaLineGap", same_gap},
                          {"underlinePosition", "postscriptUnderlinePosition", same_upm},
                          {"underlineThickness", "postscriptUnderlineThickness", same_upm},
                          {"strikeoutPosition", "openTypeOS2StrikeoutPosition", same_upm},
                          {"strikeoutSize", "openTypeOS2StrikeoutSize", same_upm},
                          {"subscriptXOffset", "openTypeOS2SubscriptXOffset", same_upm},
                          {"subscriptXSize", "openTypeOS2SubscriptXSize", same_upm},
                          {"subscriptYOffset", "openTypeOS2SubscriptYOffset", same_upm},
                          {"subscriptYSize", "openTypeOS2SubscriptYSize", same_upm},
                          {"superscriptXOffset", "openTypeOS2SuperscriptXOffset", same_upm},
                          {"superscriptXSize", "openTypeOS2SuperscriptXSize", same_upm},
                          {"superscriptYOffset", "openTypeOS2SuperscriptYOffset", same_upm},
                          {"superscriptYSize", "openTypeOS2SuperscriptYSize", same_upm}};
  const KeptValue* font_keys = font_section ? font_section->find("keys") : nullptr;
  for (const Param& p : params) {
    if (!p.holds) continue;
    // A master's parameter, else the font's.
    const KeptValue* v = glyphs_parameter(keys, p.glyphs);
    if (!v) v = glyphs_parameter(font_keys, p.glyphs);
    if (auto n = glyphs_number(v)) {
      // Keys that begin with "postscript" keep fractions; the remaining metric keys are rounded to
      // integers, halves away from zero, so 12.5 becomes 13.
      const bool integral = std::string_view(p.ufo).rfind("postscript", 0) != 0;
      // Glyphs states the Windows descent below the baseline as negative or
      // positive alike; the table holds its depth.
      if (std::string_view(p.glyphs) == "winDescent") *n = std::abs(*n);
      out.set(p.ufo, integral ? ufo::PlistValue(int64_t(std::llround(*n))) : ufo::PlistValue(*n));
    }
  }
  // Glyphs' own underline where the source states none, whatever the em.
  if (font_section) {
    // Asks for the parameter itself and not for its entry in `out`. A stated underline that was
    // passed over because the em changed is therefore not replaced by these two defaults.
    auto unstated = [&](const char* name) { return !glyphs_parameter(keys, name) && !glyphs_parameter(font_keys, name); };
    if (unstated("underlinePosition")) out.set("postscriptUnderlinePosition", ufo::PlistValue(-100.0));
    if (unstated("underlineThickness")) out.set("postscriptUnderlineThickness", ufo::PlistValue(50.0));
  }
  // The other parameters that state a font-information key (style linking,
  // weight and width classes, names …), a master's over the font's.
  for (const FontinfoParameter& p : fontinfo_master_parameters()) {
    // Keys from the table above are skipped even if their value was held back there. Otherwise an
    // outdated metric would come in again through this loop, which makes no check against the
    // basis.
    if (std::any_of(std::begin(params), std::end(params), [&](const Param& q) { return q.ufo == p.ufo_key; })) continue;
    const KeptValue* v = glyphs_parameter(keys, p.glyphs_name);
    if (!v) v = glyphs_parameter(font_keys, p.glyphs_name);
    if (v) out.set(std::string(p.ufo_key), fontinfo_value(*v));
  }
  if (const KeptValue* fixed = glyphs_parameter(font_keys, "isFixedPitch"))
    out.set("postscriptIsFixedPitch", ufo::PlistValue(glyphs_number(fixed) == 1.0));
  // The typo-metrics flag as stated, on or off: an explicit 0 clears the bit
  // the font information sets when the source says nothing.
  if (const KeptValue* typo = glyphs_parameter(font_keys, "Use Typo Metrics"))
    out.set("openTypeOS2Selection", glyphs_number(typo) == 1.0 ? ufo::PlistArray{ufo::PlistValue(int64_t(7))}
                                                              : ufo::PlistArray{});
  // Must follow the typo-metrics flag, because the set() there replaces the whole list. In this
  // order a flag of 1 plus an extra bit 8 gives 7, 8.
  add_bits(out, "openTypeOS2Selection", glyphs_parameter(font_keys, "openTypeOS2SelectionUnsupportedBits"));
  if (const KeptValue* panose = glyphs_parameter(font_keys, "panose"); panose && panose->items.size() == 10)
    out.set("openTypeOS2Panose", integer_list(*panose, false));
  if (const KeptValue* pages = glyphs_parameter(font_keys, "codePageRanges"))
    out.set("openTypeOS2CodePageRanges", integer_list(*pages, true));
  add_bits(out, "openTypeOS2CodePageRanges", glyphs_parameter(font_keys, "codePageRangesUnsupportedBits"));
  if (const KeptValue* ranges = glyphs_parameter(font_keys, "unicodeRanges"))
    out.set("openTypeOS2UnicodeRanges", integer_list(*ranges, false));
  // Zones: those at or above the baseline are blue values, those below other
  // blues; the metrics' own, and those of the file's other unfiltered metrics.
  const KeptValue* zones = section ? section->find("zones") : nullptr;
  // The master holds the values and the font the definitions of the extra metrics. The two lists
  // belong together by position, so the loop below ends with the shorter one.
  const KeptValue* extra_values = section ? section->find("extra_metrics") : nullptr;
  const KeptValue* extra_metrics = font_section ? font_section->find("extra_metrics") : nullptr;
  if ((zones || extra_values) && same_upm) {
    // The positions come from the model, the overshoots from the source. The zones follow an
    // edited x-height or cap height, as long as the em is the one read.
    const std::pair<const char*, double> at[] = {{"ascender", master.ascender},   {"cap height", master.cap_height},
                                                 {"x-height", master.x_height},   {"baseline", 0},
                                                 {"descender", master.descender}};
    std::vector<std::pair<double, double>> blues, others;
    for (const auto& [type, pos] : at)
      if (auto over = zones ? glyphs_number(zones->find(type)) : std::nullopt) {
        // The pair type is written out on purpose: std::minmax returns references, one of them to
        // the temporary sum, and `auto` would leave it dangling. x-height 500 with 12 gives
        // 500–512 and baseline 0 with -12 gives -12–0, both blue values; descender -200 with -12
        // gives -212 to -200 and goes to the other blues.
        std::pair<double, double> zone = std::minmax(pos, pos + *over);
        (pos == 0 || *over >= 0 ? blues : others).push_back(zone);
      }
    for (std::size_t i = 0; extra_values && extra_metrics && i < extra_values->items.size() &&
                            i < extra_metrics->items.size(); ++i) {
      // A metric limited by a filter applies to some glyphs only, so it gives no zone for the font
      // as a whole.
      if (extra_metrics->items[i].find("filter")) continue;
      const double over = glyphs_number(extra_values->items[i].find("over")).value_or(0);
      const double pos = glyphs_number(extra_values->items[i].find("pos")).value_or(0);
      if (over != 0) (pos == 0 || over >= 0 ? blues : others).push_back(std::minmax(pos, pos + over));
    }
    // Sorts by lower edge and writes the edges in pairs: the zones 500–512 and -12–0 become -12,
    // 0, 500, 512.
    auto list = [](std::vector<std::pair<double, double>> zones) {
      std::sort(zones.begin(), zones.end());
      ufo::PlistArray out;
      for (const auto& [lo, hi] : zones) out.emplace_back(lo), out.emplace_back(hi);
      return ufo::PlistValue(std::move(out));
    };
    if (!blues.empty()) out.set("postscriptBlueValues", list(blues));
    if (!others.empty()) out.set("postscriptOtherBlues", list(others));
  }
  // Style linking as Glyphs gives a master's own font: bold only for a master
  // named "Bold", italic for a slanted one; the linked family keeps the rest
  // of the name, without its last "Bold", "Italic" (as linked) or "Regular".
  {
    const bool bold = master.name == "Bold";
    const bool italic = master.italic_angle != 0;
    // For family "Foo", a slanted master named "Light Italic" links as "italic" and keeps "Light",
    // which gives the family "Foo Light". A master named "Bold" leaves no word, so the family
    // stays "Foo" with the style "bold".
    const std::string linked = glyphs_linked_style(master.name, bold, italic);
    out.set("styleMapStyleName", std::string(bold && italic ? "bold italic" : bold ? "bold" : italic ? "italic" : "regular"));
    out.set("styleMapFamilyName", linked.empty() ? font.info.family : font.info.family + " " + linked);
  }
  // Stems: the master's values of the font's stem definitions, by direction.
  const KeptValue* stem_values = keys ? keys->find("stemValues") : nullptr;
  const KeptValue* stems = font_keys ? font_keys->find("stems") : nullptr;
  if (stem_values && stems && same_upm) {
    ufo::PlistArray horizontal, vertical;
    // Values and definitions again match by position. The definition's "horizontal" decides which
    // of the two lists a width goes to, and a definition without it counts as vertical.
    for (std::size_t i = 0; i < stem_values->items.size() && i < stems->items.size(); ++i) {
      // A width of 0 is a stem the master lacks.
      auto value = glyphs_number(&stem_values->items[i]);
      if (!value || *value == 0) continue;
      const bool h = glyphs_number(stems->items[i].find("horizontal")).value_or(0) != 0;
      (h ? horizontal : vertical).emplace_back(*value);
    }
    if (!horizontal.empty()) out.set("postscriptStemSnapH", ufo::PlistValue(std::move(horizontal)));
    if (!vertical.empty()) out.set("postscriptStemSnapV", ufo::PlistValue(std::move(vertical)));
  }
  return out;
}

// The production names of a Glyphs source's glyphs where they differ from
// the glyph names: each glyph's own, else the glyph data's; none when the
// source turns production names off.
ufo::PlistDict glyphs_production_names(const Font& font) {
  ufo::PlistDict names;
  const KeptValue* font_section = font.kept.find(kGlyphsSection);
  if (!font_section) return names;
  const KeptValue* off = glyphs_parameter(font_section->find("keys"), "Don't use Production Names");
  if (off && glyphs_number(off) == 1.0) return names;
  // Resolves a glyph name to a code point for glyphs_production_name. The first code point of the
  // font's own glyph has priority, so a font that encodes a name unusually is respected; the
  // general name lookup is used just for glyphs that are missing or have no code point.
  auto char_of = [&](std::string_view name) -> std::optional<uint32_t> {
    if (auto i = glyph_index(font, name); i && !font.glyphs[*i]->unicodes.empty()) return font.glyphs[*i]->unicodes.front();
    return char_of_glyph_name(name);
  };
  for (const auto& handle : font.glyphs) {
    const KeptValue* section = handle->kept.find(kGlyphsSection);
    const KeptValue* keys = section ? section->find("keys") : nullptr;
    const KeptValue* production = keys ? keys->find("production") : nullptr;
    std::string name = production && production->as_text() && !production->as_text()->empty()
                           ? *production->as_text()
                           : glyphs_production_name(handle->name, handle->unicodes, char_of);
    // Pairs in which both names agree are omitted, so for a font without differing names the
    // result is empty and apply_kept_package sets no key at all.
    if (name != handle->name && ufo::is_valid_ufo_name(handle->name))
      names.entries.push_back({handle->name, ufo::PlistValue(std::move(name))});
  }
  return names;
}

}  // namespace

// Returns pointers into master.kept, to be used before the kept values are changed. It holds the
// stated values that still apply by the same rule as apply_kept_fontinfo; guidelines are left out
// because their check runs against the guides.
std::vector<const KeptValue*> holding_fontinfo(const Font& font, const Master& master) {
  std::vector<const KeptValue*> out;
  const KeptValue* section = master.kept.find(kFontInfoSection);
  if (!section) return out;
  const unsigned changed = changed_basis(font, master);
  for (const KeptValue& e : section->items)
    if (e.key != "guidelines" && !(basis_of(e.key) & changed)) out.push_back(&e);
  return out;
}

// Runs in layers over information already filled from the model: first the names, then the
// guidelines, then the other stated values. A kept package section takes precedence, and the
// values of a Glyphs source are consulted only if there is none.
void apply_kept_fontinfo(ufo::FontInfo& info, const Font& font, const Master& master) {
  // The family and style names as the package gave them (a designspace may
  // name its source otherwise) while the model's names are still those read.
  if (const KeptValue* source = source_while_named(font, master)) {
    const std::string* family = kept_string(source->find("familyName"));
    const std::string* style = kept_string(source->find("styleName"));
    // A name missing from the section was missing from the package too, so it is cleared here
    // instead of being left at the model's name.
    info.familyName = family ? std::optional<std::string>(*family) : std::nullopt;
    info.styleName = style ? std::optional<std::string>(*style) : std::nullopt;
  }

  const KeptValue* section = master.kept.find(kFontInfoSection);
  info.guidelines = written_guidelines(section, master.guides);
  if (info.guidelines->empty()) info.guidelines.reset();
  const ufo::PlistDict from_glyphs = section ? ufo::PlistDict{} : glyphs_stated_fontinfo(font, master);
  if (!section && from_glyphs.empty()) return;
  // If the filled information cannot be turned into a property list, the function stops here. The
  // names and guidelines set above remain, and the stated values are not applied.
  auto plist = ufo::fontinfo_to_plist(info, Lang::Fr);
  if (!plist) return;
  std::vector<std::pair<std::string, ufo::PlistValue>> stated;
  for (const auto& e : from_glyphs.entries) stated.emplace_back(e.key, e.value);
  const unsigned changed = changed_basis(font, master);
  for (const KeptValue& e : section ? section->items : std::vector<KeptValue>{}) {
    if (e.key == "guidelines") continue;
    if (basis_of(e.key) & changed) continue;
    stated.emplace_back(e.key, plist_from_kept(e));
  }
  // Each stated value over the computed one, unless the format's rules refuse
  // it (a file that did not follow them): that key keeps the computed value,
  // and the others still stand.
  for (auto& [key, value] : stated) {
    // Each key is tried on a copy that already holds the keys accepted before it, so a value is
    // judged together with them. Only a copy that passes becomes the new state.
    ufo::PlistDict trial = *plist;
    trial.set(key, value);
    if (ufo::validate_fontinfo(ufo::fontinfo_from_plist(trial), Lang::Fr)) *plist = std::move(trial);
  }
  info = ufo::fontinfo_from_plist(*plist);
}

// Applies to masters with a kept source or Glyphs section; a font made in the program keeps its
// computed metrics. For the others, computed values the source did not state are taken out again,
// so it has to run after apply_kept_fontinfo.
void leave_unstated_vertical_metrics(ufo::FontInfo& info, const Font& font, const Master& master) {
  if (!master.kept.find(kSourceSection) && !master.kept.find(kGlyphsSection)) return;
  // What the source states and the model still holds as read.
  std::set<std::string, std::less<>> stated;
  if (const KeptValue* section = master.kept.find(kFontInfoSection)) {
    const unsigned changed = changed_basis(font, master);
    for (const KeptValue& e : section->items)
      if (!(basis_of(e.key) & changed)) stated.insert(e.key);
  } else {
    for (const auto& e : glyphs_stated_fontinfo(font, master).entries) stated.insert(e.key);
  }
  // Handled apart from the metrics below: a stated selection is retained and an unstated one
  // removed, whatever the vertical metrics do.
  if (!stated.count("openTypeOS2Selection")) info.openTypeOS2Selection.reset();
  constexpr std::string_view kVertical[] = {"openTypeOS2TypoAscender", "openTypeOS2TypoDescender",
                                            "openTypeOS2TypoLineGap",  "openTypeHheaAscender",
                                            "openTypeHheaDescender",   "openTypeHheaLineGap",
                                            "openTypeOS2WinAscent",    "openTypeOS2WinDescent"};
  // A line gap set in the program is the designer's: the program's own metrics stand.
  if (master.line_gap != 0 || std::any_of(std::begin(kVertical), std::end(kVertical),
                                          [&](std::string_view key) { return stated.count(key) > 0; }))
    return;
  info.openTypeOS2TypoAscender.reset();
  info.openTypeOS2TypoDescender.reset();
  info.openTypeOS2TypoLineGap.reset();
  info.openTypeHheaAscender.reset();
  info.openTypeHheaDescender.reset();
  info.openTypeHheaLineGap.reset();
  info.openTypeOS2WinAscent.reset();
  info.openTypeOS2WinDescent.reset();
}

// Returns nothing when the source has no such parameter or it is not a list. Items without text
// are skipped, and the names are not compared with the font's glyphs here.
std::optional<ufo::PlistValue> build_glyph_order(const Font& font) {
  const KeptValue* section = font.kept.find(kGlyphsSection);
  const KeptValue* stated = section ? glyphs_parameter(section->find("keys"), "glyphOrder") : nullptr;
  if (!stated || stated->kind != KeptValue::Kind::Array) return std::nullopt;
  ufo::PlistArray order;
  for (const KeptValue& n : stated->items)
    if (auto name = n.as_text()) order.emplace_back(std::string(*name));
  return ufo::PlistValue(std::move(order));
}

// The lib entries and production names go into builds and sources alike; layers, images and data
// files go only into packages written as sources, after the early return. Expects the writer's own
// lib entries and layers to be in place, because those win over kept ones.
void apply_kept_package(ufo::UfoFont& ufo, const Font& font, const Master& master, bool for_build,
                        std::vector<std::string>& ink_fallbacks) {
  if (!for_build) {
    const KeptValue* info = master.kept.find(kFontInfoSection);
    const unsigned changed = changed_basis(font, master);
    ufo::PlistArray computed;
    for (std::string_view key : kComputedKeys) {
      const KeptValue* stated = info ? info->find(key) : nullptr;
      // A key is reported as computed when it was not stated, and also when it was stated but its
      // basis has changed. Were the second case left out, the next reading would keep the newly
      // computed value as if it had been stated.
      if (!stated || (basis_of(key) & changed)) computed.emplace_back(std::string(key));
    }
    ufo.lib.set(std::string(kComputedInfoKey), ufo::PlistValue(std::move(computed)));
  }
  if (const KeptValue* lib = master.kept.find(kLibSection)) {
    for (const KeptValue& e : lib->items) {
      if (ufo.lib.find(e.key)) continue;  // the writer's own value stands
      ufo::PlistValue value = plist_from_kept(e);
      // Production names of glyphs the font no longer has are left out.
      if (e.key == "public.postscriptNames" && value.dict()) {
        ufo::PlistDict names;
        for (auto& entry : value.dict()->entries)
          if (glyph_index(font, entry.key)) names.entries.push_back(std::move(entry));
        // The entries that remain have been moved out of the old dictionary by now, so it can be
        // replaced. Entries for renamed glyphs go too, as the lookup is by the old name.
        value = ufo::PlistValue(std::move(names));
      }
      ufo.lib.entries.push_back({e.key, std::move(value)});
    }
  }
  // The production names a Glyphs source gives its glyphs.
  if (!ufo.lib.find("public.postscriptNames")) {
    ufo::PlistDict names = glyphs_production_names(font);
    if (!names.empty()) ufo.lib.set("public.postscriptNames", ufo::PlistValue(std::move(names)));
  }
  if (for_build) return;
  if (const KeptValue* package = master.kept.find(kPackageSection); package && !ufo.layers.empty()) {
    if (const std::string* name = kept_string(package->find("default_layer"))) {
      // The default layer gets its old name back only if no other layer has taken it, since two
      // layers of one name could not be told apart. The search starts behind the first layer,
      // which may carry the name already.
      const bool clash = std::any_of(ufo.layers.begin() + 1, ufo.layers.end(),
                                     [&](const ufo::UfoLayer& l) { return l.name == *name; });
      if (!clash && ufo::is_valid_ufo_name(*name)) ufo.layers.front().name = *name;
    }
    if (const std::string* color = kept_string(package->find("default_layer_color"))) ufo.layers.front().color = *color;
    if (const KeptValue* lib = package->find("default_layer_lib"); lib && lib->is_dict())
      if (auto v = plist_from_kept(*lib); v.dict()) ufo.layers.front().lib = *v.dict();
  }
  // Kept layers are added behind the existing ones, and one whose name is now in use is left out
  // entirely. Single glyphs that cannot be read are skipped without losing the layer, and each
  // glyph takes its name from the entry's key, not from the stored text.
  if (const KeptValue* layers = master.kept.find(kLayersSection)) {
    for (const KeptValue& entry : layers->items) {
      const bool clash = std::any_of(ufo.layers.begin(), ufo.layers.end(),
                                     [&](const ufo::UfoLayer& l) { return l.name == entry.key; });
      if (clash || !entry.is_dict()) continue;
      ufo::UfoLayer layer{.name = entry.key};
      if (const std::string* color = kept_string(entry.find("color"))) layer.color = *color;
      if (const KeptValue* lib = entry.find("lib"); lib && lib->is_dict())
        if (auto v = plist_from_kept(*lib); v.dict()) layer.lib = *v.dict();
      if (const KeptValue* glyphs = entry.find("glyphs"))
        for (const KeptValue& g : glyphs->items) {
          auto glif = ufo::read_glif(g.text, Lang::Fr);
          if (!glif) continue;
          glif->name = g.key;
          layer.glyphs.emplace(g.key, std::move(*glif));
        }
      ufo.layers.push_back(std::move(layer));
    }
  }
  // A Glyphs source's backups and other named layers, as layers of their
  // master's package by layer name.
  for (const auto& handle : font.glyphs) {
    if (!ufo::is_valid_ufo_name(handle->name)) continue;
    for (auto& [layer_name, layer] : glyphs_other_layers(*handle, master.id)) {
      const std::string& name = layer_name;  // a lambda cannot capture a structured binding here
      // A layer named like the default one would mix its glyphs with the master's own drawings, so
      // it is passed over.
      if (!ufo::is_valid_ufo_name(name) || (!ufo.layers.empty() && name == ufo.layers.front().name)) continue;
      auto it = std::find_if(ufo.layers.begin(), ufo.layers.end(), [&](const ufo::UfoLayer& l) { return l.name == name; });
      // insert returns an iterator to the new layer. Taking it is necessary because growing the
      // vector can invalidate the iterators held before.
      if (it == ufo.layers.end()) it = ufo.layers.insert(ufo.layers.end(), ufo::UfoLayer{.name = name});
      ufo::Glif glif = ufo_glyph(*handle, layer, false, font.masters.size() > 1, ink_fallbacks);
      glif.name = handle->name;
      // emplace does not overwrite: if a kept layer of that name already has this glyph, that
      // glyph stays.
      it->glyphs.emplace(handle->name, std::move(glif));
    }
  }
  // Comes last, and files that the writer placed in the package are not replaced.
  files_from_kept(master.kept.find(kImagesSection), ufo.images);
  files_from_kept(master.kept.find(kDataSection), ufo.data);
}

void keep_quadratic_outline(Layer& layer, const std::vector<ufo::GlifContour>& contours, bool background) {
  if (!has_quadratic_contour(contours)) return;
  ufo::Glif glif;
  glif.contours = contours;
  // Checks at once that the contours convert to exactly what the layer holds. Without that match
  // kept_outline would refuse the text on each later call, so storing it would be pointless.
  if (layer_from_glif(glif).contours != (background ? layer.background : layer.contours)) return;
  layer.kept.set_entry(kGlifSection, kept_text(outline_text("_", contours), background ? "background_outline" : "outline"));
}

// build_outline_plan uses this to decide whether the layers of a glyph can be built from the
// curves as read; an empty result sends the group to the marks made from the cubic contours.
std::optional<std::vector<ufo::GlifContour>> kept_quadratic_outline(const Layer& layer) {
  return kept_outline(layer.kept.find(kGlifSection), "outline", layer.contours);
}

// Called at the end of ufo_glyph, so it finds the model's values in `glif` and replaces those
// whose basis still holds. Mark colour and guidelines are handled before the test for a section,
// because glyphs without kept values need them as well.
void apply_kept_glif(ufo::Glif& glif, const Glyph& glyph, const Layer& layer) {
  const KeptValue* section = layer.kept.find(kGlifSection);
  const KeptValue* lib = section ? section->find("lib") : nullptr;
  // The mark colour as the file wrote it while the glyph's label is the one
  // read from it; the label's own colour once the designer changed it.
  const std::string* kept_color = lib ? kept_string(lib->find(kMarkColorKey)) : nullptr;
  // A master whose colour differed from the glyph's label keeps its own (or
  // none) while the label is still the one read.
  const KeptValue* mark_basis = section ? section->find("mark_basis") : nullptr;
  // While the label is the one read, this master writes its own colour or none. With label 3 and a
  // basis of 3 but no kept colour, nothing is written. If the designer changes the label to 5,
  // this test fails and so does the comparison with the kept colour, and the last branch writes
  // the palette colour of 5.
  if (mark_basis && kept_number(mark_basis) == double(glyph.mark ? int(*glyph.mark) : -1)) {
    if (kept_color) glif.lib.set(std::string(kMarkColorKey), ufo::PlistValue(*kept_color));
  } else if (kept_color && glyph.mark && mark_from_ufo_color(*kept_color) == glyph.mark)
    glif.lib.set(std::string(kMarkColorKey), ufo::PlistValue(*kept_color));
  else if (glyph.mark)
    glif.lib.set(std::string(kMarkColorKey), ufo::PlistValue(mark_color_text(*glyph.mark)));
  glif.guidelines = written_guidelines(section, layer.guides);
  if (!section) return;
  // The component info as read while the components are the ones read; none
  // when the file had none.
  if (const std::string* basis = kept_string(section->find("components"));
      basis && *basis == components_basis(layer.components)) {
    // ufo_glyph has already set info generated from the model. It is replaced by the info as read,
    // or removed again if the file had none.
    if (const KeptValue* info = section->find("component_info")) glif.lib.set(std::string(kComponentInfoKey), plist_from_kept(*info));
    else glif.lib.erase(kComponentInfoKey);
  }
  // For an inked layer the contours in `glif` come from the ink, so a kept outline must not
  // replace them.
  if (!layer.ink)
    if (auto contours = kept_outline(section, "outline", layer.contours)) glif.contours = std::move(*contours);
  if (const std::string* basis = kept_string(section->find("note_basis")); basis && *basis == glyph.note)
    if (const KeptValue* note = section->find("note")) {
      if (note->kind == KeptValue::Kind::String) glif.note = note->text;
      else glif.note.reset();
    }
  // Both lists have to be valid. If the designer has changed the glyph's code points, the basis no
  // longer fits and this master gets the new ones like the others.
  if (auto basis = code_points_from_kept(section->find("unicodes_basis")); basis && *basis == glyph.unicodes)
    if (auto own = code_points_from_kept(section->find("unicodes"))) glif.unicodes = std::move(*own);
  if (lib)
    for (const KeptValue& e : lib->items)
      if (e.key != kMarkColorKey && !glif.lib.find(e.key)) glif.lib.entries.push_back({e.key, plist_from_kept(e)});
  if (auto h = kept_number(section->find("height"))) glif.height = *h;
  if (const KeptValue* image = section->find("image")) {
    ufo::GlifImage i;
    if (const std::string* name = kept_string(image->find("fileName"))) i.fileName = *name;
    // Missing numbers fall back to the identity: scale 1, no skew, no offset. An image without a
    // file name points to nothing and is not written.
    i.xScale = kept_number(image->find("xScale")).value_or(1);
    i.xyScale = kept_number(image->find("xyScale")).value_or(0);
    i.yxScale = kept_number(image->find("yxScale")).value_or(0);
    i.yScale = kept_number(image->find("yScale")).value_or(1);
    i.xOffset = kept_number(image->find("xOffset")).value_or(0);
    i.yOffset = kept_number(image->find("yOffset")).value_or(0);
    if (const std::string* color = kept_string(image->find("color"))) i.color = *color;
    if (!i.fileName.empty()) glif.image = std::move(i);
  }
  // Anchor colours and identifiers where the anchor is still the one read.
  if (const KeptValue* anchors = section->find("anchors")) {
    // An anchor gets its details back only if name, x and y are exactly those read; after being
    // moved or renamed it is written without them. The first matching entry is taken.
    for (auto& a : glif.anchors)
      for (const KeptValue& k : anchors->items) {
        const std::string* name = kept_string(k.find("name"));
        if (!name || a.name != *name || kept_number(k.find("x")) != a.x || kept_number(k.find("y")) != a.y) continue;
        if (const std::string* color = kept_string(k.find("color"))) a.color = *color;
        if (const std::string* id = kept_string(k.find("identifier"))) a.identifier = *id;
        break;
      }
  }
}

void apply_glyphs_glif(ufo::Glif& glif, const Glyph& glyph, const Layer& layer) {
  // Metric keys: the glyph's under the glyph keys, the layer's own under the
  // layer keys, as glyphsLib writes them.
  const KeptValue* glyph_section = glyph.kept.find(kGlyphsSection);
  const KeptValue* stated = glyph_section ? glyph_section->find("glyph_metric_keys") : nullptr;
  const KeptValue* layer_section = layer.kept.find(kGlyphsSection);
  const KeptValue* own = layer_section ? layer_section->find("own_metric_keys") : nullptr;
  // `value` is a reference into the layer, so a Side must not outlive the call; it saves copying
  // the keys.
  struct Side {
    const char* name;
    const StatedKey& value;
    std::string_view glyph_key, layer_key;
  };
  const Side sides[] = {{"left", layer.lsb_key, kGlyphsLsbKey, kGlyphsLayerLsbKey},
                        {"right", layer.rsb_key, kGlyphsRsbKey, kGlyphsLayerRsbKey},
                        {"width", layer.width_key, kGlyphsWidthKey, kGlyphsLayerWidthKey}};
  for (const Side& side : sides) {
    // ufo_glyph has put the layer's value under the glyph key. It is removed first, so that the
    // key remains only where the glyph itself stated one.
    glif.lib.erase(side.glyph_key);
    if (!side.value) continue;
    const std::string* from_glyph = stated ? kept_string(stated->find(side.name)) : nullptr;
    const std::string* on_layer = own ? kept_string(own->find(side.name)) : nullptr;
    if (from_glyph) glif.lib.set(std::string(side.glyph_key), ufo::PlistValue(*from_glyph));
    // The layer key is written when the glyph states nothing, when the values differ, or when the
    // layer states the same value itself. With "=H" on the glyph, a layer that merely inherits
    // "=H" gets no layer key, while one with "=n" gets its own beside the glyph's.
    if (!from_glyph || *from_glyph != *side.value || (on_layer && *on_layer == *side.value))
      glif.lib.set(std::string(side.layer_key), ufo::PlistValue(*side.value));
  }
  // Hints, each with glyphsLib's defaults for what the file leaves out.
  const KeptValue* keys = layer_section ? layer_section->find("keys") : nullptr;
  const KeptValue* hints = keys ? keys->find("hints") : nullptr;
  if (!hints || hints->items.empty()) return;
  ufo::PlistArray out;
  for (const KeptValue& h : hints->items) {
    ufo::PlistDict d;
    d.set("horizontal", ufo::PlistValue(glyphs_number(h.find("horizontal")).value_or(0) == 1.0));
    d.set("options", ufo::PlistValue(int64_t(glyphs_number(h.find("options")).value_or(0))));
    d.set("stem", ufo::PlistValue(int64_t(glyphs_number(h.find("stem")).value_or(-2))));
    const KeptValue* type = h.find("type");
    d.set("type", ufo::PlistValue(type && type->as_text() ? *type->as_text() : std::string()));
    for (const char* point : {"origin", "other1", "other2", "place", "scale", "target"}) {
      const KeptValue* v = h.find(point);
      if (!v) continue;
      // Lists are taken over as lists of numbers, and the words "up" and "down" as text. Any other
      // form of these entries is left out of the hint.
      if (v->kind == KeptValue::Kind::Array) d.set(point, fontinfo_value(*v));
      else if (v->as_text() && (*v->as_text() == "up" || *v->as_text() == "down")) d.set(point, ufo::PlistValue(*v->as_text()));
    }
    out.emplace_back(std::move(d));
  }
  glif.lib.set(std::string(kGlyphsHintsKey), ufo::PlistValue(std::move(out)));
}

const KeptValue* kept_ufo_lib(const Master& master) { return master.kept.find(kLibSection); }

const KeptValue* kept_glif_lib(const Layer& layer) {
  const KeptValue* section = layer.kept.find(kGlifSection);
  return section ? section->find("lib") : nullptr;
}

const KeptValue* kept_designspace_lib(const Font& font) {
  const KeptValue* section = font.kept.find(kDesignspaceSection);
  return section ? section->find("lib") : nullptr;
}

// The same test as for the main outline, with a choice between foreground and background; each is
// compared with its own contours, so an edit to one does not cost the other its kept curves.
std::optional<std::vector<ufo::GlifContour>> kept_glif_contours(const Layer& layer, bool background) {
  return kept_outline(layer.kept.find(kGlifSection), background ? "background_outline" : "outline",
                      background ? layer.background : layer.contours);
}

// Joins the background's contours with the rest of its glyph, which was stored without contours.
// The quadratic outline as read is preferred while it still fits. If there is no stored rest, or
// it cannot be read, the glyph with contours alone is returned; the name is taken from
// `contours_only` either way.
ufo::Glif kept_background_glif(const Layer& layer, ufo::Glif contours_only) {
  const KeptValue* section = layer.kept.find(kGlifSection);
  if (auto contours = kept_outline(section, "background_outline", layer.background))
    contours_only.contours = std::move(*contours);
  const std::string* text = section ? kept_string(section->find("background")) : nullptr;
  if (!text) return contours_only;
  auto glif = ufo::read_glif(*text, Lang::Fr);
  if (!glif) return contours_only;
  glif->name = contours_only.name;
  glif->contours = std::move(contours_only.contours);
  return std::move(*glif);
}

namespace {

// The style-map names of an instance of a Glyphs source, as glyphsLib gives
// them to fontmake: "bold", "italic", "bold italic" or "regular" from its
// flags, and its family with the style it links to (its name without the
// words the flags stand for, unless it names one).
void glyphs_style_map(ufo::DsInstance& out, const Instance& instance, const KeptValue& keys, const std::string& family) {
  auto flag = [&](const char* key) {
    const KeptValue* v = keys.find(key);
    return v && glyphs_number(v) == 1.0;
  };
  const bool bold = flag("isBold"), italic = flag("isItalic");
  const KeptValue* link = keys.find("linkStyle");
  const bool linked = link && link->as_text() && !link->as_text()->empty();
  out.stylemapstylename = bold && italic ? "bold italic" : bold ? "bold" : italic ? "italic" : "regular";
  std::string linked_style;
  // A link to "Regular" is treated like no link, and the style then follows from the instance's
  // name. For family "Foo", "Semibold" without flags gives "Foo Semibold" with "regular", and
  // "Bold Italic" with both flags gives "Foo" with "bold italic".
  if (linked && *link->as_text() != "Regular") {
    linked_style = *link->as_text();
  } else {
    linked_style = glyphs_linked_style(instance.name, bold, italic);
  }
  out.stylemapfamilyname = linked_style.empty() ? family : family + " " + linked_style;
}

// The custom parameters of an instance of a Glyphs source as glyphsLib hands
// them to fontmake in the instance's lib: (name, value) pairs in file order,
// but those the instance's attributes and location carry (names, file names,
// weight and width classes) and those turned off.
void glyphs_instance_parameters(ufo::DsInstance& out, const KeptValue& keys) {
  const KeptValue* params = keys.find("customParameters");
  if (!params) return;
  static constexpr std::string_view kCarried[] = {"familyName", "postscriptFontName", "fileName", "Full Filename",
                                                  "UFO Filename", "weightClass", "widthClass"};
  ufo::PlistArray pairs;
  for (const KeptValue& p : params->items) {
    const KeptValue* name = p.find("name");
    const KeptValue* value = p.find("value");
    const KeptValue* disabled = p.find("disabled");
    if (!name || !name->as_text() || !value || (disabled && glyphs_number(disabled) == 1.0)) continue;
    // The PostScript name becomes an attribute of the instance, unless one is set already. It has
    // to be read before the next test, which drops this parameter from the list.
    if (*name->as_text() == "postscriptFontName" && value->as_text() && !out.postscriptfontname)
      out.postscriptfontname = *value->as_text();
    if (listed(kCarried, *name->as_text())) continue;
    pairs.emplace_back(ufo::PlistArray{ufo::PlistValue(*name->as_text()), fontinfo_value(*value)});
  }
  if (!pairs.empty()) out.lib.set(std::string(kGlyphsInstanceParametersKey), ufo::PlistValue(std::move(pairs)));
}

// Whether the feature code of a Glyphs source holds a kern feature of its
// own: one the file does not mark as generated.
bool glyphs_hand_kern_feature(const Font& font) {
  // Decides whether apply_kept_designspace asks the kern writer to append. A feature marked as
  // automatic ends the search before the code is looked at.
  const KeptValue* section = font.kept.find(kGlyphsSection);
  if (!section) return false;
  if (const KeptValue* extras = section->find("feature_extras"))
    if (const KeptValue* kern = extras->find("features/kern"); kern && glyphs_number(kern->find("automatic")) == 1.0)
      return false;
  std::string_view code = font.features;
  for (std::size_t start = 0; start < code.size();) {
    std::size_t end = code.find('\n', start);
    if (end == std::string_view::npos) end = code.size();
    std::string_view line = code.substr(start, end - start);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    // The text "feature kern" has 12 characters, so the character at index 12 must end the name.
    // That way "feature kern {" and "feature kern{" match, but a longer name such as "feature
    // kernx" does not.
    if (line.starts_with("feature kern") && (line.size() == 12 || line[12] == ' ' || line[12] == '{')) return true;
    start = end + 1;
  }
  return false;
}

// The family name an instance of a Glyphs source gives itself.
std::optional<std::string> glyphs_instance_family(const KeptValue& keys) {
  // Looks at the properties before the custom parameter. Within the property, a direct "value"
  // comes first, then the first entry of "values" that has a text.
  if (const KeptValue* props = keys.find("properties"))
    for (const KeptValue& p : props->items) {
      const KeptValue* key = p.find("key");
      if (!key || !key->as_text() || *key->as_text() != "familyNames") continue;
      if (const KeptValue* v = p.find("value"); v && v->as_text()) return *v->as_text();
      if (const KeptValue* values = p.find("values"))
        for (const KeptValue& entry : values->items)
          if (const KeptValue* v = entry.find("value"); v && v->as_text()) return *v->as_text();
    }
  if (const KeptValue* v = glyphs_parameter(&keys, "familyName"); v && v->as_text()) return *v->as_text();
  return std::nullopt;
}

}  // namespace

// An empty name counts as none, so the instance then belongs to the font's family.
std::string instance_family_name(const Font& font, const Instance& instance) {
  const KeptValue* section = instance.kept.find(kGlyphsSection);
  const KeptValue* keys = section ? section->find("keys") : nullptr;
  if (auto family = keys ? glyphs_instance_family(*keys) : std::nullopt; family && !family->empty()) return *family;
  return font.info.family;
}

// Works in two passes over the instances, matched by position. Names from a Glyphs source are set
// first, and attributes kept from a designspace come at the end and replace them where both exist.
// Expects `doc` to have been filled from the same font, in the same order of instances.
void apply_kept_designspace(ufo::Designspace& doc, const Font& font) {
  const bool glyphs_source = font.kept.find(kGlyphsSection) != nullptr;
  const KeptValue no_keys = KeptValue::dict();
  for (std::size_t i = 0; i < doc.instances.size() && i < font.instances.size(); ++i) {
    const KeptValue* section = font.instances[i].kept.find(kGlyphsSection);
    const KeptValue* keys = section ? section->find("keys") : nullptr;
    // In a Glyphs source even an instance without kept keys gets its style-map names, worked out
    // from its name alone. The empty dictionary stands in for the missing keys and is declared
    // outside the loop because `keys` points to it.
    if (!keys && glyphs_source) keys = &no_keys;
    if (!keys) continue;
    ufo::DsInstance& out = doc.instances[i];
    const std::string family = instance_family_name(font, font.instances[i]);
    if (family != font.info.family) {
      out.familyname = family;
      out.name = family + " " + font.instances[i].name;
    }
    glyphs_style_map(out, font.instances[i], *keys, family);
    glyphs_instance_parameters(out, *keys);
  }
  // A kern feature written by hand: the kern writer adds the kerning to it
  // instead of leaving the kerning out, as glyphsLib tells fontmake.
  if (glyphs_hand_kern_feature(font) && !doc.lib.find(kFeatureWritersKey)) {
    auto writer = [](const char* name, const char* mode) {
      ufo::PlistDict options, entry;
      options.set("mode", ufo::PlistValue(mode));
      entry.set("class", ufo::PlistValue(name));
      entry.set("options", ufo::PlistValue(std::move(options)));
      return ufo::PlistValue(std::move(entry));
    };
    doc.lib.set(std::string(kFeatureWritersKey),
                ufo::PlistValue(ufo::PlistArray{writer("KernFeatureWriter", "append"), writer("MarkFeatureWriter", "skip")}));
  }
  if (const KeptValue* section = font.kept.find(kDesignspaceSection)) {
    if (const KeptValue* lib = section->find("lib"); lib && lib->is_dict())
      for (const KeptValue& e : lib->items)
        if (!doc.lib.find(e.key)) doc.lib.entries.push_back({e.key, plist_from_kept(e)});
    if (const std::string* p = kept_string(section->find("rules_processing"))) doc.rules_processing = *p;
    // Label names while the axis keeps the name they were read beside.
    if (const KeptValue* labels = section->find("axis_labels"))
      for (ufo::DsAxis& axis : doc.axes) {
        // The axis has to agree in tag and in name. After an axis is renamed its old labels are
        // dropped, since they would translate the former name.
        const KeptValue* entry = labels->find(axis.tag);
        const std::string* name = entry ? kept_string(entry->find("name")) : nullptr;
        const KeptValue* names = entry ? entry->find("labels") : nullptr;
        if (!name || *name != axis.name || !names) continue;
        for (const KeptValue& pair : names->items) {
          if (pair.items.size() != 2) continue;
          const std::string* language = kept_string(&pair.items[0]);
          const std::string* text = kept_string(&pair.items[1]);
          if (language && text) axis.label_names.emplace_back(*language, *text);
        }
      }
  }
  for (std::size_t i = 0; i < doc.instances.size() && i < font.instances.size(); ++i) {
    const KeptValue* section = font.instances[i].kept.find(kDesignspaceSection);
    if (!section) continue;
    const std::string* basis = kept_string(section->find("basis_name"));
    const std::string* basis_family = kept_string(section->find("basis_family"));
    // The two names are tested apart: after a change to the family name just the kept familyname
    // lapses, and after a change to the instance's name the other attributes lapse while
    // familyname can still stand.
    const bool same_name = basis && *basis == font.instances[i].name;
    const bool same_family = basis_family && *basis_family == font.info.family;
    ufo::DsInstance& out = doc.instances[i];
    for (const InstanceText& t : kInstanceTexts) {
      const bool family = t.field == &ufo::DsInstance::familyname;
      if (!(family ? same_family : same_name)) continue;
      if (const std::string* v = kept_string(section->find(t.key))) out.*t.field = *v;
    }
    // The lib does not depend on the names and is restored in either case. Keys already set, such
    // as the parameters of a Glyphs source, are not replaced.
    if (const KeptValue* lib = section->find("lib"); lib && lib->is_dict())
      for (const KeptValue& e : lib->items)
        if (!out.lib.find(e.key)) out.lib.entries.push_back({e.key, plist_from_kept(e)});
  }
}

}  // namespace quillora
