// A font written as one UFO package per master plus a designspace.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <cmath>
#include <set>
#include <system_error>
#include <unordered_set>

#include "core/features/feature_assembly.h"
#include "core/common/text.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/glyphs/glyphs_to_ufo.h"
#include "core/formats/ufo/ascii_fold.h"
#include "core/formats/ufo/ufo_convert.h"
#include "core/formats/ufo/ufo_kept.h"
#include "compiler/tables/color.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/formats/ufo/designspace_records.h"
#include "core/model/kerning.h"
#include "core/model/location.h"
#include "core/stroke/inking.h"
#include "core/unicode/unicode.h"
#include "platform/files.h"
#include "platform/io_error.h"
#include "platform/thread_pool.h"
#include "ufo/names.h"

namespace quillora {
namespace fs = std::filesystem;
namespace {

// An identifier read from a project file can hold anything; only plain
// characters go into a file name.
std::string file_safe_id(std::string_view id) {
  bool plain = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
  return plain ? std::string(id) : ufo_file_stem(id);
}

// A package file name read from a designspace that may be written again: one
// visible entry of the folder, valid text, ending in ".ufo".
bool plain_package_name(std::string_view name) {
  if (name.size() <= 4 || name.front() == '.' || !name.ends_with(".ufo") || !unicode::is_valid_utf8(name)) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == ':';
  });
}

fs::path comparable(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? fs::absolute(p).lexically_normal() : c;
}

// The open document's files: the package or designspace itself, and the
// packages a designspace names.
std::vector<fs::path> protected_paths(const std::vector<fs::path>& sources) {
  std::vector<fs::path> out;
  for (const auto& s : sources) {
    if (s.empty()) continue;  // an untitled document has no source
    out.push_back(comparable(s));
    if (s.extension() != ".designspace") continue;
    auto doc = ufo::read_designspace(s, Lang::Fr);  // its message is not kept
    if (!doc) continue;
    const fs::path base = s.has_parent_path() ? s.parent_path() : fs::path(".");
    for (const auto& src : doc->sources) out.push_back(comparable(base / src.filename));
  }
  return out;
}

// Whether writing `target` would replace or reach into one of the protected
// paths (the same entry, or one inside the other).
bool touches(const fs::path& target, const std::vector<fs::path>& keep) {
  const fs::path t = comparable(target);
  auto within = [](const fs::path& inner, const fs::path& outer) {
    auto [a, b] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return a == outer.end();
  };
  return std::any_of(keep.begin(), keep.end(), [&](const fs::path& k) { return within(k, t) || within(t, k); });
}

std::string refusal(const fs::path& p, Lang lang) {
  return p.string() + std::string(tr(lang, ": refus de remplacer la source du document ouvert",
                                 ": refusing to replace the source of the open document"));
}

// The font's glyph names, looked up without falling back to scans of the font
// for the names that are missing (members and pairs of deleted glyphs).
struct GlyphNames {
  std::unordered_set<std::string_view> names;
  std::vector<bool> valid;  // per glyph of the font: its name may stand in a UFO
  explicit GlyphNames(const Font& font) {
    valid.reserve(font.glyphs.size());
    for (const auto& g : font.glyphs) {
      names.insert(g->name);
      valid.push_back(ufo::is_valid_ufo_name(g->name));
    }
  }
};

bool has_glyph(const GlyphNames& glyphs, std::string_view name) { return glyphs.names.count(name) > 0; }

// Kerning groups as written: members that name existing glyphs, each glyph in
// at most one group of each side (the first by name), empty groups left out.
ufo::UfoGroups written_groups(const ufo::UfoGroups& groups, const GlyphNames& glyphs) {
  ufo::UfoGroups out;
  std::set<std::string, std::less<>> first_side, second_side;
  for (const auto& [name, members] : groups) {
    if (!ufo::is_valid_ufo_name(name)) continue;
    std::set<std::string, std::less<>>* side = name.rfind(kKern1Prefix, 0) == 0   ? &first_side
                                               : name.rfind(kKern2Prefix, 0) == 0 ? &second_side
                                                                                  : nullptr;
    std::vector<std::string> kept;
    for (const auto& m : members) {
      if (!has_glyph(glyphs, m)) continue;
      if (std::find(kept.begin(), kept.end(), m) != kept.end()) continue;
      if (side && !side->insert(m).second) continue;
      kept.push_back(m);
    }
    if (!kept.empty()) out.emplace(name, std::move(kept));
  }
  return out;
}

