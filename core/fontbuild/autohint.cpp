/*
 * Hints a font held in memory by handing it to an outside program through files. The program is
 * located first, so a missing one fails before anything is written to disk. The font then goes
 * into a folder made for this run, the program works on it there, and its output is read back and
 * checked before it is returned. Each failure on the way ends the run with a message in the
 * caller's language.
 */
#include "core/fontbuild/autohint.h"

#include <algorithm>
#include <cstdlib>

#include "base/lang_text.h"
#include "core/binary/sfnt.h"
#include "core/common/ascii_case.h"
#include "core/common/io_error_text.h"
#include "platform/files.h"
#include "platform/process.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace fs = std::filesystem;
namespace {

constexpr const char* kProgram = "ttfautohint";

bool is_file(const fs::path& p) {
  // With an error code, a missing or unreadable path answers false instead of throwing, so the
  // search moves on to the next candidate.
  std::error_code ec;
  return fs::is_regular_file(p, ec);  // follows links: a link to a folder is no file
}

// Removes the run folder whatever happens in between.
struct RunFolder {
  fs::path path;
  ~RunFolder() {
    // A failed removal is ignored: an exception leaving a destructor would end the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

AutohinterSearch default_autohinter_search() {
  AutohinterSearch search;
  // An unknown program path leaves the folder unset and a missing PATH leaves an empty string; the
  // search then skips that source.
  if (auto self = running_program_path()) search.program_folder = self->parent_path();
  if (const char* path = std::getenv("PATH")) search.path_env = path;
  search.fixed = {"/opt/homebrew/bin/ttfautohint", "/usr/local/bin/ttfautohint", "/usr/bin/ttfautohint"};
  return search;
}

std::optional<fs::path> find_ttfautohint(const AutohinterSearch& search) {
  if (search.program_folder && is_file(*search.program_folder / kProgram)) return *search.program_folder / kProgram;
  // Only absolute PATH folders: an empty or relative entry would run a
  // program from the current folder.
  std::string_view rest = search.path_env;
  // With "/a:bin:/b" the loop tries /a, skips bin and tries /b. The last entry has no colon, so it
  // takes the whole rest and leaves an empty view that ends the loop.
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const fs::path folder(std::string(rest.substr(0, colon)));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.is_absolute() && is_file(folder / kProgram)) return folder / kProgram;
  }
  for (const auto& fixed : search.fixed)
    if (is_file(fixed)) return fixed;
  return std::nullopt;
}

std::optional<fs::path> find_ttfautohint() { return find_ttfautohint(default_autohinter_search()); }

std::vector<std::string> autohint_arguments(const HintOptions& o, const fs::path& in, const fs::path& out) {
  std::vector<std::string> args = {"--no-info"};
  args.push_back("--hinting-range-min=" + std::to_string(o.range_min == 0 ? 1 : o.range_min));
  // Keeps the upper size at least one above range_min: 60 and 50 give 61. The sum is done in 64
  // bits because adding one to the largest 32-bit value would wrap to zero.
  const std::uint64_t max = o.range_max < std::uint64_t{o.range_min} + 1 ? std::uint64_t{o.range_min} + 1 : o.range_max;
  args.push_back("--hinting-range-max=" + std::to_string(max));
  if (o.strong_stems) args.emplace_back("--strong-stem-width=gGD");
  if (!o.snap_x_height) args.emplace_back("--x-height-snapping-exceptions=-");
  args.push_back(in.string());
  args.push_back(out.string());
  return args;
}

Result<Bytes> autohint_ttf(ByteView ttf, const HintOptions& options, const AutohintRun& request) {
  const auto program = find_ttfautohint(request.search ? *request.search : default_autohinter_search());
  const Lang lang = request.lang;
  if (!program) return fail(tr(lang, "ttfautohint introuvable", "ttfautohint not found"));
  // A folder of its own per run: two runs never share their files.
  auto folder = make_private_temp_dir("quillora-hint-");
  if (!folder) return fail(io_error_text(folder.error(), lang));
  // Takes charge of the folder as soon as it exists, so each return below removes it. The hinted
  // bytes are in memory by then.
  const RunFolder run{*folder};
  const fs::path in = run.path / "in.ttf", out = run.path / "out.ttf";
  if (auto written = write_file_safely(in, {reinterpret_cast<const char*>(ttf.data()), ttf.size()}); !written)
    return fail(io_error_text(written.error(), lang));
  auto outcome = run_process({.program = program->string(),
                              .args = autohint_arguments(options, in, out),
                              .time_limit = request.time_limit,
                              .working_dir = run.path,
                              .cancel = request.cancel});
  if (!outcome) return fail(io_error_text(outcome.error(), lang));
  // A stopped or late run is reported before the general failure test, which would otherwise show
  // the killed program's error text in place of the real cause.
  if (outcome->cancelled) return fail(tr(lang, "ttfautohint : arrêté", "ttfautohint: stopped"));
  if (outcome->timed_out) return fail(tr(lang, "ttfautohint : délai dépassé", "ttfautohint: time limit reached"));
  if (!outcome->succeeded()) return fail(tr(lang, "ttfautohint : ", "ttfautohint: ") + std::string(ascii_trimmed(unicode::utf32_to_utf8(unicode::utf8_to_utf32(outcome->err)))));
  // Hinting adds tables of instructions, never more than a few times the font.
  const std::size_t limit = std::min<std::uint64_t>(kMaxFontTablesSize, 16 * std::uint64_t{ttf.size()} + (1u << 20));
  auto hinted = read_regular_file(out, limit);
  // A successful exit alone isn't enough: the output must exist, fit the limit and have readable
  // font tables.
  if (!hinted || !read_sfnt_tables(byte_view(*hinted), lang)) return fail(tr(lang, "ttfautohint : sortie illisible", "ttfautohint: unreadable output"));
  return Bytes(hinted->begin(), hinted->end());
}

}  // namespace quillora
