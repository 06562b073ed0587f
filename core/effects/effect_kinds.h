#pragma once
// The constructions of the effect kinds other than Inflate, each from the
// prepared frame and the (drifted) parameters; the generator cleans their
// results.
#include <vector>

#include "core/effects/effect_geometry.h"

namespace quillora {

// Straight bands.
std::vector<Contour> stripes_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> stencil_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> hatch_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> slices_effect(const EffectFrame& f, const EffectParams& p);

// Cells.
std::vector<Contour> halftone_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> pixels_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> truchet_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> voronoi_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> shards_effect(const EffectFrame& f, const EffectParams& p);

// Offsets and moved copies.
std::vector<Contour> rings_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> extrude_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> shadow_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> wire_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> neon_effect(const EffectFrame& f, const EffectParams& p);

// Edges.
std::vector<Contour> rough_effect(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> zigzag_effect(const EffectFrame& f, const EffectParams& p);

// The shapes a kind combines with the outline: the bars of Stripes, Hatch
// and (any other kind) Stencil, the quarter rings of Truchet, the cells of Voronoi.
std::vector<Contour> effect_bars(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> truchet_tiles(const EffectFrame& f, const EffectParams& p);
std::vector<Contour> voronoi_cells(const EffectFrame& f, const EffectParams& p);

// The quarter ring of a Truchet tile around corner c, from start − 2° to
// start + 92°, between radii ri and ro.
Contour truchet_quarter_ring(Point c, double start_degrees, double ri, double ro);

}  // namespace quillora
