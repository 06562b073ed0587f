// The OTF road: the build with the compiler's CFF outlines.
#include "core/fontbuild/otf_build.h"

#include <optional>

#include "core/formats/glyphs/glyphs_to_ufo.h"
#include "core/formats/ufo/ufo_convert.h"
#include "core/interpolation/instance_font.h"
#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "core/outline/overlap.h"

namespace quillora {
namespace {

// Copies each element verb by verb. The value-initialised element leaves the points its verb does
// not use at zero, and verb_point_count bounds the copy, so a Close carries none.
compiler::CffPath cff_path(const Path& path) {
  compiler::CffPath out;
  out.reserve(path.elements.size());
  for (const PathElement& e : path.elements) {
    ufo::PathElement c{};
    switch (e.verb) {
      case PathVerb::Move: c.verb = ufo::PathVerb::Move; break;
      case PathVerb::Line: c.verb = ufo::PathVerb::Line; break;
      case PathVerb::Quad: c.verb = ufo::PathVerb::Quad; break;
      case PathVerb::Cubic: c.verb = ufo::PathVerb::Cubic; break;
      case PathVerb::Close: c.verb = ufo::PathVerb::Close; break;
    }
    for (int i = 0; i < verb_point_count(e.verb); ++i) c.pts[std::size_t(i)] = {e.pt(i).x, e.pt(i).y};
    out.push_back(c);
  }
  return out;
}

}  // namespace

compiler::OverlapMerger stem_overlap_merger() {
  // The boolean facility is the calling thread's; the compiler measures on
  // helper threads. The lib2geom module is opened only by a helper whose
  // outline needs a curve's nearest point, which most fonts never do.
  const geom::BooleanFacility facility = geom::set_thread_boolean_facility(nullptr);
  // The setter hands back the facility it replaces: putting in a null and then the old value reads
  // the calling thread's facility and leaves it as it was.
  geom::set_thread_boolean_facility(facility);
  // The facility is captured by value, since the merger may run on a helper thread whose own
  // facility is another one.
  return [facility](const compiler::CffPath& outline) -> std::optional<compiler::CffPath> {
    Layer layer;
    layer.contours = contours_from_path(model_path(outline), SmoothDetection::Off);
    for (auto& c : layer.contours) c.closed = true;
    // A single contour has no other to be merged with, so the boolean work is skipped; a result of
    // none means the stems are measured on the outline as drawn.
    if (layer.contours.size() < 2) return std::nullopt;
    const geom::BooleanFacility former = geom::set_thread_boolean_facility(facility);
    const bool merged = remove_overlap(layer);
    // Put back before the result is looked at, so the helper thread gets its own facility again
    // whether the union succeeded or not.
    geom::set_thread_boolean_facility(former);
    if (!merged) return std::nullopt;
    Path path;
    for (const auto& c : layer.contours) append_contour_path(c, path);
    return cff_path(path);
  };
}

BuildResult compile_otf(const Font& font, const BuildContext& context) {
  if (build_cancel_requested(context)) return fail(build_cancelled_message(context.lang));
  // The flag is set on a copy, so the caller can use the same context for a TrueType build
  // afterwards.
  BuildContext cff = context;
  cff.cff_outlines = true;
  return compile_with_color(font, cff);
}

BuildResult compile_master_otf(const Font& font, std::string_view master_id, const BuildContext& context) {
  return compile_otf(font_for_master(font, master_id), context);
}

BuildResult compile_instance_otf(const Font& font, const Location& location, std::string_view name,
                                       const BuildContext& context) {
  // Checked here as well as in compile_otf, so that a build already cancelled does not pay for the
  // interpolation.
  if (build_cancel_requested(context)) return fail(build_cancelled_message(context.lang));
  // A Glyphs source's bracket layers apply at the instance's place.
  const std::optional<Font> bracketed = font_with_bracket_alternates(font);
  auto instance = interpolate_font_at(bracketed ? *bracketed : font, location, name, context.lang);
  if (!instance) return fail(instance.error());
  return compile_otf(*instance, context);
}

BuildResult compile_instance_otf(const Font& font, const Instance& instance, const BuildContext& context) {
  if (build_cancel_requested(context)) return fail(build_cancelled_message(context.lang));
  auto made = instance_font(font, instance, context.lang);
  if (!made) return fail(made.error());
  return compile_otf(*made, context);
}

}  // namespace quillora
