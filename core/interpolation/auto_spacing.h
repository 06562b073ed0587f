#pragma once
// Side bearings from the white beside the drawing: over the height of the
// lowercase or capital letters, the average white between each side-bearing
// line and the outline equals a target, the white entering open counters
// counted only up to a depth. Kerning is never touched.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/task_progress.h"
#include "core/model/font.h"

namespace quillora {

// The proposed (left, right) side bearings of the glyph's layer under the key,
// whole units; none when the key names no master or nothing can be measured.
// A side whose ink reaches past the origin or the advance keeps the side
// bearing it has (an overhang under the neighbour is the drawing's own).
// Repeated measurements of an unchanged outline come from a per-thread cache.
std::optional<std::pair<double, double>> measure_side_bearings(const Font& font, const Glyph& glyph,
                                                               std::string_view layer_key,
                                                               const SpacingParams& params);

// Every glyph of category Upper, Lower or Figure, in glyph order.
std::vector<std::size_t> spacing_targets(const Font& font);

// Gives the listed glyphs (all spacing targets when the list is empty) their
// proposed side bearings in the master, measuring on a copy taken before any
// change. Glyphs without contours in that master are not moved. Returns the
// number of glyphs spaced; a cancel keeps those already spaced.
std::size_t auto_space(Font& font, std::string_view master_id, const std::vector<std::size_t>& glyphs,
                       const SpacingParams& params, TaskProgress& progress);
std::size_t auto_space(Font& font, std::string_view master_id, const std::vector<std::size_t>& glyphs,
                       const SpacingParams& params);

// Puts "=auto" on both sides of every drawn layer of the listed glyphs (all
// spacing targets when the list is empty); the count of glyphs keyed.
std::size_t set_auto_metric_keys(Font& font, const std::vector<std::size_t>& glyphs);

// Makes "=auto" metric keys measure with measure_side_bearings.
void install_auto_spacing_measure();

}  // namespace quillora
