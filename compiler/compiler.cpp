#include "compiler/compiler.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "compiler/cancel.h"
#include "compiler/fea/parser.h"
#include "compiler/fea/validator.h"
#include "compiler/layout/layout_build.h"
#include "compiler/memory_input.h"
#include "compiler/tables/color.h"
#include "compiler/ttf/build_static.h"
#include "compiler/ttf/byte_writer.h"
#include "compiler/ufo_input.h"
#include "compiler/variable/build_variable.h"
#include "compiler/variable/layout_values.h"
#include "compiler/wording.h"
#include "platform/thread_pool.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

namespace quillora::compiler {
namespace fs = std::filesystem;

struct CompilerInput::State {
  ufo::UfoFont master;  // the one master of a static build
  fs::path include_root;  // the folder that holds the master's .ufo
  // The family's folders, below which every included file must lie: the
  // folder of the designspace and that of the sources (empty: include_root).
  std::vector<fs::path> include_fences;
  // A variable font: the designspace and its sources by file name.
  std::optional<ufo::Designspace> designspace;
  std::map<std::string, ufo::UfoFont> fonts;
  // The family's settings (a designspace's lib, also that of a designspace
  // with a single source).
  FamilySettings family;
};

CompilerInput::CompilerInput(std::unique_ptr<State> state) : state_(std::move(state)) {}
CompilerInput::~CompilerInput() = default;
CompilerInput::CompilerInput(CompilerInput&&) noexcept = default;
CompilerInput& CompilerInput::operator=(CompilerInput&&) noexcept = default;

std::string CompileError::display(Lang lang) const {
  switch (kind) {
    case Kind::FeatureCode:
      if (feature.line == 0) return said(lang, {"code de features : {}", "feature code: {}"}, message);
      return said(lang, {"code de features, {}", "feature code, {}"}, fea::located_text(feature, lang));
    case Kind::Source: return message;
    case Kind::Internal: return said(lang, {"erreur interne : {}", "panicked: {}"}, message);
    case Kind::Cancelled: return said(lang, {"compilation annulée", "cancelled"});
  }
  return message;
}

CompileOptions CompileOptions::from_word(uint32_t word) {
  CompileOptions o;
  o.prefer_simple_glyphs = word & 4;
  o.flatten_components = word & 8;
  o.decompose_transformed = word & 16;
  o.keep_direction = word & 64;
  o.production_names = word & 128;
  o.decompose_components = word & 256;
  return o;
}

namespace {

Failure<CompileError> source_error(std::string message) {
  return fail_with(CompileError{CompileError::Kind::Source, std::move(message)});
}

double design_default(const ufo::DsAxis& axis) {
  const double user = axis.default_value;
  if (axis.map.size() < 2) return user;
  // Piecewise linear through the map, clamped at its ends.
  std::vector<std::pair<double, double>> m;
  for (const auto& p : axis.map) m.emplace_back(p.input, p.output);
  std::sort(m.begin(), m.end());
  if (user <= m.front().first) return m.front().second;
  if (user >= m.back().first) return m.back().second;
  for (size_t i = 1; i < m.size(); ++i)
    if (user <= m[i].first) {
      const double t = (user - m[i - 1].first) / (m[i].first - m[i - 1].first);
      return m[i - 1].second + t * (m[i].second - m[i - 1].second);
    }
  return user;
}

// The layout tables of the master: its feature code, then kern, mark and mkmk
// made from its kerning and anchors unless the feature code defines them.
// The feature code is the file "features.fea" of the package; what it includes
// is named relative to the folder that holds the package, as other compilers
// of UFO sources do, and must lie in the family's folders once links are
// resolved: a layout with the features beside the sources' folder builds, a
// path leading elsewhere is refused.
fea::SourceResolver ufo_feature_resolver(std::string text, const fs::path& include_root,
                                         const std::vector<fs::path>& fences, std::string refusal, Lang lang) {
  fea::SourceResolver main = fea::single_text_resolver("features.fea", std::move(text));
  std::vector<std::string> fence_names;
  for (const auto& f : fences) fence_names.push_back(f.string());
  fea::SourceResolver folder =
      include_root.empty() ? fea::SourceResolver() : fea::folder_resolver(include_root.string(), lang, fence_names);
  if (refusal.empty())
    refusal = said(lang, {"les sources ne sont dans aucun dossier d'où inclure", "the sources lie in no folder to include from"});
  return [main, folder, refusal](const std::string& wanted, const std::string& from) -> fea::ResolvedSource {
    if (from.empty()) return main(wanted, from);
    if (!folder) return {false, {}, refusal};
    return folder(wanted, from);
  };
}

// GPOS stores kerning values and anchor coordinates in 16 bits.
int kerning_value(double v, const std::string& first, const std::string& second, Lang lang) {
  const double r = std::floor(v + 0.5);
  if (!(r >= INT16_MIN && r <= INT16_MAX)) throw_field_range(lang, v, INT16_MIN, INT16_MAX, said(lang, {"crénage {} {}",
                                                                                            "kerning {} {}"}, first, second));
  return static_cast<int>(r);
}

std::pair<int, int> anchor_position(const ufo::GlifAnchor& a, const std::string& glyph, Lang lang) {
  const double x = std::floor(a.x + 0.5), y = std::floor(a.y + 0.5);
  if (!(x >= INT16_MIN && x <= INT16_MAX) || !(y >= INT16_MIN && y <= INT16_MAX))
    throw_field_range(lang, x >= INT16_MIN && x <= INT16_MAX ? a.y : a.x, INT16_MIN, INT16_MAX,
                      said(lang, {"ancre {}", "anchor {}"}, a.name.value_or("")), glyph);
  return {static_cast<int>(x), static_cast<int>(y)};
}

// The first anchor of each name in a glyph, rounded to whole units.
std::map<std::string, std::pair<int, int>> anchors_by_name(const ufo::Glif& glif, const std::string& glyph, Lang lang) {
  std::map<std::string, std::pair<int, int>> out;
  for (const auto& a : glif.anchors)
    if (a.name && !out.count(*a.name)) out.emplace(*a.name, anchor_position(a, glyph, lang));
  return out;
}

// The kerning of one source as a pair not written there is read: the pair
// itself, then with the second glyph's group, the first glyph's group, both
// groups; 0 when none is written.
// Each glyph's kerning group of either side (its first group of that side).
struct KerningSides {
  explicit KerningSides(const ufo::UfoGroups& groups) : groups(groups) {
    for (const auto& [group, members] : groups) {
      const bool is_first = group.rfind("public.kern1.", 0) == 0, is_second = group.rfind("public.kern2.", 0) == 0;
      for (const auto& glyph : members) {
        if (is_first) first.try_emplace(glyph, group);
        if (is_second) second.try_emplace(glyph, group);
      }
    }
  }
  const ufo::UfoGroups& groups;  // what they were made from
  std::map<std::string, std::string> first, second;
};

class SourceKerning {
 public:
  // `sides` are made from the source's groups (the same groups in another source serve too).
  SourceKerning(const ufo::UfoFont& font, const KerningSides& sides)
      : kerning_(font.kerning), first_group_(sides.first), second_group_(sides.second) {}
  // `written` is the pair's own value in the source, if it has one.
  double value(const std::string& first, const std::string& second, std::optional<double> written) const {
    if (written) return *written;
    // The pair itself is not written: the glyph with the other side's group,
    // then the other way round, then both groups.
    const bool first_is_group = first.rfind("public.kern1.", 0) == 0;
    const bool second_is_group = second.rfind("public.kern2.", 0) == 0;
    const std::string* a = first_is_group ? nullptr : &first;
    const std::string* b = second_is_group ? nullptr : &second;
    const std::string* ga = first_is_group ? &first : group_of(first_group_, first);
    const std::string* gb = second_is_group ? &second : group_of(second_group_, second);
    for (const auto& [x, y] : {std::pair{a, gb}, std::pair{ga, b}, std::pair{ga, gb}})
      if (auto v = find(x, y)) return *v;
    return 0;
  }