bool kerning_side_ok(const GlyphNames& glyphs, const ufo::UfoGroups& groups, std::string_view side) {
  if (side.rfind("public.kern", 0) == 0) return groups.count(side) > 0;
  return has_glyph(glyphs, side);
}

struct MasterUfo {
  ufo::UfoFont ufo;
  std::vector<std::string> layer_keys;  // intermediate layers, in creation order
  std::vector<std::string> ink_fallbacks;  // glyphs whose inking fell back (add_ink_fallback)
};

// Every layer key of the font's glyphs, the first occurrence in glyph order first.
std::vector<std::string> layer_keys_of(const Font& font) {
  std::vector<std::string> keys;
  std::set<std::string, std::less<>> seen;
  for (const auto& handle : font.glyphs)
    for (const auto& [key, layer] : handle->layers)
      if (seen.insert(key).second) keys.push_back(key);
  return keys;
}

// `keys` are the font's layer keys (layer_keys_of).
// `plans`, for a build, holds build_outline_plan of each glyph.
MasterUfo build_master_ufo(const Font& font, const Master& master, bool for_build, const GlyphNames& glyphs,
                           const ufo::UfoGroups& font_groups, const std::vector<std::string>& keys,
                           const std::vector<BuildOutlinePlan>& plans, const std::atomic<bool>* cancel) {
  const auto plan_of = [&plans](size_t gi) { return gi < plans.size() ? &plans[gi] : nullptr; };
  MasterUfo out;
  ufo::UfoFont& u = out.ufo;
  // A master read with groups of its own keeps them while the font's are unchanged.
  const auto own_groups = kept_master_groups(font, master);
  const ufo::UfoGroups master_groups = own_groups ? written_groups(*own_groups, glyphs) : ufo::UfoGroups{};
  const ufo::UfoGroups& groups = own_groups ? master_groups : font_groups;
  u.info = ufo_font_info(font, master);
  if (!for_build) leave_out_absent_fontinfo(u.info, master);
  else leave_unstated_vertical_metrics(u.info, font, master);
  u.layers.push_back({.name = std::string(ufo::kDefaultLayerName)});
  ufo::UfoLayer background{.name = std::string(kBackgroundLayerName)};
  ufo::PlistArray order, skip;
  ufo::PlistDict categories;
  const bool several_masters = font.masters.size() > 1;
  const bool glyphs_source = !for_build && font.kept.find(kGlyphsSection);
  for (size_t gi = 0; gi < font.glyphs.size(); ++gi) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return out;
    const Glyph& g = *font.glyphs[gi];
    if (!glyphs.valid[gi]) continue;
    auto it = g.layers.find(master.id);
    if (it == g.layers.end()) continue;
    // A second glyph of the same name cannot be reached by name: the first wins.
    if (u.layers[0].glyphs.count(g.name)) continue;
    auto& glif = u.layers[0].glyphs.emplace(g.name, ufo_glyph(g, it->second, for_build, several_masters, out.ink_fallbacks, plan_of(gi))).first->second;
    if (glyphs_source) apply_glyphs_glif(glif, g, it->second);
    order.emplace_back(g.name);
    if (!g.export_) skip.emplace_back(g.name);
    if (!g.category.empty()) categories.entries.push_back({g.name, ufo::PlistValue(g.category)});
    if (!for_build && !it->second.background.empty()) {
      ufo::Glif bg;
      bg.name = g.name;
      bg.width = it->second.width;
      bg.contours = ufo_contours(it->second.background, false);
      background.glyphs.emplace(g.name, kept_background_glif(it->second, std::move(bg)));
    } else if (!for_build) {
      // A background glyph of anchors or components alone, as the file had it.
      ufo::Glif bg;
      bg.name = g.name;
      bg.width = it->second.width;
      ufo::Glif kept = kept_background_glif(it->second, bg);
      if (!kept.anchors.empty() || !kept.components.empty() || !kept.lib.empty() || !kept.guidelines.empty())
        background.glyphs.emplace(g.name, std::move(kept));
    }
  }
  auto own_order = for_build ? build_glyph_order(font) : kept_glyph_order(font, master);
  u.lib.set("public.glyphOrder", own_order ? std::move(*own_order) : ufo::PlistValue(std::move(order)));
  if (!skip.empty()) u.lib.set("public.skipExportGlyphs", ufo::PlistValue(std::move(skip)));
  if (!categories.entries.empty()) u.lib.set("public.openTypeCategories", ufo::PlistValue(std::move(categories)));
  u.groups = groups;
  for (const auto& [first, seconds] : master.kerning) {
    if (!kerning_side_ok(glyphs, groups, first)) continue;
    for (const auto& [second, value] : seconds)
      if (std::isfinite(value) && kerning_side_ok(glyphs, groups, second)) u.kerning[first][second] = value;
  }
  if (!font.features.empty()) u.features = font.features;
  if (!background.glyphs.empty()) u.layers.push_back(std::move(background));
  apply_kept_package(u, font, master, for_build, out.ink_fallbacks);

  if (font.axes.empty()) return out;
  // Intermediate layers: every location key, first occurrence in glyph order,
  // that lies nearest to this master.
  for (const auto& key : keys) {
    auto location = parse_location_key(key);
    if (!location || &nearest_master(font, *location) != &master || !ufo::is_valid_ufo_name(key)) continue;
    ufo::UfoLayer layer{.name = key};
    for (size_t gi = 0; gi < font.glyphs.size(); ++gi) {
      const Glyph& g = *font.glyphs[gi];
      auto it = g.layers.find(key);
      if (it == g.layers.end() || !glyphs.valid[gi] || layer.glyphs.count(g.name)) continue;
      auto& glif = layer.glyphs.emplace(g.name, ufo_glyph(g, it->second, for_build, several_masters, out.ink_fallbacks, plan_of(gi))).first->second;
      if (glyphs_source) apply_glyphs_glif(glif, g, it->second);
    }
    u.layers.push_back(std::move(layer));
    out.layer_keys.push_back(key);
  }
  return out;
}

