#pragma once
// The bodies of the API functions, one file per family under lua/api/, and
// the registration table that installs them in their fixed order.
#include <span>

#include "core/lua/binding/binding.h"

namespace quillora::lua {

void add_axis_body(Call& call);
void add_glyph_body(Call& call);
void add_instance_body(Call& call);
void add_language_body(Call& call);
void add_master_body(Call& call);
void align_components_body(Call& call);
void anchors_body(Call& call);
void axes_body(Call& call);
void balance_handles_body(Call& call);
void batch_body(Call& call);
void board_items_body(Call& call);
void boards_body(Call& call);
void color_layers_body(Call& call);
void compile_body(Call& call);
void components_body(Call& call);
void compress_kerning_body(Call& call);
void curvature_jumps_body(Call& call);
void curve_to_line_body(Call& call);
void export_otf_body(Call& call);
void export_ttf_body(Call& call);
void features_body(Call& call);
void font_info_body(Call& call);
void glyph_body(Call& call);
void guides_body(Call& call);
void harmonize_body(Call& call);
void import_svg_body(Call& call);
void ink_corners_body(Call& call);
void ink_cut_body(Call& call);
void ink_stroke_end_body(Call& call);
void ink_thickness_body(Call& call);
void instances_body(Call& call);
void kern_body(Call& call);
void kern_groups_body(Call& call);
void kerning_body(Call& call);
void language_coverage_body(Call& call);
void layer_body(Call& call);
void make_spiro_body(Call& call);
void master_guides_body(Call& call);
void masters_body(Call& call);
void notes_body(Call& call);
void palette_body(Call& call);
void propose_kern_groups_body(Call& call);
void remove_glyph_body(Call& call);
void remove_instance_body(Call& call);
void remove_master_body(Call& call);
void rename_glyph_body(Call& call);
void rule_check_body(Call& call);
void rule_stems_body(Call& call);
void save_body(Call& call);
void seams_body(Call& call);
void set_anchor_body(Call& call);
void set_color_layers_body(Call& call);
void set_components_body(Call& call);
void set_contours_body(Call& call);
void set_export_body(Call& call);
void set_features_body(Call& call);
void set_font_info_body(Call& call);
void set_group_body(Call& call);
void set_guides_body(Call& call);
void set_ink_body(Call& call);
void set_mark_body(Call& call);
void set_master_body(Call& call);
void set_master_guides_body(Call& call);
void set_note_body(Call& call);
void set_notes_body(Call& call);
void set_palette_body(Call& call);
void set_unicode_body(Call& call);
void set_vertical_metrics_body(Call& call);
void set_width_body(Call& call);
void sew_bridge_body(Call& call);
void sew_edge_body(Call& call);
void sew_tangent_body(Call& call);
void shape_band_body(Call& call);
void shape_oval_body(Call& call);
void shape_ring_body(Call& call);
void shape_ring_arc_body(Call& call);
void shape_stroke_body(Call& call);
void slide_node_body(Call& call);
void space_classes_body(Call& call);
void tangent_ovals_body(Call& call);
void unsew_body(Call& call);
void vertical_metrics_body(Call& call);
void zone_check_body(Call& call);
void zones_body(Call& call);

// What each registered function uses of the run state.
enum class Captures {
  Nothing, Font, FontAndFlag, FontFlagMaster, FontFlagBatch, Output, Selection, Master,
  Dialog,        // the dialog cell, the paused time and the stop flag
  DialogOutput,  // the same and the output text
};

struct Registration {
  const char* name;
  Captures captures;
  Body body;
};

// Every function of the API in its registration order: the globals, then the
// members of the ui table ("ui.ask", …), which is set last. The plain values
// font and lang come before them all.
std::span<const Registration> api_registrations();

}  // namespace quillora::lua
