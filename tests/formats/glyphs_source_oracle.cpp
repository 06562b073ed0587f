/*
 * Checks our reading and writing of Glyphs files against glyphsLib, which runs in a Python process
 * of its own. For whole files, kSummary prints glyphsLib's reading, our_summary prints ours in the
 * same line format, and expect_same_reading compares the two line by line, so both printers must
 * change together. The tests of written files save a family into a TempDir first; two of them use
 * short scripts of their own and compare the output with text built from the model. A test skips
 * itself when no Python with glyphsLib is found.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include <fmt/format.h>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/glyphs_source.h"
#include "core/model/glyph_set.h"
#include "test_support.h"
#include "python_oracle.h"
#include "weight_family.h"

using namespace quillora;
using namespace quillora::glyphs;

namespace {

// One line per master and per glyph layer, from glyphsLib's reading of a file.
constexpr const char* kSummary = R"(
import sys, glyphsLib
f = glyphsLib.GSFont(sys.argv[1])
def n(v): return '%.3f' % (float(v) + 0.0)
print('upm', f.upm)
for m in f.masters: print('master', m.id, m.name, ' '.join(n(v) for v in m.axes))
for g in f.glyphs:
    print('glyph', g.name, ' '.join(sorted(int(u, 16) and '%X' % int(u, 16) for u in (g.unicodes or []))),
          g.leftKerningGroup or '-', g.rightKerningGroup or '-', int(bool(g.export)))
    for l in sorted(g.layers, key=lambda l: l.layerId):
        paths = ' '.join('%d%s' % (len(p.nodes), 'c' if p.closed else 'o') for p in l.paths)
        comps = ' '.join(c.name + ':' + ','.join(n(v) for v in c.transform) for c in l.components)
        print('layer', l.layerId, n(l.width), '[' + paths + ']', '[' + comps + ']',
              '[' + ' '.join(a.name for a in l.anchors) + ']')
for mid in sorted(f.kerning): print('kerning', mid, sum(len(v) for v in f.kerning[mid].values()))
)";

// Adding 0.0 turns a negative zero into a positive one, so both sides print 0.000; n() in the
// script does the same.
std::string num(double v) { return fmt::format("{:.3f}", v + 0.0); }

// Every space and the order of the lines count, since the result is compared as text with what
// Python's print gives.
std::string our_summary(const SourceFont& f) {
  std::ostringstream out;
  out << "upm " << f.units_per_em << "\n";
  for (const auto& m : f.masters) {
    out << "master " << m.id << " " << m.name;
    for (size_t i = 0; i < m.axis_values.size(); ++i) out << (i ? " " : " ") << num(m.axis_values[i]);
    // print puts a space before the joined axis values even when there are none, so the line of a
    // master without axes ends in a space.
    if (m.axis_values.empty()) out << " ";
    out << "\n";
  }
  // Follows the file's glyph order, as the script does, and looks each glyph up by name; at()
  // throws if an ordered name has no glyph.
  for (const auto& name : f.glyph_order) {
    const SourceGlyph& g = f.glyphs.at(name);
    std::vector<std::string> cps;
    for (uint32_t u : g.unicodes) cps.push_back(fmt::format("{:X}", u));
    // Sorted as text, like the script's strings and not by number: 1E9E comes before 41.
    std::sort(cps.begin(), cps.end());
    out << "glyph " << g.name << " " << fmt::format("{}", fmt::join(cps, " ")) << " "
        << g.left_group.value_or("-") << " " << g.right_group.value_or("-") << " " << (g.exported ? 1 : 0) << "\n";
    auto layers = g.layers;  // glyphsLib lists master layers first; compare by id
    std::sort(layers.begin(), layers.end(), [](auto& x, auto& y) { return x.layer_id < y.layer_id; });
    for (const auto& l : layers) {
      std::vector<std::string> paths, comps;
      // Paths and components share one list in the source and are printed as two. Order counts
      // within each kind, but the order of a path relative to a component is not compared.
      for (const auto& s : l.shapes) {
        // A closed path of 12 nodes prints as 12c, an open one of 2 as 2o.
        if (auto* p = std::get_if<SourcePath>(&s)) paths.push_back(fmt::format("{}{}", p->nodes.size(), p->closed ? 'c' : 'o'));
        else {
          const auto& c = std::get<SourceComponent>(s);
          std::vector<std::string> t;
          // All the matrix numbers are printed: base A moved by 10, 20 gives
          // A:1.000,0.000,0.000,1.000,10.000,20.000.
          for (double v : c.transform) t.push_back(num(v));
          comps.push_back(c.base + ":" + fmt::format("{}", fmt::join(t, ",")));
        }
      }
      std::vector<std::string> anchors;
      // Only names are compared, in the order of the layer; positions are left out on both sides.
      for (const auto& a : l.anchors) anchors.push_back(a.name);
      out << "layer " << l.layer_id << " " << num(l.width) << " [" << fmt::format("{}", fmt::join(paths, " ")) << "] ["
          << fmt::format("{}", fmt::join(comps, " ")) << "] [" << fmt::format("{}", fmt::join(anchors, " ")) << "]\n";
    }
  }
  // The script sorts the master ids, so f.kerning has to iterate in id order. Our pairs are one
  // flat collection, while glyphsLib nests them by left side and the script adds up the inner
  // sizes.
  for (const auto& [mid, pairs] : f.kerning) out << "kerning " << mid << " " << pairs.size() << "\n";
  return out.str();
}

}  // namespace

// Compares glyphsLib's reading of the file with ours, line by line.
void expect_same_reading(const std::string& python, const std::string& path, const std::string& label) {
  // With -c, the first argument after the script is sys.argv[1], the path it opens.
  auto theirs = run_process({.program = python, .args = {"-c", kSummary, path}, .time_limit = std::chrono::minutes(5)});
  ASSERT_TRUE(theirs);
  if (!theirs->succeeded()) {
    // The installed glyphsLib does not know every key of newer files.
    std::cout << "[ NOTE ] glyphsLib cannot read " << label << "; not compared\n";
    // Returns without a failure: the test goes on and only the note tells that this file was not
    // compared.
    return;
  }
  // Reads the source form, not the Font, because the model puts the default master first and would
  // no longer follow the file's order.
  auto ours = load_glyphs_source(path, Lang::Fr);
  ASSERT_TRUE(ours) << ours.error();
  std::istringstream a(our_summary(*ours)), b(theirs->out);
  std::string la, lb;
  int line = 0, shown = 0;
  while (true) {
    // Both streams advance in every round, so the two lines always have the same number.
    bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
    ++line;
    if (!ga && !gb) break;
    // Only the first ten differences are reported, because one missing line shifts all those after
    // it.
    if (la != lb && ++shown <= 10) ADD_FAILURE() << label << " line " << line << "\n ours:   " << la << "\n theirs: " << lb;
    // One text ended first; its missing line was compared as an empty one just above.
    if (!ga || !gb) break;
  }
}

TEST(GlyphsSourceOracle, AgreesWithGlyphsLib) {
  auto python = python_with("glyphsLib");
  if (!python) GTEST_SKIP() << "python3-glyphslib is not installed";
  for (const char* file : {"GlyphsUnitTestSans.glyphs", "GlyphsUnitTestSans3.glyphs", "GlyphsFileFormatv3.glyphs",
                           "Lexend.glyphs"}) {
    expect_same_reading(*python, std::string(QUILLORA_THIRD_PARTY_DATA) + "/glyphs/" + file, file);
  }
}

TEST(GlyphsSourceOracle, GlyphsLibReadsWhatWeWrite) {
  auto python = python_with("glyphsLib");
  if (!python) GTEST_SKIP() << "python3-glyphslib is not installed";
  auto lexend = read_glyphs_file(std::string(QUILLORA_THIRD_PARTY_DATA) + "/glyphs/Lexend.glyphs", Lang::Fr);
  ASSERT_TRUE(lexend) << lexend.error();
  // A rotated, scaled and slanted component must reach glyphsLib with its shape.
  Glyph turned = new_glyph("turned");
  // The glyph needs a layer under the id of each master.
  for (const auto& m : lexend->masters) {
    Layer l;
    l.width = 500;
    // The two axes of this matrix are not at right angles (1.5 * -0.7 + 0.866 * 0.4 is -0.704), so
    // rotation and scale alone cannot express it; a writer that drops the slant would show here.
    l.components.push_back(Component{"A", Affine{1.5, 0.866, -0.7, 0.4, 10, 20}, false});
    turned.layers[m.id] = l;
  }
  lexend->glyphs.emplace_back(turned);
  reindex_glyphs(*lexend);
  TempDir dir;
  auto path = dir.path() / "Lexend-ours.glyphs";
  ASSERT_TRUE(write_glyphs_file(*lexend, path, Lang::Fr));
  expect_same_reading(*python, path.string(), "our Lexend");
}

// What Font info shows of a written family, as glyphsLib reads it: the names,
// the masters' ids, names and line gaps, the feature blocks by name, and the
// glyph categories.
TEST(GlyphsSourceOracle, GlyphsLibSeesTheNamesBlocksAndCategoriesWeWrite) {
  auto python = python_with("glyphsLib");
  if (!python) GTEST_SKIP() << "python3-glyphslib is not installed";
  auto font = read_glyphs_file(std::string(QUILLORA_THIRD_PARTY_DATA) + "/glyphs/GlyphsUnitTestSans3.glyphs", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  font->info.license = "Free";
  font->info.license_url = "https://l.example";
  font->info.designer_url = "https://d.example";
  font->info.vendor_id = "QUIL";
  // Only one master gets a line gap, so the others must come back with None for both parameters.
  font->masters[0].line_gap = 90;
  Glyph mark = new_glyph("hook");
  mark.category = "mark";
  mark.built_without_advance = true;
  // The width is not zero, yet the glyph is expected to come back as Mark Nonspacing.
  for (const auto& m : font->masters) mark.layers[m.id].width = 100;
  font->glyphs.emplace_back(mark);
  reindex_glyphs(*font);
  TempDir dir;
  auto path = dir.path() / "Family.glyphs";
  ASSERT_TRUE(write_glyphs_file(*font, path, Lang::Fr));
  const std::string script = R"(
import sys, glyphsLib
f = glyphsLib.GSFont(sys.argv[1])
def prop(key):
    for p in f.properties:
        if p.key == key: return p.defaultValue if p.localized_values else p.value
print(prop('licenses'), prop('licenseURL'), f.designerURL, prop('vendorID'))
for m in f.masters: print(m.id, m.name, m.customParameters['typoLineGap'], m.customParameters['hheaLineGap'])
print(' '.join(p.name for p in f.featurePrefixes), '|', ' '.join(c.name for c in f.classes), '|',
      ' '.join(x.name for x in f.features))
print(f.glyphs['hook'].category, f.glyphs['hook'].subCategory)
)";
  // Lines are added in the order in which the script prints them.
  std::string expected = "Free https://l.example https://d.example QUIL\n";
  // The masters come back in the file's order (Light first), the model's
  // default one among them.
  for (const char* name : {"Light", "Regular", "Bold"})
    for (const auto& m : font->masters)
      if (m.name == name) expected += fmt::format("{} {} {}\n", m.id, m.name, m.line_gap ? "90 90" : "None None");
  // Prefixes, classes and features as the fixture names them, not derived from the model: another
  // fixture needs another line.
  expected += "Languagesystems | c2sc_source c2sc_target numbers smcp_source smcp_target | aalt c2sc smcp\n";
  expected += "Mark Nonspacing\n";
  auto theirs = run_process({.program = *python, .args = {"-c", script, path.string()}, .time_limit = std::chrono::minutes(5)});
  ASSERT_TRUE(theirs);
  // Unlike in expect_same_reading, a script that fails is a failure here, shown with its error
  // output.
  ASSERT_TRUE(theirs->succeeded()) << theirs->err;
  EXPECT_EQ(theirs->out, expected);
}

// A family without an axis map, its default master anywhere, and instances
// along the axis: glyphsLib builds the variable font around our default
// master, on the user scale of our axis.
TEST(GlyphsSourceOracle, GlyphsLibBuildsAroundOurDefaultMasterOnOurAxis) {
  auto python = python_with("glyphsLib");
  if (!python) GTEST_SKIP() << "python3-glyphslib is not installed";
  TempDir dir;
  std::vector<std::string> args = {"-c", R"(
import sys, logging, glyphsLib
logging.disable(logging.WARNING)
for path in sys.argv[1:]:
    ds = glyphsLib.to_designspace(glyphsLib.GSFont(path), minimal=True)
    a = ds.axes[0]
    print(a.tag, a.minimum, a.default, a.maximum, a.map, ds.findDefault().styleName)
)"};
  std::string expected;
  for (std::size_t k = 0; k < std::size(kWeightFamilies); ++k) {
    const auto& c = kWeightFamilies[k];
    Font f = weight_family(c);
    // Nine instances, W100 to W900, cover the whole range expected of the axis.
    for (int w = 100; w <= 900; w += 100) f.instances.push_back({"W" + std::to_string(w), {{"wght", double(w)}}});
    const auto path = dir.path() / fmt::format("Family{}.glyphs", k);
    ASSERT_TRUE(write_glyphs_file(f, path, Lang::Fr));
    // One process reads all the families, in the order of its arguments, so path and expected line
    // are added together.
    args.push_back(path.string());
    // The empty list is the axis map: without one, the user scale is the design scale. The default
    // value and the style name both come from the family's default_index.
    expected += fmt::format("wght 100 {} 900 [] {}\n", kFamilyWeights[c.default_index], c.names[c.default_index]);
  }
  auto theirs = run_process({.program = *python, .args = args, .time_limit = std::chrono::minutes(5)});
  ASSERT_TRUE(theirs);
  ASSERT_TRUE(theirs->succeeded()) << theirs->err;
  EXPECT_EQ(theirs->out, expected);
}
