/*
 * Reads fixed offsets in the raw OS/2, hhea and post tables and files the values under font info
 * keys in one dictionary, which the master keeps as "ufo.fontinfo". Each table is gated by its own
 * length, so a short or absent one leaves out its keys without affecting the other two. Bit fields
 * become lists of the numbers of their set bits.
 */
#include "binary/import/compiled_values.h"

#include <cstdint>

namespace quillora {
namespace {

// Neither this nor the signed reader checks bounds: the caller must have compared the table's size
// with the highest offset it reads.
int64_t u16_at(ByteView t, std::size_t at) { return load_u16(t.data() + at); }
// The narrowing cast restores the sign: 0xFF38 reads as 65336 and becomes -200.
int64_t i16_at(ByteView t, std::size_t at) { return int16_t(load_u16(t.data() + at)); }

// Bit numbers come out in ascending order, shifted by `first`: value 5 with `first` 32 gives 32
// and 34.
KeptValue bits(std::uint64_t value, int count, int first = 0) {
  KeptValue list = KeptValue::array();
  for (int b = 0; b < count; ++b)
    if (value >> b & 1) list.items.push_back(KeptValue::number(int64_t(first + b)));
  return list;
}

void append_bits(KeptValue& list, std::uint64_t value, int count, int first) {
  for (KeptValue& b : bits(value, count, first).items) list.items.push_back(std::move(b));
}

}  // namespace

void keep_compiled_values(Master& master, ByteView os2, ByteView hhea, ByteView post) {
  KeptValue info = KeptValue::dict();
  auto number = [&](const char* key, int64_t v) { info.items.push_back(KeptValue::number(v, key)); };
  // The last field read in this block starts at 76 and takes two bytes, hence 78.
  if (os2.size() >= 78) {
    number("openTypeOS2WidthClass", u16_at(os2, 6));
    number("openTypeOS2SubscriptXSize", i16_at(os2, 10));
    number("openTypeOS2SubscriptYSize", i16_at(os2, 12));
    number("openTypeOS2SubscriptXOffset", i16_at(os2, 14));
    number("openTypeOS2SubscriptYOffset", i16_at(os2, 16));
    number("openTypeOS2SuperscriptXSize", i16_at(os2, 18));
    number("openTypeOS2SuperscriptYSize", i16_at(os2, 20));
    number("openTypeOS2SuperscriptXOffset", i16_at(os2, 22));
    number("openTypeOS2SuperscriptYOffset", i16_at(os2, 24));
    number("openTypeOS2StrikeoutSize", i16_at(os2, 26));
    number("openTypeOS2StrikeoutPosition", i16_at(os2, 28));
    // Class and subclass are separate bytes, so 0x0805 is kept as the list 8, 5.
    KeptValue family = KeptValue::array("openTypeOS2FamilyClass");
    family.items.push_back(KeptValue::number(int64_t(os2[30])));
    family.items.push_back(KeptValue::number(int64_t(os2[31])));
    info.items.push_back(std::move(family));
    KeptValue panose = KeptValue::array("openTypeOS2Panose");
    for (std::size_t i = 32; i < 42; ++i) panose.items.push_back(KeptValue::number(int64_t(os2[i])));
    info.items.push_back(std::move(panose));
    KeptValue ranges = KeptValue::array("openTypeOS2UnicodeRanges");
    // Four words form one flat list: word 2 starts at byte 50 and supplies bits 64 to 95.
    for (int word = 0; word < 4; ++word) append_bits(ranges, load_u32(os2.data() + 42 + 4 * word), 32, 32 * word);
    info.items.push_back(std::move(ranges));
    // Of the selection flags only those a source states: typo metrics, WWS names, oblique.
    KeptValue selection = KeptValue::array("openTypeOS2Selection");
    for (int b : {7, 8, 9})
      if (u16_at(os2, 62) >> b & 1) selection.items.push_back(KeptValue::number(int64_t(b)));
    // The list is stored even when none of the three bits is set; 0x0280 gives 7 and 9.
    info.items.push_back(std::move(selection));
    number("openTypeOS2TypoAscender", i16_at(os2, 68));
    number("openTypeOS2TypoDescender", i16_at(os2, 70));
    number("openTypeOS2TypoLineGap", i16_at(os2, 72));
    // The Windows extents are unsigned, with descent counted as a positive distance downwards,
    // unlike the signed typographic descender.
    number("openTypeOS2WinAscent", u16_at(os2, 74));
    number("openTypeOS2WinDescent", u16_at(os2, 76));
    // The code page words exist from version 1 on; the length is tested too because a version
    // number does not prove that the bytes are there.
    if (u16_at(os2, 0) >= 1 && os2.size() >= 86) {
      KeptValue pages = KeptValue::array("openTypeOS2CodePageRanges");
      append_bits(pages, load_u32(os2.data() + 78), 32, 0);
      append_bits(pages, load_u32(os2.data() + 82), 32, 32);
      info.items.push_back(std::move(pages));
    }
  }
  if (hhea.size() >= 24) {
    number("openTypeHheaAscender", i16_at(hhea, 4));
    number("openTypeHheaDescender", i16_at(hhea, 6));
    number("openTypeHheaLineGap", i16_at(hhea, 8));
    number("openTypeHheaCaretSlopeRise", i16_at(hhea, 18));
    number("openTypeHheaCaretSlopeRun", i16_at(hhea, 20));
    number("openTypeHheaCaretOffset", i16_at(hhea, 22));
  }
  if (post.size() >= 16) {
    number("postscriptUnderlinePosition", i16_at(post, 8));
    number("postscriptUnderlineThickness", i16_at(post, 10));
    // Any nonzero 32-bit value counts as fixed pitch.
    KeptValue fixed;
    fixed.kind = KeptValue::Kind::Boolean;
    fixed.key = "postscriptIsFixedPitch";
    fixed.boolean = load_u32(post.data() + 12) != 0;
    info.items.push_back(std::move(fixed));
  }
  master.kept.set("ufo.fontinfo", std::move(info));
}

}  // namespace quillora
