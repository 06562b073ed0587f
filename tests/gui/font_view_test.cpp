// The Font view played by the real program: list mode, sorting and editing by
// scripted commands, opening a glyph with a double click, adding a language.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <tuple>
#include <vector>

#include "app/shell/png_image.h"
#include "app/theme/palette.h"
#include "gui_harness.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "support/star_polygon.h"
#include "core/project/project_file.h"

using namespace quillora;

namespace {

// The demo font in the Font view played by a script, ending with a
// screenshot and the state report.
class FontViewRun : public GuiRun {
 protected:
  GuiOutcome demo(const std::string& steps, const std::string& shot = "out.png") {
    return run({script(steps), "--demo", "--view=font", "--screenshot=" + shot, "--dump"});
  }
};

// The pixels of the screenshot within 24 of the colour, right of the rail
// and left of the side panel.
size_t pixels_near(const std::filesystem::path& png, const ui::Rgba& c) {
  auto bytes = read_file(png);
  if (!bytes) return 0;
  auto img = decode_png_rgba8(*bytes);
  if (!img) return 0;
  size_t n = 0;
  for (int y = 0; y < img->height; ++y)
    for (int x = 70; x + 300 < img->width; ++x) {
      const uint8_t* p = img->rgba.data() + (size_t(y) * img->width + x) * 4;
      n += std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) < 24;
    }
  return n;
}

// Saves a font of one glyph "O" drawn with the contour, or with none when
// it has no node; `with_q`: and a glyph "Q" made of O as a component.
std::filesystem::path save_o_font(const std::filesystem::path& path, const Contour& contour, bool with_q = false) {
  Font font;
  font.masters = {Master{}};
  Glyph o = new_glyph("O", 0x4F);
  Layer layer;
  layer.width = 700;
  if (!contour.nodes.empty()) layer.contours = {contour};
  o.layers[font.masters[0].id] = layer;
  font.glyphs.push_back(std::move(o));
  if (with_q) {
    Glyph q = new_glyph("Q", 0x51);
    Layer made_of_o;
    made_of_o.width = 700;
    made_of_o.components = {new_component("O", Affine{})};
    q.layers[font.masters[0].id] = made_of_o;
    font.glyphs.push_back(std::move(q));
  }
  reindex_glyphs(font);
  EXPECT_TRUE(save_project(font, path, Lang::Fr));
  return path;
}

// Saves a font of one glyph "O": a disc of `points` points (toothed: radii
// 290 and 300 in turn), or an empty layer.
std::filesystem::path save_disc_font(const std::filesystem::path& path, int points, bool toothed, bool with_q = false) {
  Contour disc;
  disc.closed = true;
  for (int i = 0; i < points; ++i) {
    const double angle = 2 * M_PI * i / points, radius = !toothed ? 295 : i % 2 ? 300 : 290;
    disc.nodes.push_back({350 + radius * std::cos(angle), 350 + radius * std::sin(angle), NodeKind::Line});
  }
  return save_o_font(path, disc, with_q);
}

// Saves a font of one glyph "O": a star of `points` points (a prime) joining
// each to the one nearly opposite, so that every edge crosses most others.
std::filesystem::path save_star_font(const std::filesystem::path& path, int points, bool with_q = false) {
  const int step = points / 2;  // coprime with an odd prime count of points
  return save_o_font(path, testing_shapes::star_polygon(points, step), with_q);
}

// Saves a font of two bars 100 units wide from the baseline: "I" rising to
// 1100 (300 above the ascender of 800), "l" to 700.
std::filesystem::path save_bars_font(const std::filesystem::path& path) {
  Font font;
  font.masters = {Master{}};
  for (const auto& [name, cp, top] : {std::tuple{"I", 0x49u, 1100.0}, std::tuple{"l", 0x6Cu, 700.0}}) {
    Glyph g = new_glyph(name, cp);
    Layer layer;
    layer.width = 700;
    Contour bar;
    bar.closed = true;
    bar.nodes = {{300, 0, NodeKind::Line}, {400, 0, NodeKind::Line}, {400, top, NodeKind::Line}, {300, top, NodeKind::Line}};
    layer.contours = {bar};
    g.layers[font.masters[0].id] = layer;
    font.glyphs.push_back(std::move(g));
  }
  reindex_glyphs(font);
  EXPECT_TRUE(save_project(font, path, Lang::Fr));
  return path;
}

