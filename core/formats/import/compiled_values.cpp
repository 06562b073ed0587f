/*
 * Copies numbers, flags and names read from a compiled font into one dictionary, kept in the
 * master under "ufo.fontinfo". keep_compiled_values starts that dictionary afresh and replaces
 * whatever was stored, so it has to run before the other two functions, which copy the stored
 * dictionary, add to it and store it back. Tables are read at fixed byte offsets behind a size
 * check, and a table too short for its fields adds nothing.
 */
#include "core/formats/import/compiled_values.h"

#include <cstdint>
#include <string>
#include <utility>

namespace quillora {
namespace {

// Neither reader checks bounds: the caller must have made sure that two bytes exist at `at`. The
// result is widened to 64 bits, so 0xFFFE comes out as 65534 here and as -2 from i16_at.
int64_t u16_at(ByteView t, std::size_t at) { return load_u16(t.data() + at); }
int64_t i16_at(ByteView t, std::size_t at) { return int16_t(load_u16(t.data() + at)); }

// Lists the numbers of the set bits, lowest first, each raised by `first`: value 0b101 with first
// 32 gives 32 and 34.
KeptValue bits(std::uint64_t value, int count, int first = 0) {
  KeptValue list = KeptValue::array();
  for (int b = 0; b < count; ++b)
    if (value >> b & 1) list.items.push_back(KeptValue::number(int64_t(first + b)));
  return list;
}

void append_bits(KeptValue& list, std::uint64_t value, int count, int first) {
  for (KeptValue& b : bits(value, count, first).items) list.items.push_back(std::move(b));
}

// A 16-bit field of a table and the font-information key that states it.
struct TableField {
  const char* key;
  std::size_t at;
  bool is_signed;
};

// The highest offset here, 76, plus two bytes makes the 78 that keep_compiled_values demands; a
// field added further on needs a larger check there.
constexpr TableField kOs2Fields[] = {
    {"openTypeOS2WeightClass", 4, false},         {"openTypeOS2WidthClass", 6, false},
    {"openTypeOS2SubscriptXSize", 10, true},
    {"openTypeOS2SubscriptYSize", 12, true},      {"openTypeOS2SubscriptXOffset", 14, true},
    {"openTypeOS2SubscriptYOffset", 16, true},    {"openTypeOS2SuperscriptXSize", 18, true},
    {"openTypeOS2SuperscriptYSize", 20, true},    {"openTypeOS2SuperscriptXOffset", 22, true},
    {"openTypeOS2SuperscriptYOffset", 24, true},  {"openTypeOS2StrikeoutSize", 26, true},
    {"openTypeOS2StrikeoutPosition", 28, true},   {"openTypeOS2TypoAscender", 68, true},
    {"openTypeOS2TypoDescender", 70, true},       {"openTypeOS2TypoLineGap", 72, true},
    {"openTypeOS2WinAscent", 74, false},          {"openTypeOS2WinDescent", 76, false}};
constexpr TableField kHheaFields[] = {{"openTypeHheaAscender", 4, true},       {"openTypeHheaDescender", 6, true},
                                      {"openTypeHheaLineGap", 8, true},        {"openTypeHheaCaretSlopeRise", 18, true},
                                      {"openTypeHheaCaretSlopeRun", 20, true}, {"openTypeHheaCaretOffset", 22, true}};
constexpr TableField kPostFields[] = {{"postscriptUnderlinePosition", 8, true},
                                      {"postscriptUnderlineThickness", 10, true}};

template <std::size_t N>
void keep_fields(KeptValue& info, ByteView table, const TableField (&fields)[N]) {
  for (const TableField& f : fields)
    info.items.push_back(KeptValue::number(f.is_signed ? i16_at(table, f.at) : u16_at(table, f.at), f.key));
}

}  // namespace

void keep_compiled_values(Master& master, ByteView os2, ByteView hhea, ByteView post) {
  KeptValue info = KeptValue::dict();
  if (os2.size() >= 78) {
    keep_fields(info, os2, kOs2Fields);
    // The two bytes are kept as separate numbers, class then subclass, not as one 16-bit value:
    // 0x0805 becomes 8 and 5.
    KeptValue family = KeptValue::array("openTypeOS2FamilyClass");
    family.items.push_back(KeptValue::number(int64_t(os2[30])));
    family.items.push_back(KeptValue::number(int64_t(os2[31])));
    info.items.push_back(std::move(family));
    KeptValue panose = KeptValue::array("openTypeOS2Panose");
    for (std::size_t i = 32; i < 42; ++i) panose.items.push_back(KeptValue::number(int64_t(os2[i])));
    info.items.push_back(std::move(panose));
    KeptValue ranges = KeptValue::array("openTypeOS2UnicodeRanges");
    // Word n covers bits 32n to 32n + 31, so bit 5 of the second word (offset 46) is listed as 37.
    for (int word = 0; word < 4; ++word) append_bits(ranges, load_u32(os2.data() + 42 + 4 * word), 32, 32 * word);
    info.items.push_back(std::move(ranges));
    // Of the selection flags only those a source states: typo metrics, WWS names, oblique.
    KeptValue selection = KeptValue::array("openTypeOS2Selection");
    for (int b : {7, 8, 9})
      if (u16_at(os2, 62) >> b & 1) selection.items.push_back(KeptValue::number(int64_t(b)));
    info.items.push_back(std::move(selection));
    // The two code page words end at byte 86 and exist from table version 1 on, so both version
    // and size are tested; a version 0 table gets no key at all instead of an empty list.
    if (u16_at(os2, 0) >= 1 && os2.size() >= 86) {
      KeptValue pages = KeptValue::array("openTypeOS2CodePageRanges");
      append_bits(pages, load_u32(os2.data() + 78), 32, 0);
      append_bits(pages, load_u32(os2.data() + 82), 32, 32);
      info.items.push_back(std::move(pages));
    }
  }
  if (hhea.size() >= 24) keep_fields(info, hhea, kHheaFields);
  if (post.size() >= 16) {
    keep_fields(info, post, kPostFields);
    KeptValue fixed;
    fixed.kind = KeptValue::Kind::Boolean;
    fixed.key = "postscriptIsFixedPitch";
    fixed.boolean = load_u32(post.data() + 12) != 0;
    info.items.push_back(std::move(fixed));
  }
  master.kept.set("ufo.fontinfo", std::move(info));
}

void keep_compiled_hints(Master& master, const PostScriptHints& hints) {
  const KeptValue* kept = master.kept.find("ufo.fontinfo");
  KeptValue info = kept ? *kept : KeptValue::dict();
  auto keep = [&](const char* key, const std::vector<double>& values) {
    // An empty list writes no key, so a value already in the dictionary under that key stays as it
    // was.
    if (values.empty()) return;
    KeptValue list = KeptValue::array(key);
    for (double v : values) list.items.push_back(KeptValue::number(v));
    info.set(std::move(list));
  };
  keep("postscriptBlueValues", hints.blue_values);
  keep("postscriptOtherBlues", hints.other_blues);
  keep("postscriptFamilyBlues", hints.family_blues);
  keep("postscriptFamilyOtherBlues", hints.family_other_blues);
  auto widths = [](const std::vector<double>& snap, std::optional<double> standard) {
    // Snap widths win when there are some. With none and a standard width of 84 the result is
    // {84}; with neither it is empty and keep() drops it.
    return !snap.empty() || !standard ? snap : std::vector<double>{*standard};
  };
  keep("postscriptStemSnapH", widths(hints.stem_snap_h, hints.std_hw));
  keep("postscriptStemSnapV", widths(hints.stem_snap_v, hints.std_vw));
  master.kept.set("ufo.fontinfo", std::move(info));
}

void keep_compiled_names(Master& master, const std::vector<NameRecord>& names) {
  static constexpr std::pair<uint16_t, const char*> kNameKeys[] = {
      {1, "styleMapFamilyName"}, {4, "postscriptFullName"}, {6, "postscriptFontName"},
      {16, "openTypeNamePreferredFamilyName"}, {17, "openTypeNamePreferredSubfamilyName"}};
  const KeptValue* kept = master.kept.find("ufo.fontinfo");
  KeptValue info = kept ? *kept : KeptValue::dict();
  for (const auto& [id, key] : kNameKeys)
    if (auto text = name_record_string(names, id)) info.items.push_back(KeptValue::string(std::move(*text), key));
  if (auto style = name_record_string(names, 2)) {
    std::string lower;
    // Lowers ASCII letters without regard to the locale, so "Bold Italic" matches "bold italic"; a
    // style such as "Light" matches none of the four and adds nothing.
    for (char c : *style) lower += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    if (lower == "regular" || lower == "italic" || lower == "bold" || lower == "bold italic")
      info.items.push_back(KeptValue::string(std::move(lower), "styleMapStyleName"));
  }
  master.kept.set("ufo.fontinfo", std::move(info));
}

}  // namespace quillora
