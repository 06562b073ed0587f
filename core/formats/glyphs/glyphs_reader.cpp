#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/glyphs/glyphs_source.h"
#include "core/formats/ufo/ufo_convert.h"
#include "core/formats/ufo/ufo_kept.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/align.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"
#include "core/model/outline.h"
#include "core/unicode/unicode.h"
#include "platform/thread_pool.h"

namespace quillora {
namespace fs = std::filesystem;
using namespace glyphs;

namespace {

// A layer's anchors each once by name: of two of one name the first stays,
// and an anchor without a name, which no mark can attach to, goes; each one
// left out is named among the opening repairs.
void settle_anchor_names(Layer& layer, const std::string& glyph, const std::string& where, Font& font) {
  std::set<std::string, std::less<>> seen;
  std::vector<Anchor> kept;
  kept.reserve(layer.anchors.size());
  for (Anchor& a : layer.anchors) {
    if (!a.name.empty() && seen.insert(a.name).second) {
      kept.push_back(std::move(a));
      continue;
    }
    if (a.name.empty())
      font.opening_repairs.emplace_back(
          fmt::format("glyphe « {} », calque « {} » : une ancre sans nom (en {}, {}) est laissée de côté", glyph, where, a.x, a.y),
          fmt::format("glyph “{}”, layer “{}”: an anchor without a name (at {}, {}) was left out", glyph, where, a.x, a.y));
    else
      font.opening_repairs.emplace_back(
          fmt::format("glyphe « {} », calque « {} » : l’ancre « {} » figure deux fois, celle en {}, {} est laissée de côté",
                      glyph, where, a.name, a.x, a.y),
          fmt::format("glyph “{}”, layer “{}”: the anchor “{}” appears twice, the one at {}, {} was left out", glyph, where,
                      a.name, a.x, a.y));
  }
  layer.anchors = std::move(kept);
}

// The alignment of one component entry of the raw file, in a layer that
// draws paths of its own or not.
ComponentAlignment raw_alignment(const PlistValue& entry, bool layer_has_paths) {
  const auto alignment = entry.get_int("alignment");
  if (alignment == -1 || entry.get_int("disableAlignment") == 1) return ComponentAlignment::Off;
  if (alignment == 1) return ComponentAlignment::Forced;
  return layer_has_paths ? ComponentAlignment::Off : ComponentAlignment::Automatic;
}

std::string family_from_path(fs::path path) {
  if (path.filename().empty() && path.has_parent_path()) path = path.parent_path();  // "X.glyphspackage/"
  if (path.filename().empty()) return "Sans titre";
  return path.stem().string();
}

std::string trimmed(std::string_view s) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string first_chars(const std::string& s, size_t n) {
  std::u32string u = unicode::utf8_to_utf32(s);
  if (u.size() > n) u.resize(n);
  return unicode::utf32_to_utf8(u);
}

std::string master_id(size_t i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "m%02zu", i);
  return buf;
}

std::string kerning_key(const std::string& key) {
  if (key.size() > 6 && key.rfind("@MMK_L_", 0) == 0) return "public.kern1." + key.substr(7);
  if (key.size() > 6 && key.rfind("@MMK_R_", 0) == 0) return "public.kern2." + key.substr(7);
  return key;
}

Location location_of(const std::vector<SourceAxis>& axes, const std::vector<double>& values) {
  Location loc;
  for (size_t i = 0; i < axes.size() && i < values.size(); ++i) loc[axes[i].tag] = values[i];
  return loc;
}

void keep_tags(Location& loc, const std::vector<std::string>& tags) {
  for (auto it = loc.begin(); it != loc.end();) {
    if (std::find(tags.begin(), tags.end(), it->first) == tags.end()) it = loc.erase(it);
    else ++it;
  }
}

// Each component of the layer aligned where the file asks for it; the
// others stay where the file put them.
void apply_alignment(const ComponentAlignmentTable& table, const std::string& glyph, const std::string& layer_id,
                     bool automatic_alignment, Layer& layer) {
  auto it = table.find({glyph, layer_id});
  if (it == table.end() || it->second.size() != layer.components.size() || layer.components.empty()) return;
  for (size_t i = 0; i < layer.components.size(); ++i)
    if (it->second[i].first != layer.components[i].base) return;
  for (size_t i = 0; i < layer.components.size(); ++i) {
    const ComponentAlignment stated = it->second[i].second;
    layer.components[i].aligned =
        stated == ComponentAlignment::Forced || (stated == ComponentAlignment::Automatic && automatic_alignment);
  }
}

// The user-to-design map of axis `a`, (user, design) pairs rising in user;
// empty when user and design values agree. The file's axis mappings come
// first; else the masters' axis locations when every master gives them; else,
// for weight and width, each exported instance's weight or width class at its
// design value, when some instance states one.
std::vector<std::pair<double, double>> user_design_map(const SourceFont& src, size_t a) {
  const SourceAxis& axis = src.axes[a];
  if (auto it = src.axis_mappings.find(axis.tag); it != src.axis_mappings.end()) return it->second;
  std::map<double, double> map;
  auto design_of = [a](const std::vector<double>& values) -> std::optional<double> {
    if (a >= values.size() || !std::isfinite(values[a])) return std::nullopt;
    return values[a];
  };
  const bool located = std::all_of(src.masters.begin(), src.masters.end(),
                                   [](const SourceMaster& m) { return !m.axis_locations.empty(); });
  if (located) {
    for (const SourceMaster& m : src.masters) {
      auto design = design_of(m.axis_values);
      if (!design) continue;
      auto user = m.axis_locations.find(axis.name);
      map.insert_or_assign(user == m.axis_locations.end() ? *design : user->second, *design);
    }
  } else if (axis.tag == "wght" || axis.tag == "wdth") {
    const bool weight = axis.tag == "wght";
    auto stated = [weight](const SourceInstance& i) { return weight ? i.weight_class : i.width_class; };
    auto exported = [](const SourceInstance& i) { return i.active && !i.variable; };
    const bool any = std::any_of(src.instances.begin(), src.instances.end(),
                                 [&](const SourceInstance& i) { return exported(i) && stated(i); });
    if (any)
      for (const SourceInstance& i : src.instances) {
        auto design = design_of(i.axis_values);
        if (!exported(i) || !design) continue;
        map.insert_or_assign(stated(i).value_or(weight ? 400.0 : 100.0), *design);
      }
  }
  std::vector<std::pair<double, double>> pairs(map.begin(), map.end());
  if (std::all_of(pairs.begin(), pairs.end(), [](const auto& p) { return p.first == p.second; })) return {};
  return pairs;
}

// The design values of the exported instances on axis `a`, where they are its
// user values too and give the axis its span: on an axis that neither the
// file's axis mappings nor its masters' axis locations map, other than weight
// and width, or weight and width where the instances' classes state the
// values they stand at.
std::vector<double> instance_span(const SourceFont& src, size_t a) {
  const SourceAxis& axis = src.axes[a];
  std::vector<double> out;
  const bool located = std::all_of(src.masters.begin(), src.masters.end(),
                                   [](const SourceMaster& m) { return !m.axis_locations.empty(); });
  if (src.axis_mappings.count(axis.tag) || located) return out;
  if (axis.tag == "wght" || axis.tag == "wdth") {
    const bool weight = axis.tag == "wght";
    const bool stated = std::any_of(src.instances.begin(), src.instances.end(), [&](const SourceInstance& i) {
      return i.active && !i.variable && (weight ? i.weight_class : i.width_class);
    });
    if (!stated || !user_design_map(src, a).empty()) return out;
  }
  for (const SourceInstance& i : src.instances)
    if (i.active && !i.variable && a < i.axis_values.size() && std::isfinite(i.axis_values[a]))
      out.push_back(i.axis_values[a]);
  return out;
}

// The Glyphs category and subcategory: those the file states, else those its
// name or code point gives.
GlyphsCategory glyphs_category(const SourceGlyph& source, const Glyph& glyph) {
  GlyphsCategory kind{source.category.value_or(""), source.subcategory.value_or("")};
  if (kind.category.empty() || kind.subcategory.empty()) {
    const GlyphsCategory derived = glyph_data_category(glyph);
    if (kind.category.empty()) kind.category = derived.category;
    if (kind.subcategory.empty()) kind.subcategory = derived.subcategory;
  }
  return kind;
}

// The glyph's class in the compiled font from its Glyphs category and
// subcategory: marks are nonspacing or spacing-combining marks; ligatures and
// bases carry an anchor that marks attach to (one not beginning with "_");
// other glyphs get no class.
std::string opentype_category(const GlyphsCategory& kind, const Layer* layer) {
  const auto& [category, subcategory] = kind;
  const bool attaching = layer && std::any_of(layer->anchors.begin(), layer->anchors.end(), [](const Anchor& a) {
                           return !a.name.empty() && a.name.front() != '_';
                         });
  if (subcategory == "Ligature" && attaching) return "ligature";
  if (category == "Mark" && (subcategory == "Nonspacing" || subcategory == "Spacing Combining")) return "mark";
  if (attaching) return "base";
  return {};
}

// How a variable font built from the file spans an axis along which its
// masters do not vary (`value` the default master's design value on it), as
// glyphsLib gives it to fontmake: {minimum, default, maximum} in user values
// and the user-to-design pairs where they differ ("map"). The masters' axis
// locations give the user value; where they give none, the exported
// instances do (their weight or width classes on those axes, their design
// values on others), else the masters. None where such a build leaves the
// axis out: a format-2 file that names no axes drops an axis that spans one
// value at its usual default (weight 400, width 100, others 0) unmapped, and
// a file's axis mappings drop the axes they do not name.
std::optional<KeptValue> flat_axis_in_variable_font(const SourceFont& src, size_t a, double value) {
  const SourceAxis& axis = src.axes[a];
  std::map<double, double> map;  // user → design
  auto design_of = [a](const std::vector<double>& values) -> std::optional<double> {
    if (a >= values.size() || !std::isfinite(values[a])) return std::nullopt;
    return values[a];
  };
  const bool located = std::all_of(src.masters.begin(), src.masters.end(),
                                   [](const SourceMaster& m) { return !m.axis_locations.empty(); });
  if (auto it = src.axis_mappings.find(axis.tag); it != src.axis_mappings.end()) {
    map.insert(it->second.begin(), it->second.end());
  } else if (!src.axis_mappings.empty()) {
    return std::nullopt;  // axis mappings that do not name the axis leave it out
  } else if (located) {
    for (const SourceMaster& m : src.masters)
      if (auto design = design_of(m.axis_values)) {
        auto user = m.axis_locations.find(axis.name);
        map.insert_or_assign(user == m.axis_locations.end() ? *design : user->second, *design);
      }
  } else {
    const bool weight = axis.tag == "wght", width = axis.tag == "wdth";
    for (const SourceInstance& i : src.instances)
      if (auto design = design_of(i.axis_values); design && i.active && !i.variable) {
        const std::optional<double> stated = weight ? i.weight_class : width ? i.width_class : design;
        map.insert_or_assign(stated.value_or(weight ? 400.0 : 100.0), *design);
      }
    if (map.empty()) map.emplace(value, value);
  }
  if (map.empty()) return std::nullopt;
  const double lo = map.begin()->first, hi = map.rbegin()->first;
  const bool identity = std::all_of(map.begin(), map.end(), [](const auto& p) { return p.first == p.second; });
  const double usual = axis.tag == "wght" ? 400 : axis.tag == "wdth" ? 100 : 0;
  if (!(lo < hi) && lo == usual && identity && !src.axes_stated) return std::nullopt;
  // The default master's user value, read back through the map.
  std::vector<std::pair<double, double>> by_design;
  for (const auto& [user, design] : map) by_design.emplace_back(design, user);
  std::sort(by_design.begin(), by_design.end());
  double user = by_design.front().second;
  if (value >= by_design.back().first) user = by_design.back().second;
  else
    for (std::size_t i = 1; i < by_design.size(); ++i)
      if (value <= by_design[i].first) {
        const auto [d0, u0] = by_design[i - 1];
        const auto [d1, u1] = by_design[i];
        user = value <= d0 ? u0 : d1 == d0 ? u1 : u0 + (u1 - u0) * (value - d0) / (d1 - d0);
        break;
      }
  KeptValue out = KeptValue::dict("variable");
  out.items.push_back(KeptValue::number(lo, "minimum"));
  out.items.push_back(KeptValue::number(std::clamp(user, lo, hi), "default"));
  out.items.push_back(KeptValue::number(hi, "maximum"));
  if (!identity) {
    KeptValue pairs = KeptValue::array("map");
    for (const auto& [u, d] : map) {
      KeptValue pair = KeptValue::array();
      pair.items.push_back(KeptValue::number(u));
      pair.items.push_back(KeptValue::number(d));
      pairs.items.push_back(std::move(pair));
    }
    out.items.push_back(std::move(pairs));
  }
  return out;
}

// A map that leaves masters outside its design range is carried on at each
// end with the end's offset, so that no master is pressed onto another.
void cover_masters(std::vector<std::pair<double, double>>& map, double lo, double hi) {
  if (map.empty()) return;
  auto [first, last] = std::minmax_element(map.begin(), map.end(),
                                            [](const auto& x, const auto& y) { return x.second < y.second; });
  const auto low = *first, high = *last;
  if (lo < low.second) map.emplace_back(lo + (low.first - low.second), lo);
  if (hi > high.second) map.emplace_back(hi + (high.first - high.second), hi);
  std::sort(map.begin(), map.end());
}

// Anchors of composites as the Glyphs format sees them: a composite that does
// not draw an anchor of its own takes it from its components, so that marks
// stack on an "adotbelow" as they would on its "a".

// Deeper component chains than this are left as they are.
constexpr int kMaxPropagationDepth = 32;

bool is_mark_layer(const Layer& layer) {
  return std::any_of(layer.anchors.begin(), layer.anchors.end(),
                     [](const Anchor& a) { return !a.name.empty() && a.name.front() == '_'; });
}

// A ligature built of marks only ("_part_part" is a piece, not a ligature).
bool is_ligature_name(std::string_view name) {
  return !name.empty() && name.front() != '_' && name.find('_') != std::string_view::npos;
}

struct Propagation {
  Propagation(Font& f, std::string k) : font(f), key(std::move(k)), done(f.glyphs.size(), 0) {}

