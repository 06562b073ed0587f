#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include <fmt/format.h>

#include "formats/glyphs/glyphs_file.h"
#include "model/location.h"
#include "model/outline.h"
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
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

std::string values_text(const Location& loc, const std::vector<Axis>& axes) {
  auto v = glyphs_axis_values(loc, axes);
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + v[i];
  return out;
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
  return ComponentTerms{angle * 180 / std::numbers::pi, sx, sy};
}

void write_contour(Out& out, const Contour& contour) {
  out.line("{");
  out.linef("closed = {};", contour.closed ? 1 : 0);
  out.line("nodes = (");
  // A closed path is listed from the node after its start node, which comes last.
  const std::size_t count = contour.nodes.size();
  const std::size_t shift = contour.closed && count > 1 ? 1 : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Node& n = contour.nodes[(i + shift) % count];
    const char* type = n.kind == NodeKind::Curve ? (n.smooth ? "cs" : "c")
                       : n.kind == NodeKind::Off ? "o"
                                                 : (n.smooth ? "ls" : "l");
    out.linef("({},{},{}),", format_glyphs_number(n.x), format_glyphs_number(n.y), type);
  }
  out.line(");");
  out.line("},");
}

void write_layer_body(Out& out, const Font& font, const std::string& key, const Layer& layer) {
  out.linef("width = {};", format_glyphs_number(layer.width));
  if (!layer.anchors.empty()) {
    out.line("anchors = (");
    for (const auto& a : layer.anchors) {
      out.line("{");
      out.linef("name = {};", quote_glyphs_string(a.name));
      out.linef("pos = ({},{});", format_glyphs_number(a.x), format_glyphs_number(a.y));
      out.line("},");
    }
    out.line(");");
  }
  if (layer.components.empty() && layer.contours.empty()) return;
  out.line("shapes = (");
  std::vector<Contour> decomposed;
  for (const auto& c : layer.components) {
    auto terms = component_terms(c.xform);
    if (!terms) {
      // A slanted component is written as its outline, so it keeps its shape.
      Path p = glyph_outline(font, c.base, key);
      transform_path(p, c.xform);
      for (auto& contour : contours_from_path(p, SmoothDetection::Off)) decomposed.push_back(std::move(contour));
      continue;
    }
    out.line("{");
    if (!c.aligned) out.line("alignment = -1;");
    if (terms->angle != 0) out.linef("angle = {};", format_glyphs_number(terms->angle));
    out.linef("pos = ({},{});", format_glyphs_number(c.xform.dx), format_glyphs_number(c.xform.dy));
    out.linef("ref = {};", quote_glyphs_string(c.base));
    if (terms->sx != 1 || terms->sy != 1 || terms->angle != 0)
      out.linef("scale = ({},{});", format_glyphs_number(terms->sx), format_glyphs_number(terms->sy));
    out.line("},");
  }
  for (const auto& contour : layer.contours) write_contour(out, contour);
  for (const auto& contour : decomposed) write_contour(out, contour);
  out.line(");");
}

}  // namespace

std::string quote_glyphs_string(std::string_view text) {
  bool bare = !text.empty() && !(text[0] >= '0' && text[0] <= '9');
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
    else out += c;
  }
  out += '"';
  return out;
}

std::string format_glyphs_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const double nearest = std::nearbyint(value);
  if (std::abs(value - nearest) < 1e-6) {
    if (nearest >= 9.2233720368547758e18) return fmt::format("{}", INT64_MAX);
    if (nearest <= -9.2233720368547758e18) return fmt::format("{}", INT64_MIN);
    return fmt::format("{}", static_cast<int64_t>(nearest));
  }
  std::string s = fmt::format("{:.3f}", value);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Glyphs places masters, instances and brace layers at design values: user
// values go through the axis map written with them as "Axis Mappings".
std::vector<std::string> glyphs_axis_values(const Location& location, const std::vector<Axis>& axes) {
  std::vector<std::string> out;
  for (const auto& axis : axes) {
    auto it = location.find(axis.tag);
    out.push_back(format_glyphs_number(axis_user_to_design(axis, it == location.end() ? axis.default_ : it->second)));
  }
  return out;
}

