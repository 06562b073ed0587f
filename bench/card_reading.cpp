// Reading a whole specimen card: an A4 card drawn by FreeType at 300 dpi
// (heading, capitals, lowercase with äöü, digits and signs, 9 pt text, in
// DejaVu Sans) read from its PNG bytes into a font, beside potrace tracing the
// same page as a bitmap at Otsu's threshold, each of our reads followed by a
// potrace run so that both meet the same load. Counters: read_ms and
// potrace_ms (the best of the runs) and their medians, x_potrace (potrace's
// best time over ours), times_potrace and times_potrace_median (ours over
// potrace's, best and median), growth (the card at 600 dpi over 300 dpi),
// named (share of the card text's units that became glyphs of their name) and
// bytes_per_px (peak working bytes of the reading over the page's pixels).
//
// The round trip: the program's own A5 card of DejaVu Serif, printed by the
// card front with its transcription, rendered at 150 and 300 dpi, turned by
// 0, 1.5, 2.5 and 4°, with grey noise and specks, and read back. A glyph is
// right when it came back under its name with the printed glyph's contour
// count and a box within 12 % (and 2.5 scan pixels) of the printed box at the
// card's scale. Counters: the share right of each class (lowercase with ß,
// ligatures, capitals, figures, signs), unflagged (wrong glyphs the report
// does not list to check: 0 is the promise), read_ms and potrace_ms on the
// same page.
//
// The scanned-specimen window (run under xvfb-run) on the A4 card speckled
// as an old photocopy (grey noise, 3000 specks of 1 or 2 pixels and 1500 of 4
// to 6 pixels across, which the segmentation keeps as marks), its transcription typed: the interface
// thread's routine per frame while the window rests, and while a letter is
// typed into the transcription and taken back every 30 frames; beside them
// and while the "small marks" slider is swept to and fro (each step asks for
// the signs again, which a job builds and names beside the interface);
// beside them the batch's read of the same page
// (batch_read_ms). Counters: rest_, typing_ and slider_ p50, p95 and max, in
// milliseconds (the frames of a change included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "../tests/cardreader/card_page.h"
#include "../tests/support/rendered_page.h"
#include "../tests/cardreader/printed_card.h"
#include "app/specimen/specimen_jobs.h"
#include "bench_support.h"
#include "frame_session.h"
#include "core/cardreader/card_reading.h"
#include "core/cardreader/card_text.h"
#include "core/glyphdata/glyph_names.h"
#include "platform/process.h"
#include "sample_fonts.h"
#include "core/scan/ink_segment.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

using namespace testing_pages;

struct CardInput {
  DrawnCard card;
  std::vector<std::uint8_t> png;
};

const CardInput& card_at(double dpi) {
  static std::map<double, CardInput> cards;
  auto it = cards.find(dpi);
  if (it == cards.end()) {
    CardInput in{draw_card({.a4 = true, .dpi = dpi}), {}};
    in.png = card_png(in.card.page.scan);
    it = cards.emplace(dpi, std::move(in)).first;
  }
  return it->second;
}

// The best time of `runs` readings of the card, in milliseconds.
double best_read_ms(const CardInput& in, int runs, Result<CardReading, CardReadError>* last = nullptr) {
  double best = 1e30;
  for (int k = 0; k < runs; ++k) {
    const auto start = std::chrono::steady_clock::now();
    auto r = read_specimen_card(in.png, in.card.text, CardMetadata{"Carte", "", "", "", ""}, VecParams{}, {}, Lang::Fr);
    best = std::min(best, bench::ms_since(start));
    if (last && k + 1 == runs) *last = std::move(r);
  }
  return best;
}

