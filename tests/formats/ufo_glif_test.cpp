#include <gtest/gtest.h>

#include "base/lang_text.h"

#include "ufo/glif.h"
#include "ufo/xml_detail.h"

#include <bit>
#include <cmath>
#include <limits>
#include <charconv>
#include <random>

using namespace quillora::ufo;

namespace {

// One glyph of every element, written the way the writer writes it.
const char* const kFull =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<glyph name=\"A&amp;B\" format=\"2\">\n"
    "\t<advance width=\"600.5\" height=\"1000\"/>\n"
    "\t<unicode hex=\"0041\"/>\n"
    "\t<unicode hex=\"1F600\"/>\n"
    "\t<note>two\nlines &lt;</note>\n"
    "\t<image fileName=\"sketch.png\" xScale=\"0.5\" yOffset=\"-20\" color=\"1,0,0,0.5\"/>\n"
    "\t<guideline x=\"10\" y=\"20\" angle=\"45\" name=\"diag\"/>\n"
    "\t<guideline y=\"500\"/>\n"
    "\t<anchor x=\"300\" y=\"700\" name=\"top\" identifier=\"a1\"/>\n"
    "\t<outline>\n"
    "\t\t<contour identifier=\"c1\">\n"
    "\t\t\t<point x=\"0\" y=\"0\" type=\"line\"/>\n"
    "\t\t\t<point x=\"100\" y=\"0\"/>\n"
    "\t\t\t<point x=\"200\" y=\"100\"/>\n"
    "\t\t\t<point x=\"200\" y=\"200\" type=\"curve\" smooth=\"yes\" name=\"corner\"/>\n"
    "\t\t</contour>\n"
    "\t\t<contour>\n"
    "\t\t\t<point x=\"0\" y=\"0\" type=\"move\"/>\n"
    "\t\t\t<point x=\"50\" y=\"50\" type=\"line\"/>\n"
    "\t\t</contour>\n"
    "\t\t<component base=\"B\" xScale=\"-1\" xOffset=\"600\"/>\n"
    "\t</outline>\n"
    "\t<lib>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>com.schriftgestaltung.Glyphs.ComponentInfo</key>\n"
    "\t\t\t<array>\n"
    "\t\t\t\t<dict>\n"
    "\t\t\t\t\t<key>alignment</key>\n"
    "\t\t\t\t\t<integer>-1</integer>\n"
    "\t\t\t\t</dict>\n"
    "\t\t\t</array>\n"
    "\t\t</dict>\n"
    "\t</lib>\n"
    "</glyph>\n";

GlifContour contour(std::initializer_list<std::tuple<double, double, PointType>> pts) {
  GlifContour c;
  for (auto [x, y, t] : pts) c.points.push_back({x, y, t, false, {}, {}});
  return c;
}

std::string describe_path(const std::vector<quillora::ufo::PathElement>& path) {
  std::string s;
  auto num = [](double v) {
    std::ostringstream o;
    o << v;
    return o.str();
  };
  for (const auto& e : path) {
    switch (e.verb) {
      case quillora::ufo::PathVerb::Move: s += "M" + num(e.pts[0].x) + "," + num(e.pts[0].y) + " "; break;
      case quillora::ufo::PathVerb::Line: s += "L" + num(e.pts[0].x) + "," + num(e.pts[0].y) + " "; break;
      case quillora::ufo::PathVerb::Quad:
        s += "Q" + num(e.pts[0].x) + "," + num(e.pts[0].y) + "," + num(e.pts[1].x) + "," + num(e.pts[1].y) + " ";
        break;
      case quillora::ufo::PathVerb::Cubic:
        s += "C" + num(e.pts[0].x) + "," + num(e.pts[0].y) + "," + num(e.pts[1].x) + "," + num(e.pts[1].y) + "," +
             num(e.pts[2].x) + "," + num(e.pts[2].y) + " ";
        break;
      case quillora::ufo::PathVerb::Close: s += "Z"; break;
    }
  }
  return s;
}

}  // namespace

