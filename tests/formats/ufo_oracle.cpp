// The files of the UFO library checked against fontTools: ufoLib validates and
// reads what we write, we read what ufoLib writes, designspaceLib reads our
// designspace, and fontmake builds a variable font from sources we wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/process.h"
#include "oracle_python.h"
#include "test_support.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

using namespace quillora;
using namespace quillora::ufo;
namespace fs = std::filesystem;

namespace {

const fs::path kMutator = fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans";

// The Python that has fontTools (Debian's, which may not be the first on PATH).
std::optional<std::string> fonttools_python() {
  // The system interpreter is tried before the one on PATH, and a candidate counts only if it can
  // import both fontTools modules. An interpreter without them falls through to the next, and with
  // none left the caller skips its test.
  std::vector<std::string> candidates;
  if (fs::exists("/usr/bin/python3")) candidates.push_back("/usr/bin/python3");
  if (auto p = find_program("python3")) candidates.push_back(p->string());
  for (const auto& c : candidates) {
    auto r = run_process({.program = c, .args = {"-c", "import fontTools.ufoLib, fontTools.designspaceLib"},
                          .time_limit = std::chrono::seconds(60)});
    if (r && r->succeeded()) return c;
  }
  return std::nullopt;
}

// Python's "%g" gives the same text, which lets numbers be compared as strings: 1000 gives "1000"
// and 800.5 gives "800.5". It keeps six significant digits, so a smaller difference goes
// unnoticed.
std::string g(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// One line per fact, sorted; the Python summary below prints the same lines.
const char* const kUfoSummary = R"PY(
import sys
from fontTools.ufoLib import UFOReader
from fontTools.pens.recordingPen import RecordingPointPen
r = UFOReader(sys.argv[1], validate=True)
lines = []
class Obj: pass
info = Obj()
r.readInfo(info)
for key in ("familyName", "styleName", "unitsPerEm", "ascender", "descender", "versionMajor", "versionMinor"):
    if hasattr(info, key):
        v = getattr(info, key)
        lines.append("info %s %s" % (key, ("%g" % v) if isinstance(v, (int, float)) else v))
for name, members in r.readGroups().items():
    lines.append("group %s: %s" % (name, " ".join(members)))
for (a, b), v in r.readKerning().items():
    lines.append("kern %s %s %g" % (a, b, v))
lines.append("lib " + " ".join(sorted(r.readLib().keys())))
lines.append("features %d" % len(r.readFeatures().encode("utf-8")))
for layer in r.getLayerNames():
    gs = r.getGlyphSet(layer, validateRead=True, validateWrite=True)
    for name in gs.keys():
        o = Obj()
        pen = RecordingPointPen()
        gs.readGlyph(name, o, pen, validate=True)
        points = sum(1 for op in pen.value if op[0] == "addPoint")
        comps = sum(1 for op in pen.value if op[0] == "addComponent")
        lines.append("glyph %s/%s width %g unicodes %s points %d components %d anchors %d lib %d" % (
            layer, name, getattr(o, "width", 0), ",".join("%X" % u for u in getattr(o, "unicodes", [])),
            points, comps, len(getattr(o, "anchors", [])), len(getattr(o, "lib", {}))))
for line in sorted(lines):
    print(line)
)PY";

// Builds from the records in memory the text that kUfoSummary prints for a package on disk. The
// two must change together: a fact, a separator or a number format altered on one side alone makes
// the comparisons fail.
std::string our_summary(const UfoFont& f) {
  std::vector<std::string> lines;
  auto text = [](const std::optional<std::string>& s) { return s; };
  // An unset field gives no line, just as the script skips attributes that readInfo did not set.
  for (auto [key, v] : {std::pair<const char*, std::optional<std::string>>{"familyName", text(f.info.familyName)},
                        {"styleName", text(f.info.styleName)}})
    if (v) lines.push_back(std::string("info ") + key + " " + *v);
  for (auto [key, v] : {std::pair<const char*, std::optional<double>>{"unitsPerEm", f.info.unitsPerEm},
                        {"ascender", f.info.ascender},
                        {"descender", f.info.descender}})
    if (v) lines.push_back(std::string("info ") + key + " " + g(*v));
  // The version numbers are integers but go through g() too, since the script formats every number
  // with "%g".
  for (auto [key, v] : {std::pair<const char*, std::optional<int64_t>>{"versionMajor", f.info.versionMajor},
                        {"versionMinor", f.info.versionMinor}})
    if (v) lines.push_back(std::string("info ") + key + " " + g(static_cast<double>(*v)));
  for (const auto& [name, members] : f.groups) {
    std::string l = "group " + name + ":";
    for (const auto& m : members) l += " " + m;
    lines.push_back(l);
  }
  // Kerning is nested here, first member then second, while ufoLib keys it by pair; one line per
  // pair makes the two shapes equal.
  for (const auto& [a, row] : f.kerning)
    for (const auto& [b, v] : row) lines.push_back("kern " + a + " " + b + " " + g(v));
  std::vector<std::string> keys;
  for (const auto& e : f.lib.entries) keys.push_back(e.key);
  // The entries keep an order of their own, so the keys are sorted as the script sorts them. Only
  // the keys are compared, not their values.
  std::sort(keys.begin(), keys.end());
  std::string lib = "lib";
  for (const auto& k : keys) lib += " " + k;
  lines.push_back(lib);
  // Both sides count UTF-8 bytes, not characters, and a font without features counts as 0.
  lines.push_back("features " + std::to_string(f.features ? f.features->size() : 0));
  for (const auto& layer : f.layers)
    for (const auto& [name, glif] : layer.glyphs) {
      size_t points = 0;
      for (const auto& c : glif.contours) points += c.points.size();
      std::string unicodes;
      for (uint32_t u : glif.unicodes) {
        char b[16];
        // Upper-case hexadecimal without padding, as "%X" gives in Python: U+00C1 becomes "C1",
        // and several values are joined by commas in their stored order.
        std::snprintf(b, sizeof b, "%X", u);
        unicodes += (unicodes.empty() ? "" : ",") + std::string(b);
      }
      lines.push_back("glyph " + layer.name + "/" + name + " width " + g(glif.width) + " unicodes " + unicodes +
                      " points " + std::to_string(points) + " components " + std::to_string(glif.components.size()) +
                      " anchors " + std::to_string(glif.anchors.size()) + " lib " + std::to_string(glif.lib.size()));
    }
  // Sorting removes the differences in iteration order between our containers and Python's.
  // Bytewise order of UTF-8 is also code point order, so both sides sort names beyond ASCII alike.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Copies the package in the first argument to the second through ufoLib alone, so the result is
// wholly its writing. Each layer's writeContents records the glyph files just written, and
// writeLayerContents comes last, once every layer has its folder; without these lists a reader
// could not find the glyphs.
const char* const kCopyWithUfoLib = R"PY(
import sys
from fontTools.ufoLib import UFOReader, UFOWriter
src = UFOReader(sys.argv[1], validate=True)
dst = UFOWriter(sys.argv[2], formatVersion=3, validate=True)
class Obj: pass
info = Obj()
src.readInfo(info)
dst.writeInfo(info)
dst.writeGroups(src.readGroups())
dst.writeKerning(src.readKerning())
dst.writeLib(src.readLib())
dst.writeFeatures(src.readFeatures())
default = src.getDefaultLayerName()
for layer in src.getLayerNames():
    s = src.getGlyphSet(layer)
    d = dst.getGlyphSet(layer, defaultLayer=(layer == default))
    for name in s.keys():
        o = Obj()
        from fontTools.pens.recordingPen import RecordingPointPen
        pen = RecordingPointPen()
        s.readGlyph(name, o, pen)
        d.writeGlyph(name, o, pen.replay)
    d.writeContents()
dst.writeLayerContents(src.getLayerNames())
dst.close()
)PY";

// Unlike the UFO summary, these lines stay in document order, so a changed order of axes, rules,
// sources or instances is a difference too. A missing condition bound prints as "-", and a missing
// name as Python's "None".
const char* const kDesignspaceSummary = R"PY(
import sys
from fontTools.designspaceLib import DesignSpaceDocument
d = DesignSpaceDocument.fromfile(sys.argv[1])
def loc(values):  # anisotropic locations are (x, y) pairs: the x value is compared
    return " ".join("%s=%g" % (k, v[0] if isinstance(v, tuple) else v) for k, v in values.items())
print("format", d.formatVersion)
for a in d.axes:
    print("axis", a.tag, a.name, "%g %g %g" % (a.minimum, a.maximum, a.default), " ".join("%g>%g" % m for m in a.map))
for r in d.rules:
    print("rule", r.name, ";".join(",".join("%s:%s:%s" % (c["name"], "%g" % c["minimum"] if c.get("minimum") is not None else "-",
          "%g" % c["maximum"] if c.get("maximum") is not None else "-") for c in cs) for cs in r.conditionSets),
          " ".join("%s>%s" % s for s in r.subs))
for s in d.sources:
    print("source", s.filename, s.layerName, s.styleName, loc(s.location))
for i in d.instances:
    print("instance", i.name, i.styleName, loc(i.designLocation), loc(i.userLocation))
)PY";

