/*
 * Checks the export dialog's plan and the run that carries it out. A test opens a font as the
 * active document and lets one frame step fill the export state. It then changes choices in that
 * shared state and compares the file names computed from it with an exact, ordered list. Two tests
 * also start a real export into a temporary folder and compare the files, log lines or name tables
 * with the plan. The remaining tests cover the cached reports, the folder choice and the two text
 * helpers of the display.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "app/app_fixture.h"
#include "app/services/export_run.h"
#include "app/shell/documents.h"
#include "core/binary/name_table.h"
#include "core/formats/load_font_file.h"
#include "platform/files.h"
#include "test_support.h"

namespace quillora {
namespace {

// One axis, masters Regular and Bold, the instances given, three drawn glyphs.
std::shared_ptr<Font> family(const std::vector<std::string>& instances, const std::shared_ptr<Font>& drawn) {
  // A new Font must already hold one master, because masters[0] is edited in place to become the
  // light end of the axis; only Bold is added.
  auto f = std::make_shared<Font>();
  f->info.family = "Essai";
  f->axes.push_back(Axis{});
  f->axes[0].tag = "wght";
  f->axes[0].min = 100;
  f->axes[0].default_ = 100;
  f->axes[0].max = 900;
  f->masters[0].location["wght"] = 100;
  Master bold;
  bold.id = "m02";
  bold.name = "Bold";
  bold.location["wght"] = 900;
  f->masters.push_back(bold);
  // Every instance sits at wght 400, between the masters at 100 and 900, so only its name decides
  // whether it collides with a master's.
  for (const auto& name : instances) f->instances.push_back(Instance{name, {{"wght", 400}}});
  for (auto& g : drawn->glyphs) {
    // Works on a copy, so the layer added below does not reach the glyphs of the drawn font.
    Glyph glyph = *g;
    // Bold gets the same outlines as the first master, which makes each glyph interpolable until a
    // test edits one layer.
    glyph.layers["m02"] = glyph.layers.at("m01");
    f->glyphs.push_back(std::move(glyph));
  }
  reindex_glyphs(*f);
  return f;
}

class ExportPlan : public AppFixture {
 protected:
  // Clearing initialised before the step makes it work out the starting choices for this font.
  // Tests therefore set their outlines, web formats and masters after this call.
  void open(std::shared_ptr<Font> font) {
    make_active_document(s(), font, std::nullopt);
    s().export_state.open = true;
    s().export_state.initialised = false;
    export_frame_step(s());
  }
  // The list is computed again on each call, so it follows a change in the state without another
  // frame step.
  std::vector<std::string> names() { return export_file_names(s().export_state, *doc(s()).font); }
  TempDir out;
};

TEST_F(ExportPlan, SingleMasterGivesOneStaticFilePerExtension) {
  open(drawn_font(2));
  EXPECT_FALSE(s().export_state.variable);
  EXPECT_TRUE(s().export_state.static_masters);
  EXPECT_EQ(names(), (std::vector<std::string>{"Essai-Regular.ttf"}));
  // Both gives each static font a .ttf and an .otf, and the sources add one entry ending in a
  // slash, for a folder.
  s().export_state.outlines = OutlineKind::Both;
  s().export_state.sources = true;
  EXPECT_EQ(names(), (std::vector<std::string>{"Essai-Regular.ttf", "Essai-Regular.otf", "Essai-sources/"}));
  s().export_state.static_masters = false;
  s().export_state.sources = false;
  EXPECT_TRUE(names().empty());
}

TEST_F(ExportPlan, BothOutlinesPackOnlyTheTrueTypeFilesForTheWeb) {
  // The instance Regular has the same name as the first master, so the master's file takes
  // "-Master", while Bold has no rival and stays plain. One variable file and three static fonts
  // in two outlines make 7 files; the 4 .ttf among them are packed twice, which gives 15 names.
  open(family({"Regular"}, drawn_font(2)));
  ExportState& x = s().export_state;
  x.static_masters = true;
  x.outlines = OutlineKind::Both;
  x.woff = x.woff2 = true;
  EXPECT_EQ(names(), (std::vector<std::string>{
                         "Essai-Variable.ttf", "Essai-Regular.ttf", "Essai-Regular.otf", "Essai-Regular-Master.ttf",
                         "Essai-Regular-Master.otf", "Essai-Bold.ttf", "Essai-Bold.otf", "Essai-Variable.woff",
                         "Essai-Regular.woff", "Essai-Regular-Master.woff", "Essai-Bold.woff", "Essai-Variable.woff2",
                         "Essai-Regular.woff2", "Essai-Regular-Master.woff2", "Essai-Bold.woff2"}));
  // PostScript alone: its files are packed too.
  x.variable = x.static_instances = false;
  // With the instances off, nothing competes for the name Regular, so the master loses its suffix.
  x.outlines = OutlineKind::PostScript;
  x.woff2 = false;
  EXPECT_EQ(names(), (std::vector<std::string>{"Essai-Regular.otf", "Essai-Bold.otf", "Essai-Regular.woff",
                                               "Essai-Bold.woff"}));
}

TEST_F(ExportPlan, AMasterNamedLikeAnInstanceStaysSuffixedWithoutTheVariable) {
  open(family({"Regular"}, drawn_font(2)));
  s().export_state.variable = false;
  s().export_state.static_masters = true;
  EXPECT_EQ(names(), (std::vector<std::string>{"Essai-Regular.ttf", "Essai-Regular-Master.ttf", "Essai-Bold.ttf"}));
}

TEST_F(ExportPlan, ARunWritesExactlyTheListedNames) {
  // Light collides with neither master, so the plan holds 15 files without a suffix.
  open(family({"Light"}, drawn_font(3)));
  ExportState& x = s().export_state;
  x.static_masters = true;
  x.outlines = OutlineKind::Both;
  x.woff = x.woff2 = true;
  x.folder = out.path();
  // Taken before the run starts, so the folder is compared with what was announced.
  const auto listed = names();
  start_export(s());
  // The deadline turns an export that never ends into failed comparisons instead of a test that
  // hangs.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (x.running() && std::chrono::steady_clock::now() < until) {
    drain_export_lines(s());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::set<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(out.path())) written.insert(e.path().filename().string());
  // Sets are compared because a directory is read in no fixed order; a file too many fails as well
  // as one missing.
  EXPECT_EQ(written, std::set<std::string>(listed.begin(), listed.end()));
  EXPECT_EQ(x.log.size(), listed.size());  // one line for each file, web copies included
  for (const auto& line : x.log) EXPECT_NE(line[0], '!') << line;
}

// A Glyphs source whose instances name a second family: each instance is
// written under its own family, in its file name and in its names.
TEST_F(ExportPlan, InstancesOfASecondFamilyAreWrittenUnderItsName) {
  auto font = load_font_file(std::filesystem::path(QUILLORA_TEST_DATA) / "glyphs" / "SecondFamily.glyphs", Lang::En);
  // Must stop the test here, since the next line moves the font out of the result.
  ASSERT_TRUE(font) << font.error();
  open(std::make_shared<Font>(std::move(font).value()));
  ExportState& x = s().export_state;
  x.variable = false;
  x.static_instances = true;
  x.static_masters = true;
  x.folder = out.path();
  // The masters keep their "-Master" suffix beside the first family's instances alone.
  const std::vector<std::string> expected = {
      "SecondFamily-Regular.ttf",          "SecondFamily-Bold.ttf",           "SecondFamilyNegative-Regular.ttf",
      "SecondFamilyNegative-Bold.ttf",     "SecondFamilyNegative-SemiBold.ttf", "SecondFamily-Regular-Master.ttf",
      "SecondFamily-Bold-Master.ttf"};
  EXPECT_EQ(names(), expected);
  // Both families have a Regular and a Bold, and only the family part keeps their file names
  // apart.
  EXPECT_TRUE(export_listing(x, *doc(s()).font).clashes.empty());
  start_export(s());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (x.running() && std::chrono::steady_clock::now() < until) {
    drain_export_lines(s());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (const auto& line : x.log) EXPECT_NE(line[0], '!') << line;
  struct Names {
    const char* file;
    const char* family;     // name 1
    const char* full;       // name 4
    const char* postscript; // name 6
  };
  // In these rows name 4 is name 1 followed by the style, and name 6 is the file name without its
  // extension.
  for (const Names& n : {Names{"SecondFamily-Bold.ttf", "Second Family", "Second Family Bold", "SecondFamily-Bold"},
                         Names{"SecondFamilyNegative-Regular.ttf", "Second Family Negative",
                               "Second Family Negative Regular", "SecondFamilyNegative-Regular"},
                         Names{"SecondFamilyNegative-Bold.ttf", "Second Family Negative", "Second Family Negative Bold",
                               "SecondFamilyNegative-Bold"}}) {
    SCOPED_TRACE(n.file);
    auto bytes = read_file(out.path() / n.file);
    ASSERT_TRUE(bytes);
    const ByteView ttf(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    // A missing name becomes an empty string, so it fails the comparison instead of reading an
    // empty optional.
    EXPECT_EQ(name_table_string(ttf, 1).value_or(""), n.family);
    EXPECT_EQ(name_table_string(ttf, 4).value_or(""), n.full);
    EXPECT_EQ(name_table_string(ttf, 6).value_or(""), n.postscript);
  }
}

TEST_F(ExportPlan, ReportsFollowTheEditGeneration) {
  auto font = family({}, drawn_font(2));
  open(font);
  // The last argument is the generation: reports are kept while it stays the same and computed
  // again when it changes, so a caller that edits without raising it sees the old result.
  ExportState& x = s().export_state;
  EXPECT_TRUE(export_reports(x, *font, 5).non_interpolable.empty());
  edit_glyph(*font, 0).layers["m02"].contours.clear();  // no longer compatible
  EXPECT_TRUE(export_reports(x, *font, 5).non_interpolable.empty());  // same generation: kept
  EXPECT_EQ(export_reports(x, *font, 6).non_interpolable, (std::vector<std::string>{"g0"}));
  // Only one of the two layers is opened, and the report counts a single entry.
  edit_glyph(*font, 1).layers["m01"].contours[0].closed = false;
  EXPECT_EQ(export_reports(x, *font, 7).open_contours.size(), 1u);
}

TEST_F(ExportPlan, AFolderDeletedSinceTheLastOpeningIsLookedForAgain) {
  TempDir home;
  // The download folder points to a path that does not exist, which leaves the home folder as the
  // fallback expected at the end.
  EnvVar h("HOME", home.path().c_str());
  EnvVar d("XDG_DOWNLOAD_DIR", (home.path() / "missing").c_str());
  const auto chosen = out.path() / "chosen";
  std::filesystem::create_directories(chosen);
  s().export_state.folder = chosen;
  open(drawn_font(1));
  EXPECT_EQ(s().export_state.folder, chosen);
  s().export_state.open = false;
  // The step taken while closed makes the later one a new opening, and that is when the folder is
  // looked for again.
  export_frame_step(s());
  std::filesystem::remove_all(chosen);
  s().export_state.open = true;
  export_frame_step(s());
  EXPECT_EQ(s().export_state.folder, home.path());
}

TEST(ExportFileList, EightNamesThenTheCountOfTheOthers) {
  std::vector<std::string> names;
  // Twelve names leave four after the first eight, hence "+4"; exactly eight have no tail.
  for (int i = 0; i < 12; ++i) names.push_back("f" + std::to_string(i));
  EXPECT_EQ(shown_export_files(names), "f0  f1  f2  f3  f4  f5  f6  f7 \xE2\x80\xA6 +4");
  names.resize(8);
  EXPECT_EQ(shown_export_files(names), "f0  f1  f2  f3  f4  f5  f6  f7");
}

TEST(ExportDisplayPath, ProfileAsTildeAndLongPathsCutInTheMiddle) {
  // The profile matches whole path components: "/home/anna" begins with the same letters but is
  // not shortened.
  const std::filesystem::path profile = "/home/ann";
  struct Case {
    const char* path;
    const char* shown;
  } cases[] = {
      {"/home/ann", "~"},
      {"/home/ann/", "~"},
      {"/home/ann/fonts/out", "~/fonts/out"},
      {"/home/anna/fonts", "/home/anna/fonts"},
      {"/srv/x", "/srv/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(display_path(c.path, profile), c.shown) << c.path;
  const std::string fits = "/" + std::string(55, 'a');    // 56 characters
  const std::string longer = "/" + std::string(56, 'b');  // 57 characters
  EXPECT_EQ(display_path(fits, profile), fits);
  const std::string cut = display_path(longer, profile);
  // Of 57 characters the first 24 and the last 30 stay, and the mark replaces the three at
  // positions 24 to 26.
  EXPECT_EQ(cut, longer.substr(0, 24) + "\xE2\x80\xA6" + longer.substr(27));
  EXPECT_EQ(display_path("/home/ann/" + std::string(60, 'c'), profile).rfind("~/ccc", 0), 0u);
}

}  // namespace
}  // namespace quillora
