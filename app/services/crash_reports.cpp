/*
 * Carries an internal error from the place that caught it to a report the user can mail.
 * internal_error_info describes the exception and report_internal_error runs the current hook;
 * after chain_crash_hook, that hook also records the error text. write_crash_report later takes
 * the text, writes it with the last action and the font's summary, and remembers the file's path.
 * The listing, label and mail functions read those files back. The hook, the last error and the
 * last report are process-wide, each behind its own mutex.
 */
#include "app/services/crash_reports.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <mutex>

#include <fmt/format.h>

#include "app/services/build_settings.h"
#include "app/shell/entry.h"
#include "app/services/rescue.h"
#include "base/lang_text.h"
#include "core/outline/boolean.h"
#include "platform/files.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace fs = std::filesystem;
namespace {

constexpr size_t kReportsKept = 20;

struct HookState {
  std::mutex mutex;
  CrashHook hook;
  bool chained = false;
};

// A static inside a function is built at its first use, under the language's own lock, so an error
// raised during static initialization already finds it ready.
HookState& hooks() {
  static HookState s;
  return s;
}

void default_hook(const InternalErrorInfo& info) {
  std::cerr << tr(info.lang, "erreur interne : ", "internal error: ") << info.message;
  if (!info.file.empty()) std::cerr << " (" << crash_location_text(info.file, info.line) << ")";
  std::cerr << '\n';
}

// The two process-wide items, each behind its own lock.
template <class T>
struct Guarded {
  std::mutex mutex;
  T value;
};

// Item only tells the instances apart: two items of the same type T would otherwise share one
// static, and so one value and one lock.
template <class T, int Item>
Guarded<T>& item() {
  static Guarded<T> g;
  return g;
}
Guarded<std::optional<std::string>>& last_error() { return item<std::optional<std::string>, 1>(); }
Guarded<std::optional<fs::path>>& last_report() { return item<std::optional<fs::path>, 2>(); }

void crash_reporter_entry(const InternalErrorInfo& info, const CrashHook& previous) {
  // Leaves before recording, so an error inside a guarded boolean operation can't replace the text
  // of a real one waiting for its report.
  if (geom::inside_boolean()) return;
  std::string text = info.message;
  if (!info.file.empty()) text += " (" + crash_location_text(info.file, info.line) + ")";
  {
    // The lock ends with this block, before the previous hook runs. That hook may therefore call
    // take_last_error; with the lock still held it would wait forever. A newer error replaces an
    // older one not yet taken.
    std::lock_guard lock(last_error().mutex);
    last_error().value = std::move(text);
  }
  if (previous) previous(info);
}

// The pieces between the separators, empty ones included.
std::vector<std::string> split_at(std::string_view text, std::string_view sep) {
  // Keeping the empty pieces lets a caller rebuild the text exactly: "a  b" cut at spaces gives
  // "a", "" and "b". The separator must not be empty, or the loop would never advance.
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t e = text.find(sep, start);
    out.emplace_back(text.substr(start, e == std::string_view::npos ? std::string_view::npos : e - start));
    if (e == std::string_view::npos) break;
    start = e + sep.size();
  }
  return out;
}

// A lone "/" or "~" is an ordinary word, as is "C:" without a separator after it.
bool starts_path(std::string_view p) {
  if (p.size() > 1 && (p[0] == '/' || p[0] == '~')) return true;
  return p.size() > 2 && p[1] == ':' && (p[2] == '/' || p[2] == '\\');
}

bool has_separator(std::string_view p) { return p.find_first_of("/\\") != std::string_view::npos; }

// Text that ends in a separator gives an empty string: "/home/fonts/" leaves nothing.
std::string after_last_separator(std::string_view p) {
  const size_t i = p.find_last_of("/\\");
  return std::string(i == std::string_view::npos ? p : p.substr(i + 1));
}

