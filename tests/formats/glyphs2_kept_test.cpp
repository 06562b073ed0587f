// What a Glyphs 2 file holds beyond the model, kept in its format-3 shape, and
// what a Glyphs 3 file holds beyond the six metrics and the axes along which
// its masters vary: saved and reopened, the same file comes back; exported as
// sources, the zones off the metrics and the stems reach the font information.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "glyphs_reopened.h"
#include "platform/files.h"
#include "test_support.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

Font read_fixture(const char* name) {
  auto f = read_glyphs_file(fs::path(QUILLORA_TEST_DATA) / "glyphs" / name, Lang::Fr);
  EXPECT_TRUE(f) << f.error();
  return f ? std::move(*f) : Font{};
}

Result<Font> read_glyphs2_text(const std::string& text) {
  TempDir dir;
  if (!write_file_safely(dir.path() / "Two.glyphs", text)) return fail("cannot write the fixture");
  return read_glyphs_file(dir.path() / "Two.glyphs", Lang::Fr);
}

}  // namespace

TEST(Glyphs2Kept, SavedAndReopenedItWritesTheSameFile) {
  struct Case {
    const char* fixture;
    std::vector<const char*> written;
  };
  const Case cases[] = {
      {"Glyphs2Family.glyphs",
       {"stems = (", "stemValues = (", "name = \"zone 1\";", "pos = 942;", "pos = -466;", "hints = (",
        "origin = (0,3);", "name = _corner.serif;", "Regular Jul 24 16, 23:49", "scale = (0.95238,1);",
        "width = 1100.66667;", "name = \"Light Italic\";", "name = \"Bold Display Italic\";", "iconName = Bold;",
        "disablesNiceNames = 1;", "DisplayStrings = (", "note = \"Italic masters", "\"Variable Font Origin\"",
        "script = latin;", "lastChange = ", "ref = hyphen;", "name = Width;"}},
      {"Glyphs2Single.glyphs", {"name = Weight;", "axesValues = (400,80);"}},
      {"kept/ZonesGrade.glyphs", {"name = Grade;", "axesValues = (300,1);", "name = \"zone 1\";", "filter = \"case == 3\";"}},
      {"kept/FilteredMetric.glyphs", {"filter = \"case == 1\";", "over = 10;\npos = 480;", "name = shoulder;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Font f = read_fixture(c.fixture);
    const std::string text = glyphs_file_text(f);
    for (const char* kept : c.written) EXPECT_NE(text.find(kept), std::string::npos) << kept;
    expect_same_text_reopened(f, text);
  }
}

TEST(Glyphs2Kept, MastersAreNamedAsGlyphs2NamesThem) {
  struct Case {
    const char* keys;
    const char* name;
  };
  const Case cases[] = {
      {"weight = Light; italicAngle = 12;", "Light Italic"},
      {"weight = Bold; custom = Italic; italicAngle = 10;", "Bold Italic"},
      {"italicAngle = 8;", "Italic"},
      {"width = Condensed; weight = Bold;", "Condensed Bold"},
      {"weight = Bold; custom = Display;", "Bold Display"},
      {"width = \"Medium (normal)\";", "Regular"},
      {"weight = Bold; customParameters = ({name = \"Master Name\"; value = \"Negative Bold\";});", "Negative Bold"},
  };
  for (const Case& c : cases) {
    auto f = read_glyphs2_text(std::string("{\nfamilyName = Two;\nfontMaster = ({id = m1; ") + c.keys +
                               "});\nglyphs = ();\nunitsPerEm = 1000;\n}");
    ASSERT_TRUE(f) << f.error();
    EXPECT_EQ(f->masters.front().name, c.name) << c.keys;
  }
}

// Style linking as glyphsLib gives each master's font: bold only for a master
// named "Bold", italic for a slanted one.
TEST(Glyphs2Kept, ExportedSourcesGiveTheZonesOffTheMetricsTheStemsAndTheStyleLinking) {
  struct Case {
    const char* fixture;
    const char* style;
    std::vector<double> blues, other_blues, stems_h, stems_v;
    const char* linked_family;
    const char* linked_style;
    const char* renamed = nullptr;  // the first master's new name
  };
  const Case cases[] = {
      {"Glyphs2Family.glyphs", "Light Italic", {-12, 0, 700, 714, 942, 952, 1350, 1362}, {-478, -466}, {40, 36}, {52},
       "Two Italic Light", "italic"},
      {"Glyphs2Family.glyphs", "Bold Display Italic", {-14, 0, 700, 716, 950, 962, 1560, 1570}, {-518, -504}, {80},
       {110, 104}, "Two Italic Bold Display", "italic"},
      {"Glyphs2Family.glyphs", "Bold Italic", {-12, 0, 700, 714, 942, 952, 1350, 1362}, {-478, -466}, {40, 36}, {52},
       "Two Italic Bold", "italic", "Bold Italic"},
      {"Glyphs2Family.glyphs", "Negative Bold", {-12, 0, 700, 714, 942, 952, 1350, 1362}, {-478, -466}, {40, 36}, {52},
       "Two Italic Negative Bold", "italic", "Negative Bold"},
      // The filtered x-height's zone is not the master's.
      {"kept/ZonesGrade.glyphs", "Light", {-12, 0, 500, 510, 700, 712, 720, 732, 1350, 1358}, {-212, -200}, {}, {},
       "Zones Grade Light", "regular"},
      {"kept/ZonesGrade.glyphs", "Bold", {-14, 0, 520, 532, 700, 714, 740, 754, 1360, 1369}, {-224, -210}, {}, {},
       "Zones Grade", "bold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Font f = read_fixture(c.fixture);
    if (c.renamed) f.masters.front().name = c.renamed;
    TempDir dir;
    auto written = write_ufo_sources(f, dir.path() / "ufo");
    ASSERT_TRUE(written) << written.error();
    auto doc = ufo::read_designspace(*written, Lang::Fr);
    ASSERT_TRUE(doc);
    std::optional<ufo::UfoFont> master;
    for (const auto& source : doc->sources)
      if (source.stylename == c.style) master = *ufo::read_ufo(written->parent_path() / source.filename, Lang::Fr);
    ASSERT_TRUE(master);
    EXPECT_EQ(master->info.postscriptBlueValues.value_or(std::vector<double>{}), c.blues);
    EXPECT_EQ(master->info.postscriptOtherBlues.value_or(std::vector<double>{}), c.other_blues);
    EXPECT_EQ(master->info.postscriptStemSnapH.value_or(std::vector<double>{}), c.stems_h);
    EXPECT_EQ(master->info.postscriptStemSnapV.value_or(std::vector<double>{}), c.stems_v);
    EXPECT_EQ(master->info.styleMapFamilyName.value_or(""), c.linked_family);
    EXPECT_EQ(master->info.styleMapStyleName.value_or(""), c.linked_style);
  }
}

// The implicit width axis the instances' width class sets stands at user
// value 75 over design value 100: the sources exported for it, read again,
// put every master there, and it builds.
TEST(Glyphs2Kept, TheSourcesOfAnImplicitWidthAxisReadBackOnIt) {
  TempDir dir;
  auto written = write_ufo_sources(read_fixture("ImplicitWidth2.glyphs"), dir.path());
  ASSERT_TRUE(written) << written.error();
  auto font = read_ufo_or_designspace(*written, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  for (const Master& m : font->masters) EXPECT_EQ(m.location.at("wdth"), 75) << m.name;
}

// An axis along which the masters do not vary is an axis of the family's
// designspace, spanning the masters' one value or, where they state no user
// value on it, the instances' values too; a Glyphs 2 file that names no axes
// leaves out one that spans its usual default alone. An axis whose user
// values are its design values spans the exported instances beyond the
// masters. Each source and instance stands on it at its own value, as read
// and once saved as .glyphs and read again.
TEST(Glyphs2Kept, AnAxisAlongWhichTheMastersDoNotVaryIsInTheDesignspace) {
  struct Case {
    const char* fixture;
    std::vector<std::string> axes;       // "tag minimum default maximum"
    std::vector<std::string> instances;  // each instance's location on the last axis
  };
  const Case cases[] = {
      {"FlatAxis.glyphs", {"wght 300 300 700", "GRAD 0 0 0"}, {"0", "1", "0", "1"}},
      {"kept/ZonesGrade.glyphs", {"wght 300 300 700", "GRAD 0 0 1"}, {"0", "1", "0", "1"}},
      {"Glyphs2Family.glyphs", {"wght 300 300 700"}, {"40", "160"}},
      {"ImplicitWidth2.glyphs", {"wght 300 300 700", "wdth 75 75 75"}, {"100", "100"}},
      {"InstanceSpan.glyphs", {"wght 300 300 700", "opsz 6 10 144"}, {"6", "144"}},
  };
  TempDir dir;
  for (const Case& c : cases)
    for (const bool saved : {false, true}) {
    SCOPED_TRACE(std::string(c.fixture) + (saved ? " saved" : " as read"));
    Font f = read_fixture(c.fixture);
    if (saved) {
      ASSERT_TRUE(write_glyphs_file(f, dir.path() / "Saved.glyphs", Lang::Fr));
      auto reread = read_glyphs_file(dir.path() / "Saved.glyphs", Lang::Fr);
      ASSERT_TRUE(reread) << reread.error();
      f = std::move(*reread);
    }
    auto records = build_ufo_sources(f, true, Lang::Fr);
    ASSERT_TRUE(records && records->designspace);
    const ufo::Designspace& doc = *records->designspace;
    std::vector<std::string> axes, instances;
    for (const ufo::DsAxis& a : doc.axes)
      axes.push_back(fmt::format("{} {} {} {}", a.tag, a.minimum.value_or(-1), a.default_value, a.maximum.value_or(-1)));
    EXPECT_EQ(axes, c.axes);
    const std::string last = doc.axes.back().name;
    auto on_last = [&](const ufo::DsLocation& location) {
      for (const ufo::DsDimension& d : location)
        if (d.name == last && d.xvalue) return fmt::format("{}", *d.xvalue);
      return std::string("none");
    };
    for (const ufo::DsInstance& i : doc.instances) instances.push_back(on_last(i.location));
    EXPECT_EQ(instances, c.instances);
    for (const ufo::DsSource& s : doc.sources) EXPECT_NE(on_last(s.location), "none");
  }
}
