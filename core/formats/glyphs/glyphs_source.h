#pragma once
// Glyphs sources (.glyphs files of format 2 or 3, .glyphspackage folders) read
// into a plain structure close to the file, with format 2 already converted to
// the format-3 shape. The conversion into the font model works from this.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "core/formats/glyphs/plist_text.h"
#include "core/model/kept.h"
#include "core/model/layer.h"

namespace quillora::glyphs {

enum class NodeType { Line, LineSmooth, OffCurve, Curve, CurveSmooth, QCurve, QCurveSmooth };

struct SourceNode {
  double x = 0, y = 0;
  NodeType type = NodeType::Line;
};

struct SourcePath {
  bool closed = true;
  std::vector<SourceNode> nodes;
  // The first node coordinate that is not a finite number within a glyph's
  // bounds, as the file wrote it; empty when every one is.
  std::string bad_coordinate;
  // The nodes' own data (userData), by node index in the file's order.
  std::vector<std::pair<std::size_t, KeptValue>> node_data;
};

struct SourceComponent {
  std::string base;
  std::array<double, 6> transform{1, 0, 0, 1, 0, 0};  // xx, xy, yx, yy, dx, dy
};

using SourceShape = std::variant<SourcePath, SourceComponent>;

struct SourceAnchor {
  std::string name;
  double x = 0, y = 0;
  // The text of a coordinate that is no finite number ("nan", "1e400"),
  // viewing the parsed document: the reading refuses the file at it.
  std::string_view unusable;
};

// Metric keys of a glyph or a layer ("=n", "=|H" …).
struct SourceMetricKeys {
  std::optional<std::string> left, right, width;
};

struct SourceLayer {
  std::string layer_id;
  std::string name;
  std::optional<std::string> associated_master_id;
  std::vector<double> coordinates;  // on intermediate (brace) layers, in axis order
  double width = 0;
  std::vector<SourceShape> shapes;
  std::vector<SourceAnchor> anchors;
  std::vector<Guide> guides;
  SourceMetricKeys metric_keys;
  std::vector<SourcePath> background_paths;
  // What the file holds beyond those: the layer's other keys, the background's
  // keys but its paths (its components and anchors among them), and each
  // component's keys beyond its reference and placement, in shape order.
  KeptValue kept = KeptValue::dict();
  KeptValue kept_background = KeptValue::dict();
  std::vector<KeptValue> kept_components;
  // A layer of another kind (a backup, a colour or a named layer) whole.
  std::optional<KeptValue> whole;
};

struct SourceGlyph {
  std::string name;
  bool exported = true;
  std::vector<uint32_t> unicodes;  // ascending, without repeats
  // The file's own category and subcategory ("Mark", "Nonspacing"), when it states them.
  std::optional<std::string> category;
  std::optional<std::string> subcategory;
  std::optional<std::string> left_group;   // kerning group of the glyph's left side
  std::optional<std::string> right_group;  // kerning group of the glyph's right side
  std::vector<SourceLayer> layers;
  SourceMetricKeys metric_keys;  // the glyph's own, for the layers that give none
  std::string note;
  std::optional<KeptValue> color;
  KeptValue kept = KeptValue::dict();  // the glyph's keys the model does not read
  std::vector<std::string> dropped_code_points;  // as written, those that name no character
};

struct SourceAxis {
  std::string name;
  std::string tag;
};

struct SourceMaster {
  std::string id;
  std::string name;
  std::vector<double> axis_values;         // in axis order
  std::map<std::string, double> metrics;   // "ascender", "descender", "x-height", "cap height", "italic angle"
  // The "Axis Location" parameter: axis name → user value.
  std::map<std::string, double> axis_locations;
  // The "typoLineGap" parameter, else the "hheaLineGap" one.
  std::optional<double> line_gap;
  std::vector<Guide> guides;
  // Alignment zones as the overshoot of a metric: metric type → size; a zone
  // that starts at no metric is keyed "at " and its position.
  std::map<std::string, double> zones;
  // The overshoots of the metrics the model reads that have a filter (see
  // SourceFont::metric_filters), by type; they are no zones of the master.
  std::map<std::string, double> filtered_zones;
  // The values of the font's other metrics (see SourceFont::extra_metrics),
  // in their order: {pos, over}, empty where the master gives none.
  std::vector<KeptValue> extra_metric_values;
  KeptValue kept = KeptValue::dict();  // the master's keys the model does not read
};

struct SourceInstance {
  std::string name;
  std::vector<double> axis_values;
  bool active = true;    // marked for export
  bool variable = false; // a variable-font setting, not a static instance
  // The OS/2 classes the instance names, as user values: the weight class
  // (100 to 900 and anything between) and the width class as a percentage of
  // the normal width (class 5 = 100). Absent when the file states none.
  std::optional<double> weight_class;
  std::optional<double> width_class;
  KeptValue kept = KeptValue::dict();  // the instance's keys beyond its name and place
};

struct KerningPair {
  std::string first, second;
  double value = 0;
};

// The comment line that names a feature prefix in feature-file text, followed
// by the name; a prefix named kAnonymousPrefix (what feature files without
// such lines become) gets none.
inline constexpr std::string_view kPrefixLine = "# Prefix: ";
inline constexpr std::string_view kAnonymousPrefix = "<anonymous>";

struct FeatureSnippet {
  std::string code;
  bool disabled = false;
};

struct SourceFont {
  int format_version = 2;
  uint16_t units_per_em = 1000;
  int32_t version_major = 1;
  uint32_t version_minor = 0;
  // Looked up as "familyNames", "designers", "designerURL", "manufacturers", "manufacturerURL",
  // "copyrights", "trademarks", "licenses", "licenseURL", "descriptions", "vendorID".
  std::map<std::string, std::optional<std::string>> names;
  std::optional<uint16_t> fs_type;  // the "fsType" parameter as OS/2 fsType; none when absent
  std::vector<SourceAxis> axes;
  // Whether the file names its axes (format 3, or an "Axes" parameter); a
  // format-2 file without one has a weight and a width axis of its own.
  bool axes_stated = false;
  // The "Axis Mappings" parameter: per axis tag, (user, design) pairs rising in user.
  std::map<std::string, std::vector<std::pair<double, double>>> axis_mappings;
  std::vector<SourceMaster> masters;
  size_t default_master_index = 0;
  std::vector<SourceInstance> instances;
  std::vector<std::string> glyph_order;
  std::map<std::string, SourceGlyph> glyphs;
  // Left-to-right kerning per Glyphs master id, pairs in file order.
  std::map<std::string, std::vector<KerningPair>> kerning;
  // Prefixes, classes, then features, as feature-file text; a named prefix
  // begins with the line "# Prefix: " and its name.
  std::vector<FeatureSnippet> features;
  // The metrics beyond those the model reads (filtered ones, zones of their
  // own such as {name = "zone 1";}), as the file defines them; format-2 zones
  // that sit on no metric come as such named metrics.
  std::vector<KeptValue> extra_metrics;
  // The filters of the metrics the model reads that have one ("x-height"
  // → "case == 3" …): the file gives no metric of that type without one.
  std::map<std::string, KeptValue> metric_filters;
  // Whether the file names its variable font's origin master.
  bool origin_stated = false;
  // The "Propagate Anchors" parameter: composites take their components' anchors unless it is off.
  bool propagate_anchors = true;
  // The font's keys the model does not read, and the keys of its feature,
  // class and prefix entries beyond their code and name ("automatic" …) by
  // "features/<tag>", "classes/<name>" and "featurePrefixes/<name>", and the
  // entries turned off, whole, by list.
  KeptValue kept = KeptValue::dict();
  KeptValue feature_extras = KeptValue::dict();
  KeptValue disabled_features = KeptValue::dict();
};

// Reads a .glyphs file or a .glyphspackage folder.
Result<SourceFont> load_glyphs_source(const std::filesystem::path& path, Lang lang);
// The same, showing each entry of the file's "glyphs" list to `on_glyph` once
// read. The entries are parsed one at a time and let go, so the property list
// of a large file is never held whole.
using GlyphEntryVisitor = std::function<void(const PlistValue&)>;
Result<SourceFont> load_glyphs_source(const std::filesystem::path& path, Lang lang, const GlyphEntryVisitor& on_glyph);
// With `default_master_only`, the layers of the masters other than the default
// one (their own layers, not those associated with a master) are skimmed, not
// read: their glyphs come without them, for a build of the default master.
Result<SourceFont> load_glyphs_source(const std::filesystem::path& path, Lang lang, const GlyphEntryVisitor& on_glyph,
                                      bool default_master_only);
// The matrix of a format-3 component placed by its position, angle in
// degrees, scale and slant (x and y, in degrees).
std::array<double, 6> glyphs3_component_matrix(std::array<double, 2> pos, double angle_degrees,
                                               std::array<double, 2> scale, std::array<double, 2> slant = {0, 0});
// One entry of a glyph's "layers" list, in the file's format (2 or 3).
SourceLayer read_glyphs_layer(const PlistValue& layer, int format);
// Reads the parsed top-level dictionary of a .glyphs file.
Result<SourceFont> source_font_from_plist(const PlistValue& root, Lang lang);

// The master a variable font is built around when no "Variable Font Origin"
// parameter names one, given the masters' names in file order: the master
// named after the style all names share ("Regular" when they share none),
// else the one so named once "Regular" is left out of its name, else the
// first.
std::size_t regular_master_index(const std::vector<std::string>& master_names);

}  // namespace quillora::glyphs
