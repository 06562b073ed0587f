/*
 * Converts a parsed UFO font into the StaticFontInput that the font builders read. A full
 * conversion takes the font-wide values first, then settles one glyph order, converts the glyph
 * records in parallel, and last copies the export lists from the font's lib. The variable build
 * also calls the parts separately: font-wide values for each other source, and single glyph
 * records matched by name. Optional fontinfo values either get a fallback here or stay unset, so
 * that later code can tell "not stated" from a stated zero.
 */
#include "compiler/ufo_input.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "platform/thread_pool.h"
#include "ufo/fontinfo.h"

namespace quillora::compiler {
namespace {

PointType point_type(ufo::PointType t) {
  switch (t) {
    case ufo::PointType::Move: return PointType::Move;
    case ufo::PointType::Line: return PointType::Line;
    case ufo::PointType::OffCurve: return PointType::OffCurve;
    case ufo::PointType::Curve: return PointType::Curve;
    case ufo::PointType::QCurve: return PointType::QCurve;
  }
  // Reached only if the value matches no enumerator; such a point is treated as a line point.
  return PointType::Line;
}

}  // namespace

// With `spend` this writes to `g` despite the const reference: a second conversion of the same
// record would give no contours, and no other thread may be reading them meanwhile. The variable
// build therefore spends a layer only when a single source uses it.
InputGlyph input_glyph(const ufo::Glif& g, bool spend) {
  InputGlyph out;
  out.name = g.name;
  out.unicodes = g.unicodes;
  out.advance = g.width;
  out.height = g.height;
  if (const ufo::PlistValue* origin = g.lib.find("public.verticalOrigin")) out.vertical_origin = origin->number();
  out.contours.reserve(g.contours.size());
  for (const auto& c : g.contours) {
    InputContour contour;
    contour.points.reserve(c.points.size());
    for (const auto& p : c.points) contour.points.push_back({p.x, p.y, point_type(p.type)});
    // Contours without points are dropped here, so the variable build, which compares contour
    // counts after conversion, doesn't see an empty contour in one source as a mismatch.
    if (!contour.points.empty()) out.contours.push_back(std::move(contour));
  }
  // The record belongs to an input its owner gave up, not to a const object.
  if (spend) std::vector<ufo::GlifContour>().swap(const_cast<ufo::Glif&>(g).contours);
  out.components.reserve(g.components.size());
  // The initialiser is positional: base, the four scale values, then the offsets must match the
  // field order of the component type.
  for (const auto& c : g.components)
    out.components.push_back({c.base, c.xScale, c.xyScale, c.yxScale, c.yScale, c.xOffset, c.yOffset});
  return out;
}

// Leaves glyphs, skip_export and production_names unfilled; callers that need them set them
// afterwards.
StaticFontInput static_values_from_ufo(const ufo::UfoFont& font) {
  StaticFontInput in;
  const ufo::FontInfo& info = font.info;
  // Kept as an unrounded double because the metric fallbacks below are fractions of it.
  const double upm = info.unitsPerEm.value_or(1000);
  // OpenType allows 16 to 16384 units per em. The clamp comes before the cast, so an out-of-range
  // value can't wrap in 16 bits.
  in.units_per_em = static_cast<uint16_t>(std::clamp(std::llround(upm), 16LL, 16384LL));
  in.version_major = static_cast<int>(info.versionMajor.value_or(1));
  in.version_minor = static_cast<int>(info.versionMinor.value_or(0));
  in.names.family = info.familyName.value_or("Sans titre");
  in.names.style = info.styleName.value_or("Regular");
  // No fallback for the style-map names: they are passed on unset when fontinfo doesn't state
  // them.
  in.names.style_map_family = info.styleMapFamilyName;
  in.names.style_map_style = info.styleMapStyleName;
  in.names.copyright = info.copyright.value_or("");
  in.names.trademark = info.trademark.value_or("");
  in.names.manufacturer = info.openTypeNameManufacturer.value_or("");
  in.names.vendor_url = info.openTypeNameManufacturerURL.value_or("");
  in.names.designer = info.openTypeNameDesigner.value_or("");
  in.names.designer_url = info.openTypeNameDesignerURL.value_or("");
  in.names.description = info.openTypeNameDescription.value_or("");
  in.names.license = info.openTypeNameLicense.value_or("");
  in.names.license_url = info.openTypeNameLicenseURL.value_or("");
  in.names.version = info.openTypeNameVersion;
  in.names.unique_id = info.openTypeNameUniqueID;
  in.names.postscript_name = info.postscriptFontName;
  in.names.full_name = info.postscriptFullName;
  in.vendor_id = info.openTypeOS2VendorID.value_or("NONE");
  // With 2048 units per em and nothing stated, these four become 1536, -512, 1024 and 1433.6; they
  // are not rounded here.
  in.ascender = info.ascender.value_or(0.75 * upm);
  in.descender = info.descender.value_or(-0.25 * upm);
  in.x_height = info.xHeight.value_or(0.5 * upm);
  in.cap_height = info.capHeight.value_or(0.7 * upm);
  in.italic_angle = info.italicAngle.value_or(0);
  // Widens an optional integer without losing its unset state. The variable build reads an unset
  // vhea caret run as 1, for instance, but keeps a stated 0.
  auto num = [](const std::optional<int64_t>& v) -> std::optional<double> {
    return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
  };
  in.typo_ascender = num(info.openTypeOS2TypoAscender);
  in.typo_descender = num(info.openTypeOS2TypoDescender);
  in.typo_line_gap = num(info.openTypeOS2TypoLineGap);
  in.hhea_ascender = num(info.openTypeHheaAscender);
  in.hhea_descender = num(info.openTypeHheaDescender);
  in.hhea_line_gap = num(info.openTypeHheaLineGap);
  in.win_ascent = num(info.openTypeOS2WinAscent);
  in.win_descent = num(info.openTypeOS2WinDescent);
  in.weight_class = static_cast<int>(info.openTypeOS2WeightClass.value_or(400));
  in.width_class = static_cast<int>(info.openTypeOS2WidthClass.value_or(5));
  if (info.openTypeOS2Selection)
    for (int64_t b : *info.openTypeOS2Selection) in.fs_selection_bits.push_back(static_cast<int>(b));
  if (info.openTypeOS2Type) in.fs_type = ufo::os2_type_value(*info.openTypeOS2Type);
  // The list holds bit numbers, not a mask. The head flags field has 16 bits, so {3, 16} keeps
  // only 3.
  if (info.openTypeHeadFlags) {
    std::vector<int> flags;
    for (int64_t b : *info.openTypeHeadFlags)
      if (b >= 0 && b < 16) flags.push_back(static_cast<int>(b));
    in.head_flag_bits = std::move(flags);
  }
  in.lowest_rec_ppem = info.openTypeHeadLowestRecPPEM;
  in.vhea_ascender = num(info.openTypeVheaVertTypoAscender);
  in.vhea_descender = num(info.openTypeVheaVertTypoDescender);
  in.vhea_line_gap = num(info.openTypeVheaVertTypoLineGap);
  in.vhea_caret_slope_rise = num(info.openTypeVheaCaretSlopeRise);
  in.vhea_caret_slope_run = num(info.openTypeVheaCaretSlopeRun);
  in.vhea_caret_offset = num(info.openTypeVheaCaretOffset);
  // Unset underline values stay unset; the variable build then takes -0.075 and 0.05 of the em for
  // its metric variations.
  in.underline_position = info.postscriptUnderlinePosition;
  in.underline_thickness = info.postscriptUnderlineThickness;
  in.is_fixed_pitch = info.postscriptIsFixedPitch.value_or(false);
  in.stated_hints.blue_values = info.postscriptBlueValues;
  in.stated_hints.other_blues = info.postscriptOtherBlues;
  in.stated_hints.family_blues = info.postscriptFamilyBlues;
  in.stated_hints.family_other_blues = info.postscriptFamilyOtherBlues;
  in.stated_hints.stem_snap_h = info.postscriptStemSnapH;
  in.stated_hints.stem_snap_v = info.postscriptStemSnapV;
  in.stated_hints.blue_scale = info.postscriptBlueScale;
  in.stated_hints.blue_shift = info.postscriptBlueShift;
  in.stated_hints.blue_fuzz = info.postscriptBlueFuzz;
  in.stated_hints.force_bold = info.postscriptForceBold;
  in.names.preferred_family = info.openTypeNamePreferredFamilyName;
  in.names.preferred_subfamily = info.openTypeNamePreferredSubfamilyName;
  // A list of any length but ten is ignored whole. Each digit is clamped before narrowing, so 300
  // becomes 255 rather than wrapping to 44.
  if (info.openTypeOS2Panose && info.openTypeOS2Panose->size() == 10) {
    std::array<uint8_t, 10> digits{};
    for (size_t i = 0; i < 10; ++i) digits[i] = static_cast<uint8_t>(std::clamp<int64_t>((*info.openTypeOS2Panose)[i], 0, 255));
    in.panose = digits;
  }
  // Drops bit numbers outside 0 to 127. An absent list stays unset, while a list with no usable
  // number gives a set but empty one.
  auto bits = [](const std::optional<std::vector<int64_t>>& v) -> std::optional<std::vector<int>> {
    if (!v) return std::nullopt;
    std::vector<int> out;
    for (int64_t b : *v)
      if (b >= 0 && b < 128) out.push_back(static_cast<int>(b));
    return out;
  };
  in.unicode_range_bits = bits(info.openTypeOS2UnicodeRanges);
  in.code_page_bits = bits(info.openTypeOS2CodePageRanges);
  // Packs the class into the high byte and the subclass into the low one: {8, 2} gives 8 * 256 + 2
  // = 2050. Clamping both first keeps either from spilling into the other's bits.
  if (info.openTypeOS2FamilyClass && info.openTypeOS2FamilyClass->size() == 2)
    in.family_class = static_cast<int>(std::clamp<int64_t>((*info.openTypeOS2FamilyClass)[0], 0, 14) << 8 |
                                       std::clamp<int64_t>((*info.openTypeOS2FamilyClass)[1], 0, 15));
  in.strikeout_position = num(info.openTypeOS2StrikeoutPosition);
  in.strikeout_size = num(info.openTypeOS2StrikeoutSize);
  in.subscript_x_size = num(info.openTypeOS2SubscriptXSize);
  in.subscript_y_size = num(info.openTypeOS2SubscriptYSize);
  in.subscript_x_offset = num(info.openTypeOS2SubscriptXOffset);
  in.subscript_y_offset = num(info.openTypeOS2SubscriptYOffset);
  in.superscript_x_size = num(info.openTypeOS2SuperscriptXSize);
  in.superscript_y_size = num(info.openTypeOS2SuperscriptYSize);
  in.superscript_x_offset = num(info.openTypeOS2SuperscriptXOffset);
  in.superscript_y_offset = num(info.openTypeOS2SuperscriptYOffset);
  in.caret_slope_rise = num(info.openTypeHheaCaretSlopeRise);
  in.caret_slope_run = num(info.openTypeHheaCaretSlopeRun);
  in.caret_offset = num(info.openTypeHheaCaretOffset);
  return in;
}

StaticFontInput static_input_from_ufo(const ufo::UfoFont& font, bool spend) {
  StaticFontInput in = static_values_from_ufo(font);

  // A font without layers yields no glyphs, but its values and lib lists are still filled in.
  if (!font.layers.empty()) {
    const ufo::UfoLayer& layer = font.layers.front();
    std::vector<const ufo::Glif*> order;
    order.reserve(layer.glyphs.size());
    // Views the keys of layer.glyphs, not the names in `listed`, which is destroyed before the
    // loop over the remaining glyphs reads this set.
    std::unordered_set<std::string_view> placed;
    if (auto listed = ufo::lib_string_list(font.lib, "public.glyphOrder")) {
      for (const auto& name : *listed) {
        auto it = layer.glyphs.find(name);
        // Skips names the layer lacks and repeats. With glyphs A, B and C, a list of B, X, B, A
        // gives B, A, and C follows from the loop below.
        if (it == layer.glyphs.end() || !placed.insert(it->first).second) continue;
        order.push_back(&it->second);
      }
    }
    for (const auto& [name, glif] : layer.glyphs)  // the rest by name
      if (!placed.count(name)) order.push_back(&glif);
    // Sized beforehand so that each task writes only its own slot and the order doesn't depend on
    // which thread finishes first. Each record occurs once in `order`, so with `spend` no two
    // tasks empty the same one.
    in.glyphs.resize(order.size());
    for_each_index(order.size(), 256, [&](size_t i) { in.glyphs[i] = input_glyph(*order[i], spend); });
  }
  // Skipped glyphs remain in in.glyphs; prepare_tt_glyphs leaves them out. The variable build
  // hands this list to every other source too, so that all drop the same glyphs.
  if (auto skip = ufo::lib_string_list(font.lib, "public.skipExportGlyphs")) in.skip_export = *skip;
  if (auto names = ufo::lib_string_map(font.lib, "public.postscriptNames")) in.production_names = *names;
  return in;
}

}  // namespace quillora::compiler
