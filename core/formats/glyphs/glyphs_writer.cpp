#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <limits>
#include <optional>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/glyphs/glyphs_master_parameters.h"
#include "core/formats/glyphs/glyphs_source.h"
#include "core/formats/ufo/ufo_kept.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"
#include "core/model/outline.h"
#include "platform/files.h"

namespace quillora {
namespace {

constexpr std::string_view kFirstSide = "public.kern1.";
constexpr std::string_view kSecondSide = "public.kern2.";

// Glyph name → group suffix for one side; a glyph listed in several groups of
// the side keeps the group whose name sorts last.
std::map<std::string, std::string> side_membership(const Font& font, std::string_view prefix) {
  std::map<std::string, std::string> out;
  for (const auto& [group, members] : font.groups) {
    if (group.size() < prefix.size() || group.compare(0, prefix.size(), prefix) != 0) continue;
    for (const auto& m : members) out[m] = group.substr(prefix.size());
  }
  return out;
}

std::string glyphs_kerning_key(const std::string& key) {
  if (key.size() >= 13 && key.compare(0, 13, kFirstSide) == 0) return "@MMK_L_" + key.substr(13);
  if (key.size() >= 13 && key.compare(0, 13, kSecondSide) == 0) return "@MMK_R_" + key.substr(13);
  return key;
}

class Out {
 public:
  void line(std::string_view s) {
    text_ += s;
    text_ += '\n';
  }
  template <class... A>
  void linef(fmt::format_string<A...> f, A&&... args) {
    fmt::format_to(std::back_inserter(text_), f, std::forward<A>(args)...);
    text_ += '\n';
  }
  // Text already laid out in lines, each ending with a line break.
  void raw(std::string_view s) { text_ += s; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

double user_value(const Location& location, const Axis& axis);

const KeptValue* glyphs_section(const Kept& kept) { return kept.find(kGlyphsSection); }
const KeptValue* kept_entry(const KeptValue* section, std::string_view key) {
  return section ? section->find(key) : nullptr;
}

std::optional<double> kept_number(const KeptValue* v) { return v ? v->as_number() : std::nullopt; }
const std::string* kept_text(const KeptValue* v) { return v ? v->as_text() : nullptr; }

// The axes of the file: the model's, and in their places among them the
// axes along which the file's masters did not vary, which the model has none
// for, each at its kept value.
struct FileAxis {
  std::string name, tag;
  const Axis* model = nullptr;
  double flat_value = 0;
  const KeptValue* flat = nullptr;  // the kept flat axis
};
std::vector<FileAxis> file_axes(const Font& font, const KeptValue* font_kept) {
  std::vector<FileAxis> out;
  for (const Axis& a : font.axes) out.push_back({a.name, a.tag, &a, 0});
  if (const KeptValue* flat = kept_entry(font_kept, "flat_axes"))
    for (const KeptValue& a : flat->items) {
      const std::string* tag = kept_text(a.find("tag"));
      const std::string* name = kept_text(a.find("name"));
      if (!tag || !name || std::any_of(out.begin(), out.end(), [&](const FileAxis& f) { return f.tag == *tag; })) continue;
      const auto index = std::min<std::size_t>(std::size_t(std::max(0.0, kept_number(a.find("index")).value_or(0))), out.size());
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(index),
                 FileAxis{*name, *tag, nullptr, kept_number(a.find("value")).value_or(0), &a});
    }
  return out;
}

// The design values of a location on the file's axes; `flat` holds the
// owner's own values on the axes the model has none for.
std::string values_text(const Location& loc, const std::vector<FileAxis>& axes, const KeptValue* flat = nullptr) {
  std::string out;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    const FileAxis& a = axes[i];
    const double value = a.model ? axis_user_to_design(*a.model, user_value(loc, *a.model))
                                 : kept_number(kept_entry(flat, a.tag)).value_or(a.flat_value);
    out += (i ? "," : "") + format_glyphs_number(value);
  }
  return out;
}

// The kept keys of an object, but those listed.
void write_kept_keys(Out& out, const KeptValue* keys, std::initializer_list<std::string_view> skip = {}) {
  if (!keys) return;
  KeptValue rest = KeptValue::dict();
  for (const KeptValue& e : keys->items)
    if (std::find(skip.begin(), skip.end(), e.key) == skip.end()) rest.items.push_back(e);
  out.raw(glyphs_entries_text(rest));
}

// The name of a kept custom parameter.
const std::string* parameter_name(const KeptValue& p) { return kept_text(p.find("name")); }

void write_parameters(Out& out, const std::vector<std::string>& params) {
  if (params.empty()) return;
  out.line("customParameters = (");
  for (std::size_t i = 0; i < params.size(); ++i) {
    out.raw(params[i]);
    out.line(i + 1 < params.size() ? "," : "");
  }
  out.line(");");
}

std::string parameter_text(std::string_view name, const std::string& value) {
  return fmt::format("{{\nname = {};\nvalue = {};\n}}", quote_glyphs_string(name), value);
}

// A component's linear part in the format's own terms: a scale, then a
// rotation. None when the part also slants, which those terms cannot say.
struct ComponentTerms {
  double angle = 0;  // degrees
  double sx = 1, sy = 1;
};
std::optional<ComponentTerms> component_terms(const Affine& t) {
  if (t.xy == 0 && t.yx == 0) return ComponentTerms{0, t.xx, t.yy};
  const double angle = std::atan2(t.xy, t.xx);
  const double c = std::cos(angle), s = std::sin(angle);
  // Rotated back, the part is [[sx, u12], [0, sy]]; u12 is the slant.
  const double u12 = c * t.yx + s * t.yy;
  const double sy = -s * t.yx + c * t.yy;
  const double sx = std::hypot(t.xx, t.xy);
  if (!std::isfinite(u12) || !std::isfinite(sy) || std::abs(u12) > 1e-9 * std::max(1.0, std::abs(sy))) return std::nullopt;
  const ComponentTerms terms{angle * 180 / std::numbers::pi, sx, sy};
  // A rotation in those terms, as written, must give the part back to the
  // last digit (a matrix of 0.70711 read from a format-2 file is no angle of
  // a round number of degrees): else the whole matrix says it exactly.
  auto written = [](double v) { return std::strtod(format_glyphs_number(v).c_str(), nullptr); };
  const auto m = glyphs::glyphs3_component_matrix({0, 0}, written(terms.angle), {written(sx), written(sy)});
  if (m[0] != t.xx || m[1] != t.xy || m[2] != t.yx || m[3] != t.yy) return std::nullopt;
  return terms;
}

// The kept entry of list `key` in `section` for the contour at `index`.
const KeptValue* contour_entry(const KeptValue* section, std::string_view key, std::size_t index) {
  const KeptValue* list = kept_entry(section, key);
  if (!list) return nullptr;
  for (const KeptValue& e : list->items)
    if (kept_number(e.find("contour")) == double(index)) return &e;
  return nullptr;
}

// `node_data` lists the nodes' own data as read ({contour, node, x, y,
// data}); a node takes the data read at its place while it stands where it
// stood, `index` being the contour's place among those listed with it.
// `start` is where the file listed the contour from ({node, count, x, y}),
// which stands while the contour has as many nodes and starts where it did.
void write_contour(Out& out, const Contour& contour, const KeptValue* node_data = nullptr, std::size_t index = 0,
                   const KeptValue* start = nullptr) {
  out.line("{");
  out.linef("closed = {};", contour.closed ? 1 : 0);
  out.line("nodes = (");
  // A closed path is listed from the node after its start node, which comes last.
  const std::size_t count = contour.nodes.size();
  std::size_t shift = contour.closed && count > 1 ? 1 : 0;
  if (start && contour.closed && count > 1 && kept_number(start->find("count")) == double(count) &&
      kept_number(start->find("x")) == contour.nodes.front().x && kept_number(start->find("y")) == contour.nodes.front().y)
    if (auto node = kept_number(start->find("node")); node && *node >= 0 && *node < double(count))
      shift = (count - std::size_t(*node)) % count;
  for (std::size_t i = 0; i < count; ++i) {
    const Node& n = contour.nodes[(i + shift) % count];
    const char* type = n.kind == NodeKind::Curve ? (n.smooth ? "cs" : "c")
                       : n.kind == NodeKind::Off ? "o"
                                                 : (n.smooth ? "ls" : "l");
    const KeptValue* data = nullptr;
    if (node_data)
      for (const KeptValue& e : node_data->items)
        if (kept_number(e.find("contour")) == double(index) && kept_number(e.find("node")) == double(i) &&
            kept_number(e.find("x")) == n.x && kept_number(e.find("y")) == n.y && e.find("data")) {
          data = e.find("data");
          break;
        }
    if (data) {
      std::string text = glyphs_value_text(*data);
      while (!text.empty() && text.back() == '\n') text.pop_back();
      out.linef("({},{},{},{}),", format_glyphs_number(n.x), format_glyphs_number(n.y), type, text);
    } else {
      out.linef("({},{},{}),", format_glyphs_number(n.x), format_glyphs_number(n.y), type);
    }
  }
  out.line(");");
  out.line("},");
}

// A UFO creation date ("2020/01/31 12:00:00") as the format writes dates
// ("2020-01-31 12:00:00 +0000"); none for a text of another shape.
std::optional<std::string> glyphs_date_of_ufo_date(std::string_view date) {
  static constexpr std::string_view kShape = "0000/00/00 00:00:00";
  if (date.size() != kShape.size()) return std::nullopt;
  std::string out(date);
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = date[i] >= '0' && date[i] <= '9';
    if (kShape[i] == '0' ? !digit : date[i] != kShape[i]) return std::nullopt;
    if (date[i] == '/') out[i] = '-';
  }
  return out + " +0000";
}

// A contour as a UFO glyph file gives it, in the format's own node types:
// quadratic curves stay quadratic (Glyphs 3 and glyphsLib read "q" nodes),
// so that the outline and its coordinates come back as they were.
void write_glif_contour(Out& out, const ufo::GlifContour& contour) {
  const std::size_t count = contour.points.size();
  const bool open = count > 0 && contour.points.front().type == ufo::PointType::Move;
  out.line("{");
  out.linef("closed = {};", open ? 0 : 1);
  out.line("nodes = (");
  // A closed path is listed from the point after its first, which comes last.
  const std::size_t shift = !open && count > 1 ? 1 : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ufo::GlifPoint& p = contour.points[(i + shift) % count];
    std::string type = p.type == ufo::PointType::OffCurve ? "o"
                       : p.type == ufo::PointType::Curve  ? "c"
                       : p.type == ufo::PointType::QCurve ? "q"
                                                          : "l";
    if (p.smooth && p.type != ufo::PointType::OffCurve) type += 's';
    out.linef("({},{},{}),", format_glyphs_number(p.x), format_glyphs_number(p.y), type);
  }
  out.line(");");
  out.line("},");
}

