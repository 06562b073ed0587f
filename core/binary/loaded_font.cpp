/*
 * Loads a compiled font once into a LoadedFont. FreeType checks that the bytes open and supplies
 * glyph names, direct table reads give the em size, feature tags, axes and colour flag, and
 * HarfBuzz gets an immutable font for shaping. The bytes move into shared storage first, since
 * both engines read them in place. The FreeType face is closed when loading ends, while the shaper
 * keeps the bytes alive through its own reference.
 */
#include "core/binary/loaded_font.h"

#include <algorithm>

#include "core/binary/freetype_face.h"
#include "core/binary/harfbuzz_shaper.h"
#include "core/binary/sfnt.h"

namespace quillora {

namespace {

std::string tag_at(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }

// The tags of the FeatureList of a GSUB or GPOS table; nothing past a bound.
void add_feature_tags(std::optional<ByteView> table, std::vector<std::string>& tags) {
  // The FeatureList offset sits at byte 6 and a header has at least 10 bytes; an absent or shorter
  // table adds no tags.
  if (!table || table->size() < 10) return;
  const ByteView t = *table;
  const uint64_t list = load_u16(t.data() + 6);
  if (!range_inside(list, 2, t.size())) return;
  const uint16_t count = load_u16(t.data() + list);
  for (uint32_t i = 0; i < count; ++i) {
    // After the two-byte count, each record is a four-byte tag and a two-byte offset: with the
    // list at 10, record 1 starts at 18. A list cut short keeps the tags read so far.
    const uint64_t record = list + 2 + 6 * uint64_t{i};
    if (!range_inside(record, 6, t.size())) return;
    tags.push_back(tag_at(t.data() + record));
  }
}

// 16.16 fixed point, made signed before the division: 0x00018000 gives 1.5 and 0xFFFF0000 gives
// -1.
float fixed_value(const uint8_t* p) { return static_cast<float>(static_cast<int32_t>(load_u32(p)) / 65536.0); }

std::vector<AxisRange> fvar_axis_ranges(std::optional<ByteView> fvar) {
  std::vector<AxisRange> out;
  if (!fvar || fvar->size() < 16) return out;
  const ByteView t = *fvar;
  const uint64_t first = load_u16(t.data() + 4), count = load_u16(t.data() + 8), size = load_u16(t.data() + 10);
  // The record size is the stride between axes and may exceed the 20 bytes read here; a smaller
  // one would make the fields of neighbouring axes overlap.
  if (size < 20) return out;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = first + i * size;
    if (!range_inside(at, 20, t.size())) break;
    const uint8_t* p = t.data() + at;
    out.push_back({tag_at(p), fixed_value(p + 4), fixed_value(p + 8), fixed_value(p + 12)});
  }
  return out;
}

// Deletes only the heap-held shared pointer; the bytes themselves go when the last owner does.
void release_bytes(void* user) { delete static_cast<std::shared_ptr<const Bytes>*>(user); }

}  // namespace