// The heights in pixels of the runs of columns that hold the colour, left to
// right, right of the rail and left of the side panel, below the suggestion
// lines (from `first_row` down).
std::vector<int> column_run_heights(const std::filesystem::path& png, const ui::Rgba& c, uint32_t first_row) {
  std::vector<int> out;
  auto bytes = read_file(png);
  if (!bytes) return out;
  auto img = decode_png_rgba8(*bytes);
  if (!img) return out;
  bool in_run = false;
  for (int x = 70; x + 300 < img->width; ++x) {
    int top = -1, bottom = -1;
    for (uint32_t y = first_row; y < uint32_t(img->height); ++y) {
      const uint8_t* p = img->rgba.data() + (size_t(y) * img->width + x) * 4;
      if (std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) < 24) {
        if (top < 0) top = int(y);
        bottom = int(y);
      }
    }
    if (top < 0) {
      in_run = false;
      continue;
    }
    if (!in_run) out.push_back(0);
    in_run = true;
    out.back() = std::max(out.back(), bottom - top + 1);
  }
  return out;
}

size_t position(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return at;
}

}  // namespace

TEST_F(FontViewRun, ListSortedByUnicodeDescendingAndAWidthSetByCommand) {
  NEEDS_XVFB();
  const auto r = demo("waitidle\n"
                      "action font list\n"
                      "action font sort unicode desc\n"
                      "action font set H width 612\n"
                      "waitidle\n"
                      "action a11y\n"
                      "waitidle\n", "list.png");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("vue Fonte\n", 0), 0u) << r.out;
  // The rows in the survey, from the highest code point down to the space.
  const char* rows[] = {"acutecomb  U+0301", "eacute  U+00E9", "o  U+006F", "n  U+006E",
                        "e  U+0065",         "O  U+004F",      "H  U+0048", "space  U+0020"};
  size_t last = 0;
  for (const char* row : rows) {
    const size_t at = position(r.err, std::string("button « ") + row + " »");
    EXPECT_GT(at, last) << row;
    last = at;
  }
  EXPECT_NE(r.err.find("button « Chasse · H\xC2\xA0: 612 »"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("button « Unicode » [sélectionné]"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "list.png"));
}

