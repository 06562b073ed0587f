// The module quillora_clipper.so: Clipper's polygon combination for the
// outline booleans, behind the table of outline/clipper_calls.h.
#include "core/outline/clipper_calls.h"

namespace quillora::geom {
namespace {

namespace cl = ClipperLib;

ClipOutcome combine(const cl::Paths& subject, const cl::Paths& clip, cl::ClipType type, cl::PolyFillType fill,
                    cl::Paths* solution) {
  // Clipper reports a coordinate out of its range by throwing: a failure here.
  try {
    cl::Clipper clipper;
    clipper.PreserveCollinear(true);
    bool any = false;
    for (const cl::Path& polygon : subject) any |= clipper.AddPath(polygon, cl::ptSubject, true);
    for (const cl::Path& polygon : clip) any |= clipper.AddPath(polygon, cl::ptClip, true);
    if (!any) return ClipOutcome::NoArea;
    return clipper.Execute(type, *solution, fill, fill) ? ClipOutcome::Clipped : ClipOutcome::Failed;
  } catch (...) {
    return ClipOutcome::Failed;
  }
}

constexpr ClipperCalls kClipperCalls{combine};

}  // namespace
}  // namespace quillora::geom

extern "C" __attribute__((visibility("default"))) const quillora::geom::ClipperCalls* quillora_clipper_calls() {
  return &quillora::geom::kClipperCalls;
}
