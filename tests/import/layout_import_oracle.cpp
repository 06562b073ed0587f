// The layout import of system fonts held against outside readers: HarfBuzz
// shaping the original and the rebuilt font gives the kerning, anchors and
// substitutions of the imported model, and fontTools' feature parser reads
// the imported feature code of every font of the corpus. Fonts that are not
// installed are skipped.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <random>
#include <set>

#include "../binary/font_corpus.h"
#include "core/formats/import/import_binary_font.h"
#include "core/formats/import/import_report.h"
#include "core/binary/loaded_font.h"
#include "core/binary/shaping.h"
#include "core/fontbuild/font_build.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "platform/files.h"
#include "core/unicode/unicode.h"

namespace quillora::testing {
namespace {

// Installed fonts are imported into the editable model, and what the model says is compared with
// what outside tools make of the same files. One helper pairs the model of a file with its loaded,
// shapeable form, and another does the same for a fresh compile of that model. The kerning,
// substitution and mark tests then shape short texts and look the results up in the model, where a
// shaped glyph id is taken as an index into font.glyphs. The last test writes feature code to a
// temporary folder and has a Python process parse it.
const fs::path kNotoDir = "/usr/share/fonts/truetype/noto";
const fs::path kDejaVuDir = "/usr/share/fonts/truetype/dejavu";

// Model and shapeable font come from the same bytes, so a glyph id out of shaping can index
// font.glyphs directly.
struct Opened {
  Bytes bytes;
  Font font;
  LoadedFont loaded;
};

std::optional<Opened> open_font(const fs::path& path) {
  Bytes bytes = read_bytes(path);
  // An empty read returns without a failure of its own. The caller open_installed has already seen
  // that the path exists, so it reports the empty result as a failure.
  if (bytes.empty()) return std::nullopt;
  auto font = import_binary_font(bytes, Lang::Fr);
  EXPECT_TRUE(font.ok()) << path << ": " << (font.ok() ? "" : font.error());
  auto loaded = load_binary_font(bytes, Lang::Fr);
  EXPECT_TRUE(loaded.ok()) << path;
  // Both the import and the load have been tried by now, so when both go wrong the log shows both.
  if (!font.ok() || !loaded.ok()) return std::nullopt;
  return Opened{std::move(bytes), std::move(font).value(), std::move(loaded).value()};
}

// The font when installed (a note when it is not).
std::optional<Opened> open_installed(const fs::path& path) {
  // A font that is absent gives nullopt without failing, and one that exists but does not open
  // gives nullopt with a failure. Callers can therefore just continue to the next font in both
  // cases.
  if (!fs::exists(path)) {
    std::printf("[ SKIP ] %s is not installed\n", path.c_str());
    return std::nullopt;
  }
  auto opened = open_font(path);
  EXPECT_TRUE(opened) << path;
  return opened;
}

fs::path system_font(const char* name) { return fs::path("/usr/share/fonts/truetype") / name; }

// The imported font built again by our compiler, loaded and imported.
struct Rebuilt {
  LoadedFont loaded;
  Font font;
};
std::optional<Rebuilt> rebuilt_of(const Font& font) {
  auto bytes = compile_ttf(font);
  EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message);
  if (!bytes.ok()) return std::nullopt;
  auto loaded = load_binary_font(bytes->bytes, Lang::Fr);
  // Importing the compiled bytes once more gives names for the rebuilt font's own glyph ids.
  // Without it, ids from the two fonts could not be matched, as nothing here assumes that they
  // keep the same order.
  auto imported = import_binary_font(bytes->bytes, Lang::Fr);
  EXPECT_TRUE(loaded.ok() && imported.ok());
  if (!loaded.ok() || !imported.ok()) return std::nullopt;
  return Rebuilt{std::move(loaded).value(), std::move(imported).value()};
}

// Glyph id → the one character that maps to it, for the glyphs a pair test
// may use: letters and other spacing characters, no marks or controls.
std::map<uint32_t, char32_t> pair_characters(const Font& font) {
  std::map<uint32_t, char32_t> out;
  for (uint32_t g = 0; g < font.glyphs.size(); ++g) {
    for (uint32_t cp : font.glyphs[g]->unicodes) {
      // The first letter of the category code is its class: L letters, N numbers, P punctuation, S
      // symbols. The first code point that qualifies wins and ends the search, so a glyph mapped
      // from several characters is tested through one of them, and a glyph with none stays out of
      // the map.
      const auto category = unicode::general_category_code(unicode::general_category(cp));
      if (category[0] == 'L' || category[0] == 'N' || category[0] == 'P' || category[0] == 'S') {
        out.emplace(g, cp);
        break;
      }
    }
  }
  return out;
}

// The pairs to check: every kerned key pair (a member of each group), then
// random pairs, up to `count`.
std::vector<std::pair<uint32_t, uint32_t>> test_pairs(const Font& font, const std::map<uint32_t, char32_t>& chars,
                                                      size_t count) {
  // A kerning key is either a glyph name or a group name. This resolves it to one glyph id: the
  // first member that exists in the font and has a usable character, or nullopt when no member
  // does, in which case the kerned pair is left out.
  auto representative = [&font, &chars](const std::string& key) -> std::optional<uint32_t> {
    std::vector<std::string> members = {key};
    if (auto group = font.groups.find(key); group != font.groups.end()) members = group->second;
    for (const std::string& m : members) {
      auto index = glyph_index(font, m);
      if (index && chars.count(static_cast<uint32_t>(*index))) return static_cast<uint32_t>(*index);
    }
    return std::nullopt;
  };
  // The set merges a pair that is kerned in several masters or drawn twice, and hands the pairs
  // back in id order.
  std::set<std::pair<uint32_t, uint32_t>> pairs;
  for (const Master& m : font.masters) {
    for (const auto& first : m.kerning) {
      auto a = representative(first.first);
      if (!a) continue;
      for (const auto& second : first.second) {
        // Leaves only the inner loop. Later first keys are still visited, but each stops here at
        // once, so the kerned pairs cannot exceed the count asked for.
        if (pairs.size() >= count) break;
        if (auto b = representative(second.first)) pairs.emplace(*a, *b);
      }
    }
  }
  std::vector<uint32_t> ids;
  for (const auto& c : chars) ids.push_back(c.first);
  // With a fixed seed a failing pair turns up again on the next run of the same build.
  std::mt19937 random(7);
  count = std::min(count, pairs.size() + ids.size() * ids.size() / 2);
  while (pairs.size() < count) {
    pairs.emplace(ids[random() % ids.size()], ids[random() % ids.size()]);
  }
  return {pairs.begin(), pairs.end()};
}

// What kern adds to the first glyph's advance, or nothing when the text does
// not shape to the two glyphs expected (another feature changed them).
std::optional<double> shaped_kerning(const LoadedFont& font, const std::string& text, uint32_t a, uint32_t b,
                                     const std::vector<AxisSetting>& location = {}) {
  // The two runs differ only in the kern feature, so subtracting the advances removes the glyph's
  // own width. An advance of 600 without kern and 540 with it gives -60.
  const auto on = shape_run(font, text, {{"kern", true}}, location);
  const auto off = shape_run(font, text, {{"kern", false}}, location);
  // The sizes are tested first, so the indexing that follows stays in range. Both runs must give
  // exactly the glyphs asked for; otherwise the difference could come from a ligature or an
  // alternate glyph and not from kerning.
  if (on.size() != 2 || off.size() != 2 || off[0].glyph_id != a || off[1].glyph_id != b || on[0].glyph_id != a ||
      on[1].glyph_id != b) {
    return std::nullopt;
  }
  return on[0].x_advance - off[0].x_advance;
}

std::string pair_text(const std::map<uint32_t, char32_t>& chars, uint32_t a, uint32_t b) {
  std::string text;
  // Both ids must be keys of the map, or at() throws. Pairs from test_pairs meet this, because
  // both of its sources draw on the same map.
  unicode::append_utf8(text, chars.at(a));
  unicode::append_utf8(text, chars.at(b));
  return text;
}

// Paths relative to the folder in system_font, shared by the kerning, substitution and mark tests.
const char* const kKernFonts[] = {"dejavu/DejaVuSans.ttf", "noto/NotoSans-Regular.ttf", "noto/NotoSerif-Regular.ttf"};

TEST(LayoutImportOracle, KerningAgreesWithHarfBuzzOnOriginalAndRebuiltFonts) {
  for (const char* name : kKernFonts) {
    auto opened = open_installed(system_font(name));
    if (!opened) continue;
    const Font& font = opened->font;
    const auto chars = pair_characters(font);
    auto rebuilt = rebuilt_of(font);
    ASSERT_TRUE(rebuilt) << name;
    const Font* rebuilt_font = &rebuilt->font;
    // The rebuilt font's glyph ids, by the names of the original's.
    std::vector<uint32_t> rebuilt_id(font.glyphs.size(), UINT32_MAX);
    // Slots are indexed by the original glyph id and filled by name. A glyph with no namesake in
    // the rebuilt font keeps UINT32_MAX, which no shaped glyph id equals.
    for (uint32_t g = 0; g < rebuilt_font->glyphs.size(); ++g) {
      if (auto index = glyph_index(font, rebuilt_font->glyphs[g]->name)) rebuilt_id[*index] = g;
    }
    const KerningContext model = kerning_context(font, font.masters[0].id);
    size_t checked = 0, mismatches = 0;
    for (const auto& [a, b] : test_pairs(font, chars, 10000)) {
      const std::string text = pair_text(chars, a, b);
      auto original = shaped_kerning(opened->loaded, text, a, b);
      if (!original) continue;
      ++checked;
      const double expected = pair_kerning(model, font.glyphs[a]->name, font.glyphs[b]->name);
      auto again = shaped_kerning(rebuilt->loaded, text, rebuilt_id[a], rebuilt_id[b]);
      // An empty optional compares unequal to any number, so a pair that the rebuilt font shapes
      // to other glyphs, or whose glyph was lost, counts as a mismatch too. The -99999 in the
      // message stands for that case.
      if (*original != expected || again != expected) {
        // The counter rises for each mismatch but only the first ten are printed; the total is
        // reported after the loop.
        if (++mismatches <= 10) {
          ADD_FAILURE() << name << ": " << font.glyphs[a]->name << " " << font.glyphs[b]->name << " original "
                        << *original << " model " << expected << " rebuilt " << again.value_or(-99999);
        }
      }
    }
    // Pairs that do not shape to their two glyphs were skipped uncounted. This floor keeps the
    // test from passing because nearly everything was skipped.
    EXPECT_GT(checked, 5000u) << name;
    EXPECT_EQ(mismatches, 0u) << name << " of " << checked;
  }
}

// Glyph names of a shaped text.
std::vector<std::string> shaped_names(const LoadedFont& loaded, const Font& font, const std::string& text,
                                      const std::vector<FeatureSetting>& features, const char* language) {
  std::vector<std::string> out;
  for (const ShapedGlyph& g : shape_run(loaded, text, features, {},
                                        language ? std::optional<std::string_view>(language) : std::nullopt)) {
    // An id beyond the model's glyph list becomes a question mark instead of an out-of-range read,
    // and then shows up as a difference between the two lists.
    out.push_back(g.glyph_id < font.glyphs.size() ? font.glyphs[g.glyph_id]->name : "?");
  }
  return out;
}

TEST(LayoutImportOracle, RebuiltFontsSubstituteAsTheOriginals) {
  struct Case {
    const char* text;
    std::vector<FeatureSetting> features;
    const char* language;
  };
  const std::vector<Case> cases = {
      {"office affluent fjord fl ffi", {}, nullptr},
      {"office affluent fjord", {{"liga", false}, {"dlig", true}}, nullptr},
      {"Hello World 123", {{"smcp", true}}, nullptr},
      {"Hello World", {{"c2sc", true}, {"smcp", true}}, nullptr},
      {"(H-É:L@L)", {{"case", true}}, nullptr},
      {"бгдпт", {}, "sr"},
      {"бгдпт", {}, "bg"},
      {"Αθήνα ΆΈΉ", {}, "el"},
      {"şţ ȘȚ", {}, "ro"},
      {"fi ffi", {}, "tr"},
  };
  for (const char* name : kKernFonts) {
    auto opened = open_installed(system_font(name));
    if (!opened) continue;
    auto rebuilt = rebuilt_of(opened->font);
    ASSERT_TRUE(rebuilt) << name;
    for (const Case& c : cases) {
      // Each font's ids are turned into names through its own model, so the comparison holds even
      // if the compile reorders glyphs.
      EXPECT_EQ(shaped_names(rebuilt->loaded, rebuilt->font, c.text, c.features, c.language),
                shaped_names(opened->loaded, opened->font, c.text, c.features, c.language))
          << name << ": " << c.text << " " << (c.language ? c.language : "");
    }
  }
}

// Base + U+0301 at a master: the mark's offset is the difference of the
// anchors the model gives the two glyphs. Returns the bases checked.
size_t check_mark_offsets(const Opened& opened, const Master& master, const std::vector<AxisSetting>& location) {
  const Font& font = opened.font;
  size_t checked = 0;
  for (const char* base : {"b", "d", "h", "k", "m", "q", "x", "B", "D", "F", "H", "K", "M", "Q", "X"}) {
    const auto shaped = shape_run(opened.loaded, std::string(base) + "\u0301", {}, location);
    // The shaper can compose base and accent into one glyph, as m with U+0301 has the precomposed
    // form U+1E3F. There is then no mark offset to measure.
    if (shaped.size() != 2) continue;
    const Glyph& b = *font.glyphs.at(shaped[0].glyph_id);
    const Glyph& m = *font.glyphs.at(shaped[1].glyph_id);
    bool found = false, named = false;
    for (const Anchor& on_base : b.layers.at(master.id).anchors) {
      for (const Anchor& on_mark : m.layers.at(master.id).anchors) {
        // Anchors pair by name: "top" on the base takes "_top" on the mark. Several names may
        // match, and it is enough that one of them explains the offset.
        if (on_mark.name != "_" + on_base.name) continue;
        named = true;
        // The mark is placed after the base's advance, so that advance is subtracted from the
        // horizontal offset. A base anchor at x 300, a mark anchor at x 100 and an advance of 600
        // give 300 - 100 - 600 = -400. The vertical offset needs no such term.
        found = found || (shaped[1].x_offset == on_base.x - on_mark.x - shaped[0].x_advance &&
                          shaped[1].y_offset == on_base.y - on_mark.y);
      }
    }
    // A mark the font does not attach to this base, in the model as in shaping.
    if (!named && shaped[1].x_offset == 0 && shaped[1].y_offset == 0) continue;
    // A mark that shaping moves although the model has no matching anchor names also arrives here
    // with found still false, so an anchor lost in the import is a failure.
    EXPECT_TRUE(found) << master.name << ": " << b.name << " + " << m.name << " at " << shaped[1].x_offset << ", "
                       << shaped[1].y_offset;
    ++checked;
  }
  return checked;
}

TEST(LayoutImportOracle, MarkOffsetsAreTheAnchorDifferences) {
  for (const char* name : kKernFonts) {
    auto opened = open_installed(system_font(name));
    if (!opened) continue;
    // More than ten of the fifteen bases must really have been compared, since bases that compose
    // or take no mark are skipped.
    EXPECT_GT(check_mark_offsets(*opened, opened->font.masters[0], {}), 10u) << name;
  }
}

TEST(LayoutImportOracle, EachMasterKernsAsTheVariableFontAtItsLocation) {
  for (const fs::path& path : {fs::path("/usr/share/fonts/truetype/inter-vf/Inter.var.ttf"),
                               fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSans-VF.ttf"}) {
    auto opened = open_installed(path);
    if (!opened) continue;
    const Font& font = opened->font;
    ASSERT_GT(font.masters.size(), 1u) << path;
    const auto chars = pair_characters(font);
    // Collected once across all masters, so a pair kerned in a single master is also checked at
    // the locations of the others.
    const auto pairs = test_pairs(font, chars, 3000);
    for (const Master& master : font.masters) {
      std::vector<AxisSetting> location;
      for (const Axis& axis : font.axes) {
        auto it = master.location.find(axis.tag);
        // An axis that the master's location does not mention is set to its default, so the
        // shaping location names each axis of the font.
        location.push_back({axis.tag, static_cast<float>(it == master.location.end() ? axis.default_ : it->second)});
      }
      const KerningContext model = kerning_context(font, master.id);
      size_t checked = 0, mismatches = 0;
      for (const auto& [a, b] : pairs) {
        auto shaped = shaped_kerning(opened->loaded, pair_text(chars, a, b), a, b, location);
        if (!shaped) continue;
        ++checked;
        const double expected = pair_kerning(model, font.glyphs[a]->name, font.glyphs[b]->name);
        // The increment sits behind the inequality, so only real mismatches are counted, and the
        // first five are printed.
        if (*shaped != expected && ++mismatches <= 5) {
          ADD_FAILURE() << path.filename() << " " << master.name << ": " << font.glyphs[a]->name << " "
                        << font.glyphs[b]->name << " shaped " << *shaped << " model " << expected;
        }
      }
      EXPECT_GT(checked, 100u) << master.name;
      EXPECT_EQ(mismatches, 0u) << path.filename() << " " << master.name << " of " << checked;
      // Only the offset expectations inside the helper apply here; no minimum number of bases is
      // asked for.
      check_mark_offsets(*opened, master, location);
    }
  }
}

// Every font of the two families, imported; fontTools' feature parser reads
// each imported feature code with the font's glyph names, in one process.
constexpr const char* kParseScript = R"PY(
import os, sys
from fontTools.feaLib.parser import Parser
folder = sys.argv[1]
stems = sorted(f[:-4] for f in os.listdir(folder) if f.endswith('.fea'))
bad = 0
for stem in stems:
    names = open(os.path.join(folder, stem + '.names'), encoding='utf-8').read().split('\n')
    try:
        Parser(os.path.join(folder, stem + '.fea'), glyphNames=names).parse()
    except Exception as e:
        bad += 1
        print(stem, str(e)[:300])
print('parsed', len(stems), 'failed', bad)
)PY";

TEST(LayoutImportOracle, FeaLibParsesTheImportedCodeOfEveryCorpusFont) {
  if (!fonttools_python()) GTEST_SKIP() << "fontTools is not installed";
  std::vector<fs::path> fonts = fonts_below(kNotoDir);
  const auto dejavu = fonts_below(kDejaVuDir);
  fonts.insert(fonts.end(), dejavu.begin(), dejavu.end());
  if (fonts.empty()) GTEST_SKIP() << "neither fonts-noto-core nor fonts-dejavu-core is installed";
  auto folder = make_private_temp_dir("layoutimport");
  ASSERT_TRUE(folder.ok());
  size_t written = 0;
  for (const fs::path& path : fonts) {
    auto font = import_binary_font(read_bytes(path), Lang::Fr);
    ASSERT_TRUE(font.ok()) << path << ": " << font.error();
    std::string names;
    for (const auto& g : font->glyphs) names += g->name + "\n";
    // Drops the final newline. The script splits on newlines, so "A\nB\n" would otherwise yield a
    // third, empty glyph name.
    names.pop_back();
    // The script joins the two files of a font by this stem, so stems must be unique across both
    // families. A repeated one would overwrite the earlier files, and the number written would
    // exceed the number parsed.
    const std::string stem = (*folder / path.stem()).string();
    ASSERT_TRUE(write_bytes(stem + ".fea", Bytes(font->features.begin(), font->features.end())));
    ASSERT_TRUE(write_bytes(stem + ".names", Bytes(names.begin(), names.end())));
    ++written;
  }
  auto outcome = run_fonttools(kParseScript, {folder->string()});
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->succeeded()) << outcome->err;
  // The script catches parse errors and still exits normally, so the exit status alone does not
  // reveal them. Matching the summary line checks both that no font failed and that as many were
  // parsed as were written.
  EXPECT_NE(outcome->out.find(fmt::format("parsed {} failed 0", written)), std::string::npos)
      << outcome->out;
  // With an error code passed in, a failed removal does not throw and so does not fail the test.
  std::error_code ec;
  fs::remove_all(*folder, ec);
}

}  // namespace
}  // namespace quillora::testing