// The page's ink at Otsu's threshold as a P4 bitmap.
std::string page_pbm(const GreyScan& scan) {
  const std::uint8_t t = otsu_threshold(scan);
  std::string out = "P4\n" + std::to_string(scan.width) + " " + std::to_string(scan.height) + "\n";
  const std::uint32_t row = (scan.width + 7) / 8;
  for (std::uint32_t y = 0; y < scan.height; ++y) {
    std::string bytes(row, '\0');
    for (std::uint32_t x = 0; x < scan.width; ++x)
      if (scan.pixels[std::size_t(y) * scan.width + x] <= t) bytes[x / 8] = char(bytes[x / 8] | (0x80 >> (x % 8)));
    out += bytes;
  }
  return out;
}

// One potrace run on the P4 file, in milliseconds; nothing when it fails.
std::optional<double> potrace_run_ms(const std::filesystem::path& pbm, const std::filesystem::path& svg) {
  const auto start = std::chrono::steady_clock::now();
  auto r = run_process(
      {.program = "potrace", .args = {"--svg", "-o", svg.string(), pbm.string()}, .time_limit = std::chrono::seconds(30)});
  if (!r || !r->succeeded()) return std::nullopt;
  return bench::ms_since(start);
}

void BM_ReadSpecimenCard(benchmark::State& state) {
  if (!font_present(kDejaVuSans)) {
    state.SkipWithError("DejaVu Sans (fonts-dejavu-core) is not installed");
    return;
  }
  const CardInput& card = card_at(300);
  const bool peer = find_program("potrace").has_value();
  const auto pbm = bench::run_folder() / "card-page.pbm";
  const auto svg = bench::run_folder() / "card-page.svg";
  if (peer) std::ofstream(pbm, std::ios::binary) << page_pbm(card.card.page.scan);
  Result<CardReading, CardReadError> reading = fail_with(CardReadError{CardFailure::Interrupted, {}});
  std::vector<double> ours, theirs;
  bool peer_failed = false;
  for (auto _ : state) {
    ours.push_back(best_read_ms(card, 1, &reading));
    if (!peer || peer_failed) continue;
    if (const auto ms = potrace_run_ms(pbm, svg)) theirs.push_back(*ms);
    else peer_failed = true;
  }
  if (!reading.ok()) {
    state.SkipWithError(card_failure_text(reading.error(), Lang::Fr).c_str());
    return;
  }
  const double best = *std::min_element(ours.begin(), ours.end());
  state.counters["read_ms"] = best;
  state.counters["read_median_ms"] = bench::percentile_of(ours, 0.5);

  // Named: the units of the card text that became a glyph of their name.
  std::set<std::string> names;
  for (const auto& g : reading->vectorised.glyphs) names.insert(g.first.name);
  std::size_t units = 0, named = 0;
  for (const std::string& line : card_text_lines(card.card.text))
    for (const std::string& unit : card_line_units(line)) {
      ++units;
      const std::u32string chars = unicode::utf8_to_utf32(unit);
      named += chars.size() == 1 && names.count(glyph_name_for_char(std::uint32_t(chars[0])));
    }
  state.counters["named"] = units ? double(named) / double(units) : 0;

  // Peak working bytes of one reading over the page's pixels.
  bench_support::reset_peak_bytes();
  const long long before = bench_support::live_bytes.load();
  best_read_ms(card, 1);
  const double pixels = double(card.card.page.scan.width) * card.card.page.scan.height;
  state.counters["bytes_per_px"] = double(bench_support::peak_bytes.load() - before) / pixels;

  // Growth: the same card at 600 dpi.
  const double at600 = best_read_ms(card_at(600), 2);
  state.counters["read_600_ms"] = at600;
  state.counters["growth"] = at600 / best;

  if (!peer) {
    state.SetLabel("potrace is not installed (Debian potrace): no peer figure");
    return;
  }
  if (peer_failed || theirs.empty()) {
    state.SetLabel("potrace did not run: no peer figure");
    return;
  }
  const double their_best = *std::min_element(theirs.begin(), theirs.end());
  state.counters["potrace_ms"] = their_best;
  state.counters["potrace_median_ms"] = bench::percentile_of(theirs, 0.5);
  state.counters["x_potrace"] = their_best / best;
  state.counters["times_potrace"] = best / their_best;
  state.counters["times_potrace_median"] = bench::percentile_of(ours, 0.5) / bench::percentile_of(theirs, 0.5);
}
BENCHMARK(BM_ReadSpecimenCard)->Unit(benchmark::kMillisecond)->Iterations(9);

