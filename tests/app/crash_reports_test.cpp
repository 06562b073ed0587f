// Crash reports: the hook chain and its silent guarded runs, the report's
// seven lines with no folder name in them, the listing and the mail link.
#include <fstream>

#include <gtest/gtest.h>

#include "app/services/crash_reports.h"
#include "imgui_fixture.h"
#include "core/outline/boolean.h"
#include "platform/files.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Empty pieces still get their separator, so {"a", "", "b"} gives "a  b" and a run of spaces
// survives the round trip.
std::string joined(const std::vector<std::string>& pieces) {
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) out += (i ? " " : "") + pieces[i];
  return out;
}

// A folder or file name may hold spaces, so a path can't simply end at the next space: "Mes
// Fontes/Ma Belle.quillora" is one span. In the "copier" row the first span must stop before
// "vers", or the word and the second path would be swallowed with it. A lone "~" or "a:b" is no
// path and stays.
TEST(CrashReports, PathsAreCutToTheirLastComponentWholeSpansIncluded) {
  const std::pair<const char*, const char*> cases[] = {
      {"Open C:\\Users\\ann\\fonts\\Bold.quillora", "Open Bold.quillora"},
      {"/home/ann/x.ttf", "x.ttf"},
      {"~/x", "x"},
      {"~ / a:b", "~ / a:b"},
      {"C:\\dir\\", ""},
      {"a  b", "a  b"},
      {"Fichier › Ouvrir /home/ann/Mes Fontes/Ma Belle.quillora", "Fichier › Ouvrir Ma Belle.quillora"},
      {"copier /a/Dossier Un/x.ufo vers /b/Dossier Deux/y.ufo", "copier x.ufo vers y.ufo"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(joined(strip_path_tokens(text)), expected) << text;
}

TEST(CrashReports, LocationsKeepTheirLastTwoComponents) {
  EXPECT_EQ(crash_location_text("/work/x/app/rescue.cpp", 12), "app/rescue.cpp:12");
  // Backslashes come out as slashes, and a parent folder named src brings the folder above it
  // along, so three components remain here.
  EXPECT_EQ(crash_location_text("C:\\build\\app\\src\\main.rs", 3), "app/src/main.rs:3");
  // The leading ".." is dropped, not counted as a folder.
  EXPECT_EQ(crash_location_text("../app/scenario_words.cpp", 9), "app/scenario_words.cpp:9");
}

TEST(CrashReports, LastActionLabels) {
  // Taken ahead of every set_last_action below, so that none of those actions is older than the
  // moment asked about.
  const auto before = std::chrono::steady_clock::now();
  struct Case {
    ActionKind kind;
    const char* name;
    std::optional<std::string> label;
  };
  // Names lose outer spaces and a closing ellipsis; when nothing remains, as with "…" alone, there
  // is no label. A script's menu entry also gets a prefix with a no-break space.
  const Case cases[] = {
      {ActionKind::Scenario, " view edit ", std::nullopt},  // a script's words name no step
      {ActionKind::Menu, "Enregistrer sous…", "Enregistrer sous"},
      {ActionKind::ScriptMenu, "Nettoyer", "Script\xC2\xA0: Nettoyer"},
      {ActionKind::Panel, " Ajuster ", "Ajuster"},
      {ActionKind::Menu, "…", std::nullopt},
      {ActionKind::Panel, "", std::nullopt},
  };
  for (const auto& c : cases) {
    set_last_action(c.kind, "texte", c.name);
    EXPECT_EQ(last_action_label(before), c.label) << c.name;
  }
  // The text is kept apart from the label: the last case has an empty name and no label, yet its
  // text is there.
  EXPECT_EQ(last_action_text(), "texte");
  // An action older than the given moment gives no label.
  EXPECT_EQ(last_action_label(std::chrono::steady_clock::now() + std::chrono::seconds(1)), std::nullopt);
}

TEST(CrashReports, TheHookRecordsAndPassesOnExceptInsideGuardedRuns) {
  std::vector<std::string> passed;
  // Must come before chain_crash_hook, which passes errors on to the hook it finds in place.
  auto saved = exchange_crash_hook([&](const InternalErrorInfo& i) { passed.push_back(i.message); });
  chain_crash_hook();
  (void)take_last_error();
  std::exception_ptr error;
  try {
    throw InternalError("boum");
  } catch (...) {
    error = std::current_exception();
  }
  report_internal_error(internal_error_info(error));
  const auto recorded = take_last_error();
  ASSERT_TRUE(recorded);
  // The place is the source's last folders: how many depends on the path
  // the build handed the compiler (absolute, or relative under a cache).
  EXPECT_EQ(recorded->rfind("boum (", 0), 0u) << *recorded;
  EXPECT_NE(recorded->find("app/crash_reports_test.cpp:"), std::string::npos) << *recorded;
  EXPECT_EQ(recorded->find("(/"), std::string::npos) << *recorded;
  // The earlier hook gets the bare message; the place in brackets is added only to the recorded
  // text.
  EXPECT_EQ(passed, std::vector<std::string>{"boum"});
  {
    geom::InsideBooleanScope guarded;
    report_internal_error({"attendue", {}, 0});
  }
  // The take above emptied the record, so an error found here could only come from the guarded
  // report.
  EXPECT_EQ(take_last_error(), std::nullopt);
  EXPECT_EQ(passed.size(), 1u);
  EXPECT_EQ(internal_error_info(std::make_exception_ptr(42)).message, "panique sans message");
  // The test's hook refers to the local vector and must not outlive it.
  exchange_crash_hook(saved);
}

using CrashFolder = ImGuiTest;

TEST_F(CrashFolder, AReportHasItsSevenLinesAndASecondOneInTheSameSecondKeepsTheFirst) {
  chain_crash_hook();
  set_last_action(ActionKind::Menu, "Fichier › Ouvrir /home/ann/Mes Fontes/Secret.quillora", "Ouvrir");
  report_internal_error({"première", "/w/app/src/a.cpp", 4});
  CrashSummary summary{"Sans", std::nullopt, 12, {}};
  auto first = write_crash_report(summary);
  ASSERT_TRUE(first) << first.error();
  const std::string text = read_file(*first).value();
  // The stamp is 17 characters, as in 2024-03-05_143012; cutting there leaves out a suffix such as
  // _2.
  const std::string stamp = first->stem().string().substr(0, 17);
  EXPECT_EQ(text, "Quillora 1.3.0 (site)\nSystème : linux x86_64\nDate : " + stamp +
                      " UTC\nErreur : première (app/src/a.cpp:4)\nDernière action : Fichier › Ouvrir "
                      "Secret.quillora\nFonte : Sans · 12 glyphes · jamais enregistrée\nCopies de secours : aucune\n");
  summary.file_name = "Sans.quillora";
  summary.rescue_copies = {"A (00ff)", "B (1234)"};
  // The first report used up the recorded error, so this one falls back to the generic message.
  auto second = write_crash_report(summary);
  ASSERT_TRUE(second);
  const std::string again = read_file(*second).value();
  EXPECT_NE(again.find("\nErreur : erreur interne (message non relevé)\n"), std::string::npos);
  EXPECT_NE(again.find("\nFonte : Sans · 12 glyphes · Sans.quillora\nCopies de secours : A (00ff), B (1234)\n"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(*first));
  // The clock may pass to the next second between the two writes; the suffix is expected only when
  // both stamps agree.
  if (second->stem().string().substr(0, 17) == stamp) { EXPECT_EQ(second->filename(), stamp + "_2.txt"); }
  EXPECT_EQ(latest_crash_report(), *second);
  const auto entries = crash_report_entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.front().path, *second);
  EXPECT_EQ(entries.back().summary, "première (app/src/a.cpp:4)");
  EXPECT_EQ(crash_reports_dir(), settings_folder() / "plantages");
}

TEST_F(CrashFolder, ListingLabelsAndRetention) {
  const fs::path dir = crash_reports_dir();
  fs::create_directories(dir);
  // Counting from 10 keeps the seconds at two digits, 10 to 39, so the names have the full stamp
  // length.
  for (int i = 0; i < 30; ++i) std::ofstream(dir / ("2020-01-01_0000" + std::to_string(10 + i) + ".txt")) << "x\n";
  std::ofstream(dir / "NOTES.TXT") << "";
  std::ofstream(dir / "notes.txt") << "première ligne\r\nErreur ailleurs\n";
  std::ofstream(dir / "2024-03-05_14.txt") << "";
  // No such file was created: the label comes from the name alone. A name with an incomplete
  // stamp, like the next one, is shown without its extension instead.
  EXPECT_EQ(crash_report_entry(dir, "2024-03-05_143012.txt").label, "2024-03-05 14:30");
  EXPECT_EQ(crash_report_entry(dir, "2024-03-05_14.txt").label, "2024-03-05_14");
  EXPECT_EQ(crash_report_entry(dir, "notes.txt").label, "notes");
  // Without an error line the first line serves, its carriage return removed; "Erreur ailleurs"
  // lacks the colon and doesn't count.
  EXPECT_EQ(crash_report_entry(dir, "notes.txt").summary, "première ligne");
  EXPECT_EQ(crash_report_entry(dir, "missing.txt").summary, "");
  ASSERT_TRUE(write_crash_report({}));
  const auto names = list_crash_reports(dir);
  // There are 33 files ending in .txt by now: 30 from the loop, two written by hand and the new
  // report.
  EXPECT_EQ(names.size(), 20u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "NOTES.TXT"), 0);
}

TEST(CrashReports, TheMailLinkEncodesSubjectAndBody) {
  TempDir d;
  const auto report = d.path() / "r.txt";
  std::ofstream(report) << "Erreur : é\n";
  const std::string link = crash_report_mail_link(report, Lang::En);
  // Searching backwards from position 0 can only match at the start, so this checks a prefix. The
  // greeting follows the language while the subject stays French.
  EXPECT_EQ(link.rfind("mailto:support@brambleway.fr?subject=Quillora%201.3.0%20%3A%20rapport%20de%20plantage&body=Hello%2C%0A%0A", 0), 0u)
      << link;
  // Encoding goes byte by byte in UTF-8: é becomes %C3%A9, and the line break %0A.
  EXPECT_NE(link.find("%E2%80%94%20Report%20%E2%80%94%0AErreur%20%3A%20%C3%A9%0A"), std::string::npos) << link;
}

}  // namespace
}  // namespace quillora
