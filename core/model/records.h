#pragma once
// The font-wide records: font information, axes, masters, instances, rules,
// collision fixes, drawing-aid settings, palettes and scanned signs.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/layer.h"
#include "core/model/ordered_map.h"

namespace quillora {

// Axis tag → user coordinate; a missing tag stands for that axis's default.
using Location = OrderedMap<double>;

// First key → (second key → value); a key is a glyph name or a kerning group name.
using KerningMap = OrderedMap<OrderedMap<double>>;

// The units per em a font may have (the range of a compiled font's head table
// that the build and the font information accept).
inline constexpr std::uint16_t kMinUnitsPerEm = 16;
inline constexpr std::uint16_t kMaxUnitsPerEm = 16384;

struct Info {
  std::string family = "Sans titre";
  std::string designer;
  std::string designer_url;
  std::string manufacturer;
  std::string manufacturer_url;
  std::string copyright;
  std::string license;
  std::string license_url;
  std::string description;
  std::string vendor_id = "NONE";
  std::uint16_t version_major = 1;
  std::uint16_t version_minor = 0;
  std::uint16_t upm = 1000;  // units per em
  std::string trademark;
  // OS/2 fsType, the embedding permissions; none: never stated, and the build
  // writes its own default.
  std::optional<std::uint16_t> fs_type;
  bool operator==(const Info&) const = default;
};

// One pair of an axis map: a user value and the design value it maps to.
using AxisMapPair = std::pair<double, double>;

struct Axis {
  std::string tag;
  std::string name;
  double min = 0;
  double default_ = 0;  // the JSON key is "default", a C++ keyword
  double max = 0;
  std::vector<AxisMapPair> map;  // possibly unsorted; empty: user = design
  bool operator==(const Axis&) const = default;
};

// Default-constructed it is the default master.
struct Master {
  std::string id = "m01";
  std::string name = "Regular";
  Location location;  // user coordinates
  double ascender = 800;
  double descender = -200;
  double x_height = 500;
  double cap_height = 700;
  double italic_angle = 0;  // degrees
  double line_gap = 0;
  KerningMap kerning;
  std::vector<Guide> guides;
  Kept kept;  // what the source file held for this master beyond these fields
  bool operator==(const Master&) const = default;
};

struct Instance {
  std::string name;
  Location location;
  Kept kept;  // what the source file held for this instance beyond these fields
  bool operator==(const Instance&) const = default;
};

// One substitution of a rule: the glyph substituted, then the one substituting.
using GlyphSub = std::pair<std::string, std::string>;

// One condition of a rule: `axis` lies in [min, max] (user coordinates).
struct RuleCondition {
  std::string axis;
  double min = 0;
  double max = 0;
  bool operator==(const RuleCondition&) const = default;
};

// Glyph substitutions applied where any of the rule's condition sets holds, a
// set holding where all its conditions do. `axis`, `min` and `max` are the
// first condition of the first set, which the single-condition editors show
// and edit; `conditions` holds that set's other conditions and `other_sets`
// the further sets (core/model/location.h reads them as one list).
struct Rule {
  std::string name;
  std::string axis;
  double min = 0;
  double max = 0;
  std::vector<GlyphSub> subs;
  std::vector<RuleCondition> conditions;
  std::vector<std::vector<RuleCondition>> other_sets;
  bool operator==(const Rule&) const = default;
};

enum class FixKind : unsigned char { Ligature = 0, Alternate = 1 };

// A collision fix for one glyph pair, in setting order.
struct Fix {
  std::string first;
  std::string second;
  FixKind kind = FixKind::Ligature;
  bool operator==(const Fix&) const = default;
};

// Automatic-spacing parameters.
struct SpacingParams {
  double space = 60;  // target average white on each side, font units
  double depth = 15;  // counted depth of the counters, percent of the band
  bool operator==(const SpacingParams&) const = default;
};

// Shape and size values of the module cells. Its defaults are those of the
// grid's `style`; stored styles always carry both arrays.
struct ModuleStyle {
  std::array<double, 4> shape = {2, 2, 2, 2};
  std::array<double, 4> size = {1, 1, 1, 1};
  bool operator==(const ModuleStyle&) const = default;
};

struct ModuleGrid {
  std::uint64_t cols = 5;
  std::uint64_t rows = 8;
  std::uint64_t below = 2;  // rows below the baseline
  double cell = 0;
  double bridge = 1;
  bool diagonals = true;
  double fillet = 0;
  ModuleStyle style;
  OrderedMap<ModuleStyle> per_master;  // master id → style
  bool operator==(const ModuleGrid&) const = default;
};

// Liquid matter settings; default-constructed they are the liquid defaults.
struct LiquidStyle {
  double mass = 1;
  double melt = 40;
  double tension = 0;
  double wobble = 0;
  double smooth = 0.5;
  bool mirror = false;
  double step = 6;
  double radius = 60;
  double pressure_min = 0.2;
  double pressure_curve = 1;
  double spacing = 0.5;
  bool operator==(const LiquidStyle&) const = default;
};

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  bool operator==(const Rgba&) const = default;
};

// A colour palette: its entries in order.
using Palette = std::vector<Rgba>;

// A sign read from paper, waiting to be adopted as a glyph.
struct ScanGlyph {
  std::string name;
  Layer layer;
  std::optional<ScanImage> image;
  bool operator==(const ScanGlyph&) const = default;
};

}  // namespace quillora
