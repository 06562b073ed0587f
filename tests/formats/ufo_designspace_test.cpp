/*
 * Checks reading and writing of designspace documents, against exact text, by round trips and on
 * the MutatorSans sources. two_masters() builds the model that kTwoMasters spells out, so the two
 * must change together. parse_designspace and designspace_to_xml work on text and fail with a
 * plain message, while read_designspace and write_designspace work on files and fail with a kind
 * and a description. Several tests write, read and write again, because a second text equal to the
 * first shows that reading lost nothing the writer puts out.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/lang_text.h"

#include <fstream>

#include "test_support.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

using namespace quillora;
using namespace quillora::ufo;
namespace fs = std::filesystem;

namespace {

const fs::path kMutator = fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans";

// Locations and the rule's condition use the mapped scale of the axis, 20 to 200, not the 400 to
// 700 that users see. Both sources name the same UFO; the second takes a layer of it, has no style
// name and leaves Width out of its location.
Designspace two_masters() {
  Designspace d;
  // The fields are filled by position: name, tag, minimum, maximum, default. The numbers share a
  // type, so swapping two of them would still compile, and the XML lists tag before name.
  DsAxis wght{"Weight", "wght", 400, 700, 400, false, {{400, 20}, {700, 200}}, {}};
  DsAxis wdth{"Width", "wdth", 75, 100, 100, false, {}, {}};
  d.axes = {wght, wdth};
  d.rules.push_back({"dollar", {{{{"Weight", 20.5f, 200}}}}, {{"dollar", "dollar.alt"}}});
  d.sources.push_back({"Sans-Regular.ufo", "Sans Regular", "Sans", "Regular", {}, {{"Weight", 20, {}, {}}, {"Width", 100, {}, {}}}});
  d.sources.push_back({"Sans-Regular.ufo", "Sans {wght=550}", "Sans", {}, "{wght=550}", {{"Weight", 110.5f, {}, {}}}});
  // The ampersand in the name must come out escaped. Empty braces leave optional fields unset, and
  // those get no attribute in the text.
  d.instances.push_back({"Sans Bold & Co", "Sans", "Bold", {}, {}, {}, {}, {{"Weight", 200, {}, {}}}, {}});
  return d;
}

// The comparison is exact: attribute order, indentation, the quotes of the declaration and the
// final newline all count. An axis without a map closes itself, and numbers such as 400 are
// written without a fraction.
const char* const kTwoMasters =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<designspace format=\"4.1\">\n"
    "  <axes>\n"
    "    <axis tag=\"wght\" name=\"Weight\" minimum=\"400\" maximum=\"700\" default=\"400\">\n"
    "      <map input=\"400\" output=\"20\"/>\n"
    "      <map input=\"700\" output=\"200\"/>\n"
    "    </axis>\n"
    "    <axis tag=\"wdth\" name=\"Width\" minimum=\"75\" maximum=\"100\" default=\"100\"/>\n"
    "  </axes>\n"
    "  <rules>\n"
    "    <rule name=\"dollar\">\n"
    "      <conditionset>\n"
    "        <condition name=\"Weight\" minimum=\"20.5\" maximum=\"200\"/>\n"
    "      </conditionset>\n"
    "      <sub name=\"dollar\" with=\"dollar.alt\"/>\n"
    "    </rule>\n"
    "  </rules>\n"
    "  <sources>\n"
    "    <source filename=\"Sans-Regular.ufo\" name=\"Sans Regular\" familyname=\"Sans\" stylename=\"Regular\">\n"
    "      <location>\n"
    "        <dimension name=\"Weight\" xvalue=\"20\"/>\n"
    "        <dimension name=\"Width\" xvalue=\"100\"/>\n"
    "      </location>\n"
    "    </source>\n"
    "    <source filename=\"Sans-Regular.ufo\" name=\"Sans {wght=550}\" familyname=\"Sans\" layer=\"{wght=550}\">\n"
    "      <location>\n"
    "        <dimension name=\"Weight\" xvalue=\"110.5\"/>\n"
    "      </location>\n"
    "    </source>\n"
    "  </sources>\n"
    "  <instances>\n"
    "    <instance name=\"Sans Bold &amp; Co\" familyname=\"Sans\" stylename=\"Bold\">\n"
    "      <location>\n"
    "        <dimension name=\"Weight\" xvalue=\"200\"/>\n"
    "      </location>\n"
    "    </instance>\n"
    "  </instances>\n"
    "</designspace>\n";

}  // namespace

TEST(UfoDesignspace, WritesFormatFourOneExactly) {
  auto xml = designspace_to_xml(two_masters(), Lang::Fr);
  ASSERT_TRUE(xml) << xml.error();
  EXPECT_EQ(*xml, kTwoMasters);
  auto back = parse_designspace(*xml, Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  // two_masters() sets no format, yet the text names one, which is read back here.
  EXPECT_EQ(back->format, "4.1");
  auto again = designspace_to_xml(*back, Lang::Fr);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *xml);
}

TEST(UfoDesignspace, SinglePrecisionNumbersAreWrittenShortest) {
  Designspace d;
  // Neither 1e-7 nor 0.1 is exact in binary. Widened to double, 0.1f would print as
  // 0.10000000149..., so the writer has to choose digits for single precision.
  d.axes.push_back({"Weight", "wght", 1e-7f, 1000, 0.1f, false, {}, {}});
  auto xml = designspace_to_xml(d, Lang::Fr);
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("minimum=\"1e-07\" maximum=\"1000\" default=\"0.1\""), std::string::npos) << *xml;
  auto back = parse_designspace(*xml, Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  // Exact equality is meant: the shortest text must still read back as the very same float.
  EXPECT_EQ(*back->axes[0].minimum, 1e-7f);
  EXPECT_EQ(back->axes[0].default_value, 0.1f);
}

TEST(UfoDesignspace, ReadsEveryPartOfMutatorSans) {
  auto d = read_designspace(kMutator / "MutatorSans.designspace", Lang::Fr);
  ASSERT_TRUE(d) << d.error().description;
  EXPECT_EQ(d->format, "5.0");
  ASSERT_EQ(d->axes.size(), 2u);
  EXPECT_EQ(d->axes[0].tag, "wdth");
  EXPECT_EQ(d->axes[0].name, "width");
  EXPECT_EQ(d->axes[1].maximum, 1000.0f);
  ASSERT_EQ(d->rules.size(), 2u);
  EXPECT_EQ(d->rules[0].name, "fold_I_serifs");
  ASSERT_EQ(d->rules[1].conditionsets.size(), 1u);
  ASSERT_EQ(d->rules[1].conditionsets[0].conditions.size(), 2u);
  EXPECT_EQ(d->rules[1].conditionsets[0].conditions[1].name, "weight");
  EXPECT_EQ(d->rules[1].conditionsets[0].conditions[1].maximum, 500.0f);
  EXPECT_EQ(d->rules[1].subs[0].with, "S.closed");
  ASSERT_EQ(d->sources.size(), 7u);
  EXPECT_EQ(d->sources[4].layer, "support.crossbar");
  // The f suffix matters: the double 569.078 differs from the float that was read, and the
  // comparison would fail.
  EXPECT_EQ(d->sources[6].location[0].xvalue, 569.078f);
  EXPECT_FALSE(d->sources[0].layer);
  ASSERT_EQ(d->instances.size(), 14u);
  // A dimension may give its place on the user's scale instead of the mapped one; xvalue then
  // stays unset and is not worked out from the axis map.
  EXPECT_EQ(d->instances[7].location[1].uservalue, 775.609f);
  EXPECT_FALSE(d->instances[7].location[1].xvalue);
  // The yvalue is kept apart from the xvalue, for a location that differs between the two
  // directions.
  EXPECT_EQ(d->instances[12].location[1].yvalue, 1300.0f);
  EXPECT_EQ(d->instances[0].postscriptfontname, "MutatorMathTest-LightCondensed");
  EXPECT_NE(d->lib.find("com.superpolator.data"), nullptr);
  // Every master source resolves to a UFO that reads, and every layer source names a layer of it.
  for (const auto& s : d->sources) {
    auto ufo = read_ufo(kMutator / s.filename, Lang::Fr);
    ASSERT_TRUE(ufo) << s.filename << ": " << ufo.error();
    // Sources without a layer have nothing more to look up; for the others the name must exist in
    // the UFO just read.
    if (s.layer) {
      EXPECT_NE(find_layer(*ufo, *s.layer), nullptr) << *s.layer;
    }
  }

  auto w = read_designspace(kMutator / "MutatorSans-weight-only.designspace", Lang::Fr);
  ASSERT_TRUE(w) << w.error().description;
  EXPECT_EQ(w->axes.size(), 1u);
  EXPECT_EQ(w->sources.size(), 2u);
  auto m = read_designspace(kMutator / "MutatorSans_missing.designspace", Lang::Fr);
  ASSERT_TRUE(m) << m.error().description;
  ASSERT_EQ(m->rules.size(), 1u);
  // A condition may be open at one end: the missing minimum stays unset rather than becoming 0,
  // which would be a real limit.
  EXPECT_FALSE(m->rules[0].conditionsets[0].conditions[0].minimum);
  EXPECT_EQ(m->rules[0].conditionsets[0].conditions[0].maximum, 328.0f);
}

TEST(UfoDesignspace, ReadsOlderRuleFormsAndDiscreteAxes) {
  // In the older form the condition stands directly in the rule; it is read as if one conditionset
  // held it, so users of the model meet a single shape. An axis given by a list of values is
  // discrete and has no minimum.
  auto d = parse_designspace(
      "<designspace format=\"3\"><axes><axis name=\"Italic\" tag=\"ital\" values=\"0 1\" default=\"0\"/></axes>"
      "<rules processing=\"last\"><rule name=\"r\"><condition name=\"Italic\" minimum=\"1\"/>"
      "<sub name=\"a\" with=\"a.ss01\"/></rule></rules></designspace>", Lang::Fr);
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->axes[0].values, (std::vector<float>{0, 1}));
  EXPECT_FALSE(d->axes[0].minimum);
  EXPECT_EQ(d->rules_processing, "last");
  ASSERT_EQ(d->rules[0].conditionsets.size(), 1u);
  EXPECT_EQ(d->rules[0].conditionsets[0].conditions[0].minimum, 1.0f);
}

TEST(UfoDesignspace, ErrorsSayWhetherReadingOrParsingFailed) {
  TempDir dir;
  auto missing = read_designspace(dir.path() / "none.designspace", Lang::En);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, DesignspaceError::Kind::Io);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(dir.path() / "bad.designspace") << "<designspace><axes><axis minimum=\"x\"/></axes></designspace>";
  auto bad = read_designspace(dir.path() / "bad.designspace", Lang::En);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, DesignspaceError::Kind::Parse);
  EXPECT_NE(bad.error().description.find("line 1"), std::string::npos) << bad.error().description;
  // Elements left open and a root of another name are both refused, even when the XML is
  // well-formed as in the second text.
  EXPECT_FALSE(parse_designspace("<designspace><axes>", Lang::En));
  EXPECT_FALSE(parse_designspace("<other/>", Lang::En));

  Designspace d = two_masters();
  // XML 1.0 cannot hold the character U+0001, not even as a reference, so this name has no written
  // form. The escape ends at the point, which is not a hexadecimal digit.
  d.sources[0].filename = "a\x01.ufo";
  auto w = write_designspace(dir.path() / "out.designspace", d, Lang::En);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().kind, DesignspaceError::Kind::Serialize);
  // The text is made before the file is opened, so a document that cannot be written leaves no
  // file behind.
  EXPECT_FALSE(fs::exists(dir.path() / "out.designspace"));
  ASSERT_TRUE(write_designspace(dir.path() / "out.designspace", two_masters(), Lang::En));
  auto back = read_designspace(dir.path() / "out.designspace", Lang::En);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sources.size(), 2u);
}

// A number past the single-precision range is refused as written, where it
// was held as the largest single-precision number; the largest itself reads.
TEST(UfoDesignspace, NumbersBeyondSinglePrecisionAreRefusedAsWritten) {
  auto axis = [](std::string_view maximum) {
    // The value goes into the text exactly as spelled, so the message can be checked for the same
    // spelling. It is made a std::string because a string_view does not join with +.
    return parse_designspace("<designspace format=\"5.0\"><axes><axis tag=\"wght\" name=\"weight\" minimum=\"100\" "
                             "default=\"100\" maximum=\"" + std::string(maximum) + "\"/></axes></designspace>", Lang::Fr);
  };
  // The range holds for both signs: 1e43 and -1e39 both lie beyond about 3.4e38 in magnitude.
  for (std::string_view value : {"1e43", "-1e39"}) {
    auto refused = axis(value);
    ASSERT_FALSE(refused) << value;
    EXPECT_NE(refused.error().find("l’attribut maximum de <axis> vaut " + std::string(value) +
                                                ", au-delà de ±3.4e38 que tient un nombre de designspace"),
              std::string::npos)
        << refused.error();
  }
  // This is the boundary: the text rounds to the largest float and must not be refused along with
  // the values above it.
  auto largest = axis("3.4028235e38");
  ASSERT_TRUE(largest) << largest.error();
  EXPECT_EQ(largest->axes[0].maximum, std::numeric_limits<float>::max());
}

// Found by fuzzing: a dimension without a value is left out when written, so a
// location holding only such dimensions must be written as an empty one, or
// the text changes on its second round trip.
TEST(UfoDesignspace, LocationOfValuelessDimensionsWritesAsEmpty) {
  // The misspelt x6alue is an unknown attribute and is ignored, so the second source has a
  // dimension with a name but no value. The text starts right after the parenthesis because an XML
  // declaration must come first in a document.
  const std::string text = R"(<?xml version='1.0' encoding='UTF-8'?>
<designspace format="4.1">
  <axes><axis tag="wght" name="weight" minimum="0" maximum="1000" default="0"/></axes>
  <sources>
    <source filename="A.ufo"><location><dimension name="weight" xvalue="0"/></location></source>
    <source filename="B.ufo"><location><dimension name="weight" x6alue="1000"/></location></source>
  </sources>
</designspace>
)";
  auto doc = quillora::ufo::parse_designspace(text, Lang::Fr);
  ASSERT_TRUE(doc) << doc.error();
  auto first = quillora::ufo::designspace_to_xml(*doc, Lang::Fr);
  ASSERT_TRUE(first) << first.error();
  // The first source's location keeps its dimension, so an empty location can only come from the
  // second.
  EXPECT_NE(first->find("<location/>"), std::string::npos) << *first;
  auto again = quillora::ufo::parse_designspace(*first, Lang::Fr);
  ASSERT_TRUE(again) << again.error();
  auto second = quillora::ufo::designspace_to_xml(*again, Lang::Fr);
  ASSERT_TRUE(second);
  // The first text need not equal the input; it must only stay the same when read and written once
  // more.
  EXPECT_EQ(*second, *first);
}
