// The Lab's generative preview jobs, without a window (the Lab's frames are
// in bench_frames):
//
// BM_PreviewJob/<Variant> (Stripes, Halftone, Inflate): one job as the Lab
// starts it, over DejaVu Sans a–z A–Z (52 glyphs) and the 17 vignettes of
// the first glyph, on the preview workers (processors − 1, 1 to 8), beside a
// one-thread loop of glyph_filled_contours + generate_effect over the same
// items. Counters: cpu_ratio (the CPU of every thread of the job over the
// loop's; target ≤ 1.3), speedup (the loop's wall time over the job's).
#include <benchmark/benchmark.h>

#include <chrono>

#include <algorithm>
#include <cstdlib>

#include "app/jobs/background_jobs.h"
#include "app/lab/lab.h"
#include "bench_support.h"
#include "core/effects/apply.h"
#include "core/effects/generate.h"
#include "platform/thread_pool.h"
#include "view_scenes.h"

namespace quillora {
namespace {

// The job's items: every glyph with the current effect, then the vignettes
// of glyph 0 (the current kind with the current settings, the others with
// their defaults), as the Lab lists them.
std::vector<EffectGlyphJob> lab_bench_items(const Font& font, EffectKind kind) {
  std::vector<EffectGlyphJob> items;
  const EffectParams current = effect_defaults(kind);
  for (std::size_t g = 0; g < font.glyphs.size(); ++g)
    items.push_back({.key = PreviewKey::glyph(g), .glyph = g,
                     .params = vary_effect_params(current, font.glyphs[g]->name)});
  for (std::size_t k = 0; k < kEffectKindCount; ++k)
    items.push_back({.key = PreviewKey::vignette(EffectKind(k)), .glyph = 0,
                     .params = vary_effect_params(effect_defaults(EffectKind(k)), font.glyphs[0]->name)});
  return items;
}

void BM_PreviewJob(benchmark::State& state, EffectKind kind) {
  const Font* font = bench::dejavu_letters();
  if (!font) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  auto shared = std::make_shared<const Font>(*font);
  const std::string master = font->masters[0].id;
  const std::vector<EffectGlyphJob> items = lab_bench_items(*font, kind);
  double job_cpu = 0, job_wall = 0, loop_cpu = 0, loop_wall = 0;
  std::size_t runs = 0;
  for (auto _ : state) {
    auto job = std::make_shared<EffectJob>();
    job->glyphs = items;
    job->font = shared;
    job->master = master;
    auto [sender, receiver] = make_channel<EffectGlyphResult>();
    job->sender.emplace(std::move(sender));
    const double c0 = bench::process_cpu_ms();
    const auto w0 = std::chrono::steady_clock::now();
    run_generative_workers(effect_worker_count(usable_core_count()), *job);
    job_wall += bench::ms_since(w0);
    job_cpu += bench::process_cpu_ms() - c0;
    std::size_t got = 0;
    while (receiver.try_receive().status == ReceiveStatus::Value) ++got;
    benchmark::DoNotOptimize(got);

    const double c1 = bench::process_cpu_ms();
    const auto w1 = std::chrono::steady_clock::now();
    std::size_t contours = 0;
    for (const EffectGlyphJob& item : items)
      contours += generate_effect(glyph_filled_contours(*font, item.glyph, master, false), item.params).contours.size();
    benchmark::DoNotOptimize(contours);
    loop_wall += bench::ms_since(w1);
    loop_cpu += bench::process_cpu_ms() - c1;
    ++runs;
  }
  if (runs == 0 || loop_cpu <= 0 || job_wall <= 0) return;
  state.counters["cpu_ratio"] = job_cpu / loop_cpu;
  state.counters["speedup"] = loop_wall / job_wall;
  state.counters["items"] = double(items.size());
}

BENCHMARK_CAPTURE(BM_PreviewJob, Stripes, EffectKind::Stripes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PreviewJob, Halftone, EffectKind::Halftone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PreviewJob, Inflate, EffectKind::Inflate)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quillora