Result<LoadedFont> load_binary_font(Bytes bytes, Lang lang) {
  LoadedFont font;
  // The view below points into this shared block, so it stays valid when the LoadedFont is moved
  // out to the caller.
  font.bytes = std::make_shared<const Bytes>(std::move(bytes));
  const ByteView data = *font.bytes;
  auto opened = FreeTypeFace::open(data, lang);
  if (!opened) return fail(opened.error());

  const auto head = find_sfnt_table(data, make_tag("head"));
  const auto maxp = find_sfnt_table(data, make_tag("maxp"));
  if (!head || !maxp) return fail(freetype_error_text(FT_Err_Table_Missing, lang));
  // These minimums cover the reads that follow: the em size at byte 18 of head and the glyph count
  // at byte 4 of maxp.
  if (head->size() < 54 || maxp->size() < 6) return fail(freetype_error_text(FT_Err_Invalid_Table, lang));
  font.units_per_em = load_u16(head->data() + 18);
  const uint16_t num_glyphs = load_u16(maxp->data() + 4);

  FT_Face face = opened->face();
  // Sized by maxp, so that every declared glyph id can index the list; ids without a name keep an
  // empty string.
  font.glyph_names.resize(num_glyphs);
  if (FT_HAS_GLYPH_NAMES(face)) {
    // maxp may declare more glyphs than the face reads (a loca or charstrings
    // list cut short); the reader names none past its own count, so asking it
    // for each of up to 65 535 ids would only collect refusals.
    const FT_UInt named = static_cast<FT_UInt>(std::clamp<FT_Long>(face->num_glyphs, 0, num_glyphs));
    char name[256];
    for (FT_UInt id = 0; id < named; ++id) {
      if (FT_Get_Glyph_Name(face, id, name, sizeof name) == 0) font.glyph_names[id] = name;
    }
  }

  add_feature_tags(find_sfnt_table(data, make_tag("GSUB")), font.feature_tags);
  add_feature_tags(find_sfnt_table(data, make_tag("GPOS")), font.feature_tags);
  // Sorting must come first, because unique drops only adjacent duplicates, such as a tag present
  // in both tables.
  std::sort(font.feature_tags.begin(), font.feature_tags.end());
  font.feature_tags.erase(std::unique(font.feature_tags.begin(), font.feature_tags.end()), font.feature_tags.end());
  font.axis_ranges = fvar_axis_ranges(find_sfnt_table(data, make_tag("fvar")));
  const auto colr = find_sfnt_table(data, make_tag("COLR"));
  // 14 bytes is the length of a version 0 COLR header.
  font.has_color = colr && colr->size() >= 14;

  // The blob reads the bytes in place and keeps them alive through its own reference.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()),
                                   HB_MEMORY_MODE_READONLY, new std::shared_ptr<const Bytes>(font.bytes),
                                   release_bytes);
  hb_face_t* hb_face = hb_face_create(blob, 0);
  // The face holds its own reference to the blob, so the local one is dropped at once; on the
  // failure path below, destroying the face then frees the blob too.
  hb_blob_destroy(blob);
  // HarfBuzz reports failure by returning its empty face rather than null, and bytes it cannot
  // parse show up as a face with no glyphs.
  if (hb_face == hb_face_get_empty() || hb_face_get_glyph_count(hb_face) == 0) {
    hb_face_destroy(hb_face);
    return fail(std::string(tr(lang, "fonte illisible par le moteur de shaping", "font unreadable by the shaping engine")));
  }
  hb_face_make_immutable(hb_face);
  hb_font_t* hb_font = hb_font_create(hb_face);
  hb_face_destroy(hb_face);
  hb_font_make_immutable(hb_font);
  // The shaper takes over the only reference to the font and destroys it, which in turn releases
  // the face, the blob and its hold on the bytes.
  font.shaper = std::make_shared<const Shaper>(hb_font);
  return font;
}

std::pair<double, double> loaded_font_extents(const LoadedFont& font) {
  const auto hhea = find_sfnt_table(font.data(), make_tag("hhea"));
  // A full hhea table has 36 bytes. Without one, an em of 1000 gives 800 and -200.
  if (hhea && hhea->size() >= 36) {
    return {static_cast<int16_t>(load_u16(hhea->data() + 4)), static_cast<int16_t>(load_u16(hhea->data() + 6))};
  }
  return {0.8 * font.units_per_em, -0.2 * font.units_per_em};
}

Path compiled_glyph_path(const LoadedFont& font, uint32_t glyph_id, const std::vector<AxisSetting>& location) {
  return compiled_glyph_path(font.data(), glyph_id, location);
}

std::vector<Path> compiled_glyph_paths(const LoadedFont& font, const std::vector<uint32_t>& glyph_ids,
                                       const std::vector<AxisSetting>& location) {
  return compiled_glyph_paths(font.data(), glyph_ids, location);
}

}  // namespace quillora
