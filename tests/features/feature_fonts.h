#pragma once
// Fonts made of named glyphs (no outlines) for the feature-code tests.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "build/build_fixtures.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora::test {

struct NamedGlyph {
  std::string name;
  std::optional<std::uint32_t> code_point = std::nullopt;
};

inline Font named_font(const std::vector<NamedGlyph>& glyphs) {
  Font f = new_font();
  for (const auto& g : glyphs) f.glyphs.push_back(new_glyph(g.name, g.code_point));
  reindex_glyphs(f);
  return f;
}

// Glyphs by name: "eacute@E9" carries U+00E9, a single ASCII letter its own
// code point, any other name none.
inline Font letters_font(const std::vector<std::string>& names) {
  std::vector<NamedGlyph> glyphs;
  for (const auto& n : names) {
    std::optional<std::uint32_t> cp;
    std::string name = n;
    if (const auto at = n.rfind('@'); at != std::string::npos && at > 0) {
      name = n.substr(0, at);
      cp = static_cast<std::uint32_t>(std::stoul(n.substr(at + 1), nullptr, 16));
    } else if (n.size() == 1 && ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= 'A' && n[0] <= 'Z'))) {
      cp = static_cast<unsigned char>(n[0]);
    }
    glyphs.push_back({name, cp});
  }
  return named_font(glyphs);
}

inline std::string lines(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\n" : "") + parts[i];
  return out;
}

// Rectangles named as given, after a .notdef, with automatic features on.
inline Font named_rect_font(const std::vector<std::pair<std::string, std::optional<std::uint32_t>>>& glyphs) {
  Font f = new_font();
  f.glyphs.push_back(rect_glyph(f, ".notdef", std::nullopt));
  for (const auto& [name, cp] : glyphs) f.glyphs.push_back(rect_glyph(f, name, cp));
  reindex_glyphs(f);
  f.auto_features = true;
  return f;
}

// Suffix glyphs of every family and two collision fixes; with `two_masters`
// a second master on a weight axis (400 to 900, default 400), its glyphs a
// little wider.
inline Font every_family_font(bool two_masters) {
  std::vector<std::pair<std::string, std::optional<std::uint32_t>>> glyphs = {
      {"a", 'a'}, {"b", 'b'}, {"e", 'e'}, {"f", 'f'}, {"i", 'i'}, {"o", 'o'}, {"r", 'r'}, {"A", 'A'},
      {"acutecomb", 0x301}, {"eacute", 0xE9}, {"slash", '/'}, {"fraction", 0x2044}, {"ordfeminine", 0xAA},
      {"f_f_i", {}}, {"f_i", {}}, {"a.sc", {}}, {"A.sc", {}}, {"i.loclTRK", {}}, {"a.sups", {}}, {"a.alt1", {}},
      {"a.alt2", {}}, {"a.ss01", {}}, {"a.init", {}}, {"a.fina", {}}, {"b.medi", {}}, {"b.isol", {}}, {"r.short", {}},
      {"f_r", {}}};
  const char* figures[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  for (int i = 0; i < 10; ++i) {
    glyphs.push_back({figures[i], 0x30 + i});
    for (const char* s : {"numr", "dnom", "osf", "tf"}) glyphs.push_back({std::string(figures[i]) + "." + s, {}});
  }
  Font f = named_rect_font(glyphs);
  f.fixes = {{"f", "r", FixKind::Ligature}, {"r", "a", FixKind::Alternate}};
  if (two_masters) {
    f.info.family = "Familles";
    f.axes.push_back(new_axis("wght", "Weight", 400, 400, 900));
    f.masters.front().location["wght"] = 400;
    Master bold = f.masters.front();
    bold.id = "m02";
    bold.name = "Black";
    bold.location["wght"] = 900;
    f.masters.push_back(bold);
    for (std::size_t i = 0; i < f.glyphs.size(); ++i) {
      Layer layer = f.glyphs[i]->layers.at("m01");
      layer.width += 100;
      for (auto& node : layer.contours.front().nodes)
        if (node.x > 100) node.x += 100;
      edit_glyph(f, i).layers["m02"] = layer;
    }
    f.instances = {{"Regular", {{"wght", 400}}}, {"Black", {{"wght", 900}}}};
  }
  return f;
}

// The liga feature of a collisions block whose every ligature holds an i:
// from the empty line before it through its closing line.
inline std::vector<std::string> liga_with_i_only(const std::vector<std::string>& rules) {
  std::vector<std::string> out{"", "feature liga {", "    lookup liga_collisions {"};
  for (const auto& rule : rules) out.push_back("        " + rule);
  out.push_back("    } liga_collisions;");
  out.push_back("    # i et ı sont deux lettres dans ces langues : pas de ligature avec i");
  out.push_back("    script latn;");
  for (const char* language : {"TRK", "AZE", "CRT", "KAZ", "TAT"})
    out.push_back(std::string("    language ") + language + " exclude_dflt;");
  out.push_back("} liga;");
  return out;
}

}  // namespace quillora::test
