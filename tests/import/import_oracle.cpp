// Compiled fonts imported beside fontTools and FreeType: every font of the
// corpus (the system fonts, or QUILLORA_FONT_CORPUS) against fontTools' glyph
// count, best cmap and hmtx in one Python process; sampled outlines against
// FreeType; axes, instances and masters of variable fonts against fvar, avar
// and gvar as fontTools reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "core/binary/compiled_glyph.h"
#include "import_fixtures.h"
#include "core/model/location.h"
#include "core/model/outline.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// For each font: "font <numGlyphs>", "cmap cp:gid …", "hmtx advance …".
constexpr const char* kCorpusScript = R"PY(
import sys
from fontTools.ttLib import TTFont
for path in sys.argv[1:]:
    try:
        font = TTFont(path, lazy=True, fontNumber=0)
        order = font.getGlyphOrder()
        ids = {name: i for i, name in enumerate(order)}
        cmap = font.getBestCmap() or {}
        hmtx = font['hmtx'].metrics
        print('font', font['maxp'].numGlyphs)
        print('cmap', ' '.join('%d:%d' % (cp, ids[n]) for cp, n in sorted(cmap.items()) if n in ids))
        print('hmtx', ' '.join(str(hmtx[n][0]) if n in hmtx else '-' for n in order))
    except Exception as e:
        print('error', repr(e).replace('\n', ' '))
        print('cmap')
        print('hmtx')
)PY";

// Axes, avar maps, instances and the distinct gvar peaks of one font.
constexpr const char* kVariationScript = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
name = font['name']
for a in font['fvar'].axes:
    print('axis', a.axisTag, a.minValue, a.defaultValue, a.maxValue)
    if 'avar' in font:
        print('map', ' '.join('%r:%r' % kv for kv in sorted(font['avar'].segments.get(a.axisTag, {}).items())))
    else:
        print('map')
for inst in font['fvar'].instances:
    n = name.getDebugName(inst.subfamilyNameID) or ''
    print('instance', ' '.join('%r' % inst.coordinates[a.axisTag] for a in font['fvar'].axes), n)
tags = [a.axisTag for a in font['fvar'].axes]
peaks = set()
if 'gvar' in font:
    for variations in font['gvar'].variations.values():
        for v in variations:
            peaks.add(tuple(v.axes[t][1] if t in v.axes else 0.0 for t in tags))
for p in sorted(peaks):
    print('peak', ' '.join('%r' % x for x in p))
)PY";

// Arguments: the font, glyph ids joined by commas, then one location per
// master as "tag=value,…". Prints each location's advances of those glyphs.
constexpr const char* kWidthsScript = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
order = font.getGlyphOrder()
ids = [int(i) for i in sys.argv[2].split(',')]
for setting in sys.argv[3:]:
    location = {k: float(v) for k, v in (kv.split('=') for kv in setting.split(',') if kv)}
    glyphs = font.getGlyphSet(location=location)
    print(' '.join(repr(glyphs[order[i]].width) for i in ids))
)PY";

// Splits on runs of whitespace, so an empty line gives an empty vector. On the labelled lines the
// scripts print, token 0 is the label and the data starts at index 1.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// One component is enough: a layer that mixes contours and components counts as composite too, and
// the outline comparisons skip it, since its own contours are not the glyph's whole drawing.
bool is_composite_layer(const Layer& layer) { return !layer.components.empty(); }

