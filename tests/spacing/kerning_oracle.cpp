// The kerning the spacing chain leaves, as fonts built from it apply it: the
// Latin letters of DejaVu Sans kerned, grouped and compressed here, written
// as UFO sources, built by our compiler and by fontmake, then shaped by
// HarfBuzz. The first glyph of every pair advances by its width plus the
// pair's kerning through the groups, on both builds.
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "core/fontbuild/font_build.h"
#include "core/formats/ufo/ufo_sources.h"
#include "latin_subset.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "platform/process.h"
#include "core/spacing/autokern.h"
#include "core/spacing/kern_compression.h"
#include "core/spacing/kern_groups.h"
#include "test_support.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

enum class PairKind { Glyphs, Groups, Exception };

struct ShapedPair {
  std::string left, right;
  PairKind kind;
};

// A member of the key's side with a code point outside the marks: the glyph
// itself, or the first such member of the group.
std::optional<std::string> typeable(const Font& font, const std::string& key) {
  auto usable = [&](const std::string& name) {
    auto i = glyph_index(font, name);
    return i && !font.glyphs[*i]->unicodes.empty() && !(font.glyphs[*i]->unicodes[0] >= 0x300 &&
                                                        font.glyphs[*i]->unicodes[0] < 0x370);
  };
  if (!is_group_key(key)) return usable(key) ? std::optional(key) : std::nullopt;
  auto g = font.groups.find(key);
  if (g == font.groups.end()) return std::nullopt;
  for (const std::string& m : g->second)
    if (usable(m)) return m;
  return std::nullopt;
}

// Up to `limit` pairs of each kind from the master's entries: glyph pairs,
// group pairs, and glyph-with-group entries whose glyph is itself in a group
// of its side (an exception to the group's value).
std::vector<ShapedPair> pairs_to_shape(const Font& font, const Master& master, size_t limit) {
  std::map<PairKind, size_t> taken;
  std::vector<ShapedPair> out;
  for (const auto& first : master.kerning)
    for (const auto& second : first.second) {
      const bool g1 = is_group_key(first.first), g2 = is_group_key(second.first);
      PairKind kind = g1 && g2 ? PairKind::Groups : PairKind::Glyphs;
      if (g1 != g2) {
        const std::string& glyph = g1 ? second.first : first.first;
        const bool grouped = kerning_group_of(font, glyph, g1 ? kKern2Prefix : kKern1Prefix).has_value();
        if (!grouped) continue;
        kind = PairKind::Exception;
      } else if (!g1 && (kerning_group_of(font, first.first, kKern1Prefix) ||
                         kerning_group_of(font, second.first, kKern2Prefix))) {
        kind = PairKind::Exception;
      }
      if (taken[kind] >= limit) continue;
      auto l = typeable(font, first.first), r = typeable(font, second.first);
      if (!l || !r) continue;
      out.push_back({*l, *r, kind});
      ++taken[kind];
    }
  return out;
}

std::string text_of(const Font& font, const std::string& name) {
  std::string text;
  unicode::append_utf8(text, char32_t(font.glyphs[*glyph_index(font, name)]->unicodes[0]));
  return text;
}

// The first glyph's advance in each line HarfBuzz shaped ("[12+1234|…]").
std::vector<long> first_advances(const fs::path& font_file, const fs::path& text_file) {
  auto r = run_process({.program = "hb-shape",
                        .args = {"--features=kern", "--no-clusters", "--no-glyph-names",
                                 "--text-file=" + text_file.string(), font_file.string()},
                        .time_limit = std::chrono::minutes(1)});
  std::vector<long> advances;
  if (!r || !r->succeeded()) return advances;
  std::istringstream lines(r->out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t plus = line.find('+'), end = line.find_first_of("|@]", plus);
    advances.push_back(plus == std::string::npos ? -99999 : std::stol(line.substr(plus + 1, end - plus - 1)));
  }
  return advances;
}

TEST(KerningOracle, BuiltFontsApplyTheGroupedAndCompressedKerning) {
  if (!find_program("fontmake") || !find_program("hb-shape")) GTEST_SKIP() << "fontmake or hb-shape is not installed";
  auto loaded = testing::latin_subset("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!loaded) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  Font font = std::move(*loaded);
  // The font's own feature code would add its own kerning lookups to ours.
  font.features.clear();
  const std::string master = font.masters[0].id;
  AutokernParams params;
  params.accented = true;
  ASSERT_TRUE(autokern_master(font, master, params));
  auto placed = apply_kern_groups(font, plan_kern_groups(font, master, 0.1), Lang::Fr);
  ASSERT_TRUE(placed) << placed.error();
  auto compressed = apply_kerning_compression(font, master, plan_kerning_compression(font, master, 10), Lang::Fr);
  ASSERT_TRUE(compressed) << compressed.error();

  const std::vector<ShapedPair> pairs = pairs_to_shape(font, font.masters[0], 300);
  std::map<PairKind, size_t> kinds;
  for (const ShapedPair& p : pairs) ++kinds[p.kind];
  ASSERT_GT(kinds[PairKind::Glyphs], 0u);
  ASSERT_GT(kinds[PairKind::Groups], 0u);
  ASSERT_GT(kinds[PairKind::Exception], 0u);

  TempDir dir;
  const fs::path text_file = dir.path() / "pairs.txt";
  {
    std::ofstream text(text_file);
    for (const ShapedPair& p : pairs) text << text_of(font, p.left) << text_of(font, p.right) << "\n";
  }
  auto ours = compile_master_ttf(font, master);
  ASSERT_TRUE(ours) << ours.error().message;
  std::ofstream(dir.path() / "ours.ttf", std::ios::binary)
      .write(reinterpret_cast<const char*>(ours->bytes.data()), std::streamsize(ours->bytes.size()));
  auto sources = write_ufo_sources(font_for_master(font, master), dir.path() / "src", {.for_build = true});
  ASSERT_TRUE(sources) << sources.error();
  auto built = run_process({.program = "fontmake",
                            .args = {"-u", sources->string(), "-o", "ttf", "--keep-overlaps", "--output-path",
                                     (dir.path() / "peer.ttf").string()},
                            .time_limit = std::chrono::minutes(5)});
  ASSERT_TRUE(built && built->succeeded()) << (built ? built->err : built.error().description);

  const auto our_advances = first_advances(dir.path() / "ours.ttf", text_file);
  const auto peer_advances = first_advances(dir.path() / "peer.ttf", text_file);
  ASSERT_EQ(our_advances.size(), pairs.size());
  ASSERT_EQ(peer_advances.size(), pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    const ShapedPair& p = pairs[i];
    const Glyph& left = *font.glyphs[*glyph_index(font, p.left)];
    const long expected = std::lround(left.layers.at(master).width + pair_kerning(font, master, p.left, p.right));
    EXPECT_EQ(our_advances[i], expected) << p.left << " " << p.right << " (ours)";
    EXPECT_EQ(peer_advances[i], expected) << p.left << " " << p.right << " (fontmake)";
  }
}

}  // namespace
}  // namespace quillora