// A file that can't be read counts as an empty one, so listings and mails go on without it.
std::string text_or_empty(const fs::path& path) {
  auto r = read_file(path);
  return r ? std::move(*r) : std::string();
}

std::string two_digits(unsigned v) { return fmt::format("{:02}", v); }

// "2026-12-14_031914" of the time, in UTC.
std::string report_stamp(std::time_t t) {
  // gmtime_r fills this local structure, not a buffer shared between threads. Months count from 0
  // and years from 1900. The zero-padded fields, largest unit first, make sorting by name the same
  // as sorting by time.
  std::tm tm{};
  gmtime_r(&t, &tm);
  return fmt::format("{:04}-{}-{}_{}{}{}", tm.tm_year + 1900, two_digits(unsigned(tm.tm_mon + 1)),
                     two_digits(unsigned(tm.tm_mday)), two_digits(unsigned(tm.tm_hour)), two_digits(unsigned(tm.tm_min)),
                     two_digits(unsigned(tm.tm_sec)));
}

// Works on bytes: a space becomes %20, a line break %0A and "&" %26. An "&" left as it is would
// end the body field of the link early.
std::string percent_encode_mail(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~')
      out += char(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

}  // namespace

InternalErrorInfo internal_error_info(const std::exception_ptr& error) {
  // Rethrowing is the way to learn the type behind an exception_ptr. InternalError must be caught
  // first, since it is a std::exception too and would lose its place. A null pointer can't be
  // rethrown; like an exception of a foreign type, it gets the fixed message.
  try {
    if (error) std::rethrow_exception(error);
  } catch (const InternalError& e) {
    return {e.what(), e.file(), e.line()};
  } catch (const std::exception& e) {
    return {e.what(), {}, 0};
  } catch (...) {
  }
  return {"panique sans message", {}, 0};
}

void report_internal_error(const InternalErrorInfo& info) {
  CrashHook hook;
  {
    std::lock_guard lock(hooks().mutex);
    // The hook is copied under the lock and run after it, so a hook that itself replaces or chains
    // hooks doesn't block on this mutex.
    hook = hooks().hook;
  }
  // The default repeats the boolean test because it may run with no crash reporter in front. A
  // hook installed by exchange_crash_hook and not chained gets no such test.
  if (hook) hook(info);
  else if (!geom::inside_boolean()) default_hook(info);
}

void chain_crash_hook() {
  std::lock_guard lock(hooks().mutex);
  if (hooks().chained) return;
  hooks().chained = true;
  // Without a hook in place the default becomes the previous one, so errors are still printed once
  // the reporter is in front.
  CrashHook previous = hooks().hook ? std::move(hooks().hook) : CrashHook(default_hook);
  hooks().hook = [previous](const InternalErrorInfo& info) { crash_reporter_entry(info, previous); };
}

CrashHook exchange_crash_hook(CrashHook hook) {
  std::lock_guard lock(hooks().mutex);
  // The new hook has no reporter in front of it, so the flag is cleared; otherwise
  // chain_crash_hook would return without doing anything.
  hooks().chained = false;
  return std::exchange(hooks().hook, std::move(hook));
}

std::string crash_location_text(std::string_view file, uint32_t line) {
  std::string path(file);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!path.empty() && (path[0] == '/' || (path.size() > 1 && path[1] == ':'))) {
    const std::vector<std::string> parts = split_at(path, "/");
    // Without a "src" folder the last two parts stay: "/build/app/rescue.cpp" gives
    // "app/rescue.cpp". With one, the text starts at the folder that holds it:
    // "/home/lib/src/io/file.cpp" gives "lib/src/io/file.cpp". The search runs from the end, so
    // the "src" nearest the file wins, and stops at index 1, so i - 1 stays valid.
    size_t from = parts.size() >= 2 ? parts.size() - 2 : 0;
    for (size_t i = parts.size(); i-- > 1;)
      if (parts[i] == "src") {
        from = i - 1;
        break;
      }
    path.clear();
    for (size_t i = from; i < parts.size(); ++i) path += (i > from ? "/" : "") + parts[i];
  } else {
    // The build names its sources from its own folder ("../app/x.cpp").
    while (path.rfind("../", 0) == 0 || path.rfind("./", 0) == 0) path.erase(0, path.find('/') + 1);
  }
  return path + ":" + std::to_string(line);
}