// The best of three potrace runs on the page, in milliseconds; nothing
// without potrace.
std::optional<double> potrace_ms(const GreyScan& page) {
  if (!find_program("potrace")) return std::nullopt;
  const auto pbm = bench::run_folder() / "printed-card.pbm";
  const auto svg = bench::run_folder() / "printed-card.svg";
  std::ofstream(pbm, std::ios::binary) << page_pbm(page);
  double best = 1e30;
  for (int k = 0; k < 3; ++k) {
    const auto ms = potrace_run_ms(pbm, svg);
    if (!ms) return std::nullopt;
    best = std::min(best, *ms);
  }
  return best;
}

void BM_PrintedCardRoundTrip(benchmark::State& state, double dpi, double degrees) {
  if (!font_present(kDejaVuSerif)) {
    state.SkipWithError("DejaVu Serif (fonts-dejavu-extra) is not installed");
    return;
  }
  const auto card = print_card_front(kDejaVuSerif, dpi);
  if (!card) {
    state.SkipWithError("the card was not printed");
    return;
  }
  RenderedPage page{card->scan, {}};
  if (degrees != 0) rotate_page(page, degrees);
  add_grey_noise(page.scan, 6, 3);
  add_specks(page.scan, 200, 5);
  const std::vector<std::uint8_t> png = card_png(page.scan);
  Result<CardReading, CardReadError> reading = fail_with(CardReadError{CardFailure::Interrupted, {}});
  double ours = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    reading = read_specimen_card(png, card->transcription, CardMetadata{"Serif", "", "", "", ""}, VecParams{}, {}, Lang::Fr);
    ours = std::min(ours, bench::ms_since(start));
  }
  if (!reading.ok()) {
    state.SkipWithError(card_failure_text(reading.error(), Lang::Fr).c_str());
    return;
  }
  const CardScore score = score_card_reading(*reading, kDejaVuSerif, card->transcription);
  for (const auto& [cls, s] : score.classes)
    state.counters[kCardClassNames[int(cls)]] = s.total ? double(s.right) / double(s.total) : 0;
  state.counters["right"] = score.total() ? double(score.right()) / double(score.total()) : 0;
  state.counters["unflagged"] = double(score.wrong_unflagged());
  state.counters["read_ms"] = ours;
  if (const auto theirs = potrace_ms(page.scan)) state.counters["potrace_ms"] = *theirs;
  else state.SetLabel("potrace is not installed (Debian potrace): no peer figure");
}
BENCHMARK_CAPTURE(BM_PrintedCardRoundTrip, dpi150_0, 150.0, 0.0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PrintedCardRoundTrip, dpi150_1_5, 150.0, 1.5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PrintedCardRoundTrip, dpi150_2_5, 150.0, 2.5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PrintedCardRoundTrip, dpi150_4, 150.0, 4.0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PrintedCardRoundTrip, dpi300_0, 300.0, 0.0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PrintedCardRoundTrip, dpi300_1_5, 300.0, 1.5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PrintedCardRoundTrip, dpi300_2_5, 300.0, 2.5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PrintedCardRoundTrip, dpi300_4, 300.0, 4.0)->Unit(benchmark::kMillisecond)->Iterations(1);

// The speckled A4 card, its PNG written once into the run's folder.
struct SpeckledCard {
  std::string text;
  std::vector<std::uint8_t> png;
  std::filesystem::path file;
};

