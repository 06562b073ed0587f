// The writing grid's column of controls drawn headless: what shows before an
// import, after a failed one and after a found sheet, and the presets.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/ui/windows/writing_grid.h"

namespace quillora {
namespace {

class GridPanel : public AppFixture {
 protected:
  ui::RecordedWidget const* find(const std::string& label) const {
    for (const auto& w : ui::widget_record())
      if (w.label == label) return &w;
    return nullptr;
  }
  void draw() {
    requests = {};
    const WritingGridSheet sheet = current_grid_sheet(s());
    frame([&] { ui::writing_grid_panel(s(), s().palette, Lang::Fr, sheet, s().grid, requests); }, ImVec2(332, 2000));
  }
  WritingGridRequests requests;
};

TEST_F(GridPanel, ReadingControlsShowOnlyOnceTheMarkersAreFound) {
  draw();
  EXPECT_TRUE(find("Importer une photo ou un scan…"));
  EXPECT_TRUE(find("Enregistrer le PDF…"));
  EXPECT_FALSE(find("Seuil d'encre"));
  EXPECT_FALSE(find("Créer les glyphes (0)"));

  // A failed search: the amber line and the hint, no reading controls.
  s().grid.marker_error = "repère illisible";
  draw();
  EXPECT_TRUE(find("Repères non trouvés : repère illisible"));
  EXPECT_FALSE(find("Seuil d'encre"));

  // Found, upside down, no cell read: the half-turn after the scale, the
  // create button disabled, the strip's placeholder, "Manuscrit" chosen.
  s().grid.marker_error.reset();
  GridMarkers m;
  m.rotation = 2;
  m.px_per_mm = 6.04;
  m.code = current_grid_sheet(s()).code;
  s().grid.markers = m;
  draw();
  EXPECT_TRUE(find("Repères trouvés · 6.0 px/mm · tournée de 180°"));
  EXPECT_TRUE(find("0 cases écrites sur 135"));
  const auto* create = find("Créer les glyphes (0)");
  ASSERT_TRUE(create);
  EXPECT_FALSE(create->enabled);
  EXPECT_TRUE(find("Aperçu des cases lues"));
  const auto* handwriting = find("Manuscrit");
  ASSERT_TRUE(handwriting && handwriting->selected);
  EXPECT_TRUE(*handwriting->selected);
  EXPECT_FALSE(*find("Net")->selected);
  EXPECT_FALSE(*find("Lisse")->selected);

  // A code of another font.
  s().grid.markers->code = uint16_t((*m.code + 1) % 4096);
  draw();
  bool other = false;
  for (const auto& w : ui::widget_record()) other = other || w.label.rfind("Grille d'une autre fonte (", 0) == 0;
  EXPECT_TRUE(other);
}

}  // namespace
}  // namespace quillora
