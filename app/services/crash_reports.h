#pragma once
// Internal errors and the reports they leave: the error type with its source
// location, the process-wide hook chain every catch site hands its error to,
// the record of the user's last action, the plain-text reports in the crash
// folder and the pre-filled mail that sends one.
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/last_action.h"
#include "base/result.h"
#include "base/lang_text.h"

namespace quillora {

// An internal error: a fault of the program itself, raised where it was found.
class InternalError : public std::runtime_error {
 public:
  // The place defaults to the raising call's (the builtins both compilers
  // know, where std::source_location is missing from clang 14 with this
  // standard library).
  explicit InternalError(const std::string& message, const char* file = __builtin_FILE(),
                         uint32_t line = __builtin_LINE())
      : std::runtime_error(message), file_(file), line_(line) {}
  const std::string& file() const { return file_; }
  uint32_t line() const { return line_; }

 private:
  std::string file_;
  uint32_t line_ = 0;
};

// What a catch site hands to the hook chain.
struct InternalErrorInfo {
  std::string message;  // "panique sans message" when the error carried no text
  std::string file;     // empty when the place is unknown
  uint32_t line = 0;
  Lang lang = Lang::Fr;  // of the default hook's line on standard error
};

using CrashHook = std::function<void(const InternalErrorInfo&)>;

// The error caught by a catch site: an InternalError keeps its place, any
// other exception its text only.
InternalErrorInfo internal_error_info(const std::exception_ptr& error);
// Runs the hook chain for the error. Its default prints "erreur interne : …"
// on standard error.
void report_internal_error(const InternalErrorInfo& info);
// Installs the crash reporter in front of the hook in place (once per process):
// each error is recorded for the next report, then passed on. A thread inside
// a guarded boolean operation is silent: its errors reach neither.
void chain_crash_hook();
// Replaces the hook in place and gives the one it replaced; the crash
// reporter may then be chained in front of the new one (tests).
CrashHook exchange_crash_hook(CrashHook hook);

// "app/rescue.cpp:42": the place of an error, its folders dropped.
std::string crash_location_text(std::string_view file, uint32_t line);

// The recorded error, taken (tests and the report writer).
std::optional<std::string> take_last_error();

struct CrashSummary {
  std::string family;
  std::optional<std::string> file_name;
  uint64_t glyph_count = 0;
  std::vector<std::string> rescue_copies;
};

// The pieces of the text split at single spaces, each path shortened to its
// last component. A path may hold spaces: the span from a piece that starts a
// path to the last following piece with a separator is one path.
std::vector<std::string> strip_path_tokens(std::string_view text);

// The seven lines of a report.
std::string crash_report_text(const std::string& stamp, const std::string& error, const std::string& action,
                              const CrashSummary& summary);
// Writes the crash marker, then the report ("2026-12-14_031914.txt"; a second
// one in the same second "…_2.txt"), keeping at most 20 reports.
Result<std::filesystem::path> write_crash_report(const CrashSummary& summary);

std::filesystem::path crash_reports_dir();
// The names of the ".txt" files of the folder, sorted ascending.
std::vector<std::string> list_crash_reports(const std::filesystem::path& folder);

struct CrashReportEntry {
  std::filesystem::path path;
  std::string label;    // "2026-12-14 03:19"
  std::string summary;  // the report's error, or its first line
};
CrashReportEntry crash_report_entry(const std::filesystem::path& folder, const std::string& name);
// The reports of the crash folder, newest first.
std::vector<CrashReportEntry> crash_report_entries();
// The report of this run, else the newest of the folder.
std::optional<std::filesystem::path> latest_crash_report();
// Forgets the report of this run ("Delete all").
void forget_latest_crash_report();
// The mailto link that sends the report to the support address.
std::string crash_report_mail_link(const std::filesystem::path& report, Lang lang);

}  // namespace quillora
