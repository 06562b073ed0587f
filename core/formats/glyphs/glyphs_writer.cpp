#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "formats/glyphs/glyphs_file.h"
#include "formats/glyphs/glyphs_source.h"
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

void write_feature_code(Out& out, const std::string& code) {
  if (blank(code)) return;
  const FeatureBlocks blocks = feature_blocks(code);
  auto write = [&out](const char* key, const char* name_key, const std::vector<FeatureBlocks::Block>& list) {
    if (list.empty()) return;
    out.linef("{} = (", key);
    for (size_t i = 0; i < list.size(); ++i) {
      out.line("{");
      out.linef("code = {};", quote_glyphs_string(list[i].code));
      out.linef("{} = {};", name_key, quote_glyphs_string(list[i].name));
      out.line(i + 1 == list.size() ? "}" : "},");
    }
    out.line(");");
  };
  write("classes", "name", blocks.classes);
  write("featurePrefixes", "name", blocks.prefixes);
  write("features", "tag", blocks.features);
}

// The font's names as Glyphs 3 properties: localised entries under their
// plural keys, addresses and the vendor identifier as one value.
void write_properties(Out& out, const Info& info) {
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
  std::vector<const Property*> present;
  for (const auto& p : all)
    if (!p.value.empty()) present.push_back(&p);
  if (present.empty()) return;
  out.line("properties = (");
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
  for (const auto& axis : axes) out.push_back(format_glyphs_number(axis_user_to_design(axis, user_value(location, axis))));
  return out;
}

namespace {

// The id of the default master (the one at every axis's default) when a
// reader of the file would otherwise build the variable font around another
// master: Glyphs takes the first one, glyphsLib and our reader the one its
// name marks as regular (regular_master_index). Nothing when they agree.
std::optional<std::string> origin_to_name(const Font& font) {
  if (font.axes.empty() || font.masters.size() < 2) return std::nullopt;
  auto at_default = [&](const Master& m) {
    return std::all_of(font.axes.begin(), font.axes.end(),
                       [&](const Axis& a) { return user_value(m.location, a) == a.default_; });
  };
  auto found = std::find_if(font.masters.begin(), font.masters.end(), at_default);
  if (found == font.masters.end()) return std::nullopt;
  const std::size_t index = static_cast<std::size_t>(found - font.masters.begin());
  std::vector<std::string> names;
  for (const auto& m : font.masters) names.push_back(m.name);
  if (index == 0 && glyphs::regular_master_index(names) == 0) return std::nullopt;
  return found->id;
}

}  // namespace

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
  const bool mapped = std::any_of(font.axes.begin(), font.axes.end(), [](const Axis& a) { return a.map.size() >= 2; });
  const std::optional<std::string> origin = origin_to_name(font);
  if (mapped || origin || font.info.fs_type) out.line("customParameters = (");
  if (mapped) {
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
    out.line(origin || font.info.fs_type ? "}," : "}");
  }
  if (origin) {
    out.line("{");
    out.line("name = \"Variable Font Origin\";");
    out.linef("value = {};", quote_glyphs_string(*origin));
    out.line(font.info.fs_type ? "}," : "}");
  }
  if (font.info.fs_type) {
    // The embedding bits set, as bit numbers; none set is installable.
    std::vector<std::string> bits;
    for (int b = 0; b < 16; ++b)
      if (*font.info.fs_type & (1u << b)) bits.push_back(std::to_string(b));
    out.line("{");
    out.line("name = fsType;");
    out.linef("value = ({});", fmt::join(bits, ","));
    out.line("}");
  }
  if (mapped || origin || font.info.fs_type) out.line(");");
  out.linef("familyName = {};", quote_glyphs_string(font.info.family));
  write_feature_code(out, font.features);
  out.line("fontMaster = (");
  for (const auto& m : font.masters) {
    out.line("{");
    if (!font.axes.empty()) out.linef("axesValues = ({});", values_text(m.location, font.axes));
    if (!font.axes.empty() || m.line_gap != 0) out.line("customParameters = (");
    if (!font.axes.empty()) {
      // The master's user values. Without them glyphsLib takes the user
      // scale from the instances' weight and width classes, which the file
      // does not carry, and builds the variable font on a wrong axis map.
      out.line("{");
      out.line("name = \"Axis Location\";");
      out.line("value = (");
      for (std::size_t i = 0; i < font.axes.size(); ++i) {
        const Axis& a = font.axes[i];
        out.line("{");
        out.linef("Axis = {};", quote_glyphs_string(a.name));
        out.linef("Location = {};", format_glyphs_number(user_value(m.location, a)));
        out.line(i + 1 < font.axes.size() ? "}," : "}");
      }
      out.line(");");
      out.line(m.line_gap != 0 ? "}," : "}");
    }
    if (m.line_gap != 0) {
      // The line gap goes to both tables that carry one.
      for (const char* name : {"typoLineGap", "hheaLineGap"}) {
        out.line("{");
        out.linef("name = {};", name);
        out.linef("value = {};", format_glyphs_number(m.line_gap));
        out.line(name[0] == 't' ? "}," : "}");
      }
    }
    if (!font.axes.empty() || m.line_gap != 0) out.line(");");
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
    write_category(out, g);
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
    if (g.unicodes.size() == 1) out.linef("unicode = {};", g.unicodes.front());
    if (g.unicodes.size() > 1) out.linef("unicode = ({});", fmt::join(g.unicodes, ","));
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

  write_properties(out, font.info);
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