const SpeckledCard& speckled_card() {
  static const SpeckledCard card = [] {
    DrawnCard drawn = draw_card({.a4 = true, .dpi = 300});
    add_grey_noise(drawn.page.scan, 6, 3);
    add_specks(drawn.page.scan, 3000, 7);
    GreyScan& scan = drawn.page.scan;
    std::mt19937 rng(5);
    for (int i = 0; i < 1500; ++i) {
      const std::uint32_t side = 4 + rng() % 3, x = rng() % (scan.width - side), y = rng() % (scan.height - side);
      for (std::uint32_t dy = 0; dy < side; ++dy)
        for (std::uint32_t dx = 0; dx < side; ++dx) scan.pixels[std::size_t(y + dy) * scan.width + x + dx] = 0;
    }
    SpeckledCard c{drawn.text, card_png(drawn.page.scan), bench::run_folder() / "speckled-card.png"};
    std::ofstream(c.file, std::ios::binary).write(reinterpret_cast<const char*>(c.png.data()), std::streamsize(c.png.size()));
    return c;
  }();
  return card;
}

// The window's scene: the page read into the scanned-specimen window, its
// transcription typed; with `typing`, a letter typed at the end of the text
// and taken back every 30 frames (the pointer's place is asked once a frame).
bench::ViewScene specimen_window_scene(bool typing) {
  bench::ViewScene v;
  v.name = typing ? "SpecimenWindowTyping" : "SpecimenWindow";
  v.prepare = [](AppState& s) {
    s.show_welcome = false;
    (void)specimen_worker(s, speckled_card().file);
    s.specimen.text = speckled_card().text;
  };
  v.ready = [](AppState& s) { return s.specimen.image && !s.specimen.job && naming_is_current(s.specimen); };
  if (typing)
    v.scroll_area = [frame = std::make_shared<int>(0)](AppState& s) -> std::optional<ui::Rect> {
      if (++*frame % 30 == 0) {
        if (!s.specimen.text.empty() && s.specimen.text.back() == 'Q') s.specimen.text.pop_back();
        else s.specimen.text += 'Q';
      }
      return std::nullopt;
    };
  v.grip = [](AppState&) -> std::optional<ui::Rect> {
    for (const ui::RecordedWidget& w : ui::last_widget_record())
      if (w.role == ui::WidgetRole::TextField && w.label.starts_with("Ignorer les petites taches")) return w.rect;
    return std::nullopt;
  };
  v.path = bench::DragPath::Sweep;
  return v;
}

void BM_SpecimenWindowFrames(benchmark::State& state) {
  if (!font_present(kDejaVuSans)) {
    state.SkipWithError("DejaVu Sans (fonts-dejavu-core) is not installed");
    return;
  }
  if (!bench::prepare_window_benchmark(state)) return;
  const SpeckledCard& card = speckled_card();
  double batch = 1e30;
  for (int k = 0; k < 3; ++k) {
    const auto start = std::chrono::steady_clock::now();
    auto r = read_specimen_card(card.png, card.text, CardMetadata{"Carte", "", "", "", ""}, VecParams{}, {}, Lang::Fr);
    batch = std::min(batch, bench::ms_since(start));
  }
  for (auto _ : state) {
    for (const char* key : {"rest", "typing", "slider"}) {
      const bench::ViewScene scene = specimen_window_scene(std::string_view(key) == "typing");
      bench::SessionFigures f;
      const bench::Session session = std::string_view(key) == "slider" ? bench::Session::Drag : bench::Session::Rest;
      if (!bench::run_frame_session(&scene, session, f)) {
        state.SkipWithError(f.failure.c_str());
        return;
      }
      state.counters[std::string(key) + "_p50_ms"] = bench::percentile_of(f.routine_ms, 0.5);
      state.counters[std::string(key) + "_p95_ms"] = bench::percentile_of(f.routine_ms, 0.95);
      state.counters[std::string(key) + "_max_ms"] = bench::percentile_of(f.routine_ms, 1);
    }
  }
  state.counters["batch_read_ms"] = batch;
}
BENCHMARK(BM_SpecimenWindowFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quillora
