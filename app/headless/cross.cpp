// `--cross`: two fonts crossed into a third.
#include <chrono>

#include <fmt/format.h>

#include "app/headless/headless.h"
#include "build/font_build.h"
#include "common/text.h"
#include "formats/load_font_file.h"
#include "interpolation/crossing.h"
#include "project/project_file.h"

namespace quillora {
namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

}  // namespace

Status run_cross_command(const std::filesystem::path& a, const std::filesystem::path& b,
                         const std::filesystem::path& output,
                         const std::optional<std::filesystem::path>& ttf, bool auto_swap,
                         std::ostream& out) {
  MessageLanguageScope french(false);
  auto font_a = load_font_file(a);
  if (!font_a) return fail(font_a.error());
  auto font_b = load_font_file(b);
  if (!font_b) return fail(font_b.error());
  const auto start = std::chrono::steady_clock::now();
  MorphRecords records;
  CrossResult result = cross_fonts(font_a.value(), font_b.value(), auto_swap ? &records : nullptr);
  Font& font = result.font;
  if (auto_swap) {
    const std::vector<std::string> swapped = advise_swaps(font, kCrossStrainThreshold, &records);
    out << fmt::format("  échange automatique : {}\n", joined(swapped));
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  out << fmt::format("{} : {} glyphes croisés en {} ms, {} nœuds ajoutés, {} sans équivalent\n",
                     font.info.family, result.crossed, ms.count(), result.nodes_added,
                     result.unmatched.size());
  out << fmt::format("  échange conseillé pour {} glyphe(s) très tendu(s) : {}\n",
                     result.strained.size(), joined(result.strained));
  std::vector<std::pair<std::string, std::string>> problems;
  if (font.masters.size() >= 2) problems = interpolation_problems(font);
  out << fmt::format("  {} glyphe(s) encore non interpolable(s){}\n", problems.size(),
                     problems.empty() ? std::string()
                                      : fmt::format(", par ex. {} : {}", problems.front().first,
                                                    problems.front().second));
  // Glyphs that morph, but not faithfully from both drawings, are named too.
  if (!result.reasons.empty())
    out << fmt::format("  {} réserve(s) sur le croisement, par ex. {} : {}\n", result.reasons.size(),
                       result.reasons.front().glyph, result.reasons.front().reason.fr);
  out << std::flush;
  if (auto saved = save_project(font, output); !saved) return fail(saved.error());
  if (!ttf) return {};
  auto built = compile_ttf(font);
  if (!built) return fail(built.error());
  if (auto written = write_font_file(*ttf, built->bytes); !written) return written;
  out << fmt::format("  fonte variable : {} ({} octets)\n", ttf->string(), built->bytes.size())
      << std::flush;
  return {};
}

}  // namespace quillora
