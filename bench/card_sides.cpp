// How well the card reader gives letters back their side bearings: the
// program's own A5 card of each installed face printed and scanned straight,
// clean, at 150, 200 and 300 dpi, read back, and each read letter's left and
// right sides compared with the printing font's (the read outlines brought to
// the printing font's units by the median ratio of their heights).
// Counters per face and resolution: mean_error and max_error over the
// letters' sides, in the printing font's units.
// QUILLORA_SIDES_LOG names a file that receives, per read, the sides of f and
// j and the ten sides read worst (read/printed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/cardreader/card_page.h"
#include "../tests/cardreader/printed_card.h"
#include "core/cardreader/card_reading.h"

namespace quillora {
namespace {

using namespace testing_pages;

void log_line(const std::string& line) {
  const char* path = std::getenv("QUILLORA_SIDES_LOG");
  if (!path || !*path) return;
  std::ofstream(path, std::ios::app) << line << "\n";
}

void BM_CardSides(benchmark::State& state, const char* path) {
  if (!font_present(path)) {
    state.SkipWithError("face not installed");
    for (auto _ : state) {}
    return;
  }
  const double dpi = double(state.range(0));
  double mean = 0, worst = 0;
  for (auto _ : state) {
    mean = worst = 0;
    const auto card = print_card_front(path, dpi);
    if (!card) continue;
    auto reading = read_specimen_card(card_png(card->scan), card->transcription, CardMetadata{"Face", "", "", "", ""},
                                      VecParams{}, {}, Lang::Fr);
    if (!reading) continue;
    std::vector<ReadSide> errors = read_letter_sides(*reading, path);
    if (errors.empty()) continue;
    std::ostringstream line;
    line << path << " " << dpi << " dpi:";
    for (const ReadSide& e : errors) {
      mean += e.error();
      worst = std::max(worst, e.error());
      if (e.name[0] == 'f' || e.name[0] == 'j')
        line << " " << e.name << " " << std::lround(e.read) << "/" << std::lround(e.printed);
    }
    mean /= double(errors.size());
    std::sort(errors.begin(), errors.end(), [](const ReadSide& a, const ReadSide& b) { return a.error() > b.error(); });
    line << " | worst:";
    for (std::size_t i = 0; i < std::min<std::size_t>(10, errors.size()); ++i)
      line << " " << errors[i].name << " " << std::lround(errors[i].read) << "/" << std::lround(errors[i].printed);
    log_line(line.str());
  }
  state.counters["mean_error"] = mean;
  state.counters["max_error"] = worst;
}

#define QUILLORA_SIDES_FACE(name, path) \
  BENCHMARK_CAPTURE(BM_CardSides, name, path)->Arg(150)->Arg(200)->Arg(300)->Unit(benchmark::kSecond)->Iterations(1)

QUILLORA_SIDES_FACE(DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
QUILLORA_SIDES_FACE(DejaVuSerif, "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
QUILLORA_SIDES_FACE(NotoSerif, "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf");
QUILLORA_SIDES_FACE(NotoSerifDisplay, "/usr/share/fonts/truetype/noto/NotoSerifDisplay-Regular.ttf");
QUILLORA_SIDES_FACE(DejaVuSansMono, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
QUILLORA_SIDES_FACE(NotoSansItalic, "/usr/share/fonts/truetype/noto/NotoSans-Italic.ttf");

}  // namespace
}  // namespace quillora
