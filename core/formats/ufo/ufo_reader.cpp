// UFO packages and designspace documents read into the font model.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "core/common/text.h"
#include "core/formats/ufo/ufo_convert.h"
#include "core/formats/ufo/ufo_kept.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/align.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"
#include "platform/thread_pool.h"
#include "ufo/designspace.h"

namespace quillora {
namespace fs = std::filesystem;
namespace {

std::string master_id(size_t n) {
  char b[32];
  std::snprintf(b, sizeof b, "m%02zu", n);
  return b;
}

// A rule bound: the condition's design value carried back to user space, else
// the axis's own (user) bound, else its default.
double rule_bound(const ufo::DsAxis& axis, std::optional<float> condition, std::optional<float> axis_bound) {
  if (condition) {
    // Through the map in double precision, so that a bound read and written
    // again is the bound read.
    Axis model = designspace_axis_to_model(axis);
    std::erase_if(model.map, [](const AxisMapPair& p) { return std::isnan(p.first) || std::isnan(p.second); });
    return axis_design_to_user(model, *condition);
  }
  return axis_bound.value_or(axis.default_value);
}

constexpr size_t kMaxDesignspaceSources = 4096;

std::string too_many_sources(size_t n, Lang lang) {
  std::string out(tr(lang, "designspace : trop de sources (", "designspace: too many sources ("));
  out += std::to_string(n);
  out += tr(lang, ", au plus 4096)", ", at most 4096)");
  return out;
}

// The names of a list in a message: the first 20, then how many more.
std::string listed_names(const std::vector<std::string>& names, Lang lang) {
  constexpr size_t kShown = 20;
  std::string out;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) out += (i ? ", " : "") + names[i];
  if (names.size() > kShown) out += counted_format(tr(lang, " et {} {autre|autres}", " and {} more"), lang, names.size() - kShown);
  return out;
}

// Says, for each layer of a package, which glyph files its contents.plist
// leaves out, and what became of them: read under the name each carries, or
// left on the disk (a save over the package keeps them). `source` names the
// package in a designspace ("" for a package opened alone).
void note_unlisted_glyph_files(Font& font, const ufo::UfoFont& ufo, std::string_view source) {
  for (const ufo::UfoLayer& layer : ufo.layers) {
    if (layer.unlisted.empty()) continue;
    auto note = [&](Lang lang) {
      std::vector<std::string> read, left;
      for (const auto& f : layer.unlisted) {
        using Fate = ufo::UnlistedGlyphFile::Fate;
        switch (f.fate) {
          case Fate::Read: read.push_back(f.file + " (" + f.glyph + ")"); break;
          case Fate::Unreadable: left.push_back(f.file + tr(lang, " (illisible)", " (unreadable)")); break;
          case Fate::NameTaken:
            left.push_back(f.file + ufo::said(lang, {" (le glyphe « {} » existe déjà)", " (the glyph \"{}\" exists already)"}, f.glyph));
            break;
          case Fate::NoName: left.push_back(f.file + tr(lang, " (sans nom de glyphe valable)", " (no valid glyph name)")); break;
        }
      }
      std::string head = source.empty() ? std::string() : std::string(source) + tr(lang, " : ", ": ");
      head += ufo::said(lang, {"calque « {} »", "layer \"{}\""}, layer.name);
      std::string out;
      if (!read.empty())
        out += head + counted_format(tr(lang,
                                        " : contents.plist ne liste pas {} {fichier|fichiers} de glyphe, {lu aussi sous le "
                                        "nom qu’il porte|lus aussi, chacun sous le nom qu’il porte} : ",
                                        ": contents.plist does not list {} glyph {file|files}, read too under the name "
                                        "each carries: "),
                                     lang, read.size()) +
               listed_names(read, lang);
      if (!left.empty())
        out += (out.empty() ? head : std::string("\n") + head) +
               counted_format(tr(lang,
                                 " : contents.plist ne liste pas {} {fichier|fichiers} de glyphe, {laissé|laissés} de "
                                 "côté et {gardé|gardés} dans le paquet : ",
                                 ": contents.plist does not list {} glyph {file|files}, left unread and kept in the "
                                 "package: "),
                              lang, left.size()) +
               listed_names(left, lang);
      return out;
    };
    font.opening_repairs.emplace_back(note(Lang::Fr), note(Lang::En));
  }
}

}  // namespace

