// The text mode's glyphs against hb-shape: the ids, advances and offsets of
// every laid-out line are the engine's own, with features and variations.
#include <fstream>
#include <iterator>
#include <regex>

#include <gtest/gtest.h>

#include "app/ui/preview/preview_painters.h"
#include "platform/files.h"
#include "platform/process.h"
#include "test_support.h"

using namespace quillora;

namespace {

// A file that does not open and one that does not parse both come back empty; the caller reports
// the path.
std::optional<LoadedFont> load_font(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto font = load_binary_font(std::move(bytes), Lang::Fr);
  if (!font) return std::nullopt;
  return std::move(font).value();
}

// One glyph as hb-shape reports it: offsets and horizontal advance. The cluster and the vertical
// advance are matched in the output but not kept.
struct HbGlyph {
  uint32_t id;
  double dx, dy, ax;
};

std::vector<HbGlyph> hb_shape(const std::string& font, const std::string& text, const std::string& features,
                              const std::string& variations) {
  // Without glyph names "g" holds the numeric id, and digits are all the pattern below accepts
  // there.
  std::vector<std::string> args{"--no-glyph-names", "--output-format=json"};
  if (!features.empty()) args.push_back("--features=" + features);
  if (!variations.empty()) args.push_back("--variations=" + variations);
  // The text goes in a file: as an argument hb-shape decodes it by the locale,
  // and fails where LANG names one the machine lacks.
  TempDir folder;
  const std::filesystem::path text_file = folder.path() / "text.txt";
  EXPECT_TRUE(write_file_safely(text_file, text));
  args.push_back("--text-file=" + text_file.string());
  args.push_back(font);
  auto r = run_process({.program = "hb-shape", .args = args, .time_limit = std::chrono::seconds(60)});
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(r && r->exit_code == 0) << (r ? r->err : r.error().description);
  std::vector<HbGlyph> out;
  if (!r) return out;
  // The keys must come in exactly this order. A glyph written differently is skipped without an
  // error, and shows up as a count mismatch in the caller.
  static const std::regex glyph(R"re(\{"g":(\d+),"cl":\d+,"dx":(-?[\d.]+),"dy":(-?[\d.]+),"ax":(-?[\d.]+),"ay":-?[\d.]+\})re");
  for (std::sregex_iterator it(r->out.begin(), r->out.end(), glyph), end; it != end; ++it)
    out.push_back({uint32_t(std::stoul((*it)[1])), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return out;
}

}  // namespace

TEST(PreviewShapingOracle, TextModeGlyphsAreHbShapes) {
  if (!find_program("hb-shape")) GTEST_SKIP() << "hb-shape (libharfbuzz-bin) is not installed";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::string mutator = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans-VF.ttf";
  struct Case {
    std::string font, text, hb_features, hb_variations;
    std::vector<FeatureSetting> features;
    std::vector<AxisSetting> location;
  };
  // Each setting is given twice, as text for hb-shape and as structures for the layout, and the
  // two must agree: "-liga" goes with liga set to false. The Hebrew case makes the automatic
  // direction choose right to left.
  const Case cases[] = {
      {dejavu, "AVATAR To Wave", "", "", {}, {}},
      {dejavu, "office affine", "-liga", "", {{"liga", false}}, {}},
      {dejavu, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", "", "", {}, {}},
      {mutator, "LIVE AVATAR", "", "wght=700", {}, {{"wght", 700}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto font = load_font(c.font);
    if (!font) {
      // A missing font fails its own case and lets the others run.
      ADD_FAILURE() << "cannot read " << c.font;
      continue;
    }
    // One line wide enough for the whole text.
    const TextModeLayout layout =
        layout_text_mode(*font, c.text, 1e6f, 72, 0, c.features, c.location, TextDirection::Auto);
    // Fatal, since the next line reads the first line's glyphs and the comparison needs the whole
    // text in it.
    ASSERT_EQ(layout.shaped.size(), 1u);
    const auto& glyphs = layout.shaped[0].glyphs;
    // The same shapes whatever locale the run names, one the machine lacks included.
    for (const char* locale : {"", "xx_YY.UTF-8", "C.UTF-8"}) {
      SCOPED_TRACE(locale);
      EnvVar lang("LANG", *locale ? locale : nullptr);
      // LC_ALL overrides LANG, so setting LANG alone could leave the run in another locale.
      EnvVar all("LC_ALL", *locale ? locale : nullptr);
      const auto expected = hb_shape(c.font, c.text, c.hb_features, c.hb_variations);
      // Equal counts keep the index below within both lists.
      ASSERT_EQ(glyphs.size(), expected.size());
      for (size_t i = 0; i < glyphs.size(); ++i) {
        EXPECT_EQ(glyphs[i].glyph_id, expected[i].id) << i;
        // Ids must be equal, but positions may differ by a rounding to whole units: 612.5 against
        // 613 passes, a full unit does not.
        EXPECT_NEAR(glyphs[i].x_advance, expected[i].ax, 0.51) << i;
        EXPECT_NEAR(glyphs[i].x_offset, expected[i].dx, 0.51) << i;
        EXPECT_NEAR(glyphs[i].y_offset, expected[i].dy, 0.51) << i;
      }
    }
  }
}