// The counterpart of kDesignspaceSummary, line for line. Python's print puts a space between its
// arguments even when one is empty, so the spaces before empty maps and locations have to be
// written here as well.
std::string our_designspace_summary(const Designspace& d) {
  std::ostringstream o;
  // A fixed text, not a value from the records: the file we write must state this format whatever
  // the document it was read from stated.
  o << "format 4.1\n";
  for (const auto& a : d.axes) {
    // An axis without a minimum or maximum prints its default in that place.
    o << "axis " << a.tag << " " << a.name << " " << g(a.minimum.value_or(a.default_value)) << " "
      << g(a.maximum.value_or(a.default_value)) << " " << g(a.default_value) << " ";
    for (size_t i = 0; i < a.map.size(); ++i) o << (i ? " " : "") << g(a.map[i].input) << ">" << g(a.map[i].output);
    o << "\n";
  }
  for (const auto& r : d.rules) {
    o << "rule " << r.name.value_or("None") << " ";
    for (size_t s = 0; s < r.conditionsets.size(); ++s) {
      o << (s ? ";" : "");
      for (size_t c = 0; c < r.conditionsets[s].conditions.size(); ++c) {
        const auto& cond = r.conditionsets[s].conditions[c];
        o << (c ? "," : "") << cond.name << ":" << (cond.minimum ? g(*cond.minimum) : "-") << ":"
          << (cond.maximum ? g(*cond.maximum) : "-");
      }
    }
    o << " ";
    for (size_t i = 0; i < r.subs.size(); ++i) o << (i ? " " : "") << r.subs[i].name << ">" << r.subs[i].with;
    o << "\n";
  }
  // Picks one kind of value per dimension and passes over dimensions that lack it. An instance
  // placed only by design values therefore gives an empty user location, not zeros.
  auto dims = [&](const DsLocation& loc, bool user) {
    std::string s;
    for (const auto& dim : loc) {
      auto v = user ? dim.uservalue : dim.xvalue;
      if (v) s += (s.empty() ? "" : " ") + dim.name + "=" + g(*v);
    }
    return s;
  };
  for (const auto& s : d.sources)
    o << "source " << s.filename << " " << s.layer.value_or("None") << " " << s.stylename.value_or("None") << " "
      << dims(s.location, false) << "\n";
  for (const auto& i : d.instances)
    o << "instance " << i.name.value_or("None") << " " << i.stylename.value_or("None") << " " << dims(i.location, false)
      << " " << dims(i.location, true) << "\n";
  return o.str();
}

}  // namespace

