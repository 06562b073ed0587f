// The built fonts checked by outside tools: ots-sanitize on every TTF, OTF,
// WOFF and WOFF2; HarfBuzz shaping against fontmake's build of the same
// sources; fontTools reading the CFF table.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "core/binary/compiled_glyph.h"
#include "core/binary/woff.h"
#include "core/binary/woff2.h"
#include "core/fontbuild/otf_build.h"
#include "build_fixtures.h"
#include "core/formats/load_font_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/glyphdata/demo.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
const fs::path kMutator = fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans";

// Closes the file by the end of the statement, so a tool started next reads it whole.
void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The ASSERT and GTEST_SKIP macros return from this helper, not from the test that called it. The
// tests therefore look for ots-sanitize themselves before they build anything.
void expect_sanitized(const fs::path& path) {
  auto ots = find_program("ots-sanitize");
  if (!ots) GTEST_SKIP() << "ots-sanitize is not installed";
  auto r = run_process({.program = ots->string(), .args = {path.string()}, .time_limit = std::chrono::minutes(1)});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded()) << path << "\n" << r->out << r->err;
}

// Gives the glyph run as text, glyph names with their advances and offsets, so that two fonts can
// be compared as strings. Cluster numbers are left out of it.
std::string shape(const fs::path& font, const std::string& text) {
  auto r = run_process({.program = "hb-shape", .args = {"--no-clusters", font.string(), text},
                        .time_limit = std::chrono::minutes(1)});
  return r && r->succeeded() ? r->out : "hb-shape failed";
}

// Throws where the source can't be loaded, since a function returning a Font can't use ASSERT;
// GoogleTest reports the exception as a failure of the test.
Font mutator_light() {
  auto f = load_font_file(kMutator / "MutatorSansLightCondensed.ufo", Lang::Fr);
  if (!f) throw std::runtime_error(f.error());
  return std::move(f).value();
}

struct Sample {
  const char* name;
  Font font;
};

// Fonts with several masters are cut down to their first one, so that the TTF and the OTF of a
// sample are static fonts drawn from the same master. Lexend joins the list if its file loads;
// without it the tests go on with the others.
std::vector<Sample> samples() {
  std::vector<Sample> out;
  out.push_back({"small", test::small_font()});
  const Font demo = build_demo_project();
  out.push_back({"demo", font_for_master(demo, demo.masters.front().id)});
  out.push_back({"mutator", mutator_light()});
  auto lexend = load_font_file(fs::path(QUILLORA_THIRD_PARTY_DATA) / "glyphs" / "Lexend.glyphs", Lang::Fr);
  if (lexend) out.push_back({"lexend", font_for_master(*lexend, lexend->masters.front().id)});
  Font color = test::small_font();
  color.palettes = {{Rgba{255, 0, 0, 255}}};
  // The letter A is painted as two layers: the outline of B in palette entry 0, the red above,
  // then the outline of C in the text colour.
  edit_glyph(color, *glyph_index(color, "A")).color_layers = {{"B", 0}, {"C", kTextColorEntry}};
  out.push_back({"color", color});
  return out;
}

// Six files are checked for each sample: the TTF, the OTF, and a WOFF and WOFF2 made from each of
// them.
TEST(BuildOracle, EveryFormatPassesOtsSanitize) {
  if (!find_program("ots-sanitize")) GTEST_SKIP() << "ots-sanitize is not installed";
  TempDir dir;
  for (auto& s : samples()) {
    SCOPED_TRACE(s.name);
    auto ttf = compile_ttf(s.font);
    ASSERT_TRUE(ttf) << ttf.error().message;
    auto otf = compile_otf(s.font);
    ASSERT_TRUE(otf) << otf.error().message;
    for (const auto& [kind, bytes] : {std::pair{"ttf", &ttf->bytes}, std::pair{"otf", &otf->bytes}}) {
      // The kind stays in the name and the web suffix is added after it, as in "small.ttf.woff"
      // and "small.otf.woff"; otherwise the files of the second kind would replace those of the
      // first.
      const fs::path base = dir.path() / (std::string(s.name) + "." + kind);
      write_bytes(base, *bytes);
      expect_sanitized(base);
      auto woff = write_woff(*bytes, Lang::Fr);
      auto woff2 = write_woff2(*bytes, Lang::Fr);
      ASSERT_TRUE(woff && woff2);
      write_bytes(base.string() + ".woff", *woff);
      write_bytes(base.string() + ".woff2", *woff2);
      expect_sanitized(base.string() + ".woff");
      expect_sanitized(base.string() + ".woff2");
    }
  }
}