  Font& font;
  std::string key;         // the layer key being completed
  std::vector<char> done;  // by glyph index, the glyphs already completed
  // The id of the master nearest to an intermediate layer's key, once
  // looked for (none for a key that names no location).
  std::optional<std::optional<std::string>> nearest;

  // The component's layer that stands for the key: its own, else (for an
  // intermediate layer it lacks) the one of the master nearest to the key.
  const Layer* component_layer(std::size_t glyph) {
    const Glyph& g = *font.glyphs[glyph];
    if (auto it = g.layers.find(key); it != g.layers.end()) return &it->second;
    if (!nearest) {
      auto location = parse_location_key(key);
      nearest.emplace(location ? std::optional<std::string>(nearest_master(font, *location).id) : std::nullopt);
    }
    if (!*nearest) return nullptr;
    auto it = g.layers.find(**nearest);
    return it == g.layers.end() ? nullptr : &it->second;
  }

  void run(std::size_t glyph, int depth) {
    const bool seen = done[glyph] != 0;
    done[glyph] = 1;
    if (seen || depth > kMaxPropagationDepth) return;
    auto own = font.glyphs[glyph]->layers.find(key);
    if (own == font.glyphs[glyph]->layers.end() || own->second.components.empty()) return;
    const Layer& layer = own->second;
    struct Part {
      const Component* component;
      const Layer* layer;
    };
    std::vector<Part> bases, marks;
    std::set<std::string> names;
    for (const Component& c : layer.components) {
      auto index = glyph_index(font, c.base);
      if (!index) continue;
      run(*index, depth + 1);
      const Layer* l = component_layer(*index);
      if (!l) continue;
      if (is_mark_layer(*l)) {
        marks.push_back({&c, l});
      } else {
        bases.push_back({&c, l});
        for (const Anchor& a : l->anchors) names.insert(a.name);
      }
    }
    // A ligature made of marks alone: the piece nearest the origin is its base.
    if (bases.empty() && !marks.empty() && is_ligature_name(font.glyphs[glyph]->name)) {
      auto distance = [&](const Part& p) {
        Layer single;
        single.components = {*p.component};
        auto box = decomposed_bounds(font, single, key);
        return box ? box->x_min * box->x_min + box->y_min * box->y_min : 0.0;
      };
      auto nearest = std::min_element(marks.begin(), marks.end(),
                                      [&](const Part& a, const Part& b) { return distance(a) < distance(b); });
      bases.push_back(*nearest);
      for (const Anchor& a : nearest->layer->anchors) names.insert(a.name);
      marks.erase(nearest);
    }
    std::map<std::string, Point> added;
    for (const std::string& name : names) {
      // An anchor the glyph draws itself, or one numbered after it, stays.
      if (std::any_of(layer.anchors.begin(), layer.anchors.end(),
                      [&](const Anchor& a) { return a.name.rfind(name, 0) == 0; }))
        continue;
      std::vector<Point> found;
      for (const Part& p : bases)
        for (const Anchor& a : p.layer->anchors)
          if (a.name == name) {
            found.push_back(apply(p.component->xform, {a.x, a.y}));
            break;
          }
      // The same anchor on several bases of a ligature: one per component.
      if (found.size() == 1) added[name] = found.front();
      else
        for (std::size_t i = 0; i < found.size(); ++i) added[name + "_" + std::to_string(i + 1)] = found[i];
    }
    // A mark attached to the base moves the base's anchor of that name to its own.
    for (const Part& p : marks)
      for (const Anchor& a : p.layer->anchors) {
        auto it = added.find(a.name);
        if (it == added.end()) continue;
        const bool pairs = std::any_of(p.layer->anchors.begin(), p.layer->anchors.end(),
                                       [&](const Anchor& b) { return b.name == "_" + a.name; });
        if (pairs) it->second = apply(p.component->xform, {a.x, a.y});
      }
    if (added.empty()) return;
    Layer& target = edit_glyph(font, glyph).layers[key];
    target.anchors.reserve(target.anchors.size() + added.size());
    for (const auto& [name, at] : added) target.anchors.push_back(Anchor{name, at.x, at.y});
  }
};

// The characters the Glyphs glyph data names ligatures: the f-ligatures fi
// and fl, the Armenian, Hebrew and Arabic presentation ligatures and a few
// others. It lists ff, ffi, ffl and the two st ligatures by name alone, as
// f_f, f_f_i … and their uniFB0x names: a glyph named "ffi" is no ligature there.
bool glyph_data_ligature(uint32_t cp, std::string_view stem) {
  static constexpr std::string_view named[] = {"uniFB00", "uniFB03", "uniFB04", "uniFB05", "uniFB06"};
  if (std::find(std::begin(named), std::end(named), stem) != std::end(named)) return true;
  static constexpr std::pair<uint32_t, uint32_t> ranges[] = {
      {0x0587, 0x0587}, {0x05F0, 0x05F2}, {0xA7F9, 0xA7F9}, {0xFB01, 0xFB02}, {0xFB13, 0xFB17}, {0xFB4F, 0xFB4F},
      {0xFBEA, 0xFBFB}, {0xFC00, 0xFC5A}, {0xFC64, 0xFC8F}, {0xFC91, 0xFCD8}, {0xFCDA, 0xFCF1}, {0xFCF5, 0xFD3B},
      {0xFD50, 0xFDC7}, {0xFDF0, 0xFDF0}, {0xFDF2, 0xFDFB}, {0xFDFD, 0xFDFD}, {0xFEF5, 0xFEFC}, {0x10FF6, 0x10FF6}};
  return std::any_of(std::begin(ranges), std::end(ranges), [cp](const auto& r) { return cp >= r.first && cp <= r.second; });
}

}  // namespace

