#pragma once
// Masters made from an existing one along one axis, keeping the outline
// structure where they can so that the font stays interpolable: bolder or
// lighter (wght), condensed or extended (wdth), slanted (ital).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "core/common/task_progress.h"
#include "core/model/font.h"

namespace quillora {

struct WeightChange {
  double dx = 30;  // negative makes the drawing lighter
  double dy = 20;  // only its size counts; its sign is taken from dx
  bool keep_height = true;
  bool round_joins = false;
  bool keep_structure = true;  // embolden node by node instead of offsetting
};

// What a generator gives back: the new master's identifier, or a cancel, in
// which case the font is as it was.
struct GeneratedMaster {
  std::string id;
  bool cancelled = false;
};

Result<GeneratedMaster> make_weight_master(Font& font, std::string_view source_id, std::string_view name, double wght,
                                           const WeightChange& change, TaskProgress& progress, Lang lang);
Result<GeneratedMaster> make_weight_master(Font& font, std::string_view source_id, std::string_view name, double wght,
                                           const WeightChange& change, Lang lang);
// The factor is a fraction (0.8 for 80 %); `compensate` keeps the stems as thick as before.
Result<GeneratedMaster> make_width_master(Font& font, std::string_view source_id, std::string_view name, double factor,
                                          bool compensate, TaskProgress& progress, Lang lang);
Result<GeneratedMaster> make_width_master(Font& font, std::string_view source_id, std::string_view name, double factor,
                                          bool compensate, Lang lang);
Result<GeneratedMaster> make_italic_master(Font& font, std::string_view source_id, std::string_view name,
                                           double slant_degrees, TaskProgress& progress, Lang lang);
Result<GeneratedMaster> make_italic_master(Font& font, std::string_view source_id, std::string_view name,
                                           double slant_degrees, Lang lang);

using BrushChange = std::function<void(Brush&)>;
// Brush widths grown by twice the offsets (a broad nib's edge by twice dy), at least 1.
BrushChange widen_brush_by_offset(double dx, double dy);
// Applies the change to the layer's brush and its contours' own brushes; with
// `adjust_ends`, moves the ends of open strokes by half the change of their
// width so that they stay where they were drawn. False without a layer brush.
bool adjust_layer_brush(Layer& layer, const BrushChange& change, bool adjust_ends);
// Whether the layer changed: brush drawings get a wider or narrower brush,
// outlines are emboldened or offset, then brought back to their height.
bool change_layer_weight(Layer& layer, const WeightChange& change);

}  // namespace quillora
