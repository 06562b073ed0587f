// Any bytes as the text of a specimen card, cut into lines and units and
// placed on a fixed line of drawn marks: every name points at a sign of its
// line, every sign at marks of the reading, and the steps of the line matcher
// use up every sign and every unit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../support/rendered_page.h"
#include "core/cardreader/card_text.h"
#include "core/cardreader/character_band.h"
#include "core/cardreader/line_match.h"
#include "core/cardreader/line_measures.h"
#include "core/cardreader/text_placement.h"
#include "core/scan/ink_segment.h"

using namespace quillora;

namespace {

// Two lines of letters drawn by FreeType, or plain bars when the font is missing.
const std::vector<InkMark>& fixed_marks() {
  static const std::vector<InkMark> marks = [] {
    using namespace testing_pages;
    RenderedPage page = blank_page(900, 160);
    PageDrawer drawer(kDejaVuSans, 14, 150);
    drawer.draw(page, {"ABCDEFGHIJKLMNOP", "abc d\u00E9f ghij%"}, 10, 10);
    if (page.chars.empty())
      for (std::uint32_t i = 0; i < 18; ++i)
        for (std::uint32_t y = 20; y < 50; ++y)
          for (std::uint32_t x = 20 + 40 * i; x < 40 + 40 * i - (i % 3) * 4; ++x) page.scan.pixels[y * 900 + x] = 0;
    return segment_marks(page.scan, 128);
  }();
  return marks;
}

// The measures of each line of the fixed marks: they do not depend on the
// text, so they are taken once rather than for every input.
const std::vector<LineMeasures>& fixed_line_measures() {
  static const std::vector<LineMeasures> measures = [] {
    std::vector<InkMark> lined = fixed_marks();
    assign_mark_lines(lined);
    std::vector<std::vector<std::uint64_t>> per_line;
    for (std::size_t i = 0; i < lined.size(); ++i) {
      if (lined[i].line >= per_line.size()) per_line.resize(lined[i].line + 1);
      per_line[lined[i].line].push_back(i);
    }
    std::vector<LineMeasures> out;
    for (const auto& members : per_line) out.push_back(measure_sign_line(group_line_signs(lined, members), lined));
    return out;
  }();
  return measures;
}

void check_steps(const LineMeasures& m, const std::vector<std::string>& units) {
  std::size_t signs = 0, used = 0;
  for (const MatchStep& s : match_sign_line(m, units).steps) {
    if ((s.code == MatchCode::Broken || s.code == MatchCode::Shared) && (s.count < 2 || s.count > 3)) std::abort();
    signs += step_signs(s);
    used += step_units(s);
  }
  if (signs != m.widths.size() || used != units.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = card_text_lines(text);
  for (const std::string& line : lines) {
    if (line.find('\n') != std::string::npos || line.empty() || line[0] == '#') std::abort();
    for (const std::string& unit : card_line_units(line))
      if (unit.empty()) std::abort();
  }
  const std::vector<InkMark>& marks = fixed_marks();
  const SpecimenReading reading = match_specimen_text(marks, text, std::nullopt);
  for (const SpecimenLine& line : reading.lines) {
    for (const SignName& n : line.named)
      if (n.sign >= line.signs.size()) std::abort();
    for (const SpecimenSign& s : line.signs)
      for (std::uint64_t k : s.marks)
        if (k >= reading.marks.size()) std::abort();
    if (line.alignment && line.alignment->text_line >= lines.size()) std::abort();
  }
  // The matcher on each line of the fixed marks against the first lines of the text.
  for (const LineMeasures& m : fixed_line_measures())
    for (std::size_t t = 0; t < lines.size() && t < 4; ++t) check_steps(m, card_line_units(lines[t]));
  return 0;
}