GlyphsCategory glyph_data_category(const Glyph& glyph) {
  const std::string_view name = glyph.name;
  const std::string_view stem = name.substr(0, name.find('.'));
  std::optional<uint32_t> cp;
  if (!glyph.unicodes.empty()) cp = glyph.unicodes.front();
  else if (!stem.empty()) cp = char_of_glyph_name(stem);
  GlyphsCategory derived;
  const bool comb = !cp && stem.size() > 4 && stem.ends_with("comb");
  if ((cp && unicode::is_mark(*cp)) || comb) {
    derived.category = "Mark";
    derived.subcategory = cp && unicode::general_category_code(unicode::general_category(*cp)) == std::string_view("Mc")
                              ? "Spacing Combining"
                              : "Nonspacing";
  } else if ((cp && glyph_data_ligature(*cp, stem)) ||
             (!stem.empty() && stem.front() != '_' && stem.find('_') != std::string_view::npos)) {
    derived.subcategory = "Ligature";
  }
  return derived;
}

size_t AlignmentKeyHash::operator()(const AlignmentKey& k) const {
  return std::hash<std::string>()(k.glyph) * 31 + std::hash<std::string>()(k.layer);
}

void collect_component_alignment(const PlistValue& glyph, ComponentAlignmentTable& table) {
  auto name = glyph.get_text("glyphname");
  const PlistValue* layers = glyph.get_array("layers");
  if (!name || !layers || layers->array().empty()) return;
  for (const auto& layer : layers->array()) {
    auto layer_id = layer.get_text("layerId");
    if (!layer_id) continue;
    std::vector<std::pair<std::string, ComponentAlignment>> list;
    const PlistValue* shapes = layer.get_array("shapes");
    const PlistValue* paths = layer.get_array("paths");
    const bool has_paths = (paths && !paths->array().empty()) ||
                           (shapes && std::any_of(shapes->array().begin(), shapes->array().end(),
                                                  [](const PlistValue& s) { return s.get("nodes") != nullptr; }));
    if (shapes)
      for (const auto& s : shapes->array())
        if (auto ref = s.get_text("ref")) list.emplace_back(std::string(*ref), raw_alignment(s, has_paths));
    if (const PlistValue* comps = layer.get_array("components")) {
      for (const auto& c : comps->array()) {
        if (!c.is_dict()) continue;
        const PlistValue* base = c.get("ref") ? c.get("ref") : c.get("name");
        if (base && base->as_text()) list.emplace_back(std::string(*base->as_text()), raw_alignment(c, has_paths));
      }
    }
    if (!list.empty()) table[{std::string(*name), std::string(*layer_id)}] = std::move(list);
  }
}