// The lib keys of a UFO source that mean nothing to the format's own readers
// (not "public." nor Glyphs' own), as userData, the way glyphsLib carries
// them: the master's package's under the master, a glyph file's under its
// layer, the designspace's under the font. Nothing where the owner keeps a
// userData of its own from a Glyphs file.
// A lib's own keys as the format's userData (the keys of other programs:
// neither public ones nor Glyphs' own).
KeptValue user_data_of_lib(const KeptValue* lib) {
  KeptValue data = KeptValue::dict("userData");
  if (lib)
    for (const KeptValue& e : lib->items)
      if (!e.key.starts_with("public.") && !e.key.starts_with("com.schriftgestaltung.")) data.items.push_back(e);
  return data;
}

// The owner's userData: the one its Glyphs file gave it, else the own keys of
// its UFO lib, with this program's `carried` values beside them.
void write_user_data(Out& out, const KeptValue* glyphs_keys, const KeptValue* lib,
                     const KeptValue& carried = KeptValue::dict()) {
  const KeptValue* read = kept_entry(glyphs_keys, "userData");
  KeptValue data = read && read->is_dict() ? *read : user_data_of_lib(lib);
  data.key = "userData";
  for (const KeptValue& e : carried.items) data.set(e);
  if (data.items.empty()) return;
  KeptValue entry = KeptValue::dict();
  entry.items.push_back(std::move(data));
  out.raw(glyphs_entries_text(entry));
}

// Whether the anchor is one the reading computed from the components (and
// the designer has not moved since).
bool propagated_anchor(const KeptValue* section, const Anchor& a) {
  const KeptValue* list = kept_entry(section, "propagated");
  if (!list) return false;
  return std::any_of(list->items.begin(), list->items.end(), [&](const KeptValue& k) {
    const std::string* name = kept_text(k.find("name"));
    return name && *name == a.name && kept_number(k.find("x")) == a.x && kept_number(k.find("y")) == a.y;
  });
}

void write_component(Out& out, const Component& c, const KeptValue* extras) {
  out.line("{");
  // The file's own alignment key while the component's alignment is the one
  // the reading gave it.
  const KeptValue* read = extras ? extras->find("aligned_read") : nullptr;
  if (read && read->boolean == c.aligned) {
    write_kept_keys(out, extras, {"ref", "aligned_read"});
  } else {
    if (!c.aligned) out.line("alignment = -1;");
    if (extras) write_kept_keys(out, extras, {"ref", "aligned_read", "alignment"});
  }
  if (auto terms = component_terms(c.xform)) {
    if (terms->angle != 0) out.linef("angle = {};", format_glyphs_number(terms->angle));
    out.linef("pos = ({},{});", format_glyphs_number(c.xform.dx), format_glyphs_number(c.xform.dy));
    out.linef("ref = {};", quote_glyphs_string(c.base));
    if (terms->sx != 1 || terms->sy != 1 || terms->angle != 0)
      out.linef("scale = ({},{});", format_glyphs_number(terms->sx), format_glyphs_number(terms->sy));
  } else {
    // A part that also slants, or a rotation its terms would not give back,
    // has no scale-and-rotation form: the whole matrix, which every reader
    // of the format takes.
    const Affine& t = c.xform;
    out.linef("ref = {};", quote_glyphs_string(c.base));
    out.linef("transform = \"{{{}, {}, {}, {}, {}, {}}}\";", format_glyphs_number(t.xx), format_glyphs_number(t.xy),
              format_glyphs_number(t.yx), format_glyphs_number(t.yy), format_glyphs_number(t.dx),
              format_glyphs_number(t.dy));
  }
  out.line("},");
}

// The metric keys a glyph states for its layers (see glyph_metric_keys).
struct GlyphMetricKeys {
  const std::string* left = nullptr;
  const std::string* right = nullptr;
  const std::string* width = nullptr;
};
// The layer's metric keys but those it takes from its glyph: a key is the
// layer's own where it differs from the glyph's, or where the file stated it
// on the layer as well.
void write_metric_keys(Out& out, const Layer& layer, const GlyphMetricKeys& glyph) {
  const KeptValue* own = kept_entry(glyphs_section(layer.kept), "own_metric_keys");
  auto write = [&](const char* key, const char* side, const std::optional<std::string>& value, const std::string* from_glyph) {
    if (!value) return;
    const std::string* stated = kept_text(kept_entry(own, side));
    if (from_glyph && *from_glyph == *value && !(stated && *stated == *value)) return;
    out.linef("{} = {};", key, quote_glyphs_string(*value));
  };
  write("metricLeft", "left", layer.lsb_key, glyph.left);
  write("metricRight", "right", layer.rsb_key, glyph.right);
  write("metricWidth", "width", layer.width_key, glyph.width);
}

// A rule's substitution said as bracket layers of the glyph substituted.
struct RuleBracket {
  std::string index;  // rule, set and substitution: "0.1.2"
  bool below = false;  // "]400]": below the value; "[500]": from it on
  double at = 0;       // a whole design value of the first axis
  const Glyph* alternate = nullptr;
};

