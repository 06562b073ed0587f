// The OTF road: compile_with_color, then the CFF conversion of its result.
#include "core/fontbuild/otf_build.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include <fmt/format.h>

#include "core/binary/compiled_glyph.h"
#include "core/binary/name_table.h"
#include "core/binary/sfnt.h"
#include "core/fontbuild/cff_writer.h"
#include "core/formats/ufo/ufo_convert.h"
#include "core/formats/glyphs/glyphs_to_ufo.h"
#include "core/interpolation/instance_font.h"
#include "core/model/align.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "platform/thread_pool.h"
#include "core/stroke/inking.h"

namespace quillora {
namespace {

std::string without_spaces(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

std::pair<std::string, std::string> cff_font_names(ByteView ttf, std::string_view family,
                                                   std::string_view master_name) {
  return {name_table_string(ttf, 6).value_or(without_spaces(family) + "-" + without_spaces(master_name)),
          name_table_string(ttf, 4).value_or(std::string(family) + " " + std::string(master_name))};
}

namespace {

void append_cff_glyph_path(const Font& font, const Glyph& glyph, const Layer& source, std::string_view master_id,
                           int depth, const Affine& t, Path& path, ComponentBudget& budget,
                           std::vector<std::string>& ink_fallbacks) {
  const Layer inked =
      source.ink ? export_inked_layer(glyph, source, font.masters.size() > 1, ink_fallbacks) : Layer{};
  const Layer& layer = source.ink ? inked : source;
  Path own;
  for (const auto& c : layer.contours) {
    if (!built_contour(c)) continue;
    if (off_curve_loop(c)) {
      for (const Contour& raised : raised_off_curve_loop(c)) append_contour_path(raised, own);
      continue;
    }
    append_contour_path(c, own);
  }
  append_path(path, own, t);
  for_each_component_layer(font, layer, master_id, depth, kMaxComponentDepth, budget,
                           [&](const Component& component, const Layer& base) {
                             // The walk found the base glyph under this name, so the lookup holds.
                             append_cff_glyph_path(font, *glyph_by_name(font, component.base), base, master_id,
                                                   depth + 1, compose(t, component.xform), path, budget,
                                                   ink_fallbacks);
                           });
}

}  // namespace

Path cff_glyph_path(const Font& font, const Glyph& glyph, std::string_view master_id, int depth,
                    ComponentBudget* budget, std::vector<std::string>* ink_fallbacks) {
  ComponentBudget own;
  std::vector<std::string> unreported;
  Path path;
  const auto layer = glyph.layers.find(master_id);
  if (layer == glyph.layers.end()) return path;
  append_cff_glyph_path(font, glyph, layer->second, master_id, depth, Affine{}, path, budget ? *budget : own,
                        ink_fallbacks ? *ink_fallbacks : unreported);
  return path;
}

BuildResult compile_otf(const Font& font, const BuildContext& context) {
  if (build_cancel_requested(context)) return fail(build_cancelled_message(context.lang));
  if (auto aligned = font_with_aligned_components(font)) return compile_otf(*aligned, context);
  const auto cancelled = [&context] { return build_cancel_requested(context); };
  const Master& master = font.masters.front();

  // The model's glyphs are drawn before the compiler runs, and their stems,
  // measured on each overlap-free outline (the costly part of the conversion),
  // on helper threads while it runs: the drawings need nothing it makes. Each
  // glyph's inking fallbacks are kept aside and added in the built glyph
  // order, after the compiler's own, as when the drawing followed it.
  struct Drawn {
    Path path;
    GlyphStems stems;
    bool exhausted = false;
    std::vector<std::string> ink_fallbacks;
    std::optional<std::size_t> used_at;  // the built glyph that took the drawing
  };
  std::vector<Drawn> drawn(font.glyphs.size());
  std::unordered_map<const Glyph*, std::size_t> drawn_index;
  std::vector<std::size_t> measured;
  for (std::size_t k = 0; k < font.glyphs.size(); ++k) {
    if (cancelled()) return fail(build_cancelled_message(context.lang));
    const Glyph& g = *font.glyphs[k];
    if (!g.layers.count(master.id)) continue;
    ComponentBudget budget;
    drawn[k].path = cff_glyph_path(font, g, master.id, 0, &budget, &drawn[k].ink_fallbacks);
    drawn[k].exhausted = budget.exhausted;
    drawn_index.emplace(&g, k);
    if (!budget.exhausted) measured.push_back(k);
  }
  // The boolean facility is the calling thread's. The lib2geom module is
  // opened only by a helper whose outline needs a curve's nearest point, which
  // most fonts never do: opening it costs more than their whole compile.
  const geom::BooleanFacility facility = geom::set_thread_boolean_facility(nullptr);
  geom::set_thread_boolean_facility(facility);
  const auto measure = [facility, &cancelled](const Path& path, GlyphStems& stems) {
    if (cancelled()) return;
    const geom::BooleanFacility former = geom::set_thread_boolean_facility(facility);
    stems = glyph_stems(path);
    geom::set_thread_boolean_facility(former);
  };
  BackgroundWork measuring = BackgroundWork::start([&drawn, &measured, &measure] {
    for_each_index(measured.size(), 16, [&](std::size_t m) { measure(drawn[measured[m]].path, drawn[measured[m]].stems); });
  });
  // A failure of the measuring pass is rethrown here, as the pass would.
  const auto measured_stems = [&measuring] {
    if (auto failure = measuring.wait()) throw std::runtime_error(*failure);
  };

  auto built = compile_with_color(font, context);
  if (!built) return built;  // leaving waits for the measuring pass
  // Failing from here on, the build still names the glyphs whose inking fell back.
  const auto failed = [&built](std::string why) {
    return fail_with(BuildError(std::move(why), std::move(built->ink_fallbacks)));
  };
  const auto& order = built->names.glyph_order;
  measured_stems();
  if (cancelled()) return failed(build_cancelled_message(context.lang));

  // Glyphs are matched to the model by their source name, so a glyph the
  // compiler renamed keeps its cubic drawing; only glyphs the compiler added
  // take the compiled quadratic outline.
  std::vector<CffGlyph> glyphs(order.size());
  std::vector<std::uint32_t> compiled_ids;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto production = built->names.production_names.find(order[i]);
    glyphs[i].name = production != built->names.production_names.end() ? production->second : order[i];
    const Glyph* g = glyph_by_name(font, order[i]);
    const auto found = g ? drawn_index.find(g) : drawn_index.end();
    if (found != drawn_index.end()) {
      Drawn& d = drawn[found->second];
      add_ink_fallbacks(built->ink_fallbacks, d.ink_fallbacks);
      if (d.exhausted)
        return failed(fmt::format("glyphe {} : plus de {} composants à dessiner, le contour CFF serait incomplet",
                                order[i], kComponentInstanceBudget));
      // A glyph the order names twice gets its drawing each time.
      if (d.used_at) {
        glyphs[i].path = glyphs[*d.used_at].path;
        glyphs[i].stems = glyphs[*d.used_at].stems;
      } else {
        glyphs[i].path = std::move(d.path);
        glyphs[i].stems = std::move(d.stems);
        d.used_at = i;
      }
    } else {
      compiled_ids.push_back(static_cast<std::uint32_t>(i));
    }
  }
  if (!compiled_ids.empty()) {
    auto paths = compiled_glyph_paths(built->bytes, compiled_ids, {});
    for (std::size_t k = 0; k < compiled_ids.size() && k < paths.size(); ++k) glyphs[compiled_ids[k]].path = std::move(paths[k]);
  }
  for_each_index(compiled_ids.size(), 16, [&](std::size_t k) {
    GlyphStems stems;
    measure(glyphs[compiled_ids[k]].path, stems);
    glyphs[compiled_ids[k]].stems = std::move(stems);
  });
  if (cancelled()) return failed(build_cancelled_message(context.lang));
  const std::string family = font.info.family;
  const auto [ps_name, full_name] = cff_font_names(built->bytes, family, master.name);
  StatedHints stated;
  if (const ufo::FontInfo* info = built->source_info.get()) {
    stated.blue_values = info->postscriptBlueValues;
    stated.other_blues = info->postscriptOtherBlues;
    stated.family_blues = info->postscriptFamilyBlues;
    stated.family_other_blues = info->postscriptFamilyOtherBlues;
    stated.stem_snap_h = info->postscriptStemSnapH;
    stated.stem_snap_v = info->postscriptStemSnapV;
    stated.blue_scale = info->postscriptBlueScale;
    stated.blue_shift = info->postscriptBlueShift;
    stated.blue_fuzz = info->postscriptBlueFuzz;
    stated.force_bold = info->postscriptForceBold;
  }
  const CffHints hints = cff_private_values(font, master.id, glyphs, stated);
  auto otf = cff_from_ttf(built->bytes, glyphs, ps_name, family, full_name, font.info.upm, &hints, context.lang);
  if (!otf) return failed(otf.error());
  if (cancelled()) return failed(build_cancelled_message(context.lang));
  built->bytes = std::move(*otf);
  return built;
}

BuildResult compile_master_otf(const Font& font, std::string_view master_id, const BuildContext& context) {
  return compile_otf(font_for_master(font, master_id), context);
}

BuildResult compile_instance_otf(const Font& font, const Location& location, std::string_view name,
                                       const BuildContext& context) {
  if (build_cancel_requested(context)) return fail(build_cancelled_message(context.lang));
  // A Glyphs source's bracket layers apply at the instance's place.
  const std::optional<Font> bracketed = font_with_bracket_alternates(font);
  auto instance = interpolate_font_at(bracketed ? *bracketed : font, location, name, context.lang);
  if (!instance) return fail(instance.error());
  return compile_otf(*instance, context);
}

BuildResult compile_instance_otf(const Font& font, const Instance& instance, const BuildContext& context) {
  if (build_cancel_requested(context)) return fail(build_cancelled_message(context.lang));
  auto made = instance_font(font, instance, context.lang);
  if (!made) return fail(made.error());
  return compile_otf(*made, context);
}

}  // namespace quillora