// Inking keeps state of its own on each thread (its cache, whether the
// optimised fit may run), so the masters of a font with a brush anywhere are
// built on the calling thread.
bool any_inked_layer(const Font& font) {
  return std::any_of(font.glyphs.begin(), font.glyphs.end(), [](const GlyphHandle& handle) {
    return std::any_of(handle->layers.begin(), handle->layers.end(),
                       [](const auto& entry) { return entry.second.ink.has_value(); });
  });
}

const Axis* axis_by_tag(const Font& font, std::string_view tag) {
  for (const auto& a : font.axes)
    if (a.tag == tag) return &a;
  return nullptr;
}

ufo::Designspace build_designspace(const Font& font, const std::vector<std::string>& file_names,
                                   const std::vector<std::vector<std::string>>& layer_keys) {
  ufo::Designspace doc;
  doc.format = "4.1";
  for (const auto& a : font.axes) doc.axes.push_back(model_axis_to_designspace(a));
  for (const auto& r : font.rules) {
    ufo::DsRule rule;
    rule.name = r.name;
    // A set with a condition on an axis the font no longer has is left out
    // whole: without that condition it would hold in more places.
    for (const auto& set : rule_condition_sets(r)) {
      ufo::DsConditionSet out;
      for (const RuleCondition& c : set) {
        const Axis* axis = axis_by_tag(font, c.axis);
        if (!axis) {
          out.conditions.clear();
          break;
        }
        // The model keeps rule bounds as user values; designspace conditions are design values.
        out.conditions.push_back({.name = axis->name,
                                  .minimum = float(axis_user_to_design(*axis, c.min)),
                                  .maximum = float(axis_user_to_design(*axis, c.max))});
      }
      if (!out.conditions.empty()) rule.conditionsets.push_back(std::move(out));
    }
    if (rule.conditionsets.empty()) continue;
    for (const auto& [from, to] : r.subs)
      if (ufo::is_valid_ufo_name(from) && ufo::is_valid_ufo_name(to)) rule.subs.push_back({from, to});
    doc.rules.push_back(std::move(rule));
  }
  std::vector<IntermediateLayerFile> layers;
  for (size_t i = 0; i < font.masters.size(); ++i)
    for (const auto& key : layer_keys[i]) layers.push_back({file_names[i], key});
  doc.sources = designspace_sources(font, file_names, layers);
  for (size_t i = 0; i < font.masters.size() && i < doc.sources.size(); ++i)
    apply_kept_source(doc.sources[i], font, font.masters[i]);
  doc.instances = designspace_instances(font);
  add_glyphs_flat_axes(doc, font);
  // The glyphs left out of the build, for the tools that read the designspace
  // before (or instead of) its sources.
  ufo::PlistArray skip;
  for (const auto& handle : font.glyphs)
    if (!handle->export_ && ufo::is_valid_ufo_name(handle->name)) skip.emplace_back(handle->name);
  if (!skip.empty()) doc.lib.set("public.skipExportGlyphs", ufo::PlistValue(std::move(skip)));
  apply_kept_designspace(doc, font);
  return doc;
}

