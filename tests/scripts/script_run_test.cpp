// Script runs inside the application, driven headless: a stand-in runner
// keeps the job and the channel so that each test plays the worker's part,
// a stand-in clock moves time, and a few runs go through the real Lua host.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app/scripts/script_folders.h"
#include "app/scripts/script_run.h"
#include "app/shell/documents.h"
#include "app/shell/undo.h"
#include "core/model/glyph_set.h"
#include "platform/file_dialog.h"
#include "../app/app_fixture.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lua::UiAnswer;

// Follows a script run from its request to its result, with the dialogs, files and windows around
// it. request_script_run hands a job and a sender to the starter; the worker sends its messages
// through that channel, and nothing reaches the document or the output before script_run_step
// takes them in. Most tests therefore request a run, send an outcome with finish() and step once.
// Only one run can be open at a time, so a test that makes several must end each before asking for
// the next. NeverCancel stands in for the host's cancel object where a test calls the dialog
// callback itself.
struct NeverCancel : lua::ScriptCancel {
  bool stop_requested() const override { return false; }
  bool time_is_up() const override { return false; }
};

// A test gets the application's own starter unless it calls fake_runner() first, so leaving that
// call out is what makes a run real.
class ScriptRunTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    make_active_document(s(), drawn_font(3), std::nullopt);
    // The clock reads the member at each call, so adding to now moves the application's time.
    s().scripts.clock = [this] { return now; };
  }
  void TearDown() override {
    // The responder is set outside the application state and may hold references to a test's local
    // variables, so it must not outlast the test.
    set_file_dialog_responder({});
    AppFixture::TearDown();
  }
  // Keeps every job and its channel instead of starting a thread.
  void fake_runner() {
    // Returning success makes the application count the run as started, though nothing runs. Jobs
    // and senders are added together, so the same index in both belongs to the same run.
    s().scripts.starter = [this](ScriptJob job, Sender<ScriptMessage> sender) -> Result<void> {
      jobs.push_back(std::move(job));
      senders.push_back(std::move(sender));
      return {};
    };
  }
  void finish(lua::ScriptOutcome outcome) { senders.back().send(ScriptFinished{std::move(outcome)}); }
  // Edits a copy of the font the newest job was given, as a worker would, so the document's own
  // font stays as it was until the result is applied. The outcome is marked as changed whatever
  // the edit does.
  lua::ScriptOutcome changed_outcome(const std::function<void(Font&)>& edit, std::string output = "") {
    Font font = jobs.back().font;
    edit(font);
    return {.font = std::move(font), .changed = true, .output = std::move(output)};
  }
  // Steps frames until the run is over (real runs).
  void run_to_end() {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (s().scripts.script_run && std::chrono::steady_clock::now() < until) {
      script_run_step(s());
      // Nobody would answer a dialog, so the run would hang until the limit; this fails at once
      // instead.
      ASSERT_FALSE(s().scripts.script_run && s().scripts.script_run->pending) << "a dialog was shown";
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(s().scripts.script_run);
  }
  fs::path write_script(const std::string& name, const std::string& text) {
    const fs::path path = scripts_dir() / name;
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the path is returned. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Reads the layer of the first master, which a Lua script addresses as font.masters[1].
  double width_of(const std::string& glyph) {
    const Font& f = *doc(s()).font;
    return f.glyphs[*glyph_index(f, glyph)]->layers.at(f.masters[0].id).width;
  }

  TempDir dir;
  NeverCancel never;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point() + 100s;
  std::vector<ScriptJob> jobs;
  std::vector<Sender<ScriptMessage>> senders;
};

TEST(PreparedAnswer, TakesTheTextTheNumberOrTheOptionOfEachKind) {
  const lua::UiRequest ask = lua::UiAsk{"Nom ?", "12"};
  const lua::UiRequest three = lua::UiChoose{"Forme", {"a", "b", "c"}};
  // Options that look like numbers or signs, or are empty, show when a text is taken as a number
  // and when it is looked up among the options. The last one is 2 to the power 64, one more than
  // 64 bits can hold.
  const lua::UiRequest colours = lua::UiChoose{"Couleur", {"Rouge", "Bleu", "0", "+", "", "18446744073709551616"}};
  const lua::UiRequest message = lua::UiMessage{"Fini"};
  struct Case {
    const lua::UiRequest* request;
    const char* text;
    UiAnswer expected;
  };
  // "-" cancels every kind of request. Otherwise a question takes the text as it is, even empty,
  // and a message is acknowledged by anything. A choice reads a number from 1 and gives an index
  // from 0, so "2" is index 1; a text that is no valid number must equal an option exactly, case
  // and blanks included, or the choice is cancelled.
  const Case cases[] = {
      {&ask, "Oui", lua::UiText{"Oui"}},
      {&ask, "", lua::UiText{""}},
      {&ask, "-", lua::UiCancel{}},
      {&three, "2", lua::UiChoice{1}},
      {&three, "+3", lua::UiChoice{2}},
      {&three, "4", lua::UiCancel{}},
      {&three, "-", lua::UiCancel{}},
      {&three, " 2", lua::UiCancel{}},
      {&colours, "Bleu", lua::UiChoice{1}},
      {&colours, "bleu", lua::UiCancel{}},
      {&colours, "0", lua::UiChoice{2}},  // no option 0: looked up as a text
      {&colours, "+", lua::UiChoice{3}},
      {&colours, "", lua::UiChoice{4}},
      {&colours, "18446744073709551616", lua::UiChoice{5}},  // too large for 64 bits: a text
      {&colours, "7", lua::UiCancel{}},
      {&message, "-", lua::UiCancel{}},
      {&message, "n'importe quoi", lua::UiOk{}},
  };
  for (const Case& c : cases) {
    const UiAnswer got = prepared_answer(*c.request, c.text);
    // The kinds are compared first because std::get throws when the variant holds another one.
    ASSERT_EQ(got.index(), c.expected.index()) << c.text;
    if (auto* t = std::get_if<lua::UiText>(&got)) EXPECT_EQ(t->text, std::get<lua::UiText>(c.expected).text);
    if (auto* k = std::get_if<lua::UiChoice>(&got)) EXPECT_EQ(k->index, std::get<lua::UiChoice>(c.expected).index) << c.text;
  }
}

// A message differs here from a prepared "-", which cancels it: escape gives UiOk.
TEST(DialogEscape, AcknowledgesAMessageAndCancelsTheOtherKinds) {
  EXPECT_TRUE(std::holds_alternative<lua::UiOk>(dialog_escape_answer(lua::UiMessage{"Fini"})));
  EXPECT_TRUE(std::holds_alternative<lua::UiCancel>(dialog_escape_answer(lua::UiAsk{"Nom ?", std::nullopt})));
  EXPECT_TRUE(std::holds_alternative<lua::UiCancel>(dialog_escape_answer(lua::UiChoose{"Forme", {"a"}})));
}

TEST_F(ScriptRunTest, ARunGetsTheSelectionTheMasterTheFoldersAndTheLanguage) {
  fake_runner();
  const fs::path project = dir.path() / "projets" / "essai.quillora";
  doc(s()).path = project;
  s().lang = Lang::En;
  doc(s()).font_view.selection = {2, 0, 99};
  const fs::path elsewhere = dir.path() / "ailleurs";
  ASSERT_TRUE(request_script_run(s(), "print(1)", "outil.lua", {"a"}, elsewhere));
  ASSERT_EQ(jobs.size(), 1u);
  // The reference stays valid only while jobs does not grow. It is still read after the second
  // request, which is refused before it reaches the starter.
  const lua::ScriptContext& c = jobs[0].context;
  // The folder passed with the request comes first, then the two folders common to all scripts.
  EXPECT_EQ(c.allowed_folders, (std::vector<fs::path>{elsewhere, scripts_dir(), plugins_dir()}));
  EXPECT_EQ(c.write_folders, (std::vector<fs::path>{project.parent_path()}));  // beside the document only
  EXPECT_EQ(c.current_master, doc(s()).current_master);
  EXPECT_EQ(jobs[0].language, "en");
  EXPECT_EQ(jobs[0].script, "print(1)");
  EXPECT_FALSE(c.stop_flag->load());
  ASSERT_TRUE(s().scripts.script_run);
  EXPECT_EQ(s().scripts.script_run->prepared_answers, std::deque<std::string>{"a"});
  EXPECT_EQ(s().status_text, "outil.lua: script running…");
  // A second request is refused and leaves the first run alone.
  EXPECT_FALSE(request_script_run(s(), "print(2)", "Script", {}, std::nullopt));
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_EQ(s().status_text, "A script is already running: wait for it or stop it (Scripts window).");
  EXPECT_EQ(s().scripts.script_run->name, "outil.lua");
  EXPECT_EQ(c.project_folder, project.parent_path());
  // A document with a path gives its folder for includes and no source; the next test has it the
  // other way round.
  EXPECT_FALSE(c.read_from);
}

// A font read from a source has no project file: the run gets no include
// folder, and the source it came from, which the builds' refusal names.
TEST_F(ScriptRunTest, ARunOfAFontReadFromASourceKnowsTheSourceForItsIncludes) {
  fake_runner();
  const fs::path ufo = dir.path() / "Essai.ufo";
  doc(s()).read_from = ufo;
  ASSERT_TRUE(request_script_run(s(), "print(1)", "outil.lua", {}, std::nullopt));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].context.project_folder.empty());
  EXPECT_EQ(jobs[0].context.read_from, ufo);
}

