#pragma once
// The pieces that map UFO and designspace records to the font model and back:
// axes, locations, instances, font information, glyphs and kerning groups.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/font.h"
#include "core/model/path.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

namespace quillora {

// ---- designspace records ----

Axis designspace_axis_to_model(const ufo::DsAxis& axis);
std::vector<Axis> axes_from_designspace(const std::vector<ufo::DsAxis>& axes);
ufo::DsAxis model_axis_to_designspace(const Axis& axis);

// A design coordinate carried back to user space through a designspace axis
// map (computed in single precision, as the document's numbers are); the value
// itself when the map has fewer than two entries.
double design_to_user(const std::vector<ufo::DsAxisMap>& map, double design_value);

// Axis tag → user value for the dimensions that name an axis: the user value
// when given, else the design value carried back through the axis map.
Location location_from_designspace(const std::vector<ufo::DsAxis>& axes, const ufo::DsLocation& location);

// Named by the style name, else the name, else the empty text.
Instance designspace_instance_to_model(const ufo::DsInstance& instance, const std::vector<ufo::DsAxis>& axes);

// One dimension per font axis, in axis order, as design values: a missing tag
// stands for the axis default.
ufo::DsLocation designspace_location(const std::vector<Axis>& axes, const Location& location);

// The glyph lib value that tells other editors which components follow anchors.
inline constexpr std::string_view kComponentInfoKey = "com.schriftgestaltung.Glyphs.ComponentInfo";
// `anchors` names, per component, the anchor a Glyphs source attaches it to (or nothing).
ufo::PlistArray component_info_records(const std::vector<Component>& components,
                                       const std::vector<std::string>& anchors = {});

// (member glyph name, group suffix) of every "public.kern1." (first side) or
// "public.kern2." (second side) group, groups in name order, members in order.
using GroupMembers = std::vector<std::pair<std::string, std::string>>;
GroupMembers first_side_group_members(const OrderedMap<std::vector<std::string>>& groups);
GroupMembers second_side_group_members(const OrderedMap<std::vector<std::string>>& groups);

// ---- outlines ----

// A contour with quadratic curves as the model holds it: raised to cubics,
// and none when its points make no outline.
std::vector<Contour> raised_quadratic_contours(const ufo::GlifContour& contour);
// The path of a UFO contour's elements as the model draws it.
Path model_path(const std::vector<ufo::PathElement>& elements);
// Whether a UFO contour is quadratic: it has qcurve points, or it is a loop of
// off-curve points alone (every on-curve point implied: a circle as TrueType
// draws it).
bool quadratic_glif_contour(const ufo::GlifContour& contour);
// The model contours of one UFO contour added to `out`, quadratic ones raised.
void append_model_contours(const ufo::GlifContour& contour, std::vector<Contour>& out);
// A closed contour of two off-curve nodes or more and no on-curve node: a
// quadratic loop held as written (projects saved before such loops were raised).
bool off_curve_loop(const Contour& c);
// Whether a build takes the contour: closed, with two on-curve nodes or more,
// or an off-curve loop.
bool built_contour(const Contour& c);

// How a TrueType build writes one glyph's contours. The model holds quadratic
// curves raised to cubics, each implied on-curve point spelled out; the build
// gives them back as quadratics. The decision is taken once for every layer of
// the glyph that has the same nodes, so that layers which interpolate stay
// compatible point for point:
//   - where every such layer still holds the contours its glyph file drew,
//     each writes its file's quadratic contours as drawn (implied points, the
//     on-curve points written out, the start point);
//   - else a cubic segment that is an exact degree elevation of a quadratic
//     in every layer is written as that quadratic, and an on-curve node
//     between two such segments that is the midpoint of their control points
//     in every layer is left implied.
struct BuildOutlinePlan {
  enum Mark : std::uint8_t { kQuadraticEnd = 1, kImplied = 2 };
  struct Group {
    std::vector<const Layer*> layers;
    bool as_read = false;
    // With as_read, the contours each layer's file drew (by the index of the
    // layer), read once for the plan and taken again by the build.
    std::vector<std::vector<ufo::GlifContour>> read;
    std::vector<std::vector<std::uint8_t>> marks;  // per contour and node
  };
  std::vector<Group> groups;  // none when the glyph has no quadratic curve
  bool empty() const { return groups.empty(); }
};
BuildOutlinePlan build_outline_plan(const Glyph& glyph);
// The layer's contours as a build takes them: ufo_contours in build mode,
// with the plan's quadratics where the layer belongs to one of its groups.
std::vector<ufo::GlifContour> built_contours(const Layer& layer, const BuildOutlinePlan& plan);

// ---- font information ----

struct StyleMapNames {
  std::string family;
  std::string style;  // "regular", "italic", "bold" or "bold italic"
};
StyleMapNames style_map_names(std::string_view family, std::string_view style);
std::string postscript_font_name(std::string_view family, std::string_view style);
std::uint32_t ufo_weight_class(const Master& master);
// Four printable ASCII characters padded with spaces, or the empty text.
std::string normalize_vendor_id(std::string_view text);

// The font information of one master's UFO. Vertical metrics are clamped to
// the ranges of the hhea and OS/2 fields that are built from them.
ufo::FontInfo ufo_font_info(const Font& font, const Master& master);

// Info and feature code from a UFO's font information (defaults for what is missing).
void info_from_fontinfo(Font& font, const ufo::UfoFont& ufo);
// A unitsPerEm the font can hold unchanged: absent, or a whole number from 16
// to 16384 (as a project and a compiled font hold it); else the refusal,
// naming the value.
Status check_units_per_em(const ufo::FontInfo& info, Lang lang);
Master master_from_ufo(const ufo::UfoFont& ufo, std::string id);

// ---- glyphs ----

inline constexpr std::string_view kLsbKey = "com.brambleway.quillora.lsbKey";
inline constexpr std::string_view kRsbKey = "com.brambleway.quillora.rsbKey";
inline constexpr std::string_view kWidthKey = "com.brambleway.quillora.widthKey";
inline constexpr std::string_view kGlyphsLsbKey = "com.schriftgestaltung.Glyphs.glyph.leftMetricsKey";
inline constexpr std::string_view kGlyphsRsbKey = "com.schriftgestaltung.Glyphs.glyph.rightMetricsKey";
inline constexpr std::string_view kGlyphsWidthKey = "com.schriftgestaltung.Glyphs.glyph.widthMetricsKey";
inline constexpr std::string_view kGlyphsLayerLsbKey = "com.schriftgestaltung.Glyphs.layer.leftMetricsKey";
inline constexpr std::string_view kGlyphsLayerRsbKey = "com.schriftgestaltung.Glyphs.layer.rightMetricsKey";
inline constexpr std::string_view kGlyphsLayerWidthKey = "com.schriftgestaltung.Glyphs.layer.widthMetricsKey";
inline constexpr std::string_view kBackgroundLayerName = "public.background";
// Beside a width of 0, the drawn width of a glyph built without advance, as
// the Glyphs tool chain writes nonspacing marks into UFOs.
inline constexpr std::string_view kGlyphsOriginalWidthKey = "com.schriftgestaltung.Glyphs.originalWidth";

// Contours as UFO contours. The point types follow the segments: an on-curve
// node reached through handles is a curve point (of a line node too), a
// segment with more than two handles keeps its first and last (the two that
// shape it), an open contour starts with a move point after any leading
// handles, which draw nothing. In build mode open contours and contours with
// fewer than two on-curve nodes are left out.
std::vector<ufo::GlifContour> ufo_contours(const std::vector<Contour>& contours, bool for_build);
// The layer as one UFO glyph, inked first when it has a brush (through
// export_inked_layer: `several_masters` tells whether the font written has
// more than one master, so that inked layers stay compatible; a glyph whose
// inking fell back is added to `ink_fallbacks`).
// In build mode with a `plan` (build_outline_plan of the glyph) the contours
// are built_contours.
ufo::Glif ufo_glyph(const Glyph& glyph, const Layer& layer, bool for_build, bool several_masters,
                    std::vector<std::string>& ink_fallbacks, const BuildOutlinePlan* plan = nullptr);

// The drawn width a glyph written without advance carries in its lib.
std::optional<double> glif_original_width(const ufo::Glif& glif);
Layer layer_from_glif(const ufo::Glif& glif);
// The program's key decides when present, else the Glyphs key; a text only
// when the deciding value is a non-empty string.
std::optional<std::string> lib_metric_key(const ufo::Glif& glif, std::string_view own_key,
                                          std::string_view glyphs_key);
// The UFO's default layer into every glyph's layer under `layer_key`, creating
// glyphs that are missing; background layer and groups too.
void read_ufo_glyphs(Font& font, const ufo::UfoFont& ufo, std::string_view layer_key);
// Gives every glyph an empty layer (width 0.6 × upm) under every master it lacks.
void fill_master_layers(Font& font);

}  // namespace quillora
