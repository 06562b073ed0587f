/*
 * Writes copies of modified documents to the rescue folder and offers them back once the instance
 * that wrote them is gone. On each frame rescue_frame_step checks whether a copy is due;
 * backup_tick hands a snapshot to a single writer thread, and finish_pending_write later collects
 * the answer and notes which edit generation is on disk. At the start an instance takes a lock
 * file named by its process id before it scans the folder, so other scans can tell its copies from
 * orphaned ones. The writer thread works on the job it was given and does not touch the
 * application state; the two sides meet only through the queue and the job's result, each under
 * its own mutex.
 */
#include "app/services/rescue.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <ctime>
#include <iostream>

#include <fmt/format.h>

#include "app/shell/text_fit.h"
#include "app/shell/app_state.h"
#include "app/shell/filter_preview.h"
#include "app/services/crash_reports.h"
#include "app/shell/documents.h"
#include "app/shell/font_facts.h"
#include "app/shell/lang_text.h"
#include "app/shell/rescue_hooks.h"
#include "app/shell/saving.h"
#include "app/shell/settings.h"
#include "base/lang_text.h"
#include "core/json/mapping.h"
#include "core/model/font.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "core/project/project_file.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace fs = std::filesystem;
namespace {

constexpr uint64_t kOfferAge = 180;  // seconds without a rewrite before a pid-less copy is offered
constexpr const char* kMarkerPrefix = "plantage-";

// A clock set before 1970 gives 0 and not a huge unsigned number.
uint64_t unix_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return s > 0 ? uint64_t(s) : 0;
}

// Padded to the full width of a 64-bit id, so 255 gives "00000000000000ff" and file names all have
// the same length.
std::string hex16(uint64_t id) { return fmt::format("{:016x}", id); }

bool env_set(const char* name) { return std::getenv(name) != nullptr; }

std::string path_text(const fs::path& p) { return lossy_text(p.string()); }

// An unsigned 32-bit decimal with an optional "+".
std::optional<uint32_t> parse_pid(std::string_view t) {
  // from_chars accepts no plus sign itself. "+12" gives 12; "12x" is refused because the end is
  // not reached, and 4294967296 because it overflows.
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint32_t v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}


// The lock this instance holds; -1 until taken.
int g_instance_lock = -1;

// The crash marker's path and this process's id, ready for the signal handler.
char g_marker_path[4096] = {0};