// The rules whose every set is one condition on the first axis reaching one
// of its ends from a whole design value inside it: those a bracket layer
// says, by glyph substituted. Other rules are in the font's user data only.
std::map<std::string, std::vector<RuleBracket>, std::less<>> rule_brackets(const Font& font) {
  std::map<std::string, std::vector<RuleBracket>, std::less<>> out;
  if (font.axes.empty()) return out;
  const Axis& axis = font.axes.front();
  const double lo = axis_user_to_design(axis, axis.min), hi = axis_user_to_design(axis, axis.max);
  for (std::size_t r = 0; r < font.rules.size(); ++r) {
    const Rule& rule = font.rules[r];
    std::vector<std::pair<bool, double>> bounds;
    for (const auto& set : rule_condition_sets(rule)) {
      if (set.size() != 1 || set[0].axis != axis.tag) break;
      // Design values through the map: within a millionth of a whole number
      // they are that number.
      const auto design = [&](double user) {
        const double v = axis_user_to_design(axis, user);
        return std::abs(v - std::round(v)) < 1e-6 ? std::round(v) : v;
      };
      const double a = design(set[0].min), b = design(set[0].max);
      const auto whole_inside = [&](double v) { return v > lo && v < hi && v == std::floor(v); };
      if (a <= lo && whole_inside(b)) bounds.emplace_back(true, b);
      else if (b >= hi && whole_inside(a)) bounds.emplace_back(false, a);
      else break;
    }
    if (bounds.empty() || bounds.size() != rule_condition_sets(rule).size()) continue;
    for (std::size_t s = 0; s < bounds.size(); ++s)
      for (std::size_t k = 0; k < rule.subs.size(); ++k) {
        const auto from = glyph_index(font, rule.subs[k].first), to = glyph_index(font, rule.subs[k].second);
        if (!from || !to || *from == *to) continue;
        out[rule.subs[k].first].push_back(
            {fmt::format("{}.{}.{}", r, s, k), bounds[s].first, bounds[s].second, &*font.glyphs[*to]});
      }
  }
  return out;
}

void write_layer_body(Out& out, const Layer& layer, const GlyphMetricKeys& glyph_states,
                      const KeptValue& carried = KeptValue::dict()) {
  const KeptValue* section = glyphs_section(layer.kept);
  out.linef("width = {};", format_glyphs_number(layer.width));
  std::vector<const Anchor*> anchors;
  for (const auto& a : layer.anchors)
    if (!propagated_anchor(section, a)) anchors.push_back(&a);
  if (!anchors.empty()) {
    out.line("anchors = (");
    for (const Anchor* a : anchors) {
      out.line("{");
      out.linef("name = {};", quote_glyphs_string(a->name));
      out.linef("pos = ({},{});", format_glyphs_number(a->x), format_glyphs_number(a->y));
      out.line("},");
    }
    out.line(");");
  }
  const KeptValue* background = kept_entry(section, "background");
  if (!layer.background.empty() || background) {
    out.line("background = {");
    write_kept_keys(out, background, {"shapes"});
    const KeptValue* kept_shapes = kept_entry(background, "shapes");
    if (!layer.background.empty() || (kept_shapes && !kept_shapes->items.empty())) {
      out.line("shapes = (");
      if (kept_shapes)
        for (const KeptValue& shape : kept_shapes->items) out.line(glyphs_value_text(shape) + ",");
      const KeptValue* node_data = kept_entry(section, "background_node_data");
      if (auto stated = kept_glif_contours(layer, true))
        for (const ufo::GlifContour& contour : *stated) write_glif_contour(out, contour);
      else
        for (std::size_t i = 0; i < layer.background.size(); ++i)
          write_contour(out, layer.background[i], node_data, i, contour_entry(section, "background_path_starts", i));
      out.line(");");
    }
    out.line("};");
  }
  out.raw(glyphs_guides_text(layer.guides));
  write_metric_keys(out, layer, glyph_states);
  write_kept_keys(out, kept_entry(section, "keys"), {"userData"});
  write_user_data(out, kept_entry(section, "keys"), kept_glif_lib(layer), carried);
  if (layer.components.empty() && layer.contours.empty()) return;
  out.line("shapes = (");
  // Each component's kept keys (a smart part's values, an anchor choice …)
  // while it is still the component they were read with.
  const KeptValue* extras = kept_entry(section, "components");
  for (std::size_t i = 0; i < layer.components.size(); ++i) {
    const Component& c = layer.components[i];
    const KeptValue* extra = extras && i < extras->items.size() ? &extras->items[i] : nullptr;
    const std::string* ref = extra ? kept_text(extra->find("ref")) : nullptr;
    write_component(out, c, ref && *ref == c.base ? extra : nullptr);
  }
  const KeptValue* node_data = kept_entry(section, "node_data");
  if (auto stated = kept_glif_contours(layer, false))
    for (const ufo::GlifContour& contour : *stated) write_glif_contour(out, contour);
  else
    for (std::size_t i = 0; i < layer.contours.size(); ++i)
      write_contour(out, layer.contours[i], node_data, i, contour_entry(section, "path_starts", i));
  out.line(");");
}

// The feature code cut into the blocks of a Glyphs file, the way the reader
// joins them: prefixes (a prefix line names one), then classes written
// "@name = [ code" up to a line "];", then features written "feature tag {"
// up to a line "} tag;". Code that these blocks do not give back exactly
// (blocks in another order, blank lines between them) is one prefix.
struct FeatureBlocks {
  struct Block {
    std::string name, code;
  };
  std::vector<Block> prefixes, classes, features;
};

bool blank(std::string_view s) { return s.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

std::string joined_lines(const std::vector<std::string_view>& lines, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out += '\n';
    out += lines[i];
  }
  return out;
}

// A class name or feature tag as the blocks write it: no blank, brace or bracket.
bool block_name(std::string_view s) {
  return !s.empty() && s.find_first_of(" \t[]{};=") == std::string_view::npos;
}