// A Glyphs source's bracket layers as glyphsLib writes them: their alternate
// glyphs in every master, which take the glyph's place in its kerning groups
// and pairs, their components pointing to the alternates of their bases in
// the same range, and the rules that substitute them.
void add_bracket_glyphs(const Font& font, UfoSourceRecords& out, bool for_build) {
  GlyphsBrackets brackets = glyphs_bracket_glyphs(font);
  if (brackets.glyphs.empty() || !out.designspace) return;
  std::set<std::string, std::less<>> names;
  for (const auto& alternate : brackets.glyphs) names.insert(alternate.name);
  // For a build, each alternate's layers of every master are planned as one
  // glyph's are, so that quadratic outlines keep their points.
  std::vector<Glyph> planned(for_build ? brackets.glyphs.size() : 0);
  std::vector<BuildOutlinePlan> plans(planned.size());
  for (std::size_t a = 0; a < planned.size(); ++a) {
    for (std::size_t m = 0; m < font.masters.size(); ++m)
      planned[a].layers.emplace(font.masters[m].id, std::move(brackets.glyphs[a].layers[m].first));
    plans[a] = build_outline_plan(planned[a]);
  }
  for (std::size_t m = 0; m < out.fonts.size() && m < font.masters.size(); ++m) {
    ufo::UfoFont& ufo = out.fonts[m];
    if (ufo.layers.empty()) continue;
    auto& glyphs = ufo.layers.front().glyphs;
    for (std::size_t a = 0; a < brackets.glyphs.size(); ++a) {
      const GlyphsBracketGlyph& alternate = brackets.glyphs[a];
      if (!ufo::is_valid_ufo_name(alternate.name) || glyphs.count(alternate.name)) continue;
      const Glyph& glyph = *font.glyphs[alternate.glyph];
      const std::string& layer_name = alternate.layers[m].second;
      const Layer& layer = for_build ? planned[a].layers.at(font.masters[m].id) : alternate.layers[m].first;
      ufo::Glif glif = ufo_glyph(glyph, layer, for_build, font.masters.size() > 1, out.ink_fallbacks,
                                 for_build ? &plans[a] : nullptr);
      glif.name = alternate.name;
      glif.unicodes.clear();
      glif.lib.set("com.schriftgestaltung.Glyphs._originalLayerName", ufo::PlistValue(layer_name));
      const std::string suffix = alternate.name.substr(glyph.name.size());
      for (auto& c : glif.components)
        if (names.count(c.base + suffix)) c.base += suffix;
      glyphs.emplace(alternate.name, std::move(glif));
      for (auto& [group, members] : ufo.groups)
        if ((group.starts_with("public.kern1.") || group.starts_with("public.kern2.")) &&
            std::find(members.begin(), members.end(), glyph.name) != members.end() &&
            std::find(members.begin(), members.end(), alternate.name) == members.end())
          members.push_back(alternate.name);
      ufo::UfoKerning added;
      for (const auto& [first, seconds] : ufo.kerning)
        for (const auto& [second, value] : seconds) {
          const bool a = first == glyph.name, b = second == glyph.name;
          if (a || b) added[a ? alternate.name : first][b ? alternate.name : second] = value;
        }
      for (auto& [first, seconds] : added)
        for (auto& [second, value] : seconds) ufo.kerning[first][second] = value;
    }
  }
  auto& rules = out.designspace->rules;
  rules.insert(rules.end(), std::make_move_iterator(brackets.rules.begin()), std::make_move_iterator(brackets.rules.end()));
}

}  // namespace