TEST_F(ScriptRunTest, AWorkerThatCannotStartOrAFileThatCannotBeReadIsReported) {
  s().scripts.starter = [](ScriptJob, Sender<ScriptMessage>) -> Result<void> { return fail("Resource temporarily unavailable"); };
  EXPECT_FALSE(request_script_run(s(), "print(1)", "Script", {}, std::nullopt));
  // A run left behind here would make every later request be refused as already running.
  EXPECT_FALSE(s().scripts.script_run);
  EXPECT_EQ(s().status_text, "Resource temporarily unavailable");
  fake_runner();
  EXPECT_FALSE(run_script_file(s(), dir.path() / "absent.lua", {"a"}));
  EXPECT_FALSE(s().scripts.script_run);
  // The file is read before a worker is asked for, so the starter was never called.
  EXPECT_TRUE(jobs.empty());
  EXPECT_FALSE(s().status_text.empty());
}

TEST_F(ScriptRunTest, PreparedAnswersRunARealScriptWithoutADialog) {
  const fs::path path = write_script("largeur.lua",
                                     "local a = ui.ask('Appliquer ?', 'Non')\n"
                                     "local c = ui.choose('Forme', {'ronde', 'carrée', 'pointue'})\n"
                                     "ui.message('fini')\n"
                                     "print(a, c)\n"
                                     "set_width('g1', font.masters[1].id, 777)\n");
  // The answers after the path are split at "|" and trimmed, so "  - " becomes "-". The trimming
  // belongs to this command: prepared_answer itself takes " 2" as no valid choice.
  script_scenario_command(s(), "script " + path.string() + " Oui | 2 |  - ");
  ASSERT_TRUE(s().scripts.script_run);
  EXPECT_EQ(s().scripts.script_run->prepared_answers, (std::deque<std::string>{"Oui", "2", "-"}));
  run_to_end();
  // The answer "2" is index 1 inside the application and comes back as 2 in Lua, which counts from
  // 1. The "-" cancels the message, and the script goes on to print; print puts a tab between its
  // values.
  EXPECT_EQ(s().scripts.script_output, "Oui\t2\n");
  EXPECT_FALSE(s().scripts.script_output_is_error);
  EXPECT_EQ(width_of("g1"), 777);
  ASSERT_EQ(doc(s()).undo.size(), 1u);
  // French puts a non-breaking space before the colon, the bytes C2 A0 in UTF-8. The literal is
  // split by no letter after them, as a hex escape would swallow a following hex digit.
  EXPECT_EQ(s().status_text, "largeur.lua\xC2\xA0: fonte modifiée");
  // The whole script is one step.
  undo_command(s());
  EXPECT_EQ(width_of("g1"), 500);
}

