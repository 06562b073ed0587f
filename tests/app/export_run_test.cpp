/*
 * Follows a font export from the opening of its window to the files on disk and the lines of its
 * log. The fixture's tests make a document active, open the window, set the choices and call
 * start_export; drain_export_lines then moves the run's messages into the log until running()
 * turns false. Other tests call the naming functions alone, or feed the message channel by hand.
 * Choices must be set after the window opens, because opening resets them. Log lines that begin
 * with "! " tell of a refused, cancelled or interrupted run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <thread>

#include "app/services/export_run.h"
#include "app_fixture.h"
#include "test_support.h"

namespace quillora {
namespace {

// A font of one axis and two masters with the given instances.
std::shared_ptr<Font> two_master_font(const std::vector<std::string>& instances) {
  auto f = std::make_shared<Font>();
  f->info.family = "Essai";
  f->axes.push_back(Axis{});
  f->axes[0].tag = "wght";
  f->axes[0].min = 100;
  f->axes[0].default_ = 100;
  f->axes[0].max = 900;
  Master bold;
  bold.id = "m02";
  bold.name = "Bold";
  // A new Font already holds one master, so it is placed at the axis minimum and only Bold is
  // added. The instances at 400 then lie between the two, (400 - 100) / (900 - 100) = 0.375 of the
  // way.
  f->masters[0].location["wght"] = 100;
  bold.location["wght"] = 900;
  f->masters.push_back(bold);
  for (const auto& name : instances) f->instances.push_back(Instance{name, {{"wght", 400}}});
  return f;
}

class ExportRun : public AppFixture {
 protected:
  // Two instances ("Light", "Black") of a font drawn alike in both masters.
  static std::shared_ptr<Font> drawn_instances_font() {
    auto font = two_master_font({"Light", "Black"});
    const auto drawn = drawn_font(3);
    for (auto& g : drawn->glyphs) {
      Glyph glyph = *g;
      // Both masters get the same outline, so their points match one for one and the instances
      // between them can be built.
      glyph.layers["m02"] = glyph.layers["m01"];
      font->glyphs.push_back(std::move(glyph));
    }
    // The glyphs were pushed straight into the vector, so the index is rebuilt once the last one
    // is in.
    reindex_glyphs(*font);
    return font;
  }
  // Starts the export of the font's instances, in both outline formats, into `out`.
  void start_static_export(const std::shared_ptr<Font>& font) {
    make_active_document(s(), font, std::nullopt);
    open_window();
    // These choices come after open_window(), which would overwrite them. Opening has already
    // ticked the instances, since the font has some; turning the variable font off leaves two
    // instances in two formats, four files.
    s().export_state.variable = false;
    s().export_state.outlines = OutlineKind::Both;
    s().export_state.folder = out.path();
    start_export(s());
  }
  void open_window() {
    s().export_state.open = true;
    export_frame_step(s());
  }
  // Runs the frames until the run is over.
  void finish() {
    // The deadline keeps a stuck run from hanging the test: the loop gives up after 60 seconds and
    // the caller's checks on the log then fail. Draining belongs inside the loop, because
    // running() turns false only once the end of the run has been drained.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (s().export_state.running() && std::chrono::steady_clock::now() < until) {
      drain_export_lines(s());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  TempDir out;
};

TEST_F(ExportRun, OpeningTicksWhatTheFontCanGive) {
  struct Case {
    std::shared_ptr<Font> font;
    // The expected ticks: variable when the font has an axis with its masters, instances when it
    // has some, and masters only when neither of the others is possible.
    bool variable, instances, masters;
  } cases[] = {
      {drawn_font(2), false, false, true},
      {two_master_font({"Regular"}), true, true, false},
      {two_master_font({}), true, false, false},
  };
  for (auto& c : cases) {
    make_active_document(s(), c.font, std::nullopt);
    // One step with the window closed comes first, so that the next step sees it go from closed to
    // open; that change is what applies the defaults.
    s().export_state.open = false;
    export_frame_step(s());
    s().export_state.variable = !c.variable;  // a choice the next opening must reset
    open_window();
    EXPECT_EQ(s().export_state.variable, c.variable);
    EXPECT_EQ(s().export_state.static_instances, c.instances);
    EXPECT_EQ(s().export_state.static_masters, c.masters);
    EXPECT_FALSE(s().export_state.sources);
  }
}

TEST_F(ExportRun, DefaultFolderFallsFromTheSettingToDownloadsToTheProfile) {
  TempDir home, downloads;
  EnvVar h("HOME", home.path().c_str());
  EnvVar d("XDG_DOWNLOAD_DIR", downloads.path().c_str());
  // The setting names a folder that does not exist, so it is passed over for the downloads folder
  // instead of being returned or created.
  s().settings.export_dir = (out.path() / "gone").string();
  EXPECT_EQ(default_export_folder(s()), std::filesystem::canonical(downloads.path()));
  s().settings.export_dir = out.path().string();
  EXPECT_EQ(default_export_folder(s()), out.path());
  // A folder still there is kept while the window reopens.
  s().settings.export_dir.clear();
  s().export_state.folder = home.path();
  EXPECT_EQ(default_export_folder(s()), home.path());
  // The setting and the window's folder must both be empty here, or they would be taken first.
  // With the downloads folder missing as well, only the profile is left.
  s().export_state.folder.reset();
  EnvVar gone("XDG_DOWNLOAD_DIR", (home.path() / "missing").c_str());
  EXPECT_EQ(default_export_folder(s()), home.path());
}

TEST_F(ExportRun, NamesAreSettledBeforeTheFirstFile) {
  auto font = two_master_font({"Light", "Regular"});
  font->masters[0].name = "Regular";
  font->masters[1].name = "Regular";  // two masters of one name
  ExportChoices c;
  c.instance_files = c.master_files = true;
  c.instances_exported = true;
  c.outlines = OutlineKind::Both;
  std::vector<std::string> names, skipped;
  // The two instances and the two masters, in two formats each, make eight planned files. Masters
  // called Regular would collide with the Regular instance, so they take "-Master"; the second
  // master then repeats the first one's names, and its two files stay in the plan marked as
  // skipped.
  for (const auto& f : plan_export_files(*font, c)) (f.skipped ? skipped : names).push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Essai-Light.ttf", "Essai-Light.otf", "Essai-Regular.ttf",
                                             "Essai-Regular.otf", "Essai-Regular-Master.ttf",
                                             "Essai-Regular-Master.otf"}));
  EXPECT_EQ(skipped, (std::vector<std::string>{"Essai-Regular-Master.ttf", "Essai-Regular-Master.otf"}));
  // Instance files from a font that cannot be variable still keep their names.
  font->axes.clear();
  c.instances_exported = false;
  c.outlines = OutlineKind::TrueType;
  const auto plan = plan_export_files(*font, c);
  // With one format, plan[0] and plan[1] are the instances and plan[2] is the first master. Were
  // the instances dropped from the plan, only two entries would be left and the master would have
  // no reason for its suffix.
  EXPECT_EQ(plan[2].name, "Essai-Regular-Master.ttf");
}

// A source holding several families gives instances of one style name: the
// files that would take a name already used are counted by name before the
// export, not only in its report.
TEST_F(ExportRun, FilesOfANameAlreadyTakenAreCountedBeforeTheExport) {
  auto font = two_master_font({"Thin", "Bold", "Thin", "Thin", "Bold"});
  ExportState x;
  x.variable = false;
  x.static_instances = true;
  // A clash counts the files after the first of that name: three Thin give 2, two Bold give 1. The
  // list of names holds each one once, in order of first use.
  EXPECT_EQ(export_listing(x, *font).clashes,
            (std::vector<std::pair<std::string, size_t>>{{"Essai-Thin.ttf", 2}, {"Essai-Bold.ttf", 1}}));
  EXPECT_EQ(export_file_names(x, *font), (std::vector<std::string>{"Essai-Thin.ttf", "Essai-Bold.ttf"}));
  font->instances.resize(2);
  EXPECT_TRUE(export_listing(x, *font).clashes.empty());
}

TEST_F(ExportRun, WritesTwoInstancesInBothFormatsInOrder) {
  auto font = drawn_instances_font();
  start_static_export(font);
  ASSERT_TRUE(s().export_state.running());
  // The total is known as soon as start_export returns, before any line is drained: 2 instances ×
  // 2 formats.
  EXPECT_EQ(s().export_state.progress->total.load(), 4u);
  start_export(s());  // a second run while one goes is refused
  EXPECT_NE(s().status_text.find("déjà en cours"), std::string::npos);
  finish();
  const auto& log = s().export_state.log;
  ASSERT_EQ(log.size(), 4u) << (log.empty() ? "" : log[0]);
  const char* names[] = {"Essai-Light.ttf", "Essai-Light.otf", "Essai-Black.ttf", "Essai-Black.otf"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(log[i].rfind(names[i], 0), 0u) << log[i];
    // The two bytes are a no-break space in UTF-8, as French sets before a unit. The escape ends
    // at "k" because that is not a hexadecimal digit.
    EXPECT_NE(log[i].find("\xC2\xA0ko)"), std::string::npos) << log[i];
    EXPECT_TRUE(std::filesystem::exists(out.path() / names[i]));
  }
}

// A target of the run that exists and is not a regular file stops the whole
// run before its first file: each such target named with its reason, and no
// file written, the link's target untouched, the fifo still a fifo.
TEST_F(ExportRun, ATargetThatIsNoRegularFileRefusesTheRunBeforeAnyFileIsWritten) {
  auto font = drawn_instances_font();
  namespace fs = std::filesystem;
  const struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  } cases[] = {
      {"link", [&](const fs::path& p) {
         // The temporary stream closes at the end of this statement, so the text is on disk before
         // the link is made. Reading "kept" back later shows that nothing was written through the
         // link.
         std::ofstream(out.path() / "elsewhere.txt") << "kept";
         fs::create_symlink(out.path() / "elsewhere.txt", p);
       }, "lien symbolique"},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "pas un fichier ordinaire"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "dossier"},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(out.path())) fs::remove_all(e.path());
    // The blocked target is the last of the four. A check made just before each file would have
    // written the other three by then, so their absence below proves that all targets are looked
    // at first.
    c.make(out.path() / "Essai-Black.otf");
    start_static_export(font);
    finish();
    const auto& log = s().export_state.log;
    ASSERT_EQ(log.size(), 2u) << c.name << (log.empty() ? "" : log[0]);
    EXPECT_EQ(log[0].rfind("! Essai-Black.otf\u00A0: ", 0), 0u) << c.name << log[0];
    EXPECT_NE(log[0].find(c.reason), std::string::npos) << c.name << log[0];
    EXPECT_NE(log[1].find("aucun fichier n’a été écrit"), std::string::npos) << c.name << log[1];
    for (const char* name : {"Essai-Light.ttf", "Essai-Light.otf", "Essai-Black.ttf"})
      EXPECT_FALSE(fs::exists(out.path() / name)) << c.name << " " << name;
    // symlink_status looks at the link itself; status would follow it and report the regular file
    // behind it.
    const fs::file_status kept = fs::symlink_status(out.path() / "Essai-Black.otf");
    EXPECT_EQ(kept.type(), std::string_view(c.name) == "link"   ? fs::file_type::symlink
                           : std::string_view(c.name) == "fifo" ? fs::file_type::fifo
                                                                : fs::file_type::directory)
        << c.name;
    if (kept.type() == fs::file_type::symlink) {
      std::string text;
      std::ifstream(out.path() / "elsewhere.txt") >> text;
      EXPECT_EQ(text, "kept");
    }
  }
  // An English run joins the name and its reason as English does.
  for (const auto& e : fs::directory_iterator(out.path())) fs::remove_all(e.path());
  fs::create_directory(out.path() / "Essai-Black.otf");
  // The language is set before the run starts, and the expected name is now followed by a plain
  // colon, without the French no-break space.
  s().lang = Lang::En;
  start_static_export(font);
  finish();
  const auto& log = s().export_state.log;
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("! Essai-Black.otf: ", 0), 0u) << log[0];
  EXPECT_EQ(log[1], "! export refused: no file was written.");
}

TEST_F(ExportRun, CancelSkipsWhatIsLeftAndEndsWithTheCancelLine) {
  auto font = drawn_font(2);
  ExportJob job;
  job.font = font;
  job.folder = out.path();
  job.choices.master_files = true;
  job.files = plan_export_files(*font, job.choices);
  job.sources = true;
  job.progress = std::make_shared<TaskProgress>();
  // Cancelling before the run, and calling run_export on this thread, makes the outcome certain:
  // no file can slip out first. Both a master file and the sources were asked for, so each has to
  // be skipped.
  job.progress->cancel = true;
  auto [sender, receiver] = make_channel<ExportMessage>();
  run_export(std::move(job), std::move(sender));
  std::vector<ExportMessage> got;
  while (auto m = receiver.try_receive().value) got.push_back(*m);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].line, "! export annulé : les fichiers déjà écrits restent dans le dossier.");
  EXPECT_TRUE(got[1].finished);
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

TEST_F(ExportRun, AWorkerEndingWithoutTheEndIsAnInterruptedRun) {
  auto [sender, receiver] = make_channel<ExportMessage>();
  sender.send({false, "Essai-Regular.ttf  (5\xC2\xA0ko)"});
  s().export_state.receiver.emplace(std::move(receiver));
  { auto gone = std::move(sender); }
  // The sender is gone without a finished message. The line already queued must still reach the
  // log first; only then does the closed channel count as an interruption, which adds the second
  // line and ends the run.
  drain_export_lines(s());
  EXPECT_FALSE(s().export_state.running());
  ASSERT_EQ(s().export_state.log.size(), 2u);
  EXPECT_EQ(s().export_state.log[1], "! export interrompu : erreur interne");
}

TEST_F(ExportRun, OnlyAFinalHintIsTheFlag) {
  struct Case {
    std::vector<std::string> words;
    std::optional<std::string> folder;
    bool hint;
  } cases[] = {
      {{"/tmp/a", "hint", "b"}, "/tmp/a hint b", false},
      {{"/tmp/x", "hint"}, "/tmp/x", true},
      {{"hint"}, std::nullopt, true},
      {{}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // The words are joined with single spaces into one path, so a folder name with spaces needs no
    // quotes. "hint" is a flag only as the last word; before another word it stays part of the
    // path. Even an empty command leaves a request pending.
    export_command(s(), c.words);
    ASSERT_TRUE(s().export_state.pending_request);
    EXPECT_EQ(s().export_state.pending_request->hint, c.hint);
    EXPECT_EQ(s().export_state.pending_request->folder,
              c.folder ? std::optional<std::filesystem::path>(*c.folder) : std::nullopt);
  }
}

TEST(ExportLines, SizesRoundHalvesToEven) {
  // In units of 1024 bytes, 1536 is 1.5 and goes up to 2, while 2560 is 2.5 and goes down to 2.
  // Rounding halves up would give 3 for the last, so that case tells the two rules apart.
  for (auto [bytes, kb] : {std::pair<size_t, int>{1535, 1}, {1537, 2}, {1536, 2}, {2560, 2}}) {
    EXPECT_EQ(written_file_line("a.ttf", bytes, Lang::En), "a.ttf  (" + std::to_string(kb) + "\xC2\xA0KB)");
  }
}

}  // namespace
}  // namespace quillora