 private:
  static const std::string* group_of(const std::map<std::string, std::string>& groups, const std::string& glyph) {
    auto it = groups.find(glyph);
    return it == groups.end() ? nullptr : &it->second;
  }
  std::optional<double> find(const std::string* first, const std::string* second) const {
    if (!first || !second) return std::nullopt;
    auto row = kerning_.find(*first);
    if (row == kerning_.end()) return std::nullopt;
    auto v = row->second.find(*second);
    if (v == row->second.end()) return std::nullopt;
    return v->second;
  }
  const ufo::UfoKerning& kerning_;
  const std::map<std::string, std::string>& first_group_;
  const std::map<std::string, std::string>& second_group_;
};

// The values a source writes for pairs asked in rising order (first side,
// then second), found by walking its kerning, which is in that order too.
class KerningWalk {
 public:
  explicit KerningWalk(const ufo::UfoKerning& kerning) : kerning_(kerning), row_(kerning.begin()) {
    if (row_ != kerning_.end()) column_ = row_->second.begin();
  }
  std::optional<double> written(const std::string& first, const std::string& second) {
    while (row_ != kerning_.end() && row_->first < first)
      if (++row_ != kerning_.end()) column_ = row_->second.begin();
    if (row_ == kerning_.end() || row_->first != first) return std::nullopt;
    while (column_ != row_->second.end() && column_->first < second) ++column_;
    if (column_ == row_->second.end() || column_->first != second) return std::nullopt;
    return column_->second;
  }