// A glyph whose charstring passes 65 535 bytes goes out as subroutines,
// which the sanitizer takes, in the OTF and its compressed forms.
TEST(BuildOracle, GlyphPastTheCharstringLimitPassesOtsSanitize) {
  if (!find_program("ots-sanitize")) GTEST_SKIP() << "ots-sanitize is not installed";
  TempDir dir;
  Font dots = test::small_font();
  Layer& layer = edit_glyph(dots, *glyph_index(dots, "A")).layers.begin()->second;
  // Scattered, so that the compressed forms see no pattern to squeeze.
  for (int i = 0; i < 6000; ++i) {
    // The remainders keep x within 0 to 990, y within 0 to 676 and the side within 2 to 8. For i =
    // 1 they give x = 982, y = 471 and side = 5. The largest product, 5999 × 104729, is about 628
    // million and still fits a 32-bit int.
    const double x = (i * 7919) % 991, y = (i * 104729) % 677, side = 2 + (i * 31) % 7;
    layer.contours.push_back(test::rect_contour(x, y, x + side, y + side));
  }
  auto otf = compile_otf(dots);
  ASSERT_TRUE(otf) << otf.error().message;
  auto woff = write_woff(otf->bytes, Lang::Fr);
  auto woff2 = write_woff2(otf->bytes, Lang::Fr);
  ASSERT_TRUE(woff && woff2);
  const std::pair<const char*, const Bytes*> files[] = {{"long.otf", &otf->bytes}, {"long.woff", &*woff}, {"long.woff2", &*woff2}};
  for (const auto& [name, bytes] : files) {
    write_bytes(dir.path() / name, *bytes);
    expect_sanitized(dir.path() / name);
  }
}

// The TrueType outline approximates the drawing with quadratics and the CFF one
// rounds the cubic drawing to whole units; on thin rings the two land on
// opposite sides of the drawing (0.66 % apart on the demo's "o"), so each is
// held to the drawing's own area.
TEST(BuildOracle, OutlineAreasOfOtfMatchTheTtf) {
  for (auto& s : samples()) {
    SCOPED_TRACE(s.name);
    auto ttf = compile_ttf(s.font);
    auto otf = compile_otf(s.font);
    ASSERT_TRUE(ttf && otf);
    const auto& order = ttf->names.glyph_order;
    // Glyph ids are positions in the glyph order, 0, 1, 2 and so on. The same list is used for
    // both fonts, which holds as long as the OTF keeps the order of the TTF.
    std::vector<std::uint32_t> ids(order.size());
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint32_t>(i);
    const auto a = compiled_glyph_paths(ttf->bytes, ids, {});
    const auto b = compiled_glyph_paths(otf->bytes, ids, {});
    ASSERT_EQ(a.size(), b.size());
    const std::string master = s.font.masters.front().id;
    for (std::size_t i = 0; i < order.size(); ++i) {
      // The sign of an area follows the direction of the contours, which TrueType and CFF
      // conventionally draw in opposite ways, so absolute values are compared.
      const double area_ttf = std::abs(path_area(a[i], true)), area_otf = std::abs(path_area(b[i], true));
      const Glyph* g = glyph_by_name(s.font, order[i]);
      // A compiled glyph with no drawing of its own in this master has no source area to be held
      // to, so its two compiled outlines are compared with each other.
      if (!g || !g->layers.count(master)) {
        EXPECT_NEAR(area_otf, area_ttf, 0.005 * area_ttf + 1) << order[i];
        continue;
      }
      const Path drawn = glyph_outline(s.font, order[i], master);
      const double area = std::abs(path_area(drawn, true));
      // A glyph without contours, such as the space of the small font, has area 0 and ends here.
      if (area < 1) continue;  // overlapping or self-cancelling drawings are measured only compiled
      // The added 1 keeps the tolerance useful on tiny glyphs. For the A of the small font, 400 by
      // 700 units, the area is 280,000: the OTF may be off by 1,401 and the TTF by 2,801.
      EXPECT_NEAR(area_otf, area, 0.005 * area + 1) << order[i];
      // The quadratic approximation may stray up to a unit from the drawing.
      EXPECT_NEAR(area_ttf, area, 0.01 * area + 1) << order[i];
    }
  }
}

TEST(BuildOracle, CffParsesAndCharsetIsThePostNames) {
  auto python = python_with("fontTools");
  if (!python) GTEST_SKIP() << "fontTools is not installed";
  TempDir dir;
  for (auto& s : samples()) {
    SCOPED_TRACE(s.name);
    auto ttf = compile_ttf(s.font);
    auto otf = compile_otf(s.font);
    ASSERT_TRUE(ttf && otf);
    write_bytes(dir.path() / "a.ttf", ttf->bytes);
    write_bytes(dir.path() / "a.otf", otf->bytes);
    const std::string script =
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "t = TTFont(sys.argv[1]); o = TTFont(sys.argv[2])\n"
        "cff = o['CFF '].cff\n"
        "top = cff.topDictIndex[0]\n"
        "cs = top.CharStrings\n"
        "for g in top.charset: cs[g].decompile()\n"
        "assert top.charset == t.getGlyphOrder(), (top.charset[:5], t.getGlyphOrder()[:5])\n"
        "print(cff.fontNames[0], len(top.charset))\n";
    // After -c, sys.argv[0] is "-c" itself, so the TTF is argument 1 and the OTF argument 2.
    auto r = run_process({.program = *python,
                          .args = {"-c", script, (dir.path() / "a.ttf").string(), (dir.path() / "a.otf").string()},
                          .time_limit = std::chrono::minutes(1)});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded()) << r->err;
  }
}

