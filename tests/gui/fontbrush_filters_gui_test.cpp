// The font brush and the Filters dialog in the running program, on MutatorSans
// with A to G skeletonised in both masters: the console words rewrite the
// masters and turn a glyph, checked by Python on the saved file; both windows
// open from their menus with every control named.
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "gui_harness.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/project/project_file.h"
#include "python_oracle.h"
#include "core/scan/scan_image.h"

namespace quillora {
namespace {

// The tests drive the font brush and the Filters dialog through scripts, and read the results from
// the program's output and from saved fonts. Two of them first call make_fixture(), which has the
// program's batch mode write fixture.quillora into the test's directory, and then open that file
// by its bare name. The other two need a glyph with or without a background image, so one builds
// its own small font and the other opens a MutatorSans source. Changes are followed through the
// undo history, where a step appears for what was applied and none for a mere preview.
class FontBrushFiltersRun : public GuiRun {
 protected:
  // A to G skeletonised in both masters, saved as fixture.quillora.
  void make_fixture() {
    // The selection is made once and serves both masters: the first skeletonize works on the
    // master open at the start, the second on BoldCondensed. H is left out and keeps its plain
    // outline, which the turning test needs. The unnamed stream is destroyed at the end of the
    // statement, so the file is complete before the program reads it.
    std::ofstream(dir.path() / "make.txt") << "select A B C D E F G\nskeletonize\nmaster BoldCondensed\nskeletonize\n"
                                              "save fixture.quillora\n";
    // Batch mode opens no window, so this run does without the virtual display.
    GuiRunOptions headless;
    headless.under_xvfb = false;
    const auto made = run({"--batch",
                           std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans-weight-only.designspace",
                           (dir.path() / "make.txt").string(), dir.path().string()},
                          headless);
    ASSERT_EQ(made.exit_code, 0) << made.err << made.out;
  }
};

// Reads fixture.quillora and out.quillora: the edited master's inked layers
// are Feutre 28–36, the other master's carried in proportion from its own
// brush, and H turned a quarter about its box centre.
constexpr const char* kCheck = R"(
import json, math, sys
before = {g['name']: g for g in json.load(open(sys.argv[1]))['glyphs']}
after = {g['name']: g for g in json.load(open(sys.argv[2]))['glyphs']}
def r(v): return math.floor(v + 0.5)
bad = []
for name in 'ABCDEFG':
    light, bold = after[name]['layers']['m01'], after[name]['layers']['m02']
    if (light['ink']['name'], light['ink']['min'], light['ink']['max']) != ('Feutre', 28, 36):
        bad.append(name + ' light ' + str(light['ink']))
    ref, own = before[name]['layers']['m01']['ink'], before[name]['layers']['m02']['ink']
    want = r(max(own['min'] / max(ref['min'], 1) * 28, 1))
    want_max = r(max(own['max'] / max(ref['max'], 1) * 36, want + 1))
    if (bold['ink']['min'], bold['ink']['max']) != (want, want_max):
        bad.append(name + ' bold ' + str(bold['ink']) + ' want ' + str((want, want_max)))
h0, h1 = before['H']['layers']['m01'], after['H']['layers']['m01']
xs = [n['x'] for c in h0['contours'] for n in c['nodes']]
ys = [n['y'] for c in h0['contours'] for n in c['nodes']]
cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
for c0, c1 in zip(h0['contours'], h1['contours']):
    for n0, n1 in zip(c0['nodes'], c1['nodes']):
        want = (r(cx - (n0['y'] - cy)), r(cy + (n0['x'] - cx)))
        if (n1['x'], n1['y']) != want:
            bad.append('H node ' + str((n1['x'], n1['y'])) + ' want ' + str(want))
if before['H']['layers']['m02'] != after['H']['layers']['m02']:
    bad.append('H bold changed')
print('\n'.join(bad) if bad else 'ok')
)";

TEST_F(FontBrushFiltersRun, TheConsoleWordsRewriteTheMastersAndTurnAGlyph) {
  NEEDS_XVFB();
  make_fixture();
  const auto python = python_with("json");
  if (!python) GTEST_SKIP() << "no python3";
  // H is the glyph being edited, so the filter turns H alone, while the font brush reaches A to G
  // without their being opened. No step changes master, so the light one is edited and the bold
  // one follows. The history is printed before the save, once both changes are in.
  const auto r = run({"fixture.quillora", "--text=H", "--view=edit",
                      script("waitidle\naction fontbrush Feutre 0.5 apply\nwaitidle\n"
                             "action filter Transform\naction filter set angle 90\nwaitidle\n"
                             "action filter apply\nwaitidle\naction history\naction savefont out.quillora\nwaitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("savefont out.quillora : ok"), std::string::npos) << r.err;
  // Two steps for the whole script: one for the brush, though it rewrites seven glyphs in two
  // masters, and one for the turn. Setting the angle adds none, hence the check below that no
  // third step exists.
  EXPECT_NE(r.err.find("historique 2 (courant)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(history_line("fr_FR.UTF-8", 1, false, "Pinceau de la fonte")), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("historique 3"), std::string::npos) << r.err;
  // The seven layers are A to G in the edited master; those of the other master are not counted in
  // this figure.
  EXPECT_NE(r.out.find("pinceau de la fonte fermé Feutre 28\u201336 échelle 0.5 calques 7\n"), std::string::npos)
      << r.out;
  // Applying ends the filter, so the dump names neither a filter nor a preview.
  EXPECT_NE(r.out.find("filtre aucun aperçu aucun\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ligne d'état : Enregistré\u00a0: out.quillora\n"), std::string::npos) << r.out;
  // The script recomputes what the program should have saved, rounding halves upwards. A bold
  // brush keeps its ratio to the light one: with minimums of 45 and 30, a new light minimum of 28
  // gives 45 / 30 * 28 = 42. The turn is anticlockwise, so a node 100 units right of the box
  // centre ends 100 units above it.
  std::ofstream(dir.path() / "check.py") << kCheck;
  auto checked = run_process({.program = *python,
                              .args = {(dir.path() / "check.py").string(), (dir.path() / "fixture.quillora").string(),
                                       (dir.path() / "out.quillora").string()},
                              .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(checked);
  // The script prints one line per mismatch, so a failure lists every wrong glyph or node at once;
  // err is added for the case where Python itself stops.
  EXPECT_EQ(checked->out, "ok\n") << checked->err;
}

TEST_F(FontBrushFiltersRun, BothWindowsOpenFromTheirMenus) {
  NEEDS_XVFB();
  make_fixture();
  // The sample field takes the skeletonised capitals; the Round corners
  // preview shows on H.
  const auto r = run({"fixture.quillora", "--text=H", "--view=edit",
                      script("waitidle\nclick \"Automatisations\"\nwaitidle\nclick \"Pinceau de la fonte…\"\nwaitidle\n"
                             "click 970 219\nwaitidle\nkey A cmd\ntype ABCDEFG\nkey Return\nwaitidle\n"
                             "click \"Filtres\"\nwaitidle\nclick \"Arrondir les coins…\"\nwaitidle\n"
                             "action filter set radius 40\nwaitidle\naction history\naction a11y\nwaitidle\n"),
                      "--screenshot=both.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  // The comma and space before the zero matter: without them a count such as 10 would match too.
  EXPECT_NE(r.err.find(", 0 sans nom,"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("« Pinceau d’essai\u00a0: Squelette »"), std::string::npos) << r.err;
  // The window opens at the right edge, beside the H it previews in the
  // middle of the canvas (x 440 to 675), not over it.
  std::smatch placed;
  // The number captured after the closing quote is the x position of the field's rectangle. The
  // match is asserted because the next line converts the capture.
  ASSERT_TRUE(std::regex_search(r.err, placed, std::regex("« Pinceau d’essai\u00a0: Squelette » ([0-9]+),")));
  // The H ends at 675, so a field starting beyond 780 stays more than 100 pixels clear of it.
  EXPECT_GT(std::stoi(placed[1]), 780) << r.err;
  EXPECT_NE(r.err.find("« Aperçu sur le glyphe édité »"), std::string::npos) << r.err;
  // The window names the master as the user knows it, not by its identifier.
  EXPECT_NE(r.err.find("\u00a0calques encrés dans le master LightCondensed »"), std::string::npos) << r.err;
  // The identifiers are m01 and m02, so the shared beginning "m0" rules out both.
  EXPECT_EQ(r.err.find("dans le master m0"), std::string::npos) << r.err;
  // Nothing was applied here, so the brush reported is the one the skeletonised capitals already
  // carry, at scale 1.
  EXPECT_NE(r.out.find("pinceau de la fonte ouvert Squelette 30\u201343 échelle 1 calques 7\n"), std::string::npos)
      << r.out;
  // The radius is set but never applied, so the filter is still open and previewing when the state
  // is dumped.
  EXPECT_NE(r.out.find("filtre RoundCorners aperçu H\n"), std::string::npos) << r.out;
  // The opening of the font brush is the one step; the preview records none.
  EXPECT_NE(r.err.find("historique 1 (courant)"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("historique 2"), std::string::npos) << r.err;
}

// Tracing a glyph's background image: the side panel's "Vectoriser…" and the
// menu Glyphe › Image de fond › "Vectoriser l’image…" both open the Filters
// dialog on its vectorising filter.
TEST_F(FontBrushFiltersRun, TraceOpensTheVectorisingFilter) {
  NEEDS_XVFB();
  Font font;
  Glyph a = new_glyph("A", 'A');
  Layer layer;
  layer.width = 600;
  // A white picture with a black square of 16 by 16 in its middle gives the filter a clear shape
  // to trace. Pixels are stored row by row, so the square's first one, at x 8 and y 8, has index 8
  // * 32 + 8 = 264.
  GreyImage picture{32, 32, std::vector<std::uint8_t>(32 * 32, 255)};
  for (std::uint32_t y = 8; y < 24; ++y)
    for (std::uint32_t x = 8; x < 24; ++x) picture.pixels[y * 32 + x] = 0;
  auto png = encode_grey_png(picture);
  // The encoding may fail, so it is checked before its bytes are moved into the layer.
  ASSERT_TRUE(png.ok());
  layer.image = ScanImage{32, 32, std::move(*png), 0, 0, 20, std::nullopt};
  a.layers["m01"] = layer;
  font.glyphs.push_back(std::move(a));
  // The glyph list was changed by hand, so the index is rebuilt before the font is saved.
  reindex_glyphs(font);
  ASSERT_TRUE(save_project(font, dir.path() / "traced.quillora", Lang::Fr));

  // First way in: the side panel's button, waited for because the script can click it only once it
  // is shown.
  const auto button = run({"traced.quillora", "--text=A", "--view=edit",
                           script("waitidle\nwaitfor \"Vectoriser…\" 60\nclick \"Vectoriser…\"\nwaitidle\n"),
                           "--screenshot=button.png", "--dump"});
  ASSERT_EQ(button.exit_code, 0) << button.err;
  EXPECT_FALSE(script_missed(button.err)) << button.err;
  // Only the start of the line is compared: the test asks which filter is open and leaves the
  // state of its preview free.
  EXPECT_NE(button.out.find("filtre BgVectorize aperçu"), std::string::npos) << button.out;
  // Second way in: the search of the Help menu. Its results carry their full menu path, so the
  // click names the whole path and not just the command.
  const auto menu = run({"traced.quillora", "--text=A", "--view=edit",
                         script("waitidle\nclick \"Aide\"\nwaitfor \"Écran d’accueil\" 60\ntype vectoriser\nwaitidle\n"
                                "click \"Glyphe › Image de fond › Vectoriser l’image…\"\nwaitidle\n"),
                         "--screenshot=trace.png", "--dump"});
  ASSERT_EQ(menu.exit_code, 0) << menu.err;
  EXPECT_FALSE(script_missed(menu.err)) << menu.err;
  EXPECT_NE(menu.out.find("filtre BgVectorize aperçu"), std::string::npos) << menu.out;
}

// With no background image the vectorising filter says so, offers neither
// settings nor Apply, and a scripted Apply changes nothing.
TEST_F(FontBrushFiltersRun, TraceWithoutABackgroundImageSaysSo) {
  NEEDS_XVFB();
  struct Case {
    const char* lang;
    const char* menu;  // the menu search's steps
    // The same sentence is expected in two places: inside the dialog in the first run, and in the
    // status line after the scripted Apply in the second.
    const char* why;
    // The quotes belong to the text searched for, so that only a control with exactly this name
    // counts and a longer text containing the word does not.
    const char* apply;
  };
  const Case cases[] = {
      {"fr_FR.UTF-8",
       "click \"Aide\"\nwaitfor \"Écran d’accueil\" 60\ntype vectoriser\nwaitidle\n"
       "click \"Glyphe › Image de fond › Vectoriser l’image…\"\n",
       "Ce glyphe n’a pas d’image de fond\u00a0: il n’y a rien à vectoriser. Placez-en d’abord une par Glyphe › Image "
       "de fond › Placer une image…",
       "« Appliquer »"},
      {"en_US.UTF-8",
       "click \"Help\"\nwaitfor \"Welcome screen\" 60\ntype trace\nwaitidle\n"
       "click \"Glyph › Background image › Trace the image…\"\n",
       "This glyph has no background image: there is nothing to trace. Place one first with Glyph › Background image "
       "› Place an image…",
       "\u201CApply\u201D"},
  };
  for (const Case& c : cases) {
    GuiRunOptions o;
    o.lang = c.lang;
    const auto shown = run({std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo",
                            "--text=A", "--view=edit",
                            script(std::string("waitidle\n") + c.menu + "waitidle\naction a11y\nwaitidle\n"),
                            "--screenshot=no-image.png", "--dump"},
                           o);
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    EXPECT_FALSE(script_missed(shown.err)) << shown.err;
    // The filter is open but has no preview, unlike the second run, where the report names no
    // filter at all.
    const std::string no_preview = report_text(c.lang, "filtre BgVectorize aperçu aucun\n", "filter BgVectorize preview none\n");
    EXPECT_NE(shown.out.find(no_preview), std::string::npos) << shown.out;
    const RunWords& w = run_words(c.lang);
    // With both quotes around it, the explanation must appear whole; a text cut short would not
    // match.
    EXPECT_NE(shown.err.find(w.open_quote + std::string(c.why) + w.close_quote), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.find(c.apply), std::string::npos) << shown.err;

    // The dialog offers no Apply button here, so a fresh run goes through the console words, which
    // can still ask for it.
    const auto applied = run({std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo",
                              "--text=A", "--view=edit",
                              script("waitidle\naction filter BgVectorize\nwaitidle\naction filter apply\nwaitidle\n"
                                     "action history\nwaitidle\n"),
                              "--screenshot=applied.png", "--dump"},
                             o);
    ASSERT_EQ(applied.exit_code, 0) << applied.err;
    EXPECT_NE(applied.out.find(report_words(c.lang).status + std::string(c.why) + "\n"), std::string::npos) << applied.out;
    const std::string no_filter = report_text(c.lang, "filtre aucun aperçu aucun\n", "filter none preview none\n");
    EXPECT_NE(applied.out.find(no_filter), std::string::npos) << applied.out;
    // Not even a first step may be in the history: a refused Apply must leave nothing to undo.
    EXPECT_EQ(applied.err.find(w.history + std::string("1")), std::string::npos) << applied.err;
  }
}

}  // namespace
}  // namespace quillora