// Only calls allowed in a signal handler are made: no allocation, no lock, no formatting library.
// That is why the path is prepared beforehand and the digits are made by hand. With no path
// prepared the marker is skipped, but the signal is still raised again with its default action, so
// the process ends as it would have.
extern "C" void fatal_signal_handler(int sig) {
  if (g_marker_path[0]) {
    const int fd = ::open(g_marker_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      char digits[24];
      int n = 0;
      auto t = static_cast<unsigned long long>(::time(nullptr));
      char rev[24];
      do {
        // The digits come out last first, 1234 as "4321", and are reversed below. The loop tests
        // at its end, so a time of 0 still writes "0".
        rev[n++] = char('0' + t % 10);
        t /= 10;
      } while (t && n < 23);
      for (int i = 0; i < n; ++i) digits[i] = rev[n - 1 - i];
      (void)!::write(fd, digits, size_t(n));
      ::close(fd);
    }
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Writes the copy's files from the thread or the interface thread alike.
std::optional<std::string> copy_error(uint64_t id, const Font& font, const std::optional<fs::path>& path, Lang lang) {
  auto r = write_rescue_copy(id, font, path, lang);
  if (r) return std::nullopt;
  return r.error();
}

void report_copy_failure(Lang lang, const std::string& error) {
  std::cerr << tr(lang, "copie de secours impossible : ", "rescue copy impossible: ") << error << '\n';
}

bool capture_run(const AppState& s) { return s.screenshot_request.has_value() || s.recorder.has_value(); }

}  // namespace

// The order must match the arguments given to read_json_fields below: id, family, path, saved,
// pid.
constexpr JsonField kMetaFields[] = {{"id", JsonNeed::Required},
                                     {"family", JsonNeed::Required},
                                     {"path", JsonNeed::InArray},
                                     {"saved", JsonNeed::Required},
                                     {"pid", JsonNeed::Optional}};
constexpr JsonRecordSpec kMetaRecord{"struct Meta", kMetaFields};

bool read_json(JsonReader& r, Meta& m) { return read_json_fields(r, kMetaRecord, m.id, m.family, m.path, m.saved, m.pid); }

fs::path rescue_dir() {
  if (const char* d = std::getenv("QUILLORA_SECOURS_DIR")) return fs::path(d);
  return settings_dir() / "secours";
}

// The copy and its description differ only in their extension; the scan relies on that to go from
// one to the other.
fs::path rescue_copy_path(uint64_t id) { return rescue_dir() / (hex16(id) + ".quillora"); }
fs::path rescue_meta_path(uint64_t id) { return rescue_dir() / (hex16(id) + ".json"); }
fs::path session_marker_path(uint32_t pid) { return rescue_dir() / (kMarkerPrefix + std::to_string(pid)); }
fs::path instance_lock_path(uint32_t pid) { return rescue_dir() / ("instance-" + std::to_string(pid) + ".lock"); }

// Anything that is not a plain number falls back to 60 seconds: null, "", "-5", "30s", or digits
// too many for 64 bits. "+5" gives 5.
std::chrono::seconds rescue_period_from(const char* value) {
  constexpr std::chrono::seconds fallback{60};
  if (!value) return fallback;
  std::string_view t(value);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  // Checked beforehand because from_chars would stop at the first other character and read "30s"
  // as 30.
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return fallback;
  uint64_t v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc()) return fallback;
  // Periods beyond what the clock can add are as good as never.
  constexpr uint64_t kLongest = uint64_t(1) << 40;
  // The lower bound turns 0 into 1 second, since a period of zero would make a copy due on each
  // frame.
  return std::chrono::seconds(int64_t(std::clamp<uint64_t>(v, 1, kLongest)));
}

std::chrono::seconds rescue_period() { return rescue_period_from(std::getenv("QUILLORA_SECOURS_TICK")); }

std::string meta_to_json(const Meta& m) {
  JsonWriter w(JsonStyle::Indented);
  w.begin_object();
  w.field("id", m.id);
  w.field("family", m.family);
  w.key("path");
  // A null path records a document that was never saved, and saved_label shows it as such.
  if (m.path) w.string(*m.path);
  else w.null();
  w.field("saved", m.saved);
  w.field("pid", m.pid);
  w.end_object();
  return w.take();
}

Result<Meta> meta_from_json(std::string_view text) { return read_json_text<Meta>(text, Meta{}); }

Result<void> write_rescue_meta(uint64_t id, const std::string& family, const std::optional<fs::path>& path) {
  Meta m;
  m.id = id;
  m.family = family;
  // A path that is not valid UTF-8 is written lossily: the copy always has
  // its description, and the row still tells the user which file it was.
  if (path) m.path = path_text(*path);
  m.saved = unix_now();
  // Whoever writes the description becomes the copy's owner. reopen_rescue_offer uses this to take
  // over a copy left by another process.
  m.pid = current_process_id();
  auto w = write_file_safely(rescue_meta_path(id), meta_to_json(m));
  if (!w) return fail(w.error().description);
  return {};
}

// The project is written before its description. The scan starts from descriptions, so a first
// copy that fails halfway is not offered.
Result<void> write_rescue_copy(uint64_t id, const Font& font, const std::optional<fs::path>& path, Lang lang) {
  std::error_code ec;
  fs::create_directories(rescue_dir(), ec);
  if (ec) return fail(ec.message());
  auto saved = save_project(font, rescue_copy_path(id), lang);
  if (!saved) return fail(saved.error());
  return write_rescue_meta(id, font.info.family, path);
}

// Any error of stat counts as no copy, which makes rescue_copy_needed ask for a new one.
bool rescue_copy_exists(uint64_t id) {
  struct stat st {};
  return ::stat(rescue_copy_path(id).c_str(), &st) == 0;
}

