// The generative previews: their keys and freshness hashes, the two caches,
// the background job with its debounce, and the writes of the Generative
// mode into the font.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <tuple>

#include <fmt/format.h>

#include "app/lab/lab.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "core/common/text.h"
#include "core/effects/apply.h"
#include "core/model/em_scale.h"
#include "core/model/outline.h"
#include "core/modules/modules.h"

namespace quillora {

bool PreviewJobState::finished() const { return done() >= items; }

std::size_t PreviewJobState::done() const {
  return job ? std::min<std::size_t>(std::size_t(job->progress.done.load()), items) : 0;
}

// ---- keys and hashes ----

void hash_effect_params(SipHash13& h, const EffectParams& p) {
  h.write_u64(std::uint64_t(p.kind));
  h.write_f64(p.p1);
  h.write_f64(p.p2);
  h.write_f64(p.angle);
  h.write_f64(p.p4);
  h.write_f64(p.variation);
  h.write_u64(p.seed);
  if (p.kind != EffectKind::Inflate) return;
  const InflateSettings& i = p.inflate;
  for (double v : {i.amount, i.tip, i.lip, i.fusion, i.pressure, i.tension, i.flare, i.elasticity, i.softness,
                   i.round_ends, i.entry, i.calm})
    h.write_f64(v);
}

std::uint64_t preview_base_key(const std::vector<std::string>& values) {
  SipHash13 h;
  for (const std::string& v : values) {
    h.write_bytes(v);
    h.write_u8(0xFF);
  }
  return h.finish();
}

std::uint64_t current_base_key(const AppState& s) {
  return preview_base_key({std::to_string(s.edit_generation), doc(s).current_master,
                           s.lab.from_background ? "true" : "false"});
}

std::uint64_t settings_fingerprint(const AppState& s) {
  SipHash13 h;
  h.write_u64(current_base_key(s));
  hash_effect_params(h, s.gen_params);
  return h.finish();
}

std::uint64_t lab_job_key(const AppState& s) {
  return preview_base_key({std::to_string(settings_fingerprint(s)),
                           s.lab_glyph ? std::to_string(*s.lab_glyph) : std::string("none")});
}

std::optional<EffectParams> preview_params(const AppState& s, PreviewKey key) {
  const std::size_t glyph = key.kind == PreviewKind::Glyph ? key.value : s.lab_glyph.value_or(SIZE_MAX);
  if (!doc(s).font || glyph >= doc(s).font->glyphs.size()) return std::nullopt;
  EffectParams start = s.gen_params;
  if (key.kind == PreviewKind::Vignette && EffectKind(key.value) != s.gen_params.kind) {
    start = effect_defaults(EffectKind(key.value), em_scale(*doc(s).font));
    start.seed = s.gen_params.seed;
    start.variation = s.gen_params.variation;
  }
  return vary_effect_params(start, doc(s).font->glyphs[glyph]->name);
}

std::uint64_t preview_hash(const AppState& s, std::uint64_t base, PreviewKey key) {
  SipHash13 h;
  h.write_u64(base);
  if (key.kind == PreviewKind::Vignette) {
    h.write_bytes("vignette");
    h.write_u8(0xFF);
    h.write_u64(s.lab_glyph.value_or(0));
  } else {
    h.write_u64(key.value);
  }
  if (const auto params = preview_params(s, key)) hash_effect_params(h, *params);
  return h.finish();
}

bool preview_fresh(const AppState& s, PreviewKey key) {
  const auto it = s.lab.preview_cache.find(key);
  return it != s.lab.preview_cache.end() && it->second.hash == preview_hash(s, current_base_key(s), key);
}

Path cached_filled_contours(AppState& s, std::size_t glyph) {
  const std::uint64_t base = current_base_key(s);
  auto& cache = s.lab.contour_cache;
  if (const auto it = cache.find(glyph); it != cache.end() && it->second.base_key == base) return it->second.path;
  Path path;
  if (doc(s).font && glyph < doc(s).font->glyphs.size())
    for (const Contour& c : glyph_filled_contours(*doc(s).font, glyph, doc(s).current_master, s.lab.from_background))
      append_contour_path(c, path);
  cache[glyph] = FilledOutlineEntry{base, path};
  return path;
}

const std::array<EffectKind, kEffectKindCount>& effect_grid_order() {
  using K = EffectKind;
  static const std::array<EffectKind, kEffectKindCount> order = {
      K::Inflate, K::Stripes, K::Hatch,   K::Halftone, K::Rings,   K::Neon,  K::Wire,  K::Slices, K::Shards,
      K::Voronoi, K::Extrude, K::Shadow,  K::Stencil,  K::Rough,   K::Zigzag, K::Truchet, K::Pixels};
  return order;
}

std::vector<PreviewKey> lab_work_list(const AppState& s, const std::vector<std::size_t>& drawn) {
  std::vector<PreviewKey> keys;
  if (s.lab_glyph) {
    keys.push_back(PreviewKey::glyph(*s.lab_glyph));
    for (EffectKind k : effect_grid_order()) keys.push_back(PreviewKey::vignette(k));
  }
  for (std::size_t g : drawn)
    if (g != s.lab_glyph) keys.push_back(PreviewKey::glyph(g));
  return keys;
}

std::vector<EffectGlyphJob> stale_preview_jobs(const AppState& s, const std::vector<PreviewKey>& keys) {
  std::vector<EffectGlyphJob> jobs;
  const std::uint64_t base = current_base_key(s);
  for (const PreviewKey& key : keys) {
    const std::uint64_t hash = preview_hash(s, base, key);
    const auto it = s.lab.preview_cache.find(key);
    if (it != s.lab.preview_cache.end() && it->second.hash == hash) continue;
    const auto params = preview_params(s, key);
    if (!params) continue;
    const std::size_t glyph = key.kind == PreviewKind::Glyph ? key.value : *s.lab_glyph;
    jobs.push_back({.key = key, .hash = hash, .glyph = glyph, .params = *params});
  }
  return jobs;
}

// ---- the job ----

std::chrono::steady_clock::time_point lab_now(const AppState& s) {
  return s.lab.clock ? s.lab.clock() : std::chrono::steady_clock::now();
}

// The preview job is driven only in the Generative mode: in the other it
// waits, and counts for nothing.
bool lab_jobs_busy(const AppState& s) {
  const bool previews = s.lab.mode == LabMode::Generative && (s.lab.job || s.lab.debounce_start);
  return previews || s.lab.apply_job.has_value();
}

namespace {

void lab_repaint_after(AppState& s, double seconds) {
  if (s.gui) s.gui->request_repaint_after(seconds);
}

// A job over the items on a copy of the font (its glyphs shared
// copy-on-write), not started yet.
std::shared_ptr<EffectJob> new_lab_job(AppState& s, std::vector<EffectGlyphJob> items, bool from_background) {
  auto job = std::make_shared<EffectJob>();
  job->glyphs = std::move(items);
  job->font = std::make_shared<const Font>(*doc(s).font);
  job->master = doc(s).current_master;
  job->from_background = from_background;
  job->progress.total = job->glyphs.size();
  return job;
}

bool launch_lab_job(AppState& s, const std::shared_ptr<EffectJob>& job) {
  return s.lab.start_job ? s.lab.start_job(job) : start_effect_driver(job);
}

// Moves the results the workers have left in the job's slots into the cache.
// What they replace was built by the workers: it is freed on the jobs'
// helper thread, as is everything else the workers allocated.
void receive_previews(AppState& s) {
  if (!s.lab.job || !s.lab.job->job || !s.lab.job->job->slots) return;
  PreviewJobState& state = *s.lab.job;
  EffectJob& job = *state.job;
  std::shared_ptr<std::vector<PreviewEntry>> replaced;
  for (std::size_t i = 0; i < state.items; ++i) {
    if (state.taken[i] || !job.slots[i].ready.load(std::memory_order_acquire)) continue;
    state.taken[i] = 1;
    EffectGlyphResult& r = job.slots[i].value;
    auto [it, inserted] = s.lab.preview_cache.try_emplace(r.key);
    if (!inserted) {
      if (!replaced) replaced = std::make_shared<std::vector<PreviewEntry>>();
      replaced->push_back(std::move(it->second));
    }
    if (r.key.kind == PreviewKind::Glyph) ++state.glyphs_taken;
    it->second = PreviewEntry{std::move(r.path), std::move(r.contours), std::move(r.source), r.hash, std::move(r.fill)};
    ++s.lab.results_received;
  }
  if (replaced) release_in_background(std::move(replaced));
}

// Drops the preview job: its workers stop after their current glyph, unheard.
void drop_preview_job(AppState& s) {
  if (s.lab.job && s.lab.job->job) {
    s.lab.job->job->progress.cancel = true;
    s.lab.retired_jobs.push_back(std::move(s.lab.job->job));
  }
  s.lab.job.reset();
}

// Frees the dropped jobs whose driver has let go of them: the results nobody
// took on the helper thread, the rest (the font copy, the items) here.
void sweep_retired_jobs(AppState& s) {
  auto& jobs = s.lab.retired_jobs;
  for (auto it = jobs.begin(); it != jobs.end();) {
    EffectJob& job = **it;
    if (!job.ended.load(std::memory_order_acquire) || it->use_count() != 1) {
      ++it;
      continue;
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    if (job.slots) {
      auto left = std::make_shared<std::vector<EffectGlyphResult>>();
      for (std::size_t i = 0; i < job.glyphs.size(); ++i)
        if (job.slots[i].ready.load(std::memory_order_acquire)) left->push_back(std::move(job.slots[i].value));
      release_in_background(std::move(left));
    }
    it = jobs.erase(it);
  }
}

}  // namespace

void drive_preview_job(AppState& s, const std::vector<std::size_t>& drawn) {
  // Whether the job had finished is read before the channel is emptied, so
  // that every counted result is taken in this frame.
  sweep_retired_jobs(s);
  // A job whose driver could not start ends without its results: over too.
  const bool finished =
      s.lab.job && (s.lab.job->finished() || (s.lab.job->job && s.lab.job->job->ended.load(std::memory_order_acquire)));
  receive_previews(s);
  const std::uint64_t fingerprint = settings_fingerprint(s);
  const std::uint64_t key = lab_job_key(s);
  // A job under way for these settings: nothing to decide until it ends.
  if (s.lab.job && s.lab.job->key == key && !finished && !s.lab.apply_when_done) {
    lab_repaint_after(s, 0.06);
    return;
  }
  // Nothing was stale for these settings, these glyphs and this cache: it
  // still holds, the previews changing only by a job.
  SipHash13 settled;
  settled.write_u64(key);
  settled.write_u64(s.lab.preview_cache.size());
  for (std::size_t g : drawn) settled.write_u64(g);
  const std::uint64_t settled_key = settled.finish();
  if (!s.lab.job && !s.lab.apply_when_done && s.lab.settled_key == settled_key) return;
  const std::vector<EffectGlyphJob> items = stale_preview_jobs(s, lab_work_list(s, drawn));
  if (s.lab.apply_when_done) {
    if (fingerprint != s.lab.apply_fingerprint) {
      s.lab.apply_when_done = false;
    } else if (std::none_of(items.begin(), items.end(), [](const EffectGlyphJob& j) {
                 return j.key.kind == PreviewKind::Glyph;
               })) {
      s.lab.apply_when_done = false;
      apply_effect_to_drawn(s);
      return;  // the font changed: the next frame starts over
    }
  }
  if (items.empty()) {
    if (finished) drop_preview_job(s);
    s.lab.debounce_start.reset();
    if (!s.lab.job) s.lab.settled_key = settled_key;
  } else if (!s.lab.job || s.lab.job->key != key || finished) {
    const auto now = lab_now(s);
    if (!s.lab.debounce_start || s.lab.debounce_key != key) {
      s.lab.debounce_start = now;
      s.lab.debounce_key = key;
    }
    const auto waited = now - *s.lab.debounce_start;
    if (waited < kPreviewDebounce) {
      lab_repaint_after(s, std::chrono::duration<double>(kPreviewDebounce - waited).count());
    } else {
      drop_preview_job(s);
      const std::size_t count = items.size();
      auto job = new_lab_job(s, items, s.lab.from_background);
      job->fill = s.lab.preview_fill;
      add_result_slots(*job);
      if (launch_lab_job(s, job)) {
        s.lab.job = PreviewJobState{std::move(job), std::vector<char>(count, 0), count, key};
        s.lab.job->glyph_items = std::size_t(std::count_if(items.begin(), items.end(), [](const EffectGlyphJob& j) {
          return j.key.kind == PreviewKind::Glyph;
        }));
        ++s.lab.restarts;
      }
      s.lab.debounce_start.reset();
    }
  }
  if (s.lab.job) lab_repaint_after(s, 0.06);
}

// ---- writes ----

namespace {

std::string lab_effect_name(const AppState& s) {
  return std::string(effect_display_name(s.gen_params.kind).in(s.lang));
}

// Writes the preview when it is fresh, else computes the effect now; on the
// font given (the active one, inside an open step).
bool write_from_preview(AppState& s, Font& font, std::size_t glyph) {
  const PreviewKey key = PreviewKey::glyph(glyph);
  const auto it = s.lab.preview_cache.find(key);
  if (it != s.lab.preview_cache.end() && it->second.hash == preview_hash(s, current_base_key(s), key))
    return write_effect_result(font, glyph, doc(s).current_master, it->second.source, it->second.result);
  return apply_effect(font, glyph, doc(s).current_master, s.gen_params, s.lab.from_background);
}

std::string drawn_status(const AppState& s, std::size_t n, std::string_view effect, std::size_t m, std::size_t k) {
  std::string text = counted_format(tr(s.lang, "{} {glyphe|glyphes} en {}", "{} {glyph|glyphs} in {}"), s.lang, n, effect);
  if (k > 0)
    text += counted_format(tr(s.lang, " \u00b7 {} {dessin|dessins} dans {}\u00a0{autre master|autres masters}",
                              " \u00b7 {} {drawing|drawings} in {}\u00a0{other master|other masters}"),
                           s.lang, m, k);
  return text;
}

// Whether the glyph's layer of the master has a drawing of its own for the
// effect to reshape. A glyph of components alone stays composite, and one with
// contours and components keeps its components: they follow the effect on
// their base glyphs.
bool reshapes_glyph(const Font& font, std::size_t glyph, std::string_view master, bool from_background) {
  const auto& layers = font.glyphs[glyph]->layers;
  const auto it = layers.find(master);
  return it != layers.end() && has_own_drawing(it->second, from_background);
}

// Writes the effect into the glyph's own drawing, its components kept. The
// preview, made from the whole glyph, serves a glyph without components.
bool write_own_drawing_effect(AppState& s, Font& font, std::size_t glyph) {
  const auto& layers = font.glyphs[glyph]->layers;
  const auto it = layers.find(doc(s).current_master);
  if (it == layers.end()) return false;
  if (it->second.components.empty()) return write_from_preview(s, font, glyph);
  return apply_effect_to_own_drawing(font, glyph, doc(s).current_master, s.gen_params, s.lab.from_background);
}

}  // namespace

std::vector<std::size_t> drawn_glyphs_to_reshape(const AppState& s) {
  std::vector<std::size_t> out;
  for (std::size_t g : drawn_glyphs(s))
    if (reshapes_glyph(*doc(s).font, g, doc(s).current_master, s.lab.from_background)) out.push_back(g);
  return out;
}

bool apply_effect_from_preview(AppState& s, std::size_t glyph) {
  if (!doc(s).font || glyph >= doc(s).font->glyphs.size()) return false;
  // The preview's hash reads the font as it stands: decide before writing.
  return write_from_preview(s, *doc(s).font, glyph);
}

// The step of an effect applied, named as the apply buttons' tool is: "Lab
// effect", and " · 5 glyphs" over several.
namespace {
std::string lab_effect_step_label(const AppState& s, std::size_t glyphs) {
  return font_undo_label(tr(s.lang, "Effet du Lab", "Lab effect"), glyphs, s.lang);
}
}  // namespace

void apply_effect_to_glyph(AppState& s, std::size_t glyph) {
  if (!doc(s).font || glyph >= doc(s).font->glyphs.size()) return;
  bool wrote = false;
  recorded_font_edit(s, [&](Font&) { wrote = apply_effect_from_preview(s, glyph); }, lab_effect_step_label(s, 1));
  if (!wrote) return;
  s.status_text =
      fmt::format(fmt::runtime(tr(s.lang, "{} : {} {}", "{}: {} {}")), doc(s).font->glyphs[glyph]->name, lab_effect_name(s),
                  tr(s.lang, "appliqué, l'original est en arrière-plan", "applied, the original is in the background"));
}

void apply_effect_to_drawn(AppState& s) {
  if (!doc(s).font) return;
  std::vector<std::string> others;
  if (s.lab.gen_all_masters)
    for (const Master& m : doc(s).font->masters)
      if (m.id != doc(s).current_master) others.push_back(m.id);
  if (others.empty()) {
    const std::vector<std::size_t> drawn = drawn_glyphs_to_reshape(s);
    std::size_t n = 0;
    recorded_font_edit(
        s,
        [&](Font& f) {
          for (std::size_t g : drawn)
            if (write_own_drawing_effect(s, f, g)) ++n;
        },
        lab_effect_step_label(s, drawn.size()));
    s.status_text = drawn_status(s, n, lab_effect_name(s), 0, 0);
    return;
  }
  // The other masters take minutes on a large font: they go to the workers,
  // and everything is written in one step when the last result is in.
  if (s.lab.apply_job) return;
  std::vector<EffectGlyphJob> items;
  for (const std::string& master : others)
    for (std::size_t g = 0; g < doc(s).font->glyphs.size(); ++g)
      if (reshapes_glyph(*doc(s).font, g, master, s.lab.from_background))
        items.push_back({.key = PreviewKey::glyph(g),
                         .glyph = g,
                         .params = vary_effect_params(s.gen_params, doc(s).font->glyphs[g]->name),
                         .master = master,
                         .own_drawing = true});
  ApplyJobState a;
  a.items = items.size();
  a.generation = s.edit_generation;
  a.master = doc(s).current_master;
  a.params = s.gen_params;
  a.from_background = s.lab.from_background;
  a.other_masters = others.size();
  auto job = new_lab_job(s, std::move(items), s.lab.from_background);
  auto [sender, receiver] = make_channel<EffectGlyphResult>();
  job->sender.emplace(std::move(sender));
  if (!launch_lab_job(s, job)) return;
  a.job = std::move(job);
  a.receiver.emplace(std::move(receiver));
  s.lab.apply_job = std::move(a);
}

void drive_apply_job(AppState& s) {
  if (!s.lab.apply_job) return;
  ApplyJobState& a = *s.lab.apply_job;
  for (;;) {
    auto got = a.receiver->try_receive();
    if (got.status == ReceiveStatus::Value) {
      a.results.push_back(std::move(*got.value));
      continue;
    }
    if (got.status == ReceiveStatus::Empty) {
      lab_repaint_after(s, 0.06);
      return;
    }
    break;  // closed: every worker has stopped
  }
  ApplyJobState done = std::move(*s.lab.apply_job);
  s.lab.apply_job.reset();
  if (done.results.size() < done.items) return;  // cancelled
  if (s.edit_generation != done.generation || doc(s).current_master != done.master) {
    s.status_text = tr(s.lang, "Application abandonnée : la fonte a changé pendant le calcul",
                       "Apply dropped: the font changed during the computation");
    return;
  }
  const std::vector<std::size_t> drawn = drawn_glyphs_to_reshape(s);
  std::size_t n = 0, m = 0;
  std::sort(done.results.begin(), done.results.end(), [](const EffectGlyphResult& x, const EffectGlyphResult& y) {
    return std::tie(x.master, x.glyph) < std::tie(y.master, y.glyph);
  });
  recorded_font_edit(
      s,
      [&](Font& f) {
        for (std::size_t g : drawn)
          if (write_own_drawing_effect(s, f, g)) ++n;
        for (EffectGlyphResult& r : done.results) {
          if (r.source.empty() || r.contours.empty()) continue;
          if (write_effect_result(f, r.glyph, r.master, std::move(r.source), std::move(r.contours), true)) ++m;
        }
      },
      lab_effect_step_label(s, drawn.size()));
  s.status_text = drawn_status(s, n, effect_display_name(done.params.kind).in(s.lang), m,
                               done.other_masters);
}

void cancel_apply(AppState& s) {
  s.lab.apply_when_done = false;
  if (s.lab.apply_job) {
    s.lab.apply_job->job->progress.cancel = true;
    s.lab.apply_job.reset();
  }
}

void request_apply_to_drawn(AppState& s) {
  if (!s.lab.job && !s.lab.debounce_start) {
    apply_effect_to_drawn(s);
    return;
  }
  s.lab.apply_when_done = true;
  s.lab.apply_fingerprint = settings_fingerprint(s);
  s.status_text = tr(s.lang, "Application dès que le calcul est fini", "Applying as soon as the computation ends");
}

void apply_modules_to_glyph(AppState& s, std::size_t glyph) {
  if (!doc(s).font || glyph >= doc(s).font->glyphs.size()) return;
  bool wrote = false;
  recorded_font_edit(s, [&](Font& f) {
    // The grid the canvas shows is the font's from now on, untouched
    // steppers or not.
    if (!f.glyphs[glyph]->modules.empty()) writable_module_grid(f);
    wrote = module_outline(f, glyph, doc(s).current_master);
  }, std::string(tr(s.lang, "Contour en modules", "Module outline")));
  if (!wrote) return;
  s.status_text =
      fmt::format(fmt::runtime(tr(s.lang, "{} : {}", "{}: {}")), doc(s).font->glyphs[glyph]->name,
                  tr(s.lang, "contour en modules posé dans le calque", "module outline written to the layer"));
}

void apply_modules_to_all(AppState& s) {
  if (!doc(s).font) return;
  std::size_t n = 0;
  recorded_font_edit(s, [&](Font& f) {
    if (!module_glyph_indices(f.glyphs).empty()) writable_module_grid(f);
    n = rebuild_module_glyphs(f, doc(s).current_master);
  });
  s.status_text = counted_format(tr(s.lang, "{} {glyphe|glyphes} en modules {posé|posés} dans le master",
                                    "{} module {glyph|glyphs} written to the master"),
                                 s.lang, n);
}

std::uint64_t shuffled_seed(std::chrono::system_clock::time_point now) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  if (ns < 0) return 1;
  return std::uint64_t(ns) % 10000;
}

}  // namespace quillora