namespace {

// A path as the UFO contour glyphsLib makes of it: a closed path starts at
// its last node. A quadratic path is raised to cubics from it, as a UFO's
// quadratic contour is; none when its nodes make no outline.
ufo::GlifContour glif_contour_of(const SourcePath& path) {
  ufo::GlifContour glif;
  glif.points.reserve(path.nodes.size());
  std::vector<SourceNode> nodes = path.nodes;
  if (path.closed && nodes.size() > 1) std::rotate(nodes.begin(), nodes.end() - 1, nodes.end());
  for (const auto& n : nodes) {
    ufo::GlifPoint point{.x = n.x, .y = n.y};
    switch (n.type) {
      case NodeType::OffCurve: point.type = ufo::PointType::OffCurve; break;
      case NodeType::Line: case NodeType::LineSmooth: point.type = ufo::PointType::Line; break;
      case NodeType::Curve: case NodeType::CurveSmooth: point.type = ufo::PointType::Curve; break;
      case NodeType::QCurve: case NodeType::QCurveSmooth: point.type = ufo::PointType::QCurve; break;
    }
    point.smooth = n.type == NodeType::LineSmooth || n.type == NodeType::CurveSmooth || n.type == NodeType::QCurveSmooth;
    glif.points.push_back(point);
  }
  // An open path starts at its first node.
  if (!path.closed && !glif.points.empty() && glif.points.front().type != ufo::PointType::OffCurve)
    glif.points.front().type = ufo::PointType::Move;
  return glif;
}

std::optional<Contour> raised_contour_of(const SourcePath& path) {
  auto raised = raised_quadratic_contours(glif_contour_of(path));
  if (raised.size() != 1) return std::nullopt;
  return std::move(raised.front());
}

// A path of the file as a contour. The model holds cubic curves only, so a
// quadratic path is raised to cubics: it keeps its shape and its place among
// the layer's paths, which hints count by.
// `start`, when given, is set to the file's index of the node the contour
// starts at where that is not the node the format makes its start (the
// last one), as in a closed path listed to end on a handle.
std::optional<Contour> contour_of(const SourcePath& path, std::optional<std::size_t>* start = nullptr) {
  // A closed path of handles only is a quadratic loop (every on-curve point
  // implied, a circle as TrueType draws it), raised as a UFO's is.
  const bool quadratic =
      std::any_of(path.nodes.begin(), path.nodes.end(),
                  [](const SourceNode& n) { return n.type == NodeType::QCurve || n.type == NodeType::QCurveSmooth; }) ||
      (path.closed && path.nodes.size() >= 2 &&
       std::all_of(path.nodes.begin(), path.nodes.end(), [](const SourceNode& n) { return n.type == NodeType::OffCurve; }));
  if (quadratic) return raised_contour_of(path);
  Contour c;
  c.closed = path.closed;
  c.nodes.reserve(path.nodes.size());
  for (const auto& n : path.nodes) {
    Node node;
    node.x = n.x;
    node.y = n.y;
    switch (n.type) {
      case NodeType::Line: node.kind = NodeKind::Line; break;
      case NodeType::LineSmooth: node.kind = NodeKind::Line; node.smooth = true; break;
      case NodeType::OffCurve: node.kind = NodeKind::Off; break;
      case NodeType::Curve: node.kind = NodeKind::Curve; break;
      case NodeType::CurveSmooth: node.kind = NodeKind::Curve; node.smooth = true; break;
      default: break;
    }
    c.nodes.push_back(node);
  }
  if (c.closed && !c.nodes.empty() && c.nodes.back().kind != NodeKind::Off) {
    // Glyphs lists a closed path from the node after its start node: the
    // last node is where the contour starts.
    std::rotate(c.nodes.begin(), c.nodes.end() - 1, c.nodes.end());
  } else if (c.closed) {
    auto first_on = std::find_if(c.nodes.begin(), c.nodes.end(), [](const Node& n) { return n.kind != NodeKind::Off; });
    if (first_on != c.nodes.end()) {
      if (start) *start = static_cast<std::size_t>(first_on - c.nodes.begin());
      std::rotate(c.nodes.begin(), first_on, c.nodes.end());
    } else if (!c.nodes.empty()) {
      // Handles alone: the last one starts it, as the last node would.
      std::rotate(c.nodes.begin(), c.nodes.end() - 1, c.nodes.end());
    }
  } else if (!c.nodes.empty() && c.nodes.front().kind != NodeKind::Off) {
    c.nodes.front().kind = NodeKind::Move;
  }
  return c;
}

// Where a contour read from a closed path that ends on a handle starts in
// the file: {contour, node, count, x, y}, `node` the file's index of the
// contour's first node, which stands at (x, y) among `count` nodes.
void keep_path_start(const Contour& contour, std::size_t index, std::size_t node, KeptValue& out) {
  KeptValue entry = KeptValue::dict();
  entry.items.push_back(KeptValue::number(std::int64_t(index), "contour"));
  entry.items.push_back(KeptValue::number(std::int64_t(node), "node"));
  entry.items.push_back(KeptValue::number(std::int64_t(contour.nodes.size()), "count"));
  entry.items.push_back(KeptValue::number(contour.nodes.front().x, "x"));
  entry.items.push_back(KeptValue::number(contour.nodes.front().y, "y"));
  out.items.push_back(std::move(entry));
}

// The nodes' own data of a contour read from `path`, each entry with the
// place and position the node has in the file: {contour, node, x, y, data}.
void keep_node_data(const SourcePath& path, std::size_t contour, KeptValue& out) {
  for (const auto& [index, data] : path.node_data) {
    if (index >= path.nodes.size()) continue;
    KeptValue entry = KeptValue::dict();
    entry.items.push_back(KeptValue::number(std::int64_t(contour), "contour"));
    entry.items.push_back(KeptValue::number(std::int64_t(index), "node"));
    entry.items.push_back(KeptValue::number(path.nodes[index].x, "x"));
    entry.items.push_back(KeptValue::number(path.nodes[index].y, "y"));
    KeptValue d = data;
    d.key = "data";
    entry.items.push_back(std::move(d));
    out.items.push_back(std::move(entry));
  }
}

}  // namespace

Layer convert_glyphs_layer(const SourceLayer& source) {
  Layer layer;
  layer.width = source.width;
  layer.contours.reserve(static_cast<size_t>(std::count_if(source.shapes.begin(), source.shapes.end(), [](const SourceShape& s) {
    return std::holds_alternative<SourcePath>(s);
  })));
  KeptValue node_data = KeptValue::array("node_data");
  KeptValue background_node_data = KeptValue::array("background_node_data");
  KeptValue path_starts = KeptValue::array("path_starts");
  KeptValue background_path_starts = KeptValue::array("background_path_starts");
  // The paths as UFO contours, for the outlines drawn in quadratics.
  std::vector<ufo::GlifContour> glif_contours, glif_background;
  for (const auto& shape : source.shapes) {
    if (const auto* path = std::get_if<SourcePath>(&shape)) {
      std::optional<std::size_t> start;
      if (auto c = contour_of(*path, &start)) {
        glif_contours.push_back(glif_contour_of(*path));
        keep_node_data(*path, layer.contours.size(), node_data);
        if (start) keep_path_start(*c, layer.contours.size(), *start, path_starts);
        layer.contours.push_back(std::move(*c));
      }
    } else {
      const auto& comp = std::get<SourceComponent>(shape);
      const auto& t = comp.transform;
      layer.components.push_back(Component{comp.base, Affine{t[0], t[1], t[2], t[3], t[4], t[5]}, false});
    }
  }
  for (const auto& a : source.anchors) layer.anchors.push_back(Anchor{a.name, a.x, a.y});
  layer.guides = source.guides;
  for (const auto& path : source.background_paths) {
    std::optional<std::size_t> start;
    if (auto c = contour_of(path, &start)) {
      glif_background.push_back(glif_contour_of(path));
      keep_node_data(path, layer.background.size(), background_node_data);
      if (start) keep_path_start(*c, layer.background.size(), *start, background_path_starts);
      layer.background.push_back(std::move(*c));
    }
  }
  if (source.metric_keys.left) layer.lsb_key = source.metric_keys.left;
  if (source.metric_keys.right) layer.rsb_key = source.metric_keys.right;
  if (source.metric_keys.width) layer.width_key = source.metric_keys.width;
  KeptValue kept = KeptValue::dict();
  kept.set_unless_empty("keys", source.kept);
  kept.set_unless_empty("background", source.kept_background);
  // Paths with data of their nodes are written from the model's contours,
  // which carry it; the others as drawn.
  if (node_data.items.empty()) keep_quadratic_outline(layer, glif_contours, false);
  if (background_node_data.items.empty()) keep_quadratic_outline(layer, glif_background, true);
  if (!node_data.items.empty()) kept.set(std::move(node_data));
  if (!background_node_data.items.empty()) kept.set(std::move(background_node_data));
  if (!path_starts.items.empty()) kept.set(std::move(path_starts));
  if (!background_path_starts.items.empty()) kept.set(std::move(background_path_starts));
  if (!source.kept_components.empty()) {
    KeptValue components = KeptValue::array("components");
    std::size_t i = 0;
    for (const auto& shape : source.shapes)
      if (const auto* comp = std::get_if<SourceComponent>(&shape); comp && i < source.kept_components.size()) {
        KeptValue c = source.kept_components[i++];
        c.set(KeptValue::string(comp->base, "ref"));
        components.items.push_back(std::move(c));
      }
    kept.set(std::move(components));
  }
  layer.kept.set(std::string(kGlyphsSection), std::move(kept));
  return layer;
}

void propagate_component_anchors(Font& font) {
  std::set<std::string> keys;
  for (const auto& g : font.glyphs)
    for (const auto& [key, layer] : g->layers)
      if (!layer.components.empty()) keys.insert(key);
  for (const std::string& key : keys) {
    Propagation p(font, key);
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) p.run(i, 0);
  }
}

Result<Font> read_glyphs_file(const fs::path& path, Lang lang) { return read_glyphs_file(path, lang, GlyphsReading{}); }