// The copy goes first: should the process end between the two steps, the description left alone is
// removed by the next scan. Files that do not exist are no error.
void delete_rescue_copy(uint64_t id) {
  std::error_code ec;
  fs::remove(rescue_copy_path(id), ec);
  fs::remove(rescue_meta_path(id), ec);
}

void write_session_marker() {
  std::error_code ec;
  fs::create_directories(rescue_dir(), ec);
  (void)write_file_safely(session_marker_path(current_process_id()), std::to_string(unix_now()));
}

std::vector<std::string> list_rescue_copies() {
  std::vector<std::string> out;
  std::error_code ec;
  // An entry that cannot be read or parsed is skipped, so one damaged description does not hide
  // the others.
  for (fs::directory_iterator it(rescue_dir(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    auto text = read_file(it->path());
    if (!text) continue;
    auto m = meta_from_json(*text);
    if (!m) continue;
    // Four digits are a minimum, not a cut: 0x2a gives "002a", and a longer id is shown whole.
    out.push_back(fmt::format("{} ({:04x})", m->family, m->id));
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool hold_instance_lock() {
  // A second call keeps the lock already held and opens nothing.
  if (g_instance_lock >= 0) return true;
  std::error_code ec;
  fs::create_directories(rescue_dir(), ec);
  const fs::path p = instance_lock_path(current_process_id());
  // A scan of another instance may remove a stale file of the same name
  // between our open and our lock: the lock counts only on the file that
  // still stands at the path.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Closed on exec because the lock belongs to the open file: a child that inherited it would
    // keep this instance looking alive after its end.
    const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX) != 0) {
      ::close(fd);
      return false;
    }
    struct stat held {}, named {};
    // Both inode and device must agree. If the path now names another file or none, the lock just
    // taken protects nothing, and the loop opens the path again.
    if (::fstat(fd, &held) == 0 && ::stat(p.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      g_instance_lock = fd;
      return true;
    }
    ::close(fd);
  }
  return false;
}

// The name is removed while the lock is still held, so that another instance finds either a locked
// file or no file.
void release_instance_lock() {
  if (g_instance_lock < 0) return;
  ::unlink(instance_lock_path(current_process_id()).c_str());
  ::close(g_instance_lock);
  g_instance_lock = -1;
}

// Asks the lock and not the process table, so an unrelated program that was later given the same
// id does not pass for the writer. The system drops the lock when its process dies, however it
// dies.
bool instance_alive(uint32_t pid) {
  const fs::path p = instance_lock_path(pid);
  // Opened without creating: asking about an instance must not leave a lock file for it.
  const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before the close, which may change errno. Another locking error does not count as
    // alive.
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held;
  }
  // Its owner is gone: the file goes while we hold it.
  ::unlink(p.c_str());
  ::close(fd);
  return false;
}

std::vector<RescueEntry> find_orphan_rescue_copies() {
  std::vector<RescueEntry> out;
  const fs::path dir = rescue_dir();
  std::vector<fs::path> entries;
  std::error_code ec;
  // The paths are collected first because the loops below, and instance_alive, delete files from
  // this very folder.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  if (ec && entries.empty()) return out;
  const uint32_t self = current_process_id();
  const uint64_t now = unix_now();
  std::vector<uint32_t> seen;
  for (const fs::path& p : entries) {
    if (p.extension() != ".json") continue;
    auto text = read_file(p);
    if (!text) continue;
    auto m = meta_from_json(*text);
    if (!m) continue;
    // Noted for each readable description, offered or not, so that the markers of those processes
    // are kept below.
    seen.push_back(m->pid);
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) continue;
    // A date before 1970 is raised to 0 before it becomes unsigned.
    const auto mtime = uint64_t(std::max<time_t>(st.st_mtim.tv_sec, 0));
    bool candidate = false;
    // Tested first so that the subtraction below cannot wrap around. A copy without a process id
    // written at 820 is offered at 1000, when its age reaches 180, but not at 999.
    if (mtime > now) candidate = true;
    else if (m->pid == 0) candidate = now - mtime >= kOfferAge;
    // A writer that still runs keeps its copies, however old; one that is
    // gone (killed, crashed) is offered at once.
    else if (m->pid != self) candidate = !instance_alive(m->pid);
    if (!candidate) continue;
    fs::path copy = p;
    copy.replace_extension(".quillora");
    struct stat cs {};
    // A description whose copy is gone has nothing to offer and is deleted.
    if (::stat(copy.c_str(), &cs) == 0) out.push_back({std::move(*m), copy});
    else fs::remove(p, ec);
  }
  for (const fs::path& p : entries) {
    const std::string name = lossy_text(p.filename().string());
    if (name.rfind(kMarkerPrefix, 0) != 0) continue;
    const auto pid = parse_pid(std::string_view(name).substr(std::strlen(kMarkerPrefix)));
    // This instance's marker stays, as do names whose ending is not a number. Removing a marker
    // does not prevent a later one, since the signal handler creates the file itself.
    if (!pid || *pid == self || std::find(seen.begin(), seen.end(), *pid) != seen.end()) continue;
    fs::remove(p, ec);
  }
  // Newest first; copies of the same second keep the order in which the folder gave them.
  std::stable_sort(out.begin(), out.end(), [](const RescueEntry& a, const RescueEntry& b) { return a.meta.saved > b.meta.saved; });
  return out;
}

