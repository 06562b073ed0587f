#pragma once
// The glyph actions of the editor. Menus, shortcuts, panel rows, the canvas
// and scenarios call them; each changes the active document as one undoable
// step (none when nothing changed) and reports in the status line.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "core/stroke/skeleton_pixels.h"
#include "core/model/layer.h"
#include "core/outline/node_align.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;
struct Font;

// Selection transforms: about the centre of the selection's bounds (the whole
// outline without a selection), every node then rounded to tenths or whole
// units. The node selection survives.
void scale_selection(AppState& state, double factor);
void rotate_selection(AppState& state, double angle_radians);
void flip_selection(AppState& state, bool horizontal);

// Selected nodes of the edited glyph. Modes 0–5 align (left, centre x, right,
// top, centre y, bottom), 6 and 7 distribute along x and y.
void align_or_distribute_nodes(AppState& state, uint8_t mode);
void slide_node_command(AppState& state, double distance);
void toggle_star_nodes(AppState& state);

// Contours touched by the node selection.
std::set<std::size_t> selected_contours(const AppState& state);
void align_selected_contours(AppState& state, AlignMode mode);
void distribute_selected_contours(AppState& state, bool horizontal);
void duplicate_contours(AppState& state);

// Strokes.
void join_touching_strokes(AppState& state);
void join_selected_ends(AppState& state);
// The contour opened at the one selected node; the selected corners opened;
// the two selected nodes of an open corner reconnected.
void open_at_selected_node(AppState& state);
void open_selected_corners(AppState& state);
void reconnect_selected_corner(AppState& state);
void set_stroke_cap(AppState& state, bool cut, double angle_degrees);

// Curvature refinement; `refine_curvature` modes: 0 harmonize, 1 balance
// handles, 2 smooth joins.
void smooth_joins_command(AppState& state);
void balance_handles_command(AppState& state);
void harmonize_nodes(AppState& state);
void refine_curvature(AppState& state, uint8_t mode);

// Commands waiting for engine operations that are not built yet (skeleton
// strokes, inking): they say so in the status line and change nothing.
void skeletonise(AppState& state, const SkeletonParams& params = {});
void apply_brush(AppState& state);

// Glyph creation and deletion, each one whole-font step.
void build_composites(AppState& state, bool all_empty);
void compose_accented_letters(AppState& state, const std::vector<uint32_t>& code_points);
void create_ligatures(AppState& state, const std::vector<std::string>& names);
void create_alternates(AppState& state, const std::vector<std::string>& names);
void create_alternates_for_selection(AppState& state);
void duplicate_glyphs(AppState& state);
void delete_glyphs_command(AppState& state);
void create_initial_final_forms(AppState& state);
void add_mark_glyphs(AppState& state, const std::vector<std::string>& names);

// Connection anchors and component alignment.
void add_connection_anchors(AppState& state);
void remove_connection_anchors(AppState& state);
void recompute_connection_anchors(AppState& state);
// One component (`component` set) or every one; returns the number changed.
std::size_t set_component_alignment(AppState& state, std::size_t glyph_index, std::optional<std::size_t> component,
                                    bool aligned);

// Metrics.
void apply_metric_keys_command(AppState& state, bool verbose);
struct VerticalMetrics {
  double ascender = 0, descender = 0, line_gap = 0;
};
// Returns the number of fonts changed (the active one and the open documents
// of the same family).
std::size_t apply_vertical_metrics(AppState& state, const VerticalMetrics& metrics);
// A Light and a Bold master around the current master of brush drawings.
void create_weight_axis(AppState& state);
// The same with the axis made by `make` (font, master id, light factor 0.6,
// bold factor 1.6 → the new masters' names, or a failure).
// It works on a copy: a failure shows its message as an error and changes
// nothing; a success is one whole-font step.
using WeightAxisMaker =
    std::function<Result<std::vector<std::string>>(Font& font, std::string_view master, double light, double bold)>;
void create_weight_axis_with(AppState& state, const WeightAxisMaker& make);

// Ghosts.
void adopt_ghosts(AppState& state);
// The note line of a glyph taken from a reference font: "After <source>
// (<licence>), to be redrawn"; the licence cut to 60 characters, "OFL" for the
// built-in Inter, else "licence not declared".
std::string ghost_source_note(const std::string& source, const std::string& licence, Lang lang);

// Backgrounds of the edited layers: mode 0 copies the outline into the
// background, 1 swaps them, 2 clears the background.
void set_backgrounds(AppState& state, uint8_t mode);
// The background image: mode 0 removes it, 1 fits it to the cap height, 2
// between descender and ascender, 3 drops the transforms it followed.
void fit_background_image(AppState& state, uint8_t mode);
void realign_backgrounds(AppState& state);
// A picture read from a file as a background image: decoded, scaled down
// past 2400 pixels, stored as PNG at one unit per pixel.
Result<ScanImage> import_picture(std::span<const uint8_t> bytes, Lang lang);
// Places a new image behind the active glyph from these bytes and fits it
// between descender and ascender, as one step.
void place_image_bytes(AppState& state, std::span<const uint8_t> bytes);
// Glyph › Background image › Place an image…: a picture chosen in the file
// dialog, placed as above behind the active glyph.
void place_image_from_file(AppState& state);

// Per-layer operations of the Path menu and the combination of the chosen
// contours of the active glyph (1 subtract, 2 intersect, 3 exclusive or).
void reverse_contours(Layer& layer, const NodeSelection& selection);
void round_coordinates(Layer& layer);
void make_node_first(Layer& layer, std::size_t contour, std::size_t node);
void combine_chosen_contours(AppState& state, uint8_t operation);

// The side panel's rows. The transform rows apply one map to the selection
// (the whole edited layer without one) of each target glyph, about the
// centre of its box, then round every node; the node selection survives.
enum class PanelTransform : uint8_t { Move, Scale, RotateLeft, RotateRight, Slant };
struct PanelTransformValues {
  double move_x = 10, move_y = 0, scale = 110, rotation = 5, slant = 12;
};
void panel_transform(AppState& state, PanelTransform action, const PanelTransformValues& values,
                     const std::string& button_text);
// An anchor of this name (blank ends trimmed) at half the advance, on the
// baseline, in the glyph's layer under `key`: one step for that layer, none
// when the name is blank or the layer is gone.
void add_named_anchor(AppState& state, std::size_t glyph_index, const std::string& key, std::string_view name);
// The usual anchors the target glyphs lack, in every master, one whole-font step.
void add_default_anchors(AppState& state);
// The components of every master's layer of the target glyphs placed on each
// other's anchors, one whole-font step.
void snap_target_components(AppState& state);

// Guides.
void add_guide(AppState& state, bool global, double angle_degrees);
void add_guide_through_two_nodes(AppState& state);
// The angle of the line from a to b in degrees, in [0, 180), to tenths.
double guide_angle_through(Point a, Point b);

// The two commands over every master of the Font view's selected glyphs.
void correct_direction_in_all_masters(AppState& state);
void round_coordinates_in_all_masters(AppState& state);

}  // namespace quillora