std::optional<std::string> take_last_error() {
  std::lock_guard lock(last_error().mutex);
  // Taking empties the slot, so one error is never told in two reports.
  return std::exchange(last_error().value, std::nullopt);
}

// "open /home/me/My Fonts/a.ttf now" gives "open", "a.ttf", "now": the second piece starts the
// path, "Fonts/a.ttf" extends it because it holds a separator, and "now" stays a word.
std::vector<std::string> strip_path_tokens(std::string_view text) {
  const auto pieces = split_at(text, " ");
  std::vector<std::string> out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!starts_path(pieces[i])) {
      out.push_back(pieces[i]);
      continue;
    }
    // The path runs on over the following pieces up to the last one that
    // holds a separator, before any piece that starts a path of its own.
    size_t end = i;
    for (size_t j = i + 1; j < pieces.size() && !starts_path(pieces[j]); ++j)
      if (has_separator(pieces[j])) end = j;
    std::string span = pieces[i];
    for (size_t j = i + 1; j <= end; ++j) span += " " + pieces[j];
    out.push_back(after_last_separator(span));
    // Goes on after the path's last piece, so its inner pieces aren't listed a second time.
    i = end;
  }
  return out;
}

std::string crash_report_text(const std::string& stamp, const std::string& error, const std::string& action,
                              const CrashSummary& s) {
  std::string copies;
  for (const auto& c : s.rescue_copies) copies += (copies.empty() ? "" : ", ") + c;
  std::string r;
  r += fmt::format("{} (site)\n", kVersionLine);
  r += "Système : linux x86_64\n";
  r += "Date : " + stamp + " UTC\n";
  // crash_report_entry looks for this label letter for letter; the two must change together.
  r += "Erreur : " + error + "\n";
  r += "Dernière action : " + action + "\n";
  r += fmt::format("Fonte : {} · {} glyphes · {}\n", s.family, s.glyph_count, s.file_name.value_or("jamais enregistrée"));
  r += "Copies de secours : " + (copies.empty() ? std::string("aucune") : copies) + "\n";
  return r;
}

fs::path crash_reports_dir() {
  const fs::path rescue = rescue_dir();
  const fs::path parent = rescue.parent_path();
  // The reports go beside the rescue folder, or inside it when its path has no parent.
  return (parent.empty() ? rescue : parent) / "plantages";
}

Result<fs::path> write_crash_report(const CrashSummary& summary) {
  // Comes before anything that can fail, so the marker is attempted even when the report can't be
  // written.
  write_session_marker();
  const std::string error = take_last_error().value_or("erreur interne (message non relevé)");
  const std::string action = last_action_text();
  std::string action_line;
  if (action.empty()) {
    action_line = "(aucune)";
  } else {
    // The report may be mailed, so the paths in the action are cut to their last component.
    // Joining the pieces with single spaces keeps the rest of the wording as it was.
    const auto pieces = strip_path_tokens(action);
    for (size_t i = 0; i < pieces.size(); ++i) action_line += (i ? " " : "") + pieces[i];
  }
  // std::time gives -1 on failure; the stamp then reads 1970-01-01_000000.
  const auto t = std::max<std::time_t>(std::time(nullptr), 0);
  const std::string stamp = report_stamp(t);
  const fs::path dir = crash_reports_dir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(ec.message());
  // A second report in the same second keeps the first: it takes a suffix
  // that sorts after it.
  fs::path path = dir / (stamp + ".txt");
  for (int n = 2; fs::exists(path, ec) && n < 1000; ++n) path = dir / fmt::format("{}_{}.txt", stamp, n);
  if (auto w = write_file_safely(path, crash_report_text(stamp, error, action_line, summary)); !w)
    return fail(w.error().description);
  auto names = list_crash_reports(dir);
  // Names come oldest first and the list itself doesn't shrink: of 23, the entries 0, 1 and 2 go,
  // and at i = 3 the remaining 20 end the loop. A file that can't be removed is passed over.
  for (size_t i = 0; names.size() - i > kReportsKept; ++i) fs::remove(dir / names[i], ec);
  {
    std::lock_guard lock(last_report().mutex);
    // Set after the write has succeeded, so a failed report leaves the earlier path in place.
    last_report().value = path;
  }
  return path;
}