// A save time later than now counts as age 0. The units round down: 3599 seconds are 59 min and
// 172799 are 47 h. Days begin at 172800, which is 2, so the plural is right throughout.
std::string rescue_copy_age_at(uint64_t saved, uint64_t now, Lang lang) {
  const uint64_t age = now > saved ? now - saved : 0;
  const char* nbsp = "\xC2\xA0";
  if (age < 60) return tr(lang, "à l’instant", "just now");
  if (age < 3600) return tr(lang, fmt::format("il y a {}{}min", age / 60, nbsp), fmt::format("{} min ago", age / 60));
  if (age < 172800) return tr(lang, fmt::format("il y a {}{}h", age / 3600, nbsp), fmt::format("{} h ago", age / 3600));
  return tr(lang, fmt::format("il y a {}{}jours", age / 86400, nbsp), fmt::format("{} days ago", age / 86400));
}

std::string rescue_copy_age(uint64_t saved, Lang lang) { return rescue_copy_age_at(saved, unix_now(), lang); }

std::string saved_label(const Meta& m, Lang lang) {
  if (!m.path) return tr(lang, "jamais enregistrée", "never saved");
  std::string text = *m.path;
  std::string home = path_text(user_profile_dir());
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // The slash after the home folder must be there: with "/home/a", the path "/home/a/x" becomes
  // "~/x" while "/home/ab/x" stays whole. A home of "/" is not abbreviated.
  if (!home.empty() && home != "/" && text.size() > home.size() && text.compare(0, home.size(), home) == 0 &&
      text[home.size()] == '/')
    text = "~" + text.substr(home.size());
  return ui::shorten_middle(unicode::to_nfc(text), 44);
}

// Does ahead of time what the handler may not do: creates the folder and builds the marker's path.
// The path is complete before the first handler is installed.
void install_fatal_signal_marker() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::error_code ec;
  fs::create_directories(rescue_dir(), ec);
  const std::string p = session_marker_path(current_process_id()).string();
  // A path that does not fit would be cut to another name, so no handler is installed in that
  // case.
  if (p.size() >= sizeof g_marker_path) return;
  std::memcpy(g_marker_path, p.c_str(), p.size() + 1);
  struct sigaction sa {};
  sa.sa_handler = fatal_signal_handler;
  sigemptyset(&sa.sa_mask);
  // The default action is restored as the handler is entered, so a second fault of the same kind
  // inside it ends the process and does not loop.
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    // A handler already in place (a sanitizer's) is left alone.
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_DFL) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

// ---- The application side.

