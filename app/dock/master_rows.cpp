/*
 * Builds the Masters tab's rows and the short bilingual texts shown in and around the dock. The
 * functions are independent of one another except that numbers pass through whole_number_text and
 * parts are joined with the same dot separator. Each works from its arguments alone and returns
 * new strings, so no state or call order is involved.
 */
#include "app/dock/master_rows.h"
#include "core/modules/modules.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "app/shell/lang_text.h"
#include "core/common/text.h"

namespace quillora {
namespace {

constexpr std::string_view kDot = " \xC2\xB7 ";


}  // namespace

// Examples: 2.5 gives "2", 3.5 gives "4" and -0.4 gives "-0".
std::string whole_number_text(double value) {
  const double r = std::nearbyint(value);  // the default rounding: ties to even
  if (r == 0 && std::signbit(value)) return "-0";
  return fmt::format("{:.0f}", r);
}

std::vector<MasterRow> master_rows(const std::vector<Master>& masters, const std::vector<Axis>& axes) {
  std::vector<MasterRow> rows;
  rows.reserve(masters.size());
  for (std::size_t i = 0; i < masters.size(); ++i) {
    const Master& m = masters[i];
    std::string text;
    // Walking the axes rather than the location map fixes the order of the parts. An axis the
    // master has no value for is skipped, and the separator is added only once some text exists,
    // so none is left dangling.
    for (const Axis& a : axes) {
      const auto it = m.location.find(a.tag);
      if (it == m.location.end()) continue;
      if (!text.empty()) text += kDot;
      text += a.tag + " " + whole_number_text(it->second);
    }
    rows.push_back(MasterRow{m.id, m.name, i, std::move(text)});
  }
  return rows;
}

std::string master_row_description(const MasterRow& row) {
  // The index counts from zero and the shortcut from one.
  return fmt::format("{}{}Ctrl+{}", row.name, kDot, row.index + 1);
}

std::string masters_footer_note(std::size_t master_count, Lang lang) {
  // A font with no master at all gets this note too.
  if (master_count < 2)
    return std::string(TextPair{"Un seul master. Les axes et masters se créent dans Infos de fonte.",
                                "A single master. Axes and masters are created in Font info."}
                           .in(lang));
  return tr(lang, "Ctrl+1, Ctrl+2…\xC2\xA0: changer de master.", "Ctrl+1, Ctrl+2…: switch master.");
}

std::string masters_compatibility_line(std::size_t problems, Lang lang) {
  if (problems == 0) return tr(lang, "Tous les glyphes sont compatibles.", "All glyphs are compatible.");
  return counted(problems, {"glyphe non interpolable", "glyph not interpolable"},
                 {"glyphes non interpolables", "glyphs not interpolable"}, lang) +
         ".";
}

std::string crossing_counts_text(std::size_t glyphs, std::size_t swapped, std::size_t unmatched, Lang lang) {
  return counted_format(tr(lang, "{} {glyphe|glyphes} · {} {échangé|échangés} · {} sans équivalent",
                           "{} {glyph|glyphs} · {} swapped · {} without counterpart"),
                        lang, glyphs, swapped, unmatched);
}

std::string module_style_caption_text(Lang lang, double first, double second, double t, bool own_style) {
  std::string out = fmt::format("{} → {}{}{} %", module_shape_name(lang, first), module_shape_name(lang, second),
                                kDot, whole_number_text(t * 100));
  if (!own_style) out += std::string(kDot) + tr(lang, "commun", "shared");
  return out;
}

}  // namespace quillora