FeatureBlocks feature_blocks(const std::string& code) {
  std::vector<std::string_view> lines;
  for (size_t start = 0;;) {
    const size_t end = code.find('\n', start);
    lines.push_back(std::string_view(code).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  FeatureBlocks blocks;
  int stage = 0;  // 0 prefixes, 1 classes, 2 features: the order the file keeps
  bool ordered = true;
  std::optional<FeatureBlocks::Block> prefix;
  size_t prefix_from = 0;
  auto close_prefix = [&](size_t to) {
    if (!prefix) return;
    prefix->code = joined_lines(lines, prefix_from, to);
    if (stage == 0) blocks.prefixes.push_back(std::move(*prefix));
    else ordered = false;
    prefix.reset();
  };
  for (size_t i = 0; i < lines.size();) {
    const std::string_view line = lines[i];
    // A class: "@name = [ " opening, a line "];" closing.
    if (line.starts_with('@')) {
      const size_t open = line.find(" = [ ");
      const std::string_view name = line.substr(1, open == std::string_view::npos ? 0 : open - 1);
      size_t end = i + 1;
      while (end < lines.size() && lines[end] != "];") ++end;
      if (open != std::string_view::npos && block_name(name) && end < lines.size()) {
        close_prefix(i);
        if (stage > 1) ordered = false;
        stage = 1;
        std::string body = joined_lines(lines, i, end);
        blocks.classes.push_back({std::string(name), body.substr(open + 5)});
        i = end + 1;
        continue;
      }
    }
    // A feature: "feature tag {" opening, "} tag;" closing, its code between.
    if (line.starts_with("feature ") && line.ends_with(" {")) {
      const std::string_view tag = line.substr(8, line.size() - 10);
      const std::string closing = fmt::format("}} {};", tag);
      size_t end = i + 1;
      while (end < lines.size() && lines[end] != closing) ++end;
      if (block_name(tag) && end < lines.size() && end >= i + 2) {
        close_prefix(i);
        stage = 2;
        blocks.features.push_back({std::string(tag), joined_lines(lines, i + 1, end)});
        i = end + 1;
        continue;
      }
    }
    if (line.starts_with(glyphs::kPrefixLine) && line.size() > glyphs::kPrefixLine.size()) {
      close_prefix(i);
      prefix = FeatureBlocks::Block{std::string(line.substr(glyphs::kPrefixLine.size())), {}};
      prefix_from = i + 1;
    } else if (!prefix) {
      prefix = FeatureBlocks::Block{};
      prefix_from = i;
    }
    ++i;
  }
  close_prefix(lines.size());
  // Blank prefixes go: a named one keeps its line, the anonymous ones were
  // only the space between blocks.
  std::erase_if(blocks.prefixes, [](const FeatureBlocks::Block& b) { return b.name.empty() && blank(b.code); });
  // The blocks, joined back as the reader joins them, must give the code
  // itself; else it stays whole, as one prefix.
  std::vector<std::string> parts;
  for (const auto& p : blocks.prefixes)
    parts.push_back(p.name.empty() ? p.code : fmt::format("{}{}\n{}", glyphs::kPrefixLine, p.name, p.code));
  for (const auto& c : blocks.classes) parts.push_back(fmt::format("@{} = [ {}\n];", c.name, c.code));
  for (const auto& f : blocks.features) parts.push_back(fmt::format("feature {0} {{\n{1}\n}} {0};", f.name, f.code));
  if (!ordered || fmt::format("{}", fmt::join(parts, "\n")) != code)
    return {{{std::string(glyphs::kAnonymousPrefix), code}}, {}, {}};
  for (auto& p : blocks.prefixes)
    if (p.name.empty()) p.name = glyphs::kAnonymousPrefix;
  return blocks;
}

// `kept` is the font's kept section: the entries' flags ("automatic" …) and
// the entries the file had turned off, which the model's code leaves out.
void write_feature_code(Out& out, const std::string& code, const KeptValue* kept) {
  const FeatureBlocks blocks = blank(code) ? FeatureBlocks{} : feature_blocks(code);
  const KeptValue* extras = kept_entry(kept, "feature_extras");
  const KeptValue* disabled = kept_entry(kept, "disabled_features");
  auto write = [&](const char* key, const char* name_key, const std::vector<FeatureBlocks::Block>& list) {
    const KeptValue* off = kept_entry(disabled, key);
    if (list.empty() && !off) return;
    out.linef("{} = (", key);
    std::vector<std::string> entries;
    std::size_t next_off = 0;
    auto off_before = [&](std::size_t position) {
      for (; off && next_off < off->items.size(); ++next_off) {
        KeptValue entry = off->items[next_off];
        if (kept_number(entry.find("position")).value_or(0) > double(position)) break;
        entry.erase("position");
        entries.push_back(glyphs_value_text(entry));
      }
    };
    for (size_t i = 0; i < list.size(); ++i) {
      off_before(i);
      std::string entry = "{\n" + glyphs_entries_text(kept_entry(extras, fmt::format("{}/{}", key, list[i].name))
                                                           ? *kept_entry(extras, fmt::format("{}/{}", key, list[i].name))
                                                           : KeptValue::dict());
      entry += fmt::format("code = {};\n{} = {};\n}}", quote_glyphs_string(list[i].code), name_key,
                           quote_glyphs_string(list[i].name));
      entries.push_back(std::move(entry));
    }
    off_before(std::numeric_limits<std::size_t>::max());
    for (size_t i = 0; i < entries.size(); ++i) out.line(entries[i] + (i + 1 == entries.size() ? "" : ","));
    out.line(");");
  };
  write("classes", "name", blocks.classes);
  write("featurePrefixes", "name", blocks.prefixes);
  write("features", "tag", blocks.features);
}

// The font's names as Glyphs 3 properties: localised entries under their
// plural keys, addresses and the vendor identifier as one value.
void write_properties(Out& out, const Info& info, const KeptValue* kept) {
  struct Property {
    const char* key;
    const std::string& value;
    bool localised;
  };
  const Property all[] = {{"copyrights", info.copyright, true},        {"descriptions", info.description, true},
                          {"designerURL", info.designer_url, false},   {"designers", info.designer, true},
                          {"licenseURL", info.license_url, false},     {"licenses", info.license, true},
                          {"manufacturerURL", info.manufacturer_url, false},
                          {"manufacturers", info.manufacturer, true},  {"trademarks", info.trademark, true},
                          {"vendorID", info.vendor_id, false}};
  // The file's own entries stand (with every language they give) while the
  // model's value is still the one read from them; entries of keys the model
  // has no field for always stand.
  const KeptValue* kept_list = kept_entry(kept_entry(kept, "keys"), "properties");
  const KeptValue* basis = kept_entry(kept, "names_basis");
  std::vector<std::string> entries;
  std::vector<std::string_view> replaced;
  if (kept_list)
    for (const KeptValue& entry : kept_list->items) {
      const std::string* key = kept_text(entry.find("key"));
      if (!key) continue;
      const auto model = std::find_if(std::begin(all), std::end(all), [&](const Property& p) { return p.key == *key; });
      if (model != std::end(all)) {
        const std::string* was = kept_text(kept_entry(basis, *key));
        if (!was || *was != model->value) continue;
        replaced.push_back(model->key);
      } else if (*key == "familyNames") {
        const std::string* was = kept_text(kept_entry(basis, *key));
        if (!was || *was != info.family) continue;
      }
      entries.push_back(glyphs_value_text(entry));
    }
  // The default vendor the model gives a file that named none is not written back into it.
  const bool unstated_vendor = kept && !kept_entry(basis, "vendorID") && info.vendor_id == "NONE";
  std::vector<const Property*> present;
  for (const auto& p : all)
    if (!p.value.empty() && std::find(replaced.begin(), replaced.end(), p.key) == replaced.end() &&
        !(unstated_vendor && std::string_view(p.key) == "vendorID"))
      present.push_back(&p);
  if (present.empty() && entries.empty()) return;
  out.line("properties = (");
  for (size_t i = 0; i < entries.size(); ++i) out.line(entries[i] + (i + 1 < entries.size() || !present.empty() ? "," : ""));
  for (size_t i = 0; i < present.size(); ++i) {
    const Property& p = *present[i];
    out.line("{");
    out.linef("key = {};", p.key);
    if (p.localised) {
      out.line("values = (");
      out.line("{");
      out.line("language = dflt;");
      out.linef("value = {};", quote_glyphs_string(p.value));
      out.line("}");
      out.line(");");
    } else {
      out.linef("value = {};", quote_glyphs_string(p.value));
    }
    out.line(i + 1 == present.size() ? "}" : "},");
  }
  out.line(");");
}

// The Glyphs category keys that give the glyph's class back: marks are
// nonspacing (built without advance) or spacing combining, ligatures have the
// ligature subcategory, and a glyph that is no mark although its name or code
// point makes one is a letter; other glyphs are left to their name and code point.
void write_category(Out& out, const Glyph& g) {
  // The file's own keys (or their absence) while the glyph has the class and
  // spacing they gave it.
  if (const KeptValue* read = kept_entry(glyphs_section(g.kept), "category_read")) {
    const std::string* was = kept_text(read->find("class"));
    if (was && *was == g.category && kept_number(read->find("unspaced")) == double(g.built_without_advance ? 1 : 0)) {
      if (const std::string* category = kept_text(read->find("category")))
        out.linef("category = {};", quote_glyphs_string(*category));
      if (const std::string* subcategory = kept_text(read->find("subCategory")))
        out.linef("subCategory = {};", quote_glyphs_string(*subcategory));
      return;
    }
  }
  if (g.category == "mark") {
    out.line("category = Mark;");
    out.linef("subCategory = {};", quote_glyphs_string(g.built_without_advance ? "Nonspacing" : "Spacing Combining"));
    return;
  }
  if (glyph_data_category(g).category == "Mark") out.line("category = Letter;");
  if (g.category == "ligature") out.line("subCategory = Ligature;");
}

// The location's user value on the axis; the axis default where it names none.
double user_value(const Location& location, const Axis& axis) {
  auto it = location.find(axis.tag);
  return it == location.end() ? axis.default_ : it->second;
}

}  // namespace

std::string quote_glyphs_string(std::string_view text) {
  // A bare token that reads as a number ("-1", ".5") is one to every reader.
  bool bare = !text.empty() && !(text[0] >= '0' && text[0] <= '9') &&
              !((text[0] == '-' || text[0] == '.') && text.find_first_of("0123456789") != std::string_view::npos);
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!ok) {
      bare = false;
      break;
    }
  }
  if (bare) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    // Escaped: readers that take the file as text turn a bare carriage
    // return into a line feed.
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  out += '"';
  return out;
}

std::string format_glyphs_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value >= 9.2233720368547758e18) return fmt::format("{}", INT64_MAX);
  if (value <= -9.2233720368547758e18) return fmt::format("{}", INT64_MIN);
  // Every number with the precision it holds; what arithmetic leaves in the
  // last digits (0.1 + 0.2, or a coordinate a billionth off a whole unit) is
  // no part of it.
  const double nearest = std::nearbyint(value);
  const double noise = 1e-14 * std::max(1.0, std::abs(value));
  if (std::abs(value - nearest) <= std::max(1e-9, noise)) return fmt::format("{}", static_cast<int64_t>(nearest));
  for (int decimals = 1; decimals <= 10; ++decimals) {
    std::string s = fmt::format("{:.{}f}", value, decimals);
    if (std::abs(std::strtod(s.c_str(), nullptr) - value) <= noise) return s;
  }
  // The shortest spelling that reads back as the value, in plain decimals:
  // readers of the format take "1e-05" for a string.
  std::string shortest = fmt::format("{}", value);
  if (shortest.find_first_of("eE") == std::string::npos) return shortest;
  for (int decimals = 11; decimals <= 40; ++decimals) {
    std::string s = fmt::format("{:.{}f}", value, decimals);
    if (std::strtod(s.c_str(), nullptr) != value) continue;
    while (s.back() == '0') s.pop_back();
    return s;
  }
  return fmt::format("{:.40f}", value);
}

