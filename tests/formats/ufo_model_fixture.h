/*
 * Builds a single font in memory in code, so a test can write it out and compare the result with
 * values it knows beforehand. Small outline helpers draw the contours with the same node count at
 * each weight and only move coordinates, and two_master_font() puts them into glyphs once its
 * masters are in place. Layers are keyed by master id, and the code counts on new_font() giving a
 * first master with id "m01". Two readers then turn written files back into bytes for exact
 * comparison.
 */
#pragma once
// A two-master font with axes, rules, instances, kerning, groups, anchors,
// components, metric keys, a background and an intermediate layer, for the
// UFO mapping tests.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "ufo/ufo.h"

namespace quillora::ufo_model_test {

inline Contour box(double x0, double y0, double x1, double y1) {
  Contour c;
  c.closed = true;
  c.nodes = {{.x = x0, .y = y0}, {.x = x1, .y = y0}, {.x = x1, .y = y1}, {.x = x0, .y = y1}};
  return c;
}

// A closed contour with two cubic segments; `s` scales it so masters differ.
inline Contour bowl(double s) {
  // Only the two handles move with `s`: their x is 300 at s = 1, 340 at 1.2 and 380 at 1.4. Node
  // count and kinds stay equal, which interpolation between masters needs.
  Contour c;
  c.closed = true;
  c.nodes = {{.x = 100, .y = 0, .kind = NodeKind::Line},
             {.x = 100 + 200 * s, .y = 0, .kind = NodeKind::Off},
             {.x = 100 + 200 * s, .y = 500, .kind = NodeKind::Off},
             {.x = 100, .y = 500, .kind = NodeKind::Curve, .smooth = true}};
  return c;
}

inline Font two_master_font() {
  Font f = new_font();
  f.info.family = "Sans titre";
  f.info.designer = "Zoé";
  f.info.vendor_id = "AB";
  f.features = "languagesystem DFLT dflt;\n\nfeature ss01 {\n    sub O by O.alt;\n} ss01;\n";
  f.axes = {new_axis("wght", "Weight", 300, 300, 700)};
  // Pairs of user and design values, with a bend at 500. The layer at 450 therefore lies at 30 +
  // (150 / 200) * 50 = 67.5 in design units.
  f.axes[0].map = {{300, 30}, {500, 80}, {700, 120}};
  f.masters[0].name = "Light";
  f.masters[0].location["wght"] = 300;
  Master bold;
  bold.id = "m02";
  bold.name = "Bold";
  bold.location["wght"] = 700;
  f.masters.push_back(bold);
  f.masters[0].kerning["public.kern1.O"]["A"] = -30;
  f.masters[0].kerning["A"]["V"] = -50;
  f.masters[1].kerning["public.kern1.O"]["A"] = -45;
  f.masters[1].kerning["A"]["V"] = -70;
  f.groups["public.kern1.O"] = {"O", "D"};
  f.groups["public.kern2.V"] = {"V"};
  f.instances = {{.name = "Light", .location = {{"wght", 300}}},
                 {.name = "Medium", .location = {{"wght", 500}}},
                 {.name = "Bold", .location = {{"wght", 700}}}};
  f.rules = {{.name = "heavy_dollar", .axis = "wght", .min = 500, .max = 700, .subs = {{"O", "O.alt"}}}};

  // Gives the new glyph a layer for each master present at the call, so both masters must be in
  // the font before the first add().
  auto add = [&](std::string name, std::optional<uint32_t> cp, double w) -> Glyph& {
    Glyph g = new_glyph(std::move(name), cp);
    for (const auto& m : f.masters) g.layers[m.id].width = w;
    f.glyphs.emplace_back(std::move(g));
    reindex_glyphs(f);
    return edit_glyph(f, f.glyphs.size() - 1);
  };
  {
    Glyph& g = add("A", 0x41, 600);
    for (auto& [id, l] : g.layers) {
      double s = id == "m01" ? 1 : 1.5;
      l.contours = {box(0, 0, 100 * s, 700), box(200, 0, 300 + 50 * s, 700)};
      l.anchors = {{.name = "top", .x = 300, .y = 700}, {.name = "ogonek", .x = 500, .y = 0}};
      l.lsb_key = "=H";
    }
  }
  {
    Glyph& g = add("O", 0x4F, 650);
    for (auto& [id, l] : g.layers) {
      l.contours = {bowl(id == "m01" ? 1 : 1.4)};
      l.rsb_key = "=O";
      l.background = {box(0, 0, 50, 50)};
    }
    // Added after the loop over the master layers, so this layer gets neither the background nor
    // the metric key.
    g.layers["{wght=450}"].width = 640;
    g.layers["{wght=450}"].contours = {bowl(1.2)};
  }
  add("O.alt", std::nullopt, 650).layers["m01"].contours = {box(10, 10, 600, 600)};
  // The glyph just added is the last one, so size() - 1 finds it again.
  edit_glyph(f, f.glyphs.size() - 1).layers["m02"].contours = {box(10, 10, 620, 600)};
  add("D", 0x44, 640).layers["m01"].contours = {box(0, 0, 500, 700)};
  edit_glyph(f, f.glyphs.size() - 1).layers["m02"].contours = {box(0, 0, 560, 700)};
  add("V", 0x56, 600).layers["m01"].contours = {box(0, 0, 500, 700)};
  edit_glyph(f, f.glyphs.size() - 1).layers["m02"].contours = {box(0, 0, 560, 700)};
  {
    Glyph& g = add("acutecomb", 0x301, 0);
    for (auto& [id, l] : g.layers) {
      l.contours = {box(-50, 720, 50, 820)};
      l.anchors = {{.name = "_top", .x = 0, .y = 700}};
    }
    g.export_ = false;
  }
  {
    Glyph& g = add("Aacute", 0xC1, 600);
    for (auto& [id, l] : g.layers) {
      // The accent is not aligned, so it carries its own offset: "top" of A at (300, 700) minus
      // "_top" at (0, 700) gives (300, 0).
      l.components = {{.base = "A", .aligned = true},
                      {.base = "acutecomb", .xform = {1, 0, 0, 1, 300, 0}, .aligned = false}};
      l.width_key = "A";
    }
  }
  return f;
}

// Binary mode keeps line endings as they are. A file that can't be opened gives an empty string,
// not an error.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below `root` with its bytes, by relative path.
// The files below `root` once the packages earlier saves replaced are gone
// (they are removed on a thread of their own after each save).
inline std::map<std::string, std::string> file_tree(const std::filesystem::path& root) {
  ufo::wait_for_replaced_packages();
  std::map<std::string, std::string> out;
  // Relative keys let trees under different roots compare equal. Empty folders leave no entry.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[std::filesystem::relative(e.path(), root).string()] = slurp(e.path());
  return out;
}

}  // namespace quillora::ufo_model_test