std::string glyphs_file_text(const Font& font) {
  Out out;
  out.line("{");
  out.line(".appVersion = \"3300\";");
  out.line(".formatVersion = 3;");
  if (!font.axes.empty()) {
    out.line("axes = (");
    for (const auto& a : font.axes) {
      out.line("{");
      out.linef("name = {};", quote_glyphs_string(a.name));
      out.linef("tag = {};", quote_glyphs_string(a.tag));
      out.line("},");
    }
    out.line(");");
  }
  if (std::any_of(font.axes.begin(), font.axes.end(), [](const Axis& a) { return a.map.size() >= 2; })) {
    out.line("customParameters = (");
    out.line("{");
    out.line("name = \"Axis Mappings\";");
    out.line("value = {");
    for (const auto& a : font.axes) {
      if (a.map.size() < 2) continue;
      out.linef("{} = {{", quote_glyphs_string(a.tag));
      for (const auto& [user, design] : a.map)
        out.linef("{} = {};", format_glyphs_number(user), format_glyphs_number(design));
      out.line("};");
    }
    out.line("};");
    out.line("}");
    out.line(");");
  }
  out.linef("familyName = {};", quote_glyphs_string(font.info.family));
  if (!font.info.copyright.empty()) out.linef("copyright = {};", quote_glyphs_string(font.info.copyright));
  if (!font.info.designer.empty()) out.linef("designer = {};", quote_glyphs_string(font.info.designer));
  if (font.features.find_first_not_of(" \t\n\r\f\v") != std::string::npos) {
    out.line("featurePrefixes = (");
    out.line("{");
    out.linef("code = {};", quote_glyphs_string(font.features));
    out.line("name = Quillora;");
    out.line("}");
    out.line(");");
  }
  out.line("fontMaster = (");
  for (const auto& m : font.masters) {
    out.line("{");
    if (!font.axes.empty()) out.linef("axesValues = ({});", values_text(m.location, font.axes));
    out.linef("id = {};", quote_glyphs_string(m.id));
    out.line("metricValues = (");
    const double values[] = {m.ascender, m.cap_height, m.x_height, 0, m.descender, m.italic_angle};
    for (int i = 0; i < 6; ++i) {
      out.line("{");
      if (i != 3) out.linef("pos = {};", format_glyphs_number(values[i]));
      out.line(i == 5 ? "}" : "},");
    }
    out.line(");");
    out.linef("name = {};", quote_glyphs_string(m.name));
    out.line("},");
  }
  out.line(");");

  const auto first_side = side_membership(font, kFirstSide);
  const auto second_side = side_membership(font, kSecondSide);
  out.line("glyphs = (");
  for (const auto& handle : font.glyphs) {
    const Glyph& g = *handle;
    out.line("{");
    out.linef("glyphname = {};", quote_glyphs_string(g.name));
    if (!g.export_) out.line("export = 0;");
    if (auto it = second_side.find(g.name); it != second_side.end()) out.linef("kernLeft = {};", quote_glyphs_string(it->second));
    if (auto it = first_side.find(g.name); it != first_side.end()) out.linef("kernRight = {};", quote_glyphs_string(it->second));
    out.line("layers = (");
    for (const auto& m : font.masters) {
      auto it = g.layers.find(m.id);
      if (it == g.layers.end()) continue;
      out.line("{");
      out.linef("layerId = {};", quote_glyphs_string(m.id));
      write_layer_body(out, font, m.id, it->second);
      out.line("},");
    }
    for (const auto& entry : g.layers) {
      // Named copies: lambdas cannot capture structured bindings in every compiler.
      const std::string& key = entry.first;
      const Layer& layer = entry.second;
      if (std::any_of(font.masters.begin(), font.masters.end(), [&](const Master& m) { return m.id == key; })) continue;
      auto loc = parse_location_key(key);
      if (!loc) continue;
      out.line("{");
      out.linef("associatedMasterId = {};", quote_glyphs_string(font.masters.empty() ? "" : font.masters[0].id));
      out.line("attr = {");
      out.linef("coordinates = ({});", values_text(*loc, font.axes));
      out.line("};");
      out.linef("layerId = {};", quote_glyphs_string(g.name + "-" + key));
      out.linef("name = {};", quote_glyphs_string(key));
      write_layer_body(out, font, key, layer);
      out.line("},");
    }
    out.line(");");
    if (!g.note.empty()) out.linef("note = {};", quote_glyphs_string(g.note));
    if (!g.unicodes.empty()) out.linef("unicode = {};", g.unicodes.front());
    out.line("},");
  }
  out.line(");");

  if (!font.instances.empty()) {
    out.line("instances = (");
    for (const auto& inst : font.instances) {
      out.line("{");
      out.linef("axesValues = ({});", values_text(inst.location, font.axes));
      out.linef("name = {};", quote_glyphs_string(inst.name));
      out.line("},");
    }
    out.line(");");
  }

  if (std::any_of(font.masters.begin(), font.masters.end(), [](const Master& m) { return !m.kerning.empty(); })) {
    out.line("kerningLTR = {");
    for (const auto& m : font.masters) {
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

  out.line("metrics = (");
  const char* types[] = {"ascender", "\"cap height\"", "\"x-height\"", "baseline", "descender", "\"italic angle\""};
  for (int i = 0; i < 6; ++i) {
    out.line("{");
    out.linef("type = {};", types[i]);
    out.line(i == 5 ? "}" : "},");
  }
  out.line(");");
  out.linef("unitsPerEm = {};", font.info.upm);
  out.linef("versionMajor = {};", font.info.version_major);
  out.linef("versionMinor = {};", font.info.version_minor);
  out.line("}");
  return out.take();
}

Result<void> write_glyphs_file(const Font& font, const std::filesystem::path& path) {
  auto written = write_file_safely(path, glyphs_file_text(font));
  if (!written) return fail(io_error_text(written.error()));
  return {};
}

}  // namespace quillora