TEST(UfoGlif, ReadsEveryElement) {
  auto g = read_glif(kFull, Lang::Fr);
  ASSERT_TRUE(g) << g.error();
  EXPECT_EQ(g->name, "A&B");
  EXPECT_EQ(g->width, 600.5);
  EXPECT_EQ(g->height, 1000);
  EXPECT_EQ(g->unicodes, (std::vector<uint32_t>{0x41, 0x1F600}));
  EXPECT_EQ(g->note, "two\nlines <");
  ASSERT_TRUE(g->image);
  EXPECT_EQ(g->image->fileName, "sketch.png");
  EXPECT_EQ(g->image->xScale, 0.5);
  EXPECT_EQ(g->image->yOffset, -20);
  ASSERT_EQ(g->guidelines.size(), 2u);
  EXPECT_EQ(g->guidelines[0].angle, 45);
  EXPECT_FALSE(g->guidelines[1].x);
  ASSERT_EQ(g->anchors.size(), 1u);
  EXPECT_EQ(g->anchors[0].name, "top");
  ASSERT_EQ(g->contours.size(), 2u);
  const auto& c = g->contours[0];
  EXPECT_EQ(c.identifier, "c1");
  ASSERT_EQ(c.points.size(), 4u);
  EXPECT_EQ(c.points[1].type, PointType::OffCurve);
  EXPECT_EQ(c.points[3].type, PointType::Curve);
  EXPECT_TRUE(c.points[3].smooth);
  EXPECT_EQ(c.points[3].name, "corner");
  EXPECT_EQ(g->contours[1].points[0].type, PointType::Move);
  ASSERT_EQ(g->components.size(), 1u);
  EXPECT_EQ(g->components[0].base, "B");
  EXPECT_EQ(g->components[0].xScale, -1);
  EXPECT_EQ(g->components[0].yScale, 1);
  EXPECT_EQ(g->components[0].xOffset, 600);
  ASSERT_NE(g->lib.find("com.schriftgestaltung.Glyphs.ComponentInfo"), nullptr);
}

TEST(UfoGlif, WritesFormatTwoExactlyAndStably) {
  auto g = read_glif(kFull, Lang::Fr);
  ASSERT_TRUE(g) << g.error();
  auto text = write_glif(*g, Lang::Fr);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, kFull);
  Glif empty;
  empty.name = "space";
  EXPECT_EQ(*write_glif(empty, Lang::Fr), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"space\" format=\"2\">\n</glyph>\n");
}

TEST(UfoGlif, ReadsFormatOneAnchorsAndRefusesBadInput) {
  auto g = read_glif(
      "<glyph name=\"a\" format=\"1\"><outline><contour><point x=\"1\" y=\"2\" type=\"move\" name=\"top\"/></contour>"
      "</outline></glyph>", Lang::En);
  ASSERT_TRUE(g) << g.error();
  EXPECT_TRUE(g->contours.empty());
  ASSERT_EQ(g->anchors.size(), 1u);
  EXPECT_EQ(g->anchors[0].name, "top");

  const std::pair<const char*, const char*> bad[] = {
      {"<glyph name=\"a\" format=\"3\"/>", "unsupported glyph format"},
      {"<glyph name=\"a\" format=\"2\"><outline><contour><point y=\"1\"/></contour></outline></glyph>", "has no x"},
      {"<glyph name=\"a\" format=\"2\"><outline><contour><point x=\"a\" y=\"1\"/></contour></outline></glyph>",
       "not a number"},
      {"<glyph name=\"a\" format=\"2\"><outline><contour><point x=\"1\" y=\"1\" type=\"spline\"/></contour></outline>"
       "</glyph>",
       "unknown point type"},
      {"<glyph name=\"a\" format=\"2\"><unicode hex=\"xyz\"/></glyph>", "hexadecimal"},
      {"<glyph name=\"a\" format=\"2\"><anchor x=\"1\"/></glyph>", "has no y"},
      {"<font/>", "not <glyph>"},
      {"<glyph name=\"a\" format=\"2\">", "line 1"},
  };
  for (auto [text, part] : bad) {
    auto r = read_glif(text, Lang::En);
    ASSERT_FALSE(r) << text;
    EXPECT_NE(r.error().find(part), std::string::npos) << r.error();
  }
}

