// Counters that the threshold closed up, opened again from the grey: what
// comes back is a loop of paper walled in by ink, never grain in a stroke, a
// hairline, or a pocket the light leaves through a grey gap.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/scan/closed_counters.h"
#include "core/scan/ink_segment.h"

namespace quillora {
namespace {

// A scan drawn as rows of characters: '#' ink (grey 20), '.' paper (240), a
// digit d the grey 25 · d. With light ink the greys are turned over.
GreyScan drawn_scan(const std::vector<std::string>& rows, bool light_ink) {
  GreyScan scan;
  scan.width = std::uint32_t(rows[0].size());
  scan.height = std::uint32_t(rows.size());
  scan.light_ink = light_ink;
  for (const std::string& row : rows)
    for (char c : row) {
      const int grey = c == '#' ? 20 : c == '.' ? 240 : 25 * (c - '0');
      scan.pixels.push_back(std::uint8_t(light_ink ? 255 - grey : grey));
    }
  return scan;
}

std::size_t paper_in_mask(const InkMark& m) {
  std::size_t n = 0;
  for (std::uint8_t b : m.mask) n += b == 0;
  return n;
}

TEST(ClosedCounters, LoopsOfPaperComeBackAndNothingElseDoes) {
  // Cut at 160, as Otsu's threshold falls on a page of mostly paper: pixels
  // of grey 150 are ink in the mask. The ink is 20 and the paper 240, so a
  // pixel more paper than ink is lighter than 130.
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::size_t opened;  // mask pixels turned to paper
  };
  const std::vector<Case> cases = {
      {"a counter of grey 150 closed by the threshold opens whole",
       {"..........",
        ".########.",
        ".########.",
        ".##66####.",
        ".##66####.",
        ".########.",
        ".########.",
        ".........."},
       4},
      {"a one-pixel counter walled in by solid ink opens as the paper shows it, one pixel",
       {"..........",
        ".########.",
        ".##454###.",
        ".##565###.",
        ".##454###.",
        ".########.",
        ".........."},
       1},
      {"a one-pixel counter walled in by hairlines takes a second pixel, so the tracer keeps it",
       {"..............",
        ".#######......",
        ".#######444...",
        ".#######464...",
        ".#######444...",
        ".#######......",
        ".............."},
       2},
      {"a paper pixel alone in the ink is the peak of the dome round it",
       {"..............",
        ".#######......",
        ".#######444...",
        ".#######4.4...",
        ".#######444...",
        ".#######......",
        ".............."},
       1},
      {"a paper pixel in solid ink stays a speck",
       {"..........",
        ".########.",
        ".########.",
        ".###.####.",
        ".########.",
        ".########.",
        ".........."},
       0},
      {"a closed counter darker than halfway to the paper stays ink",
       {"..........",
        ".########.",
        ".##55####.",
        ".##55####.",
        ".########.",
        ".........."},
       0},
      {"grain in a stroke stays ink",
       {"............",
        ".##########.",
        ".#3##2###3#.",
        ".###2##3###.",
        ".#2###3##2#.",
        ".##########.",
        "............"},
       0},
      {"a hairline round an open counter is not thinned",
       {"..........",
        ".########.",
        ".##....6#.",
        ".##....6#.",
        ".##....6#.",
        ".########.",
        ".........."},
       0},
      {"a pocket the light leaves through a grey gap is no counter",
       {"..........",
        ".########.",
        ".##66####.",
        ".##666666.",
        ".########.",
        ".........."},
       0},
  };
  for (const Case& c : cases)
    for (const bool light_ink : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (light_ink ? " (light ink)" : ""));
      const GreyScan scan = drawn_scan(c.rows, light_ink);
      // Light ink is ink over the threshold: 94 puts the cut at the same grey.
      const std::uint8_t threshold = light_ink ? 94 : 160;
      std::vector<InkMark> marks = segment_marks(scan, threshold);
      ASSERT_EQ(marks.size(), 1u);
      const std::size_t paper_before = paper_in_mask(marks[0]);
      const std::uint32_t area_before = marks[0].area;
      const std::vector<std::uint8_t> before(marks[0].mask.begin(), marks[0].mask.end());
      open_closed_counters(scan, threshold, marks);
      const InkMark& m = marks[0];
      EXPECT_EQ(paper_in_mask(m) - paper_before, c.opened);
      EXPECT_EQ(area_before - m.area, c.opened);
      // Only pixels lighter than the ink round them turn to paper.
      for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] && !m.mask[i]) {
          const std::size_t x = m.x0 + i % m.width(), y = m.y0 + i / m.width();
          EXPECT_NE(c.rows[y][x], '#') << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace quillora
