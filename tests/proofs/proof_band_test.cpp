#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/proofs/proof_report.h"
#include "app/shell/documents.h"
#include "app/ui/side_panel/side_panel.h"
#include "core/glyphdata/demo.h"

namespace quillora {
namespace {

class ProofBand : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    make_active_document(s(), std::make_shared<Font>(build_demo_project()), std::nullopt);
    doc(s()).view = View::Edit;
    s().settings.show_witness = true;
  }
  float strips(float height) {
    float used = 0;
    frame([&] { used = ui::proof_panels(s(), ui::Rect{{0, 0}, {900, height}}); }, ImVec2(900, height));
    return used;
  }
};

TEST_F(ProofBand, StoredHeightIsRepairedButASmallWindowKeepsIt) {
  s().settings.witness_h = 500;
  EXPECT_FLOAT_EQ(strips(840), 420 + 90);
  EXPECT_FLOAT_EQ(s().settings.witness_h, 420);  // the repair is stored
  // A window too small for the band shows less of it and stores nothing.
  EXPECT_FLOAT_EQ(strips(300), 200 + 90);
  EXPECT_FLOAT_EQ(s().settings.witness_h, 420);
  EXPECT_FLOAT_EQ(strips(840), 420 + 90);
  s().settings.witness_table = false;
  EXPECT_FLOAT_EQ(strips(840), 420);
}

TEST_F(ProofBand, ReportFollowsTheEditedGlyphAndTheWordText) {
  EXPECT_TRUE(proof_report_lines(s()).empty());  // no edited glyph
  doc(s()).editor.tabs = {"H"};
  doc(s()).editor.active_tab = 0;
  s().settings.witness_word = "/?n";
  const auto lines = proof_report_lines(s());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "témoins capitales : 2 lignes");
  EXPECT_EQ(lines[2], "témoins ligne 2 : *H n");
  EXPECT_EQ(lines[3].rfind("approches H gauche ", 0), 0u) << lines[3];
  strips(840);  // drawing the band with both rows changes nothing
  EXPECT_EQ(proof_report_lines(s()), lines);
}

}  // namespace
}  // namespace quillora