TEST(UfoGlif, WriterRefusesDuplicateIdentifiersAndBareGuidelines) {
  Glif g;
  g.name = "a";
  g.anchors.push_back({"top", 0, 0, {}, "x"});
  g.contours.push_back(contour({{0, 0, PointType::Line}}));
  g.contours[0].identifier = "x";
  EXPECT_FALSE(write_glif(g, Lang::Fr));
  Glif h;
  h.name = "a";
  h.guidelines.push_back({});
  EXPECT_FALSE(write_glif(h, Lang::Fr));
  h.guidelines[0].x = 5;
  EXPECT_TRUE(write_glif(h, Lang::Fr));
  Glif bad_name;
  bad_name.name = "a\x01";
  EXPECT_FALSE(write_glif(bad_name, Lang::Fr));
  for (const char* colour : {"1,0,0", "1,0,0,2", "a,b,c,d", "1,0,0,0.5,1"}) {
    Glif c;
    c.name = "a";
    c.anchors.push_back({"top", 0, 0, colour, {}});
    EXPECT_FALSE(write_glif(c, Lang::Fr)) << colour;
  }
  Glif mark;
  mark.name = "a";
  mark.lib.set("public.markColor", "0.5,0.5,0.5,1");
  EXPECT_TRUE(write_glif(mark, Lang::Fr));
  mark.lib.set("public.markColor", "red");
  EXPECT_FALSE(write_glif(mark, Lang::Fr));
  Glif image;
  image.name = "a";
  image.image = GlifImage{};
  EXPECT_FALSE(write_glif(image, Lang::Fr));
}

TEST(UfoGlif, ContoursBecomePaths) {
  using P = PointType;
  const std::pair<GlifContour, std::string> cases[] = {
      // A closed cubic contour starts at its first on-curve point; trailing handles wrap.
      {contour({{0, 0, P::OffCurve}, {10, 0, P::OffCurve}, {10, 10, P::Curve}, {0, 10, P::Line}}),
       "M10,10 L0,10 C0,0,10,0,10,10 Z"},
      // A final line back to the start is implied by the close.
      {contour({{0, 0, P::Line}, {10, 0, P::Line}, {10, 10, P::Line}}), "M0,0 L10,0 L10,10 Z"},
      // Implied on-curve points halfway between consecutive quadratic handles.
      {contour({{0, 0, P::QCurve}, {10, 0, P::OffCurve}, {20, 10, P::OffCurve}, {20, 20, P::QCurve}}),
       "M0,0 Q10,0,15,5 Q20,10,20,20 Z"},
      // Off-curve points only: a quadratic loop through their midpoints.
      {contour({{0, 0, P::OffCurve}, {10, 0, P::OffCurve}, {10, 10, P::OffCurve}, {0, 10, P::OffCurve}}),
       "M0,5 Q0,0,5,0 Q10,0,10,5 Q10,10,5,10 Q0,10,0,5 Z"},
      {contour({{0, 0, P::Move}, {5, 5, P::OffCurve}, {10, 0, P::Curve}}), "M0,0 Q5,5,10,0 "},
      {contour({{0, 0, P::Move}}), "M0,0 "},
      {contour({{3, 4, P::Line}}), "M3,4 Z"},
      {contour({{0, 0, P::Move}, {1, 1, P::QCurve}}), "M0,0 L1,1 "},
  };
  for (const auto& [c, expected] : cases) {
    auto path = contour_to_path(c, Lang::Fr);
    ASSERT_TRUE(path) << expected << ": " << path.error();
    EXPECT_EQ(describe_path(*path), expected);
  }
  EXPECT_TRUE(contour_to_path(GlifContour{}, Lang::Fr)->empty());
  const GlifContour refused[] = {
      contour({{0, 0, P::Move}, {1, 1, P::Move}}),
      contour({{0, 0, P::Line}, {1, 1, P::OffCurve}, {2, 2, P::Line}}),
      contour({{0, 0, P::Line}, {1, 1, P::OffCurve}, {2, 2, P::OffCurve}, {3, 3, P::OffCurve}, {4, 4, P::Curve}}),
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(contour_to_path(c, Lang::Fr));
    Glif g;
    g.name = "a";
    g.contours.push_back(c);
    EXPECT_FALSE(write_glif(g, Lang::Fr)) << "the writer refuses what no reader can interpret";
  }
  // Handles after the end of an open contour belong to no segment.
  auto trailing = contour_to_path(contour({{0, 0, P::Move}, {5, 0, P::Line}, {1, 1, P::OffCurve}}), Lang::Fr);
  ASSERT_TRUE(trailing);
  EXPECT_EQ(describe_path(*trailing), "M0,0 L5,0 ");
}

