// The embedding permissions (OS/2 fsType) and the trademark (name ID 7) go
// from a UFO's font information through the model into the built fonts, as
// stated, and a font that states neither builds with fsType 4 as before.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/binary/name_table.h"
#include "core/binary/sfnt.h"
#include "core/fontbuild/font_build.h"
#include "core/fontbuild/otf_build.h"
#include "build_fixtures.h"
#include "core/formats/ufo/ufo_sources.h"
#include "test_support.h"
#include "ufo/ufo.h"

namespace quillora {
namespace {

// What a built font states, read from its binary tables; an empty optional means the table or the
// name record was not found.
struct Rights {
  std::optional<uint16_t> fs_type;
  std::optional<std::string> trademark;
};

Rights rights_of(const Bytes& font) {
  Rights r;
  // fsType follows four 16-bit fields in OS/2, hence byte 8, and its two bytes need a table of at
  // least 10.
  if (auto os2 = find_sfnt_table(font, make_tag("OS/2")); os2 && os2->size() >= 10) r.fs_type = load_u16(os2->data() + 8);
  r.trademark = name_table_string(font, 7);
  return r;
}

TEST(FontRights, UfoFontInformationReachesTheBuiltFonts) {
  struct Case {
    const char* what;
    // An empty list is not the same as none: it states fsType 0, while an absent key leaves the
    // model unset and builds as 4.
    std::optional<std::vector<int64_t>> os2_type;  // openTypeOS2Type; none: the key is absent
    std::optional<std::string> trademark;
    std::optional<uint16_t> model_fs_type;
    uint16_t built_fs_type;
  };
  // The key lists bit numbers, so {3} gives 1 << 3 = 8 and {1, 8} gives 2 + 256 = 0x102.
  const Case cases[] = {
      {"not stated", std::nullopt, std::nullopt, std::nullopt, 4},
      {"installable", std::vector<int64_t>{}, std::nullopt, 0, 0},
      {"editable", std::vector<int64_t>{3}, std::nullopt, 8, 8},
      {"restricted, no subsetting", std::vector<int64_t>{1, 8}, "Sample is a trademark of Example.", 0x102, 0x102},
      {"trademark alone", std::nullopt, "Sample is a trademark of Example.", std::nullopt, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto written = write_ufo_sources(test::small_font(), dir.path());
    ASSERT_TRUE(written) << written.error();
    auto ufo = ufo::read_ufo(*written, Lang::Fr);
    ASSERT_TRUE(ufo) << ufo.error();
    // Set even when the case holds none, so that nothing the fixture wrote for these two fields
    // can decide the result.
    ufo->info.openTypeOS2Type = c.os2_type;
    ufo->info.trademark = c.trademark;
    // Written over the same sources, so the read below takes the values from disk.
    ASSERT_TRUE(ufo::write_ufo(*written, *ufo, Lang::Fr));

    auto font = read_single_ufo(*written, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ(font->info.fs_type, c.model_fs_type);
    // The model keeps an absent trademark as an empty string, whereas the built font must then
    // have no name ID 7 at all.
    EXPECT_EQ(font->info.trademark, c.trademark.value_or(""));

    auto ttf = compile_ttf(*font);
    ASSERT_TRUE(ttf) << ttf.error().message;
    const Rights built = rights_of(ttf->bytes);
    EXPECT_EQ(built.fs_type, c.built_fs_type);
    EXPECT_EQ(built.trademark, c.trademark);
    auto otf = compile_otf(*font);
    ASSERT_TRUE(otf) << otf.error().message;
    const Rights cff = rights_of(otf->bytes);
    EXPECT_EQ(cff.fs_type, c.built_fs_type);
    EXPECT_EQ(cff.trademark, c.trademark);

    // Saved as UFO again, the model's values come back as they were.
    TempDir again;
    auto rewritten = write_ufo_sources(*font, again.path());
    ASSERT_TRUE(rewritten) << rewritten.error();
    auto back = read_single_ufo(*rewritten, Lang::Fr);
    ASSERT_TRUE(back) << back.error();
    // Compares the whole font information, so a loss in any other field on the way through UFO
    // fails here too.
    EXPECT_EQ(back->info, font->info);
  }
}

TEST(FontRights, VariableFontKeepsTheStatedPermissions) {
  Font f = test::small_font();
  f.axes.push_back(new_axis("wght", "Weight", 400, 400, 700));
  create_master(f, "Bold", "m01");
  // Places the second master at the axis maximum, away from the default of 400.
  f.masters[1].location["wght"] = 700;
  // Zero differs from the 4 of an unstated value, so treating 0 as unset would show.
  f.info.fs_type = 0;
  f.info.trademark = "Mark";
  auto built = compile_ttf(f);
  ASSERT_TRUE(built) << built.error().message;
  // Without fvar the checks below would only be repeating the static case.
  ASSERT_TRUE(find_sfnt_table(built->bytes, make_tag("fvar")));
  const Rights r = rights_of(built->bytes);
  EXPECT_EQ(r.fs_type, 0);
  EXPECT_EQ(r.trademark, "Mark");
}

}  // namespace
}  // namespace quillora