namespace {

// The font's colour glyphs and palettes as the compiler reads them from a
// lib: colours from 0 to 1, layers by glyph name in the font's order. Empty
// without colour glyphs.
ufo::PlistDict color_lib(const Font& font) {
  ufo::PlistDict lib;
  ufo::PlistDict layers;
  for (const GlyphHandle& g : font.glyphs) {
    if (g->color_layers.empty()) continue;
    ufo::PlistArray stack;
    for (const ColorLayer& l : g->color_layers)
      stack.push_back(ufo::PlistArray{ufo::PlistValue(l.glyph), ufo::PlistValue(int64_t{l.color})});
    layers.set(g->name, std::move(stack));
  }
  if (layers.empty()) return lib;
  ufo::PlistArray palettes;
  for (const Palette& p : font.palettes) {
    ufo::PlistArray colours;
    for (const Rgba& c : p)
      colours.push_back(ufo::PlistArray{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0});
    palettes.push_back(std::move(colours));
  }
  lib.set(std::string(compiler::kColorPalettesKey), std::move(palettes));
  lib.set(std::string(compiler::kColorLayersKey), std::move(layers));
  return lib;
}

}  // namespace

Result<UfoSourceRecords> build_ufo_sources(const Font& stored, bool for_build, Lang lang,
                                           const std::atomic<bool>* cancel, bool cubic_outlines) {
  if (stored.masters.empty()) return fail(std::string(tr(lang, "police sans master", "font without a master")));
  // With automatic features on, the sources carry the assembled feature code;
  // the caller's font keeps what it stores.
  std::optional<Font> assembled;
  if (stored.auto_features) {
    assembled = stored;
    assemble_feature_code(*assembled);
  }
  const Font& font = assembled ? *assembled : stored;
  UfoSourceRecords out;
  out.stem = ufo_file_stem(font.info.family);
  const GlyphNames glyphs(font);
  const ufo::UfoGroups groups = written_groups(font.groups, glyphs);
  // Names compared as a case-insensitive file system sees them.
  std::set<std::string> used;
  for (const Master& master : font.masters) {
    // The package keeps the file name it was read from while that is a
    // plain name of the folder and the master keeps its names.
    // A package the designspace named inside a folder of its own keeps its
    // name, written beside the designspace.
    auto kept = kept_source_file(font, master);
    if (kept) kept = kept->substr(kept->find_last_of("/\\") == std::string::npos ? 0 : kept->find_last_of("/\\") + 1);
    if (kept && plain_package_name(*kept) && !used.count(ufo::file_name_clash_key(*kept))) {
      used.insert(ufo::file_name_clash_key(*kept));
      out.file_names.push_back(*kept);
      continue;
    }
    const std::string base = out.stem + "-" + ufo_file_stem(master.name);
    std::string name = base + ".ufo";
    if (used.count(ufo::file_name_clash_key(name))) {
      const std::string with_id = base + "-" + file_safe_id(master.id);
      name = with_id + ".ufo";
      for (int n = 2; used.count(ufo::file_name_clash_key(name)); ++n) name = with_id + "-" + std::to_string(n) + ".ufo";
    }
    used.insert(ufo::file_name_clash_key(name));
    out.file_names.push_back(name);
  }
  // Each master's sources read the font and nothing else: the masters are
  // built at once on helper threads, each into its own place.
  const std::vector<std::string> keys = font.axes.empty() ? std::vector<std::string>{} : layer_keys_of(font);
  // A build's quadratic outlines are decided glyph by glyph over all of a
  // glyph's layers, before the masters are written one by one.
  std::vector<BuildOutlinePlan> plans;
  if (for_build && !cubic_outlines) {
    plans.resize(font.glyphs.size());
    for_each_index(font.glyphs.size(), 64, [&](std::size_t gi) {
      if (cancel && cancel->load(std::memory_order_relaxed)) return;
      if (glyphs.valid[gi]) plans[gi] = build_outline_plan(*font.glyphs[gi]);
    });
  }
  std::vector<MasterUfo> masters(font.masters.size());
  auto build_one = [&](std::size_t i) {
    masters[i] = build_master_ufo(font, font.masters[i], for_build, glyphs, groups, keys, plans, cancel);
  };
  if (any_inked_layer(font)) {
    for (std::size_t i = 0; i < masters.size(); ++i) build_one(i);
  } else {
    for_each_index(masters.size(), 1, build_one);
  }
  std::vector<std::vector<std::string>> layer_keys;
  for (MasterUfo& m : masters) {
    out.fonts.push_back(std::move(m.ufo));
    layer_keys.push_back(std::move(m.layer_keys));
    add_ink_fallbacks(out.ink_fallbacks, m.ink_fallbacks);
  }
  if (font.masters.size() > 1 && !font.axes.empty()) {
    out.designspace = build_designspace(font, out.file_names, layer_keys);
    // The sources of a font read from a Glyphs file in the order the file
    // listed its masters, as glyphsLib lists them.
    if (!for_build) {
      std::vector<ufo::DsSource>& sources = out.designspace->sources;
      const std::vector<std::size_t> order = glyphs_file_master_order(font);
      if (order.size() <= sources.size()) {
        std::vector<ufo::DsSource> ordered;
        for (std::size_t i : order) ordered.push_back(std::move(sources[i]));
        std::move(ordered.begin(), ordered.end(), sources.begin());
      }
    }
    if (auto read_stem = kept_designspace_stem(font)) out.designspace_stem = *read_stem;
  }
  if (out.designspace_stem.empty()) out.designspace_stem = out.stem;
  add_bracket_glyphs(font, out, for_build);
  if (for_build) {
    const ufo::PlistDict color = color_lib(font);
    for (ufo::UfoFont& u : out.fonts) {
      u.lib.erase(compiler::kColorLayersKey);
      u.lib.erase(compiler::kColorPalettesKey);
      for (const ufo::PlistEntry& e : color.entries) u.lib.set(e.key, e.value);
    }
  }
  return out;
}

