#pragma once
// The polygon clipping behind the outline booleans. It lives in a module of
// the program's own, quillora_clipper.so, opened on the first call, so that a
// start which never combines outlines maps no libpolyclipping. The table
// speaks in Clipper's own plain types (points and vectors of them), which the
// module and its callers compile from the same header.
#include <polyclipping/clipper.hpp>

namespace quillora::geom {

enum class ClipOutcome { Clipped, NoArea, Failed };

struct ClipperCalls {
  // Combines the closed polygons of `subject` with those of `clip` by
  // `type`, both under the fill rule `fill`, collinear points kept, into
  // `solution`. NoArea when Clipper takes none of the polygons (none has an
  // area); Failed when Clipper fails or throws.
  ClipOutcome (*combine)(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip,
                         ClipperLib::ClipType type, ClipperLib::PolyFillType fill,
                         ClipperLib::Paths* solution);
};

// The module's table, opened on the first call (from any thread); null when
// the module cannot be opened (the reason is logged once).
const ClipperCalls* clipper_calls();

}  // namespace quillora::geom