 private:
  const ufo::UfoKerning& kerning_;
  ufo::UfoKerning::const_iterator row_;
  ufo::UfoKerning::mapped_type::const_iterator column_;
};

// In a variable font the kerning of every whole source (a pair a source does
// not write is read through its groups), and the anchors of every source that has the glyph and the
// anchor, become variable scalars where they differ from the default's.
void add_source_variations(const var::VariableSpace& space, const var::LayoutValueStore& store,
                           layout::KerningInput& kerning, layout::AnchorInput& anchors, const CancelFlag* cancel,
                           Lang lang) {
  std::vector<const var::VariableSource*> full;
  for (const auto& s : space.sources)
    if (s.full) full.push_back(&s);
  std::set<std::pair<std::string, std::string>> pairs;
  for (const auto* s : full)
    for (const auto& [first, seconds] : s->font->kerning)
      for (const auto& [second, value] : seconds) pairs.emplace(first, second);
  // Each source's user location, by its index in the space.
  std::vector<std::vector<std::pair<std::string, double>>> where;
  for (const auto& s : space.sources) where.push_back(store.user_tags(s.design));
  auto where_of = [&](const var::VariableSource* s) -> const auto& { return where[static_cast<size_t>(s - space.sources.data())]; };
  // Sources mostly share their groups: the sides are made once for each
  // distinct set of groups.
  std::vector<std::unique_ptr<KerningSides>> sides;
  std::vector<SourceKerning> lookups;
  std::vector<KerningWalk> walks;
  for (const auto* s : full) {
    const ufo::UfoGroups& groups = s->font->groups;
    auto same = std::find_if(sides.begin(), sides.end(), [&](const auto& made) { return made->groups == groups; });
    if (same == sides.end()) same = sides.insert(sides.end(), std::make_unique<KerningSides>(groups));
    lookups.emplace_back(*s->font, **same);
    walks.emplace_back(s->font->kerning);
  }
  std::vector<int> values(full.size());
  for (const auto& [first, second] : pairs) {
    bool varies = false;
    std::optional<int> at_default;
    for (size_t k = 0; k < full.size(); ++k) {
      values[k] = kerning_value(lookups[k].value(first, second, walks[k].written(first, second)), first, second, lang);
      if (full[k] == &space.sources[space.default_source]) at_default = values[k];
      varies |= values[k] != values.front();
    }
    if (!varies) continue;
    // Only a pair that varies becomes a scalar, master by master.
    fea::VariableScalar scalar;
    scalar.masters.reserve(full.size());
    for (size_t k = 0; k < full.size(); ++k) scalar.masters.push_back({where_of(full[k]), values[k]});
    kerning.kerning[first].try_emplace(second, at_default.value_or(0));
    kerning.variable[first][second] = std::move(scalar);
  }
  // Each glyph's anchors on their own, on every thread; what fails first in
  // glyph order is what the build reports.
  std::vector<std::exception_ptr> failures(anchors.glyphs.size());
  for_each_index(anchors.glyphs.size(), 32, [&](size_t i) {
    try {
      auto& [name, list] = anchors.glyphs[i];
      stop_if_cancelled(cancel);
      std::vector<std::pair<const var::VariableSource*, std::map<std::string, std::pair<int, int>>>> at_sources;
      for (const auto& s : space.sources) {
        if (!s.layer) continue;
        if (auto g = s.layer->glyphs.find(name); g != s.layer->glyphs.end())
          at_sources.emplace_back(&s, anchors_by_name(g->second, name, lang));
      }
      for (auto& anchor : list) {
        fea::VariableScalar xs, ys;
        xs.masters.reserve(at_sources.size());
        ys.masters.reserve(at_sources.size());
        for (const auto& [source, found] : at_sources) {
          const auto it = found.find(anchor.name);
          if (it == found.end()) continue;
          xs.masters.push_back({where_of(source), it->second.first});
          ys.masters.push_back({where_of(source), it->second.second});
        }
        auto differs = [](const fea::VariableScalar& v) {
          return std::any_of(v.masters.begin(), v.masters.end(),
                             [&](const auto& m) { return m.value != v.masters.front().value; });
        };
        if (differs(xs)) anchor.vx = std::move(xs);
        if (differs(ys)) anchor.vy = std::move(ys);
      }
    } catch (...) {
      failures[i] = std::current_exception();
    }
  });
  for (const auto& f : failures)
    if (f) std::rethrow_exception(f);
}

// The kern writer's mode a lib's writer list states, none when the lib has
// no list: ufo2ft's list of feature writers replaces the default ones ("..."
// stands for those), each a dictionary with its "class" and "options".
std::optional<layout::KerningInput::Mode> kern_writer_mode(const ufo::PlistDict& lib) {
  using Mode = layout::KerningInput::Mode;
  const ufo::PlistValue* writers = lib.find("com.github.googlei18n.ufo2ft.featureWriters");
  if (!writers) return std::nullopt;
  const ufo::PlistArray* list = writers->array();
  if (!list) return Mode::Skip;
  bool defaults = false;
  for (const auto& w : *list) {
    if (const std::string* s = w.string(); s && *s == "...") defaults = true;
    const ufo::PlistDict* d = w.dict();
    const ufo::PlistValue* name = d ? d->find("class") : nullptr;
    if (!name || !name->string() || *name->string() != "KernFeatureWriter") continue;
    const ufo::PlistValue* options = d->find("options");
    const ufo::PlistValue* mode = options && options->dict() ? options->dict()->find("mode") : nullptr;
    return mode && mode->string() && *mode->string() == "append" ? Mode::Append : Mode::Skip;
  }
  return defaults ? Mode::Skip : Mode::None;
}

// The kern writer's mode and where it was found: the family's settings come
// before the master's own lib, as fontmake gives a designspace's writers to
// every master; none found is the default writers' mode.
struct KernWriterSetting {
  layout::KerningInput::Mode mode = layout::KerningInput::Mode::Skip;
  TextPair where;  // empty where nothing states the mode
};

KernWriterSetting kern_writer_setting(const FamilySettings& family, const ufo::PlistDict& master_lib, bool variable) {
  using Origin = FamilySettings::Origin;
  if (auto mode = kern_writer_mode(family.lib)) {
    switch (family.origin) {
      case Origin::Designspace: return {*mode, {"le lib du designspace", "the designspace's lib"}};
      case Origin::GlyphsUserData:
        return {*mode, {"les données utilisateur de la source Glyphs", "the Glyphs source's user data"}};
      case Origin::GlyphsHandKern:
        return {*mode,
                {"la source Glyphs, dont la feature kern est écrite à la main, comme glyphsLib la lit",
                 "the Glyphs source, whose kern feature is written by hand, as glyphsLib reads it"}};
    }
  }
  if (auto mode = kern_writer_mode(master_lib)) {
    if (variable) return {*mode, {"le lib du master par défaut", "the default master's lib"}};
    return {*mode, {"le lib de la source", "the source's lib"}};
  }
  return {};
}

// The build's word on kerning pairs it did not write, or wrote beside the
// feature code's own kern block.
std::optional<std::string> kerning_note(layout::KernOutcome outcome, size_t pairs, const KernWriterSetting& setting,
                                        Lang lang) {
  switch (outcome) {
    case layout::KernOutcome::LeftOut:
      return said(lang, {"{} paires de crénage laissées de côté : le code de features a son propre bloc kern "
                         "(sans le repère « # Automatic Code » ni le mode « append » de l'écrivain de crénage)",
                         "{} kerning pairs left out: the feature code has a kern block of its own (with neither "
                         "the \"# Automatic Code\" marker nor the kern writer's \"append\" mode)"},
                  pairs);
    case layout::KernOutcome::NoWriter:
      return said(lang, {"{} paires de crénage laissées de côté : les réglages des écrivains de features de la source "
                         "ne nomment pas d'écrivain de crénage",
                         "{} kerning pairs left out: the source's feature writer settings name no kern writer"},
                  pairs);
    case layout::KernOutcome::Appended:
      return said(lang, {"{} paires de crénage ajoutées après le bloc kern du code de features (mode « append » de "
                         "l'écrivain de crénage, lu dans {})",
                         "{} kerning pairs added after the feature code's own kern block (the kern writer's "
                         "\"append\" mode, from {})"},
                  pairs, setting.where.in(lang));
    case layout::KernOutcome::Written:
    case layout::KernOutcome::NoPairs: break;
  }
  return std::nullopt;
}

Result<BuildOptions::ExtraTables> layout_tables(const ufo::UfoFont& font, const FamilySettings& family,
                                                const fs::path& include_root,
                                                const std::vector<fs::path>& include_fences,
                                                const std::vector<std::string>& order,
                                                const std::optional<layout::FeatureVariations>& variations,
                                                const var::VariableSpace* space, const CancelFlag* cancel,
                                                std::optional<CompileError>& error, std::vector<std::string>& notes,
                                                const std::string& include_refusal, Lang lang) {
  auto map = fea::make_glyph_map(order);
  if (!map) return fail(said(lang, {"ordre des glyphes invalide", "invalid glyph order"}));
  fea::ParseOptions po;
  po.glyph_map = &*map;
  po.lang = lang;
  auto parsed = fea::parse_feature_file("features.fea", ufo_feature_resolver(font.features.value_or(""), include_root, include_fences,
                                                                       include_refusal, lang), po);
  auto diagnostic_error = [&](const fea::Diagnostic& d) {
    error = CompileError{CompileError::Kind::FeatureCode, d.message, fea::locate(d, parsed.texts)};
    return fail(error->display(lang));
  };
  if (const fea::Diagnostic* d = fea::first_error(parsed.diagnostics)) return diagnostic_error(*d);
  if (!parsed.document) return diagnostic_error({});
  stop_if_cancelled(cancel);
  fea::Diagnostics checked = fea::validate_document(*parsed.document, *map, lang);
  if (const fea::Diagnostic* d = fea::first_error(checked)) return diagnostic_error(*d);
  stop_if_cancelled(cancel);

  layout::AnchorInput anchors;
  if (!font.layers.empty()) {
    // The layer's glyphs by glyph id, to take the anchors in glyph order.
    std::vector<const ufo::Glif*> by_id(order.size());
    for (const auto& [name, glif] : font.layers.front().glyphs)
      if (auto id = map->ids.find(name); id != map->ids.end()) by_id[id->second] = &glif;
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::string& name = order[i];
      if (!by_id[i] || by_id[i]->anchors.empty()) continue;
      std::vector<layout::GlyphAnchor> list;
      for (const auto& a : by_id[i]->anchors)
        if (a.name) {
          const auto [x, y] = anchor_position(a, name, lang);
          list.push_back({*a.name, x, y, std::nullopt, std::nullopt});
        }
      if (!list.empty()) anchors.glyphs.emplace_back(name, std::move(list));
    }
  }
  layout::KerningInput kerning;
  // Both come in the order of their keys: each entry goes at the end.
  for (const auto& [group, members] : font.groups) kerning.groups.emplace_hint(kerning.groups.end(), group, members);
  for (const auto& [first, seconds] : font.kerning) {
    auto& row = kerning.kerning.emplace_hint(kerning.kerning.end(), first, std::map<std::string, int>{})->second;
    for (const auto& [second, value] : seconds) row.emplace_hint(row.end(), second, kerning_value(value, first, second, lang));
  }
  std::optional<var::LayoutValueStore> store;
  if (space) {
    stop_if_cancelled(cancel);
    store.emplace(space->axes, lang);
    add_source_variations(*space, *store, kerning, anchors, cancel, lang);
  }
  stop_if_cancelled(cancel);
  // Marks, bases and ligatures are the glyphs the font says they are: its
  // feature code's GlyphClassDef, else its categories, else its anchors.
  anchors.classes = layout::choose_glyph_classes(*parsed.document, ufo::lib_string_map(font.lib, "public.openTypeCategories"));
  if (anchors.classes && !anchors.classes->from_feature_code)
    layout::add_glyph_class_definition(*parsed.document, *anchors.classes, *map);
  kerning.marks = anchors.classes ? anchors.classes->mark : layout::mark_glyphs(anchors);
  const KernWriterSetting setting = kern_writer_setting(family, font.lib, space != nullptr);
  kerning.mode = setting.mode;
  size_t pair_count = 0;
  for (const auto& [first, seconds] : kerning.kerning) pair_count += seconds.size();
  if (auto note = kerning_note(layout::add_kern_feature(*parsed.document, kerning, *map), pair_count, setting, lang))
    notes.push_back(std::move(*note));
  layout::add_mark_features(*parsed.document, anchors, *map);
  layout::add_curs_feature(*parsed.document, anchors, *map);
  layout::add_ligature_carets(*parsed.document, anchors, *map);
  // Released now, their memory serves the building of the tables.
  kerning = {};
  anchors = {};
  layout::LayoutOptions lo;
  lo.feature_variations = variations;
  lo.cancel = cancel;
  lo.lang = lang;
  if (store) lo.variable_values = &*store;
  auto built = layout::build_layout_tables(*parsed.document, *map, lo);
  if (!built) return fail(built.error());
  BuildOptions::ExtraTables extra;
  if (built->gsub) extra.tables["GSUB"] = std::move(*built->gsub);
  if (built->gpos) extra.tables["GPOS"] = std::move(*built->gpos);
  if (built->gdef) extra.tables["GDEF"] = std::move(*built->gdef);
  if (built->stat) extra.tables["STAT"] = std::move(*built->stat);
  for (const auto& n : built->names) {
    const fea::NameString& said_name = n.text;
    const bool windows_english = said_name.platform_id == 3 && said_name.encoding_id == 1 && said_name.language_id == 0x409;
    if (!windows_english) {
      // Another platform or language: its own record, in the bytes that platform stores.
      PlatformName record{static_cast<uint16_t>(said_name.platform_id), static_cast<uint16_t>(said_name.encoding_id),
                          static_cast<uint16_t>(said_name.language_id), n.name_id, {}};
      if (said_name.platform_id == 1) {
        const std::string mac = fea::decode_mac_name(said_name);
        record.bytes.assign(mac.begin(), mac.end());
      } else {
        for (char16_t c : fea::decode_windows_name(said_name)) {
          record.bytes.push_back(static_cast<uint8_t>(c >> 8));
          record.bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        }
      }
      extra.other_names.push_back(std::move(record));
      continue;
    }
    const std::u16string text = fea::decode_windows_name(n.text);
    std::string utf8;
    for (char16_t c : text) {  // the BMP is enough for feature parameter names
      if (c < 0x80) utf8 += static_cast<char>(c);
      else if (c < 0x800) { utf8 += static_cast<char>(0xC0 | (c >> 6)); utf8 += static_cast<char>(0x80 | (c & 0x3F)); }
      else { utf8 += static_cast<char>(0xE0 | (c >> 12)); utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); utf8 += static_cast<char>(0x80 | (c & 0x3F)); }
    }
    extra.names.emplace_back(n.name_id, std::move(utf8));
  }
  return extra;
}

