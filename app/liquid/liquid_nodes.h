#pragma once
// The selection of liquid nodes and the five edits of a glyph's strokes on
// it: join, cut, delete, smooth, insert. Each edit records one whole-font
// undo step and touches, or does nothing at all when the selection holds
// nothing it applies to.
#include <cstddef>
#include <set>
#include <tuple>
#include <vector>

#include "app/liquid/liquid_view_state.h"
#include "core/model/glyph.h"

namespace quillora {

struct AppState;

// The nodes acted on: the selection, else the primary node alone, else none.
std::vector<LiquidRef> liquid_working_list(const LiquidViewState& view);
// Whether the pair names a node of the strokes.
bool liquid_ref_valid(const std::vector<LiquidStroke>& strokes, LiquidRef ref);

// `primary` becomes the greatest pair of the selection (none when empty).
void liquid_primary_from_selection(LiquidViewState& view);
void select_only_liquid_node(AppState& state, LiquidRef ref);
// The nodes within the ranges (edges included), in stroke then node order.
std::vector<LiquidRef> nodes_in_rect(const std::vector<LiquidStroke>& strokes, double x0, double x1, double y0, double y1);
std::vector<LiquidRef> all_liquid_nodes(const std::vector<LiquidStroke>& strokes);

void join_liquid_strokes(AppState& state, std::size_t glyph);
void cut_liquid_strokes(AppState& state, std::size_t glyph);
void delete_liquid_nodes(AppState& state, std::size_t glyph);
void smooth_liquid_nodes(AppState& state, std::size_t glyph);
void insert_liquid_nodes(AppState& state, std::size_t glyph);

// Smooth's new positions, all read from the strokes as given: (stroke, node, x, y).
std::vector<std::tuple<std::size_t, std::size_t, double, double>> smoothed_node_positions(
    const std::vector<LiquidRef>& refs, const std::vector<LiquidStroke>& strokes);
// The pairs (s, k) of the list whose successor (s, k + 1) is also listed, in list order.
std::vector<LiquidRef> selected_segments(const std::vector<LiquidRef>& refs);

}  // namespace quillora
