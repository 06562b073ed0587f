#include "app/liquid/liquid_preview.h"

#include <atomic>
#include <map>
#include <set>
#include <utility>

#include "app/shell/app_state.h"
#include "app/shell/gui_context.h"
#include "common/siphash.h"
#include "model/font.h"
#include "model/outline.h"
#include "stroke/liquid.h"

namespace quillora {
namespace {

std::atomic<std::size_t> built_count{0};

// The glyphs (of which view state) a budget rebuilt in the frame it names.
struct BudgetedThisFrame {
  int frame = 0;
  std::set<std::pair<const LiquidViewState*, std::size_t>> built;
};
BudgetedThisFrame& budgeted_this_frame() {
  static BudgetedThisFrame b;
  return b;
}

// The inputs (by hash) a budget last found the builder gives nothing for,
// per glyph of a view state: not tried again by a budget until they change.
std::map<std::pair<const LiquidViewState*, std::size_t>, uint64_t>& budget_failures() {
  static std::map<std::pair<const LiquidViewState*, std::size_t>, uint64_t> failed;
  return failed;
}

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
  if (!s.font || g >= s.font->glyphs.size()) return std::nullopt;
  const Glyph& glyph = *s.font->glyphs[g];
  if (glyph.liquid.empty()) return std::nullopt;
  PreviewInputs in;
  in.matter = liquid_style_for_master(*s.font, s.current_master);
  if (auto it = glyph.layers.find(s.current_master); it != glyph.layers.end()) in.width = it->second.width;
  in.strokes = &glyph.liquid;
  auto it = glyph.liquid_base.find(s.current_master);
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

std::optional<LiquidPreview> liquid_preview_render(AppState& s, std::size_t g) {
  auto in = preview_inputs(s, g);
  if (!in) {
    s.liquid.previews.erase(g);
    return std::nullopt;
  }
  if (auto it = s.liquid.previews.find(g); it != s.liquid.previews.end() && it->second.hash == in->hash)
    return it->second.preview;
  return rebuild(s, g, *in);
}

std::optional<LiquidPreview> liquid_preview_peek(const AppState& s, std::size_t g) {
  auto in = preview_inputs(s, g);
  if (!in) return std::nullopt;
  if (auto it = s.liquid.previews.find(g); it != s.liquid.previews.end() && it->second.hash == in->hash)
    return it->second.preview;
  return build_preview(*in);
}

bool liquid_preview_current(const AppState& s, std::size_t g) {
  auto it = s.liquid.previews.find(g);
  if (it == s.liquid.previews.end()) return false;
  auto in = preview_inputs(s, g);
  return in && in->hash == it->second.hash;
}

const LiquidPreview* liquid_preview_cached(const AppState& s, std::size_t g) {
  auto it = s.liquid.previews.find(g);
  return it == s.liquid.previews.end() ? nullptr : &it->second.preview;
}

std::optional<LiquidPreview> liquid_preview_budgeted(AppState& s, std::size_t g,
                                                     std::chrono::steady_clock::time_point deadline,
                                                     std::optional<int> frame) {
  BudgetedThisFrame& made = budgeted_this_frame();
  if (frame && made.frame != *frame) {
    made.frame = *frame;
    made.built.clear();
  }
  const std::pair<const LiquidViewState*, std::size_t> key{&s.liquid, g};
  const auto in = preview_inputs(s, g);
  if (!in) {
    s.liquid.previews.erase(g);
    return std::nullopt;
  }
  const auto it = s.liquid.previews.find(g);
  if (it != s.liquid.previews.end() && it->second.hash == in->hash) return it->second.preview;
  // The builder gives nothing for these inputs, as render() would say.
  auto& failed = budget_failures();
  if (auto f = failed.find(key); f != failed.end()) {
    if (f->second == in->hash) return std::nullopt;
    failed.erase(f);
  }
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