namespace {

// The id of the default master (the one at every axis's default) when a
// reader of the file would otherwise build the variable font around another
// master: Glyphs takes the first one, glyphsLib and our reader the one its
// name marks as regular (regular_master_index). Nothing when they agree.
// `masters` are the masters in the order written.
std::optional<std::string> origin_to_name(const Font& font, const std::vector<const Master*>& masters) {
  if (font.axes.empty() || masters.size() < 2) return std::nullopt;
  auto at_default = [&](const Master* m) {
    return std::all_of(font.axes.begin(), font.axes.end(),
                       [&](const Axis& a) { return user_value(m->location, a) == a.default_; });
  };
  auto found = std::find_if(masters.begin(), masters.end(), at_default);
  if (found == masters.end()) return std::nullopt;
  const std::size_t index = static_cast<std::size_t>(found - masters.begin());
  std::vector<std::string> names;
  for (const Master* m : masters) names.push_back(m->name);
  if (index == 0 && glyphs::regular_master_index(names) == 0) return std::nullopt;
  return (*found)->id;
}

// Whether a kept glyph order still says what the model's order says: the
// names it lists that the font has come in the font's order.
bool glyph_order_holds(const Font& font, const KeptValue* order) {
  if (!order || order->kind != KeptValue::Kind::Array) return false;
  std::map<std::string_view, std::size_t> position;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) position.emplace(font.glyphs[i]->name, i);
  std::size_t last = 0;
  bool first = true;
  for (const KeptValue& name : order->items) {
    auto it = position.find(name.text);
    if (it == position.end()) continue;
    if (!first && it->second < last) return false;
    last = it->second, first = false;
  }
  return true;
}

// The metric keys the glyph states for its layers: those the file stated so,
// while no layer has lost its key (a layer without one would take the
// glyph's). Layers that state keys of their own write them beside it.
GlyphMetricKeys glyph_metric_keys(const Glyph& g) {
  GlyphMetricKeys out;
  const KeptValue* stated = kept_entry(glyphs_section(g.kept), "glyph_metric_keys");
  if (!stated) return out;
  auto shared = [&](const char* kind, StatedKey Layer::*field) -> const std::string* {
    const std::string* value = kept_text(stated->find(kind));
    if (!value) return nullptr;
    for (const auto& [key, layer] : g.layers)
      if (!(layer.*field)) return nullptr;
    return value;
  };
  out.left = shared("left", &Layer::lsb_key);
  out.right = shared("right", &Layer::rsb_key);
  out.width = shared("width", &Layer::width_key);
  return out;
}

// The metrics every master gives a value of and the font lists, in the file's order.
constexpr const char* kMetricTypes[] = {"ascender", "cap height", "x-height", "baseline", "descender", "italic angle"};

// One writing of a font as a Glyphs file, as the stages of glyphs_file_text
// carry it on.
struct GlyphsWrite {
  explicit GlyphsWrite(const Font& f) : font(f) {}
  const Font& font;
  Out out;
  const KeptValue* font_kept = nullptr;  // the font's Glyphs section
  const KeptValue* font_keys = nullptr;  // the font's keys the model does not read
  std::vector<FileAxis> axes;
  std::vector<const Master*> written_masters;  // in the order the file lists them
  std::set<std::string> font_parameter_names;  // the custom parameters the font kept
  GdefSplit gdef;
  // The file's metrics beyond those every master has.
  const KeptValue* extra_metrics = nullptr;
  KeptValue zone_metrics;
  // The zones and stems a UFO or a compiled font states, by master.
  std::map<const Master*, StatedZones> stated_zones;
  std::map<const Master*, StatedStems> stated_stems;
  std::size_t own_zones = 0, horizontal_stems = 0, vertical_stems = 0;
  // Glyph name → kerning group, for each side.
  std::map<std::string, std::string> first_side, second_side;
  std::map<std::string, std::vector<RuleBracket>, std::less<>> brackets;
};

// What every stage reads: the font's kept section and keys, the file's axes,
// the masters in the file's order, and the custom parameters the font kept.
void settle_file_layout(GlyphsWrite& w) {
  const Font& font = w.font;
  w.font_kept = glyphs_section(font.kept);
  w.axes = file_axes(font, w.font_kept);
  w.font_keys = kept_entry(w.font_kept, "keys");
  for (std::size_t i : glyphs_file_master_order(font)) w.written_masters.push_back(&font.masters[i]);
  w.font_parameter_names = parameter_names(kept_entry(w.font_keys, "customParameters"));
}

// The file's format and its axes.
void write_axes(GlyphsWrite& w) {
  Out& out = w.out;
  out.line("{");
  out.line(".appVersion = \"3300\";");
  out.line(".formatVersion = 3;");
  if (!w.axes.empty()) {
    out.line("axes = (");
    for (const auto& a : w.axes) {
      out.line("{");
      out.linef("name = {};", quote_glyphs_string(a.name));
      out.linef("tag = {};", quote_glyphs_string(a.tag));
      out.line("},");
    }
    out.line(");");
  }
}

// The "Axis Mappings" parameter's value. Every axis a variable font keeps has
// its entry: readers of the parameter (glyphsLib) leave out the axes it does
// not name. An axis without a map gives its bounds and default as
// themselves; an axis along which the masters do not vary gives the values
// the font had on it, and none where the build left it out.
std::string axis_mappings_text(const GlyphsWrite& w) {
  std::string value = "{\n";
  for (const FileAxis& a : w.axes) {
    std::vector<std::pair<double, double>> pairs;
    if (a.model && a.model->map.size() >= 2) {
      pairs = a.model->map;
    } else if (a.model) {
      for (double v : {a.model->min, a.model->default_, a.model->max})
        if (pairs.empty() || pairs.back().first != v) pairs.emplace_back(v, v);
    } else if (const KeptValue* variable = kept_entry(a.flat, "variable")) {
      if (const KeptValue* map = kept_entry(variable, "map")) {
        for (const KeptValue& pair : map->items)
          if (pair.items.size() == 2 && pair.items[0].as_number() && pair.items[1].as_number())
            pairs.emplace_back(*pair.items[0].as_number(), *pair.items[1].as_number());
      } else {
        for (const char* bound : {"minimum", "default", "maximum"})
          if (auto v = kept_number(kept_entry(variable, bound)); v && (pairs.empty() || pairs.back().first != *v))
            pairs.emplace_back(*v, *v);
      }
    }
    if (pairs.empty()) continue;
    value += fmt::format("{} = {{\n", quote_glyphs_string(a.tag));
    for (const auto& [user, design] : pairs)
      value += fmt::format("{} = {};\n", format_glyphs_number(user), format_glyphs_number(design));
    value += "};\n";
  }
  value += "}";
  return value;
}

// The font's custom parameters: the axis mappings, the variable font's
// origin, the embedding bits, those the font kept, and those its font info
// states.
void write_font_parameters(GlyphsWrite& w) {
  const Font& font = w.font;
  // Axis mappings are stated for an axis with a map, and for one spanning
  // more than its masters, which no other part of the file can say.
  const bool mapped = std::any_of(font.axes.begin(), font.axes.end(), [&](const Axis& a) {
    if (a.map.size() >= 2) return true;
    double lo = a.max, hi = a.min;
    for (const Master& m : font.masters) lo = std::min(lo, user_value(m.location, a)), hi = std::max(hi, user_value(m.location, a));
    return a.min < lo || a.max > hi;
  });
  std::optional<std::string> origin = origin_to_name(font, w.written_masters);
  // The origin the file named stays named.
  if (!origin && kept_entry(w.font_kept, "origin_stated") && !font.masters.empty()) origin = font.masters.front().id;
  std::vector<std::string> params;
  if (mapped) params.push_back(parameter_text("Axis Mappings", axis_mappings_text(w)));
  if (origin) params.push_back(parameter_text("Variable Font Origin", quote_glyphs_string(*origin)));
  if (font.info.fs_type) {
    // The embedding bits set, as bit numbers; none set is installable.
    std::vector<std::string> bits;
    for (int b = 0; b < 16; ++b)
      if (*font.info.fs_type & (1u << b)) bits.push_back(std::to_string(b));
    params.push_back(parameter_text("fsType", fmt::format("({})", fmt::join(bits, ","))));
  }
  if (const KeptValue* kept = kept_entry(w.font_keys, "customParameters"))
    for (const KeptValue& p : kept->items) {
      const std::string* name = parameter_name(p);
      // A glyph order the model's order now contradicts is left out.
      if (name && *name == "glyphOrder" && !glyph_order_holds(font, p.find("value"))) continue;
      params.push_back(glyphs_value_text(p));
    }
  for (std::string& p : font_parameters_from_fontinfo(font, w.font_parameter_names).texts) params.push_back(std::move(p));
  write_parameters(w.out, params);
}