Result<Font> read_single_ufo(const fs::path& path, Lang lang, bool package_files) {
  auto ufo = ufo::read_ufo(path, lang);
  if (!ufo) return fail(ufo.error());
  if (auto upm = check_units_per_em(ufo->info, lang); !upm) return fail(upm.error());
  Font font = new_font();
  font.masters = {master_from_ufo(*ufo, "m01")};
  keep_ufo_master(font.masters.front(), *ufo, {std::string(kBackgroundLayerName)}, package_files);
  info_from_fontinfo(font, *ufo);
  keep_ufo_source(font.masters.front(), *ufo, nullptr, font.info.family);
  read_ufo_glyphs(font, *ufo, "m01");
  note_unlisted_glyph_files(font, *ufo, "");
  fill_master_layers(font);
  settle_ufo_basis(font);
  keep_settled_alignments(font);
  settle_ufo_components(font);
  return font;
}

Result<Font> read_ufo_or_designspace(const fs::path& path, Lang lang, bool package_files) {
  auto doc = ufo::read_designspace(path, lang);
  if (!doc) {
    const auto& e = doc.error();
    return fail(std::string(e.kind == ufo::DesignspaceError::Kind::Io
                                ? tr(lang, "impossible de lire le fichier designspace : ", "failed to read designspace file: ")
                                : tr(lang, "impossible de décoder le designspace : ", "failed to deserialize designspace: ")) +
                (e.kind == ufo::DesignspaceError::Kind::Parse ? path.filename().string() + tr(lang, " : ", ": ") : std::string()) +
                e.description);
  }
  // Every master holds a layer of every glyph: a document naming thousands of
  // sources would make the font grow without bound.
  if (doc->sources.size() > kMaxDesignspaceSources)
    return fail(too_many_sources(doc->sources.size(), lang));
  const fs::path base = path.has_parent_path() ? path.parent_path() : fs::path(".");
  Font font = new_font();
  font.masters.clear();
  font.axes = axes_from_designspace(doc->axes);

  // Each source package is read once, keyed by its file name as written. The
  // packages share nothing, so they are read at once on helper threads; they
  // are then taken, and a failure reported, in the document's order.
  std::vector<std::string> names;
  std::map<std::string, std::size_t, std::less<>> slot_of;
  for (const auto& source : doc->sources)
    if (slot_of.emplace(source.filename, names.size()).second) names.push_back(source.filename);
  std::vector<std::optional<Result<ufo::UfoFont>>> packages(names.size());
  for_each_index(names.size(), 1, [&](std::size_t i) { packages[i].emplace(ufo::read_ufo(base / names[i], lang)); });
  auto load = [&](const ufo::DsSource& source) -> Result<const ufo::UfoFont*> {
    const Result<ufo::UfoFont>& u = *packages[slot_of.find(source.filename)->second];
    if (!u) return fail(source.filename + " : " + u.error());
    return &*u;
  };

  // The layers of each package that the font reads: the default one, the
  // background and the intermediate layers the document names; the others
  // are kept with the master.
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> used_layers;
  for (const auto& source : doc->sources) {
    auto& used = used_layers[source.filename];
    used.insert(std::string(kBackgroundLayerName));
    if (source.layer) used.insert(*source.layer);
  }
  for (size_t i = 0; i < doc->sources.size(); ++i) {
    const ufo::DsSource& source = doc->sources[i];
    if (source.layer) continue;
    auto loaded = load(source);
    if (!loaded) return fail(loaded.error());
    const ufo::UfoFont& u = **loaded;
    Master m = master_from_ufo(u, master_id(i + 1));
    keep_ufo_master(m, u, used_layers[source.filename], package_files);
    if (source.stylename) m.name = *source.stylename;
    m.location = location_from_designspace(doc->axes, source.location);
    if (font.masters.empty()) {
      if (auto upm = check_units_per_em(u.info, lang); !upm) return fail(source.filename + " : " + upm.error());
      info_from_fontinfo(font, u);
    }
    keep_ufo_source(m, u, &source, font.info.family);
    font.masters.push_back(std::move(m));
    read_ufo_glyphs(font, u, font.masters.back().id);
  }
  if (font.masters.empty()) return fail(std::string(tr(lang, "designspace sans source", "designspace without a source")));
  for (size_t i = 0; i < names.size(); ++i)
    if (*packages[i]) note_unlisted_glyph_files(font, **packages[i], names[i]);

  for (const auto& source : doc->sources) {
    if (!source.layer) continue;
    auto loaded = load(source);
    if (!loaded) return fail(loaded.error());
    const ufo::UfoLayer* layer = ufo::find_layer(**loaded, *source.layer);
    if (!layer) continue;
    const std::string key = format_location_key(location_from_designspace(doc->axes, source.location));
    for (const auto& [name, glif] : layer->glyphs)
      if (auto index = glyph_index(font, name)) {
        Layer l = layer_from_glif(glif);
        keep_ufo_glif(l, glif, nullptr, *font.glyphs[*index]);
        edit_glyph(font, *index).layers[key] = std::move(l);
      }
  }
  // Each master's own groups, once the font's are those of the first.
  for (size_t i = 0, m = 0; i < doc->sources.size(); ++i) {
    if (doc->sources[i].layer) continue;
    if (auto loaded = load(doc->sources[i])) keep_ufo_master_groups(font.masters[m], (*loaded)->groups, font);
    ++m;
  }

  for (const auto& r : doc->rules) {
    // Every condition of a set holds at once; the sets are alternatives. A
    // set naming an axis the document lacks can never hold and is left out;
    // an empty set holds everywhere, as the whole first axis does.
    std::vector<std::vector<RuleCondition>> sets;
    for (const auto& set : r.conditionsets) {
      std::vector<RuleCondition> conditions;
      bool known = true;
      for (const auto& c : set.conditions) {
        auto axis = std::find_if(doc->axes.begin(), doc->axes.end(), [&](const ufo::DsAxis& a) { return a.name == c.name; });
        if (axis == doc->axes.end()) {
          known = false;
          break;
        }
        // Conditions are design values; the model keeps rules in user space.
        conditions.push_back({axis->tag, rule_bound(*axis, c.minimum, axis->minimum),
                              rule_bound(*axis, c.maximum, axis->maximum)});
      }
      if (!known) continue;
      if (conditions.empty() && !doc->axes.empty()) {
        const ufo::DsAxis& first = doc->axes.front();
        conditions.push_back({first.tag, rule_bound(first, std::nullopt, first.minimum),
                              rule_bound(first, std::nullopt, first.maximum)});
      }
      if (!conditions.empty()) sets.push_back(std::move(conditions));
    }
    if (sets.empty()) continue;
    Rule rule;
    rule.name = r.name.value_or("");
    set_rule_condition_sets(rule, std::move(sets));
    for (const auto& s : r.subs) rule.subs.emplace_back(s.name, s.with);
    font.rules.push_back(std::move(rule));
  }
  for (const auto& inst : doc->instances) {
    font.instances.push_back(designspace_instance_to_model(inst, doc->axes));
    keep_designspace_instance(font.instances.back(), inst, font.info.family);
  }
  // The glyphs a designspace alone leaves out of the build.
  for (const auto& name : ufo::lib_string_list(doc->lib, "public.skipExportGlyphs").value_or(std::vector<std::string>{}))
    if (auto index = glyph_index(font, name); index && font.glyphs[*index]->export_) edit_glyph(font, *index).export_ = false;
  keep_designspace(font, *doc, path.stem().string());
  drop_computed_instance_values(font);
  settle_ufo_layers(font);
  fill_master_layers(font);
  for (size_t i = 0, m = 0; i < doc->sources.size(); ++i) {
    if (doc->sources[i].layer) continue;
    if (auto loaded = load(doc->sources[i])) keep_ufo_glyph_order(font.masters[m], **loaded, font);
    ++m;
  }
  settle_ufo_basis(font);
  keep_settled_alignments(font);
  settle_ufo_components(font);
  return font;
}

Result<std::string> add_master_from_ufo(Font& font, const fs::path& path, Lang lang) {
  auto ufo = ufo::read_ufo(path, lang);
  if (!ufo) return fail(ufo.error());
  if (font.masters.empty()) font.masters.push_back(default_master());
  const std::string first_id = font.masters.front().id;
  const Location first_location = font.masters.front().location;
  const std::string id = create_master(font, "", first_id);
  Master m = master_from_ufo(*ufo, id);
  m.location = first_location;
  for (auto& master : font.masters)
    if (master.id == id) master = m;
  for (size_t i = 0; i < font.glyphs.size(); ++i)
    if (font.glyphs[i]->layers.count(id)) edit_glyph(font, i).layers.erase(id);
  read_ufo_glyphs(font, *ufo, id);
  fill_master_layers(font);
  return id;
}

}  // namespace quillora
