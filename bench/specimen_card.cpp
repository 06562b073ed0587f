// The A5 card of DejaVu Sans (front and back; the font draws the umlauts, so
// the back is set in the German passages) and its front alone, each against
// its peer: shaping once each every distinct text the pages shape, through
// the same shaper, in the same run. The pages' figures carry the number of
// shaping calls they make.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "core/binary/loaded_font.h"
#include "core/binary/shaping.h"
#include "core/specimen/card_front.h"
#include "core/specimen/specimen_card.h"

namespace {

using namespace quillora;

std::shared_ptr<const LoadedFont> dejavu() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto font = load_binary_font(std::move(bytes), Lang::Fr);
  return font ? std::make_shared<const LoadedFont>(std::move(font).value()) : nullptr;
}

CardFacts dejavu_facts() {
  CardFacts facts;
  facts.family = "DejaVu Sans";
  facts.style = "Book";
  facts.master_id = "m01";
  facts.version = "2.037";
  facts.designer = "Bitstream";
  facts.copyright = "Copyright 2003 Bitstream, Inc.";
  facts.glyph_count = 6253;
  facts.units_per_em = 2048;
  facts.cap_height = 1493;
  facts.kerning_pairs = 1200;
  facts.features = {"kern", "liga"};
  for (char32_t c = 0xC0; c <= 0x17F; ++c) facts.chars.push_back(c);
  return facts;
}

struct Recorded {
  std::shared_ptr<std::set<std::string>> texts = std::make_shared<std::set<std::string>>();
  std::shared_ptr<long> calls = std::make_shared<long>(0);
  LayoutFont font;
};

// The font whose shaping calls are counted and, for the peers, whose texts
// are kept (outside the timed pages: keeping them is the bench's own work).
Recorded recording_font(const LayoutFont& base, bool keep_texts) {
  Recorded out;
  out.font = base;
  auto texts = keep_texts ? out.texts : nullptr;
  auto calls = out.calls;
  auto shape = base.shape_run;
  out.font.shape_run = [texts, calls, shape](std::string_view text, const std::vector<FeatureSetting>& features,
                                             const std::vector<AxisSetting>& location) {
    ++*calls;
    if (texts) texts->emplace(text);
    return shape(text, features, location);
  };
  out.font.supports_char = nullptr;  // the generic test, through the counted shaper
  return out;
}

Poster build_front(const LayoutFont& font) {
  CardContext context = new_card_font(font, {});
  context.facts = dejavu_facts();
  return build_card_front(context, false);
}

// Builds the pages through the counted font, reporting the calls of one build.
void build_counted(benchmark::State& state, void (*build)(const LayoutFont&)) {
  const auto loaded = dejavu();
  if (!loaded) {
    state.SkipWithError("fonts-dejavu-core is not installed");
    return;
  }
  const Recorded counted = recording_font(text_layout_ops(loaded), false);
  for (auto _ : state) {
    *counted.calls = 0;
    build(counted.font);
  }
  state.counters["shape_calls"] = double(*counted.calls);
}

void BM_SpecimenCardFrontA5(benchmark::State& state) {
  build_counted(state, [](const LayoutFont& font) { benchmark::DoNotOptimize(build_front(font)); });
}
BENCHMARK(BM_SpecimenCardFrontA5)->Unit(benchmark::kMillisecond);

void BM_SpecimenCardA5(benchmark::State& state) {
  build_counted(state, [](const LayoutFont& font) {
    benchmark::DoNotOptimize(build_specimen_card(dejavu_facts(), font, false));
  });
}
BENCHMARK(BM_SpecimenCardA5)->Unit(benchmark::kMillisecond);

// Every distinct text that the pages made by `build` shape, shaped once each.
void shape_recorded_texts(benchmark::State& state, void (*build)(const LayoutFont&)) {
  const auto loaded = dejavu();
  if (!loaded) {
    state.SkipWithError("fonts-dejavu-core is not installed");
    return;
  }
  const LayoutFont font = text_layout_ops(loaded);
  const Recorded counted = recording_font(font, true);
  build(counted.font);
  for (auto _ : state)
    for (const std::string& text : *counted.texts) benchmark::DoNotOptimize(font.shape_run(text, {}, {}));
  state.counters["texts"] = double(counted.texts->size());
}

// The peer of the whole card.
void BM_ShapeCardWords(benchmark::State& state) {
  shape_recorded_texts(state, [](const LayoutFont& font) { (void)build_specimen_card(dejavu_facts(), font, false); });
}
BENCHMARK(BM_ShapeCardWords)->Unit(benchmark::kMillisecond);

// The peer of the front.
void BM_ShapeCardFrontWords(benchmark::State& state) {
  shape_recorded_texts(state, [](const LayoutFont& font) { (void)build_front(font); });
}
BENCHMARK(BM_ShapeCardFrontWords)->Unit(benchmark::kMillisecond);

}  // namespace
