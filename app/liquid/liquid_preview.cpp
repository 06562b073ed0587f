#include "app/liquid/liquid_preview.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "app/shell/app_state.h"
#include "app/shell/gui_context.h"
#include "core/common/siphash.h"
#include "core/model/font.h"
#include "core/model/outline.h"
#include "platform/thread.h"
#include "core/stroke/liquid.h"

namespace quillora {
namespace {

std::atomic<std::size_t> built_count{0};

// What a glyph's preview is made from, read in place: the glyph's strokes
// and base are copied only by the builder.
struct PreviewInputs {
  const std::vector<LiquidStroke>* strokes = nullptr;
  const std::vector<Contour>* base = nullptr;
  LiquidStyle matter;
  double width = 0;
  uint64_t hash = 0;
};

const std::vector<Contour> kNoBase;

std::optional<PreviewInputs> preview_inputs(const AppState& s, std::size_t g) {
  if (!doc(s).font || g >= doc(s).font->glyphs.size()) return std::nullopt;
  const Glyph& glyph = *doc(s).font->glyphs[g];
  if (glyph.liquid.empty()) return std::nullopt;
  PreviewInputs in;
  in.matter = liquid_style_for_master(*doc(s).font, doc(s).current_master);
  if (auto it = glyph.layers.find(doc(s).current_master); it != glyph.layers.end()) in.width = it->second.width;
  in.strokes = &glyph.liquid;
  auto it = glyph.liquid_base.find(doc(s).current_master);
  in.base = it != glyph.liquid_base.end() ? &it->second : &kNoBase;
  in.hash = liquid_preview_hash(*in.base, *in.strokes, in.matter, in.width);
  return in;
}

std::optional<LiquidPreview> build_preview(const PreviewInputs& in) {
  auto outline = liquid_outline(*in.strokes, *in.base, in.matter, in.width);
  ++built_count;
  if (!outline) return std::nullopt;
  LiquidPreview p;
  p.width = outline->second;
  p.contours = outline->first.size();
  for (const Contour& c : outline->first) {
    for (const Node& n : c.nodes)
      if (is_on_curve(n.kind)) ++p.nodes;
    append_contour_path(c, p.path);
  }
  return p;
}

// Builds and stores the preview of inputs that changed (the cache untouched
// when the builder gives nothing).
std::optional<LiquidPreview> rebuild(AppState& s, std::size_t g, const PreviewInputs& in) {
  auto p = build_preview(in);
  if (!p) return std::nullopt;
  s.liquid.previews[g] = {*p, in.hash};
  return p;
}

// Previews built on worker threads: one request per glyph of a view state
// (named by its number, never by its address, which a later state may
// take; a newer request takes the older one's place), the results kept under the hash
// of the inputs they were made from, so that only a result made from the
// inputs shown now is ever stored.
struct PreviewWork {
  using Key = std::pair<uint64_t, std::size_t>;
  struct Request {
    uint64_t hash = 0;
    bool first = false;  // the glyph being edited: built before the others
    std::chrono::steady_clock::time_point since;  // when these inputs were first asked for
    std::vector<LiquidStroke> strokes;
    std::vector<Contour> base;
    LiquidStyle matter;
    double width = 0;
  };
  struct Done {
    uint64_t hash = 0;
    std::optional<LiquidPreview> preview;  // none: the builder gave nothing
  };
  std::mutex mutex;
  std::condition_variable wake;
  std::map<Key, Request> waiting;
  std::map<Key, uint64_t> running;
  std::map<Key, Done> done;
  std::size_t workers = 0, idle = 0;