TEST_F(ScriptRunTest, TheResultOfARunIsAppliedOrReported) {
  fake_runner();
  s().lang = Lang::En;
  // Nothing printed, nothing changed.
  request_script_run(s(), "", "Script", {}, std::nullopt);
  // Output made only of blanks counts as none.
  finish({.font = jobs.back().font, .changed = false, .output = " \n"});
  script_run_step(s());
  EXPECT_FALSE(s().scripts.script_run);
  EXPECT_EQ(s().scripts.script_output, "(no output)");
  EXPECT_EQ(s().status_text, "Script: no change");
  EXPECT_TRUE(doc(s()).undo.empty());
  // A font edited while the script ran: the result is discarded.
  request_script_run(s(), "", "Script", {}, std::nullopt);
  // Marks the document as edited between the start of the run and its result. Applying the result
  // now would overwrite that edit, as the job works on the font as it was at the request.
  touch(s());
  finish(changed_outcome([](Font& f) { f.info.family = "Autre"; }, "fait\n\n"));
  script_run_step(s());
  // The blank line at the end of "fait\n\n" is dropped before the message is added, and what the
  // script printed is kept even though its font is not.
  EXPECT_EQ(s().scripts.script_output,
            "fait\nThe font was modified while the script ran: its result is discarded. Run it again.");
  EXPECT_TRUE(s().scripts.script_output_is_error);
  EXPECT_EQ(s().status_text, "Script: result discarded");
  EXPECT_TRUE(doc(s()).undo.empty());
  EXPECT_EQ(doc(s()).font->info.family, "Essai");
  // A script that removes the current master: the first master left becomes current.
  Master second = doc(s()).font->masters[0];
  second.id = "m2";
  // Added before the request, so that the job's font has both masters and the script can remove
  // the second.
  doc(s()).font->masters.push_back(second);
  doc(s()).current_master = "m2";
  request_script_run(s(), "", "Script", {}, std::nullopt);
  // pop_back removes "m2", the current master. Without a new choice current_master would name a
  // master the font no longer has.
  finish(changed_outcome([](Font& f) { f.masters.pop_back(); }));
  script_run_step(s());
  EXPECT_EQ(doc(s()).font->masters.size(), 1u);
  EXPECT_EQ(doc(s()).current_master, doc(s()).font->masters[0].id);
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_EQ(s().status_text, "Script: font modified");
  EXPECT_FALSE(s().scripts.script_output_is_error);
  // A failure after some output: trailing blank lines go before the message.
  request_script_run(s(), "", "Script", {}, std::nullopt);
  // No font and a message make this a failure. Only the blank end of the output is cut, "\n\n  \n"
  // here; the line break between "un" and "deux" stays.
  finish({.output = "un\ndeux\n\n  \n", .message = "[script]:3: boom"});
  script_run_step(s());
  EXPECT_EQ(s().scripts.script_output, "un\ndeux\n[script]:3: boom");
  EXPECT_TRUE(s().scripts.script_output_is_error);
  EXPECT_EQ(s().status_text, "Script: error");
  // Still the one step of the run before: a failure adds none.
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  // A worker that ends without a result.
  request_script_run(s(), "", "Script", {}, std::nullopt);
  // The channel closes once its last sender is gone. The step then ends the run with an error text
  // instead of waiting for a result that cannot come.
  senders.clear();
  jobs.clear();  // the job's dialog callback holds the other sender
  script_run_step(s());
  EXPECT_FALSE(s().scripts.script_run);
  EXPECT_EQ(s().scripts.script_output, "the script stopped without answering");
}