TEST_F(FontViewRun, DoubleClickOnACellOpensTheGlyphInTheEditView) {
  NEEDS_XVFB();
  const auto r = run({script("waitfor \"H  U+0048\"\n"
                             "dbl \"H  U+0048\"\n"
                      "waitidle\n"),
                      "--demo", "--view=font", "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("vue Édition\n", 0), 0u) << r.out << r.err;
}

TEST_F(FontViewRun, LanguageWordsPrintTheirLines) {
  NEEDS_XVFB();
  const auto r = demo("waitidle\n"
                      "action language add french\n"
                      "action language add klingon\n"
                      "action language\n"
                      "waitidle\n", "grid.png");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("language add français (french) : "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" glyphes ajoutés, dont "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("language : langue inconnue « klingon »"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("language français (french) : "), std::string::npos) << r.err;
}

TEST_F(FontViewRun, GridAndListInTheLightTheme) {
  NEEDS_XVFB();
  ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", std::string("{\"theme\": \"Light\"}\n")));
  const auto grid = run({script("waitidle\n"), "--demo", "--view=font", "--screenshot=grid-light.png"});
  ASSERT_EQ(grid.exit_code, 0) << grid.err;
  const auto list = run({script("action font list\nwaitidle\n"), "--demo", "--view=font", "--screenshot=list-light.png"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "grid-light.png"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "list-light.png"));
}

TEST_F(FontViewRun, TheAddGlyphsDialogAddsTheTypedList) {
  NEEDS_XVFB();
  const auto r = run({script("waitfor \"Ajouter des glyphes…\"\n"
                             "click \"Ajouter des glyphes…\"\n"
                      "waitidle\n"
                      "type a-c x\n"
                      "waitidle\n"
                      "click \"Ajouter 4\xC2\xA0glyphes\"\n"
                      "waitidle\n"
                      "action a11y\n"
                      "waitidle\n"),
                      "--demo", "--view=font", "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("4\xC2\xA0glyphes ajoutés"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("button « x  U+0078 » [sélectionné]"), std::string::npos) << r.err;
}

TEST_F(FontViewRun, SortedByLeftSidebearingAfterTheMeasurement) {
  NEEDS_XVFB();
  const auto r = demo("waitidle\n"
                      "action font list\n"
                      "action font sort lsb\n"
                      "waitidle\n"
                      "action a11y\n"
                      "waitidle\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("button « Approche gauche · H\xC2\xA0: 80 »"), std::string::npos) << r.err;
  // Measured values ascending, the space (nothing to measure) last.
  const size_t accent = position(r.err, "button « acutecomb  U+0301 »");
  const size_t h = position(r.err, "button « H  U+0048 »");
  const size_t space = position(r.err, "button « space  U+0020 »");
  EXPECT_LT(accent, h);
  EXPECT_LT(h, space);
}

// One glyph of a hundred thousand points, a disc with an edge toothed finer
// than a pixel of its cell: the cell shows the disc as it shows one of a
// thousand points, and the frames go on (its fill, built for the cell, comes
// from a thread of its own).
TEST_F(FontViewRun, AGlyphOfAHundredThousandPointsIsFilledForItsCell) {
  NEEDS_XVFB();
  auto disc_font = [&](const char* name, int points, bool toothed) { return save_disc_font(dir.path() / name, points, toothed); };
  const ui::Palette pal = ui::palette_for_theme(Theme::Dark);
  GuiRunOptions options;
  options.time_limit = std::chrono::seconds(60);
  auto ink = [&](const std::filesystem::path& font, const std::string& shot) {
    const auto r = run({font.string(), "--view=font", script("waitidle\n"), "--screenshot=" + shot, "--dump"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    if (const auto at = r.out.find("image la plus lente"); at != std::string::npos)
      std::printf("%s: %s", shot.c_str(), r.out.substr(at).c_str());
    return double(pixels_near(dir.path() / shot, pal.text_strong));
  };
  const double large = ink(disc_font("large.quillora", 100000, true), "large.png");
  const double small = ink(disc_font("small.quillora", 1000, false), "small.png");
  const double empty = ink(disc_font("empty.quillora", 0, false), "empty.png");
  std::printf("ink: large %.0f, small %.0f, empty %.0f\n", large, small, empty);
  // The disc's pixels, beside what the rest of the window shows.
  EXPECT_GT(small - empty, 1000);
  EXPECT_NEAR(large - empty, small - empty, 0.1 * (small - empty));
}

// The termination signal ends the program even while long work runs (here
// the Edit view's fill of a glyph of a hundred thousand points with a
// toothed edge, minutes of work on a thread): within a few seconds, by the
// signal.
TEST_F(FontViewRun, TheTerminationSignalEndsTheProgramDuringALongFrame) {
  NEEDS_XVFB();
  auto timeout = find_program("timeout");
  if (!timeout) GTEST_SKIP() << "timeout (coreutils) is not installed";
  const auto font = save_disc_font(dir.path() / "large.quillora", 100000, true);
  GuiRunOptions o;
  o.wrapper = {timeout->string(), "--preserve-status", "-s", "TERM", "8"};
  o.time_limit = std::chrono::seconds(40);
  const auto r = run({font.string(), "--view=edit", "--text=O"}, o);
  // Ended by the signal (128 + 15); a frame that happened to end in time
  // closes the window as usual.
  EXPECT_TRUE(r.exit_code == 143 || r.exit_code == 0) << r.exit_code << r.err;
}

// A glyph of a hundred thousand points with a toothed edge and one that
// crosses itself everywhere are drawn in the Edit view while their fill is
// made on a thread (the note that the fill is on its way showing meanwhile):
// both are filled as their coverage, within a few frames, and the note goes.
TEST_F(FontViewRun, TheEditViewDrawsTheFrameWhileALargeOrSelfCrossingFillIsMade) {
  NEEDS_XVFB();
  const struct Case {
    const char* name;
    std::function<std::filesystem::path(const std::filesystem::path&)> save;
  } cases[] = {
      {"disc", [](const std::filesystem::path& p) { return save_disc_font(p, 100000, true); }},
      {"star", [](const std::filesystem::path& p) { return save_star_font(p, 601); }},
  };
  for (const Case& c : cases) {
    const auto font = c.save(dir.path() / (std::string(c.name) + ".quillora"));
    const std::string shot = std::string(c.name) + "-done.png";
    const auto r = run({font.string(), "--view=edit", "--text=O", "--screenshot=" + shot,
                        script("waitgone \"Remplissage en cours…\" 6000\n")});
    EXPECT_EQ(r.exit_code, 0) << c.name << r.err;
    EXPECT_FALSE(script_missed(r.err)) << c.name << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / shot)) << c.name;
  }
}

// The other views that fill glyphs draw their frame while a star crossing
// itself everywhere, or a toothed disc of a hundred thousand points, is
// filled on a thread, and each fill comes within a few frames (both are
// filled as their coverage); the Lab's effects on the disc take minutes, so
// its run shows the note and quits. The Edit view's component of such a glyph, the Lab's grid, the Liquid tool's
// canvas, the Crossing's previews (the font crossed with itself), and the
// Poster's text frame and the Preview's text, both drawn from the compiled
// font (which no TrueType glyph of a hundred thousand points is).
TEST_F(FontViewRun, EveryViewDrawsItsFrameWhileALargeOrSelfCrossingFillIsMade) {
  NEEDS_XVFB();
  namespace fs = std::filesystem;
  GuiRunOptions headless;
  headless.under_xvfb = false;
  const auto crossed = [&](const fs::path& font) {
    const fs::path out = fs::path(font).replace_extension(".croisée.quillora");
    const auto made = run({"--cross", font.string(), font.string(), out.string()}, headless);
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return out;
  };
  struct View {
    const char* name;
    std::function<std::vector<std::string>(const fs::path&)> args;
    std::string steps;  // to where the glyph is drawn
    bool compiled;      // drawn from the compiled font
  } views[] = {
      {"component", [](const fs::path& f) { return std::vector<std::string>{f.string(), "--view=edit", "--text=Q"}; }, "", false},
      {"lab", [](const fs::path& f) { return std::vector<std::string>{f.string(), "--view=lab"}; },
       "action lab mode gen\naction lab glyph O\n", false},
      {"liquid", [](const fs::path& f) { return std::vector<std::string>{f.string(), "--view=lab"}; },
       "waitidle\naction lab glyph O\naction lab mode liquid\n", false},
      {"cross", [&](const fs::path& f) { return std::vector<std::string>{crossed(f).string(), "--view=cross"}; }, "", false},
      {"poster", [](const fs::path& f) { return std::vector<std::string>{f.string(), "--view=poster"}; },
       "waitgone \"Compilation de la fonte…\" 3000\naction poster text 20 20 150 150 300 O\n", true},
      {"preview", [](const fs::path& f) { return std::vector<std::string>{f.string(), "--view=preview", "--text=O"}; }, "",
       true},
  };
  const struct Glyph {
    const char* name;
    std::function<fs::path(const fs::path&)> save;
    bool large;  // more points than a compiled glyph holds
  } glyphs[] = {
      {"star", [](const fs::path& p) { return save_star_font(p, 601, true); }, false},
      {"disc", [](const fs::path& p) { return save_disc_font(p, 100000, true, true); }, true},
  };
  GuiRunOptions options;
  options.time_limit = std::chrono::seconds(240);
  for (const Glyph& g : glyphs) {
    const auto font = g.save(dir.path() / (std::string(g.name) + ".quillora"));
    for (const View& v : views) {
      if (g.large && (v.compiled || std::string_view(v.name) == "cross")) continue;
      const std::string name = std::string(v.name) + "-" + g.name;
      std::vector<std::string> args = v.args(font);
      const bool slow = g.large && std::string_view(v.name) == "lab";
      std::string steps = v.steps;
      if (slow) {
        // The final screenshot would wait for the effects: the run quits instead.
        steps += "waitfor \"Remplissage en cours…\" 3000\naction shot " + name + "-pending.png\nkey Q cmd\nwait 600\n";
      } else {
        // The final screenshot waits for the fills.
        steps += "waitgone \"Remplissage en cours…\" 6000\n";
        args.push_back("--screenshot=" + name + "-done.png");
      }
      args.push_back(script(steps));
      const auto r = run(args, options);
      EXPECT_EQ(r.exit_code, 0) << name << r.err;
      EXPECT_FALSE(script_missed(r.err)) << name << r.err;
      EXPECT_TRUE(fs::exists(dir.path() / (name + (slow ? "-pending.png" : "-done.png")))) << name;
    }
  }
}

// What rises above the ascender stays in the cell: the bar of 1100 units is
// drawn at the scale of the bar of 700, not cut at the cell's top.
TEST_F(FontViewRun, CellsShowWhatRisesAboveTheAscender) {
  NEEDS_XVFB();
  const auto font = save_bars_font(dir.path() / "bars.quillora");
  const auto r = run({font.string(), "--view=font", script("waitidle\n"), "--screenshot=bars.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto heights = column_run_heights(dir.path() / "bars.png", ui::palette_for_theme(Theme::Dark).text_strong, 188);
  ASSERT_EQ(heights.size(), 2u);
  EXPECT_NEAR(double(heights[0]) / heights[1], 1100.0 / 700, 0.06) << heights[0] << " / " << heights[1];
}

// Every control of the List view has a name, in both languages: an empty
// note or sidebearing cell is named by its column and glyph, the offers
// above the list by their button text.
TEST_F(GuiRun, ListViewAndOffersNameEveryControl) {
  NEEDS_XVFB();
  struct Case {
    const char* lang;
    const char* list;
    const char* note;
    const char* offer;
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", "Liste", "button « Note · A »", "button « Voir les signes »"},
      {"en_US.UTF-8", "List", "button \u201CNote · A\u201D", "button \u201CShow the marks\u201D"},
  };
  for (const Case& c : cases) {
    const auto r = run({std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo",
                        "--view=font", script(std::string("waitidle\nclick \"") + c.list + "\"\nwaitidle\naction a11y\n"),
                        "--screenshot=list.png"},
                       {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(script_missed(r.err)) << r.err;
    EXPECT_NE(r.err.find(std::string(" 0") + run_words(c.lang).unnamed + ","), std::string::npos) << c.lang << r.err;
    EXPECT_NE(r.err.find(c.note), std::string::npos) << c.lang << r.err;
    EXPECT_NE(r.err.find(c.offer), std::string::npos) << c.lang << r.err;
  }
}

// In the smallest window the Font view keeps its texts whole and apart: the
// font's summary takes a row of the options bar of its own rather than be cut
// to its first figure, and an offer's explanation too long to stand beside its
// title goes under it, left of the offer's button, rather than under the
// button. Both languages.
TEST_F(GuiRun, FontViewSummaryAndOfferTextsStayWholeInTheSmallestWindow) {
  NEEDS_XVFB();
  ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", "{\"window_w\": 1100, \"window_h\": 680}\n"));
  struct Case {
    const char* lang;
    const char* summary;  // the survey's line of the summary, up to its rectangle
    const char* intro;    // the offer's explanation
    const char* button;   // the offer's button
    const char* dock;     // the dock's first tab, whose left edge ends the central area
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", "label « 52\u00a0glyphes · 4\u00a0vides · 1\u00a0master · UPM\u00a01000 »",
       "text « lettres, chiffres, ponctuation\u00a0; quand deux identiques se suivent, le second prend "
       "l\u2019alternative\u00a0: »",
       "button « Créer les alternatives »", "tab « Glyphe »"},
      {"en_US.UTF-8", "label \u201C52\u00a0glyphs · 4\u00a0empty · 1\u00a0master · UPM\u00a01000\u201D",
       "text \u201Cletters, figures, punctuation; when two identical ones follow each other, the second takes the "
       "alternate:\u201D",
       "button \u201CCreate alternates\u201D", "tab \u201CGlyph\u201D"},
  };
  // "label « … » [barre] x,y w×h": the rectangle after the line's start.
  auto rect_of = [](const std::string& err, const std::string& start) -> std::optional<std::array<float, 4>> {
    for (const std::string& line : text_lines(err)) {
      if (line.rfind("  " + start, 0) != 0) continue;
      std::array<float, 4> r{};
      const std::size_t size_at = line.rfind(' '), pos_at = line.rfind(' ', size_at - 1);
      if (std::sscanf(line.c_str() + pos_at + 1, "%f,%f %f×%f", &r[0], &r[1], &r[2], &r[3]) == 4) return r;
    }
    return std::nullopt;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    const std::string shot = std::string("small-font-view-") + c.lang + ".png";
    const auto r = run({std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansBoldCondensed.ufo",
                        "--view=font", script("waitidle\naction a11y\n"), "--screenshot=" + shot},
                       {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto summary = rect_of(r.err, c.summary), intro = rect_of(r.err, c.intro),
               button = rect_of(r.err, c.button), dock = rect_of(r.err, c.dock);
    ASSERT_TRUE(summary && intro && button && dock) << r.err;
    EXPECT_LE((*summary)[0] + (*summary)[2], (*dock)[0]) << "summary under the dock";
    EXPECT_LE((*intro)[0] + (*intro)[2], (*button)[0]) << "explanation under the button";
    EXPECT_EQ(r.err.find(run_words(c.lang).cut), std::string::npos) << r.err;
  }
}
