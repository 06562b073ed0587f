// The Export window in the real window: WOFF and WOFF2 ticked by clicks, a
// scripted export, and the folder holds exactly the files the window listed.
#include <filesystem>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

TEST_F(GuiRun, ExportWritesExactlyTheListedFiles) {
  NEEDS_XVFB();
  const auto folder = dir.path() / "out";
  std::filesystem::create_directories(folder);
  const auto r = run({"--demo",
                      script("waitidle\nkey E cmd\nwaitidle\nclick \"WOFF\"\nwaitidle\nclick \"WOFF2\"\nwaitidle\n"
                             "action a11y\nwaitidle\naction export " + folder.string() + "\nwaitidle\n"),
                      "--screenshot=export.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string tag = "export fichiers : ";
  const auto at = r.out.find(tag);
  ASSERT_NE(at, std::string::npos) << r.out;
  std::istringstream listed(r.out.substr(at + tag.size(), r.out.find('\n', at) - at - tag.size()));
  std::set<std::string> names, written;
  for (std::string name; listed >> name;) names.insert(name);
  for (const auto& e : std::filesystem::directory_iterator(folder)) written.insert(e.path().filename().string());
  EXPECT_EQ(written, names);
  EXPECT_TRUE(names.count("QuilloraDemo-Variable.woff2")) << r.out;
  EXPECT_NE(r.err.find(" contrôles, 0 sans nom"), std::string::npos) << r.err;
}

// Escape closes the Export window, as it closes the console and the other
// windows.
TEST_F(GuiRun, EscapeClosesTheExportWindow) {
  NEEDS_XVFB();
  const std::string opened = "waitidle\nkey E cmd\nwaitidle\naction a11y\nwaitidle\n";
  const auto r = run({"--demo", script(opened + "key Escape\nwaitidle\naction a11y\nwaitidle\n"),
                      "--screenshot=closed.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Two reports of the controls: the window's WOFF2 box in the first only.
  const auto second = r.err.find("relevé a11y", r.err.find("relevé a11y") + 1);
  ASSERT_NE(second, std::string::npos) << r.err;
  EXPECT_NE(r.err.substr(0, second).find("« WOFF2 »"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("« WOFF2 »", second), std::string::npos) << r.err;
}

// Escape closes the other windows begun in place as it closes Export: the
// Writing grid, and a filter's window (which closing cancels), once clicked
// into.
TEST_F(GuiRun, EscapeClosesTheWritingGridAndAFiltersWindow) {
  NEEDS_XVFB();
  const struct {
    const char* opening;
    const char* control;  // a control of the window
  } cases[] = {
      {"click \"Fichier\"\nwaitidle\nclick \"Grille d\u2019\u00E9criture*\"\nwaitidle\nclick 500 300\n",
       "« Enregistrer le PDF… »"},
      {"click \"Filtres\"\nwaitidle\nclick \"D\u00E9caler le contour*\"\nwaitidle\nclick 800 200\n", "« Annuler »"},
  };
  for (const auto& c : cases) {
    const auto r = run({"--demo",
                        script(std::string("waitidle\n") + c.opening +
                               "waitidle\naction a11y\nwaitidle\nkey Escape\nwaitidle\naction a11y\nwaitidle\n"),
                        "--screenshot=closed.png"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto second = r.err.find("relevé a11y", r.err.find("relevé a11y") + 1);
    ASSERT_NE(second, std::string::npos) << r.err;
    EXPECT_NE(r.err.substr(0, second).find(c.control), std::string::npos) << c.control << "\n" << r.err;
    EXPECT_EQ(r.err.find(c.control, second), std::string::npos) << c.control << "\n" << r.err;
  }
}

// What the build left out of a font it wrote is in the export's result: here
// the kerning pairs a kern block of the feature code stands in for.
TEST_F(GuiRun, ExportShowsWhatTheBuildLeftOut) {
  NEEDS_XVFB();
  const auto folder = dir.path() / "out";
  std::filesystem::create_directories(folder);
  const auto source = std::filesystem::path(QUILLORA_TEST_DATA) / "build_values" / "KernSkip.ufo";
  const auto r = run({source.string(),
                      script("waitidle\nkey E cmd\nwaitidle\naction export " + folder.string() +
                             "\nwaitidle\naction a11y\nwaitidle\n"),
                      "--screenshot=export-notes.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("8 paires de crénage laissées de côté"), std::string::npos) << r.err;
}
