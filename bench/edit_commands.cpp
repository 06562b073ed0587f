// The edit-command frame over a whole font: "Round coordinates" and "Correct
// contour direction" in all masters on every glyph of a three-master font
// made from DejaVu Sans, beside the bare operations on copies of the same
// layers in the same run. The frame's run is the repeated one, on a font the
// first run already rounded and corrected: it takes the snapshot, copies each
// layer, runs the operation, compares, stores nothing and pushes no step (no
// `touch`). Counters: frame_ratio (frame time over bare time, target at most
// 1.3) and pushed (steps the repeated runs added: 0 when the operation gives
// the same layer when run twice).
//
// Skeletonising 200 glyphs of DejaVu Sans on one worker, then on every
// processor, in the same run: counters skeleton_speedup (one-worker time over
// all-worker time), workers, and per_processor (the speedup over the workers
// counted up to 8; target at least 0.6), chunking_bound and sharing_bound (the
// speedups that ordered chunks and the workers' shared schedule allow at best,
// from each glyph timed alone) and
// busy_processors (processor time over wall time of the all-worker run: below
// the worker count when the machine could not give the workers a processor
// each, the speedup is bounded by it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>

#include "../tests/outline/ft_outlines.h"
#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/commands/skeleton.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/overlap.h"
#include "core/stroke/skeleton_pixels.h"