namespace {

// One reading of a Glyphs source into the model, as the stages of
// read_glyphs_file carry it on.
struct GlyphsRead {
  // The parsed font says nothing of component alignment: the raw file does.
  ComponentAlignmentTable alignment;
  SourceFont src;
  bool automatic_alignment = true;
  Font font;
  double upm = 0;
  // Master ids, (file id, model id) in file order, before the default master moves.
  std::vector<std::pair<std::string, std::string>> master_ids;
  std::vector<std::string> kept_tags;  // the file's axes the model has, by tag
  // The axes along which the masters do not vary, and their indices among the file's.
  KeptValue flat_axes = KeptValue::array("flat_axes");
  std::vector<std::size_t> flat_indices;
  KeptValue other_instances = KeptValue::array("other_instances");
  std::vector<const SourceGlyph*> sources;  // by glyph, for the classes given once anchors are complete
};

// The source as parsed, the alignment of each component of the raw file, and
// whether the file leaves alignment automatic.
Result<void> load_source(GlyphsRead& r, const fs::path& path, Lang lang, const GlyphsReading& reading) {
  ComponentAlignmentTable& alignment = r.alignment;
  auto parsed = load_glyphs_source(
      path, lang, [&alignment](const PlistValue& g) { collect_component_alignment(g, alignment); },
      reading.default_master_only);
  if (!parsed) return fail(parsed.error());
  r.src = std::move(*parsed);
  const KeptValue* settings = r.src.kept.find("settings");
  r.automatic_alignment = !settings || glyphs_number(settings->find("disablesAutomaticAlignment")).value_or(0) != 1;
  return {};
}

// The font's version, units per em and names.
void make_font_info(GlyphsRead& r, const fs::path& path) {
  const SourceFont& src = r.src;
  Font& font = r.font;
  font = new_font();
  font.info.version_major = static_cast<uint16_t>(std::clamp<int64_t>(src.version_major, 0, 65535));
  font.info.version_minor = static_cast<uint16_t>(std::min<uint64_t>(src.version_minor, 65535));
  font.info.upm = src.units_per_em;
  r.upm = src.units_per_em;

  auto name = [&](const char* key) -> std::optional<std::string> {
    auto it = src.names.find(key);
    if (it == src.names.end() || !it->second) return std::nullopt;
    return *it->second;
  };
  font.info.family = name("familyNames").value_or(family_from_path(path));
  font.info.designer = name("designers").value_or("");
  font.info.designer_url = name("designerURL").value_or("");
  font.info.manufacturer = name("manufacturers").value_or("");
  font.info.manufacturer_url = name("manufacturerURL").value_or("");
  font.info.copyright = name("copyrights").value_or("");
  font.info.license = name("licenses").value_or("");
  font.info.license_url = name("licenseURL").value_or("");
  font.info.description = name("descriptions").value_or("");
  font.info.trademark = name("trademarks").value_or("");
  font.info.fs_type = src.fs_type;
  if (auto vendor = name("vendorID")) {
    std::string t = trimmed(*vendor);
    if (!t.empty()) font.info.vendor_id = first_chars(t, 4);
  }
}

// What the model keeps of a master for the Glyphs file: the keys it does not
// read, its zones, its values of the file's other metrics, and the values its
// metric parameters were stated against.
void keep_master_values(const GlyphsRead& r, const SourceMaster& m, Master& master) {
  const SourceFont& src = r.src;
  const double upm = r.upm;
  KeptValue kept = KeptValue::dict();
  kept.set_unless_empty("keys", m.kept);
  if (!m.zones.empty()) {
    KeptValue zones = KeptValue::dict("zones");
    for (const auto& [type, over] : m.zones) zones.items.push_back(KeptValue::number(over, type));
    kept.set(std::move(zones));
  }
  if (!src.extra_metrics.empty()) {
    KeptValue extra = KeptValue::array("extra_metrics");
    extra.items = m.extra_metric_values;
    kept.set(std::move(extra));
  }
  if (!m.filtered_zones.empty()) {
    KeptValue zones = KeptValue::dict("filtered_zones");
    for (const auto& [type, over] : m.filtered_zones) zones.items.push_back(KeptValue::number(over, type));
    kept.set(std::move(zones));
  }
  // The values the master's metric parameters were stated against.
  KeptValue basis = KeptValue::dict("basis");
  basis.items.push_back(KeptValue::number(master.ascender, "ascender"));
  basis.items.push_back(KeptValue::number(master.descender, "descender"));
  basis.items.push_back(KeptValue::number(master.line_gap, "line_gap"));
  basis.items.push_back(KeptValue::number(upm, "upm"));
  kept.set(std::move(basis));
  if (m.kept.find("axis_location_stated")) {
    kept.set(KeptValue::number(std::int64_t(1), "axis_location_stated"));
    if (auto* keys = const_cast<KeptValue*>(kept.find("keys"))) keys->erase("axis_location_stated");
  }
  master.kept.set(std::string(kGlyphsSection), std::move(kept));
}

// The masters in file order with their ids, metrics, guides and kerning; a
// file without one is refused.
Result<void> make_masters(GlyphsRead& r, Lang lang) {
  const SourceFont& src = r.src;
  Font& font = r.font;
  const double upm = r.upm;
  if (src.masters.empty()) return fail(std::string(tr(lang, "fichier Glyphs sans master", "Glyphs file without a master")));
  font.masters.clear();
  for (size_t i = 0; i < src.masters.size(); ++i) {
    const SourceMaster& m = src.masters[i];
    Master master;
    // The file's master ids stay, as other Glyphs files and tools refer to
    // them; one that cannot key the layers (empty, shaped like a location
    // key, or repeated) is numbered instead.
    const bool usable = !m.id.empty() && !is_location_key(m.id) &&
                        std::none_of(font.masters.begin(), font.masters.end(),
                                     [&](const Master& other) { return other.id == m.id; });
    master.id = usable ? m.id : master_id(i + 1);
    for (size_t n = i + 1; !usable && std::any_of(font.masters.begin(), font.masters.end(),
                                                  [&](const Master& other) { return other.id == master.id; });)
      master.id = master_id(++n);
    master.name = m.name;
    master.location = location_of(src.axes, m.axis_values);
    auto metric = [&](const char* key, double fallback) {
      auto it = m.metrics.find(key);
      return it == m.metrics.end() ? fallback : it->second;
    };
    master.ascender = metric("ascender", 0.8 * upm);
    master.descender = metric("descender", -0.2 * upm);
    master.x_height = metric("x-height", 0.5 * upm);
    master.cap_height = metric("cap height", 0.7 * upm);
    master.italic_angle = metric("italic angle", 0);
    master.line_gap = m.line_gap.value_or(0);
    master.guides = m.guides;
    keep_master_values(r, m, master);
    take_carried_master_values(master);
    if (auto k = src.kerning.find(m.id); k != src.kerning.end())
      for (const auto& pair : k->second) master.kerning[kerning_key(pair.first)][kerning_key(pair.second)] = pair.value;
    font.masters.push_back(std::move(master));
  }
  for (size_t i = 0; i < src.masters.size(); ++i) r.master_ids.emplace_back(src.masters[i].id, font.masters[i].id);
  return {};
}

// A location read in design values, in the user values of the font's axes.
void to_user_values(const Font& font, Location& location) {
  for (auto& [tag, value] : location)
    for (const Axis& axis : font.axes)
      if (axis.tag == tag) value = axis_design_to_user(axis, value);
}

// The axes along which the masters vary, in user values with their maps; the
// default master first; every master's location in user values, and where it
// stood when read.
void make_axes(GlyphsRead& r) {
  const SourceFont& src = r.src;
  Font& font = r.font;
  std::vector<std::string>& kept_tags = r.kept_tags;
  if (src.masters.size() >= 2) {
    const size_t def = std::min(src.default_master_index, src.masters.size() - 1);
    for (size_t a = 0; a < src.axes.size(); ++a) {
      double lo = std::numeric_limits<double>::infinity(), hi = -lo;
      for (const auto& m : src.masters) {
        if (a >= m.axis_values.size() || std::isnan(m.axis_values[a])) continue;
        lo = std::min(lo, m.axis_values[a]);
        hi = std::max(hi, m.axis_values[a]);
      }
      if (!(lo < hi)) continue;  // the masters do not vary along it
      const auto& dv = src.masters[def].axis_values;
      double default_value = a < dv.size() ? dv[a] : lo;
      // An axis whose user values are its design values spans the exported
      // instances as well, as glyphsLib gives it to fontmake.
      for (double v : instance_span(src, a)) lo = std::min(lo, v), hi = std::max(hi, v);
      Axis axis = new_axis(src.axes[a].tag, src.axes[a].name, lo, default_value, hi);
      // Masters sit at design values; with a user-to-design map the axis and
      // every location are in user values, as the font's users see them. The
      // axis spans the map (which may reach past the masters) and the masters.
      if (auto map = user_design_map(src, a); !map.empty()) {
        cover_masters(map, lo, hi);
        axis.map = map;
        axis.min = std::min(map.front().first, axis_design_to_user(axis, lo));
        axis.max = std::max(map.back().first, axis_design_to_user(axis, hi));
        axis.default_ = axis_design_to_user(axis, default_value);
        // A parameter giving user values as design values states the span alone.
        if (std::all_of(axis.map.begin(), axis.map.end(), [](const auto& p) { return p.first == p.second; }))
          axis.map.clear();
      }
      font.axes.push_back(std::move(axis));
      kept_tags.push_back(src.axes[a].tag);
    }
    std::rotate(font.masters.begin(), font.masters.begin() + static_cast<std::ptrdiff_t>(def),
                font.masters.begin() + static_cast<std::ptrdiff_t>(def) + 1);
  }
  for (auto& m : font.masters) {
    keep_tags(m.location, kept_tags);
    to_user_values(font, m.location);
    // Where the master stood when read: its stated axis locations (or their
    // absence) stand while it stays there.
    KeptValue location = KeptValue::dict("location_basis");
    for (const auto& [tag, value] : m.location) location.items.push_back(KeptValue::number(value, tag));
    m.kept.set_entry(kGlyphsSection, std::move(location));
  }
}

// The values of a master or an instance on the axes along which the masters
// do not vary.
KeptValue flat_axis_values(const GlyphsRead& r, const std::vector<double>& values) {
  KeptValue out = KeptValue::dict("flat_axes");
  for (std::size_t a : r.flat_indices)
    if (a < values.size() && std::isfinite(values[a])) out.items.push_back(KeptValue::number(values[a], r.src.axes[a].tag));
  return out;
}

// The axes along which the masters do not vary, which the model has none
// for: each in its place among the file's axes, at the value of the default
// master, with each master's own value and stated location on it.
void keep_flat_axes(GlyphsRead& r) {
  const SourceFont& src = r.src;
  Font& font = r.font;
  const std::vector<std::string>& kept_tags = r.kept_tags;
  KeptValue& flat_axes = r.flat_axes;
  std::vector<std::size_t>& flat_indices = r.flat_indices;
  const std::size_t default_source = std::min(src.default_master_index, src.masters.size() - 1);
  for (std::size_t a = 0; a < src.axes.size(); ++a) {
    if (std::find(kept_tags.begin(), kept_tags.end(), src.axes[a].tag) != kept_tags.end()) continue;
    const auto& values = src.masters[default_source].axis_values;
    if (a >= values.size() || !std::isfinite(values[a])) continue;
    KeptValue axis = KeptValue::dict();
    axis.items.push_back(KeptValue::number(std::int64_t(a), "index"));
    axis.items.push_back(KeptValue::string(src.axes[a].name, "name"));
    axis.items.push_back(KeptValue::string(src.axes[a].tag, "tag"));
    axis.items.push_back(KeptValue::number(values[a], "value"));
    if (auto variable = flat_axis_in_variable_font(src, a, values[a])) axis.items.push_back(std::move(*variable));
    flat_axes.items.push_back(std::move(axis));
    flat_indices.push_back(a);
  }
  for (std::size_t i = 0; i < src.masters.size() && !flat_indices.empty(); ++i) {
    auto model = std::find_if(font.masters.begin(), font.masters.end(),
                              [&](const Master& m) { return m.id == r.master_ids[i].second; });
    if (model == font.masters.end()) continue;
    KeptValue located = KeptValue::dict("flat_locations");
    for (std::size_t a : flat_indices)
      if (auto it = src.masters[i].axis_locations.find(src.axes[a].name); it != src.masters[i].axis_locations.end())
        located.items.push_back(KeptValue::number(it->second, src.axes[a].tag));
    KeptValue section = model->kept.find(kGlyphsSection) ? *model->kept.find(kGlyphsSection) : KeptValue::dict();
    section.set_unless_empty("flat_axes", flat_axis_values(r, src.masters[i].axis_values));
    section.set_unless_empty("flat_locations", std::move(located));
    model->kept.set(std::string(kGlyphsSection), std::move(section));
  }
}

// The instances the model lists (those exported as static fonts); the
// others are kept whole, in their place among them.
void make_instances(GlyphsRead& r) {
  const SourceFont& src = r.src;
  Font& font = r.font;
  KeptValue& other_instances = r.other_instances;
  for (const auto& inst : src.instances) {
    if (!inst.active || inst.variable) {
      KeptValue whole = inst.kept;
      whole.set(KeptValue::string(inst.name, "name"));
      KeptValue values = KeptValue::array("axesValues");
      for (double v : inst.axis_values) values.items.push_back(KeptValue::number(v));
      whole.set(std::move(values));
      if (!inst.active) whole.set(KeptValue::number(std::int64_t(0), "exports"));
      whole.set(KeptValue::number(std::int64_t(font.instances.size()), "position"));
      other_instances.items.push_back(std::move(whole));
      continue;
    }
    Instance instance{inst.name, location_of(src.axes, inst.axis_values)};
    keep_tags(instance.location, r.kept_tags);
    to_user_values(font, instance.location);
    KeptValue kept = KeptValue::dict();
    kept.set_unless_empty("keys", inst.kept);
    kept.set_unless_empty("flat_axes", flat_axis_values(r, inst.axis_values));
    instance.kept.set(std::string(kGlyphsSection), std::move(kept));
    font.instances.push_back(std::move(instance));
  }
}

// The font's rules, and what the model keeps of the font for the Glyphs file:
// the keys it does not read, the other instances, the feature entries beyond
// their code, the flat axes and other metrics, the masters' order and the
// names as read.
void keep_font_values(GlyphsRead& r) {
  SourceFont& src = r.src;
  Font& font = r.font;
  KeptValue kept = KeptValue::dict();
  // The rules this program keeps in the font's user data.
  if (KeptValue* user_data = const_cast<KeptValue*>(src.kept.find("userData"))) {
    if (const KeptValue* rules = user_data->find(kRulesUserDataKey)) {
      font.rules = rules_from_kept(*rules);
      user_data->erase(kRulesUserDataKey);
    }
    if (user_data->items.empty()) src.kept.erase("userData");
  }
  kept.set_unless_empty("keys", src.kept);
  kept.set_unless_empty("other_instances", std::move(r.other_instances));
  kept.set_unless_empty("feature_extras", src.feature_extras);
  kept.set_unless_empty("disabled_features", src.disabled_features);
  kept.set_unless_empty("flat_axes", std::move(r.flat_axes));
  if (!src.extra_metrics.empty()) {
    KeptValue extra = KeptValue::array("extra_metrics");
    extra.items = src.extra_metrics;
    kept.set(std::move(extra));
  }
  if (!src.metric_filters.empty()) {
    KeptValue filters = KeptValue::dict("metric_filters");
    for (const auto& [type, filter] : src.metric_filters) {
      KeptValue f = filter;
      f.key = type;
      filters.items.push_back(std::move(f));
    }
    kept.set(std::move(filters));
  }
  if (src.origin_stated) kept.set(KeptValue::number(std::int64_t(1), "origin_stated"));
  // The masters in the file's order (the model puts the default one first).
  KeptValue order = KeptValue::array("master_order");
  for (const auto& [file_id, model_id] : r.master_ids) order.items.push_back(KeptValue::string(model_id));
  kept.set(std::move(order));
  // The names as the model read them: the file's localised entries stand
  // while these do.
  KeptValue names = KeptValue::dict("names_basis");
  for (const auto& [key, value] : src.names)
    if (value) names.items.push_back(KeptValue::string(*value, key));
  names.set(KeptValue::string(font.info.family, "familyNames"));
  kept.set(std::move(names));
  kept.set(KeptValue::number(std::int64_t(src.format_version), "format"));
  font.kept.set(std::string(kGlyphsSection), std::move(kept));
  take_carried_font_values(font);
}

// What the model keeps of a glyph for the Glyphs file: the keys it does not
// read, its colour, the metric keys it states for all its layers, and its
// layers of kinds the model has none for.
void keep_glyph_values(const SourceGlyph& sg, Glyph& g) {
  KeptValue kept = KeptValue::dict();
  kept.set_unless_empty("keys", sg.kept);
  if (sg.color) {
    g.mark = mark_from_glyphs_color(*sg.color);
    kept.set(*sg.color);
  }
  // Which metric keys the glyph states for all its layers.
  KeptValue glyph_keys = KeptValue::dict("glyph_metric_keys");
  if (sg.metric_keys.left) glyph_keys.items.push_back(KeptValue::string(*sg.metric_keys.left, "left"));
  if (sg.metric_keys.right) glyph_keys.items.push_back(KeptValue::string(*sg.metric_keys.right, "right"));
  if (sg.metric_keys.width) glyph_keys.items.push_back(KeptValue::string(*sg.metric_keys.width, "width"));
  kept.set_unless_empty("glyph_metric_keys", std::move(glyph_keys));
  KeptValue others = KeptValue::array("other_layers");
  // The bracket layers said for the font's rules are made again from them.
  auto made_for_rule = [](const KeptValue& whole) {
    const KeptValue* user_data = whole.find("userData");
    return user_data && user_data->find(kRuleLayerUserDataKey);
  };
  for (const auto& sl : sg.layers)
    if (sl.whole && !made_for_rule(*sl.whole)) others.items.push_back(*sl.whole);
  if (!others.items.empty()) kept.set(std::move(others));
  g.kept.set(std::string(kGlyphsSection), std::move(kept));
}

// Whether make_glyph_layers may take the layer: a master's own layer, or a
// brace layer (which it takes where its location holds an axis of the model).
bool may_take_layer(const GlyphsRead& r, const SourceLayer& sl) {
  if (sl.associated_master_id) return !sl.coordinates.empty();
  return std::any_of(r.master_ids.begin(), r.master_ids.end(), [&](auto& p) { return p.first == sl.layer_id; });
}

// The glyph's layers that make_glyph_layers may take, converted, by their
// place in its list; a conversion reads its source layer alone. What only the
// conversion reads of a source layer goes with it, on the thread that
// converted it (which most likely made it), rather than a thread at a time
// on the one that makes the glyphs: make_glyph_layers reads a converted
// layer's id, name, master and coordinates alone.
std::vector<std::optional<Layer>> converted_layers(const GlyphsRead& r, SourceGlyph& sg) {
  std::vector<std::optional<Layer>> out(sg.layers.size());
  for (std::size_t i = 0; i < sg.layers.size(); ++i) {
    SourceLayer& sl = sg.layers[i];
    if (!may_take_layer(r, sl)) continue;
    out[i] = convert_glyphs_layer(sl);
    sl.shapes = {};
    sl.anchors = {};
    sl.guides = {};
    sl.background_paths = {};
    sl.kept = {};
    sl.kept_background = {};
    sl.kept_components = {};
  }
  return out;
}

// A glyph's master layers and brace layers, from their conversions; a master
// without a layer gets an empty one.
void make_glyph_layers(GlyphsRead& r, SourceGlyph& sg, Glyph& g, std::vector<std::optional<Layer>>& converted) {
  const SourceFont& src = r.src;
  Font& font = r.font;
  const auto& master_ids = r.master_ids;
  // The source layers go once converted, so the model's outlines take the memory they held.
  const std::vector<SourceLayer> source_layers = std::move(sg.layers);
  for (std::size_t li = 0; li < source_layers.size(); ++li) {
    const SourceLayer& sl = source_layers[li];
    if (!converted[li]) continue;
    if (!sl.associated_master_id) {
      auto id = std::find_if(master_ids.begin(), master_ids.end(), [&](auto& p) { return p.first == sl.layer_id; });
      if (id == master_ids.end()) continue;
      Layer layer = std::move(*converted[li]);
      const auto master = std::find_if(font.masters.begin(), font.masters.end(), [&](const Master& m) { return m.id == id->second; });
      settle_anchor_names(layer, sg.name, !sl.name.empty() || master == font.masters.end() ? sl.name : master->name, font);
      apply_alignment(r.alignment, sg.name, sl.layer_id, r.automatic_alignment, layer);
      g.layers[id->second] = std::move(layer);
    } else if (!sl.coordinates.empty()) {
      Location loc = location_of(src.axes, sl.coordinates);
      keep_tags(loc, r.kept_tags);
      to_user_values(font, loc);
      if (loc.empty()) continue;
      Layer layer = std::move(*converted[li]);
      settle_anchor_names(layer, sg.name, sl.name, font);
      apply_alignment(r.alignment, sg.name, sl.layer_id, r.automatic_alignment, layer);
      // The file's id and name of the layer stand while it stays where it was read.
      const std::string key = format_location_key(loc);
      KeptValue brace = KeptValue::dict("brace");
      brace.items.push_back(KeptValue::string(sl.layer_id, "layerId"));
      brace.items.push_back(KeptValue::string(sl.name, "name"));
      brace.items.push_back(KeptValue::string(key, "key"));
      // The master the layer sits under in the file's layer list.
      auto under = std::find_if(master_ids.begin(), master_ids.end(),
                                [&](auto& p) { return p.first == *sl.associated_master_id; });
      if (under != master_ids.end()) brace.items.push_back(KeptValue::string(under->second, "master"));
      layer.kept.set_entry(kGlyphsSection, std::move(brace));
      g.layers[key] = std::move(layer);
    }
  }
  for (const auto& [glyphs_id, model_id] : master_ids) {
    if (g.layers.count(model_id)) continue;
    Layer empty;
    empty.width = 0.6 * r.upm;
    g.layers[model_id] = std::move(empty);
  }
}

// The glyph's own metric keys stand for every layer that gives none; a
// layer that states one of them as well says so.
void spread_glyph_metric_keys(const SourceGlyph& sg, Glyph& g) {
  for (auto& [key, layer] : g.layers) {
    KeptValue own = KeptValue::dict("own_metric_keys");
    if (layer.lsb_key && sg.metric_keys.left) own.items.push_back(KeptValue::string(*layer.lsb_key, "left"));
    if (layer.rsb_key && sg.metric_keys.right) own.items.push_back(KeptValue::string(*layer.rsb_key, "right"));
    if (layer.width_key && sg.metric_keys.width) own.items.push_back(KeptValue::string(*layer.width_key, "width"));
    if (!own.items.empty()) layer.kept.set_entry(kGlyphsSection, std::move(own));
    if (!layer.lsb_key && sg.metric_keys.left) layer.lsb_key = sg.metric_keys.left;
    if (!layer.rsb_key && sg.metric_keys.right) layer.rsb_key = sg.metric_keys.right;
    if (!layer.width_key && sg.metric_keys.width) layer.width_key = sg.metric_keys.width;
    take_carried_layer_values(layer, g);
  }
}

// One glyph of the model from its source and its converted layers: its code
// points (those naming no character left out and said), its layers, and its
// kerning groups.
void make_glyph(GlyphsRead& r, SourceGlyph& sg, std::vector<std::optional<Layer>>& converted) {
  Font& font = r.font;
  r.sources.push_back(&sg);
  Glyph g = new_glyph(sg.name);
  g.unicodes = sg.unicodes;
  for (const std::string& code : sg.dropped_code_points)
    font.opening_repairs.emplace_back(
        fmt::format("glyphe « {} » : le code « {} » ne nomme aucun caractère, il est laissé de côté", sg.name, code),
        fmt::format("glyph “{}”: the code “{}” names no character and was left out", sg.name, code));
  g.export_ = sg.exported;
  g.note = sg.note;
  keep_glyph_values(sg, g);
  make_glyph_layers(r, sg, g, converted);
  spread_glyph_metric_keys(sg, g);
  if (sg.right_group) font.groups["public.kern1." + *sg.right_group].push_back(sg.name);
  if (sg.left_group) font.groups["public.kern2." + *sg.left_group].push_back(sg.name);
  font.glyphs.emplace_back(std::move(g));
}

// The glyphs in the file's order. The layers of a run of glyphs are
// converted on every thread, then the glyphs are made from them in glyph
// order on this one; no more than a run of converted layers is alive beside
// the source layers.
void make_glyphs(GlyphsRead& r) {
  SourceFont& src = r.src;
  constexpr std::size_t kRun = 64;
  std::vector<SourceGlyph*> run;
  std::vector<std::vector<std::optional<Layer>>> converted;
  for (std::size_t first = 0; first < src.glyph_order.size(); first += kRun) {
    run.clear();
    for (std::size_t k = first; k < std::min(first + kRun, src.glyph_order.size()); ++k)
      if (auto it = src.glyphs.find(src.glyph_order[k]); it != src.glyphs.end()) run.push_back(&it->second);
    converted.assign(run.size(), {});
    for_each_index(run.size(), 4, [&](std::size_t k) { converted[k] = converted_layers(r, *run[k]); });
    for (std::size_t k = 0; k < run.size(); ++k) make_glyph(r, *run[k], converted[k]);
  }
}

// The feature code of the snippets that are on, one after the other.
void join_features(GlyphsRead& r) {
  std::string features;
  bool first = true;
  for (const auto& snippet : r.src.features) {
    if (snippet.disabled) continue;
    if (!first) features += '\n';
    features += snippet.code;
    first = false;
  }
  r.font.features = std::move(features);
}

// The anchors propagation adds are the composites' computed ones: each
// layer remembers them, so the Glyphs writer leaves them to be computed
// again while every other writer gives them as Glyphs shows them.
void propagate_read_anchors(GlyphsRead& r) {
  Font& font = r.font;
  if (!r.src.propagate_anchors) return;
  std::vector<std::vector<std::size_t>> before(font.glyphs.size());
  for (std::size_t gi = 0; gi < font.glyphs.size(); ++gi)
    for (const auto& [key, layer] : font.glyphs[gi]->layers) before[gi].push_back(layer.anchors.size());
  propagate_component_anchors(font);
  for (std::size_t gi = 0; gi < font.glyphs.size(); ++gi) {
    std::size_t li = 0;
    bool grew = false;
    for (const auto& [key, layer] : font.glyphs[gi]->layers) grew = grew || layer.anchors.size() != before[gi][li++];
    if (!grew) continue;
    Glyph& g = edit_glyph(font, gi);
    li = 0;
    for (auto& [key, layer] : g.layers) {
      const std::size_t own = before[gi][li++];
      if (layer.anchors.size() == own) continue;
      // Each list made at its exact size: the store fits every list it keeps
      // to its items, which would move the grown ones once more.
      KeptValue propagated = KeptValue::array("propagated");
      propagated.items.reserve(layer.anchors.size() - own);
      for (std::size_t a = own; a < layer.anchors.size(); ++a) {
        KeptValue anchor = KeptValue::dict();
        anchor.items.reserve(3);
        anchor.items.push_back(KeptValue::string(layer.anchors[a].name, "name"));
        anchor.items.push_back(KeptValue::number(layer.anchors[a].x, "x"));
        anchor.items.push_back(KeptValue::number(layer.anchors[a].y, "y"));
        propagated.items.push_back(std::move(anchor));
      }
      layer.kept.set_entry(kGlyphsSection, std::move(propagated));
    }
  }
}

// Each component's alignment as the reading settled it: the file's own
// alignment key goes back with it while the designer leaves it so.
void keep_read_alignments(GlyphsRead& r) {
  Font& font = r.font;
  for (std::size_t gi = 0; gi < font.glyphs.size(); ++gi) {
    const Glyph& read = *font.glyphs[gi];
    const bool any = std::any_of(read.layers.begin(), read.layers.end(), [](const auto& entry) {
      const KeptValue* section = entry.second.kept.find(kGlyphsSection);
      return section && section->find("components");
    });
    if (!any) continue;
    for (auto& [key, layer] : edit_glyph(font, gi).layers) {
      const KeptValue* section = layer.kept.find(kGlyphsSection);
      if (!section || !section->find("components")) continue;
      KeptValue components = *section->find("components");
      for (std::size_t i = 0; i < components.items.size() && i < layer.components.size(); ++i) {
        KeptValue aligned;
        aligned.kind = KeptValue::Kind::Boolean;
        aligned.key = "aligned_read";
        aligned.boolean = layer.components[i].aligned;
        KeptValue& component = components.items[i];
        if (!component.find(aligned.key)) component.items.reserve(component.items.size() + 1);  // its exact size, as above
        component.set(std::move(aligned));
      }
      layer.kept.set_entry(kGlyphsSection, std::move(components));
    }
  }
}

// Each glyph's OpenType class and whether it is built without advance, from
// the categories Glyphs gives it; the category keys the file states are kept
// with the class they gave.
void settle_categories(GlyphsRead& r) {
  Font& font = r.font;
  const std::vector<const SourceGlyph*>& sources = r.sources;
  const std::string& default_master = font.masters.front().id;
  for (size_t gi = 0; gi < font.glyphs.size(); ++gi) {
    const Glyph& g = *font.glyphs[gi];
    auto layer = g.layers.find(default_master);
    const GlyphsCategory kind = glyphs_category(*sources[gi], g);
    std::string category = opentype_category(kind, layer == g.layers.end() ? nullptr : &layer->second);
    if (category != g.category) edit_glyph(font, gi).category = std::move(category);
    // Glyphs exports nonspacing marks without advance, whatever their layers
    // say; the layers keep the widths the file gives them.
    const bool unspaced = kind.category == "Mark" && kind.subcategory == "Nonspacing";
    if (unspaced != g.built_without_advance) edit_glyph(font, gi).built_without_advance = unspaced;
    // The category keys the file states (none where its glyph data gives
    // them), with the class they gave: they go back as they were while the
    // glyph keeps that class.
    const SourceGlyph& source = *sources[gi];
    if (source.category || source.subcategory || !font.glyphs[gi]->category.empty()) {
      KeptValue read = KeptValue::dict("category_read");
      if (source.category) read.items.push_back(KeptValue::string(*source.category, "category"));
      if (source.subcategory) read.items.push_back(KeptValue::string(*source.subcategory, "subCategory"));
      read.items.push_back(KeptValue::string(font.glyphs[gi]->category, "class"));
      read.items.push_back(KeptValue::number(std::int64_t(unspaced ? 1 : 0), "unspaced"));
      edit_glyph(font, gi).kept.set_entry(kGlyphsSection, std::move(read));
    }
  }
}

}  // namespace

