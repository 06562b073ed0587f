#pragma once
// The crossed glyphs of a font made by crossing two fonts, and what the Cross
// view and its panels do with them: the list analysed in the background, the
// swap advice, the row filter, the counts, the morph or swap chosen for one
// glyph or for every glyph at once, and the previews' geometry.
#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "app/cross/cross_state.h"
#include "app/shell/settings.h"
#include "core/common/task_progress.h"

namespace quillora {

struct AppState;

// "Analyse du croisement" / "Analysing the crossing".
const char* cross_analysis_label(Lang lang);

// Every exported glyph of the first source with its analysis, most strained
// first (equal strains keep glyph order); glyphs without a counterpart are
// counted, glyphs with an empty side dropped. Stops early when cancelled.
CrossList build_cross_list(const CrossSource& source, TaskProgress& progress);

// Starts the analysis when the font's sources are not those of the rows (a
// running analysis of other sources is cancelled and dropped), and takes a
// finished one. Without sources the last rows stay.
void refresh_cross_list(AppState& state);

// Swap advised: strain above the threshold, or a mid-course deviation above 0.015.
bool cross_swap_advised(const MorphRecord& plan, double threshold);
// Shown under To check, and its strain in the warning colour.
bool cross_needs_check(const MorphRecord& plan, double threshold);
bool cross_row_shown(const MorphRecord& plan, bool swapped, CrossFilter filter, double threshold);

struct CrossCounts {
  std::size_t all = 0, morphed = 0, swapped = 0, to_check = 0, advised_not_applied = 0;
};
CrossCounts cross_counts(const AppState& state);

// The glyphs whose state differs from the advice, with the swap flag to give them.
std::vector<std::tuple<std::string, std::shared_ptr<const MorphRecord>, bool>> collect_swap_changes(
    const std::vector<CrossRow>& rows, double threshold, const Font& font);
// Gives every glyph the advised state as one undo step; false when nothing changes.
bool apply_swap_advice(AppState& state);
// Morph (false) or swap (true) for one row's glyph; nothing when it already is so.
bool choose_cross_mode(AppState& state, const CrossRow& row, bool swap);
// The swap point slider's value reaching the font (clamped into 1 … 99).
void set_cross_swap_point(AppState& state, double value);

// Which of the five cells (0 to 5) the swap marker stands before.
int swap_marker_index(double swap_point);
// The pair of the plan a swap preview at t (0 … 1) shows: 1 below the swap point, else 2.
int swap_preview_pair(double swap_point, double t);
// The first layer moved toward the second by t, over the contours and nodes they share.
Layer interpolate_plan_layers(const Layer& a, const Layer& b, double t);
// "50", "37.5".
std::string swap_point_text(double value);

std::vector<std::string> cross_report_lines(const AppState& state);

}  // namespace quillora