std::vector<std::string> list_crash_reports(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // The error code replaces exceptions: a missing folder gives an empty list, and an error on the
  // way ends the scan with the names found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 && unicode::is_valid_utf8(name))
      out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

CrashReportEntry crash_report_entry(const fs::path& folder, const std::string& name) {
  CrashReportEntry e;
  e.path = folder / name;
  const std::string stem = name.size() >= 4 ? name.substr(0, name.size() - 4) : name;
  const size_t u = stem.find('_');
  // "2026-12-14_031914" becomes "2026-12-14 03:19". Seconds and a "_2" suffix are dropped, so
  // reports of the same minute share a label. A name without "_", or with fewer than four
  // characters after it, is shown whole.
  e.label = u != std::string::npos && stem.size() - u - 1 >= 4
                ? stem.substr(0, u) + " " + stem.substr(u + 1, 2) + ":" + stem.substr(u + 3, 2)
                : stem;
  std::string text = text_or_empty(e.path);
  const std::string prefix = "Erreur : ";
  std::optional<std::string> first;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = text.find('\n', i);
    std::string line = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Kept as the summary for a text file without an error line.
    if (!first) first = line;
    if (line.rfind(prefix, 0) == 0) {
      e.summary = line.substr(prefix.size());
      return e;
    }
    if (end == std::string::npos) break;
    i = end + 1;
  }
  e.summary = first.value_or(std::string());
  return e;
}

std::vector<CrashReportEntry> crash_report_entries() {
  const fs::path dir = crash_reports_dir();
  std::vector<CrashReportEntry> out;
  for (const auto& name : list_crash_reports(dir)) out.push_back(crash_report_entry(dir, name));
  std::reverse(out.begin(), out.end());
  return out;
}

std::optional<fs::path> latest_crash_report() {
  {
    std::lock_guard lock(last_report().mutex);
    // The path is given without a look at the disk, so code that deletes the reports must also
    // call forget_latest_crash_report.
    if (last_report().value) return last_report().value;
  }
  const auto entries = crash_report_entries();
  if (entries.empty()) return std::nullopt;
  return entries.front().path;
}

void forget_latest_crash_report() {
  std::lock_guard lock(last_report().mutex);
  last_report().value.reset();
}

std::string crash_report_mail_link(const fs::path& report, Lang lang) {
  // An unreadable report leaves a mail with the greeting alone.
  const std::string text = text_or_empty(report);
  const std::string subject = "Quillora 1.3.0 : rapport de plantage";
  const std::string greeting =
      tr(lang,
         "Bonjour,\n\nQuillora a rattrapé une erreur interne. Ce que je faisais :\n\n(décrivez le geste ici)\n\n"
         "\xE2\x80\x94 Rapport \xE2\x80\x94\n",
         "Hello,\n\nQuillora caught an internal error. What I was doing:\n\n(describe it here)\n\n"
         "\xE2\x80\x94 Report \xE2\x80\x94\n");
  return std::string("mailto:") + kSupportAddress + "?subject=" + percent_encode_mail(subject) +
         "&body=" + percent_encode_mail(greeting + text);
}

}  // namespace quillora