Result<Font> read_glyphs_file(const fs::path& path, Lang lang, const GlyphsReading& reading) {
  GlyphsRead r;
  // The source parsed, with the alignment of each component of the raw file.
  if (auto loaded = load_source(r, path, lang, reading); !loaded) return fail(loaded.error());
  // The font's version, units per em and names.
  make_font_info(r, path);
  // The masters in file order, each with what the file gives of it.
  if (auto masters = make_masters(r, lang); !masters) return fail(masters.error());
  // The axes the masters vary along, the default master first, locations in user values.
  make_axes(r);
  // The axes the masters do not vary along, kept with each master's value.
  keep_flat_axes(r);
  // The instances exported as static fonts; the others kept whole.
  make_instances(r);
  // The rules, and what the Glyphs file states of the font beyond the model.
  keep_font_values(r);
  // The glyphs with their layers and kerning groups.
  make_glyphs(r);
  // The feature code of the snippets that are on.
  join_features(r);
  reindex_glyphs(r.font);
  // The composites' anchors taken from their components, remembered as computed.
  propagate_read_anchors(r);
  // Only the alignments that already hold against the anchors Glyphs shows,
  // the composites' computed ones among them: a file's positions survive
  // every later realignment.
  keep_settled_alignments(r.font);
  // Each component's alignment as read, so the file's key goes back with it.
  keep_read_alignments(r);
  // Each glyph's class and advance from its Glyphs categories.
  settle_categories(r);
  return std::move(r.font);
}

}  // namespace quillora
