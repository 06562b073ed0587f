// The services around the program, driven as a user meets them: an update
// found through a stand-in curl.
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "gui_harness.h"
#include "core/model/font.h"
#include "core/model/glyph.h"
#include "core/project/project_file.h"
#include "platform/files.h"

using namespace quillora;

namespace {

using ServicesRun = GuiRun;

TEST_F(ServicesRun, AnUpdateFoundByCurlIsShownInTheStatusLine) {
  NEEDS_XVFB();
  const auto curl = dir.path() / "fake-bin" / "curl";
  std::ofstream(curl) << "#!/bin/sh\necho \"curl $*\" >> \"" << (dir.path() / "fake-calls.txt").string()
                      << "\"\nprintf '{\"version\":\"9.9.9\",\"url\":\"https://quillora.fr/9\"}'\n";
  // A file created by ofstream has no execute permission, so it must be added before the program
  // can start the script.
  std::filesystem::permissions(curl, std::filesystem::perms::owner_all);
  EnvVar url("QUILLORA_UPDATE_URL", "https://quillora.fr/version.json");
  GuiRunOptions english;
  english.lang = "en_GB.UTF-8";
  // The two texts differ on purpose: the one ending in "(Help menu)" is the status line's message,
  // the shorter one is awaited after the Help menu has been opened.
  const auto r = run({script("action check\nwaitfor \"Quillora 9.9.9 is available… (Help menu)\" 300\n"
                             "click \"Help\"\nwaitfor \"Quillora 9.9.9 is available…\" 60\nwaitidle\n"),
                      "--screenshot=out.png"},
                     english);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  // The log is compared as a whole, so a second request, a changed option or another agent string
  // fails the test.
  EXPECT_EQ(fake_calls(),
            "curl -fsSL --proto =https --proto-redir =https --max-time 5 -A Quillora/1.3.0 "
            "https://quillora.fr/version.json\n");
}

// A curl that serves DejaVu Sans for addresses holding $SERVE, the listing
// $LISTING for the folder's address, 404 otherwise.
void serving_curl(const std::filesystem::path& curl, const std::filesystem::path& calls) {
  std::ofstream(curl) << "#!/bin/sh\nout=\"\"; url=\"\"\n"
                         "while [ $# -gt 0 ]; do case \"$1\" in -o) out=\"$2\"; shift;; *) url=\"$1\";; esac; shift; done\n"
                         "echo \"$url\" >> \"" << calls.string() << "\"\n"
                         "case \"$url\" in\n"
                         " *api.github.com*) printf '%s' \"$LISTING\" > \"$out\"; printf 200;;\n"
                         " *\"$SERVE\"*) cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \"$out\"; printf 200;;\n"
                         " *) printf 404;;\nesac\n";
  std::filesystem::permissions(curl, std::filesystem::perms::owner_all);
}

TEST_F(ServicesRun, AClassicReferenceIsDownloadedCachedAndShown) {
  NEEDS_XVFB();
  // The script expands SERVE and LISTING when it is run, so they may be set after this call but
  // must be set before run().
  serving_curl(dir.path() / "fake-bin" / "curl", dir.path() / "fake-calls.txt");
  EnvVar serve("SERVE", "Cardo-Regular.ttf");
  EnvVar listing("LISTING", "[]");
  // The awaited caption joins the name DejaVu Sans, which belongs to the file served, with the
  // address of the Cardo page, which belongs to the reference asked for. It therefore shows that
  // the downloaded file is the one in use.
  const auto r = run({script("action classic cardo\nwaitfor \"Référence\u00a0: DejaVu Sans · licence inconnue · https://fonts.google.com/specimen/Cardo\" 300\nwaitidle\n"),
                      "--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  // The cached file keeps the name requested, not that of the font inside it. On failure the
  // message lists the addresses that were asked for.
  EXPECT_TRUE(std::filesystem::exists(config_dir() / "references" / "Cardo-Regular.ttf")) << fake_calls();
}

TEST_F(ServicesRun, TheHandwrittenDialogTakesTheBuiltInReference) {
  NEEDS_XVFB();
  const auto r = run({script("click \"Fichier\"\nwaitidle\nclick \"Nouvelle fonte manuscrite…\"\nwaitidle\n"
                             "click \"Inter\"\nwaitfor \"Fantômes d’après\u00a0: Inter (OFL)\" 60\n"),
                      "--demo", "--view=edit", "--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
}

TEST_F(ServicesRun, AListingNamingAFileOutsideTheCacheWritesNothingThere) {
  NEEDS_XVFB();
  serving_curl(dir.path() / "fake-bin" / "curl", dir.path() / "fake-calls.txt");
  EnvVar serve("SERVE", "x.ttf");
  // Joined to the references folder, this name would lead to x.ttf directly in config_dir(), which
  // is the path checked below.
  EnvVar listing("LISTING", "[{\"name\":\"../x.ttf\"}]");
  const auto r = run({script("action classic cardo\nwaitidle\n"), "--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // An address holding x.ttf would have been answered with 200, and so would the listing; a 404
  // means that another address was tried.
  EXPECT_NE(r.err.find("Cardo : téléchargement impossible (code 404)"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(config_dir() / "x.ttf"));
  EXPECT_TRUE(std::filesystem::is_empty(config_dir() / "references") ||
              !std::filesystem::exists(config_dir() / "references" / "x.ttf"));
}

}  // namespace

namespace {

TEST_F(ServicesRun, TheReviewProgramIsStartedAndItsAnswerOpensTheGlyph) {
  NEEDS_XVFB();
  const auto python = find_program("python3");
  if (!python) GTEST_SKIP() << "python3 is not installed";
  // The stand-in review program answers at once with a link naming glyph A
  // of the file it was given.
  const auto fake = dir.path() / "fake-bin" / "quillora-control";
  // The link is written under a .tmp name and then renamed to .url, so that a reader looking for
  // .url files never meets a half-written one. The arguments are saved before that, which lets the
  // test read them once the answer has shown.
  std::ofstream(fake) << "#!" << python->string() << "\n"
                      << "import os, sys, time, urllib.parse\n"
                         "inbox = os.path.join(os.environ['XDG_CONFIG_HOME'], 'Brambleway', 'passerelle', 'quillora')\n"
                         "os.makedirs(inbox, exist_ok=True)\n"
                         "open(os.path.join(os.environ['HOME'], 'control-args.txt'), 'w').write(' '.join(sys.argv[1:]))\n"
                         "n = str(time.time_ns())\n"
                         "link = 'quillora://glyphes?fichier=' + urllib.parse.quote(sys.argv[1]) + '&noms=A'\n"
                         "open(os.path.join(inbox, n + '.tmp'), 'w').write(link)\n"
                         "os.rename(os.path.join(inbox, n + '.tmp'), os.path.join(inbox, n + '.url'))\n";
  std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
  Font font;
  font.info.family = "Relue";
  // B comes first so that A is not the font's first glyph: finding A active at the end then points
  // to the link. The code point is the letter itself, 65 for A.
  for (const char* name : {"B", "A"}) {
    Glyph g = new_glyph(name, uint32_t(name[0]));
    // Each glyph gets an empty layer stored under the id of the first master, which a default Font
    // is expected to have.
    g.layers[font.masters[0].id] = Layer{};
    font.glyphs.push_back(std::move(g));
  }
  // The space in the name is deliberate: if the path were split on its way, sys.argv[1] would end
  // at "Relue" and the link would name no existing file.
  const auto project = dir.path() / "Relue Essai.quillora";
  ASSERT_TRUE(save_project(font, project, Lang::Fr));
  const auto r = run({project.string(), script("waitidle\naction review\nwaitfor \"Depuis Quillora Control*\"\n"), "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::ifstream args(dir.path() / "control-args.txt");
  std::string passed((std::istreambuf_iterator<char>(args)), {});
  EXPECT_NE(passed.find("Relue Essai.quillora"), std::string::npos) << passed;
  EXPECT_NE(r.out.find("glyphe actif A"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("vue Édition"), std::string::npos) << r.out;
}

}  // namespace

// The ghost of an empty glyph drawn after DejaVu Sans: its caption reads the
// licence as a whole, whose public-domain changes stand beside fonts with
// their rights reserved, and says it cannot tell; in the smallest window the
// status line's message about the reference leaves the font's summary whole
// at the right end. Both languages.
TEST_F(ServicesRun, TheGhostCaptionSaysTheLicenceIsUnknownWhereItCannotTell) {
  NEEDS_XVFB();
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  // The window's width is fixed here because the summary's right edge is measured against it
  // below.
  ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", "{\"window_w\": 1100, \"window_h\": 680}\n"));
  struct Case {
    const char *lang, *caption, *summary;
  };
  for (const Case& c : {Case{"fr_FR.UTF-8", "fantôme\u00a0: DejaVu Sans, graisse 400 · licence inconnue · chasse ",
                             "190\u00a0glyphes · 1\u00a0master · UPM 1000"},
                        Case{"en_US.UTF-8", "ghost: DejaVu Sans, weight 400 · unknown licence · width ",
                             "190\u00a0glyphs · 1\u00a0master · UPM 1000"}}) {
    SCOPED_TRACE(c.lang);
    // The language is part of the screenshot's name, so the second run does not overwrite the
    // first one's picture.
    const auto r = run({"--ghost-font=" + dejavu, "--view=edit", "--text=a", script("waitidle\naction a11y\n"),
                        std::string("--screenshot=ghost-") + c.lang + ".png"},
                       {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(c.caption), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(report_text(c.lang, "domaine public", "public domain")), std::string::npos) << r.err;
    // "label « 190 glyphes · … » [barre] x,y w×h": whole, inside the window.
    const std::string summary = survey_control(c.lang, "label", c.summary);
    const auto at = r.err.find("  " + summary);
    ASSERT_NE(at, std::string::npos) << r.err;
    // Keeps the one survey line that holds the summary, so that the numbers parsed below cannot
    // come from another control.
    const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
    float x = 0, y = 0, w = 0, h = 0;
    // The summary has spaces of its own, so the line is read from its end: the inner rfind finds
    // the space before the size, the outer one the space before the position. For a line ending in
    // "[barre] 800,660 250×11", parsing starts at "800" and gives x=800, y=660, w=250, h=11.
    ASSERT_EQ(std::sscanf(line.c_str() + line.rfind(' ', line.rfind(' ') - 1) + 1, "%f,%f %f×%f", &x, &y, &w, &h), 4)
        << line;
    // With those numbers the right edge is 1050, inside the window; the extra half pixel allows
    // for rounding. A summary pushed past the edge by the reference's message would exceed the
    // bound.
    EXPECT_LE(x + w, 1100.5f) << line;
    EXPECT_LE(h, 12.0f) << "wrapped: " << line;
  }
}