namespace quillora {
namespace {

using namespace geom::testing_outlines;

std::shared_ptr<Font> dejavu_three_masters() {
  auto font = std::make_shared<Font>();
  font->masters.push_back(Master{"m02", "Bold"});
  font->masters.push_back(Master{"m03", "Black"});
  FreeTypeLibrary lib;
  for (const GlyphOutline& g : load_font_outlines(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
    Glyph glyph = new_glyph("g" + std::to_string(g.glyph_id));
    Layer layer;
    layer.width = 600;
    layer.contours = contours_from_path(g.path);
    // Each master a little apart, off the whole-unit grid.
    for (const Master& m : font->masters) {
      Layer l = layer;
      for (Contour& c : l.contours)
        for (Node& n : c.nodes) n.x += 0.25 * double(&m - &font->masters[0]);
      glyph.layers[m.id] = std::move(l);
    }
    font->glyphs.push_back(std::move(glyph));
  }
  reindex_glyphs(*font);
  return font;
}

std::unique_ptr<AppState> state_with_every_glyph_selected() {
  auto s = std::make_unique<AppState>();
  doc(*s).font = dejavu_three_masters();
  doc(*s).current_master = doc(*s).font->masters[0].id;
  doc(*s).view = View::Font;
  for (std::size_t g = 0; g < doc(*s).font->glyphs.size(); ++g) doc(*s).font_view.selection.insert(g);
  return s;
}

// The bare operation on a copy of every layer of every glyph, in every master.
template <class Op>
double bare_seconds(const Font& font, const Op& op) {
  const auto start = std::chrono::steady_clock::now();
  uint64_t sink = 0;
  for (const GlyphHandle& g : font.glyphs)
    for (const Master& m : font.masters) {
      Layer copy = g->layers.at(m.id);
      op(copy);
      sink += copy.contours.size();
    }
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Command, class Op>
void run_frame_beside_bare(benchmark::State& state, const Command& command, const Op& op) {
  auto s = state_with_every_glyph_selected();
  command(*s);  // the first run changes the font; the timed ones change nothing
  const std::size_t steps = doc(*s).undo.size();
  double frame = 0, bare = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    command(*s);
    frame += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bare += bare_seconds(*doc(*s).font, op);
  }
  state.counters["frame_ratio"] = frame / bare;
  state.counters["pushed"] = double(doc(*s).undo.size() - steps);
  state.counters["glyphs"] = double(doc(*s).font->glyphs.size());
}

void BM_RoundCoordinatesAllMasters(benchmark::State& state) {
  run_frame_beside_bare(state, round_coordinates_in_all_masters, [](Layer& l) { round_layer_coordinates(l); });
}
BENCHMARK(BM_RoundCoordinatesAllMasters)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CorrectContourDirectionAllMasters(benchmark::State& state) {
  run_frame_beside_bare(state, correct_direction_in_all_masters, [](Layer& l) { correct_contour_direction(l); });
}
BENCHMARK(BM_CorrectContourDirectionAllMasters)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first 200 drawn glyphs of DejaVu Sans in a one-master font with the
// face's own ascender and descender, all selected in the Font view.
std::unique_ptr<AppState> dejavu_two_hundred_selected() {
  auto font = std::make_shared<Font>();
  font->masters[0].ascender = 1901;
  font->masters[0].descender = -483;
  FreeTypeLibrary lib;
  for (const GlyphOutline& g : load_font_outlines(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
    if (font->glyphs.size() == 200) break;
    Layer layer;
    layer.width = 1200;
    layer.contours = contours_from_path(g.path);
    if (layer.contours.empty()) continue;
    Glyph glyph = new_glyph("g" + std::to_string(g.glyph_id));
    glyph.layers[font->masters[0].id] = std::move(layer);
    font->glyphs.push_back(std::move(glyph));
  }
  reindex_glyphs(*font);
  auto s = std::make_unique<AppState>();
  doc(*s).font = font;
  doc(*s).current_master = font->masters[0].id;
  doc(*s).view = View::Font;
  for (std::size_t g = 0; g < font->glyphs.size(); ++g) doc(*s).font_view.selection.insert(g);
  return s;
}

void BM_SkeletoniseOneWorkerAndAll(benchmark::State& state) {
  auto s = dejavu_two_hundred_selected();
  if (doc(*s).font->glyphs.size() < 200) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  const Font drawn = *doc(*s).font;
  const std::size_t all = skeleton_worker_count();
  // One run on `workers` threads from the drawn font; its seconds.
  const auto run = [&](std::size_t workers) {
    doc(*s).font = std::make_shared<Font>(drawn);
    doc(*s).undo.clear();
    const auto start = std::chrono::steady_clock::now();
    skeletonise_on_workers(*s, SkeletonParams{}, workers);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double one = 0, many = 0, many_cpu = 0;
  for (auto _ : state) {
    one += run(1);
    const std::clock_t cpu = std::clock();
    many += run(all);
    many_cpu += double(std::clock() - cpu) / CLOCKS_PER_SEC;
  }
  // Processor time over wall time of the all-worker runs: how many
  // processors the workers really had.
  state.counters["busy_processors"] = many_cpu / many;
  // What the scheduling allows on an idle machine, from each glyph timed
  // alone: chunking_bound for ordered chunks each kept by its thread, and
  // sharing_bound for the workers' schedule, where a thread done with its
  // chunk takes the rest of the fullest other chunk from its back. A speedup
  // well under sharing_bound means the processors were busy with other work.
  std::vector<double> alone;
  const auto every = doc(*s).font_view.selection;
  for (std::size_t g = 0; g < drawn.glyphs.size(); ++g) {
    doc(*s).font_view.selection = {g};
    alone.push_back(run(1));
  }
  doc(*s).font_view.selection = every;
  const std::size_t length = chunk_length(alone.size(), all);
  struct Range {
    std::size_t next, end;
  };
  std::vector<Range> ranges;
  double longest_chunk = 0, sum = 0;
  for (std::size_t c = 0; c < alone.size(); c += length) {
    ranges.push_back({c, std::min(alone.size(), c + length)});
    double chunk = 0;
    for (std::size_t i = c; i < ranges.back().end; ++i) chunk += alone[i];
    longest_chunk = std::max(longest_chunk, chunk);
    sum += chunk;
  }
  // Each thread's clock; the thread that is free first claims the next item.
  std::vector<double> clock(ranges.size(), 0);
  for (;;) {
    const std::size_t w = std::size_t(std::min_element(clock.begin(), clock.end()) - clock.begin());
    std::optional<std::size_t> item;
    if (ranges[w].next < ranges[w].end) {
      item = ranges[w].next++;
    } else {
      std::size_t fullest = 0;
      for (std::size_t c = 1; c < ranges.size(); ++c)
        if (ranges[c].end - ranges[c].next > ranges[fullest].end - ranges[fullest].next) fullest = c;
      if (ranges[fullest].next < ranges[fullest].end) item = --ranges[fullest].end;
    }
    if (!item) break;
    clock[w] += alone[*item];
  }
  state.counters["chunking_bound"] = sum / longest_chunk;
  state.counters["sharing_bound"] = sum / *std::max_element(clock.begin(), clock.end());
  const double speedup = one / many;
  state.counters["skeleton_speedup"] = speedup;
  state.counters["workers"] = double(all);
  state.counters["per_processor"] = speedup / double(std::min<std::size_t>(all, 8));
  state.counters["one_worker_s"] = one / double(state.iterations());
  state.counters["all_workers_s"] = many / double(state.iterations());
  state.counters["steps"] = double(doc(*s).undo.size());
}
BENCHMARK(BM_SkeletoniseOneWorkerAndAll)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace quillora