// The variable space of the input: sources matched with their fonts and
// checked against the axes.
Result<var::VariableSpace> variable_space_of(const CompilerInput::State& state, Lang lang) {
  const ufo::Designspace& doc = *state.designspace;
  std::vector<const ufo::UfoFont*> fonts;
  std::vector<std::string> labels;
  for (const auto& s : doc.sources) {
    auto it = state.fonts.find(s.filename);
    if (it == state.fonts.end()) return fail(said(lang, {"la source {} manque", "source {} is missing"}, s.filename));
    fonts.push_back(&it->second);
    labels.push_back(s.name.value_or(s.filename));
  }
  return var::variable_space(doc, fonts, labels, lang);
}

bool is_variable(const ufo::Designspace& doc) { return doc.sources.size() > 1 && !doc.axes.empty(); }

// What the compile takes of a source package: its default layer and the
// layers that sources name, no images.
ufo::UfoReadOptions compile_read_options() {
  ufo::UfoReadOptions o;
  o.layers.emplace();
  o.images = false;
  // A build takes the glyphs the packages list, as the format defines them
  // and other build tools take them.
  o.unlisted_glyphs = false;
  return o;
}

// The sources of a designspace, their feature code's includes named from
// `include_root` and lying below `fences`.
Result<CompilerInput, CompileError> open_sources(ufo::Designspace doc, std::map<std::string, ufo::UfoFont> fonts,
                                                 const fs::path& include_root, std::vector<fs::path> fences, Lang lang,
                                                 std::optional<FamilySettings> family = std::nullopt) {
  try {
    if (doc.sources.empty()) return source_error(said(lang, {"le designspace n'a aucune source", "the designspace has no source"}));
    auto state = std::make_unique<CompilerInput::State>();
    state->family = family ? std::move(*family) : FamilySettings{doc.lib, FamilySettings::Origin::Designspace};
    state->include_root = include_root;
    state->include_fences = std::move(fences);
    if (!is_variable(doc)) {
      const ufo::DsSource& source = doc.sources.front();
      for (const auto& axis : doc.axes) {
        const double want = design_default(axis);
        for (const auto& d : source.location)
          if (d.name == axis.name && d.xvalue && std::abs(*d.xvalue - want) > 1e-6)
            return source_error(said(lang, {"la source {} n'est pas au défaut des axes",
                                      "source {} is not at the axes' default"}, source.filename));
      }
      auto it = fonts.find(source.filename);
      if (it == fonts.end()) return source_error(said(lang, {"la source {} manque", "source {} is missing"}, source.filename));
      state->master = std::move(it->second);
      return CompilerInput(std::move(state));
    }
    state->designspace = std::move(doc);
    state->fonts = std::move(fonts);
    if (auto space = variable_space_of(*state, lang); !space) return source_error(space.error());
    return CompilerInput(std::move(state));
  } catch (const std::exception& e) {
    return fail_with(CompileError{CompileError::Kind::Internal, e.what()});
  }
}

