#pragma once
// Private to core/outline: conversions between the path record and lib2geom.
// Only .cpp files of this folder include it.
#include <memory>

#include <2geom/curve.h>
#include <2geom/path.h>
#include <2geom/pathvector.h>

#include "outline/path.h"

namespace quillora::geom_bridge {

inline Geom::Point to_geom(PathPoint p) { return {p.x, p.y}; }
inline PathPoint from_geom(const Geom::Point& p) { return {p[Geom::X], p[Geom::Y]}; }

// The segment as a lib2geom curve.
std::unique_ptr<Geom::Curve> to_curve(const PathSegment& segment);

// Every subpath becomes a closed lib2geom path.
Geom::PathVector to_closed_pathvector(const Path& path);

}  // namespace quillora::geom_bridge
