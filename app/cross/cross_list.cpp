/*
 * Analyses how the glyphs of two crossed fonts morph into each other, and applies the choice
 * between morph and swap to the resulting font. refresh_cross_list runs build_cross_list as a
 * background task and moves the finished rows into the Cross view's state, which the filter, the
 * counts and the swap advice then read. Changes to a glyph's mode record a font undo step first,
 * then call morph_glyph, then after_cross_change. Rows are tied to their sources by pointer, so
 * the analysis starts again when the font holds another source object.
 */
#include "app/cross/cross_list.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "app/edit/editor_state.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/interpolation/crossing_context.h"
#include "core/interpolation/morph_glyph.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

// The default format writes the fewest digits that read back as the same double, so 37.5 gives
// "37.5".
std::string shortest(double v) { return fmt::format("{}", v); }

}  // namespace

const char* cross_analysis_label(Lang lang) { return tr(lang, "Analyse du croisement", "Analysing the crossing"); }

// Runs on the task's thread and works from the source alone, without the application state. When
// cancelled it returns the rows made so far.
CrossList build_cross_list(const CrossSource& source, TaskProgress& progress) {
  CrossList out;
  const CrossContext context = crossing_context(source.a, source.b);
  // Counts exported glyphs only, matching the single step per exported glyph in the loop below.
  std::size_t total = 0;
  for (const auto& g : source.a.glyphs) total += g->export_;
  progress.total = total;
  for (const auto& handle : source.a.glyphs) {
    const Glyph& g = *handle;
    if (!g.export_) continue;
    if (progress.cancelled()) break;
    auto plan = morph_glyph_assembly(context, g.name);
    // Stepped before the plan is examined, so glyphs that yield no row still advance the progress.
    progress.step();
    if (!plan) {
      ++out.missing;
      continue;
    }
    if (plan->missing_outline) continue;
    out.rows.push_back({g.name, std::make_shared<const MorphRecord>(std::move(*plan))});
  }
  std::stable_sort(out.rows.begin(), out.rows.end(),
                   [](const CrossRow& a, const CrossRow& b) { return a.plan->strain > b.plan->strain; });
  return out;
}

// One analysis runs at a time: a stale one is dropped, a needed one started, and a finished one
// taken, in that order. The call returns at once while the task is pending, so it has to be
// repeated to collect the result.
void refresh_cross_list(AppState& s) {
  CrossViewState& c = s.cross;
  const std::shared_ptr<const CrossSource> current = doc(s).font ? doc(s).font->cross : nullptr;
  // Analyses of sources the font no longer has are cancelled, unheard.
  if (c.task && c.pending_source != current) {
    c.task->progress->cancel = true;
    c.task.reset();
    c.pending_source.reset();
  }
  if (current && current != c.source && !c.task) {
    c.pending_source = current;
    // The lambda holds its own shared pointer, which keeps the sources alive if the font lets go
    // of them during the analysis.
    c.task.emplace(spawn_task<CrossList>(s.edit_generation, s.active, cross_analysis_label(s.lang),
                                         [current](TaskProgress& progress) { return build_cross_list(*current, progress); }));
  }
  if (!c.task) return;
  auto outcome = take_task_outcome(*c.task);
  switch (outcome.kind) {
    case OutcomeKind::Pending: return;
    // c.source stays as it was, so the next call starts the analysis again if the font still has
    // these sources.
    case OutcomeKind::Cancelled: break;
    case OutcomeKind::Failed:
      s.status_text = std::string(cross_analysis_label(s.lang)) + name_separator(s.lang) + " " + outcome.text;
      // Not tried again for the same sources: the failure stays on the status line.
      c.source = c.pending_source;
      break;
    case OutcomeKind::Done:
      c.rows = std::move(outcome.value->rows);
      c.missing = outcome.value->missing;
      // Set together with the rows, which stops the next call from starting the same analysis
      // again.
      c.source = c.pending_source;
      c.previews.reset();
      ++c.lists_built;
      break;
  }
  c.task.reset();
  c.pending_source.reset();
}

bool cross_swap_advised(const MorphRecord& plan, double threshold) {
  return !plan.missing_outline && (plan.strain > threshold || plan.tension > 0.015);
}

// Wider than the swap advice by 0.025 of strain, so every advised plan is also one to check. At a
// threshold of 0.075, a strain of 0.06 with low tension is to be checked but not advised.
bool cross_needs_check(const MorphRecord& plan, double threshold) {
  return plan.strain > threshold - 0.025 || plan.tension > 0.015;
}

bool cross_row_shown(const MorphRecord& plan, bool swapped, CrossFilter filter, double threshold) {
  switch (filter) {
    case CrossFilter::All: return true;
    case CrossFilter::Morphed: return !swapped;
    case CrossFilter::Swapped: return swapped;
    case CrossFilter::ToCheck: return cross_needs_check(plan, threshold);
  }
  return true;
}