// The family name and the feature code, its GDEF block taken out (its
// classes and carets go to the glyphs).
void write_family_and_features(GlyphsWrite& w) {
  w.out.linef("familyName = {};", quote_glyphs_string(w.font.info.family));
  w.gdef = split_gdef_block(w.font.features);
  write_feature_code(w.out, w.gdef.code, w.font_kept);
}

// The zones and stems a UFO or a compiled font states, for the masters
// that read none from a Glyphs file: zones off the metrics become metrics
// of their own ("zone 1" …), stem widths the font's stems, as Glyphs 3
// keeps them.
void gather_stated_zones_and_stems(GlyphsWrite& w) {
  const Font& font = w.font;
  w.extra_metrics = kept_entry(w.font_kept, "extra_metrics");
  for (const Master* m : w.written_masters) {
    const KeptValue* master_kept = glyphs_section(m->kept);
    if (!kept_entry(master_kept, "zones") && !kept_entry(master_kept, "extra_metrics"))
      if (auto zones = zones_from_fontinfo(font, *m)) {
        if (!w.extra_metrics) w.own_zones = std::max(w.own_zones, zones->own.size());
        w.stated_zones.emplace(m, std::move(*zones));
      }
    if (!kept_entry(w.font_keys, "stems") && !kept_entry(kept_entry(master_kept, "keys"), "stemValues")) {
      StatedStems stems = stems_from_fontinfo(font, *m);
      w.horizontal_stems = std::max(w.horizontal_stems, stems.horizontal.size());
      w.vertical_stems = std::max(w.vertical_stems, stems.vertical.size());
      w.stated_stems.emplace(m, std::move(stems));
    }
  }
  w.zone_metrics = glyphs_zone_metrics(w.own_zones);
  if (w.own_zones) w.extra_metrics = &w.zone_metrics;
}

// A master's custom parameters: its axis locations, the metric parameters it
// kept while the metrics they go with stand, the line gap the model holds,
// and those its font info states.
std::vector<std::string> master_parameters(const GlyphsWrite& w, const Master& m) {
  const Font& font = w.font;
  const std::vector<FileAxis>& axes = w.axes;
  const KeptValue* master_kept = glyphs_section(m.kept);
  const KeptValue* basis = kept_entry(master_kept, "basis");
  auto holds = [&](const char* key, double now) { return kept_number(kept_entry(basis, key)) == now; };
  const bool same_upm = holds("upm", font.info.upm);
  const bool same_ascender = same_upm && holds("ascender", m.ascender);
  const bool same_descender = same_upm && holds("descender", m.descender);
  const bool same_gap = same_upm && holds("line_gap", m.line_gap);
  std::vector<std::string> params;
  // A file that placed the master without "Axis Location" gets none while
  // the master stays where it was read.
  bool unstated_location = false;
  if (const KeptValue* was = kept_entry(master_kept, "location_basis"); was && !kept_entry(master_kept, "axis_location_stated")) {
    unstated_location = was->items.size() == m.location.size();
    for (const KeptValue& v : was->items) {
      auto it = m.location.find(v.key);
      unstated_location = unstated_location && it != m.location.end() && kept_number(&v) == it->second;
    }
  }
  const KeptValue* flat_locations = kept_entry(master_kept, "flat_locations");
  if ((!font.axes.empty() && !unstated_location) || flat_locations) {
    // The master's user values. Without them glyphsLib takes the user
    // scale from the instances' weight and width classes, which the file
    // does not carry, and builds the variable font on a wrong axis map.
    std::string value = "(\n";
    for (std::size_t i = 0; i < axes.size(); ++i) {
      const FileAxis& a = axes[i];
      const double user = a.model ? user_value(m.location, *a.model)
                                  : kept_number(kept_entry(flat_locations, a.tag))
                                        .value_or(kept_number(kept_entry(kept_entry(master_kept, "flat_axes"), a.tag)).value_or(a.flat_value));
      value += fmt::format("{{\nAxis = {};\nLocation = {};\n}}{}\n", quote_glyphs_string(a.name),
                           format_glyphs_number(user), i + 1 < axes.size() ? "," : "");
    }
    value += ")";
    params.push_back(parameter_text("Axis Location", value));
  }
  // The master's stated metric parameters stand while the metrics they go
  // with do; the line gap the model holds otherwise goes to both tables.
  std::vector<std::string> kept_params;
  bool kept_gap = false;
  if (const KeptValue* kept = kept_entry(kept_entry(master_kept, "keys"), "customParameters"))
    for (const KeptValue& p : kept->items) {
      const std::string* name = parameter_name(p);
      const std::string n = name ? *name : std::string();
      const bool ascending = n == "typoAscender" || n == "hheaAscender" || n == "winAscent";
      const bool descending = n == "typoDescender" || n == "hheaDescender" || n == "winDescent";
      const bool gap = n == "typoLineGap" || n == "hheaLineGap";
      if ((ascending && !same_ascender) || (descending && !same_descender) || (gap && !same_gap)) continue;
      kept_gap = kept_gap || gap;
      kept_params.push_back(glyphs_value_text(p));
    }
  // The values a UFO or a compiled font stated, but those the file kept.
  std::set<std::string> named = parameter_names(kept_entry(kept_entry(master_kept, "keys"), "customParameters"));
  named.insert(w.font_parameter_names.begin(), w.font_parameter_names.end());
  StatedParameters stated = master_parameters_from_fontinfo(font, m, named);
  if (m.line_gap != 0 && !kept_gap)
    for (const char* name : {"typoLineGap", "hheaLineGap"})
      if (!stated.names.count(name)) params.push_back(parameter_text(name, format_glyphs_number(m.line_gap)));
  params.insert(params.end(), kept_params.begin(), kept_params.end());
  params.insert(params.end(), stated.texts.begin(), stated.texts.end());
  return params;
}

// A master's metric values with their zones, then its values of the file's
// other metrics.
void write_master_metrics(GlyphsWrite& w, const Master* mp) {
  Out& out = w.out;
  const Master& m = *mp;
  const KeptValue* master_kept = glyphs_section(m.kept);
  out.line("metricValues = (");
  const double values[] = {m.ascender, m.cap_height, m.x_height, 0, m.descender, m.italic_angle};
  const KeptValue* zones = kept_entry(master_kept, "zones");
  const auto master_zones = w.stated_zones.find(mp);
  KeptValue own_zone_values = KeptValue::array("extra_metrics");
  if (master_zones != w.stated_zones.end()) {
    zones = &master_zones->second.on_metrics;
    for (const auto& [pos, over] : master_zones->second.own) {
      KeptValue value = KeptValue::dict();
      value.items.push_back(KeptValue::number(over, "over"));
      if (pos != 0) value.items.push_back(KeptValue::number(pos, "pos"));
      own_zone_values.items.push_back(std::move(value));
    }
  }
  // The master's values of the file's other metrics, in their order; a
  // master that has fewer values than the file has metrics (a zone of its
  // own the others have and it lacks) gives none for the rest.
  const KeptValue* extra_values = w.own_zones ? &own_zone_values : kept_entry(master_kept, "extra_metrics");
  const std::size_t extra_count = std::min(w.extra_metrics ? w.extra_metrics->items.size() : 0,
                                           extra_values ? extra_values->items.size() : 0);
  for (int i = 0; i < 6; ++i) {
    out.line("{");
    auto over = glyphs_number(kept_entry(zones, kMetricTypes[i]));
    if (!over) over = glyphs_number(kept_entry(kept_entry(master_kept, "filtered_zones"), kMetricTypes[i]));
    if (over) out.linef("over = {};", format_glyphs_number(*over));
    if (i != 3) out.linef("pos = {};", format_glyphs_number(values[i]));
    out.line(i == 5 && extra_count == 0 ? "}" : "},");
  }
  for (std::size_t i = 0; i < extra_count; ++i) {
    const KeptValue& v = extra_values->items[i];
    out.raw(glyphs_value_text(v.is_dict() ? v : KeptValue::dict()));
    out.line(i + 1 == extra_count ? "" : ",");
  }
  out.line(");");
}