TEST_F(ScriptRunTest, ADialogWaitsForTheUserAndStopCancelsIt) {
  fake_runner();
  request_script_run(s(), "", "Script", {}, std::nullopt);
  // The worker's side: the script asks through the context's callback.
  std::optional<UiAnswer> got;
  // The callback blocks until the dialog is answered, so it needs its own thread while this one
  // steps the frames that bring the question in.
  std::thread script([&] { got = (*jobs[0].context.dialog)(lua::UiAsk{"Taille ?", "12"}, never); });
  // One limit of ten seconds serves both waiting loops of this test.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!s().scripts.script_run->pending && std::chrono::steady_clock::now() < until) {
    script_run_step(s());
    std::this_thread::sleep_for(1ms);
  }
  ScriptRun& run = *s().scripts.script_run;
  ASSERT_TRUE(run.pending);
  // The default of the question fills the answer field beforehand.
  EXPECT_EQ(run.answer_text, "12");
  EXPECT_TRUE(run.focus_answer);
  answer_script_dialog(s(), lua::UiText{run.answer_text});
  // got is written by the other thread, so it may be read only after the join.
  script.join();
  ASSERT_TRUE(got && std::holds_alternative<lua::UiText>(*got));
  EXPECT_EQ(std::get<lua::UiText>(*got).text, "12");
  // A second question, stopped while it is open.
  got.reset();
  std::thread again([&] { got = (*jobs[0].context.dialog)(lua::UiMessage{"Suite"}, never); });
  while (!s().scripts.script_run->pending && std::chrono::steady_clock::now() < until) {
    script_run_step(s());
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(s().scripts.script_run->pending);
  // Stopping does two things: it answers the open dialog with a cancel, without which the join
  // below would wait for ever, and it raises the flag the worker reads. The run itself ends only
  // when the worker sends its outcome.
  stop_script(s());
  again.join();
  EXPECT_TRUE(got && std::holds_alternative<lua::UiCancel>(*got));
  EXPECT_TRUE(jobs[0].context.stop_flag->load());
  EXPECT_EQ(s().status_text, "Arrêt du script demandé…");
  finish({.message = "script arrêté (bouton Arrêter)", .stopped = true});
  script_run_step(s());
  // For a stopped run the output is the application's own sentence, not the message that came with
  // the outcome.
  EXPECT_EQ(s().scripts.script_output, "Script arrêté (bouton Arrêter) : rien n'est appliqué.");
  EXPECT_EQ(s().status_text, "Script\xC2\xA0: arrêté");
  EXPECT_TRUE(doc(s()).undo.empty());
}