// The default layer of sampled glyphs equals FreeType's outline, reversed for TrueType.
void expect_sampled_outlines(const fs::path& path, const Bytes& bytes, const Font& font) {
  // The presence of a glyf table decides the winding: TrueType contours run the opposite way to
  // PostScript ones, so only fonts with that table have the expected contours reversed.
  const bool truetype = find_sfnt_table(bytes, make_tag("glyf")).has_value();
  const std::string master = default_location_master(font).id;
  std::vector<uint32_t> sample;
  // Takes about a dozen glyphs spread over the font: 250 glyphs give a step of 20 and the ids 0,
  // 20 … 240. Below 12 glyphs the division gives 0, and without the max the loop would never
  // advance.
  for (uint32_t g = 0; g < font.glyphs.size(); g += std::max<size_t>(1, font.glyphs.size() / 12)) sample.push_back(g);
  std::vector<AxisSetting> at_default;
  // Every axis is set to its default, so the paths are drawn where the default master sits. A
  // static font has no axes and passes an empty list.
  for (const Axis& a : font.axes) at_default.push_back({a.tag, static_cast<float>(a.default_)});
  const auto paths = compiled_glyph_paths(bytes, sample, at_default);
  for (size_t i = 0; i < sample.size(); ++i) {
    // Glyph ids index font.glyphs directly, so the comparison depends on the import keeping the
    // glyph order of the file; paths[i] belongs to sample[i].
    const Layer& layer = font.glyphs[sample[i]]->layers.at(master);
    if (is_composite_layer(layer)) continue;
    std::vector<Contour> expected = contours_from_path(paths[i], SmoothDetection::Off);
    if (truetype) {
      for (Contour& c : expected) reverse_contour(c);
    }
    // The counts must agree before contours and nodes are indexed in step. A fatal failure here
    // returns from this helper only, and the calling test carries on with its next font.
    ASSERT_EQ(layer.contours.size(), expected.size()) << path << " glyph " << sample[i];
    for (size_t c = 0; c < expected.size(); ++c) {
      ASSERT_EQ(layer.contours[c].nodes.size(), expected[c].nodes.size()) << path << " glyph " << sample[i];
      for (size_t n = 0; n < expected[c].nodes.size(); ++n) {
        // Compared exactly, since no variation is applied at the default location. Only positions
        // are checked, not node kinds or smoothness.
        EXPECT_EQ(layer.contours[c].nodes[n].x, expected[c].nodes[n].x) << path << " glyph " << sample[i];
        EXPECT_EQ(layer.contours[c].nodes[n].y, expected[c].nodes[n].y) << path << " glyph " << sample[i];
      }
    }
  }
}

}  // namespace

TEST(ImportCorpusOracle, EveryFontAgainstFontToolsAndFreeType) {
  if (!fonttools_python()) GTEST_SKIP() << "fontTools is not installed";
  const auto fonts = all_fonts();
  if (fonts.empty()) GTEST_SKIP() << "no font in the system font folders or QUILLORA_FONT_CORPUS";
  std::vector<std::string> args;
  for (const auto& p : fonts) args.push_back(p.string());
  // One process handles the whole corpus. Its output is read back by position, three lines per
  // font in the order of the arguments, which is why the script's error branch also prints bare
  // cmap and hmtx lines.
  auto r = run_fonttools(kCorpusScript, args);
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "python did not start");
  std::istringstream lines(r->out);
  size_t checked = 0;
  for (const fs::path& path : fonts) {
    std::string head, cmap_line, hmtx_line;
    ASSERT_TRUE(std::getline(lines, head) && std::getline(lines, cmap_line) && std::getline(lines, hmtx_line));
    const Bytes bytes = read_bytes(path);
    // The import runs before the error line is looked at, so it is exercised even on fonts that
    // fontTools rejects; for those its result is ignored.
    auto font = import_binary_font(bytes, Lang::Fr);
    if (head.rfind("error", 0) == 0) continue;  // fontTools cannot read it either
    ASSERT_TRUE(font.ok()) << path << ": " << font.error();
    const auto count = words(head);
    // Fatal on a mismatch, because the glyph loop below pairs ids with fontTools' lists one by
    // one.
    ASSERT_EQ(font->glyphs.size(), std::stoul(count.at(1))) << path;
    EXPECT_TRUE(duplicate_glyph_names(*font).empty()) << path;
    // Turns the code point to glyph pairs round into glyph to code points, as several code points
    // may share a glyph: "32:3 65:36 160:3" becomes 3 → {32, 160} and 36 → {65}.
    std::map<uint32_t, std::set<uint32_t>> expected_cmap;
    auto cmap = words(cmap_line);
    for (size_t i = 1; i < cmap.size(); ++i) {
      const auto colon = cmap[i].find(':');
      expected_cmap[std::stoul(cmap[i].substr(colon + 1))].insert(std::stoul(cmap[i].substr(0, colon)));
    }
    const auto advances = words(hmtx_line);
    const std::string master = default_location_master(*font).id;
    for (uint32_t g = 0; g < font->glyphs.size(); ++g) {
      const Glyph& glyph = *font->glyphs[g];
      // The subscript creates an empty set for a glyph that no code point reaches, so such a glyph
      // is required to have no unicodes at all.
      const auto& want = expected_cmap[g];
      ASSERT_EQ(std::set<uint32_t>(glyph.unicodes.begin(), glyph.unicodes.end()), want) << path << " glyph " << g;
      // Token 0 is the label, so the advance of glyph g is token g + 1. A dash marks a glyph that
      // hmtx does not list, and its width is not compared.
      if (g + 1 < advances.size() && advances[g + 1] != "-") {
        ASSERT_EQ(glyph.layers.at(master).width, std::stod(advances[g + 1])) << path << " glyph " << g;
      }
    }
    expect_sampled_outlines(path, bytes, *font);
    ++checked;
  }
  std::cout << checked << " fonts imported and compared\n";
  // A corpus in which fontTools rejected every font would otherwise pass without a single
  // comparison.
  EXPECT_GT(checked, 0u);
}