TEST(UfoGlif, QuadraticsRaiseToTheCubicsTheyEqual) {
  auto path = contour_to_path(contour({{0, 0, PointType::Move}, {30, 30, PointType::OffCurve}, {60, 0, PointType::QCurve}}), Lang::Fr);
  ASSERT_TRUE(path);
  EXPECT_EQ(describe_path(cubic_path(*path)), "M0,0 C20,20,40,20,60,0 ");
}

// Numbers read from source files must be the doubles from_chars gives, bit for
// bit, whatever path the reader takes; text that is not a number stays refused.
TEST(UfoNumbers, ReadExactlyAsFromChars) {
  auto expected = [](std::string_view t) -> std::optional<double> {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
  };
  std::vector<std::string> cases = {"0", "-0", "12", "-12", "340.5", " 4 ", "+3", "0.1", "-0.000001", "1e5", "1.",
                                    ".5", "-", "", ".", "1.2.3", "12a", "0x10", "inf", "nan", "123456789012345",
                                    "1234567890123456", "9007199254740993", "0.1234567890123456789012",
                                    "0.00000000000000000000001", "00000000000000000000012.50", "1.7976931348623157",
                                    "-99999.999999999"};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string s = (rng() % 3 == 0) ? "-" : "";
    const int digits = 1 + static_cast<int>(rng() % 19), point = static_cast<int>(rng() % (digits + 2));
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) s += '.';
      s += static_cast<char>('0' + rng() % 10);
    }
    cases.push_back(s);
  }
  for (const auto& c : cases) {
    const auto got = quillora::ufo::detail::parse_double(c), want = expected(c);
    ASSERT_EQ(got.has_value(), want.has_value()) << c;
    if (got) {
      EXPECT_EQ(std::bit_cast<uint64_t>(*got), std::bit_cast<uint64_t>(*want)) << c;
    }
  }
}

// The writers append numbers in place: spelled as number_text spells them,
// integral values without a fraction, the others shortest.
TEST(UfoNumbers, AppendedAsNumberTextSpellsThem) {
  std::vector<double> cases = {0.0, -0.0, 1.0, -12.0, 340.5, 0.1, -1e-6, 1e300, -9007199254740991.0,
                               9007199254740992.0, 9007199254740994.0, 1.7976931348623157e308, 5e-324,
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  std::mt19937_64 rng(11);
  for (int i = 0; i < 5000; ++i) cases.push_back(std::bit_cast<double>(rng()));
  for (int i = 0; i < 1000; ++i) cases.push_back(static_cast<double>(static_cast<int64_t>(rng() % 4000001) - 2000000));
  for (double v : cases) {
    if (std::isnan(v)) continue;
    std::string out = "x";
    quillora::append_number_text(out, v);
    EXPECT_EQ(out, "x" + quillora::number_text(v)) << v;
  }
}

TEST(UfoText, Utf8CheckFindsABadByteAnywhere) {
  const std::string ascii(40, 'a');
  EXPECT_TRUE(quillora::ufo::detail::is_valid_utf8(ascii));
  EXPECT_TRUE(quillora::ufo::detail::is_valid_utf8(ascii + "\xC3\xA9" + ascii));
  for (size_t at = 0; at < 20; ++at) {
    for (const char* bad : {"\xFF", "\xC3", "\xED\xA0\x80"}) {  // stray byte, cut sequence, surrogate
      std::string s = ascii;
      s.insert(at, bad);
      EXPECT_FALSE(quillora::ufo::detail::is_valid_utf8(s)) << at;
    }
  }
}
