// A new handwritten font with joined letters, drawn and given its connection
// anchors, builds to a GPOS whose cursive lookup fontTools' ttx lists.
#include <fstream>

#include <gtest/gtest.h>

#include "core/fontbuild/font_build.h"
#include "core/features/handwritten_font.h"
#include "core/glyphdata/cursive.h"
#include "core/model/glyph_set.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

using namespace quillora;

namespace {

// A stroke from the baseline to the x-height, slanting right.
void draw_stroke(Font& font, const std::string& name, double x) {
  // ASSERT_TRUE returns from this helper alone. After a missing glyph the test carries on to its
  // own checks.
  const auto index = glyph_index(font, name);
  ASSERT_TRUE(index) << name;
  Layer& layer = edit_glyph(font, *index).layers[font.masters.front().id];
  Contour c;
  c.closed = false;
  // The stroke runs from y 0 to y 430, so its middle lies at 215, the YCoordinate looked for at
  // the end of the test.
  c.nodes = {Node{x, 0, NodeKind::Line}, Node{x + 120, 430, NodeKind::Line}};
  layer.contours = {c};
}

}  // namespace

TEST(CursiveOracle, TtxListsTheCursiveLookupOfAJoinedHandwrittenFont) {
  // The first element is the program and the rest are its leading arguments, so a plain ttx and a
  // Python module run share the code below.
  std::vector<std::string> ttx;
  if (find_program("ttx")) ttx = {"ttx"};
  else if (auto python = python_with("fontTools.ttx")) ttx = {*python, "-m", "fontTools.ttx"};
  else GTEST_SKIP() << "neither ttx nor a Python with fontTools";

  HandwrittenSettings settings = handwritten_preset(Lang::En);
  settings.charset = "ascii";
  settings.joined = true;
  Font font = build_handwritten_font(settings);
  draw_stroke(font, "a", 60);
  draw_stroke(font, "b", 80);
  draw_stroke(font, "c", 100);
  const std::string master = font.masters.front().id;
  // The count is that of the three glyphs drawn above, so the strokes must be in place before the
  // anchors.
  ASSERT_EQ(place_connection_anchors(font, master, connection_height(font, master)), 3u);

  auto built = compile_ttf(font);
  ASSERT_TRUE(built) << built.error().message;
  TempDir dir;
  const auto path = dir.path() / "joined.ttf";
  {
    // The inner block closes the stream, which flushes the bytes to disk before ttx opens the
    // file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(built->bytes.data()), std::streamsize(built->bytes.size()));
  }
  std::vector<std::string> args(ttx.begin() + 1, ttx.end());
  // With "-o -" ttx writes its XML to standard output, where r->out picks it up.
  for (const char* a : {"-q", "-t", "GPOS", "-o", "-"}) args.emplace_back(a);
  args.push_back(path.string());
  auto r = run_process({.program = ttx.front(), .args = args, .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : r.error().description);
  const std::string& xml = r->out;
  EXPECT_NE(xml.find("<FeatureTag value=\"curs\"/>"), std::string::npos) << xml.substr(0, 2000);
  // Lookup type 3 is cursive attachment in the OpenType GPOS table.
  EXPECT_NE(xml.find("<LookupType value=\"3\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<CursivePos"), std::string::npos);
  // The closing quote belongs to the search text, so a longer name such as "aacute" cannot stand
  // in for "a".
  for (const char* glyph : {"\"a\"", "\"b\"", "\"c\""}) EXPECT_NE(xml.find(std::string("<Glyph value=") + glyph), std::string::npos) << glyph;
  EXPECT_NE(xml.find("<EntryAnchor"), std::string::npos);
  EXPECT_NE(xml.find("<ExitAnchor"), std::string::npos);
  EXPECT_NE(xml.find("<YCoordinate value=\"215\"/>"), std::string::npos);
}