// One master: its location, parameters, guides, id, metrics, name, stems and
// the keys the model does not read.
void write_master(GlyphsWrite& w, const Master* mp) {
  Out& out = w.out;
  const Master& m = *mp;
  const KeptValue* master_kept = glyphs_section(m.kept);
  out.line("{");
  if (!w.axes.empty()) out.linef("axesValues = ({});", values_text(m.location, w.axes, kept_entry(master_kept, "flat_axes")));
  write_parameters(out, master_parameters(w, m));
  out.raw(glyphs_guides_text(m.guides));
  out.linef("id = {};", quote_glyphs_string(m.id));
  write_master_metrics(w, mp);
  out.linef("name = {};", quote_glyphs_string(m.name));
  if (auto stems = w.stated_stems.find(mp); stems != w.stated_stems.end() && w.horizontal_stems + w.vertical_stems > 0) {
    // A master without some of the font's stems gives none for them: only
    // a horizontal one it lacks before a vertical one it has is given the
    // place-holding width 0.
    const StatedStems& own = stems->second;
    std::vector<std::string> widths;
    for (std::size_t i = 0; i < (own.vertical.empty() ? own.horizontal.size() : w.horizontal_stems); ++i)
      widths.push_back(format_glyphs_number(i < own.horizontal.size() ? own.horizontal[i] : 0));
    for (double width : own.vertical) widths.push_back(format_glyphs_number(width));
    if (!widths.empty()) out.linef("stemValues = ({});", fmt::join(widths, ","));
  }
  write_kept_keys(out, kept_entry(master_kept, "keys"), {"customParameters", "userData"});
  write_user_data(out, kept_entry(master_kept, "keys"), kept_ufo_lib(m), carried_master_values(w.font, m));
  out.line("},");
}

// The masters in the order the file lists them.
void write_masters(GlyphsWrite& w) {
  w.out.line("fontMaster = (");
  for (const Master* mp : w.written_masters) write_master(w, mp);
  w.out.line(");");
}

// A glyph's own keys: its name, category, colour, export, metric keys, the
// keys the model does not read, and its kerning groups.
void write_glyph_keys(GlyphsWrite& w, const Glyph& g, const GlyphMetricKeys& glyph_keys) {
  Out& out = w.out;
  const KeptValue* glyph_kept = glyphs_section(g.kept);
  out.linef("glyphname = {};", quote_glyphs_string(g.name));
  if (auto c = w.gdef.classes.find(g.name); c != w.gdef.classes.end()) out.raw(glyphs_category_for_class(g, c->second));
  else write_category(out, g);
  // The file's colour while the label is the one read from it.
  if (g.mark) {
    const KeptValue* color = kept_entry(glyph_kept, "color");
    if (color && mark_from_glyphs_color(*color) == g.mark) out.linef("color = {};", glyphs_value_text(*color));
    else out.linef("color = {};", glyphs_color_index(*g.mark));
  }
  if (!g.export_) out.line("export = 0;");
  if (glyph_keys.left) out.linef("metricLeft = {};", quote_glyphs_string(*glyph_keys.left));
  if (glyph_keys.right) out.linef("metricRight = {};", quote_glyphs_string(*glyph_keys.right));
  if (glyph_keys.width) out.linef("metricWidth = {};", quote_glyphs_string(*glyph_keys.width));
  write_kept_keys(out, kept_entry(glyph_kept, "keys"));
  if (auto it = w.second_side.find(g.name); it != w.second_side.end()) out.linef("kernLeft = {};", quote_glyphs_string(it->second));
  if (auto it = w.first_side.find(g.name); it != w.first_side.end()) out.linef("kernRight = {};", quote_glyphs_string(it->second));
}

// The glyph's masters' layers in the order the file listed its masters.
void write_master_layers(GlyphsWrite& w, const Glyph& g, const GlyphMetricKeys& glyph_keys) {
  Out& out = w.out;
  for (const Master* written : w.written_masters) {
    const Master& m = *written;
    auto it = g.layers.find(m.id);
    if (it == g.layers.end()) continue;
    out.line("{");
    out.linef("layerId = {};", quote_glyphs_string(m.id));
    const KeptValue carried = carried_layer_values(g, it->second);
    if (auto carets = w.gdef.carets.find(g.name); carets != w.gdef.carets.end())
      write_layer_body(out, layer_with_carets(it->second, carets->second), glyph_keys, carried);
    else
      write_layer_body(out, it->second, glyph_keys, carried);
    out.line("},");
  }
}

// The glyph's layers at locations of their own, as brace layers with the id
// and name read while they stand where they were read.
void write_brace_layers(GlyphsWrite& w, const Glyph& g, const GlyphMetricKeys& glyph_keys) {
  Out& out = w.out;
  const Font& font = w.font;
  for (const auto& entry : g.layers) {
    // Named copies: lambdas cannot capture structured bindings in every compiler.
    const std::string& key = entry.first;
    const Layer& layer = entry.second;
    if (std::any_of(font.masters.begin(), font.masters.end(), [&](const Master& m) { return m.id == key; })) continue;
    auto loc = parse_location_key(key);
    if (!loc) continue;
    // Under the master the file had it under while the font has that
    // master, else under the default one.
    const KeptValue* brace = kept_entry(glyphs_section(layer.kept), "brace");
    const std::string* read_master = kept_text(kept_entry(brace, "master"));
    const bool master_stands = read_master && std::any_of(font.masters.begin(), font.masters.end(),
                                                          [&](const Master& m) { return m.id == *read_master; });
    out.line("{");
    out.linef("associatedMasterId = {};", quote_glyphs_string(master_stands  ? *read_master
                                                              : font.masters.empty() ? ""
                                                                                     : font.masters[0].id));
    out.line("attr = {");
    out.linef("coordinates = ({});", values_text(*loc, w.axes));
    out.line("};");
    const std::string* read_key = kept_text(kept_entry(brace, "key"));
    const std::string* read_id = kept_text(kept_entry(brace, "layerId"));
    const std::string* read_name = kept_text(kept_entry(brace, "name"));
    const bool as_read = read_key && *read_key == key && read_id && !read_id->empty() && read_name;
    out.linef("layerId = {};", quote_glyphs_string(as_read ? *read_id : g.name + "-" + key));
    out.linef("name = {};", quote_glyphs_string(as_read && !read_name->empty() ? *read_name : key));
    write_layer_body(out, layer, glyph_keys, carried_layer_values(g, layer));
    out.line("},");
  }
}

// The rules Glyphs can say as bracket layers: the alternate's drawing in
// each master, from a value of the first axis on or below it.
void write_rule_layers(GlyphsWrite& w, const Glyph& g) {
  Out& out = w.out;
  auto it = w.brackets.find(g.name);
  if (it == w.brackets.end()) return;
  for (const RuleBracket& b : it->second)
    for (const Master* written : w.written_masters) {
      const Master& m = *written;
      auto layer = b.alternate->layers.find(m.id);
      if (layer == b.alternate->layers.end()) continue;
      const std::string at = format_glyphs_number(b.at);
      out.line("{");
      out.linef("associatedMasterId = {};", quote_glyphs_string(m.id));
      out.linef("attr = {{\naxisRules = (\n{{\n{} = {};\n}}\n);\n}};", b.below ? "max" : "min", at);
      out.linef("layerId = {};", quote_glyphs_string(fmt::format("{}-rule-{}-{}", g.name, b.index, m.id)));
      out.linef("name = {};", quote_glyphs_string(fmt::format("{} {}{}]", m.name, b.below ? "]" : "[", at)));
      KeptValue marker = KeptValue::dict();
      marker.items.push_back(KeptValue::string(b.alternate->name, std::string(kRuleLayerUserDataKey)));
      write_layer_body(out, layer->second, glyph_metric_keys(*b.alternate), marker);
      out.line("},");
    }
}

