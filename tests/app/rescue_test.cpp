// Rescue copies: their files and descriptions, the start-up scan that offers
// the copies of writers that are gone, the recovery answers, and saves that
// fail at every step of the safe write without losing the work.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "app/shell/documents.h"
#include "app/services/rescue.h"
#include "app/shell/saving.h"
#include "app/shell/touch.h"
#include "app_fixture.h"
#include "base/lang_text.h"
#include "platform/files.h"
#include "platform/process.h"
#include "core/project/project_file.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

uint64_t now_s() { return uint64_t(std::time(nullptr)); }

// Creates the folders on the way and replaces any earlier content; the file is closed when the
// statement ends, so it can be read or dated at once.
void write_text(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Sets both access and modification time; a negative value puts them in the future. The ASSERT
// leaves only this helper when it fails, and the calling test goes on.
void set_age(const fs::path& p, int64_t seconds_ago) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = time_t(int64_t(std::time(nullptr)) - seconds_ago);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// A description and its copy, as another process would have left them.
void leave_copy(uint64_t id, uint32_t pid, uint64_t saved, bool with_copy = true) {
  // The saved time goes into the JSON only. The file itself is dated now, so tests that need an
  // old description also call set_age.
  Meta m{id, "Fam" + std::to_string(id), std::nullopt, saved, pid};
  write_text(rescue_meta_path(id), meta_to_json(m));
  // An empty object is enough here, because the scan offers a copy without needing a readable
  // project in it.
  if (with_copy) write_text(rescue_copy_path(id), "{}");
}

// Keeps the order of the scan, which the tests compare. The scan also deletes files, so calling
// this changes the folder.
std::vector<uint64_t> offered_ids() {
  std::vector<uint64_t> out;
  for (const auto& e : find_orphan_rescue_copies()) out.push_back(e.meta.id);
  return out;
}

using RescueFiles = ImGuiTest;

// Zero is raised to one second and a leading plus is accepted. Anything else that is not purely
// digits, and a number too large to hold, falls back to 60.
TEST(RescuePeriod, ReadsOnlyPlainDecimalSeconds) {
  const std::pair<const char*, int64_t> cases[] = {
      {"0", 1}, {"+30", 30}, {"30", 30}, {" 30", 60}, {"-5", 60}, {"30s", 60}, {"", 60}, {"+", 60},
      {"99999999999999999999999", 60},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(rescue_period_from(text).count(), seconds) << "'" << text << "'";
  EXPECT_EQ(rescue_period_from(nullptr).count(), 60);
}

// The id is written in hexadecimal and padded, so 255 gives fourteen zeros and ff, while the
// session marker carries its pid in decimal.
TEST_F(RescueFiles, NamesCarrySixteenHexDigits) {
  EXPECT_EQ(rescue_copy_path(255).filename(), "00000000000000ff.quillora");
  EXPECT_EQ(rescue_meta_path(255).filename(), "00000000000000ff.json");
  EXPECT_EQ(session_marker_path(123).filename(), "plantage-123");
  EXPECT_EQ(rescue_copy_path(255).parent_path(), settings_folder() / "secours");
}

TEST(RescueMeta, FormsThatReadAndFormsThatDoNot) {
  const Meta full{7, "Sans", std::string("/f/a.quillora"), 100, 42};
  EXPECT_EQ(meta_to_json(full),
            "{\n  \"id\": 7,\n  \"family\": \"Sans\",\n  \"path\": \"/f/a.quillora\",\n  \"saved\": 100,\n  \"pid\": 42\n}");
  EXPECT_EQ(meta_from_json(meta_to_json(full)).value(), full);
  struct Case {
    const char* text;
    std::optional<Meta> meta;
  };
  // An object may omit path and pid, the latter then reading as 0, and may hold unknown keys. The
  // array form is id, family, path, saved and an optional pid, so path can be null there but not
  // left out. Repeated keys, wrong types and trailing text are refused, as is 4294967296, one more
  // than 32 bits can hold.
  const Case cases[] = {
      {R"({"id":7,"family":"Sans","saved":100})", Meta{7, "Sans", std::nullopt, 100, 0}},
      {R"({"saved":100,"x":[1],"family":"Sans","id":7,"path":null,"pid":3})", Meta{7, "Sans", std::nullopt, 100, 3}},
      {R"([7,"Sans","/p",100])", Meta{7, "Sans", std::string("/p"), 100, 0}},
      {R"([7,"Sans",null,100,9])", Meta{7, "Sans", std::nullopt, 100, 9}},
      {R"([7,"Sans",100])", std::nullopt},
      {R"({"id":7,"family":"Sans"})", std::nullopt},
      {R"({"id":7,"id":8,"family":"Sans","saved":1})", std::nullopt},
      {R"({"id":"7","family":"Sans","saved":1})", std::nullopt},
      {R"({"id":7,"family":"Sans","saved":1} x)", std::nullopt},
      {R"({"id":7,"family":"Sans","saved":1,"pid":4294967296})", std::nullopt},
  };
  for (const auto& c : cases) {
    auto m = meta_from_json(c.text);
    EXPECT_EQ(bool(m), bool(c.meta)) << c.text;
    if (m && c.meta) { EXPECT_EQ(*m, *c.meta) << c.text; }
  }
}

TEST_F(RescueFiles, APathThatIsNotUnicodeIsWrittenLossily) {
  fs::create_directories(rescue_dir());
  // The byte E9 alone is not valid UTF-8, and JSON text cannot carry it. It comes back as U+FFFD,
  // the bytes EF BF BD, so the stored path no longer names the original file.
  ASSERT_TRUE(write_rescue_meta(5, "F", fs::path("/tmp/caf\xE9.quillora")));
  auto m = meta_from_json(read_file(rescue_meta_path(5)).value());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->path, std::string("/tmp/caf\xEF\xBF\xBD.quillora"));
  EXPECT_EQ(m->pid, current_process_id());
}

TEST_F(RescueFiles, TheScanOffersCopiesWhoseWriterIsGone) {
  const uint64_t now = now_s();
  // A writer that is gone: its lock file is there, nobody holds it.
  const uint32_t gone = 999'991, alive = 999'992;
  write_text(instance_lock_path(gone), "");
  leave_copy(1, gone, now);
  // A writer that runs: its lock is held, so even an old copy stays its own.
  write_text(instance_lock_path(alive), "");
  // flock belongs to the open file description, so a second open of the same file conflicts with
  // this one even inside one process. That lets the test play the running writer.
  const int held = ::open(instance_lock_path(alive).c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  leave_copy(2, alive, now - 5000);
  set_age(rescue_meta_path(2), 5000);
  // Without a pid, age decides: 170 s is not enough, 180 s is (the young one
  // kept ten seconds short, so a slow run does not age it past the line).
  leave_copy(3, 0, now - 170);
  set_age(rescue_meta_path(3), 170);
  leave_copy(4, 0, now - 180);
  set_age(rescue_meta_path(4), 180);
  // A description whose copy is missing goes.
  leave_copy(5, gone, now - 10, false);
  // A description written in the future is offered.
  leave_copy(6, alive, now + 10);
  // The file is dated an hour ahead. Its writer's lock is still held, yet the copy is offered, so
  // a future date outweighs a living writer.
  set_age(rescue_meta_path(6), -3600);
  // This process's own copies are never offered to itself.
  leave_copy(7, current_process_id(), now - 5000);
  set_age(rescue_meta_path(7), 5000);
  // Markers: nobody names 123 any more; the others do not parse.
  for (const char* name : {"plantage-123", "plantage-", "plantage-abc", "plantage-+"}) write_text(rescue_dir() / name, "1");
  // Descriptions 2 and 6 still name this pid, which sets its marker apart from that of 123.
  write_text(session_marker_path(alive), "1");

  // Newest saved time first: 6 at now + 10, 1 at now, 4 at now - 180. Copies 2, 3 and 7 are held
  // back and 5 has no copy to offer.
  EXPECT_EQ(offered_ids(), (std::vector<uint64_t>{6, 1, 4}));
  EXPECT_FALSE(fs::exists(rescue_meta_path(5)));
  EXPECT_FALSE(fs::exists(rescue_dir() / "plantage-123"));
  for (const char* name : {"plantage-", "plantage-abc", "plantage-+"}) EXPECT_TRUE(fs::exists(rescue_dir() / name)) << name;
  EXPECT_TRUE(fs::exists(session_marker_path(alive)));
  EXPECT_TRUE(fs::exists(rescue_copy_path(2)));
  // The lock of the gone writer was taken over and removed.
  EXPECT_FALSE(fs::exists(instance_lock_path(gone)));
  ::close(held);
  // Closing the descriptor released the lock, so copy 2 now counts as abandoned; saved at now -
  // 5000, it sorts last. Copy 7 still belongs to this process.
  EXPECT_EQ(offered_ids(), (std::vector<uint64_t>{6, 1, 4, 2}));
}

TEST(RescueLabels, AgesAndSavedPaths) {
  // Both sides of each change of unit, rounded down: 3599 s is 59 full minutes, and 172799 s is 47
  // full hours, one second short of two days.
  const std::pair<uint64_t, const char*> english[] = {{59, "just now"},   {60, "1 min ago"},  {3599, "59 min ago"},
                                                      {3600, "1 h ago"},  {172799, "47 h ago"}, {172800, "2 days ago"}};
  for (const auto& [age, text] : english) EXPECT_EQ(rescue_copy_age_at(1'000'000 - age, 1'000'000, Lang::En), text) << age;
  EXPECT_EQ(rescue_copy_age_at(1'000'000 - 120, 1'000'000, Lang::Fr), "il y a 2\xC2\xA0min");
  // The copy is dated after the current time; a plain unsigned subtraction would wrap round to a
  // huge age.
  EXPECT_EQ(rescue_copy_age_at(2'000'000, 1'000'000, Lang::Fr), "à l’instant");
  EXPECT_EQ(saved_label(Meta{}, Lang::Fr), "jamais enregistrée");
  EXPECT_EQ(saved_label(Meta{}, Lang::En), "never saved");
  EnvVar home("HOME", "/home/ann");
  Meta m;
  // An e followed by the combining accent U+0301 is shown as the single character U+00E9, and the
  // home folder is shortened to a tilde.
  m.path = "/home/ann/fonts/Cafe\xCC\x81.quillora";  // decomposed é
  EXPECT_EQ(saved_label(m, Lang::Fr), "~/fonts/Caf\xC3\xA9.quillora");
  // /home/annex begins with the same letters as /home/ann but is another folder, so the prefix
  // must end at a separator to be shortened.
  m.path = "/home/annex/a.quillora";
  EXPECT_EQ(saved_label(m, Lang::Fr), "/home/annex/a.quillora");
  // 74 characters in all, long enough for the label to be shortened with an ellipsis.
  m.path = "/srv/" + std::string(60, 'x') + ".quillora";
  EXPECT_EQ(saved_label(m, Lang::Fr).find("\xE2\x80\xA6") != std::string::npos, true);
}

class RescueApp : public AppFixture {
 protected:
  // The family is written straight into the font's data, which reports no change by itself, so
  // touch has to follow for the edit to be noticed.
  void edit_family(const std::string& family) {
    doc(s()).font->info.family = family;
    touch(s());
  }
  // Gives nothing both for an absent file and for one that cannot be read, so comparing with an
  // empty value covers either.
  std::optional<std::string> family_in(const fs::path& p) {
    auto f = open_project(p, Lang::Fr);
    if (!f) return std::nullopt;
    return f->info.family;
  }
};

TEST_F(RescueApp, ACopyIsWrittenOnTheThreadAndGoesWhenSaved) {
  edit_family("Premier");
  ASSERT_TRUE(rescue_copy_needed(s()));
  backup_tick(s());
  ASSERT_TRUE(s().rescue_write);
  // The copy is written on another thread; until this returns, the files and the generation
  // checked below may not be there yet.
  finish_pending_write(s());
  EXPECT_EQ(s().backed_up_generation, s().edit_generation);
  EXPECT_FALSE(rescue_copy_needed(s()));
  EXPECT_EQ(family_in(rescue_copy_path(doc(s()).id)), "Premier");
  auto meta = meta_from_json(read_file(rescue_meta_path(doc(s()).id)).value());
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->path, std::nullopt);
  // A save while the writer still runs: the writer finishes, then both files go.
  edit_family("Second");
  backup_tick(s());
  const uint64_t id = doc(s()).id;
  // Nothing here waits for the writer, so the save has to. Otherwise the thread could put the copy
  // back after the save had deleted it.
  ASSERT_TRUE(save_to(s(), settings_folder() / "Second.quillora"));
  EXPECT_FALSE(s().rescue_write);
  EXPECT_FALSE(fs::exists(rescue_copy_path(id)));
  EXPECT_FALSE(fs::exists(rescue_meta_path(id)));
}

TEST_F(RescueApp, ReopenAndDiscardAnswerTheOffers) {
  auto written = drawn_font(3, "Rescapée");
  ASSERT_TRUE(write_rescue_copy(0xabc, *written, std::nullopt, Lang::Fr));
  ASSERT_TRUE(write_rescue_copy(0xdef, *written, std::nullopt, Lang::Fr));
  write_text(rescue_dir() / "000000000000bad0.quillora", "not a project");
  write_text(rescue_meta_path(0xbad0), meta_to_json(Meta{0xbad0, "Bad", std::nullopt, 1, 0}));
  // The offers are entered by hand, without the scan, so their order is fixed. Each answer removes
  // its offer and index 0 then means the next: abc, def, bad0.
  for (uint64_t id : {0xabcull, 0xdefull, 0xbad0ull}) s().rescue_offers.push_back({Meta{id, "F", std::nullopt, 1, 1}, rescue_copy_path(id)});
  s().rescue_offers[2].copy = rescue_dir() / "000000000000bad0.quillora";

  reopen_rescue_offer(s(), 0);
  EXPECT_EQ(doc(s()).font->info.family, "Rescapée");
  // A reopened copy is unsaved work without a path. It keeps its id, so later backups go to the
  // same files, and its description now names this process.
  EXPECT_TRUE(doc(s()).modified);
  EXPECT_EQ(doc(s()).id, 0xabcu);
  EXPECT_EQ(doc(s()).path, std::nullopt);
  EXPECT_EQ(meta_from_json(read_file(rescue_meta_path(0xabc)).value())->pid, current_process_id());
  EXPECT_EQ(s().status_text, "Fonte récupérée\xC2\xA0: enregistrez-la (Fichier › Enregistrer sous…).");
  ASSERT_EQ(s().rescue_offers.size(), 2u);

  discard_rescue_offer(s(), 0);
  EXPECT_FALSE(fs::exists(rescue_copy_path(0xdef)));
  EXPECT_FALSE(fs::exists(rescue_meta_path(0xdef)));

  reopen_rescue_offer(s(), 0);
  EXPECT_EQ(s().status_text.rfind("Copie de secours illisible\xC2\xA0: ", 0), 0u) << s().status_text;
  EXPECT_TRUE(s().rescue_offers.empty());
  // The offer is withdrawn but its files stay on disk, so an unreadable copy is not destroyed by
  // trying to open it.
  EXPECT_TRUE(fs::exists(rescue_meta_path(0xbad0)));
}

// The reason a copy cannot be read comes in the interface language too.
TEST_F(RescueApp, AnUnreadableCopyIsReportedInTheInterfaceLanguage) {
  const fs::path copy = rescue_dir() / "000000000000bad1.quillora";
  write_text(copy, "not a project");
  write_text(rescue_meta_path(0xbad1), meta_to_json(Meta{0xbad1, "Bad", std::nullopt, 1, 0}));
  std::string english, french;
  english = open_project(copy, Lang::En).error();
  french = open_project(copy, Lang::Fr).error();
  // If both languages gave the same reason, the final comparison could not tell which one had been
  // used.
  ASSERT_NE(english, french);
  s().lang = Lang::En;
  s().rescue_offers.push_back({Meta{0xbad1, "F", std::nullopt, 1, 1}, copy});
  reopen_rescue_offer(s(), 0);
  EXPECT_EQ(s().status_text, "Unreadable backup copy: " + english);
}

TEST_F(RescueApp, SavesFailingAtEveryStepOfTheSafeWriteLoseNothing) {
  const SafeWriteFault faults[] = {SafeWriteFault::None, SafeWriteFault::Create, SafeWriteFault::Write,
                                   SafeWriteFault::Sync, SafeWriteFault::Rename};
  const fs::path target = settings_folder() / "Travail.quillora";
  std::optional<std::string> on_disk;  // the family the target holds
  std::optional<std::string> in_copy;  // the family the rescue copy holds
  // The backup's fault changes at each turn and the save's every five, so 25 turns cover all pairs
  // and 1000 turns repeat them 40 times. At i = 7 the backup fails in Write and the save in
  // Create: the copy still holds v5 and the target v4.
  for (int i = 0; i < 1000; ++i) {
    const std::string family = "v" + std::to_string(i);
    edit_family(family);
    set_safe_write_fault(faults[i % 5]);
    backup_active_document(s());
    // Cleared at once, so that the fault touches only the call under test and not the save that
    // follows.
    set_safe_write_fault(SafeWriteFault::None);
    // Only a backup without a fault replaces the copy; after a failed one, the earlier copy must
    // still be readable.
    if (i % 5 == 0) in_copy = family;
    ASSERT_EQ(family_in(rescue_copy_path(doc(s()).id)), in_copy) << i;
    set_safe_write_fault(faults[(i / 5) % 5]);
    const bool saved = save_to(s(), target);
    set_safe_write_fault(SafeWriteFault::None);
    ASSERT_EQ(saved, faults[(i / 5) % 5] == SafeWriteFault::None) << i;
    if (saved) {
      on_disk = family;
      in_copy.reset();
      ASSERT_FALSE(doc(s()).modified);
      ASSERT_FALSE(fs::exists(rescue_copy_path(doc(s()).id))) << i;
      ASSERT_FALSE(fs::exists(rescue_meta_path(doc(s()).id))) << i;
    } else {
      ASSERT_TRUE(doc(s()).modified);
      // A copy without its description would be lost to the start-up scan, so the two have to
      // survive together.
      if (in_copy) { ASSERT_TRUE(fs::exists(rescue_meta_path(doc(s()).id))) << i; }
    }
    // After a failed save, the target must still open with the family of the last successful one.
    ASSERT_EQ(family_in(target), on_disk) << i;
  }
}

TEST_F(RescueApp, ExitDeletesEveryCopyOfThisProcess) {
  edit_family("Un");
  backup_active_document(s());
  // Taken now because the next document becomes the active one; the deletion must also reach the
  // copy of a document that is no longer in front.
  const uint64_t first = doc(s()).id;
  install_document(s(), drawn_font(2, "Deux"), std::nullopt);
  edit_family("Deux bis");
  backup_active_document(s());
  ASSERT_TRUE(rescue_copy_exists(first));
  ASSERT_TRUE(rescue_copy_exists(doc(s()).id));
  delete_own_rescue_copies(s());
  EXPECT_FALSE(rescue_copy_exists(first));
  EXPECT_FALSE(rescue_copy_exists(doc(s()).id));
}

}  // namespace
}  // namespace quillora
