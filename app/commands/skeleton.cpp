/*
 * Replaces the drawings of the target glyphs with brushed centre lines and reports how closely the
 * new outlines match the old. The work runs in two parallel passes: the first extracts centre
 * lines from copies of the layers, the second strokes them. Between the two, the widths of all
 * glyphs are pooled into a single brush, so the second pass cannot start before the first has
 * finished. Workers touch only copies; the font is changed afterwards on the calling thread,
 * inside one font step.
 */
#include "app/commands/skeleton.h"

#include <cmath>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/stroke/skeletonize.h"

namespace quillora {
namespace {

constexpr TextPair kGlyph{"glyphe squelettisé", "glyph skeletonised"};
constexpr TextPair kGlyphs{"glyphes squelettisés", "glyphs skeletonised"};
constexpr TextPair kStroke{"trait", "stroke"};
constexpr TextPair kStrokes{"traits", "strokes"};
constexpr TextPair kBrush{"pinceau", "brush"};
constexpr TextPair kOverlap{"recouvrement", "overlap"};
constexpr TextPair kLowest{"au plus bas", "lowest"};
constexpr TextPair kPercent{"\u00a0%", "%"};
constexpr TextPair kBackground{"l’ancien dessin est en arrière-plan", "the former drawing is in the background"};
constexpr TextPair kNothing{"Rien à squelettiser : dessin vide, composite ou déjà encré.",
                            "Nothing to skeletonise: empty drawing, composite or already inked."};

// Rounds to a whole percentage, so 0.934 reads 93 followed by the sign, which French sets off with
// a no-break space.
std::string percent(double fraction, Lang lang) {
  return fmt::format("{:.0f}", fraction * 100) + std::string(kPercent.in(lang));
}

}  // namespace

std::size_t skeleton_worker_count() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 4 : n;
}

std::size_t chunk_length(std::size_t items, std::size_t threads) {
  // For 10 items on 4 threads there are 4 parts and a length of 3, giving chunks of 3, 3, 3 and 1.
  // Zero threads count as one part, and the final minimum of 1 keeps run_in_chunks from dividing
  // by zero when there are no items.
  const std::size_t parts = std::max<std::size_t>(1, std::min(std::max<std::size_t>(items, 1), threads));
  return std::max<std::size_t>(1, (items + parts - 1) / parts);
}

double skeleton_scale(const Font& font, std::string_view master_id) {
  const Master* m = master_by_id(font, master_id);
  if (!m) return 0.2;
  // An ascender of 800 and a descender of -200 give 0.2, the same as the fallback. The floor of
  // 100 caps the scale at 2 and covers a master whose metrics are zero or inverted.
  return 200.0 / std::max(100.0, m->ascender - m->descender);
}

std::string skeleton_summary_text(const SkeletonSummary& s, Lang lang) {
  std::string text = counted(s.glyphs, kGlyph, kGlyphs, lang) + ", " + counted(s.strokes, kStroke, kStrokes, lang);
  text += fmt::format(" \u00b7 {} {:.0f}\u2013{:.0f}", kBrush.in(lang), s.brush_min, s.brush_max);
  text += " \u00b7 " + std::string(kOverlap.in(lang)) + " " + percent(s.mean_overlap, lang);
  if (s.lowest) text += " (" + std::string(kLowest.in(lang)) + " " + percent(s.lowest->first, lang) + " " + s.lowest->second + ")";
  return text + " \u00b7 " + std::string(kBackground.in(lang));
}

void skeletonise(AppState& s, const SkeletonParams& params) { skeletonise_on_workers(s, params, skeleton_worker_count()); }

void skeletonise_on_workers(AppState& s, const SkeletonParams& params, std::size_t workers) {
  const std::vector<std::size_t> targets = target_glyphs(s);
  if (targets.empty()) return;
  const std::string key = edited_layer_key(s);
  struct Item {
    std::size_t glyph;
    Layer layer;
  };
  std::vector<Item> items;
  for (std::size_t g : targets) {
    const auto& layers = doc(s).font->glyphs[g]->layers;
    // Layers are copied here, before any thread starts. A target without the edited layer is
    // passed over.
    if (const auto it = layers.find(key); it != layers.end()) items.push_back({g, it->second});
  }
  const double scale = skeleton_scale(*doc(s).font, doc(s).current_master);
  const std::size_t threads = std::max<std::size_t>(1, workers);
  struct Lines {
    std::size_t item;
    std::vector<CentreLine> lines;
  };
  // The items are run by index because run_in_chunks leaves out failed chunks. A result's position
  // then no longer identifies its glyph, so each result carries its item number.
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto found = order.empty() ? std::vector<Lines>{}
                             : run_in_chunks(order, threads, [&items, &params, scale](std::size_t i) {
                                 return Lines{i, extract_centre_lines(items[i].layer, scale, params)};
                               });
  // Glyphs without centre lines drop out before the step begins, so a run that finds nothing only
  // sets the status.
  std::erase_if(found, [](const Lines& l) { return l.lines.empty(); });
  if (found.empty()) {
    set_status(s, std::string(kNothing.in(s.lang)));
    return;
  }
  std::vector<double> widths;
  for (const Lines& l : found)
    for (const CentreLine& c : l.lines) widths.insert(widths.end(), c.widths.begin(), c.widths.end());
  // The brush comes from the widths of all the glyphs together, giving them the same one.
  const Brush brush = skeleton_brush_from_widths(widths);
  PendingStep step = begin_font_step(s);
  struct Outcome {
    std::size_t item;
    Layer layer;
    std::size_t strokes;
    double overlap;
  };
  auto outcomes = run_in_chunks(found, threads, [&items, &brush, &params](const Lines& l) {
    Layer copy = items[l.item].layer;
    // The outline must be taken before skeletonize_layer rewrites the copy, as it is the reference
    // for the overlap.
    const Path before = layer_outline_path(copy);
    const std::size_t strokes = skeletonize_layer(copy, l.lines, brush, params);
    const double overlap = outline_iou(before, layer_outline_path(copy));
    return Outcome{l.item, std::move(copy), strokes, overlap};
  });
  SkeletonSummary summary;
  summary.glyphs = found.size();
  summary.brush_min = brush.min;
  summary.brush_max = brush.max;
  double total = 0;
  // Results come in item order whatever the thread timing, so on equal overlaps the earliest
  // target is the one named as lowest.
  for (Outcome& o : outcomes) {
    const std::size_t g = items[o.item].glyph;
    auto& layers = edit_glyph(*doc(s).font, g).layers;
    if (auto it = layers.find(key); it != layers.end()) it->second = std::move(o.layer);
    summary.strokes += o.strokes;
    total += o.overlap;
    if (!summary.lowest || o.overlap < summary.lowest->first)
      summary.lowest = std::pair{o.overlap, doc(s).font->glyphs[g]->name};
  }
  summary.mean_overlap = total / double(found.size());
  // The selected node indices belonged to the replaced drawing.
  clear_node_selection(doc(s).editor);
  end_step(s, std::move(step));
  set_status(s, skeleton_summary_text(summary, s.lang));
}

}  // namespace quillora
