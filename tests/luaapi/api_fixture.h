#pragma once
// A small font for the API tests, runs of scripts on it in either language,
// and the table-driven check of refused calls: each message caught through
// pcall, and the font's project text unchanged afterwards.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/lua/script_run.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/project/project_file.h"

namespace quillora::lua {

// A closed square contour from (x0, y0) to (x1, y1), counter-clockwise.
inline Contour square(double x0, double y0, double x1, double y1) {
  Contour c;
  c.closed = true;
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) c.nodes.push_back(Node{x, y, NodeKind::Line});
  return c;
}

// Masters m01 and m02; A (U+0041 and U+00C0) with a top anchor, V, n with a
// stem, acute with _top, and Aacute made of A and acute (aligned).
inline Font api_font() {
  Font font;
  font.info.family = "Essai";
  font.masters[0].name = "Regular";
  Master bold;
  bold.id = "m02";
  bold.name = "Bold";
  font.masters.push_back(bold);
  auto add = [&font](const std::string& name, std::vector<std::uint32_t> unicodes, Layer layer) {
    Glyph g = new_glyph(name);
    g.unicodes = std::move(unicodes);
    for (const Master& m : font.masters) g.layers[m.id] = layer;
    insert_glyph(font, std::move(g));
  };
  Layer a;
  a.width = 600;
  a.contours = {square(0, 0, 600, 700)};
  a.anchors = {Anchor{"top", 300, 700}};
  add("A", {0x41, 0xC0}, a);
  Layer v;
  v.width = 600;
  v.contours = {square(0, 0, 600, 700)};
  add("V", {0x56}, v);
  Layer n;
  n.width = 500;
  n.contours = {square(50, 0, 130, 500)};
  add("n", {0x6E}, n);
  Layer acute;
  acute.contours = {square(-40, 0, 40, 100)};
  acute.anchors = {Anchor{"_top", 0, 0}};
  add("acute", {0xB4}, acute);
  Layer composite;
  composite.width = 600;
  composite.components = {new_component_at("A", 0, 0), new_component_at("acute", 0, 0)};
  composite.components[1].aligned = true;
  add("Aacute", {0xC1}, composite);
  reindex_glyphs(font);
  return font;
}

inline ScriptOutcome run_on(const Font& font, const std::string& script, const std::string& lang = "en") {
  return run_lua_script(font, script, lang, ScriptLimit{}, ScriptContext{});
}

inline std::string project_text(const Font& font) {
  auto text = project_to_json(font);
  return text ? *text : "(" + text.error() + ")";
}

// The printed output of a script that must succeed.
inline std::string output_of(const Font& font, const std::string& script, const std::string& lang = "en") {
  const ScriptOutcome o = run_on(font, script, lang);
  EXPECT_TRUE(o.ok()) << o.message << "\n" << script;
  return o.output;
}

// A call the API must refuse with exactly that message, in French and in English.
struct Refusal {
  std::string call;  // a Lua expression
  std::string fr;
  std::string en;
};

// Each call is caught through pcall; its message must match and the font
// must come back unchanged to the byte.
inline void expect_refusals(const Font& font, const std::vector<Refusal>& cases) {
  const std::string before = project_text(font);
  for (const char* lang : {"fr", "en"}) {
    for (const Refusal& r : cases) {
      const std::string script =
          "local ok, e = pcall(function() return " + r.call + " end)\nprint(ok)\nprint(e)";
      const ScriptOutcome o = run_on(font, script, lang);
      ASSERT_TRUE(o.ok()) << r.call << ": " << o.message;
      const std::string& want = std::string(lang) == "fr" ? r.fr : r.en;
      EXPECT_EQ(o.output, "false\n" + want + "\n") << lang << ": " << r.call;
      EXPECT_EQ(project_text(*o.font), before) << "changed by the refused " << r.call;
    }
  }
}

}  // namespace quillora::lua
