/*
 * Restyles the inked layers of one master from a draft brush and its scale, then keeps the result
 * or puts the old brushes back. Opening snapshots each inked layer's brushes and records a single
 * undo step, so it has to come before any rewrite. Later rewrites of that master compute from the
 * snapshot and not from the ink now on the layers, so trying many drafts does not compound. The
 * session state sits in `AppState::font_brush` and is tied to a document id, which following,
 * committing and cancelling check before they write. The closing functions prepare the sample line
 * and the report from the same draft.
 */
#include "app/fontbrush/font_brush.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/filters/script_words.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/last_action.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "base/number_text.h"
#include "core/common/text.h"
#include "core/model/em_scale.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/stroke/exact.h"
#include "core/stroke/ink_layer.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

constexpr std::size_t kSampleGlyphs = 14;
constexpr double kScaleMin = 0.3, kScaleMax = 3.0;

// max(v, floor) that takes a value which is not a number for the floor.
double at_least(double v, double floor) { return v >= floor ? v : floor; }

// The glyph's layer under the key, for writing; none when either is gone.
Layer* writable_layer(Font& font, const std::string& glyph, const std::string& key) {
  // The key is looked up before `edit_glyph`, so a glyph without that layer is never taken for
  // writing and `at` cannot throw.
  const auto index = glyph_index(font, glyph);
  if (!index || !font.glyphs[*index]->layers.count(key)) return nullptr;
  return &edit_glyph(font, *index).layers.at(key);
}

// The contours' own brushes against the layer's reference brush: a stroke
// whose brush draws otherwise keeps its difference, carried onto the target;
// every other one follows the layer brush.
void restyle_strokes(std::vector<Contour>& contours, std::size_t count,
                     const std::vector<std::optional<Brush>>& own, const Brush& reference, const Brush& target,
                     const Brush& draft, bool keep) {
  // `count` may exceed neither vector. A reset ink makes the contour fall back on the layer's
  // brush; with `keep` off, all of the first `count` contours do.
  for (std::size_t c = 0; c < count; ++c) {
    const std::optional<Brush>& brush = own[c];
    if (keep && brush && !same_brush_shape(*brush, reference))
      contours[c].ink = proportional_brush(*brush, reference, target, draft);
    else
      contours[c].ink.reset();
  }
}

// The edited master's snapshotted layers rewritten with the draft; no touch.
void rewrite_master(AppState& s) {
  FontBrushState& fb = s.font_brush;
  const Brush target = scaled_brush(fb.brush, fb.scale);
  for (const InkedLayer& entry : fb.inked) {
    // Glyphs or layers deleted since the opening are skipped.
    Layer* layer = writable_layer(*doc(s).font, entry.glyph, fb.layer_key);
    if (!layer) continue;
    layer->ink = target;
    // Strokes are matched by position; contours past the snapshot's length keep whatever brush
    // they have.
    const std::size_t count = std::min(layer->contours.size(), entry.stroke_brushes.size());
    restyle_strokes(layer->contours, count, entry.stroke_brushes, entry.brush, target, fb.brush,
                    fb.keep_stroke_brushes);
    mark_glyph_edited(s, *glyph_index(*doc(s).font, entry.glyph));
  }
}

// The font brush's session holds on another document than the active one: it
// ends there without touching this one (its opening step stays in the other
// document's history).
bool left_behind(AppState& s) {
  FontBrushState& fb = s.font_brush;
  if (fb.document == doc(s).id) return false;
  fb.open = false;
  fb.opening_step.reset();
  return true;
}

// True while the step recorded at opening is still the last one in the undo history. The
// comparison is by identity of the saved font, not by content; the handle is weak, so a step the
// history has let go of yields false.
bool is_opening_step(const AppState& s) {
  const auto step = s.font_brush.opening_step.lock();
  if (!step || doc(s).undo.empty()) return false;
  const auto* whole = std::get_if<WholeFontChange>(&doc(s).undo.back().change);
  return whole && whole->font == step;
}

}  // namespace

