// The stored seam record: what the project file keeps of it.
#include <gtest/gtest.h>

#include "core/json/mapping.h"
#include "core/json/records/glyph_json.h"

namespace quillora {
namespace {

TEST(SeamRecord, ReadsAndWritesBackTheStoredForm) {
  struct Case {
    const char* text;
    const char* written;  // the text written back
  };
  const Case cases[] = {
      // Pieces other than 1 and 2 are kept as stored.
      {R"({"id":4,"kind":"bridge","continuity":"curvature","tension":0.5,"ease":0.0,"live":true,"parts":0})",
       R"({"id":4,"kind":"bridge","continuity":"curvature","tension":0.5,"ease":0.0,"live":true,"parts":0})"},
      {R"({"id":4,"kind":"bridge","continuity":"angle","tension":0.5,"ease":0.0,"live":true,"parts":3})",
       R"({"id":4,"kind":"bridge","continuity":"angle","tension":0.5,"ease":0.0,"live":true,"parts":3})"},
      // A null target is no target; an integer tension a number; parts 1 is left out.
      {R"({"id":2,"kind":"tangent","continuity":"tangent","tension":1,"ease":0,"live":false,"target":null,"parts":1})",
       R"({"id":2,"kind":"tangent","continuity":"tangent","tension":1.0,"ease":0.0,"live":false})"},
      {R"({"live":true,"ease":0.2,"tension":0.45,"continuity":"curvature","kind":"tangent","id":7,"target":3,"x":1})",
       R"({"id":7,"kind":"tangent","continuity":"curvature","tension":0.45,"ease":0.2,"live":true,"target":3})"},
  };
  for (const Case& c : cases) {
    const auto seam = read_json_text<Seam>(c.text);
    ASSERT_TRUE(seam.ok()) << c.text << ": " << seam.error();
    EXPECT_FALSE(seam->last_solve);
    EXPECT_EQ(write_json_text(*seam), c.written);
  }
  const auto tangent = read_json_text<Seam>(cases[2].text);
  EXPECT_EQ(tangent->target, std::nullopt);
  EXPECT_EQ(tangent->params.tension, 1.0);
}

TEST(SeamRecord, LastSolveIsNeverWrittenAndAnEmptyListIsLeftOut) {
  Layer layer;
  EXPECT_EQ(write_json_text(layer).find("seams"), std::string::npos);
  Seam s;
  s.id = 1;
  s.last_solve = SeamSolve{42, false};
  layer.seams.push_back(s);
  const std::string text = write_json_text(layer);
  EXPECT_NE(text.find("\"seams\""), std::string::npos);
  EXPECT_EQ(text.find("fingerprint"), std::string::npos);
  EXPECT_EQ(text.find("matched"), std::string::npos);
}

}  // namespace
}  // namespace quillora