namespace {

// What one export of sources creates, so that a failed export takes it away
// again: the folders it makes and the packages that were not there before.
// What was there already (a folder, a package it replaced) stays.
class CreatedSources {
 public:
  // The folders of `folder` that do not exist yet, the deepest first.
  explicit CreatedSources(const fs::path& folder) {
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
      folders_.push_back(p);
      if (p == p.parent_path()) break;
    }
  }
  void package_about_to_be_written(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) packages_.push_back(path);
  }
  void keep() {
    packages_.clear();
    folders_.clear();
  }
  ~CreatedSources() {
    std::error_code ec;
    for (const fs::path& p : packages_) fs::remove_all(p, ec);
    // A folder is removed only once empty: nothing the export did not make goes.
    for (const fs::path& p : folders_) fs::remove(p, ec);
  }

 private:
  std::vector<fs::path> packages_, folders_;
};

// The refusal to replace a designspace of the folder that names none of the
// packages about to be written: another font's, such as the other half of an
// upright and italic family exported into the same folder.
std::optional<std::string> other_family_designspace(const fs::path& path, const std::vector<std::string>& ours,
                                                    Lang lang) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto existing = ufo::read_designspace(path, lang);
  if (!existing) return std::nullopt;
  std::vector<std::string> theirs;
  for (const ufo::DsSource& source : existing->sources) {
    if (source.layer) continue;
    if (std::find(ours.begin(), ours.end(), source.filename) != ours.end()) return std::nullopt;
    if (std::find(theirs.begin(), theirs.end(), source.filename) == theirs.end()) theirs.push_back(source.filename);
  }
  if (theirs.empty()) return std::nullopt;
  return fmt::format(fmt::runtime(tr(lang, "{} existe déjà et nomme d’autres sources ({}) : il n’est pas remplacé ; "
                                           "exportez dans un autre dossier",
                                     "{} already exists and names other sources ({}): it is not replaced; "
                                     "export into another folder")),
                     path.string(), fmt::join(theirs, ", "));
}

}  // namespace

