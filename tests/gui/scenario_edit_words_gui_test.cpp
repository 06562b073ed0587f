// The scenario's editing words played by the real program on MutatorSans:
// each line's report on standard error, and the edited glyph in the state
// report at the end.
#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

namespace {

using EditWordsRun = GuiRun;

const std::string kUfo =
    (std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSansLightCondensed.ufo").string();

}  // namespace

TEST_F(EditWordsRun, EditingWordsPrintTheirReportsAndChangeTheActiveGlyph) {
  NEEDS_XVFB();
  // Each line and the report it prints, in the order of the run.
  const std::pair<const char*, const char*> lines[] = {
      {"component", "component : aucun glyphe actif\n"},
      {"text Á", ""},
      {"component", "  Aacute 0 A (0, 0)\n  Aacute 1 acute (99, 20)\n  chasse 396\n"},
      {"component align",
       "component align : 2 composants alignés\n  Aacute 0 A (0, 0) aligné\n  Aacute 1 acute (99, 20) aligné\n"},
      {"component align off 1",
       "component align : 1 composant désaligné\n  Aacute 0 A (0, 0) aligné\n  Aacute 1 acute (99, 20)\n"},
      {"kerning", "kerning groups|compress [seuil] [apply]\n"},
      {"kerning groups 0.3", ""},  // opens the tool: no report
      {"kerning groups apply", "kerning groups : 15 groupes, 53 glyphes rangés\n"},
      {"kerning compress apply",
       "kerning compress : 3 paires → 0 paire de groupes + 0 exception, 0 retirée, 3 après\n"},
      {"text A", ""},
      {"seam", "couture A : 0 couture, 4 contours, 0 à-coup · "},
      {"curvature harmonize handles 150",
       "courbure A : 0 à-coup (0 droite → courbe) · Rien à harmoniser"},
      {"color select 1 x 9", ""},
      {"align left", ""},
      {"seam select 0 0", "couture A : 0 couture, 4 contours, 0 à-coup · 2\u00A0nœuds déplacés"},
  };
  std::string text;
  for (const auto& [line, report] : lines) text += std::string("action ") + line + "\nwaitidle\n";
  const auto r = run({kUfo, script(text), "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  size_t at = 0;
  for (const auto& [line, report] : lines) {
    if (!*report) continue;
    const auto found = r.err.find(report, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << r.err;
    at = found + 1;
  }
  // The groups were applied: one of them is listed with its members.
  EXPECT_NE(r.err.find("\n  public.kern2.V : V W\n"), std::string::npos) << r.err;
  // Contour 1 alone was chosen and aligned on its left edge; node 0 of
  // contour 0 was added to the selection afterwards.
  EXPECT_NE(r.out.find("fermé L20,0 L60,0 L200,700 L165,700\nfermé L75,164 L75,164 L75,200 L75,200\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("sélection [(0, 0), (1, 0), (1, 1), (1, 2), (1, 3)] · glyphe actif A"), std::string::npos)
      << r.out;
}