Result<CompilerInput, CompileError> open_designspace(const fs::path& path, Lang lang) {
  auto doc = ufo::read_designspace(path, lang);
  if (!doc) return source_error(doc.error().description);
  if (doc->sources.empty()) return source_error(said(lang, {"{} : aucune source", "{}: no source"}, path.filename().string()));
  // Each package is read once, with every layer its sources name.
  std::vector<std::pair<std::string, ufo::UfoReadOptions>> packages;
  for (const auto& s : doc->sources) {
    auto it = std::find_if(packages.begin(), packages.end(), [&](const auto& p) { return p.first == s.filename; });
    if (it == packages.end()) {
      packages.emplace_back(s.filename, compile_read_options());
      it = std::prev(packages.end());
    }
    if (s.layer) it->second.layers->insert(*s.layer);
    if (!is_variable(*doc)) break;
  }
  std::map<std::string, ufo::UfoFont> fonts;
  for (const auto& [filename, options] : packages) {
    auto font = ufo::read_ufo(path.parent_path() / filename, lang, options);
    if (!font) return source_error(font.error());
    fonts.emplace(filename, std::move(font).value());
  }
  fs::path root = fs::absolute(path.parent_path() / doc->sources.front().filename).parent_path();
  // The family's folder is the designspace's; sources kept beside it, out of
  // that folder, bring their own.
  const fs::path family = fs::absolute(path).parent_path().lexically_normal();
  std::vector<fs::path> fences = {family};
  const fs::path from_family = root.lexically_normal().lexically_relative(family);
  if (from_family.empty() || *from_family.begin() == "..") fences.push_back(root);
  return open_sources(std::move(doc).value(), std::move(fonts), root, std::move(fences), lang);
}

}  // namespace