TEST_F(ScriptRunTest, ACallbackWhoseRunIsGoneGetsCancel) {
  auto [sender, receiver] = make_channel<ScriptMessage>();
  {
    // Moving the receiver into this local destroys it at the closing brace. The sender lives on,
    // but nobody can answer any more, so the callback must return a cancel rather than block.
    auto dropped = std::move(receiver);
  }
  EXPECT_TRUE(std::holds_alternative<lua::UiCancel>(script_ui_callback(sender, lua::UiMessage{"x"})));
}

TEST_F(ScriptRunTest, TheWindowOpensByItselfOnceARunPassesOneSecond) {
  fake_runner();
  request_script_run(s(), "", "Script", {}, std::nullopt);
  // The limit is strict: at exactly one second the window stays closed, a millisecond later it
  // opens.
  now += 1s;
  script_run_step(s());
  EXPECT_FALSE(s().scripts.scripts_window_open);
  now += 1ms;
  script_run_step(s());
  EXPECT_TRUE(s().scripts.scripts_window_open);
  // The user closes the window during the run. It must not open again by itself, however long the
  // same run goes on.
  s().scripts.scripts_window_open = false;
  now += 5s;
  script_run_step(s());
  EXPECT_FALSE(s().scripts.scripts_window_open);
}

TEST_F(ScriptRunTest, SavingProposesScriptLuaAndListsTheFile) {
  std::vector<std::string> asked;
  const fs::path target = scripts_dir() / "mon_outil.lua";
  set_file_dialog_responder([&](const std::vector<std::string>& args) -> std::optional<fs::path> {
    asked = args;
    return target;
  });
  s().scripts.script_editor_text = "print('x')\n";
  s().scripts.script_editor_dirty = true;
  carry_out_script_requests(s(), {.save = true});
  // With no file yet, the name proposed is script.lua in the scripts folder; the path the dialog
  // returns is the one that counts.
  EXPECT_NE(std::find(asked.begin(), asked.end(), "--filename=" + (scripts_dir() / "script.lua").string()), asked.end());
  EXPECT_EQ(s().scripts.script_file, target);
  EXPECT_FALSE(s().scripts.script_editor_dirty);
  // The new file appears in the list without a separate request to refresh it.
  EXPECT_EQ(s().scripts.script_list, std::vector<fs::path>{target});
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "print('x')\n");
  // The next save proposes the file's own name.
  carry_out_script_requests(s(), {.save = true});
  EXPECT_NE(std::find(asked.begin(), asked.end(), "--filename=" + target.string()), asked.end());
}

