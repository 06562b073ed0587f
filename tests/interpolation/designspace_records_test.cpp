/*
 * Checks how a font's axes, masters, intermediate layers and instances turn into designspace
 * records, without writing or reading a file. Both tests start from one fixture with a mapped
 * weight axis and an unmapped width axis, so each location shows the two cases side by side.
 * Positions go in as user values by axis tag and come out as 32-bit design values in the font's
 * axis order.
 */
#include "core/formats/ufo/designspace_records.h"

#include <gtest/gtest.h>

#include "interpolation_fixtures.h"

namespace quillora {
namespace {

// Between the map's ends a weight w becomes 20 + (w - 100) / 5, so 400 gives 80, 500 gives 100 and
// 650 gives 130. The instance's width of 400.1 lies beyond the axis maximum of 200, which lets the
// tests see that it is not clamped.
Font mapped_font() {
  Font f = test::regular_bold();
  f.axes[0] = new_axis("wght", "Weight", 100, 100, 900);
  f.axes[0].map = {{900, 180}, {100, 20}};  // unsorted on purpose
  f.axes.push_back(new_axis("wdth", "Width", 50, 100, 200));
  f.masters[1].location = {{"wght", 400}};
  f.instances = {{"Semi", {{"wght", 500}, {"wdth", 400.1}}}};
  return f;
}

TEST(DesignspaceRecords, DimensionsAreMappedDesignValuesInAxisOrder) {
  const Font f = mapped_font();
  const auto dims = designspace_dimensions(f, {{"wght", 400}});
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_EQ(dims[0].name, "Weight");
  EXPECT_EQ(dims[0].xvalue, 80.0f);
  EXPECT_EQ(dims[1].name, "Width");
  EXPECT_EQ(dims[1].xvalue, 100.0f);  // missing tag: the default, unmapped axis
  EXPECT_FALSE(dims[0].uservalue || dims[0].yvalue);
  // No clamping, and 32-bit values.
  EXPECT_EQ(designspace_dimensions(f, {{"wdth", 400.1}})[1].xvalue, 400.1f);
  EXPECT_EQ(designspace_dimensions(f, {{"wght", 100}})[0].xvalue, 20.0f);
}

TEST(DesignspaceRecords, SourcesAndInstances) {
  const Font f = mapped_font();
  // Masters come first, paired with the file names by index, then the layers in the order given. A
  // layer name that does not parse as a location is skipped, so two masters and three layers make
  // four records.
  const auto sources = designspace_sources(
      f, {"Demo-Regular.ufo", "Demo-Bold.ufo"},
      {{"Demo-Bold.ufo", "{wght=650}"}, {"Demo-Bold.ufo", "not a key"}, {"Demo-Regular.ufo", "{wdth=60}"}});
  ASSERT_EQ(sources.size(), 4u);
  EXPECT_EQ(sources[1].filename, "Demo-Bold.ufo");
  EXPECT_EQ(sources[1].name, "Demo Bold");
  EXPECT_EQ(sources[1].familyname, "Demo");
  EXPECT_EQ(sources[1].stylename, "Bold");
  EXPECT_FALSE(sources[1].layer);
  EXPECT_EQ(sources[1].location[0].xvalue, 80.0f);
  EXPECT_EQ(sources[2].name, "Demo {wght=650}");
  EXPECT_EQ(sources[2].layer, "{wght=650}");
  // A layer source has no style name; its record name is the family name followed by the layer
  // key.
  EXPECT_FALSE(sources[2].stylename);
  EXPECT_EQ(sources[2].location[0].xvalue, 130.0f);
  EXPECT_EQ(sources[3].layer, "{wdth=60}");
  EXPECT_EQ(sources[3].location[1].xvalue, 60.0f);
  // Fewer file names than masters: only the named masters.
  EXPECT_EQ(designspace_sources(f, {"Demo-Regular.ufo"}, {}).size(), 1u);

  const auto instances = designspace_instances(f);
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].name, "Demo Semi");
  EXPECT_EQ(instances[0].stylename, "Semi");
  // Fields the font has no value for stay unset rather than becoming empty strings.
  EXPECT_FALSE(instances[0].filename || instances[0].postscriptfontname || instances[0].stylemapfamilyname);
  EXPECT_EQ(instances[0].location[1].xvalue, 400.1f);
}

}  // namespace
}  // namespace quillora