Result<CompilerInput, CompileError> open_compiler_input(const fs::path& path, Lang lang) {
  try {
    const std::string ext = path.extension().string();
    if (ext == ".designspace") return open_designspace(path, lang);
    if (ext == ".ufo") {
      auto font = ufo::read_ufo(path, lang, compile_read_options());
      if (!font) return source_error(font.error());
      auto state = std::make_unique<CompilerInput::State>();
      state->master = std::move(font).value();
      state->include_root = fs::absolute(path).parent_path();
      return CompilerInput(std::move(state));
    }
    return source_error(said(lang, {"{} : ni .designspace ni .ufo", "{}: neither .designspace nor .ufo"}, path.string()));
  } catch (const std::exception& e) {
    return fail_with(CompileError{CompileError::Kind::Internal, e.what()});
  }
}

Result<CompilerInput, CompileError> open_compiler_input(ufo::Designspace doc, std::map<std::string, ufo::UfoFont> fonts,
                                                        const fs::path& include_root, Lang lang,
                                                        std::vector<fs::path> include_fences,
                                                        std::optional<FamilySettings> family) {
  return open_sources(std::move(doc), std::move(fonts), include_root, std::move(include_fences), lang, std::move(family));
}

Result<CompilerInput, CompileError> open_compiler_input(ufo::UfoFont master, const fs::path& include_root,
                                                        std::vector<fs::path> include_fences, FamilySettings family) {
  auto state = std::make_unique<CompilerInput::State>();
  state->family = std::move(family);
  state->master = std::move(master);
  state->include_root = include_root;
  state->include_fences = std::move(include_fences);
  return CompilerInput(std::move(state));
}