bool rescue_copy_needed(const AppState& s) {
  if (!doc(s).modified || !doc(s).font) return false;
  // Screenshot and recording runs leave the user's rescue folder alone unless another one is named
  // for them.
  if (capture_run(s) && !env_set("QUILLORA_SECOURS_DIR")) return false;
  // The disk is asked only when the generations agree, to notice a copy that was deleted
  // meanwhile.
  return s.edit_generation != s.backed_up_generation || !rescue_copy_exists(doc(s).id);
}

// Writes on the calling thread. The filter preview is taken back first so that the copy holds the
// font without it, and the pending write is finished before the test because it may update the
// backed-up generation and would otherwise write the same files at the same time.
void backup_active_document(AppState& s) {
  revert_filter_preview(s);
  finish_pending_write(s);
  if (!rescue_copy_needed(s)) return;
  if (auto error = copy_error(doc(s).id, *doc(s).font, doc(s).path, s.lang)) {
    // The backed-up generation is left as it was, so the copy remains due and is tried again.
    report_copy_failure(s.lang, *error);
    return;
  }
  s.backed_up_generation = s.edit_generation;
  s.last_backup_tick = Clock::now();
}

namespace {

// The writer thread: started once, it writes the copies handed to it one at
// a time. Its state is never destroyed, so that it may wait at exit.
struct RescueJob {
  uint64_t id = 0;
  std::shared_ptr<const Font> font;
  std::optional<fs::path> path;
  std::shared_ptr<RescueJobState> state;
  Lang lang = Lang::Fr;  // of the failure's message
};

// Once failed is set it stays set: no second thread is tried, and later copies are written on the
// interface thread by backup_tick.
struct RescueWriter {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<RescueJob> jobs;
  bool started = false, failed = false;
  bool busy = false;  // a job is being written
  std::condition_variable idle;
};

RescueWriter& rescue_writer() {
  static RescueWriter* w = new RescueWriter;
  return *w;
}

void wait_for_writer_at_exit();

void writer_loop(RescueWriter& w) {
  bool waited_at_exit = false;
  for (;;) {
    RescueJob job;
    {
      std::unique_lock lock(w.mutex);
      w.wake.wait(lock, [&] { return !w.jobs.empty(); });
      job = std::move(w.jobs.front());
      w.jobs.pop_front();
      // Raised under the lock that took the job out, so that the wait at exit cannot see an empty
      // queue and an idle writer while a job is in hand.
      w.busy = true;
    }
    std::optional<std::string> error;
    bool crashed = false;
    // An exception leaving the thread would end the whole program; here it becomes a failed copy,
    // and the thread goes on to the next job.
    try {
      error = copy_error(job.id, *job.font, job.path, job.lang);
    } catch (...) {
      report_internal_error(internal_error_info(std::current_exception()));
      crashed = true;
    }
    {
      // The outcome is complete before done is raised, and both happen under the mutex, so
      // finish_pending_write can neither read half a result nor miss the wake-up.
      std::lock_guard lock(job.state->mutex);
      job.state->error = std::move(error);
      job.state->crashed = crashed;
      job.state->done = true;
    }
    job.state->ended.notify_all();
    {
      std::lock_guard lock(w.mutex);
      w.busy = false;
    }
    w.idle.notify_all();
    // Registered once the first copy is written, so that it runs before the
    // static objects that writing created are destroyed.
    if (!waited_at_exit) {
      waited_at_exit = true;
      std::atexit(wait_for_writer_at_exit);
    }
  }
}

// At exit the writer finishes the copy in hand (within ten seconds) before
// the process tears down what writing uses.
void wait_for_writer_at_exit() {
  RescueWriter& w = rescue_writer();
  std::unique_lock lock(w.mutex);
  w.idle.wait_for(lock, std::chrono::seconds(10), [&] { return !w.busy && w.jobs.empty(); });
}

// Hands the job to the writer; false when its thread cannot be started.
bool hand_to_writer(RescueJob job) {
  RescueWriter& w = rescue_writer();
  std::lock_guard lock(w.mutex);
  if (w.failed) return false;
  if (!w.started) {
    // Started with the lock held: the new thread waits for the mutex and then finds the job
    // already queued.
    auto t = Thread::spawn("secours", 0, [&w] { writer_loop(w); });
    if (!t) {
      w.failed = true;
      return false;
    }
    // Nobody joins this thread; the wait registered at exit takes the place of a join.
    t->detach();
    w.started = true;
  }
  w.jobs.push_back(std::move(job));
  w.wake.notify_one();
  return true;
}

}  // namespace