Result<fs::path> write_ufo_sources(const Font& font, const fs::path& folder, const UfoSourcesOptions& options) {
  const Lang lang = options.lang;
  auto records = build_ufo_sources(font, options.for_build, lang);
  if (!records) return fail(records.error());
  CreatedSources created(folder);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(fmt::format("{}{} {}", folder.string(), tr(lang, " :", ":"), io_error_text_from_errno(ec.value(), lang)));
  const auto keep = protected_paths(options.document_sources);
  std::vector<fs::path> paths;
  for (const auto& name : records->file_names) paths.push_back(folder / name);
  const fs::path ds_path = folder / (records->designspace_stem + ".designspace");
  auto cannot_write_designspace = [&ds_path, lang](std::string_view why) {
    return fmt::format(fmt::runtime(tr(lang, "impossible d’écrire le fichier designspace {} : {}",
                                               "cannot write the designspace file {}: {}")),
                       ds_path.string(), why);
  };
  // Checked before anything is written, so a refusal leaves the folder as it was.
  for (const auto& p : paths)
    if (touches(p, keep)) return fail(refusal(p, lang));
  if (records->designspace) {
    if (touches(ds_path, keep)) return fail(refusal(ds_path, lang));
    if (auto target = refuse_unwritable_target(ds_path); !target)
      return fail(cannot_write_designspace(io_error_text(target.error(), lang)));
    if (auto other = other_family_designspace(ds_path, records->file_names, lang)) return fail(*other);
  }
  // Every package is written beside its place first, then the files of each
  // are flushed, then each takes its place.
  const bool durable = !options.for_build;
  std::vector<ufo::StagedUfo> staged;
  staged.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    auto s = ufo::stage_ufo(paths[i], records->fonts[i], lang, {.durable = durable});
    if (!s) return fail(s.error());
    staged.push_back(std::move(s).value());
  }
  if (durable)
    for (const auto& package : staged)
      if (auto s = sync_files_below(package.temp_folder()); !s)
        return fail(fmt::format("{}{} {}", package.path().string(), tr(lang, " :", ":"), io_error_text(s.error(), lang)));
  for (size_t i = 0; i < paths.size(); ++i) {
    created.package_about_to_be_written(paths[i]);
    if (auto s = staged[i].commit(lang); !s) return fail(s.error());
  }
  if (!records->designspace) {
    created.keep();
    return paths.front();
  }
  auto written = ufo::write_designspace(ds_path, *records->designspace, lang);
  if (!written) {
    const auto& e = written.error();
    if (e.kind == ufo::DesignspaceError::Kind::Io) return fail(cannot_write_designspace(e.description));
    return fail(fmt::format(fmt::runtime(tr(lang, "impossible d’encoder le designspace {} : {}",
                                                    "cannot encode the designspace {}: {}")),
                            ds_path.string(), e.description));
  }
  created.keep();
  return ds_path;
}

}  // namespace quillora