TEST_F(ScriptRunTest, UnsavedTextIsReplacedOnlyOnceTheUserAgrees) {
  const fs::path other = write_script("autre.lua", "-- autre\n");
  s().scripts.script_editor_text = "mon travail";
  s().scripts.script_editor_dirty = true;
  // The text has unsaved changes, so the new one is only held in pending_replacement until
  // confirm_script_replacement decides: false drops it, true puts it in the editor.
  replace_script_text(s(), script_api_help(Lang::Fr), std::nullopt);
  EXPECT_EQ(s().scripts.script_editor_text, "mon travail");
  ASSERT_TRUE(s().scripts.pending_replacement);
  confirm_script_replacement(s(), false);
  EXPECT_EQ(s().scripts.script_editor_text, "mon travail");
  EXPECT_TRUE(s().scripts.script_editor_dirty);
  // Opening a file goes through the same question, so the editor changes only at the confirmation.
  carry_out_script_requests(s(), {.open = other});
  confirm_script_replacement(s(), true);
  EXPECT_EQ(s().scripts.script_editor_text, "-- autre\n");
  EXPECT_EQ(s().scripts.script_file, other);
  EXPECT_FALSE(s().scripts.script_editor_dirty);
  // Text not typed over is replaced at once.
  replace_script_text(s(), script_api_help(Lang::En), std::nullopt);
  // The help was passed without a file, so the editor no longer belongs to autre.lua and a save
  // would not propose that name.
  EXPECT_FALSE(s().scripts.script_file);
  EXPECT_FALSE(s().scripts.pending_replacement);
  const std::string help = s().scripts.script_editor_text;
  // Counts the line breaks of the whole English help, so adding or removing a line there means
  // changing this number.
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 26);
  EXPECT_EQ(help.substr(0, help.find('\n')), "-- Quillora Lua API (a script applies as one step, Ctrl+Z undoes it)");
  EXPECT_NE(help.find("-- Library of ready-made scripts: docs/lua-api.md\n\nlocal m"), std::string::npos);
}

TEST_F(ScriptRunTest, TheScenarioWordRunsStopsOrOpens) {
  fake_runner();
  // Captured around this one call, since the complaint about a missing argument goes to stderr and
  // not to the status text.
  testing::internal::CaptureStderr();
  script_scenario_command(s(), "script");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "script : chemin, window ou stop attendu\n");
  script_scenario_command(s(), "script window");
  EXPECT_TRUE(s().scripts.scripts_window_open);
  const fs::path demo = write_script("demo.lua", "print(1)");
  script_scenario_command(s(), "script " + demo.string());
  ASSERT_TRUE(s().scripts.script_run);
  EXPECT_TRUE(s().scripts.script_run->prepared_answers.empty());
  // The script's own folder leads the list of folders it may use.
  EXPECT_EQ(jobs.back().context.allowed_folders.front(), demo.parent_path());
  script_scenario_command(s(), "script stop");
  EXPECT_TRUE(s().scripts.script_run->stop->load());
}

}  // namespace
}  // namespace quillora