// Bounds come out as whole numbers with min at least 1 and max at least min + 1. A 20–80 brush at
// 1.5 gives 30–120; a 1–2 brush at 0.3 stays 1–2, both bounds being lifted to their floors.
Brush scaled_brush(const Brush& brush, double scale) {
  Brush out = brush;
  out.min = std::round(at_least(brush.min * scale, 1));
  const double max = brush.max * scale;
  out.max = std::isnan(max) ? out.min + 1 : std::round(at_least(max, out.min + 1));
  return out;
}

// Keeps the ratio of `x` to `reference` and applies it to `target`, each bound by itself: 30–90
// against 20–60, carried onto 10–40, gives 15–60. Everything but the two bounds comes from
// `draft`. Reference bounds under 1 count as 1, so a zero does not divide.
Brush proportional_brush(const Brush& x, const Brush& reference, const Brush& target, const Brush& draft) {
  Brush out = draft;
  out.min = std::round(at_least(x.min / std::max(reference.min, 1.0) * target.min, 1));
  const double max = x.max / std::max(reference.max, 1.0) * target.max;
  out.max = std::isnan(max) ? out.min + 1 : std::round(at_least(max, out.min + 1));
  return out;
}

// The brush shape borne by the most layers. The groups point into `inked`, so the winner is
// returned as a copy.
Brush proposed_brush(const std::vector<InkedLayer>& inked, double em) {
  struct Group {
    const Brush* brush;
    std::size_t count;
  };
  std::vector<Group> groups;
  for (const InkedLayer& entry : inked) {
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const Group& g) { return same_brush_shape(*g.brush, entry.brush); });
    if (it == groups.end()) groups.push_back({&entry.brush, 1});
    else it->count += 1;
  }
  if (groups.empty()) return brush_presets(em)[2];  // the default brush, "Pinceau"
  // The sort is stable, so on a tie the shape met first wins: for A, B, B, A, C the answer is A.
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.count > b.count; });
  return *groups.front().brush;
}

// Returns false, with no step recorded and the session state unchanged, when there is no font or
// no inked layer under the edited key. A session open on another document is replaced by a new one
// here.
bool open_font_brush(AppState& s) {
  FontBrushState& fb = s.font_brush;
  if (!doc(s).font) return false;
  if (fb.open && fb.document == doc(s).id) return true;  // the session under way goes on
  const std::string key = edited_layer_key(s);
  std::vector<InkedLayer> inked;
  for (const auto& glyph : doc(s).font->glyphs) {
    const auto it = glyph->layers.find(key);
    if (it == glyph->layers.end() || !it->second.ink) continue;
    InkedLayer entry{*it->second.ink, glyph->name, {}};
    for (const Contour& c : it->second.contours) entry.stroke_brushes.push_back(c.ink);
    inked.push_back(std::move(entry));
  }
  if (inked.empty()) {
    s.status_text = tr(s.lang,
                       "Aucun calque encré dans ce master : encrez des tracés ouverts ou squelettisez le dessin d'abord.",
                       "No inked layer in this master: ink open paths or skeletonise the drawing first.");
    return false;
  }
  // The step must be recorded before the next lines read `undo.back()`, and before any brush is
  // rewritten, since cancelling goes back to it.
  record_font_undo(s);
  fb.document = doc(s).id;
  fb.opening_step = std::get<WholeFontChange>(doc(s).undo.back().change).font;
  fb.brush = proposed_brush(inked, em_scale(*doc(s).font));
  fb.scale = 1;
  fb.inked = std::move(inked);
  fb.layer_key = key;
  // With no draft marked as applied, the next `follow_font_brush_draft` rewrites the layers even
  // if the user changes nothing.
  fb.applied.reset();
  fb.open = true;
  fb.sample_key.clear();
  fb.picture.reset();
  return true;
}

void restyle_font_brush(AppState& s) {
  rewrite_master(s);
  touch(s);
}

