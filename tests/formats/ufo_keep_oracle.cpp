// UFO sources saved unedited, in their own format and through a project
// file, are read by ufoLib2 field by field as the originals are: quadratic
// outlines with their integer coordinates, file and style names, each
// master's own groups, code points, mark colours, notes and glyph order, the
// component info as written, the data folder, and the designspaces of a
// family's upright and italic halves side by side; through a .glyphs file,
// what the format has no place for comes back as well.
#include <gtest/gtest.h>

#include <fstream>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/load_font_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/project/project_file.h"
#include "oracle_python.h"
#include "python_oracle.h"
#include "test_support.h"
#include "ufo_model_fixture.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

// Prints every field where the second package differs from the first, as
// ufoLib2 reads both; nothing when they are equal. What the writer adds of
// its own is left out: the lib key naming the font information it computed,
// and those computed keys.
const char* const kCompare = R"PY(
import sys, attr, ufoLib2
COMPUTED = "com.brambleway.quillora.computedFontInfo"
def glyph(g):
    return {"width": g.width, "height": g.height, "unicodes": list(g.unicodes), "note": g.note,
            "contours": [[(p.x, p.y, p.type, p.smooth, p.name) for p in c] for c in g.contours],
            "components": [(c.baseGlyph, tuple(c.transformation)) for c in g.components],
            "anchors": [(a.x, a.y, a.name, a.color) for a in g.anchors],
            "guidelines": [(l.x, l.y, l.angle, l.name, l.color) for l in g.guidelines],
            "image": (g.image.fileName, tuple(g.image.transformation)) if g.image.fileName else None,
            "lib": dict(g.lib)}
def dump(path, computed):
    f = ufoLib2.Font.open(path)
    info = {k: v for k, v in attr.asdict(f.info).items() if v is not None and k not in computed}
    lib = {k: v for k, v in f.lib.items() if k != COMPUTED}
    out = {"info": info, "lib": lib, "groups": dict(f.groups), "kerning": dict(f.kerning),
           "features": f.features.text, "data": {k: f.data[k] for k in f.data.keys()},
           "images": {k: f.images[k] for k in f.images.keys()}}
    for layer in f.layers:
        out["layer " + layer.name] = {"color": layer.color, "lib": dict(layer.lib)}
        for g in layer:
            out["glyph %s/%s" % (layer.name, g.name)] = glyph(g)
    return out
written = ufoLib2.Font.open(sys.argv[2])
computed = set(written.lib.get(COMPUTED, []))
a, b = dump(sys.argv[1], computed), dump(sys.argv[2], computed)
for key in sorted(set(a) | set(b)):
    if a.get(key) != b.get(key):
        print("%s: %r != %r" % (key, a.get(key), b.get(key)))
)PY";

const fs::path kFamily = fs::path(QUILLORA_TEST_DATA) / "quadratic_family";

class UfoKeepOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    python_ = python_with("ufoLib2");
    if (!python_) GTEST_SKIP() << "/usr/bin/python3 with ufoLib2 is not installed";
  }
  std::string differences(const fs::path& original, const fs::path& written) {
    return run_python(*python_, kCompare, {original.string(), written.string()});
  }
  // The font as read again from a project file it was saved to.
  Font through_project(const Font& font) {
    const fs::path project = dir_.path() / "through.quillora";
    EXPECT_TRUE(save_project(font, project, Lang::En));
    auto reopened = open_project(project, Lang::En);
    EXPECT_TRUE(reopened) << reopened.error();
    return reopened ? std::move(reopened).value() : Font{};
  }
  std::optional<std::string> python_;
  TempDir dir_;
};

TEST_F(UfoKeepOracle, QuadraticMastersComeBackWithTheirOwnNamesGroupsCodePointsAndColours) {
  auto font = read_ufo_or_designspace(kFamily / "QuadSans.designspace", Lang::En);
  ASSERT_TRUE(font) << font.error();
  for (const bool via_project : {false, true}) {
    SCOPED_TRACE(via_project ? "through a project file" : "as read");
    const Font source = via_project ? through_project(*font) : *font;
    const fs::path out = dir_.path() / (via_project ? "project" : "direct");
    auto written = write_ufo_sources(source, out, {.lang = Lang::En});
    ASSERT_TRUE(written) << written.error();
    for (const char* name : {"QuadSans_Thin.ufo", "QuadSans_Black.ufo"}) {
      ASSERT_TRUE(fs::is_directory(out / name)) << name;
      EXPECT_EQ(differences(kFamily / name, out / name), "") << name;
    }
  }
}