// Both fonts start from the same model: fontmake compiles the UFO written from it, and our build
// compiles it directly. Equal hb-shape output means the same glyph names, advances and offsets for
// the text, so kerning and substitutions that touch it are covered too.
TEST(BuildOracle, ShapingMatchesFontmake) {
  if (!find_program("fontmake") || !find_program("hb-shape")) GTEST_SKIP() << "fontmake or hb-shape is not installed";
  TempDir dir;
  struct Case {
    const char* name;
    Font font;
    std::string text;
  };
  std::vector<Case> cases = {{"mutator", mutator_light(), "HELLO WORLD"}, {"demo", build_demo_project(), "Bonjour"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir.path() / c.name;
    // The sources are written from the first master, and compile_master_ttf below is given the
    // same master's id. With different masters the advances would differ for reasons unrelated to
    // the build.
    auto sources = write_ufo_sources(font_for_master(c.font, c.font.masters.front().id), folder, {.for_build = true});
    ASSERT_TRUE(sources) << sources.error();
    const fs::path peer = folder / "peer.ttf";
    auto r = run_process({.program = "fontmake",
                          .args = {"-u", sources->string(), "-o", "ttf", "--output-path", peer.string()},
                          .time_limit = std::chrono::minutes(3)});
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->succeeded()) << r->err;
    auto ours = compile_master_ttf(c.font, c.font.masters.front().id);
    ASSERT_TRUE(ours) << ours.error().message;
    write_bytes(folder / "ours.ttf", ours->bytes);
    EXPECT_EQ(shape(folder / "ours.ttf", c.text), shape(peer, c.text));
  }
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// The CFF private values a source states, one "key value" line each.
constexpr const char* kPrivateDump = R"(
import sys
from fontTools.ttLib import TTFont
p = TTFont(sys.argv[1])['CFF '].cff.topDictIndex[0].Private
for k in ['BlueValues', 'OtherBlues', 'FamilyBlues', 'FamilyOtherBlues', 'BlueFuzz', 'BlueScale', 'BlueShift',
          'ForceBold', 'StdHW', 'StdVW', 'StemSnapH', 'StemSnapV']:
    print(k, p.rawDict.get(k))
f = TTFont(sys.argv[1])
print('isFixedPitch', f['post'].isFixedPitch, 'usWinDescent', f['OS/2'].usWinDescent)
)";

// Compares the Private DICT, the fixed pitch flag and the Windows descent of our OTF with those of
// fontmake's OTF from the same source file, as printed by one script.
TEST(BuildOracle, StatedStemsAndZonesReachTheCffAsFontmakeWritesThem) {
  auto python = python_with("fontTools");
  if (!python || !find_program("fontmake")) GTEST_SKIP() << "fontmake or fontTools is not installed";
  TempDir dir;
  const fs::path script = dir.path() / "private.py";
  std::ofstream(script) << kPrivateDump;
  // The script reads the raw dictionary and prints None for a key that isn't there, so a value
  // written by one build and omitted by the other shows as a difference. A failed run returns its
  // error text, which then appears in the comparison.
  auto dump = [&](const fs::path& otf) {
    auto d = run_process({.program = *python, .args = {script.string(), otf.string()}, .time_limit = std::chrono::minutes(1)});
    return d && d->succeeded() ? d->out : "fontTools failed: " + (d ? d->err : std::string());
  };
  // A UFO stating every value; a Glyphs 2 source with zones off its metrics,
  // stems, a fixed pitch and a negative Windows descent.
  const std::pair<fs::path, const char*> sources[] = {
      {fs::path(QUILLORA_TEST_DATA) / "build_values" / "Hints.ufo", "-u"},
      {fs::path(QUILLORA_TEST_DATA) / "glyphs" / "ZonesStems.glyphs", "-g"}};
  // The flag tells fontmake the kind of source: -u for a UFO, -g for a Glyphs file.
  for (const auto& [source, flag] : sources) {
    SCOPED_TRACE(source.filename().string());
    const fs::path peer = dir.path() / "peer.otf", ours = dir.path() / "ours.otf";
    // fontmake writes the UFOs of a Glyphs source into its working folder.
    auto r = run_process({.program = "fontmake", .args = {flag, source.string(), "-o", "otf", "--output-path", peer.string()},
                          .time_limit = std::chrono::minutes(3), .working_dir = dir.path()});
    // Both output names are reused for the second source. Stopping here on failure keeps the
    // comparison from reading the peer of the first.
    ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : std::string());
    auto font = load_font_file(source, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    auto built = compile_otf(font_for_master(*font, font->masters.front().id));
    ASSERT_TRUE(built) << built.error().message;
    write_bytes(ours, built->bytes);
    EXPECT_EQ(dump(ours), dump(peer));
  }
}

}  // namespace
}  // namespace quillora