namespace {

Result<CompiledFont, CompileError> compile_font_uncancelled(const CompilerInput& input, const CompileOptions& options,
                                                            bool spend) {
  try {
    const CompilerInput::State& state = input.state();
    std::optional<var::VariableSpace> space;
    if (state.designspace) {
      auto s = variable_space_of(state, options.lang);
      if (!s) return source_error(s.error());
      space = std::move(s).value();
    }
    const ufo::UfoFont& layout_font = space ? *space->sources[space->default_source].font : state.master;
    const std::optional<layout::FeatureVariations> variations = space ? var::rule_variations(*space) : std::nullopt;
    if (space && options.outlines == OutlineFormat::Cff)
      return source_error(said(options.lang, {"les contours CFF ne s'écrivent que dans une fonte statique",
                                              "CFF outlines are written in a static font only"}));
    BuildOptions b;
    b.outlines = options.outlines;
    b.merge_overlaps = options.merge_overlaps;
    b.prefer_simple_glyphs = options.prefer_simple_glyphs;
    b.production_names = options.production_names;
    b.flatten_components = options.flatten_components;
    b.decompose_transformed = options.decompose_transformed;
    b.keep_direction = options.keep_direction;
    b.decompose_components = options.decompose_components;
    b.cancel = options.cancel;
    b.lang = options.lang;
    b.spend_sources = spend;
    std::optional<CompileError> feature_error;
    std::vector<std::string> layout_notes;
    std::vector<std::string> missing_color_glyphs;
    b.extra_tables = [&](const std::vector<std::string>& order) -> Result<BuildOptions::ExtraTables> {
      layout_notes.clear();
      auto extra = layout_tables(layout_font, state.family, state.include_root, state.include_fences, order, variations,
                                 space ? &*space : nullptr, options.cancel, feature_error, layout_notes,
                                 options.include_refusal, options.lang);
      if (!extra) return extra;
      // The colour layers and palettes of the default source's lib.
      auto color = color_tables(layout_font.lib, order, options.lang);
      if (!color) return fail(color.error());
      missing_color_glyphs = std::move(color->missing_glyphs);
      if (!color->colr.empty()) {
        extra->tables["COLR"] = std::move(color->colr);
        extra->tables["CPAL"] = std::move(color->cpal);
      }
      return extra;
    };
    BuildReport report;
    std::vector<std::string> warnings;
    auto bytes = space ? var::build_variable_ttf(*space, b, &report, &warnings)
                       : build_static_ttf(static_input_from_ufo(state.master, spend), b, &report);
    if (!bytes) {
      // The feature code's fault, unless another source's came first.
      if (feature_error && !report.source_failed) return fail_with(*feature_error);
      return source_error(bytes.error());
    }
    CompiledFont out;
    out.bytes = std::move(bytes).value();
    for (size_t i = 0; i < report.glyph_order.size(); ++i)
      out.production_names.emplace(report.glyph_order[i], report.font_names[i]);
    out.glyph_order = std::move(report.glyph_order);
    out.warnings = std::move(warnings);
    out.warnings.insert(out.warnings.end(), layout_notes.begin(), layout_notes.end());
    out.post_without_names = report.post_without_names;
    out.dropped_color_layers = std::move(missing_color_glyphs);
    return out;
  } catch (const FieldRangeError& e) {
    return source_error(e.what());
  } catch (const std::exception& e) {
    return fail_with(CompileError{CompileError::Kind::Internal, e.what()});
  }
}

Result<CompiledFont, CompileError> compile_font_checked(const CompilerInput& input, const CompileOptions& options,
                                                        bool spend) {
  auto compiled = compile_font_uncancelled(input, options, spend);
  // Whatever a raised flag interrupted (a helper thread's outlines, the layout
  // tables, the variations) it reaches here as some failure, or as a font
  // finished after the flag was raised: both are the cancelled result.
  if (cancel_requested(options.cancel)) return fail_with(CompileError{CompileError::Kind::Cancelled, "cancelled"});
  return compiled;
}

}  // namespace

Result<CompiledFont, CompileError> compile_font(const CompilerInput& input, const CompileOptions& options) {
  return compile_font_checked(input, options, false);
}

Result<CompiledFont, CompileError> compile_font(CompilerInput&& input, const CompileOptions& options) {
  return compile_font_checked(input, options, true);
}

}  // namespace quillora::compiler