// Returns true only when it rewrote the layers. The all-masters choice is not compared, because it
// has no effect until the commit.
bool follow_font_brush_draft(AppState& s) {
  FontBrushState& fb = s.font_brush;
  if (left_behind(s)) return false;
  if (fb.applied && *fb.applied == fb.brush && fb.applied_scale == fb.scale &&
      fb.applied_keep == fb.keep_stroke_brushes)
    return false;
  fb.applied = fb.brush;
  fb.applied_scale = fb.scale;
  fb.applied_keep = fb.keep_stroke_brushes;
  restyle_font_brush(s);
  return true;
}

// Records no undo step of its own: the one taken at opening already covers the other masters too.
void commit_font_brush(AppState& s) {
  FontBrushState& fb = s.font_brush;
  if (left_behind(s)) return;
  rewrite_master(s);
  const Brush target = scaled_brush(fb.brush, fb.scale);
  if (fb.all_masters) {
    for (const Master& master : doc(s).font->masters) {
      if (master.id == fb.layer_key) continue;
      for (const InkedLayer& entry : fb.inked) {
        Layer* layer = writable_layer(*doc(s).font, entry.glyph, master.id);
        // Other masters have no snapshot, so their current ink is the starting point; only layers
        // already inked are changed.
        if (!layer || !layer->ink) continue;
        // Copied before the layer's ink is overwritten, as it remains the reference for the
        // strokes below. If the edited master goes from 20–60 to 30–90, a 40–120 layer here
        // becomes 60–180.
        const Brush own = *layer->ink;
        const Brush master_target = proportional_brush(own, entry.brush, target, fb.brush);
        layer->ink = master_target;
        std::vector<std::optional<Brush>> strokes;
        for (const Contour& c : layer->contours) strokes.push_back(c.ink);
        restyle_strokes(layer->contours, strokes.size(), strokes, own, master_target, fb.brush,
                        fb.keep_stroke_brushes);
        mark_glyph_edited(s, *glyph_index(*doc(s).font, entry.glyph));
      }
    }
  }
  touch(s);
  s.status_text =
      counted_format(tr(s.lang, "Pinceau de la fonte : {} {:d}\u2013{:d} \u00b7 {} {calque encré|calques encrés}",
                        "Font brush: {} {:d}\u2013{:d} \u00b7 {} inked {layer|layers}"),
                     s.lang, fb.brush.name, std::llround(target.min), std::llround(target.max), fb.inked.size());
  fb.open = false;
  fb.opening_step.reset();
}

void cancel_font_brush(AppState& s) {
  FontBrushState& fb = s.font_brush;
  if (left_behind(s)) return;
  if (is_opening_step(s)) {
    // Nothing was recorded since the opening: its step goes, redo included.
    if (undo(s)) {
      // Undoing moved the abandoned session onto the redo list; dropping it keeps a redo from
      // bringing the cancelled brushes back.
      if (!doc(s).redo.empty()) doc(s).redo.pop_back();
      clear_node_selection(doc(s).editor);
      touch(s);
    }
  } else if (doc(s).font) {
    // Other edits came after the opening: only the brushes go back, as a step.
    PendingStep step = begin_font_step(s);
    // Only the edited master needs restoring, since the other ones are not written before a
    // commit.
    for (const InkedLayer& entry : fb.inked) {
      Layer* layer = writable_layer(*doc(s).font, entry.glyph, fb.layer_key);
      if (!layer) continue;
      layer->ink = entry.brush;
      const std::size_t count = std::min(layer->contours.size(), entry.stroke_brushes.size());
      for (std::size_t c = 0; c < count; ++c) layer->contours[c].ink = entry.stroke_brushes[c];
    }
    if (end_step(s, std::move(step))) clear_node_selection(doc(s).editor);
  }
  fb.open = false;
  fb.opening_step.reset();
}

