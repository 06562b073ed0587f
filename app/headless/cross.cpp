// `--cross`: two fonts crossed into a third.
#include <chrono>

#include <fmt/format.h>

#include "app/headless/headless.h"
#include "app/shell/lang_text.h"
#include "app/shell/saving.h"
#include "core/fontbuild/font_build.h"
#include "core/common/text.h"
#include "core/formats/load_font_file.h"
#include "core/interpolation/crossing.h"
#include "core/project/project_file.h"

namespace quillora {
namespace {

// Puts a space before each name once the text has begun, so {"a", "b"} gives "a b" and an empty
// list gives an empty text.
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

}  // namespace

// Both fonts must load before anything is crossed, and the report lines are printed before the
// first write. The project file is saved ahead of the variable font, so a failed build or font
// write returns an error with `output` already on disk.
Status run_cross_command(const std::filesystem::path& a, const std::filesystem::path& b,
                         const std::filesystem::path& output,
                         const std::optional<std::filesystem::path>& ttf, bool auto_swap,
                         Lang lang, std::ostream& out) {
  auto font_a = load_font_file(a, lang);
  if (!font_a) return fail(font_a.error());
  auto font_b = load_font_file(b, lang);
  if (!font_b) return fail(font_b.error());
  // The clock starts once both fonts are loaded, so the reported time leaves out reading them.
  const auto start = std::chrono::steady_clock::now();
  MorphRecords records;
  // The records are asked for only when swaps will follow, since `advise_swaps` is their one
  // reader here.
  CrossResult result = cross_fonts(font_a.value(), font_b.value(), auto_swap ? &records : nullptr);
  // A reference into `result`, not a copy: the swap step, the interpolation check, the save and
  // the build all work on this same font.
  Font& font = result.font;
  if (auto_swap) {
    const std::vector<std::string> swapped = advise_swaps(font, kCrossStrainThreshold, &records);
    out << fmt::format(fmt::runtime(tr(lang, "  échange automatique : {}\n", "  automatic swap: {}\n")),
                       joined(swapped));
  }
  // Taken after the swaps but before the interpolation check, so the time covers the first and not
  // the second.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  out << counted_format_plain(
      tr(lang, "{} : {} {glyphe croisé|glyphes croisés} en {} ms, {} {nœud ajouté|nœuds ajoutés}, {} sans équivalent\n",
         "{}: {} {glyph|glyphs} crossed in {} ms, {} {node|nodes} added, {} without an equivalent\n"),
      lang, font.info.family, result.crossed, ms.count(), result.nodes_added, result.unmatched.size());
  out << counted_format_plain(tr(lang, "  échange conseillé pour {} {glyphe très tendu|glyphes très tendus} : {}\n",
                                 "  swap advised for {} very strained {glyph|glyphs}: {}\n"),
                              lang, result.strained.size(), joined(result.strained));
  // With fewer than two masters the check is skipped and the line below reports 0. The first
  // problem is quoted only when the list has one, which keeps `front()` off an empty vector.
  std::vector<std::pair<std::string, std::string>> problems;
  if (font.masters.size() >= 2) problems = interpolation_problems(font, lang);
  out << counted_format_plain(tr(lang, "  {} {glyphe encore non interpolable|glyphes encore non interpolables}{}\n",
                                 "  {} {glyph|glyphs} still not interpolable{}\n"),
                              lang, problems.size(),
                              problems.empty()
                                  ? std::string()
                                  : fmt::format(fmt::runtime(tr(lang, ", par ex. {} : {}", ", e.g. {}: {}")),
                                                problems.front().first, problems.front().second));
  // Glyphs that morph, but not faithfully from both drawings, are named too.
  if (!result.reasons.empty())
    out << counted_format_plain(tr(lang, "  {} {réserve|réserves} sur le croisement, par ex. {} : {}\n",
                                   "  {} {reservation|reservations} on the crossing, e.g. {}: {}\n"),
                                lang, result.reasons.size(), result.reasons.front().glyph,
                                result.reasons.front().reason.in(lang));
  out << std::flush;
  // Neither source is saved over when a newer version wrote it; the output's
  // extension names its format.
  auto saved = refuse_newer_source(output, newer_project_source(font_b.value(), b), lang);
  // Runs only when the check on `b` has passed; the one on `a` goes through the save itself. A
  // failure of either ends in the same message below.
  if (saved) saved = save_font_copy(font, output, newer_project_source(font_a.value(), a), lang);
  if (!saved)
    return fail(cannot_save_message(output, saved.error(), lang));
  if (!ttf) return {};
  auto built = compile_ttf(font, {.lang = lang});
  if (!built) return fail(built.error().message);
  // The status is returned as it is because its message already names the path.
  if (auto written = write_font_file(*ttf, built->bytes, lang); !written) return written;
  out << fmt::format(fmt::runtime(tr(lang, "  fonte variable : {} ({} octets)\n", "  variable font: {} ({} bytes)\n")),
                     ttf->string(), built->bytes.size())
      << std::flush;
  return {};
}

}  // namespace quillora