  // The request to build next: the edited glyph's first, never a glyph a
  // worker is building (its result could land after the newer one's), and
  // another glyph only once its inputs have held still for a while (a drag
  // of the matter changes them all in every frame).
  std::map<Key, Request>::iterator next(std::chrono::steady_clock::time_point now);
};

// Kept for the whole run: a detached worker may outlive every view state.
const std::shared_ptr<PreviewWork>& preview_work() {
  static const auto* work = new std::shared_ptr<PreviewWork>(std::make_shared<PreviewWork>());
  return *work;
}

constexpr std::size_t kPreviewWorkers = 1;
// How long the inputs of a glyph other than the edited one hold still before
// its preview is built.
constexpr auto kThumbnailSettle = std::chrono::milliseconds(120);

std::map<PreviewWork::Key, PreviewWork::Request>::iterator PreviewWork::next(std::chrono::steady_clock::time_point now) {
  auto pick = waiting.end();
  for (auto it = waiting.begin(); it != waiting.end(); ++it) {
    if (running.count(it->first)) continue;
    if (it->second.first) return it;
    if (pick == waiting.end() && now - it->second.since >= kThumbnailSettle) pick = it;
  }
  return pick;
}
// A worker without requests waits this long before it ends: a drag asks for
// previews in every frame, and starting threads costs the interface.
constexpr auto kPreviewWorkerLinger = std::chrono::milliseconds(300);
constexpr std::size_t kPreviewWorkerStack = std::size_t{16} << 20;

void preview_worker(const std::shared_ptr<PreviewWork>& work) {
  // Below the interface and the renderer, as the other previews.
  lower_thread_priority(10);
  for (;;) {
    PreviewWork::Key key;
    PreviewWork::Request r;
    {
      std::unique_lock lock(work->mutex);
      work->idle += 1;
      const auto idle_since = std::chrono::steady_clock::now();
      auto it = work->next(idle_since);
      // Thumbnails still settling are looked at again in a while.
      while (it == work->waiting.end()) {
        const auto now = std::chrono::steady_clock::now();
        if (work->waiting.empty() && now - idle_since >= kPreviewWorkerLinger) {
          work->idle -= 1;
          work->workers -= 1;
          return;
        }
        work->wake.wait_for(lock, work->waiting.empty() ? kPreviewWorkerLinger : kThumbnailSettle / 4);
        it = work->next(std::chrono::steady_clock::now());
      }
      work->idle -= 1;
      key = it->first;
      r = std::move(it->second);
      work->waiting.erase(it);
      work->running[key] = r.hash;
    }
    PreviewInputs in;
    in.strokes = &r.strokes;
    in.base = &r.base;
    in.matter = r.matter;
    in.width = r.width;
    in.hash = r.hash;
    std::optional<LiquidPreview> p = build_preview(in);
    {
      std::lock_guard lock(work->mutex);
      work->running.erase(key);
      // Results of states gone for good are never taken: dropped now and then.
      if (work->done.size() > 4096) work->done.clear();
      work->done[key] = {r.hash, std::move(p)};
    }
    work->wake.notify_all();
    request_repaint_from_any_thread();
  }
}

// Hands the inputs to the workers unless they have them already; false when
// no worker could start.
bool request_preview(const PreviewWork::Key& key, const PreviewInputs& in, bool first) {
  const auto& work = preview_work();
  std::lock_guard lock(work->mutex);
  if (auto run = work->running.find(key); run != work->running.end() && run->second == in.hash) return true;
  auto [wait, added] = work->waiting.try_emplace(key);
  if (!added && wait->second.hash == in.hash) {
    wait->second.first = wait->second.first || first;
    return true;
  }
  wait->second = {in.hash, first, std::chrono::steady_clock::now(), *in.strokes, *in.base, in.matter, in.width};
  if (work->idle > 0 || work->workers >= kPreviewWorkers) {
    work->wake.notify_one();
    return true;
  }
  auto started = Thread::spawn("liquide", kPreviewWorkerStack, [w = work] { preview_worker(w); });
  if (!started) {
    if (work->workers > 0) return true;
    work->waiting.erase(wait);
    return false;
  }
  started->detach();
  work->workers += 1;
  return true;
}

// What the workers last built for the glyph. A preview is handed over once;
// a failure is kept, so that the same inputs are not asked for again.
std::optional<PreviewWork::Done> take_worker_result(const PreviewWork::Key& key) {
  const auto& work = preview_work();
  std::lock_guard lock(work->mutex);
  auto it = work->done.find(key);
  if (it == work->done.end()) return std::nullopt;
  if (!it->second.preview) return it->second;
  PreviewWork::Done d = std::move(it->second);
  work->done.erase(it);
  return d;
}

// While the workers build the current preview, the last one they built
// (exact for the inputs it was made from, stored under their hash) or else
// the stale cached one; none when no worker could start (the caller builds
// it), and the workers' answer once it is for the inputs shown now.
std::optional<std::optional<LiquidPreview>> from_workers(AppState& s, std::size_t g, const PreviewInputs& in,
                                                         bool first) {
  static std::atomic<uint64_t> last_number{0};
  if (s.liquid.worker_number == 0) s.liquid.worker_number = ++last_number;
  const PreviewWork::Key key{s.liquid.worker_number, g};
  auto done = take_worker_result(key);
  if (done && done->preview) s.liquid.previews[g] = {*done->preview, done->hash};
  if (done && done->hash == in.hash) return std::optional<LiquidPreview>(std::move(done->preview));
  if (!request_preview(key, in, first)) return std::nullopt;
  return std::optional<LiquidPreview>(s.liquid.previews.at(g).preview);
}

}  // namespace

uint64_t liquid_preview_hash(const std::vector<Contour>& base, const std::vector<LiquidStroke>& strokes,
                             const LiquidStyle& m, double width) {
  SipHash13 h;
  h.write_u64(base.size());
  for (const Contour& c : base) {
    h.write_u64(c.nodes.size());
    for (const Node& n : c.nodes) {
      h.write_f64(n.x);
      h.write_f64(n.y);
      h.write_u8(uint8_t(n.kind));
      h.write_u8(uint8_t(n.smooth));
    }
    h.write_u8(uint8_t(c.closed));
  }
  h.write_u64(strokes.size());
  for (const LiquidStroke& st : strokes) {
    h.write_u64(st.nodes.size());
    for (const LiquidNode& n : st.nodes) {
      h.write_f64(n.x);
      h.write_f64(n.y);
      h.write_f64(n.r);
    }
  }
  for (double v : {m.mass, m.melt, m.tension, m.wobble, m.smooth, m.step}) h.write_f64(v);
  h.write_f64(width);
  h.write_u8(uint8_t(m.mirror));
  return h.finish();
}

std::optional<LiquidPreview> liquid_preview_peek(const AppState& s, std::size_t g) {
  auto in = preview_inputs(s, g);
  if (!in) return std::nullopt;
  if (auto it = s.liquid.previews.find(g); it != s.liquid.previews.end() && it->second.hash == in->hash)
    return it->second.preview;
  return build_preview(*in);
}

std::optional<LiquidPreview> liquid_preview_latest(AppState& s, std::size_t g) {
  auto in = preview_inputs(s, g);
  if (!in) {
    s.liquid.previews.erase(g);
    return std::nullopt;
  }
  const auto it = s.liquid.previews.find(g);
  if (it != s.liquid.previews.end() && it->second.hash == in->hash) return it->second.preview;
  // Nothing to show meanwhile, or no worker: built here.
  if (it == s.liquid.previews.end()) return rebuild(s, g, *in);
  if (auto p = from_workers(s, g, *in, true)) return *p;
  return rebuild(s, g, *in);
}

bool liquid_preview_current(const AppState& s, std::size_t g) {
  auto it = s.liquid.previews.find(g);
  if (it == s.liquid.previews.end()) return false;
  auto in = preview_inputs(s, g);
  return in && in->hash == it->second.hash;
}

std::optional<LiquidPreview> liquid_preview_budgeted(AppState& s, std::size_t g,
                                                     std::chrono::steady_clock::time_point deadline,
                                                     std::optional<int> frame) {
  LiquidBudgetFrame& made = s.liquid.budget_frame;
  if (frame && made.frame != *frame) {
    made.frame = *frame;
    made.built.clear();
  }
  const std::size_t key = g;
  const auto in = preview_inputs(s, g);
  if (!in) {
    s.liquid.previews.erase(g);
    return std::nullopt;
  }
  const auto it = s.liquid.previews.find(g);
  if (it != s.liquid.previews.end() && it->second.hash == in->hash) return it->second.preview;
  // The builder gave nothing for these inputs when last tried.
  auto& failed = s.liquid.budget_failures;
  if (auto f = failed.find(key); f != failed.end()) {
    if (f->second == in->hash) return std::nullopt;
    failed.erase(f);
  }
  // A stale preview stays drawn while the workers build the current one.
  if (it != s.liquid.previews.end())
    if (auto p = from_workers(s, g, *in, false)) return *p;
  const bool made_this_frame = frame && made.built.count(key) > 0;
  if (!made_this_frame && std::chrono::steady_clock::now() < deadline) {
    if (frame) made.built.insert(key);
    auto p = rebuild(s, g, *in);
    if (!p) {
      if (failed.size() > 4096) failed.clear();
      failed[key] = in->hash;
    }
    return p;
  }
  // Left for a later frame, which nothing else may bring while the window
  // is idle.
  request_repaint_from_any_thread();
  if (it != s.liquid.previews.end()) return it->second.preview;
  return std::nullopt;
}

uint64_t liquid_preview_key(const AppState& s, std::size_t g) {
  auto it = s.liquid.previews.find(g);
  return it == s.liquid.previews.end() ? 0 : it->second.hash;
}

std::size_t liquid_previews_built() { return built_count.load(); }

}  // namespace quillora