// Words may come in any order: numbers set the scale, the last one winning, and the rest join with
// spaces into one preset name. "5" is clamped to 3, while "1e3" is no number here and goes into
// the name. An unknown name leaves the brush as it was.
void font_brush_command(AppState& s, const std::vector<std::string>& words) {
  // The step opening the window is named as the menu entry names it.
  if (!s.font_brush.open) {
    const std::string entry(tr(s.lang, "Pinceau de la fonte", "Font brush"));
    set_last_action(ActionKind::Menu, entry, entry);
  }
  if (!open_font_brush(s)) return;
  FontBrushState& fb = s.font_brush;
  bool apply = false;
  std::string name;
  for (const std::string& word : words) {
    if (word == "apply") apply = true;
    else if (auto scale = finite_number_word(word)) fb.scale = std::clamp(*scale, kScaleMin, kScaleMax);
    else name += (name.empty() ? "" : " ") + word;
  }
  if (!name.empty())
    if (auto preset = find_brush_preset(brush_presets(em_scale(*doc(s).font)), name)) fb.brush = *preset;
  // Marking the draft as applied keeps the next `follow_font_brush_draft` from rewriting the same
  // thing.
  fb.applied = fb.brush;
  fb.applied_scale = fb.scale;
  fb.applied_keep = fb.keep_stroke_brushes;
  restyle_font_brush(s);
  if (apply) commit_font_brush(s);
}

// Works on copies, so the font keeps its own ink. Characters with no glyph, or whose layer is
// missing, uninked or empty, are passed over without counting towards the limit.
std::vector<Layer> sample_layers(const Font& font, const std::string& layer_key, std::string_view sample,
                                 const Brush& brush) {
  std::vector<Layer> out;
  for (char32_t c : unicode::utf8_to_utf32(sample)) {
    if (out.size() >= kSampleGlyphs) break;
    const auto index = glyph_index_by_unicode(font, uint32_t(c));
    if (!index) continue;
    const auto& layers = font.glyphs[*index]->layers;
    const auto it = layers.find(layer_key);
    if (it == layers.end() || !it->second.ink || it->second.contours.empty()) continue;
    Layer copy = it->second;
    copy.ink = brush;
    out.push_back(std::move(copy));
  }
  return out;
}

Layer ink_sample_layer(const Layer& layer) {
  if (auto exact = ink_layer_exact(layer)) return std::move(*exact);
  return ink_layer(layer, false);
}

// Leaves 10 units at each side and 8 above and below. For 420 by 116, advances of 2000 and metrics
// 800/-200, width allows 0.2 and height 0.1; the scale is 0.1 and the baseline top + 88.
SampleFit fit_sample_line(double left, double top, double width, double height, double advances,
                          double ascender, double descender) {
  const double w = std::max(advances, 1.0);
  const double by_width = (width - 20) / w;
  const double by_height = (height - 16) / std::max(ascender - descender, 1.0);
  SampleFit fit;
  fit.scale = std::isnan(by_height) ? by_width : std::min(by_width, by_height);
  fit.x = left + 10;
  fit.baseline = top + 8 + fit.scale * ascender;
  return fit;
}

std::pair<double, double> sample_metrics(const Font& font, const std::string& master_id) {
  if (const Master* m = master_by_id(font, master_id)) return {m->ascender, m->descender};
  return {800, -200};
}

// The bounds printed already include the scale: 20–80 at 1.5 reads 30–120. After closing, the
// layer count is still that of the last session.
std::string font_brush_report_line(const AppState& s) {
  const FontBrushState& fb = s.font_brush;
  const Brush scaled = scaled_brush(fb.brush, fb.scale);
  const Lang l = s.lang;
  return fmt::format(fmt::runtime(tr(l, "pinceau de la fonte {} {} {}\u2013{} échelle {} calques {}",
                                     "font brush {} {} {}\u2013{} scale {} layers {}")),
                     fb.open ? tr(l, "ouvert", "open") : tr(l, "fermé", "closed"), brush_display_name(fb.brush.name, l),
                     number_text(scaled.min), number_text(scaled.max), number_text(fb.scale), fb.inked.size());
}

}  // namespace quillora