const char* const kSources = R"PY(
import sys
from fontTools.designspaceLib import DesignSpaceDocument
for s in DesignSpaceDocument.fromfile(sys.argv[1]).sources:
    print(s.filename, s.familyName, s.styleName)
)PY";

TEST_F(UfoKeepOracle, TheDesignspaceNamesItsSourcesAsItDid) {
  auto font = read_ufo_or_designspace(kFamily / "QuadSans.designspace", Lang::En);
  ASSERT_TRUE(font) << font.error();
  auto written = write_ufo_sources(*font, dir_.path() / "out", {.lang = Lang::En});
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(run_python(*python_, kSources, {written->string()}),
            run_python(*python_, kSources, {(kFamily / "QuadSans.designspace").string()}));
  // Renamed in the program, the master's package takes the program's names.
  Font renamed = *font;
  renamed.masters[0].name = "ExtraLight";
  auto again = write_ufo_sources(renamed, dir_.path() / "renamed", {.lang = Lang::En});
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(fs::is_directory(dir_.path() / "renamed" / "QuadSans-ExtraLight.ufo"));
  EXPECT_TRUE(fs::is_directory(dir_.path() / "renamed" / "QuadSans_Black.ufo"));
}

// The designspace as designspaceLib reads it, one line a field; package
// names without their folder.
const char* const kDocument = R"PY(
import os, sys
from fontTools.designspaceLib import DesignSpaceDocument
d = DesignSpaceDocument.fromfile(sys.argv[1])
for a in d.axes:
    print("axis", a.name, a.tag, a.minimum, a.default, a.maximum, sorted(a.labelNames.items()), a.map)
for s in d.sources:
    print("source", os.path.basename(s.filename), s.familyName, s.styleName, s.layerName, dict(s.location),
          s.copyLib, s.copyInfo, s.copyGroups, s.copyFeatures)
for i in d.instances:
    print("instance", i.familyName, i.styleName, i.styleMapFamilyName, i.styleMapStyleName, dict(i.location))
)PY";

TEST_F(UfoKeepOracle, BothDesignspacesOfAFamilyComeBackWithEachMastersNotes) {
  const fs::path family = fs::path(QUILLORA_TEST_DATA) / "master_notes";
  for (const bool via_project : {false, true}) {
    SCOPED_TRACE(via_project ? "through a project file" : "as read");
    const fs::path out = dir_.path() / (via_project ? "project" : "direct");
    for (const char* name : {"MasterNotes.designspace", "MasterNotes-Italic.designspace"}) {
      auto font = read_ufo_or_designspace(family / name, Lang::En);
      ASSERT_TRUE(font) << font.error();
      const Font source = via_project ? through_project(*font) : *font;
      auto written = write_ufo_sources(source, out, {.lang = Lang::En});
      ASSERT_TRUE(written) << written.error();
      EXPECT_EQ(run_python(*python_, kDocument, {written->string()}),
                run_python(*python_, kDocument, {(family / name).string()}));
    }
    for (const char* name : {"masters/MasterNotes-Thin.ufo", "masters/MasterNotes-Regular.ufo",
                             "masters/MasterNotes-Blk.ufo", "MasterNotes-Italic.ufo", "MasterNotes-BlkItalic.ufo"})
      EXPECT_EQ(differences(family / name, out / fs::path(name).filename()), "") << name;
  }
}