void backup_tick(AppState& s) {
  if (s.rescue_write) {
    // A slow write makes this tick pass without a new copy, so ticks do not pile up jobs.
    if (!s.rescue_write->job->done.load()) return;
    finish_pending_write(s);
  }
  if (!rescue_copy_needed(s)) return;
  // The writer gets its own copy: glyphs are shared until edited, so this
  // costs the interface thread pointer copies only.
  auto state = std::make_shared<RescueJobState>();
  if (!hand_to_writer(RescueJob{doc(s).id, font_without_filter_preview(s), doc(s).path, state, s.lang})) {
    // Without a writer thread the copy is made here, slower for the interface but not lost.
    backup_active_document(s);
    return;
  }
  // Keeps the generation handed over, not the one reached when the write ends. If 7 is handed over
  // and edits go on to 9, finishing records 7, and 9 is still due.
  s.rescue_write = PendingRescueWrite{doc(s).id, s.edit_generation, std::move(state)};
  s.last_backup_tick = Clock::now();
}

// Waits for the writer when it has not finished, and returns at once when nothing is pending. The
// pending entry is cleared before the outcome is looked at, so a failure does not block the next
// copy.
void finish_pending_write(AppState& s) {
  if (!s.rescue_write) return;
  PendingRescueWrite w = std::move(*s.rescue_write);
  s.rescue_write.reset();
  std::optional<std::string> failure;
  {
    std::unique_lock lock(w.job->mutex);
    w.job->ended.wait(lock, [&] { return w.job->done.load(); });
    failure = w.job->crashed ? std::optional<std::string>(
                                   tr(s.lang, "erreur interne pendant la copie", "internal error during the copy"))
                             : w.job->error;
  }
  if (failure) {
    report_copy_failure(s.lang, *failure);
    return;
  }
  // The counter speaks for the active document, so a copy of another one, finished after a switch,
  // must not mark this one as backed up.
  if (w.id == doc(s).id) s.backed_up_generation = w.generation;
}

void rescue_frame_step(AppState& s, GuiContext& ctx) {
  // Done is tested first, so the frame collects a finished copy without waiting.
  if (s.rescue_write && s.rescue_write->job->done.load()) finish_pending_write(s);
  const auto period = rescue_period();
  const auto now = Clock::now();
  const auto elapsed = now >= s.last_backup_tick ? now - s.last_backup_tick : Clock::duration::zero();
  // The extra 0.05 second puts the requested frame just past the due time: with a period of 60 and
  // 48 elapsed, it is asked for in 12.05 seconds.
  if (elapsed < period) {
    // A change that no copy holds yet gets its frame at the due time, even
    // when the window is left idle.
    if (!s.rescue_write && rescue_copy_needed(s))
      ctx.request_repaint_after(std::chrono::duration<double>(period - elapsed).count() + 0.05);
    return;
  }
  // Set before the attempt, so that a failing copy is tried again after a full period and not on
  // each frame.
  s.last_backup_tick = now;
  backup_tick(s);
  const std::optional<uint64_t> writing = s.rescue_write ? std::optional(s.rescue_write->id) : std::nullopt;
  for (const auto& d : s.documents) {
    // The descriptions of the other open documents are rewritten to renew their date and owner
    // even when the copy has not changed. The one being written is left out because the writer
    // thread will write that same file.
    if (!d.font || writing == d.id || !rescue_copy_exists(d.id)) continue;
    (void)write_rescue_meta(d.id, d.font->info.family, d.path);
  }
  if (s.rescue_write) ctx.request_repaint_after(0.2);
}