CrossCounts cross_counts(const AppState& s) {
  CrossCounts n;
  if (!doc(s).font) return n;
  const CrossViewState& c = s.cross;
  // Names are kept in a set so that a glyph listed twice counts as one swap. The views point into
  // the rows, which outlive them.
  std::set<std::string_view> swapped_names;
  for (const CrossRow& row : c.rows) {
    const bool swapped = is_swapped(*doc(s).font, row.glyph);
    ++n.all;
    if (swapped) swapped_names.insert(row.glyph);
    if (cross_needs_check(*row.plan, c.threshold)) ++n.to_check;
    if (!swapped && cross_swap_advised(*row.plan, c.threshold)) ++n.advised_not_applied;
  }
  n.swapped = swapped_names.size();
  // The minimum keeps the unsigned subtraction from wrapping. With 10 rows and 3 swapped names, 7
  // are morphed.
  n.morphed = n.all - std::min(n.all, n.swapped);
  return n;
}

std::vector<std::tuple<std::string, std::shared_ptr<const MorphRecord>, bool>> collect_swap_changes(
    const std::vector<CrossRow>& rows, double threshold, const Font& font) {
  std::vector<std::tuple<std::string, std::shared_ptr<const MorphRecord>, bool>> out;
  for (const CrossRow& row : rows) {
    const bool advised = cross_swap_advised(*row.plan, threshold);
    // Works in both directions: a morphed glyph with advice is to be swapped, and a swapped glyph
    // without it goes back to morph, even if it was swapped by hand.
    if (advised != is_swapped(font, row.glyph)) out.emplace_back(row.glyph, row.plan, advised);
  }
  return out;
}

namespace {

void after_cross_change(AppState& s) {
  sync_tabs_with_font(doc(s).editor, *doc(s).font);
  doc(s).font_view.selection.clear();
  touch(s);
}

}  // namespace

bool apply_swap_advice(AppState& s) {
  if (!doc(s).font) return false;
  const auto changes = collect_swap_changes(s.cross.rows, s.cross.threshold, *doc(s).font);
  // Checked before the undo record, so that advice already followed adds no empty step.
  if (changes.empty()) return false;
  record_font_undo(s);
  for (const auto& [glyph, plan, swap] : changes) morph_glyph(*doc(s).font, glyph, *plan, swap);
  after_cross_change(s);
  return true;
}

bool choose_cross_mode(AppState& s, const CrossRow& row, bool swap) {
  if (!doc(s).font || is_swapped(*doc(s).font, row.glyph) == swap) return false;
  record_font_undo(s);
  morph_glyph(*doc(s).font, row.glyph, *row.plan, swap);
  after_cross_change(s);
  return true;
}

void set_cross_swap_point(AppState& s, double value) {
  if (!doc(s).font) return;
  set_swap_point(*doc(s).font, value);
  touch(s);
}

int swap_marker_index(double p) {
  if (p <= 0) return 0;
  if (p <= 25) return 1;
  if (p <= 50) return 2;
  if (p <= 75) return 3;
  if (p <= 100) return 4;
  return 5;
}

int swap_preview_pair(double swap_point, double t) { return swap_point > 100 * t ? 1 : 2; }

Layer interpolate_plan_layers(const Layer& a, const Layer& b, double t) {
  // Starting from a copy of the first layer keeps its contours and nodes beyond the shared ones
  // where they are. Widths 500 and 600 at t = 0.25 give 525.
  Layer out = a;
  out.width = a.width + (b.width - a.width) * t;
  const std::size_t contours = std::min(a.contours.size(), b.contours.size());
  for (std::size_t i = 0; i < contours; ++i) {
    auto& nodes = out.contours[i].nodes;
    const auto& to = b.contours[i].nodes;
    const std::size_t n = std::min(nodes.size(), to.size());
    for (std::size_t k = 0; k < n; ++k) {
      nodes[k].x += (to[k].x - nodes[k].x) * t;
      nodes[k].y += (to[k].y - nodes[k].y) * t;
    }
  }
  return out;
}

std::string swap_point_text(double value) { return shortest(value); }

std::vector<std::string> cross_report_lines(const AppState& s) {
  if (!doc(s).font || !doc(s).font->cross) return {};
  const CrossCounts n = cross_counts(s);
  // The format is chosen by language at run time, hence fmt::runtime; both texts must take the six
  // values in the same order.
  return {fmt::format(fmt::runtime(tr(s.lang,
                                     "croisement : {} glyphes · {} échangés · {} sans équivalent · "
                                     "{} conseillés non appliqués · seuil {} · point d'échange {}",
                                     "crossing: {} glyphs · {} swapped · {} without counterpart · "
                                     "{} advised not applied · threshold {} · swap point {}")),
                      n.all, n.swapped, s.cross.missing, n.advised_not_applied, shortest(s.cross.threshold),
                      shortest(swap_point(*doc(s).font)))};
}

}  // namespace quillora
