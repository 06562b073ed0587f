// The edit-command frame over a whole font: "Round coordinates" and "Correct
// contour direction" in all masters on every glyph of a three-master font
// made from DejaVu Sans, beside the bare operations on copies of the same
// layers in the same run. The frame's run is the repeated one, on a font the
// first run already rounded and corrected: it takes the snapshot, copies each
// layer, runs the operation, compares, stores nothing and pushes no step (no
// `touch`). Counters: frame_ratio (frame time over bare time, target at most
// 1.3) and pushed (steps the repeated runs added: 0 when the operation gives
// the same layer when run twice).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "../tests/outline/ft_outlines.h"
#include "app/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "model/font.h"
#include "model/glyph_set.h"
#include "model/outline.h"
#include "outline/overlap.h"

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
  s->font = dejavu_three_masters();
  s->current_master = s->font->masters[0].id;
  s->view = View::Font;
  for (std::size_t g = 0; g < s->font->glyphs.size(); ++g) s->font_view.selection.insert(g);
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
  const std::size_t steps = s->undo.size();
  double frame = 0, bare = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    command(*s);
    frame += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bare += bare_seconds(*s->font, op);
  }
  state.counters["frame_ratio"] = frame / bare;
  state.counters["pushed"] = double(s->undo.size() - steps);
  state.counters["glyphs"] = double(s->font->glyphs.size());
}

void BM_RoundCoordinatesAllMasters(benchmark::State& state) {
  run_frame_beside_bare(state, round_coordinates_in_all_masters, [](Layer& l) { round_layer_coordinates(l); });
}
BENCHMARK(BM_RoundCoordinatesAllMasters)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CorrectContourDirectionAllMasters(benchmark::State& state) {
  run_frame_beside_bare(state, correct_direction_in_all_masters, [](Layer& l) { correct_contour_direction(l); });
}
BENCHMARK(BM_CorrectContourDirectionAllMasters)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quillora
