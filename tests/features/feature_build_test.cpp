// Fonts with automatic features built by our compiler and read back with
// HarfBuzz: the generated code reaches GSUB and shapes as its names promise.
#include <hb-ot.h>
#include <hb.h>

#include <fstream>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "core/binary/sfnt.h"
#include "feature_fonts.h"
#include "core/fontbuild/font_build.h"
#include "core/formats/ufo/ufo_sources.h"
#include "test_support.h"

namespace quillora {
namespace {

using test::named_rect_font;

// HarfBuzz's view of one built font. It holds a reference to the face and one to the font, and the
// destructor gives both back, so keep an instance where it was made instead of copying it.
struct HbFace {
  explicit HbFace(const Bytes& bytes) {
    // The bytes are duplicated, so the face does not depend on the caller's buffer. The face keeps
    // its own reference to the blob, which is why ours can go at once.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
    face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    font = hb_font_create(face);
  }
  ~HbFace() {
    hb_font_destroy(font);
    hb_face_destroy(face);
  }
  std::set<std::string> gsub_features() const {
    hb_tag_t tags[64];
    // On the way in the room in tags, on the way out the number written. The table lists a tag
    // once per feature record, and languages may have records of their own, so the set folds
    // repeats into one.
    unsigned count = 64;
    hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, 0, &count, tags);
    std::set<std::string> out;
    for (unsigned i = 0; i < count; ++i) {
      // hb_tag_to_string writes four characters and no terminator; the fifth byte stays zero and
      // ends the string.
      char text[5] = {};
      hb_tag_to_string(tags[i], text);
      out.insert(text);
    }
    return out;
  }
  // The glyph names HarfBuzz gives for the text shaped with the features.
  std::string shape(const std::string& text, const std::string& features) const {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    std::vector<hb_feature_t> list;
    std::size_t start = 0;
    // Splits the list at commas. An empty string gives no entries, which leaves HarfBuzz's default
    // features; -liga turns one off, and a piece that does not parse is skipped.
    while (start < features.size()) {
      auto end = features.find(',', start);
      if (end == std::string::npos) end = features.size();
      hb_feature_t f;
      if (hb_feature_from_string(features.c_str() + start, static_cast<int>(end - start), &f)) list.push_back(f);
      start = end + 1;
    }
    hb_shape(font, buffer, list.data(), static_cast<unsigned>(list.size()));
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
      char name[64];
      // After shaping, codepoint holds a glyph index and no longer a character.
      hb_font_get_glyph_name(font, info[i].codepoint, name, sizeof name);
      out += (i ? " " : "") + std::string(name);
    }
    hb_buffer_destroy(buffer);
    return out;
  }
  hb_face_t* face;
  hb_font_t* font;
};

TEST(FeatureBuild, GlyphNamesBecomeSubstitutions) {
  Font f = named_rect_font({{"a", 'a'}, {"a.sc", {}}, {"f", 'f'}, {"i", 'i'}, {"f_i", {}}, {"one", '1'}, {"one.osf", {}}});
  f.features = "# mine\n";
  auto built = compile_ttf(f);
  ASSERT_TRUE(built) << built.error().message;
  EXPECT_EQ(f.features, "# mine\n");  // the build assembles on a copy
  HbFace face(built->bytes);
  // The stored code is only a comment, so all of these come from glyph names: f_i gives liga
  // without any fix, and one.osf alone leads to both onum and lnum.
  EXPECT_EQ(face.gsub_features(), (std::set<std::string>{"liga", "lnum", "onum", "smcp"}));
  const struct {
    const char* text;
    const char* features;
    const char* glyphs;
  } cases[] = {
      {"a", "smcp", "a.sc"},      {"a", "-smcp", "a"}, {"fi", "liga", "f_i"}, {"fi", "-liga", "f i"},
      {"1", "onum", "one.osf"},   {"1", "", "one"},
  };
  for (const auto& c : cases) EXPECT_EQ(face.shape(c.text, c.features), c.glyphs) << c.text << " " << c.features;
  // With the flag off the stored code alone is compiled.
  f.auto_features = false;
  auto plain = compile_ttf(f);
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_TRUE(HbFace(plain->bytes).gsub_features().empty());
}

TEST(FeatureBuild, EveryFamilyCompiles) {
  const Font f = test::every_family_font(false);
  auto built = compile_ttf(f);
  ASSERT_TRUE(built) << built.error().message;
  HbFace face(built->bytes);
  EXPECT_EQ(face.gsub_features(),
            (std::set<std::string>{"ccmp", "locl", "liga", "smcp", "c2sc", "sups", "numr", "dnom", "frac", "lnum",
                                   "onum", "pnum", "tnum", "ordn", "calt", "salt", "ss01", "isol", "medi", "fina",
                                   "init"}));
  // In aaa the last a has already become a.alt2, so the final form, which exists for plain a only,
  // passes it by. In ra the r turns into r.short and the a still takes a.fina.
  const struct {
    const char* text;
    const char* features;
    const char* glyphs;
  } cases[] = {
      {"1/2", "frac", "one.numr fraction two.dnom"},
      // The cycle runs before the positional lookups: the first a is initial.
      {"aaa", "", "a.init a.alt1 a.alt2"},
      {"fr", "", "f_r"},
      {"ra", "", "r.short a.fina"},
      {"b", "", "b.isol"},
      {"aba", "", "a.init b.medi a.fina"},
      {"ffi", "", "f_f_i"},
      {"A", "c2sc", "A.sc"},
      {"1a", "ordn", "one ordfeminine"},
  };
  for (const auto& c : cases) EXPECT_EQ(face.shape(c.text, c.features), c.glyphs) << c.text << " " << c.features;
}

// The generated STAT block parses and compiles; the variable compiler writes
// its own STAT table of the design axes.
TEST(FeatureBuild, VariableFontWithTheStatBlockBuilds) {
  const Font f = test::every_family_font(true);
  auto built = compile_ttf(f);
  ASSERT_TRUE(built) << built.error().message;
  const auto stat = find_sfnt_table(built->bytes, make_tag("STAT"));
  ASSERT_TRUE(stat);
  ASSERT_GE(stat->size(), 20u);
  // Table numbers are big-endian: bytes 00 01 read as 1. The size check above must come first, as
  // it covers the header read here.
  const auto u16 = [&](std::size_t o) { return static_cast<unsigned>((*stat)[o] << 8 | (*stat)[o + 1]); };
  EXPECT_EQ(u16(6), 1u);  // designAxisCount
}

TEST(FeatureBuild, UfoSourcesCarryTheAssembledCode) {
  Font f = named_rect_font({{"a", 'a'}, {"a.sc", {}}});
  f.features = "# mine";
  TempDir dir;
  auto written = write_ufo_sources(f, dir.path());
  ASSERT_TRUE(written) << written.error();
  // With one master the returned path is the UFO folder itself; the two-master font in the oracle
  // test gets a designspace instead.
  std::ifstream in(*written / "features.fea");
  const std::string fea((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(fea.find("    sub a by a.sc;"), std::string::npos) << fea;
  EXPECT_TRUE(fea.ends_with("# quillora:auto fin\n# mine")) << fea;
  EXPECT_EQ(f.features, "# mine");
}

}  // namespace
}  // namespace quillora
