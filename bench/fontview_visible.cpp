// The Font view's visible sequence without a window (the view's frames are
// in bench_frames): a synthetic font of 65 535 glyphs of two contours each
// (code points from U+4E00) with a search and a sort by name (filter_ms),
// and Noto Sans CJK where fonts-noto-cjk is installed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/fontview/visible.h"
#include "core/formats/load_font_file.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

std::shared_ptr<Font> large_font() {
  auto f = std::make_shared<Font>();
  f->glyphs.reserve(65535);
  const std::string master = f->masters[0].id;
  for (uint32_t i = 0; i < 65535; ++i) {
    Glyph g = new_glyph(fmt::format("uni{:04X}", 0x4E00 + i), 0x4E00 + i);
    Layer layer;
    layer.width = 1000;
    const double dx = double(i % 97);
    for (int c = 0; c < 2; ++c) {
      Contour contour;
      contour.closed = true;
      const double x0 = 80 + c * 420 + dx, x1 = x0 + 340;
      for (auto [x, y] : {std::pair{x0, -80.0}, {x1, -80.0}, {x1, 760.0}, {x0, 760.0}})
        contour.nodes.push_back(Node{x, y, NodeKind::Line});
      layer.contours.push_back(std::move(contour));
    }
    g.layers[master] = std::move(layer);
    f->glyphs.emplace_back(std::move(g));
  }
  reindex_glyphs(*f);
  return f;
}

void BM_VisibleSequenceSearchAndNameSort(benchmark::State& st) {
  const auto font = large_font();
  FilterMemberships memberships;
  double total_ms = 0;
  size_t runs = 0;
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    FilterContext ctx{*font, font->masters[0].id, memberships};
    std::vector<size_t> v = visible_glyphs(ctx, GlyphFilter{}, make_glyph_search("4e1"));
    sort_visible_glyphs(*font, font->masters[0].id, {ListColumn::Name, SortDirection::Descending}, v, {});
    benchmark::DoNotOptimize(v);
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  st.counters["filter_ms"] = runs ? total_ms / double(runs) : 0;
}
BENCHMARK(BM_VisibleSequenceSearchAndNameSort)->Unit(benchmark::kMillisecond);

// The same sequence on a real CJK font, when fonts-noto-cjk is installed and
// compiled fonts can be imported.
void BM_VisibleSequenceOfNotoCjk(benchmark::State& st) {
  const std::filesystem::path path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  if (!std::filesystem::exists(path)) {
    st.SkipWithError("fonts-noto-cjk is not installed");
    return;
  }
  auto font = load_font_file(path, Lang::Fr);
  if (!font) {
    st.SkipWithError(("the CJK font cannot be imported: " + font.error()).c_str());
    return;
  }
  FilterMemberships memberships;
  for (auto _ : st) {
    FilterContext ctx{*font, font->masters[0].id, memberships};
    std::vector<size_t> v = visible_glyphs(ctx, GlyphFilter{}, make_glyph_search("uni4e"));
    sort_visible_glyphs(*font, font->masters[0].id, {ListColumn::Name, SortDirection::Ascending}, v, {});
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_VisibleSequenceOfNotoCjk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