// One glyph: its keys, its layers of every kind, its note and code points.
void write_glyph(GlyphsWrite& w, const Glyph& g) {
  Out& out = w.out;
  out.line("{");
  const GlyphMetricKeys glyph_keys = glyph_metric_keys(g);
  write_glyph_keys(w, g, glyph_keys);
  out.line("layers = (");
  write_master_layers(w, g, glyph_keys);
  write_brace_layers(w, g, glyph_keys);
  // The layers of kinds the model has none for (backups …), as read.
  if (const KeptValue* others = kept_entry(glyphs_section(g.kept), "other_layers"))
    for (const KeptValue& layer : others->items) out.line(glyphs_value_text(layer) + ",");
  write_rule_layers(w, g);
  out.line(");");
  if (!g.note.empty()) out.linef("note = {};", quote_glyphs_string(g.note));
  if (g.unicodes.size() == 1) out.linef("unicode = {};", g.unicodes.front());
  if (g.unicodes.size() > 1) out.linef("unicode = ({});", fmt::join(g.unicodes, ","));
  out.line("},");
}

// The glyphs in the font's order.
void write_glyphs(GlyphsWrite& w) {
  w.first_side = side_membership(w.font, kFirstSide);
  w.second_side = side_membership(w.font, kSecondSide);
  w.out.line("glyphs = (");
  w.brackets = rule_brackets(w.font);
  for (const auto& handle : w.font.glyphs) write_glyph(w, *handle);
  w.out.line(");");
}

// The instances the model lists, and in their places among them those it
// does not, as read.
void write_instances(GlyphsWrite& w) {
  Out& out = w.out;
  const Font& font = w.font;
  const KeptValue* other_instances = kept_entry(w.font_kept, "other_instances");
  if (font.instances.empty() && !other_instances) return;
  out.line("instances = (");
  // The instances the model does not list, in their place among its own.
  std::size_t next_other = 0;
  auto others_before = [&](std::size_t position) {
    if (!other_instances) return;
    for (; next_other < other_instances->items.size(); ++next_other) {
      const KeptValue& whole = other_instances->items[next_other];
      if (kept_number(whole.find("position")).value_or(0) > double(position)) break;
      KeptValue written = whole;
      written.erase("position");
      out.line(glyphs_value_text(written) + ",");
    }
  };
  for (std::size_t i = 0; i < font.instances.size(); ++i) {
    const Instance& inst = font.instances[i];
    others_before(i);
    out.line("{");
    out.linef("axesValues = ({});", values_text(inst.location, w.axes, kept_entry(glyphs_section(inst.kept), "flat_axes")));
    out.linef("name = {};", quote_glyphs_string(inst.name));
    write_kept_keys(out, kept_entry(glyphs_section(inst.kept), "keys"));
    out.line("},");
  }
  others_before(std::numeric_limits<std::size_t>::max());
  out.line(");");
}

// Each master's kerning, in the order the file lists the masters.
void write_kerning(GlyphsWrite& w) {
  Out& out = w.out;
  const Font& font = w.font;
  if (std::none_of(font.masters.begin(), font.masters.end(), [](const Master& m) { return !m.kerning.empty(); })) return;
  out.line("kerningLTR = {");
  for (const Master* written : w.written_masters) {
    const Master& m = *written;
    if (m.kerning.empty()) continue;
    out.linef("{} = {{", quote_glyphs_string(m.id));
    for (const auto& [first, seconds] : m.kerning) {
      out.linef("{} = {{", quote_glyphs_string(glyphs_kerning_key(first)));
      for (const auto& [second, value] : seconds)
        out.linef("{} = {};", quote_glyphs_string(glyphs_kerning_key(second)), format_glyphs_number(value));
      out.line("};");
    }
    out.line("};");
  }
  out.line("};");
}

// The font's properties, the keys the model does not read with its user
// data (and the rules in it), the creation date a UFO states, and the stems.
void write_font_keys(GlyphsWrite& w) {
  Out& out = w.out;
  const Font& font = w.font;
  const KeptValue* font_keys = w.font_keys;
  write_properties(out, font.info, w.font_kept);
  if (font.rules.empty()) {
    write_kept_keys(out, font_keys, {"customParameters", "properties", "userData"});
    write_user_data(out, font_keys, kept_designspace_lib(font), carried_font_values(font));
  } else {
    // The rules whole in the font's user data, beside what it held (or, for a
    // font read from a designspace, beside the designspace lib's own keys).
    KeptValue keys = font_keys ? *font_keys : KeptValue::dict();
    KeptValue user_data = keys.find("userData") && keys.find("userData")->is_dict()
                              ? *keys.find("userData")
                              : user_data_of_lib(kept_designspace_lib(font));
    user_data.set(kept_rules(font.rules));
    for (const KeptValue& e : carried_font_values(font).items) user_data.set(e);
    keys.set(std::move(user_data));
    write_kept_keys(out, &keys, {"customParameters", "properties"});
  }
  // The creation date a UFO states, as the format's date (glyphsLib gives
  // it back as the UFO's).
  if (!kept_entry(font_keys, "date") && !font.masters.empty())
    for (const KeptValue* v : holding_fontinfo(font, font.masters.front()))
      if (const std::string* created = v->key == "openTypeHeadCreated" ? kept_text(v) : nullptr) {
        if (auto date = glyphs_date_of_ufo_date(*created)) out.linef("date = {};", quote_glyphs_string(*date));
        break;
      }
  if (w.horizontal_stems + w.vertical_stems > 0) {
    KeptValue stems = KeptValue::dict();
    stems.items.push_back(glyphs_stem_definitions(w.horizontal_stems, w.vertical_stems, "stems"));
    out.raw(glyphs_entries_text(stems));
  }
}

// The font's metrics with their filters and the file's other metrics, its
// units per em and version, and the file's end.
void write_font_metrics(GlyphsWrite& w) {
  Out& out = w.out;
  const Font& font = w.font;
  const KeptValue* extra_metrics = w.extra_metrics;
  out.line("metrics = (");
  const KeptValue* filters = kept_entry(w.font_kept, "metric_filters");
  for (int i = 0; i < 6; ++i) {
    out.line("{");
    if (const KeptValue* filter = kept_entry(filters, kMetricTypes[i])) {
      KeptValue entry = KeptValue::dict();
      entry.items.push_back(*filter);
      entry.items.back().key = "filter";
      out.raw(glyphs_entries_text(entry));
    }
    out.linef("type = {};", quote_glyphs_string(kMetricTypes[i]));
    out.line(i == 5 && !extra_metrics ? "}" : "},");
  }
  if (extra_metrics)
    for (std::size_t i = 0; i < extra_metrics->items.size(); ++i) {
      out.raw(glyphs_value_text(extra_metrics->items[i]));
      out.line(i + 1 == extra_metrics->items.size() ? "" : ",");
    }
  out.line(");");
  out.linef("unitsPerEm = {};", font.info.upm);
  out.linef("versionMajor = {};", font.info.version_major);
  out.linef("versionMinor = {};", font.info.version_minor);
  out.line("}");
}

}  // namespace

std::string glyphs_file_text(const Font& font) {
  GlyphsWrite w(font);
  // The file's axes, the masters in the order it lists them, the font's kept keys.
  settle_file_layout(w);
  // The format and the axes.
  write_axes(w);
  // The font's custom parameters.
  write_font_parameters(w);
  // The family name and the feature code, its GDEF block taken out.
  write_family_and_features(w);
  // The zones and stems the masters state outside a Glyphs file.
  gather_stated_zones_and_stems(w);
  // The masters with their parameters and metrics.
  write_masters(w);
  // The glyphs with their layers.
  write_glyphs(w);
  // The instances, those the model does not list among them.
  write_instances(w);
  // The masters' kerning.
  write_kerning(w);
  // The font's properties, user data, date and stems.
  write_font_keys(w);
  // The font's metrics, units per em and version.
  write_font_metrics(w);
  return w.out.take();
}

Result<void> write_glyphs_file(const Font& font, const std::filesystem::path& path, Lang lang) {
  auto written = write_file_safely(path, glyphs_file_text(font));
  if (!written) return fail(io_error_text(written.error(), lang));
  return {};
}

}  // namespace quillora