// The pending write must end first, or the writer would put back a copy just deleted. The lock is
// given up last, when no copy is left for another instance to find.
void delete_own_rescue_copies(AppState& s) {
  finish_pending_write(s);
  for (const auto& d : s.documents) delete_rescue_copy(d.id);
  release_instance_lock();
}

void reopen_rescue_offer(AppState& s, size_t index) {
  if (index >= s.rescue_offers.size()) return;
  RescueEntry e = std::move(s.rescue_offers[index]);
  // Taken off the list before the file is opened: a copy that cannot be read is not offered again
  // in this session, but its files stay on disk.
  s.rescue_offers.erase(s.rescue_offers.begin() + std::ptrdiff_t(index));
  auto font = open_project(e.copy, s.lang);
  if (!font) {
    show_error(s, std::string(tr(s.lang, "Copie de secours illisible", "Unreadable backup copy")) +
                      name_separator(s.lang) + " " + font.error());
    return;
  }
  std::optional<fs::path> path;
  if (e.meta.path) path = fs::path(*e.meta.path);
  install_document(s, std::make_shared<Font>(std::move(*font)), path);
  // The recovered content exists only in the rescue copy, so the document must count as unsaved.
  doc(s).modified = true;
  // Taking back the old id makes later copies replace the recovered one, and lets a deletion find
  // its files.
  doc(s).id = e.meta.id;
  // The copy on disk already holds this content, so none is due until the next edit.
  s.backed_up_generation = s.edit_generation;
  (void)write_rescue_meta(doc(s).id, doc(s).font->info.family, doc(s).path);
  s.status_text = tr(s.lang, "Fonte récupérée\xC2\xA0: enregistrez-la (Fichier › Enregistrer sous…).",
                     "Font recovered: save it (File › Save As…).");
}

void discard_rescue_offer(AppState& s, size_t index) {
  if (index >= s.rescue_offers.size()) return;
  // Read before the erase, which destroys the entry.
  const uint64_t id = s.rescue_offers[index].meta.id;
  s.rescue_offers.erase(s.rescue_offers.begin() + std::ptrdiff_t(index));
  finish_pending_write(s);
  delete_rescue_copy(id);
}

// Only the list is emptied; the files stay and can be found by a later scan.
void postpone_rescue_offers(AppState& s) { s.rescue_offers.clear(); }

void start_rescue_service(AppState& s, bool scripted_capture, bool scenario) {
  rescue_hooks().before_leave = [](AppState& state) {
    // With the earlier write collected, the tick that follows is free to hand over the latest
    // edits.
    finish_pending_write(state);
    backup_tick(state);
  };
  rescue_hooks().drop_copy = [](AppState& state) {
    finish_pending_write(state);
    delete_rescue_copy(doc(state).id);
  };
  chain_crash_hook();
  install_fatal_signal_marker();
  // Taken before the scan and before any copy is written, so that another instance does not
  // mistake this one's copies for orphans.
  hold_instance_lock();
  if (!(scripted_capture || scenario) || env_set("QUILLORA_SECOURS_DIR")) s.rescue_offers = find_orphan_rescue_copies();
}

void recover_after_internal_error(AppState& s, const std::string& message) {
  (void)message;  // already recorded by the crash hook
  // Forgets which generation was last copied, so that the state after the error is written even if
  // a copy was thought current.
  s.backed_up_generation = 0;
  backup_active_document(s);
  s.crash_notice |= 1;
  CrashSummary summary;
  if (doc(s).font) {
    summary.family = doc(s).font->info.family;
    summary.glyph_count = doc(s).font->glyphs.size();
  }
  if (doc(s).path && doc(s).path->has_filename()) summary.file_name = lossy_text(doc(s).path->filename().string());
  // Listed after the backup above, so that the report includes the copy just written.
  summary.rescue_copies = list_rescue_copies();
  if (auto report = write_crash_report(summary))
    std::cerr << tr(s.lang, "rapport de plantage : ", "crash report: ") << report->string() << '\n';
}

}  // namespace quillora