TEST(ImportVariationOracle, AxesInstancesAndMastersAgreeWithFontTools) {
  if (!fonttools_python()) GTEST_SKIP() << "fontTools is not installed";
  // MutatorSans comes from the project's test data and is always in the list, while Inter is added
  // only when it is installed.
  std::vector<fs::path> fonts = {fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSans-VF.ttf"};
  const fs::path inter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
  if (fs::exists(inter)) fonts.push_back(inter);
  else std::cout << "fonts-inter-variable is not installed: Inter is skipped\n";
  for (const fs::path& path : fonts) {
    const Bytes bytes = read_bytes(path);
    Font font = imported(bytes);
    auto r = run_fonttools(kVariationScript, {path.string()});
    ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "python did not start");
    std::istringstream lines(r->out);
    // Running positions in the font's own lists: each axis or instance line is matched with the
    // next entry, so the order is checked along with the values.
    size_t axis = 0, instance = 0;
    std::vector<std::vector<double>> locations;  // normalised: peaks, then the seeds
    for (std::string line; std::getline(lines, line);) {
      const auto w = words(line);
      if (w[0] == "axis") {
        ASSERT_LT(axis, font.axes.size());
        const Axis& a = font.axes[axis++];
        EXPECT_EQ(a.tag, w[1]);
        EXPECT_NEAR(a.min, std::stod(w[2]), 1e-3);
        EXPECT_NEAR(a.default_, std::stod(w[3]), 1e-3);
        EXPECT_NEAR(a.max, std::stod(w[4]), 1e-3);
      } else if (w[0] == "map") {
        // The script prints a map line straight after its axis line, which has already advanced
        // the counter, hence the step back by one.
        const Axis& a = font.axes[axis - 1];
        std::vector<std::pair<double, double>> pairs;
        for (size_t i = 1; i < w.size(); ++i) {
          const auto colon = w[i].find(':');
          pairs.emplace_back(std::stod(w[i].substr(0, colon)), std::stod(w[i].substr(colon + 1)));
        }
        // An avar map such as -1:-1, 0:0, 1:1 changes nothing, so the import is expected to store
        // no map for it. An empty list also counts as identity.
        const bool identity = std::all_of(pairs.begin(), pairs.end(),
                                          [](const auto& p) { return std::abs(p.first - p.second) <= 1e-4; });
        if (pairs.size() < 2 || identity) {
          EXPECT_TRUE(a.map.empty()) << a.tag;
          // Goes on to the next line of the script's output, not to the next font.
          continue;
        }
        ASSERT_EQ(a.map.size(), pairs.size()) << a.tag;
        for (size_t i = 0; i < pairs.size(); ++i) {
          // The imported map is keyed by axis values, whereas avar is keyed by normalised ones.
          // Normalising through a copy of the axis without its map gives the plain position: on an
          // axis of 100, 400, 900, the key 650 becomes 0.5. Only the input side of each pair is
          // compared.
          EXPECT_NEAR(normalize_axis_value(Axis{a.tag, a.name, a.min, a.default_, a.max, {}}, a.map[i].first),
                      pairs[i].first, 1e-3);
        }
      } else if (w[0] == "instance") {
        // The coordinates, then the name to the end of the line.
        std::string name;
        // With two axes the coordinates are tokens 1 and 2 and the name starts at token 3. Its
        // words are joined again with single spaces.
        for (size_t i = 1 + font.axes.size(); i < w.size(); ++i) name += (name.empty() ? "" : " ") + w[i];
        ASSERT_LT(instance, font.instances.size());
        const Instance& in = font.instances[instance++];
        EXPECT_EQ(in.name, name);
        for (size_t i = 0; i < font.axes.size(); ++i) {
          EXPECT_NEAR(in.location.at(font.axes[i].tag), std::stod(w[1 + i]), 1e-3) << name;
        }
      } else if (w[0] == "peak") {
        // One value per axis in fvar order, with 0 for an axis the variation does not mention, so
        // a peak has the same shape as the seeds added below.
        std::vector<double> p;
        for (size_t i = 1; i < w.size(); ++i) p.push_back(std::stod(w[i]));
        locations.push_back(p);
      }
    }
    // The assertions in the loop catch more lines than the font has entries; these two catch
    // fewer.
    EXPECT_EQ(axis, font.axes.size());
    EXPECT_EQ(instance, font.instances.size());
    // Seeds are the ends and the default of each axis with the other axes at 0. Two axes give six
    // seeds, among them the origin twice, which does no harm because the search below stops at the
    // first match.
    for (size_t i = 0; i < font.axes.size(); ++i) {
      for (double v : {-1.0, 0.0, 1.0}) {
        std::vector<double> seed(font.axes.size(), 0.0);
        seed[i] = v;
        locations.push_back(seed);
      }
    }
    // Every master sits on a seed or a gvar peak, each at most once.
    std::set<size_t> used;
    for (const Master& m : font.masters) {
      std::vector<double> at;
      // Here the axis keeps its map, since gvar peaks are expressed in coordinates to which avar
      // has already been applied.
      for (const Axis& a : font.axes) at.push_back(normalize_axis_value(a, m.location.at(a.tag)));
      auto it = std::find_if(locations.begin(), locations.end(), [&](const std::vector<double>& l) {
        for (size_t i = 0; i < l.size(); ++i) {
          if (std::abs(l[i] - at[i]) > 2e-3) return false;
        }
        return true;
      });
      ASSERT_NE(it, locations.end()) << path << " " << m.id;
      // Two masters at the same place find the same first match, so the second insertion fails and
      // reveals the duplicate.
      EXPECT_TRUE(used.insert(it - locations.begin()).second) << path << " " << m.id;
    }
    // Each master's widths are the advances at its location (HVAR or phantom points).
    std::vector<uint32_t> sample;
    // The same spreading as for the default outlines but denser: 1000 glyphs give a step of 25 and
    // 40 samples.
    for (uint32_t g = 0; g < font.glyphs.size(); g += std::max<size_t>(1, font.glyphs.size() / 40)) sample.push_back(g);
    std::vector<std::string> width_args = {path.string(), ""};
    for (uint32_t g : sample) width_args[1] += (width_args[1].empty() ? "" : ",") + std::to_string(g);
    for (const Master& m : font.masters) {
      std::string setting;
      // Builds one argument per master, such as "wdth=100.000000,wght=400.000000", in axis units
      // rather than normalised ones. The script prints one line for each, so the output follows
      // the order of font.masters.
      for (const auto& [tag, value] : m.location) setting += (setting.empty() ? "" : ",") + tag + "=" + std::to_string(value);
      width_args.push_back(setting);
    }
    auto widths = run_fonttools(kWidthsScript, width_args);
    ASSERT_TRUE(widths && widths->succeeded()) << (widths ? widths->err : "python did not start");
    std::istringstream width_lines(widths->out);
    for (const Master& m : font.masters) {
      std::string line;
      ASSERT_TRUE(std::getline(width_lines, line));
      const auto w = words(line);
      ASSERT_EQ(w.size(), sample.size());
      for (size_t i = 0; i < sample.size(); ++i) {
        // One unit of tolerance, because an interpolated advance may be fractional or rounded.
        EXPECT_NEAR(font.glyphs[sample[i]]->layers.at(m.id).width, std::stod(w[i]), 1.0)
            << path << " " << m.id << " glyph " << sample[i];
      }
    }
    // Each master's layers are FreeType's outlines at its location.
    const bool truetype = find_sfnt_table(bytes, make_tag("glyf")).has_value();
    for (const Master& m : font.masters) {
      std::vector<AxisSetting> location;
      for (const auto& [tag, value] : m.location) location.push_back({tag, static_cast<float>(value)});
      // The sample chosen for the widths serves again here, drawn once per master at that master's
      // own location.
      const auto paths = compiled_glyph_paths(bytes, sample, location);
      for (size_t i = 0; i < sample.size(); ++i) {
        const Layer& layer = font.glyphs[sample[i]]->layers.at(m.id);
        if (is_composite_layer(layer)) continue;
        std::vector<Contour> expected = contours_from_path(paths[i], SmoothDetection::Off);
        if (truetype) {
          for (Contour& c : expected) reverse_contour(c);
        }
        ASSERT_EQ(layer.contours.size(), expected.size()) << m.id << " glyph " << sample[i];
        for (size_t c = 0; c < expected.size(); ++c) {
          ASSERT_EQ(layer.contours[c].nodes.size(), expected[c].nodes.size()) << m.id << " glyph " << sample[i];
          for (size_t n = 0; n < expected[c].nodes.size(); ++n) {
            // Interpolated coordinates come from floating point arithmetic on both sides, so they
            // are compared within a tenth of a unit instead of exactly.
            EXPECT_NEAR(layer.contours[c].nodes[n].x, expected[c].nodes[n].x, 0.1) << m.id << " glyph " << sample[i];
            EXPECT_NEAR(layer.contours[c].nodes[n].y, expected[c].nodes[n].y, 0.1) << m.id << " glyph " << sample[i];
          }
        }
      }
    }
  }
}