// What a package says that a .glyphs file has no place for: its glyph order,
// and each glyph's note and component info, and its outline, quadratic
// curves and all. Read by ufoLib2 from a package, or by glyphsLib from a
// .glyphs file (whose masters' packages it makes).
const char* const kUfoOnly = R"PY(
import os, sys
kind, path = sys.argv[1], sys.argv[2]
INFO = "com.schriftgestaltung.Glyphs.ComponentInfo"
def dump(f):
    print("order", f.lib.get("public.glyphOrder"))
    for name in sorted(f.keys()):
        g = f[name]
        print(" ", name, repr(g.note), g.lib.get(INFO), [[(p.x, p.y, p.type) for p in c] for c in g.contours])
if kind == "ufo":
    import ufoLib2
    dump(ufoLib2.Font.open(path))
else:
    import glyphsLib, ufoLib2
    doc = glyphsLib.to_designspace(glyphsLib.GSFont(path), ufo_module=ufoLib2, minimize_glyphs_diffs=True)
    for s in doc.sources:
        print("master", s.styleName, sorted(s.font.keys()))
)PY";

// Both designspaces of the family saved as .glyphs, read back and exported:
// the designspaces and every package's glyph order, notes and component info
// are the ones read, and glyphsLib reads the .glyphs files.
TEST_F(UfoKeepOracle, BothDesignspacesOfAFamilyComeBackThroughAGlyphsFile) {
  auto glyphs_lib = python_with("glyphsLib, ufoLib2");
  const fs::path family = fs::path(QUILLORA_TEST_DATA) / "master_notes";
  const fs::path out = dir_.path() / "out";
  for (const char* name : {"MasterNotes.designspace", "MasterNotes-Italic.designspace"}) {
    SCOPED_TRACE(name);
    auto font = read_ufo_or_designspace(family / name, Lang::En);
    ASSERT_TRUE(font) << font.error();
    const fs::path saved = dir_.path() / (fs::path(name).stem().string() + ".glyphs");
    ASSERT_TRUE(write_glyphs_file(*font, saved, Lang::En));
    auto reread = read_glyphs_file(saved, Lang::En);
    ASSERT_TRUE(reread) << reread.error();
    auto written = write_ufo_sources(*reread, out, {.lang = Lang::En});
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, out / name);
    EXPECT_EQ(run_python(*python_, kDocument, {written->string()}),
              run_python(*python_, kDocument, {(family / name).string()}));
    if (!glyphs_lib) continue;
    std::string masters;
    for (const Master& m : font->masters) masters += "master " + m.name + " ['a', 'a_a', 'aacute', 'acute']\n";
    EXPECT_EQ(run_python(*glyphs_lib, kUfoOnly, {"glyphs", saved.string()}), masters);
  }
  for (const char* name : {"masters/MasterNotes-Thin.ufo", "masters/MasterNotes-Regular.ufo",
                           "masters/MasterNotes-Blk.ufo", "MasterNotes-Italic.ufo", "MasterNotes-BlkItalic.ufo"})
    EXPECT_EQ(run_python(*python_, kUfoOnly, {"ufo", (out / fs::path(name).filename()).string()}),
              run_python(*python_, kUfoOnly, {"ufo", (family / name).string()}))
        << name;
}

TEST_F(UfoKeepOracle, APackageSavedOverItselfKeepsItsDataAndItsOtherFiles) {
  const fs::path ufo = dir_.path() / "Kept.ufo";
  fs::copy(kFamily / "Kept.ufo", ufo, fs::copy_options::recursive);
  for (const bool via_project : {false, true}) {
    SCOPED_TRACE(via_project ? "through a project file" : "as read");
    auto font = load_font_file(ufo, Lang::En);
    ASSERT_TRUE(font) << font.error();
    const Font source = via_project ? through_project(*font) : *font;
    ASSERT_TRUE(save_font_file(source, ufo, Lang::En));
    EXPECT_EQ(differences(kFamily / "Kept.ufo", ufo), "");
    EXPECT_EQ(ufo_model_test::slurp(ufo / "notes.txt"), ufo_model_test::slurp(kFamily / "Kept.ufo" / "notes.txt"));
  }
  // Nothing of the writer's own stays beside the package.
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_TRUE(e.path().filename() == "Kept.ufo" || e.path().extension() == ".quillora") << e.path();
}

}  // namespace
