// Whether the card reader finds the lines of a turned card and sets its signs
// on their baselines: the program's own card of each installed face (A5, and
// A4 with "A4" in the name), printed, scanned at 150 and 200 dpi turned by
// 1.5°, −1.5°, 3° and −3° with grey noise and specks, read back and scored
// against the font that printed it (printed_card.h). Counters per face:
//   right: the share of the cards' glyphs that came back right,
//   worst: the fewest right glyphs of one read, over its glyphs,
//   within: the share of the read glyphs whose foot stands within 2 % of the
//     cap height of the printed one,
//   lines_off: lines of 10 glyphs or more whose first or last third stands
//     (by the median of its glyphs) over 2 % of the cap height off its feet,
//   drift: the mean, over those lines, of that offset at the line's end less
//     that at its start, in per cent of the cap height.
// QUILLORA_LINES_LOG names a file that receives one line per read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../tests/cardreader/card_page.h"
#include "../tests/cardreader/printed_card.h"
#include "../tests/support/rendered_page.h"
#include "core/cardreader/card_reading.h"

namespace quillora {
namespace {

using namespace testing_pages;

// The share of the read glyphs whose bottom stands within 2 % of the cap
// height of the printed glyph's, at the scale the card came back at.
struct FeetWithin {
  std::size_t glyphs = 0, within = 0;
};

FeetWithin feet_within(const CardReading& reading, const char* path) {
  FeetWithin out;
  const OpenedFace opened(path);
  if (!opened) return out;
  std::vector<std::pair<GlyphBox, GlyphBox>> boxes;  // printed, read
  std::vector<double> ratios;
  for (const auto& [g, code] : reading.vectorised.glyphs) {
    if (!code || g.layer.contours.empty()) continue;
    const auto printed = printed_glyph_box(opened.face, std::u32string(1, *code));
    if (!printed || printed->height() <= 0) continue;
    boxes.emplace_back(*printed, read_glyph_box(g));
    ratios.push_back(boxes.back().second.height() / printed->height());
  }
  const auto cap = printed_glyph_box(opened.face, U"H");
  if (ratios.empty() || !cap) return out;
  std::sort(ratios.begin(), ratios.end());
  const double scale = ratios[ratios.size() / 2];
  for (const auto& [printed, read] : boxes) {
    ++out.glyphs;
    out.within += std::fabs(read.y0 - printed.y0 * scale) <= 0.02 * cap->height() * scale;
  }
  return out;
}

void BM_CardLines(benchmark::State& state, const char* path, bool a4) {
  if (!font_present(path)) {
    state.SkipWithError("face not installed");
    for (auto _ : state) {}
    return;
  }
  const char* log = std::getenv("QUILLORA_LINES_LOG");
  auto log_line = [log](const std::string& line) {
    if (log && *log) std::ofstream(log, std::ios::app) << line << "\n";
  };
  std::size_t glyphs = 0, right = 0, feet = 0, within = 0, lines = 0, off = 0;
  double worst = 1, drift = 0;
  for (auto _ : state) {
    for (double dpi : {150.0, 200.0}) {
      const auto card = print_card_front(path, dpi, a4);
      if (!card) continue;
      for (double angle : {1.5, -1.5, 3.0, -3.0}) {
        RenderedPage page{card->scan, {}};
        rotate_page(page, angle);
        add_grey_noise(page.scan, 6, 3);
        add_specks(page.scan, 200, 5);
        auto reading = read_specimen_card(card_png(page.scan), card->transcription, CardMetadata{"Face", "", "", "", ""},
                                          VecParams{}, {}, Lang::Fr);
        std::ostringstream line;
        line << path << (a4 ? " A4 " : " A5 ") << dpi << "dpi " << angle << "deg:";
        if (!reading) {
          log_line(line.str() + " no reading");
          continue;
        }
        const CardScore score = score_card_reading(*reading, path, card->transcription);
        glyphs += score.total(), right += score.right();
        if (score.total()) worst = std::min(worst, double(score.right()) / double(score.total()));
        const FeetWithin f = feet_within(*reading, path);
        feet += f.glyphs, within += f.within;
        line << " " << score.right() << "/" << score.total() << " right, feet within 2 %: " << f.within << "/" << f.glyphs
             << ", lines (start, end):";
        for (const LineDrift& d : baseline_drift(*reading, path)) {
          if (d.glyphs < 10) continue;
          ++lines;
          off += std::fabs(d.start) > 0.02 || std::fabs(d.end) > 0.02;
          drift += d.end - d.start;
          line << " " << std::lround(1000 * d.start) / 10.0 << "%, " << std::lround(1000 * d.end) / 10.0 << "%;";
        }
        log_line(line.str());
      }
    }
  }
  state.counters["right"] = glyphs ? double(right) / double(glyphs) : 0;
  state.counters["worst"] = worst;
  state.counters["within"] = feet ? double(within) / double(feet) : 0;
  state.counters["lines_off"] = double(off);
  state.counters["drift"] = lines ? 100 * drift / double(lines) : 0;
}

#define QUILLORA_LINES_FACE(name, path)                                                        \
  BENCHMARK_CAPTURE(BM_CardLines, name, path, false)->Unit(benchmark::kSecond)->Iterations(1); \
  BENCHMARK_CAPTURE(BM_CardLines, name##A4, path, true)->Unit(benchmark::kSecond)->Iterations(1)

QUILLORA_LINES_FACE(DejaVuSerif, "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
QUILLORA_LINES_FACE(DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
QUILLORA_LINES_FACE(NotoSerif, "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf");
QUILLORA_LINES_FACE(NotoSansItalic, "/usr/share/fonts/truetype/noto/NotoSans-Italic.ttf");
QUILLORA_LINES_FACE(NotoSerifDisplay, "/usr/share/fonts/truetype/noto/NotoSerifDisplay-Regular.ttf");
QUILLORA_LINES_FACE(NotoSerifItalic, "/usr/share/fonts/truetype/noto/NotoSerif-Italic.ttf");
QUILLORA_LINES_FACE(DejaVuSerifBold, "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");
QUILLORA_LINES_FACE(NotoSansBold, "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf");
QUILLORA_LINES_FACE(DejaVuSansMono, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
QUILLORA_LINES_FACE(JetBrainsMonoThin, "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Thin.ttf");
QUILLORA_LINES_FACE(DejaVuSansExtraLight, "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf");
QUILLORA_LINES_FACE(InterDisplay, "/usr/share/fonts/truetype/inter-vf/InterDisplay-roman.var.ttf");
QUILLORA_LINES_FACE(NotoSerifBold, "/usr/share/fonts/truetype/noto/NotoSerif-Bold.ttf");
QUILLORA_LINES_FACE(NotoSerifDisplayItalic, "/usr/share/fonts/truetype/noto/NotoSerifDisplay-Italic.ttf");
QUILLORA_LINES_FACE(DejaVuSerifItalic, "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf");
QUILLORA_LINES_FACE(DejaVuSerifCondensed, "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf");

}  // namespace
}  // namespace quillora