TEST(UfoOracle, UfoLibValidatesAndReadsWhatWeWrite) {
  auto python = fonttools_python();
  if (!python) GTEST_SKIP() << "python3 with fontTools is not installed";
  TempDir dir;
  for (const char* name : {"MutatorSansLightCondensed.ufo", "MutatorSansBoldWide.ufo",
                           "MutatorSansLightCondensed-support.S.wide.ufo"}) {
    auto font = read_ufo(kMutator / name, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    const fs::path out = dir.path() / name;
    ASSERT_TRUE(write_ufo(out, *font, Lang::Fr));
    // The expected text comes from the records that were written, not from a second reading of
    // ours, so an error shared by our reader and writer cannot cancel out. Glyphs read from files
    // the source's contents.plist omits are listed in the new package, so ufoLib finds them too.
    EXPECT_EQ(run_python(*python, kUfoSummary, {out.string()}), our_summary(*font)) << name;
  }
}

TEST(UfoOracle, WeReadWhatUfoLibWrites) {
  auto python = fonttools_python();
  if (!python) GTEST_SKIP() << "python3 with fontTools is not installed";
  TempDir dir;
  for (const char* name : {"MutatorSansLightCondensed.ufo", "MutatorSansLightCondensed-support.S.wide.ufo"}) {
    const fs::path copy = dir.path() / name;
    run_python(*python, kCopyWithUfoLib, {(kMutator / name).string(), copy.string()});
    auto font = read_ufo(copy, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    // The expected side is ufoLib's view of the source package, not of the copy. ufoLib goes by
    // contents.plist, so glyph files the source leaves unlisted are neither in the copy nor in
    // this summary.
    EXPECT_EQ(our_summary(*font), run_python(*python, kUfoSummary, {(kMutator / name).string()})) << name;
  }
}

TEST(UfoOracle, DesignspaceLibReadsOurDesignspace) {
  auto python = fonttools_python();
  if (!python) GTEST_SKIP() << "python3 with fontTools is not installed";
  TempDir dir;
  for (const char* name : {"MutatorSans.designspace", "MutatorSans_missing.designspace",
                           "MutatorSans-weight-only.designspace"}) {
    auto doc = read_designspace(kMutator / name, Lang::Fr);
    ASSERT_TRUE(doc) << doc.error().description;
    // Only the designspace is written: designspaceLib does not open the sources it names, so no
    // UFO has to lie beside it.
    const fs::path out = dir.path() / name;
    ASSERT_TRUE(write_designspace(out, *doc, Lang::Fr));
    EXPECT_EQ(run_python(*python, kDesignspaceSummary, {out.string()}), our_designspace_summary(*doc)) << name;
  }
}

TEST(UfoOracle, FontmakeBuildsAVariableFontFromSourcesWeWrote) {
  auto python = fonttools_python();
  auto fontmake = find_program("fontmake");
  if (!python || !fontmake) GTEST_SKIP() << "fontmake is not installed";
  TempDir dir;
  auto doc = read_designspace(kMutator / "MutatorSans-weight-only.designspace", Lang::Fr);
  ASSERT_TRUE(doc) << doc.error().description;
  for (size_t i = 0; i < doc->sources.size(); ++i) {
    // The source must be read before its file name is replaced below. Each is then written next to
    // the designspace as Master1.ufo, Master2.ufo and so on, where the relative names in the
    // document lead.
    auto font = read_ufo(kMutator / doc->sources[i].filename, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    doc->sources[i].filename = "Master" + std::to_string(i + 1) + ".ufo";
    ASSERT_TRUE(write_ufo(dir.path() / doc->sources[i].filename, *font, Lang::Fr));
  }
  // The instances are dropped, so the build rests on the axes, rules and sources alone.
  doc->instances.clear();
  const fs::path ds = dir.path() / "out.designspace";
  ASSERT_TRUE(write_designspace(ds, *doc, Lang::Fr));
  // The working directory is the temporary folder, so whatever fontmake writes by relative path
  // stays out of the source tree.
  auto r = run_process({.program = fontmake->string(),
                        .args = {"-m", ds.string(), "-o", "variable", "--output-dir", (dir.path() / "vf").string()},
                        .time_limit = std::chrono::minutes(10),
                        .working_dir = dir.path()});
  // Without a result there is no exit status or error text to look at, so this check has to stop
  // the test.
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded()) << r->err;
  // fontmake derives the name from the designspace's stem: "out" gives "out-VF.ttf".
  EXPECT_TRUE(fs::exists(dir.path() / "vf" / "out-VF.ttf"));
}
