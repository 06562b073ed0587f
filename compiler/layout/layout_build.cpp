/*
 * Turns parsed feature code into the bytes of the GSUB, GPOS, GDEF and STAT tables. Mark classes
 * are gathered first, then a walk over the statements appends rules to one list of lookups, while
 * a map from script, language and feature records which lookup numbers apply where. The walking
 * state (open lookup, flag, filter, language systems) decides which lookup a rule joins. After the
 * walk aalt and the feature variations add their lookups, and GSUB and GPOS are packed from the
 * same list, followed by GDEF and STAT. Errors travel as exceptions up to build_layout_tables,
 * which turns them into a failed result.
 */
#include "compiler/layout/layout_build.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "compiler/cancel.h"
#include "compiler/layout/lookup_builder.h"
#include "compiler/wording.h"

namespace quillora::compiler::layout {

namespace {

// Carries a message already worded in the caller's language. build_layout_tables passes its text
// on as it is, while other standard exceptions get a prefix that says where they came from.
struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using FeatureKey = std::tuple<std::string, std::string, std::string>;  // script, language, feature

// Good for one run: the lists and the walking state are filled as it goes and are not reset. The
// document, the glyph order and the options are held by reference and must outlive it. Lookups are
// named by their position in lookups_, because references into that vector stop being valid when
// it grows.
class Builder {
 public:
  Builder(const fea::Document& doc, const fea::GlyphMap& order, const LayoutOptions& options)
      : doc_(doc), order_(order), options_(options), lang_(options.lang), next_name_id_(options.first_name_id) {}

  LayoutTables run();

 private:
  const fea::Document& doc_;
  const fea::GlyphMap& order_;
  const LayoutOptions& options_;
  const Lang lang_;
  uint16_t next_name_id_;
  std::vector<LayoutName> names_;
  // A later statement for the same tag replaces the earlier table, and the feature records of a
  // tag share one table, whatever their script and language.
  std::map<std::string, TablePtr> feature_params_;  // by feature tag
  // These point into the document and are read only in build_stat, after the walk.
  std::vector<const fea::Statement*> stat_statements_;
  std::optional<Bytes> build_stat();

  // One name ID for a group of names (one per platform and language).
  uint16_t name_id(const std::vector<fea::NameString>& list) {
    // The value 0 means that there is no name. It comes back for an empty list and when the
    // options do not ask for name IDs, and then no number is used up.
    if (list.empty() || !options_.assign_name_ids) return 0;
    uint16_t id = next_name_id_++;
    // The names of a group differ in platform or language but share the ID. With a first ID of
    // 256, a label given in two languages takes 256 twice and the next group takes 257.
    for (const auto& n : list) names_.push_back({id, n});
    return id;
  }
  // A feature that has parameters is kept even without lookups.
  void keep_feature() {
    // An empty lookup list is enough to make the key exist, so that build_table meets the feature
    // and can see that it has parameters. A list that is already there is left alone.
    for (const auto& [script, lang] : systems_) {
      FeatureKey key{script, lang, *feature_};
      if (features_.try_emplace(key).second) feature_order_.push_back(key);
    }
  }

  // Both get_lookup and new_chained append here, which may move every element. Code that may add a
  // lookup keeps the number and takes a reference only afterwards.
  std::vector<LookupData> lookups_;  // in creation order
  std::vector<int> variation_lookups_;  // builder numbers of the feature variations' rules
  void add_feature_variation_lookups();
  TablePtr feature_variations_table(const std::vector<std::pair<std::string, std::vector<uint16_t>>>& records,
                                    bool gpos) const;
  // The condition sets of the feature code by name: (axis tag, condition),
  // by axis tag, in a variable font only.
  std::map<std::string, std::vector<std::pair<std::string, FeatureVariations::Condition>>> condition_sets_;
  // The lookups of the `variation` blocks (builder numbers), by feature tag in
  // the order the tags first come, then by condition set in the order each
  // first comes for the tag.
  struct BlockVariations {
    std::string feature;
    std::vector<std::pair<std::string, std::vector<int>>> sets;
  };
  std::vector<BlockVariations> block_variations_;
  void condition_set(const fea::ConditionSet& n);
  void variation_block(const fea::VariationBlock& n);
  // Whether `tag` has lookups of this table in a `variation` block.
  bool block_varied(const std::string& tag, bool gpos) const;
  std::map<std::string, int> named_;  // lookup name → builder number (-1: no rules)
  // The keys of features_ in the order they were first seen. The two must change together: a key
  // goes in here exactly when try_emplace or a count shows that the map does not have it yet.
  std::vector<FeatureKey> feature_order_;
  std::map<FeatureKey, std::vector<int>> features_;
  // The tag of the required feature by script and language. A system has room for one, so a later
  // required statement replaces an earlier one.
  std::map<std::pair<std::string, std::string>, std::string> required_;
  std::vector<std::pair<std::string, std::string>> default_systems_;
  // By class name, one entry for each definition: its glyphs and the anchor they share. It is
  // complete before the walk begins.
  std::map<std::string, std::vector<std::pair<std::vector<GlyphId>, OtAnchor>>> mark_classes_;

  // State while walking.
  std::vector<std::pair<std::string, std::string>> systems_;
  std::optional<std::string> feature_, lookup_name_, script_;
  std::set<int> block_lookups_;  // registered in the current feature block
  std::shared_ptr<OtTable> size_params_;
  // The byte position in size_params_ of the menu name's ID. It is written as 0 at first and
  // filled in at the end of the block, once the names are known.
  std::size_t size_name_at_ = 0;
  std::vector<fea::NameString> size_names_;
  // The lookup that still takes rules, or -1 when the next rule must open a new one.
  int current_ = -1;
  uint16_t flag_ = 0;
  std::optional<uint16_t> filter_;
  bool use_extension_ = false;

  // aalt
  std::vector<std::string> aalt_features_;
  std::map<GlyphId, std::vector<GlyphId>> aalt_alternates_;
  std::vector<GlyphId> aalt_order_;
  bool aalt_seen_ = false;

  // GDEF
  std::map<GlyphId, uint16_t> glyph_classes_;
  // Set by a GlyphClassDef statement. From then on build_gdef uses the written classes alone and
  // infers none from the positioning rules.
  bool explicit_classes_ = false;
  std::map<GlyphId, std::set<int>> attach_;
  std::map<GlyphId, std::vector<int>> caret_pos_, caret_index_;
  // Equal glyph sets share an ID. The numbers here start at 1, as attachment class 0 means no
  // class in a lookup flag, while the filter sets below are counted from 0.
  std::map<std::set<GlyphId>, uint16_t> attach_class_ids_;
  std::map<GlyphId, uint16_t> mark_attach_;
  std::map<std::set<GlyphId>, uint16_t> filter_set_ids_;

  // Throws at the first glyph that is not in the order, which ends the whole build.
  GlyphId gid(const fea::GlyphName& g) const {
    auto it = order_.ids.find(g.name);
    if (it == order_.ids.end()) throw BuildError(said(lang_, {"le glyphe « {} » n'est pas dans l'ordre des glyphes",
                                                       "glyph \"{}\" is not in the glyph order"}, g.name));
    return it->second;
  }
  // The glyphs of a named class, by its index in the document; worked out
  // once, as thousands of rules may name one class.
  mutable std::vector<std::optional<GlyphSeq>> class_glyphs_;
  const GlyphSeq* class_ids(const fea::ClassReference& c) const {
    if (c.index >= doc_.classes.size()) return nullptr;
    // Sized once for all classes before a slot is used, so the pointers handed out stay valid. An
    // index beyond the document's classes gives null, and glyphs then adds nothing.
    if (class_glyphs_.size() < doc_.classes.size()) class_glyphs_.resize(doc_.classes.size());
    auto& slot = class_glyphs_[c.index];
    if (!slot) {
      GlyphSeq ids;
      for (const auto& g : doc_.classes[c.index].glyphs) ids.push_back(gid(g));
      slot = std::move(ids);
    }
    return &*slot;
  }
  // Order and repeats are kept, because single substitutions pair input and replacement by
  // position. Sorting or removing duplicates here would pair the wrong glyphs.
  GlyphSeq glyphs(const fea::GlyphSet& s) const {
    GlyphSeq out;
    auto add_class = [&](const fea::ClassReference& c) {
      if (const GlyphSeq* ids = class_ids(c)) out.insert(out.end(), ids->begin(), ids->end());
    };
    if (const auto* g = std::get_if<fea::GlyphName>(&s)) {
      out.push_back(gid(*g));
    } else if (const auto* c = std::get_if<fea::ClassReference>(&s)) {
      add_class(*c);
    } else if (const auto* cls = std::get_if<fea::GlyphClass>(&s)) {
      // Names and class references are resolved directly. What remains is a range, which glyphs_of
      // spells out from a class holding that item alone.
      for (const auto& item : cls->items) {
        if (const auto* name = std::get_if<fea::GlyphName>(&item)) out.push_back(gid(*name));
        else if (const auto* ref = std::get_if<fea::ClassReference>(&item)) add_class(*ref);
        else
          for (const auto& g : fea::glyphs_of(fea::GlyphClass{{item}, {}}, doc_)) out.push_back(gid(g));
      }
    }
    return out;
  }
  std::vector<GlyphSeq> seq(const fea::GlyphSequence& s) const {
    std::vector<GlyphSeq> out;
    for (const auto& g : s) out.push_back(glyphs(g));
    return out;
  }

  void collect_mark_classes(const fea::Statements& sts);
  void walk(const fea::Statements& sts);
  void statement(const fea::Statement& st);
  void start_feature(const std::string& tag);
  void end_feature();
  void set_language(const std::string& lang, bool include_default, bool required);
  void register_lookup(int n);
  int get_lookup(LookupKind kind);
  int new_chained(LookupKind kind);
  // The reference holds only until the next lookup is added, so a caller must not create one while
  // it uses it.
  LookupData& cur(LookupKind kind) { return lookups_[get_lookup(kind)]; }
  void subtable_break();
  void add_single(const fea::SingleSubst& s);
  void add_multiple(const GlyphSeq& in, const GlyphSeq& out, const fea::RuleContext& context, bool chained);
  // Whether the block being walked turns its single substitutions into
  // multiple ones (singles_become_multiple).
  bool singles_as_multiple_ = false;
  void add_pos_chained(const fea::SinglePos& s);
  std::optional<OtValue> value(const fea::ValueRecord* v, bool pair_context) const;
  // The index of a pair's value record in the values of its lookup; equal
  // records are kept once, as kerning has thousands of pairs and few values.
  std::map<std::pair<int, std::optional<OtValue>>, uint32_t> pair_value_ids_;
  uint32_t pair_value(int lookup, const fea::ValueRecord* record) {
    // The index is a placeholder until the record proves new; then it becomes the position at
    // which the value is appended. If a lookup meets records of -50, -30 and -50, they get 0, 1
    // and 0. A missing or NULL record is kept as an entry too, as std::nullopt.
    auto [it, fresh] = pair_value_ids_.try_emplace({lookup, value(record, true)});
    if (fresh) {
      auto& values = lookups_[lookup].pair_values;
      it->second = static_cast<uint32_t>(values.size());
      values.push_back(it->first.second);
    }
    return it->second;
  }
  std::optional<OtAnchor> anchor(const fea::Anchor& a) const;
  std::pair<int, std::optional<uint32_t>> metric(const fea::Metric& m) const;
  mutable uint32_t scalars_ = 0;  // the variable scalars resolved so far (OtDevice::scalar)
  void add_marks(int lookup, const std::vector<fea::MarkAttachment>& marks);
  // The mark classes already merged into each lookup (by builder number): a
  // class is merged once, however many bases name it.
  std::set<std::pair<int, std::string>> merged_mark_classes_;
  void gdef_statement(const fea::Statement& st);
  void build_aalt();
  std::optional<Bytes> build_table(bool gpos);
  std::optional<Bytes> build_gdef();
  uint16_t set_id(std::map<std::set<GlyphId>, uint16_t>& ids, const GlyphSeq& glyphs, uint16_t first);
};

// Runs over the whole document before the walk, so a positioning rule may name a mark class that
// is defined, or extended, further down. It descends into feature, lookup and variation blocks,
// where such definitions may also stand.
void Builder::collect_mark_classes(const fea::Statements& sts) {
  for (const auto& st : sts) {
    if (const auto* m = std::get_if<fea::MarkClassDefinition>(&st.node)) {
      // A NULL anchor becomes a default OtAnchor, so the glyphs still belong to the class.
      auto a = anchor(*m->anchor);
      mark_classes_[m->mark_class].push_back({glyphs(m->glyphs), a.value_or(OtAnchor{})});
    } else if (const auto* f = std::get_if<fea::FeatureBlock>(&st.node)) {
      collect_mark_classes(f->statements);
    } else if (const auto* l = std::get_if<fea::LookupBlock>(&st.node)) {
      collect_mark_classes(l->statements);
    } else if (const auto* v = std::get_if<fea::VariationBlock>(&st.node)) {
      collect_mark_classes(v->statements);
    }
  }
}

void Builder::condition_set(const fea::ConditionSet& n) {
  if (!options_.variable_values) return;  // a font without axes has no feature variations
  std::map<std::string, FeatureVariations::Condition> by_tag;  // a tag named twice: the last range
  for (const auto& c : n.conditions) {
    // The first part of the result is the axis's index and the second the position on it, which is
    // what the table stores. The ends are compared after this conversion; equal ends are accepted
    // and make a condition for one point.
    auto low = options_.variable_values->axis_position(c.axis, c.minimum);
    if (!low) throw BuildError(low.error());
    auto high = options_.variable_values->axis_position(c.axis, c.maximum);
    if (!high) throw BuildError(high.error());
    if (low->second > high->second)
      throw BuildError(said(lang_, {"le jeu de conditions {} a un minimum au-dessus de son maximum sur {}",
                             "the condition set {} has a minimum above its maximum on {}"}, n.name, c.axis));
    by_tag[c.axis] = FeatureVariations::Condition{low->first, low->second, high->second};
  }
  // A set defined again under the same name replaces the earlier one. Sets are looked up by name
  // only when the tables are built, so a variation block may stand before the set it names.
  condition_sets_[n.name] = {by_tag.begin(), by_tag.end()};
}

// A `variation` block is walked as a feature block whose lookups, and the
// lookups it names, go to the feature's variations under the condition set
// instead of into the feature; the feature itself is kept, empty if need be,
// in each language system the block reaches.
void Builder::variation_block(const fea::VariationBlock& n) {
  if (default_systems_.empty()) default_systems_ = {{"DFLT", "dflt"}};
  // With the feature map set aside, register_lookup fills an empty one, and what the walk leaves
  // there is this block's lookups alone. It also means that a language statement inside the block
  // copies defaults from this block only, not from the ordinary feature.
  auto outer = std::exchange(features_, {});
  auto outer_order = std::exchange(feature_order_, {});
  use_extension_ = n.use_extension;
  start_feature(n.tag);
  walk(n.statements);
  end_feature();
  use_extension_ = false;
  // Takes the block's own map and puts the outer one back in the same step. The key order is
  // exchanged alongside, as the two must match.
  auto inner = std::exchange(features_, std::move(outer));
  auto inner_order = std::exchange(feature_order_, std::move(outer_order));
  auto found = std::find_if(block_variations_.begin(), block_variations_.end(),
                            [&](const BlockVariations& b) { return b.feature == n.tag; });
  if (found == block_variations_.end()) found = block_variations_.insert(block_variations_.end(), {n.tag, {}});
  auto set = std::find_if(found->sets.begin(), found->sets.end(), [&](const auto& s) { return s.first == n.condition_set; });
  if (set == found->sets.end()) set = found->sets.insert(found->sets.end(), {n.condition_set, {}});
  // Every language system of the feature gets the same variations: the
  // lookups of all the systems the block named, each once.
  for (const auto& key : inner_order) {
    // If the block put lookup 7 under both latn/dflt and latn/TRK, the set gets 7 once, and both
    // keys join the outer map, with an empty list where they are new.
    for (int l : inner[key])
      if (std::find(set->second.begin(), set->second.end(), l) == set->second.end()) set->second.push_back(l);
    if (features_.try_emplace(key).second) feature_order_.push_back(key);
  }
}

// build_table asks this to keep a feature that has no lookups of its own, since a substitution
// needs a feature record to refer to. A condition set that was not defined does not count, just as
// feature_variations_table passes it over.
bool Builder::block_varied(const std::string& tag, bool gpos) const {
  if (!options_.variable_values) return false;
  for (const auto& b : block_variations_)
    if (b.feature == tag)
      for (const auto& [name, list] : b.sets)
        if (condition_sets_.count(name))
          for (int l : list)
            if (is_gpos(lookups_[l].kind) == gpos) return true;
  return false;
}

// A metric's value at the default location, and in a variable font the row of
// its deltas when it varies.
std::pair<int, std::optional<uint32_t>> Builder::metric(const fea::Metric& m) const {
  // A plain number, or a variable one in a build without variable values, is written as its stored
  // value and has no row.
  if (!m.variable || !options_.variable_values) return {m.value, std::nullopt};
  auto resolved = options_.variable_values->resolve(*m.variable);
  if (!resolved) throw BuildError(resolved.error());
  return {resolved->default_value, resolved->row};
}

namespace {

// A row of deltas takes precedence over a written device table; the two are not combined. An empty
// device counts as none, so no offset to an empty table arises.
std::optional<OtDevice> device_of(const std::optional<fea::Device>& d, std::optional<uint32_t> row, uint32_t scalar) {
  if (row) return OtDevice{{}, row, scalar};
  if (!d || d->entries.empty()) return std::nullopt;
  OtDevice out;
  for (auto [size, delta] : d->entries) out.deltas[size] = delta;
  return out;
}

}  // namespace

std::optional<OtAnchor> Builder::anchor(const fea::Anchor& a) const {
  // std::nullopt is the NULL anchor, which callers keep apart from an anchor at 0, 0.
  if (a.null) return std::nullopt;
  OtAnchor o;
  const auto [x, x_row] = metric(a.x);
  const auto [y, y_row] = metric(a.y);
  o.x = x;
  o.y = y;
  o.contour_point = a.contour_point;
  // The counter moves only for a coordinate that varies, so each resolved one gets a number of its
  // own, x before y, and 0 marks one that does not vary.
  o.x_device = device_of(a.x_device, x_row, x_row ? ++scalars_ : 0);
  o.y_device = device_of(a.y_device, y_row, y_row ? ++scalars_ : 0);
  return o;
}

// Three cases look alike and are not. No record gives std::nullopt; a NULL record gives
// std::nullopt in a pair but an empty value elsewhere; any other record gives its non-zero or
// varying fields. add_pos_chained relies on this when it uses the result of a present record
// without a test.
std::optional<OtValue> Builder::value(const fea::ValueRecord* v, bool pair_context) const {
  OtValue o;
  if (v && !v->null) {
    // A field is written when it is not 0 or when it varies.
    auto field = [&](const fea::Metric& m, const std::optional<fea::Device>& d, std::optional<int>& value,
                     std::optional<OtDevice>& device) {
      const auto [number, row] = metric(m);
      if (number != 0 || row) value = number;
      device = device_of(d, row, row ? ++scalars_ : 0);
    };
    field(v->x_placement, v->x_placement_device, o.x_placement, o.x_placement_device);
    field(v->y_placement, v->y_placement_device, o.y_placement, o.y_placement_device);
    field(v->x_advance, v->x_advance_device, o.x_advance, o.x_advance_device);
    field(v->y_advance, v->y_advance_device, o.y_advance, o.y_advance_device);
  }
  if (!v || (pair_context && v->null)) return std::nullopt;
  // A pair record with no field set, such as a kern of 0, gets an explicit advance of 0, on the y
  // axis if the record is vertical. That keeps it distinct from a NULL record.
  if (pair_context && o.format() == 0) {
    if (v->vertical) o.y_advance = 0;
    else o.x_advance = 0;
  }
  return o;
}

// Each feature block starts afresh: default language systems, no script, flag 0, no filter and no
// open lookup. Without the reset, rules could join a lookup that belongs to the block before.
void Builder::start_feature(const std::string& tag) {
  systems_ = default_systems_;
  feature_ = tag;
  block_lookups_.clear();
  script_.reset();
  current_ = -1;
  flag_ = 0;
  filter_.reset();
  if (tag == "aalt") aalt_seen_ = true;
}

void Builder::end_feature() {
  // While no feature is set, register_lookup and set_language return at once. Lookups written
  // outside a feature are thus stored but belong to none until a reference names them.
  feature_.reset();
  systems_.clear();
  current_ = -1;
  flag_ = 0;
  filter_.reset();
}

// Makes one language system the target of what follows. It does nothing outside a feature or
// before a script is named. The open lookup is closed, because its rules were registered for other
// systems, but the flag stays in force.
void Builder::set_language(const std::string& lang, bool include_default, bool required) {
  if (!feature_ || !script_) return;
  current_ = -1;
  FeatureKey key{*script_, lang, *feature_};
  auto dflt = features_.find({*script_, "dflt", *feature_});
  // Must come before the subscripts below, which would create the key and hide that it is new.
  if (!features_.count(key)) feature_order_.push_back(key);
  if ((lang == "dflt" || include_default) && dflt != features_.end() && !dflt->second.empty()) {
    // A copy, so the lists part ways from here. If latn/dflt has lookups 0 and 1, TRK starts with
    // 0 and 1; a rule that then opens lookup 2 gives TRK 0, 1, 2 and leaves dflt as it was.
    auto copy = dflt->second;
    features_[key] = copy;
  } else {
    // Without the default, the language keeps what earlier blocks of the
    // feature gave it, but not the lookups this block has added so far.
    std::erase_if(features_[key], [&](int n) { return block_lookups_.count(n) > 0; });
  }
  systems_ = {{*script_, lang}};
  if (required) required_[{*script_, lang}] = *feature_;
}

// Enters the lookup in every language system now in force. It is also noted for the block, so that
// a later language without the default can tell this block's lookups from earlier ones.
void Builder::register_lookup(int n) {
  if (!feature_) return;
  for (const auto& [script, lang] : systems_) {
    FeatureKey key{script, lang, *feature_};
    auto [it, fresh] = features_.try_emplace(key);
    if (fresh) feature_order_.push_back(key);
    it->second.push_back(n);
  }
  block_lookups_.insert(n);
}

// Rules share a lookup while type, flag and filter stay the same. Only the open lookup is looked
// at: a substitution, a positioning rule and another substitution in one feature make three
// lookups. In a named block a change is an error, since one name must lead to one lookup.
int Builder::get_lookup(LookupKind kind) {
  if (current_ >= 0) {
    const auto& c = lookups_[current_];
    if (c.kind == kind && c.flag == flag_ && c.filter_set == filter_) return current_;
    if (lookup_name_)
      throw BuildError(said(lang_, {"dans le lookup nommé {}, toutes les règles doivent être d'un même type et d'un même drapeau",
                             "within the named lookup {}, all rules must be of one type and flag"}, *lookup_name_));
  }
  LookupData l;
  l.kind = kind;
  l.flag = flag_;
  l.filter_set = filter_;
  l.extension = use_extension_;
  lookups_.push_back(std::move(l));
  current_ = static_cast<int>(lookups_.size()) - 1;
  // Replaces the -1 that the block entered for its name, which shows that the lookup has rules.
  if (lookup_name_) named_[*lookup_name_] = current_;
  register_lookup(current_);
  return current_;
}

// Makes a lookup that is reached only through a contextual rule: it is not registered in the
// feature and does not become the open lookup. Registering it would apply it without its context.
int Builder::new_chained(LookupKind kind) {
  LookupData l;
  l.kind = kind;
  l.flag = flag_;
  l.filter_set = filter_;
  l.extension = use_extension_;  // inline lookups follow the lookup they serve
  lookups_.push_back(std::move(l));
  return static_cast<int>(lookups_.size()) - 1;
}

// Later rules go to the last segment, so opening an empty one is the break. Contextual and class
// pair rules sit in one flat list instead and get a marker entry. The remaining kinds ignore the
// statement, as does a place with no open lookup.
void Builder::subtable_break() {
  if (current_ < 0) return;
  auto& l = lookups_[current_];
  switch (l.kind) {
    case LookupKind::single_subst: l.single.emplace_back(); break;
    case LookupKind::multiple_subst: l.multiple_segments.emplace_back(); break;
    case LookupKind::alternate_subst: l.alternate_segments.emplace_back(); break;
    case LookupKind::ligature_subst: l.ligature_segments.emplace_back(); break;
    case LookupKind::chain_subst:
    case LookupKind::chain_pos: {
      ContextRule r;
      r.subtable_break = true;
      l.rules.push_back(r);
      break;
    }
    case LookupKind::pair_pos: {
      LookupData::ClassPair p;
      p.subtable_break = true;
      l.class_pairs.push_back(p);
      break;
    }
    default: break;
  }
}

// The lookup list of a rule with a single input position. For 5 it is {{5}}: position 0 applies
// lookup 5.
std::vector<std::vector<int>> one_lookup(int n) { return {{n}}; }

// A rule can be contextual with no neighbours at all, when its input is marked; only the flag
// tells that case.
bool contextual(const fea::RuleContext& c, bool chained) { return chained || !c.prefix.empty() || !c.suffix.empty(); }

// A multiple substitution with one replacement reads like a single one. In a
// block that mixes the two, the single substitutions become multiple ones, so
// that the block's rules can share one lookup. As feaLib decides it: the last
// single and the last multiple substitution of the block are both without
// context.
bool singles_become_multiple(const fea::Statements& sts) {
  bool single = false, multiple = false;
  for (const auto& st : sts) {
    // Plain assignment, so the last rule of each type decides. After a plain and then a contextual
    // single substitution the answer is false. Nested blocks are not looked into, as walk asks
    // again for them.
    if (const auto* s = std::get_if<fea::SingleSubst>(&st.node)) single = !contextual(s->context, s->chained);
    if (const auto* m = std::get_if<fea::MultipleSubst>(&st.node)) multiple = !contextual(m->context, m->chained);
  }
  return single && multiple;
}

void Builder::add_single(const fea::SingleSubst& s) {
  // An empty input makes at() throw, which build_layout_tables reports as an error.
  auto in = glyphs(s.context.input.at(0));
  auto out = glyphs(s.replacement);
  // One replacement serves a whole class: [a b c] by x becomes x, x, x. Any other difference in
  // length is refused.
  if (out.size() == 1 && in.size() > 1) out.assign(in.size(), out[0]);
  if (out.size() != in.size()) throw BuildError(said(lang_, {"une substitution simple demande autant de remplacements que de glyphes",
                                                      "a single substitution needs as many replacements as glyphs"}));
  if (singles_as_multiple_) {
    // One pair at a time, because add_multiple gives its whole output to every input glyph.
    for (std::size_t i = 0; i < in.size(); ++i) add_multiple({in[i]}, {out[i]}, s.context, contextual(s.context, s.chained));
    return;
  }
  std::vector<std::pair<GlyphId, GlyphId>> mapping;
  for (std::size_t i = 0; i < in.size(); ++i) mapping.push_back({in[i], out[i]});
  const bool chained = contextual(s.context, s.chained);
  // In aalt a plain rule makes no lookup of its own. It adds an alternate for build_aalt, without
  // repeats and in the order written.
  if (!chained && feature_ == "aalt") {
    for (auto [a, b] : mapping) {
      auto& alts = aalt_alternates_[a];
      if (alts.empty()) aalt_order_.push_back(a);
      if (std::find(alts.begin(), alts.end(), b) == alts.end()) alts.push_back(b);
    }
    return;
  }
  if (chained) {
    // Kept as a number, since new_chained below may move the lookups.
    int chain = get_lookup(LookupKind::chain_subst);
    // An earlier inline lookup (since the last break) takes the rule when none of its mappings conflict.
    int found = -1;
    // The search goes from the newest rule back. A lookup that maps a to b can also take c to d,
    // or a to b again, but not a to c, which needs a new one.
    for (auto it = lookups_[chain].rules.rbegin(); it != lookups_[chain].rules.rend() && found < 0; ++it) {
      if (it->subtable_break) break;
      for (const auto& list : it->lookups)
        for (int sub : list) {
          const auto& m = lookups_[sub];
          if (m.kind != LookupKind::single_subst) continue;
          bool conflict = false;
          for (auto [a, b] : mapping) {
            auto f = m.single[0].find(a);
            if (f != m.single[0].end() && f->second != b) conflict = true;
          }
          if (!conflict) found = sub;
        }
    }
    if (found < 0) found = new_chained(LookupKind::single_subst);
    for (auto [a, b] : mapping) lookups_[found].single[0][a] = b;
    ContextRule r{seq(s.context.prefix), {in}, seq(s.context.suffix), one_lookup(found)};
    lookups_[chain].rules.push_back(std::move(r));
    return;
  }
  auto& l = cur(LookupKind::single_subst);
  // Earlier segments are checked too, as a subtable break does not allow a second meaning for a
  // glyph. Writing the same mapping again is accepted.
  for (auto [a, b] : mapping) {
    for (const auto& seg : l.single) {
      auto f = seg.find(a);
      if (f != seg.end() && f->second != b)
        throw BuildError(said(lang_, {"règle déjà définie pour remplacer le glyphe « {} »",
                               "already defined rule for replacing glyph \"{}\""}, order_.names[a]));
    }
    l.single.back()[a] = b;
  }
}

void Builder::add_pos_chained(const fea::SinglePos& s) {
  int chain = get_lookup(LookupKind::chain_pos);
  // The lookups that earlier rules apply, in rule order, with -1 where a subtable break stands.
  // The search below stops at that mark.
  std::vector<int> targets;
  for (const auto& r : lookups_[chain].rules) {
    if (r.subtable_break) targets.push_back(-1);
    for (const auto& list : r.lookups) targets.insert(targets.end(), list.begin(), list.end());
  }
  ContextRule rule;
  rule.prefix = seq(s.prefix);
  rule.suffix = seq(s.suffix);
  for (const auto& [set, v] : s.positions) {
    auto gs = glyphs(set);
    rule.input.push_back(gs);
    if (!v) {
      // A position without a value still gets an empty list, so that the lists stay in step with
      // the input positions.
      rule.lookups.push_back({});
      continue;
    }
    auto ov = value(&*v, false);
    int found = -1;
    // The loop goes on after a match, so the earliest fitting lookup since the last break is
    // taken. One fits when each glyph is absent or has this same value: if A is 10 there, A and B
    // at 10 fit, but A at 20 does not.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
      if (*it < 0) break;
      const auto& m = lookups_[*it];
      if (m.kind != LookupKind::single_pos) continue;
      bool ok = std::all_of(gs.begin(), gs.end(), [&](GlyphId g) {
        auto f = m.single_pos.find(g);
        return f == m.single_pos.end() || f->second == *ov;
      });
      if (ok) found = *it;
    }
    if (found < 0) {
      found = new_chained(LookupKind::single_pos);
      // Listed at once, so that a later position of this same rule can share it.
      targets.push_back(found);
    }
    for (GlyphId g : gs) lookups_[found].single_pos[g] = *ov;
    rule.lookups.push_back({found});
  }
  lookups_[chain].rules.push_back(std::move(rule));
}

// Copies the glyphs of the named mark classes, with their anchors, into the lookup. A glyph can be
// in one class per lookup, because the table stores a single class for each mark; another lookup
// may place it differently.
void Builder::add_marks(int lookup, const std::vector<fea::MarkAttachment>& marks) {
  LookupData& l = lookups_[lookup];
  for (const auto& m : marks) {
    if (!m.mark_class) continue;
    // Once merged, every glyph of the class is in the lookup under it.
    if (merged_mark_classes_.count({lookup, m.mark_class->name})) continue;
    auto it = mark_classes_.find(m.mark_class->name);
    if (it == mark_classes_.end()) throw BuildError(said(lang_, {"classe de marques inconnue @{}", "unknown mark class @{}"}, m.mark_class->name));
    for (const auto& [gs, a] : it->second)
      for (GlyphId g : gs) {
        auto f = l.marks.find(g);
        // The first definition stands: a glyph listed twice in a class keeps its earlier anchor.
        if (f == l.marks.end()) l.marks[g] = {m.mark_class->name, a};
        else if (f->second.mark_class != m.mark_class->name)
          throw BuildError(said(lang_, {"le glyphe {} ne peut être à la fois dans @{} et dans @{}",
                                 "glyph {} cannot be in both @{} and @{}"}, order_.names[g], f->second.mark_class, m.mark_class->name));
      }
    merged_mark_classes_.emplace(lookup, m.mark_class->name);
  }
}

uint16_t Builder::set_id(std::map<std::set<GlyphId>, uint16_t>& ids, const GlyphSeq& g, uint16_t first) {
  // Keyed by a sorted set, so [acute grave] and [grave acute] get the same ID. IDs run on from the
  // first one without gaps, which lets build_gdef write the filter sets by position.
  std::set<GlyphId> key(g.begin(), g.end());
  auto it = ids.find(key);
  if (it != ids.end()) return it->second;
  uint16_t id = static_cast<uint16_t>(ids.size() + first);
  ids[key] = id;
  return id;
}

void Builder::gdef_statement(const fea::Statement& st) {
  if (const auto* c = std::get_if<fea::GdefGlyphClasses>(&st.node)) {
    explicit_classes_ = true;
    const std::shared_ptr<const fea::GlyphSet>* slots[] = {&c->base, &c->ligature, &c->mark, &c->component};
    // The slots follow GDEF's numbering: base 1, ligature 2, mark 3, component 4. A glyph may be
    // listed twice in one class but not in two.
    for (uint16_t k = 0; k < 4; ++k)
      if (*slots[k])
        for (GlyphId g : glyphs(**slots[k])) {
          auto [it, fresh] = glyph_classes_.try_emplace(g, k + 1);
          if (!fresh && it->second != k + 1)
            throw BuildError(said(lang_, {"le glyphe {} est dans deux classes de glyphes de GDEF",
                                   "glyph {} is in two GDEF glyph classes"}, order_.names[g]));
        }
  } else if (const auto* a = std::get_if<fea::GdefAttach>(&st.node)) {
    // Points from several statements are merged for a glyph. Carets below differ: the first
    // statement for a glyph stands, separately for positions and for point indices.
    for (GlyphId g : glyphs(a->glyphs)) attach_[g].insert(a->contour_points.begin(), a->contour_points.end());
  } else if (const auto* p = std::get_if<fea::GdefLigatureCaretByPos>(&st.node)) {
    for (GlyphId g : glyphs(p->glyphs)) caret_pos_.try_emplace(g, p->carets);
  } else if (const auto* i = std::get_if<fea::GdefLigatureCaretByIndex>(&st.node)) {
    for (GlyphId g : glyphs(i->glyphs)) caret_index_.try_emplace(g, i->carets);
  }
}

void Builder::walk(const fea::Statements& sts) {
  // Each block decides for itself, and the outer block's choice comes back afterwards, so a nested
  // lookup block does not change how the rules after it are read.
  const bool outer = std::exchange(singles_as_multiple_, singles_become_multiple(sts));
  for (const auto& st : sts) statement(st);
  singles_as_multiple_ = outer;
}

void Builder::add_multiple(const GlyphSeq& in, const GlyphSeq& out, const fea::RuleContext& context, bool chained) {
  // In a contextual rule every input glyph gets its own rule and its own lookup. In a plain one
  // they share the open lookup, where a glyph may be repeated only with the same output.
  for (GlyphId g : in) {
    if (chained) {
      int chain = get_lookup(LookupKind::chain_subst);
      int sub = new_chained(LookupKind::multiple_subst);
      lookups_[sub].multiple_segments[0][g] = out;
      lookups_[chain].rules.push_back({seq(context.prefix), {{g}}, seq(context.suffix), one_lookup(sub)});
      continue;
    }
    auto& l = cur(LookupKind::multiple_subst);
    for (const auto& seg : l.multiple_segments)
      if (auto f = seg.find(g); f != seg.end() && f->second != out)
        throw BuildError(said(lang_, {"substitution déjà définie pour le glyphe « {} »",
                               "already defined substitution for glyph \"{}\""}, order_.names[g]));
    l.multiple_segments.back()[g] = out;
  }
}

// Picks the branch by the statement's type. A return inside the lambda ends this statement alone,
// and types with no branch, such as mark class definitions, have no effect here.
void Builder::statement(const fea::Statement& st) {
  std::visit(
      [&](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, fea::LanguageSystem>) {
          std::pair<std::string, std::string> ls{n.script, n.language};
          if (std::find(default_systems_.begin(), default_systems_.end(), ls) == default_systems_.end())
            default_systems_.push_back(ls);
        } else if constexpr (std::is_same_v<T, fea::FeatureBlock>) {
          // Without a languagesystem statement before it, the first feature block sets the default
          // to DFLT/dflt, and this stays for the blocks after it.
          if (default_systems_.empty()) default_systems_ = {{"DFLT", "dflt"}};
          use_extension_ = n.use_extension;
          start_feature(n.tag);
          walk(n.statements);
          // The ID can be written only now, as menu names may stand after the parameters. Its high
          // byte goes first: 258 becomes 1, 2.
          if (n.tag == "size" && size_params_ && !size_names_.empty()) {
            uint16_t id = name_id(size_names_);
            size_params_->data[size_name_at_] = static_cast<uint8_t>(id >> 8);
            size_params_->data[size_name_at_ + 1] = static_cast<uint8_t>(id);
          }
          size_names_.clear();
          end_feature();
          use_extension_ = false;
        } else if constexpr (std::is_same_v<T, fea::VariationBlock>) {
          variation_block(n);
        } else if constexpr (std::is_same_v<T, fea::ConditionSet>) {
          condition_set(n);
        } else if constexpr (std::is_same_v<T, fea::LookupBlock>) {
          if (default_systems_.empty() && feature_) default_systems_ = {{"DFLT", "dflt"}};
          lookup_name_ = n.name;
          // Known from the start but without rules. If the block adds none, references to it are
          // accepted and apply nothing.
          named_[n.name] = -1;
          // Closed before and after the block, so that it neither continues the rules above it nor
          // takes in those below.
          current_ = -1;
          bool saved_ext = use_extension_;
          use_extension_ = n.use_extension || use_extension_;
          // Outside a feature a lookup starts and ends with flag 0 and no filter. Inside a feature
          // the flag carries into the block, and a flag set in the block stays in force after it.
          if (!feature_) flag_ = 0, filter_.reset();
          walk(n.statements);
          lookup_name_.reset();
          current_ = -1;
          use_extension_ = saved_ext;
          if (!feature_) flag_ = 0, filter_.reset();
        } else if constexpr (std::is_same_v<T, fea::TableBlock>) {
          if (n.tag == "GDEF")
            for (const auto& s : n.statements) gdef_statement(s);
          if (n.tag == "STAT")
            for (const auto& s : n.statements) stat_statements_.push_back(&s);
        } else if constexpr (std::is_same_v<T, fea::Script>) {
          if (!feature_) return;
          // Naming the script and default language already in force changes
          // nothing: the lookup goes on, with its flag.
          if (script_ == n.tag && systems_.size() == 1 && systems_[0] == std::pair{n.tag, std::string("dflt")}) return;
          current_ = -1;
          // Must be set before set_language, which does nothing without a script. Unlike a
          // language statement, a new script also clears the flag.
          script_ = n.tag;
          flag_ = 0;
          filter_.reset();
          set_language("dflt", true, false);
        } else if constexpr (std::is_same_v<T, fea::Language>) {
          set_language(n.tag, n.include_default, n.required);
        } else if constexpr (std::is_same_v<T, fea::LookupFlag>) {
          uint16_t v = n.flags;
          // An empty class selects nothing: the flag goes as if it were not
          // written, and GDEF gets no empty class or set for it.
          const GlyphSeq attach = n.mark_attachment ? glyphs(*n.mark_attachment) : GlyphSeq{};
          const GlyphSeq filter = n.mark_filtering ? glyphs(*n.mark_filtering) : GlyphSeq{};
          if (!attach.empty()) {
            // The attachment class fills the high byte of the flag: ID 2 adds 0x0200. A glyph has
            // one attachment class in the whole font, so an overlap between two different classes
            // is an error.
            uint16_t id = set_id(attach_class_ids_, attach, 1);
            v |= static_cast<uint16_t>(id << 8);
            for (GlyphId g : attach) {
              auto [it, fresh] = mark_attach_.try_emplace(g, id);
              if (!fresh && it->second != id)
                throw BuildError(said(lang_, {"le glyphe {} a déjà une classe d'attache de marques",
                                       "glyph {} already has a mark attachment class"}, order_.names[g]));
            }
          }
          if (!filter.empty()) {
            filter_ = set_id(filter_set_ids_, filter, 0);
            v |= fea::lookup_flag::use_mark_filtering_set;
          } else {
            filter_.reset();
            if (n.mark_filtering) v &= static_cast<uint16_t>(~fea::lookup_flag::use_mark_filtering_set);
          }
          // Nothing is closed here. The next rule finds that the open lookup has another flag or
          // filter and starts a new one; if the flag is the same, the lookup goes on.
          flag_ = v;
        } else if constexpr (std::is_same_v<T, fea::LookupReference>) {
          // The name must have been defined earlier in the text. The open lookup is closed, so
          // rules after the reference land in a later lookup.
          auto it = named_.find(n.name);
          if (it == named_.end()) throw BuildError(said(lang_, {"lookup inconnu {}", "unknown lookup {}"}, n.name));
          current_ = -1;
          if (it->second >= 0) register_lookup(it->second);
        } else if constexpr (std::is_same_v<T, fea::FeatureReference>) {
          if (feature_ == "aalt") aalt_features_.push_back(n.tag);
        } else if constexpr (std::is_same_v<T, fea::SizeParameters>) {
          if (feature_ != "size") return;
          auto t = std::make_shared<OtTable>();
          t->u16(static_cast<uint32_t>(std::lround(n.design_size)));
          t->u16(static_cast<uint32_t>(n.subfamily_id));
          // Notes where the name ID will stand, just before its 0 is written.
          size_name_at_ = t->data.size();
          t->u16(0);
          t->u16(n.range ? static_cast<uint32_t>(std::lround(n.range->first)) : 0);
          t->u16(n.range ? static_cast<uint32_t>(std::lround(n.range->second)) : 0);
          size_params_ = t;
          feature_params_["size"] = t;
          keep_feature();
        } else if constexpr (std::is_same_v<T, fea::SizeMenuName>) {
          size_names_.push_back(n.name);
        } else if constexpr (std::is_same_v<T, fea::FeatureNames>) {
          if (!feature_) return;
          // Parameters that name nothing are left out.
          uint16_t id = name_id(n.names);
          if (id == 0) return;
          auto t = std::make_shared<OtTable>();
          t->u16(0);
          t->u16(id);
          feature_params_[*feature_] = t;
          keep_feature();
        } else if constexpr (std::is_same_v<T, fea::CvParameters>) {
          if (!feature_) return;
          auto t = std::make_shared<OtTable>();
          t->u16(0);
          t->u16(name_id(n.label));
          t->u16(name_id(n.tooltip));
          t->u16(name_id(n.sample_text));
          t->u16(static_cast<uint32_t>(n.parameter_labels.size()));
          // Only the number of labels and the first ID are stored. The others follow from it,
          // because name_id hands out consecutive numbers: three labels from 260 on take 260, 261
          // and 262.
          uint16_t first = 0;
          for (std::size_t i = 0; i < n.parameter_labels.size(); ++i) {
            uint16_t id = name_id(n.parameter_labels[i]);
            if (i == 0) first = id;
          }
          t->u16(first);
          t->u16(static_cast<uint32_t>(n.characters.size()));
          for (uint32_t c : n.characters) {
            // Characters take three bytes: 0x1F600 is written as 0x01, then 0xF600.
            t->data.push_back(static_cast<uint8_t>(c >> 16));
            t->u16(c & 0xFFFF);
          }
          feature_params_[*feature_] = t;
          keep_feature();
        } else if constexpr (std::is_same_v<T, fea::SubtableBreak>) {
          subtable_break();
        } else if constexpr (std::is_same_v<T, fea::SingleSubst>) {
          add_single(n);
        } else if constexpr (std::is_same_v<T, fea::MultipleSubst>) {
          GlyphSeq out;
          // The glyphs of the replacement's sets are joined in order into one output sequence.
          for (const auto& r : n.replacement) {
            auto g = glyphs(r);
            out.insert(out.end(), g.begin(), g.end());
          }
          add_multiple(glyphs(n.context.input.at(0)), out, n.context, contextual(n.context, n.chained));
        } else if constexpr (std::is_same_v<T, fea::AlternateSubst>) {
          auto in = glyphs(n.context.input.at(0));
          auto alts = glyphs(n.alternates);
          const bool chained = contextual(n.context, n.chained);
          for (GlyphId g : in) {
            // Inside aalt the alternates join the collected ones, as the plain single
            // substitutions do, and no lookup is made.
            if (feature_ == "aalt" && !chained) {
              auto& list = aalt_alternates_[g];
              if (list.empty()) aalt_order_.push_back(g);
              for (GlyphId a : alts)
                if (std::find(list.begin(), list.end(), a) == list.end()) list.push_back(a);
              continue;
            }
            int target;
            if (chained) {
              int chain = get_lookup(LookupKind::chain_subst);
              target = new_chained(LookupKind::alternate_subst);
              lookups_[chain].rules.push_back({seq(n.context.prefix), {{g}}, seq(n.context.suffix), one_lookup(target)});
            } else {
              target = get_lookup(LookupKind::alternate_subst);
            }
            // Taken only after the lookups are created, as creating them may move the vector. Any
            // second definition for a glyph is refused, even an equal one.
            auto& l = lookups_[target];
            for (const auto& seg : l.alternate_segments)
              if (seg.count(g)) throw BuildError(said(lang_, {"variantes déjà définies pour le glyphe « {} »",
                                                       "already defined alternates for glyph \"{}\""}, order_.names[g]));
            l.alternate_segments.back()[g] = alts;
          }
        } else if constexpr (std::is_same_v<T, fea::LigatureSubst>) {
          auto parts = seq(n.context.input);
          GlyphId lig = gid(n.ligature);
          const bool chained = contextual(n.context, n.chained);
          int target;
          // A contextual ligature keeps the whole input in one rule and gets a single lookup,
          // which then holds all the spelled sequences.
          if (chained) {
            int chain = get_lookup(LookupKind::chain_subst);
            target = new_chained(LookupKind::ligature_subst);
            lookups_[chain].rules.push_back({seq(n.context.prefix), parts, seq(n.context.suffix), one_lookup(target)});
          } else {
            target = get_lookup(LookupKind::ligature_subst);
          }
          // Every sequence the classes of the components spell.
          std::vector<GlyphSeq> all{{}};
          // Extends every sequence by each glyph of the next component: [f g] followed by [i l]
          // gives f i, f l, g i and g l. An empty class leaves no sequence, so the rule adds
          // nothing. The limit is tested after each component, before the list can multiply again.
          for (const auto& p : parts) {
            std::vector<GlyphSeq> next;
            for (const auto& prefix : all)
              for (GlyphId g : p) {
                auto s = prefix;
                s.push_back(g);
                next.push_back(std::move(s));
              }
            all = std::move(next);
            if (all.size() > 1'000'000) throw BuildError(said(lang_, {"une règle de ligature épelle trop de suites",
                                                               "a ligature rule spells too many sequences"}));
          }
          for (auto& s : all) lookups_[target].ligature_segments.back()[s] = lig;
        } else if constexpr (std::is_same_v<T, fea::ReverseChainSubst>) {
          auto& l = cur(LookupKind::reverse_subst);
          auto in = glyphs(n.context.input.at(0));
          auto out = glyphs(n.replacement);
          if (out.size() == 1 && in.size() > 1) out.assign(in.size(), out[0]);
          LookupData::Reverse r{seq(n.context.prefix), seq(n.context.suffix), {}};
          for (std::size_t i = 0; i < in.size() && i < out.size(); ++i) r.mapping[in[i]] = out[i];
          l.reverse.push_back(std::move(r));
        } else if constexpr (std::is_same_v<T, fea::ChainContextSubst> || std::is_same_v<T, fea::ChainContextPos>) {
          constexpr auto kind = std::is_same_v<T, fea::ChainContextSubst> ? LookupKind::chain_subst : LookupKind::chain_pos;
          int chain = get_lookup(kind);
          ContextRule r{seq(n.context.prefix), seq(n.context.input), seq(n.context.suffix), {}};
          for (const auto& list : n.lookups) {
            std::vector<int> ids;
            for (const auto& name : list) {
              // Lookups must be defined before they are named. One without rules is left out of
              // its position's list, but the position keeps its place.
              auto it = named_.find(name);
              if (it == named_.end()) throw BuildError(said(lang_, {"lookup inconnu {}", "unknown lookup {}"}, name));
              if (it->second >= 0) ids.push_back(it->second);
            }
            r.lookups.push_back(ids);
          }
          lookups_[chain].rules.push_back(std::move(r));
        } else if constexpr (std::is_same_v<T, fea::IgnoreSubst> || std::is_same_v<T, fea::IgnorePos>) {
          LookupKind kind = LookupKind::chain_pos;
          if constexpr (std::is_same_v<T, fea::IgnoreSubst>) kind = n.reverse ? LookupKind::reverse_subst : LookupKind::chain_subst;
          if (kind == LookupKind::reverse_subst) {
            auto& l = cur(kind);
            for (const auto& c : n.contexts) l.reverse.push_back({seq(c.prefix), seq(c.suffix), {}});
            return;
          }
          // An ignore rule is a contextual rule without lookups. Matching it ends the search at
          // that glyph, so it shields the glyph only from the rules that come after it.
          int chain = get_lookup(kind);
          for (const auto& c : n.contexts)
            lookups_[chain].rules.push_back({seq(c.prefix), seq(c.input), seq(c.suffix), {}});
        } else if constexpr (std::is_same_v<T, fea::SinglePos>) {
          if (n.chained || !n.prefix.empty() || !n.suffix.empty()) {
            add_pos_chained(n);
            return;
          }
          auto& l = cur(LookupKind::single_pos);
          for (const auto& [set, v] : n.positions) {
            // A missing record counts as an empty value, so the glyphs are still entered.
            auto ov = value(v ? &*v : nullptr, false).value_or(OtValue{});
            for (GlyphId g : glyphs(set)) {
              auto f = l.single_pos.find(g);
              if (f != l.single_pos.end() && !(f->second == ov))
                throw BuildError(said(lang_, {"position différente déjà définie pour le glyphe « {} »",
                                       "already defined different position for glyph \"{}\""}, order_.names[g]));
              l.single_pos[g] = ov;
            }
          }
        } else if constexpr (std::is_same_v<T, fea::PairPos>) {
          // The number is needed to share values within the lookup; the reference is taken once
          // the values are in.
          const int number = get_lookup(LookupKind::pair_pos);
          const LookupData::PairValues values{pair_value(number, n.first_value.get()),
                                              pair_value(number, n.second_value.get())};
          auto& l = lookups_[number];
          // Two plain glyph names, or an enumerated rule, make glyph pairs: enum [A B] [V W] gives
          // four. The first value for a pair stands. Any class without enum makes a class pair,
          // even a class of one glyph, and class pairs keep their order and their breaks.
          bool specific = std::holds_alternative<fea::GlyphName>(n.first) && std::holds_alternative<fea::GlyphName>(n.second);
          if (n.enumerated || specific) {
            for (GlyphId a : glyphs(n.first))
              for (GlyphId b : glyphs(n.second)) l.glyph_pairs.try_emplace({a, b}, values);
          } else {
            l.class_pairs.push_back({glyphs(n.first), glyphs(n.second), values});
          }
        } else if constexpr (std::is_same_v<T, fea::CursivePos>) {
          auto& l = cur(LookupKind::cursive_pos);
          for (GlyphId g : glyphs(n.glyphs)) l.cursive[g] = {anchor(*n.entry), anchor(*n.exit)};
        } else if constexpr (std::is_same_v<T, fea::MarkBasePos> || std::is_same_v<T, fea::MarkMarkPos>) {
          constexpr auto kind = std::is_same_v<T, fea::MarkBasePos> ? LookupKind::mark_base_pos : LookupKind::mark_mark_pos;
          const int number = get_lookup(kind);
          add_marks(number, n.marks);
          auto& l = lookups_[number];
          const fea::GlyphSet* bases;
          if constexpr (std::is_same_v<T, fea::MarkBasePos>) bases = &n.bases;
          else bases = &n.base_marks;
          // Worked out at the first mark that needs it and then reused, as one statement may name
          // many marks.
          std::optional<GlyphSeq> base_ids;
          for (const auto& m : n.marks) {
            if (!m.mark_class) continue;
            auto a = anchor(m.anchor);
            if (!base_ids) base_ids = glyphs(*bases);
            for (GlyphId g : *base_ids) {
              // The row is made even for a NULL anchor, so the glyph counts as a base in the
              // lookup, with no anchor for that class.
              auto& row = l.bases[g];
              if (a) row[m.mark_class->name] = *a;
            }
          }
        } else if constexpr (std::is_same_v<T, fea::MarkLigaturePos>) {
          const int number = get_lookup(LookupKind::mark_lig_pos);
          auto& l = lookups_[number];
          // One map for each component, in order. A component without anchors keeps its empty map,
          // as leaving it out would shift the anchors of those after it.
          std::vector<std::map<std::string, OtAnchor>> components;
          for (const auto& comp : n.components) {
            add_marks(number, comp);
            std::map<std::string, OtAnchor> anchors;
            for (const auto& m : comp)
              if (m.mark_class)
                if (auto a = anchor(m.anchor)) anchors[m.mark_class->name] = *a;
            components.push_back(std::move(anchors));
          }
          for (GlyphId g : glyphs(n.ligatures)) l.ligatures[g] = components;
        }
      },
      st.node);
}

// Lists what a lookup can turn each glyph into, for aalt. Single and alternate substitutions are
// read directly, and a contextual one through the lookups its rules apply, one level deep. Other
// kinds give nothing.
std::map<GlyphId, GlyphSeq> alternates_of(const LookupData& l, const std::vector<LookupData>& all, int depth = 0) {
  std::map<GlyphId, GlyphSeq> out;
  if (l.kind == LookupKind::single_subst) {
    for (const auto& seg : l.single)
      for (auto [a, b] : seg) out[a].push_back(b);
  } else if (l.kind == LookupKind::alternate_subst) {
    for (const auto& seg : l.alternate_segments)
      for (const auto& [a, b] : seg) out[a] = b;
  } else if (l.kind == LookupKind::chain_subst && depth == 0) {
    for (const auto& r : l.rules)
      for (const auto& list : r.lookups)
        for (int n : list)
          for (auto& [g, alts] : alternates_of(all[n], all, 1)) {
            auto& dst = out[g];
            for (GlyphId a : alts)
              if (std::find(dst.begin(), dst.end(), a) == dst.end()) dst.push_back(a);
          }
  }
  return out;
}

void Builder::build_aalt() {
  if (!aalt_seen_) return;
  auto alternates = aalt_alternates_;
  auto order = aalt_order_;
  // Alternates written in aalt come first, then those of the features it
  // names, in the order the features were defined.
  std::set<std::string> sources(aalt_features_.begin(), aalt_features_.end());
  // Lookups registered under aalt itself are read as well, for instance those of contextual rules
  // written there.
  sources.insert("aalt");
  for (const auto& key : feature_order_) {
    if (!sources.count(std::get<2>(key))) continue;
    for (int n : features_[key])
      for (const auto& [g, alts] : alternates_of(lookups_[n], lookups_)) {
        auto& dst = alternates[g];
        if (dst.empty() && std::find(order.begin(), order.end(), g) == order.end()) order.push_back(g);
        // A feature present in several language systems is read once for each; the test keeps its
        // alternates from being listed again.
        for (GlyphId a : alts)
          if (std::find(dst.begin(), dst.end(), a) == dst.end()) dst.push_back(a);
      }
  }
  std::map<GlyphId, GlyphId> single;
  std::map<GlyphId, GlyphSeq> multi;
  for (const auto& [g, alts] : alternates) {
    // A glyph with one alternate goes to a single substitution, one with more to an alternate
    // substitution, where the user can choose among them.
    if (alts.size() == 1) single[g] = alts[0];
    else if (alts.size() > 1) multi[g] = alts;
  }
  // The walk's own aalt entries are dropped. If any alternates were found, new ones are made below
  // for the default language systems.
  std::vector<FeatureKey> keep_order;
  for (const auto& key : feature_order_)
    if (std::get<2>(key) == "aalt") features_.erase(key);
    else keep_order.push_back(key);
  feature_order_ = keep_order;
  if (single.empty() && multi.empty()) return;
  // The aalt lookups come first; the others shift up.
  int added = (single.empty() ? 0 : 1) + (multi.empty() ? 0 : 1);
  for (auto& l : lookups_)
    for (auto& r : l.rules)
      for (auto& list : r.lookups)
        for (int& n : list) n += added;
  for (auto& [key, list] : features_)
    for (int& n : list) n += added;
  std::vector<LookupData> front;
  if (!single.empty()) {
    LookupData l;
    l.kind = LookupKind::single_subst;
    l.single[0] = single;
    front.push_back(std::move(l));
  }
  if (!multi.empty()) {
    LookupData l;
    l.kind = LookupKind::alternate_subst;
    l.alternate_segments[0] = multi;
    front.push_back(std::move(l));
  }
  lookups_.insert(lookups_.begin(), front.begin(), front.end());
  std::vector<FeatureKey> aalt_keys;
  for (const auto& [script, lang] : default_systems_) {
    FeatureKey key{script, lang, "aalt"};
    std::vector<int> ids;
    for (int i = 0; i < added; ++i) ids.push_back(i);
    features_[key] = ids;
    aalt_keys.push_back(key);
  }
  feature_order_.insert(feature_order_.begin(), aalt_keys.begin(), aalt_keys.end());
}

// GSUB and GPOS number their types separately, so 1 stands for a single substitution or a single
// positioning. The flag matters only for the contextual kinds.
uint16_t lookup_type(LookupKind k, bool chaining_context) {
  switch (k) {
    case LookupKind::single_subst: return 1;
    case LookupKind::multiple_subst: return 2;
    case LookupKind::alternate_subst: return 3;
    case LookupKind::ligature_subst: return 4;
    case LookupKind::chain_subst: return chaining_context ? 6 : 5;
    case LookupKind::reverse_subst: return 8;
    case LookupKind::single_pos: return 1;
    case LookupKind::pair_pos: return 2;
    case LookupKind::cursive_pos: return 3;
    case LookupKind::mark_base_pos: return 4;
    case LookupKind::mark_lig_pos: return 5;
    case LookupKind::mark_mark_pos: return 6;
    case LookupKind::chain_pos: return chaining_context ? 8 : 7;
  }
  return 0;
}

// Contextual positioning is written in the chaining form in any case. A contextual substitution
// takes it only when some rule has a prefix or a suffix, so one with bare inputs becomes type 5
// instead of 6.
bool chaining(const LookupData& l) {
  if (l.kind == LookupKind::chain_pos) return true;
  for (const auto& r : l.rules)
    if (!r.prefix.empty() || !r.suffix.empty()) return true;
  return false;
}

// A lookup table; with `extension` each subtable sits behind an extension
// subtable with a 32-bit offset.
TablePtr lookup_table(const LookupData& l, const std::vector<TablePtr>& subtables, bool gpos, bool extension) {
  uint16_t type = lookup_type(l.kind, chaining(l));
  auto t = std::make_shared<OtTable>();
  // The lookup carries the extension type, 7 in GSUB and 9 in GPOS, while each extension subtable
  // names the real type.
  t->u16(extension ? (gpos ? 9 : 7) : type);
  t->u16(l.flag);
  t->u16(static_cast<uint32_t>(subtables.size()));
  for (const auto& s : subtables) {
    if (extension) {
      auto e = std::make_shared<OtTable>();
      e->u16(1);
      e->u16(type);
      e->offset(s, true);
      t->offset(e);
    } else {
      t->offset(s);
    }
  }
  // The index of the filter set comes after the last subtable offset, so it must be written after
  // the loop.
  if (l.filter_set) t->u16(*l.filter_set);
  return t;
}

std::optional<Bytes> Builder::build_table(bool gpos) {
  std::vector<int> members;
  // The index field is shared by both tables and holds a lookup's place in the one being built, or
  // -1. For a substitution, a positioning and a substitution it is 0, -1, 1 in GSUB and -1, 0, -1
  // in GPOS. It must be set before the feature lists are read.
  for (auto& l : lookups_) l.index = -1;
  for (std::size_t i = 0; i < lookups_.size(); ++i)
    if (is_gpos(lookups_[i].kind) == gpos) {
      lookups_[i].index = static_cast<int>(members.size());
      members.push_back(static_cast<int>(i));
    }
  // Features, sorted by tag, then language, then script; equal lookup lists share a record.
  std::vector<FeatureKey> keys = feature_order_;
  std::sort(keys.begin(), keys.end(), [](const FeatureKey& a, const FeatureKey& b) {
    return std::tie(std::get<2>(a), std::get<1>(a), std::get<0>(a)) < std::tie(std::get<2>(b), std::get<1>(b), std::get<0>(b));
  });
  // Two language systems whose feature has the same tag and the same lookups point to one record.
  // If the lists differ, the tag gets several records.
  std::map<std::pair<std::string, std::vector<uint16_t>>, uint16_t> feature_ids;
  std::vector<std::pair<std::string, std::vector<uint16_t>>> feature_records;
  // By script, then language: the feature indices, and the index of the required feature.
  std::map<std::string, std::map<std::string, std::pair<std::vector<uint16_t>, uint16_t>>> scripts;
  for (const auto& key : keys) {
    const auto& [script, lang, tag] = key;
    std::vector<uint16_t> idx;
    for (int n : features_[key])
      if (lookups_[n].index >= 0) idx.push_back(static_cast<uint16_t>(lookups_[n].index));
    auto params = feature_params_.find(tag);
    // The size parameters belong to GPOS, and those of other features to GSUB. They keep a feature
    // without lookups in that table alone.
    bool has_params = params != feature_params_.end() && (tag == "size") == gpos;
    const bool varied =
        (!gpos && options_.feature_variations && tag == options_.feature_variations->feature) || block_varied(tag, gpos);
    // A feature with nothing for this table is left out, unless it has parameters or a variation
    // that needs its record.
    if (idx.empty() && !has_params && !varied) continue;
    auto fk = std::make_pair(tag, idx);
    auto it = feature_ids.find(fk);
    if (it == feature_ids.end()) {
      it = feature_ids.emplace(fk, static_cast<uint16_t>(feature_records.size())).first;
      feature_records.push_back(fk);
    }
    // 0xFFFF says that there is no required feature. A required one is written in its own field
    // and not among the others.
    auto& ls = scripts[script].try_emplace(lang, std::vector<uint16_t>{}, uint16_t{0xFFFF}).first->second;
    if (auto r = required_.find({script, lang}); r != required_.end() && r->second == tag) ls.second = it->second;
    else ls.first.push_back(it->second);
  }
  // Without features and lookups there is no table at all, which differs from an empty one.
  if (scripts.empty() && feature_records.empty() && members.empty()) return std::nullopt;

  std::string error;
  // Built once and used again by every packing attempt below; an extension only changes how a
  // lookup points to its subtables.
  std::vector<std::vector<TablePtr>> subtables;
  for (int n : members) {
    stop_if_cancelled(options_.cancel);
    subtables.push_back(build_subtables(lookups_[n], lookups_, order_.names, error, lang_));
    if (!error.empty()) throw BuildError(error);
  }

  auto script_list = std::make_shared<OtTable>();
  script_list->u16(static_cast<uint32_t>(scripts.size()));
  for (const auto& [tag, langs] : scripts) {
    auto s = std::make_shared<OtTable>();
    auto langsys = [](const std::pair<std::vector<uint16_t>, uint16_t>& ls) {
      auto t = std::make_shared<OtTable>();
      t->u16(0);
      t->u16(ls.second);
      t->u16(static_cast<uint32_t>(ls.first.size()));
      for (auto f : ls.first) t->u16(f);
      return t;
    };
    // The default language has its own offset and is not counted among the named ones: dflt, ROM
    // and TRK give a count of 2. The map's order writes the tags sorted, as the format asks.
    auto d = langs.find("dflt");
    s->offset(d != langs.end() ? langsys(d->second) : nullptr);
    s->u16(static_cast<uint32_t>(langs.size() - (d != langs.end())));
    for (const auto& [lang, ls] : langs) {
      if (lang == "dflt") continue;
      s->tag(lang);
      s->offset(langsys(ls));
    }
    script_list->tag(tag);
    script_list->offset(s);
  }
  auto feature_list = std::make_shared<OtTable>();
  feature_list->u16(static_cast<uint32_t>(feature_records.size()));
  for (const auto& [tag, idx] : feature_records) {
    auto f = std::make_shared<OtTable>();
    auto params = feature_params_.find(tag);
    f->offset(params != feature_params_.end() ? params->second : nullptr);
    f->u16(static_cast<uint32_t>(idx.size()));
    for (auto i : idx) f->u16(i);
    feature_list->tag(tag);
    feature_list->offset(f);
  }
  // Lookups asked to be extensions are; when the list does not fit in 16-bit
  // offsets, the largest remaining lookups are promoted one by one.
  std::vector<bool> extension(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) extension[i] = lookups_[members[i]].extension;
  const TablePtr variations = feature_variations_table(feature_records, gpos);
  // Wraps a given lookup list with the parts that do not change between attempts. Version 1.1 is
  // used only with variations, whose 32-bit offset comes last.
  auto head_table = [&](const std::shared_ptr<OtTable>& lookup_list) {
    auto head = std::make_shared<OtTable>();
    head->u32(variations ? 0x00010001 : 0x00010000);
    head->offset(script_list);
    head->offset(feature_list);
    head->offset(lookup_list);
    if (variations) head->offset(variations, true);
    return head;
  };
  {
    // Usually everything fits as asked: the table is packed once. Only on an
    // overflow are the lookups measured one by one below.
    auto lookup_list = std::make_shared<OtTable>();
    lookup_list->u16(static_cast<uint32_t>(members.size()));
    for (std::size_t i = 0; i < members.size(); ++i)
      lookup_list->offset(lookup_table(lookups_[members[i]], subtables[i], gpos, extension[i]));
    if (auto bytes = pack(*head_table(lookup_list))) return bytes;
  }
  // Each round returns, throws or turns one more lookup into an extension. There are as many
  // lookups to turn as members, so the loop ends.
  for (;;) {
    auto lookup_list = std::make_shared<OtTable>();
    lookup_list->u16(static_cast<uint32_t>(members.size()));
    std::vector<std::size_t> sizes(members.size());
    bool subtable_overflow = false;
    for (std::size_t i = 0; i < members.size(); ++i) {
      auto t = lookup_table(lookups_[members[i]], subtables[i], gpos, extension[i]);
      // Packing the lookup alone gives its size and shows whether it overflows by itself. If so it
      // becomes an extension and the round starts over, since the list is only partly filled. A
      // lookup that is already an extension has no further way out.
      auto packed = pack(*t);
      if (!packed) {
        if (extension[i]) throw BuildError(said(lang_, {"une sous-table du lookup {} est trop grande",
                                                 "a subtable of lookup {} is too large"}, std::to_string(i)));
        extension[i] = true;
        subtable_overflow = true;
        break;
      }
      sizes[i] = packed->size();
      lookup_list->offset(t);
    }
    if (subtable_overflow) continue;
    if (auto bytes = pack(*head_table(lookup_list))) return bytes;
    // The largest one frees the most room: among 900, 40000 and 12000 bytes, the second goes
    // first. When none is left to promote, the table cannot be written.
    std::size_t best = SIZE_MAX, best_size = 0;
    for (std::size_t i = 0; i < members.size(); ++i)
      if (!extension[i] && sizes[i] > best_size) best = i, best_size = sizes[i];
    if (best == SIZE_MAX) throw BuildError(said(lang_, {"{} est trop grande pour ses décalages",
                                                 "{} is too large for its offsets"}, std::string(gpos ? "GPOS" : "GSUB")));
    extension[best] = true;
  }
}

std::optional<Bytes> Builder::build_gdef() {
  std::map<GlyphId, uint16_t> classes = glyph_classes_;
  // Without written classes they follow from use: bases are 1, ligatures 2, marks 3. The loop over
  // the mark classes comes last, so a glyph of a mark class ends as a mark even if some lookup
  // also uses it as a base.
  if (!explicit_classes_) {
    for (const auto& l : lookups_) {
      if (l.kind == LookupKind::mark_base_pos)
        for (const auto& [g, a] : l.bases) classes[g] = 1;
      if (l.kind == LookupKind::mark_lig_pos)
        for (const auto& [g, a] : l.ligatures) classes[g] = 2;
      if (l.kind == LookupKind::mark_mark_pos)
        for (const auto& [g, a] : l.bases) classes[g] = 3;
      if (l.kind == LookupKind::mark_base_pos || l.kind == LookupKind::mark_lig_pos || l.kind == LookupKind::mark_mark_pos)
        for (const auto& [g, m] : l.marks) classes[g] = 3;
    }
    for (const auto& [name, defs] : mark_classes_)
      for (const auto& [gs, a] : defs)
        for (GlyphId g : gs) classes[g] = 3;
  }
  const std::optional<Bytes> store = options_.variable_values ? options_.variable_values->store() : std::nullopt;
  bool any = !classes.empty() || !attach_.empty() || !caret_pos_.empty() || !caret_index_.empty() ||
             !mark_attach_.empty() || !filter_set_ids_.empty() || store;
  if (!any) return std::nullopt;
  auto t = std::make_shared<OtTable>();
  // The version says which offsets the header has: 1.2 adds the mark filter sets and 1.3 the
  // variation store. It must match the fields written further down.
  t->u32(store ? 0x00010003 : filter_set_ids_.empty() ? 0x00010000 : 0x00010002);
  t->offset(classes.empty() ? nullptr : class_def_table(classes));
  if (attach_.empty()) {
    t->offset(nullptr);
  } else {
    auto a = std::make_shared<OtTable>();
    std::vector<GlyphId> glyphs;
    // Coverage and attachment lists are both written in the map's glyph order, because a reader
    // finds a glyph's list by its place in the coverage.
    for (const auto& [g, p] : attach_) glyphs.push_back(g);
    a->offset(coverage_table(glyphs));
    a->u16(static_cast<uint32_t>(attach_.size()));
    for (const auto& [g, points] : attach_) {
      auto p = std::make_shared<OtTable>();
      p->u16(static_cast<uint32_t>(points.size()));
      for (int x : points) p->u16(static_cast<uint32_t>(x));
      a->offset(p);
    }
    t->offset(a);
  }
  if (caret_pos_.empty() && caret_index_.empty()) {
    t->offset(nullptr);
  } else {
    // A glyph may have carets of either kind or of both, so the coverage is made from the union
    // and the loop below follows the same order.
    std::set<GlyphId> glyphs;
    for (const auto& [g, c] : caret_pos_) glyphs.insert(g);
    for (const auto& [g, c] : caret_index_) glyphs.insert(g);
    auto list = std::make_shared<OtTable>();
    list->offset(coverage_table({glyphs.begin(), glyphs.end()}));
    list->u16(static_cast<uint32_t>(glyphs.size()));
    for (GlyphId g : glyphs) {
      auto lig = std::make_shared<OtTable>();
      std::vector<TablePtr> carets;
      if (auto it = caret_pos_.find(g); it != caret_pos_.end()) {
        // Sorted in a copy, as carets are expected in rising order. Coordinates are written first,
        // as format 1, then contour points, as format 2.
        auto sorted = it->second;
        std::sort(sorted.begin(), sorted.end());
        for (int c : sorted) {
          auto cv = std::make_shared<OtTable>();
          cv->u16(1);
          cv->i16(c);
          carets.push_back(cv);
        }
      }
      if (auto it = caret_index_.find(g); it != caret_index_.end()) {
        auto sorted = it->second;
        std::sort(sorted.begin(), sorted.end());
        for (int c : sorted) {
          auto cv = std::make_shared<OtTable>();
          cv->u16(2);
          cv->u16(static_cast<uint32_t>(c));
          carets.push_back(cv);
        }
      }
      lig->u16(static_cast<uint32_t>(carets.size()));
      for (auto& c : carets) lig->offset(c);
      list->offset(lig);
    }
    t->offset(list);
  }
  t->offset(mark_attach_.empty() ? nullptr : class_def_table(mark_attach_));
  if (!filter_set_ids_.empty()) {
    std::vector<std::pair<uint16_t, std::vector<GlyphId>>> sets;
    // The map is ordered by glyphs, but lookups refer to a set by its ID. Sorting by ID puts each
    // set at the position its lookups name.
    for (const auto& [glyphs, id] : filter_set_ids_) sets.push_back({id, {glyphs.begin(), glyphs.end()}});
    std::sort(sets.begin(), sets.end());
    auto m = std::make_shared<OtTable>();
    m->u16(1);
    m->u16(static_cast<uint32_t>(sets.size()));
    for (const auto& [id, glyphs] : sets) m->offset(coverage_table(glyphs), true);
    t->offset(m);
  } else if (store) {
    // Version 1.3 has a field for the filter sets even when there are none. Without this null the
    // store's offset would be read in its place.
    t->offset(nullptr);
  }
  if (store) {
    auto s = std::make_shared<OtTable>();
    // The store comes already packed and is carried over byte for byte.
    s->data = *store;
    t->offset(s, true);
  }
  auto bytes = pack(*t);
  if (!bytes) throw BuildError(said(lang_, {"GDEF est trop grande pour ses décalages", "GDEF is too large for its offsets"}));
  return bytes;
}

// STAT from the feature code's `table STAT` block: the design axes in their
// order, then the axis values (format 1 for a value, 2 for a nominal value
// with its range, 3 for a value with its linked value, 4 for a location on
// several axes). Equal name lists share a name ID.
std::optional<Bytes> Builder::build_stat() {
  if (stat_statements_.empty()) return std::nullopt;
  std::map<std::vector<std::tuple<int, int, int, std::string>>, uint16_t> shared;
  // The key is the full list with platform, encoding, language and text, so "Regular" used by two
  // axis values takes one ID. Lists that hold the same names in another order count as different.
  auto names_id = [&](const std::vector<fea::NameString>& list) -> uint16_t {
    std::vector<std::tuple<int, int, int, std::string>> key;
    for (const auto& n : list) key.emplace_back(n.platform_id, n.encoding_id, n.language_id, n.text);
    auto [it, fresh] = shared.try_emplace(key, 0);
    if (fresh) it->second = name_id(list);
    return it->second;
  };
  std::vector<const fea::StatDesignAxis*> axes;
  std::vector<const fea::StatAxisValue*> values;
  std::optional<uint16_t> fallback;
  for (const fea::Statement* s : stat_statements_) {
    if (const auto* a = std::get_if<fea::StatDesignAxis>(&s->node)) axes.push_back(a);
    if (const auto* v = std::get_if<fea::StatAxisValue>(&s->node)) values.push_back(v);
    // The last fallback statement decides, whether it gives names or a number.
    if (const auto* e = std::get_if<fea::StatElidedFallbackName>(&s->node)) fallback = names_id(e->names);
    if (const auto* e = std::get_if<fea::StatElidedFallbackNameId>(&s->node))
      fallback = static_cast<uint16_t>(e->name_id);
  }
  // The index is the place among the DesignAxis statements, the order in which the axis records
  // are written, and not the axis's order field.
  auto axis_index = [&](const std::string& tag) -> uint16_t {
    for (std::size_t i = 0; i < axes.size(); ++i)
      if (axes[i]->tag == tag) return static_cast<uint16_t>(i);
    throw BuildError(said(lang_, {"STAT : l'emplacement de la valeur d'axe nomme {}, qui n'a pas de DesignAxis",
                           "STAT: the axis value's location names {}, which has no DesignAxis"}, tag));
  };
  // 16.16 fixed point: 1.5 becomes 0x00018000 and -1 becomes 0xFFFF0000. The upper bound rounds to
  // the largest 32-bit signed value, so the conversion cannot overflow.
  auto fixed = [](double v) {
    return static_cast<uint32_t>(static_cast<int32_t>(std::lround(std::clamp(v, -32768.0, 32767.99998) * 65536.0)));
  };
  // Names and values go axis by axis (the axis, then its values), then the
  // values on several axes, as other compilers order them.
  std::vector<uint16_t> axis_names;
  std::vector<std::pair<const fea::StatAxisValue*, uint16_t>> ordered;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    axis_names.push_back(names_id(axes[i]->names));
    for (const fea::StatAxisValue* v : values)
      if (v->locations.size() == 1 && axis_index(v->locations.front().tag) == i) ordered.emplace_back(v, names_id(v->names));
  }
  // The loop above looks tags up only if there is an axis. Asking again here reports a value whose
  // tag is unknown when there is none.
  for (const fea::StatAxisValue* v : values) {
    if (v->locations.size() == 1) axis_index(v->locations.front().tag);  // an unknown tag is refused
    if (v->locations.size() > 1) ordered.emplace_back(v, names_id(v->names));
  }
  auto t = std::make_shared<OtTable>();
  bool any_format4 = false;
  auto records = std::make_shared<OtTable>();
  for (std::size_t i = 0; i < axes.size(); ++i) {
    records->tag(axes[i]->tag);
    records->u16(axis_names[i]);
    records->u16(static_cast<uint32_t>(axes[i]->order));
  }
  // A table of its own, because the offsets of the axis values count from the start of this array.
  auto offsets = std::make_shared<OtTable>();
  for (const auto& [v, name] : ordered) {
    auto value = std::make_shared<OtTable>();
    if (v->locations.size() > 1) {
      any_format4 = true;
      value->u16(4);
      value->u16(static_cast<uint32_t>(v->locations.size()));
      value->u16(v->flags);
      value->u16(name);
      for (const auto& l : v->locations) {
        value->u16(axis_index(l.tag));
        value->u32(fixed(l.values.empty() ? 0 : l.values.front()));
      }
    } else {
      const auto& l = v->locations.front();
      // The number of values picks the format: 400 alone gives 1, 400 with a linked 700 gives 3,
      // and 400 with the range 300 to 500 gives 2.
      const int format = l.values.size() == 3 ? 2 : l.values.size() == 2 ? 3 : 1;
      value->u16(static_cast<uint32_t>(format));
      value->u16(axis_index(l.tag));
      value->u16(v->flags);
      value->u16(name);
      for (double x : l.values) value->u32(fixed(x));
    }
    offsets->offset(value);
  }
  t->u16(1);
  // Format 4 came with version 1.2, so the minor version rises only if such a value is present.
  t->u16(any_format4 ? 2 : 1);
  // The size of one axis record: four bytes of tag, two of name ID, two of order.
  t->u16(8);
  t->u16(static_cast<uint32_t>(axes.size()));
  t->offset(axes.empty() ? nullptr : records, true);
  t->u16(static_cast<uint32_t>(offsets->links.size()));
  t->offset(offsets->links.empty() ? nullptr : offsets, true);
  // Without a fallback statement, name ID 2 is used, the font's subfamily name.
  t->u16(fallback.value_or(2));
  auto bytes = pack(*t);
  if (!bytes) throw BuildError(said(lang_, {"STAT est trop grande pour ses décalages", "STAT is too large for its offsets"}));
  return bytes;
}

// The rules' lookups, in no feature of their own, and the varied feature in
// every language system (an empty one where the feature code has none).
void Builder::add_feature_variation_lookups() {
  const FeatureVariations& fv = *options_.feature_variations;
  for (const auto& rule : fv.rules) {
    // Every rule gets a lookup, even if none of its glyphs is in the font, so that
    // variation_lookups_ can be read by rule number. A pair with an absent glyph is skipped and is
    // no error.
    LookupData l;
    l.kind = LookupKind::single_subst;
    for (const auto& [from, to] : rule) {
      auto a = order_.ids.find(from), b = order_.ids.find(to);
      if (a != order_.ids.end() && b != order_.ids.end()) l.single.front()[a->second] = b->second;
    }
    lookups_.push_back(std::move(l));
    variation_lookups_.push_back(static_cast<int>(lookups_.size()) - 1);
  }
  // Gathered before the loop that adds to feature_order_, which must not be read while it grows.
  // With no feature at all, DFLT/dflt is used.
  std::set<std::pair<std::string, std::string>> systems;
  for (const auto& [script, lang, tag] : feature_order_) systems.insert({script, lang});
  if (systems.empty()) systems.insert({"DFLT", "dflt"});
  for (const auto& [script, lang] : systems) {
    FeatureKey key{script, lang, fv.feature};
    if (features_.try_emplace(key).second) feature_order_.push_back(key);
  }
}

// FeatureVariations: the records of the designspace rules (GSUB only), then
// one record per condition set of the `variation` blocks, in the order the
// blocks come; a condition set equal to one already written adds its
// feature's lookups to that record, since only the first record that matches
// applies. None when no record has lookups of this table.
TablePtr Builder::feature_variations_table(
    const std::vector<std::pair<std::string, std::vector<uint16_t>>>& records, bool gpos) const {
  using Condition = FeatureVariations::Condition;
  struct Record {
    std::vector<Condition> conditions;
    std::map<uint16_t, std::vector<uint16_t>> substitutions;  // feature index → its lookups there
  };
  std::vector<Record> out;
  auto index_of = [&](int lookup) { return lookups_[lookup].index; };
  // A tag may have several records when its language systems differ in lookups. Each one needs a
  // substitution of its own.
  auto features_tagged = [&](const std::string& tag) {
    std::vector<uint16_t> found;
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].first == tag) found.push_back(static_cast<uint16_t>(i));
    return found;
  };
  if (!gpos && options_.feature_variations) {
    const FeatureVariations& fv = *options_.feature_variations;
    for (const auto& record : fv.records) {
      std::vector<uint16_t> extra;
      for (size_t r : record.rules)
        if (r < variation_lookups_.size() && index_of(variation_lookups_[r]) >= 0)
          extra.push_back(static_cast<uint16_t>(index_of(variation_lookups_[r])));
      Record rec{record.conditions, {}};
      for (uint16_t i : features_tagged(fv.feature)) {
        // The alternate feature table replaces the whole feature, so the lookups it already has
        // are repeated. With 0 and 3 in the feature and 7 from the rules, the result is 0, 3, 7,
        // sorted and without repeats.
        std::vector<uint16_t> lookups = records[i].second;
        lookups.insert(lookups.end(), extra.begin(), extra.end());
        std::sort(lookups.begin(), lookups.end());
        lookups.erase(std::unique(lookups.begin(), lookups.end()), lookups.end());
        rec.substitutions.emplace(i, std::move(lookups));
      }
      out.push_back(std::move(rec));
    }
  }
  // Takes copies and sorts them, so two sets count as equal whatever the order of their
  // conditions.
  auto same_conditions = [](std::vector<Condition> x, std::vector<Condition> y) {
    auto key = [](const Condition& c) { return std::tuple(c.axis, c.minimum, c.maximum); };
    auto by_axis = [&](const Condition& p, const Condition& q) { return key(p) < key(q); };
    std::sort(x.begin(), x.end(), by_axis);
    std::sort(y.begin(), y.end(), by_axis);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [&](const Condition& p, const Condition& q) { return key(p) == key(q); });
  };
  bool any_block = false;
  if (options_.variable_values)
    for (const auto& block : block_variations_)
      for (const auto& [name, lookups] : block.sets) {
        auto set = condition_sets_.find(name);
        if (set == condition_sets_.end()) continue;
        std::vector<uint16_t> extra;
        for (int l : lookups)
          if (is_gpos(lookups_[l].kind) == gpos && index_of(l) >= 0) extra.push_back(static_cast<uint16_t>(index_of(l)));
        if (extra.empty()) continue;  // a record of no lookups would only hide the records after it
        any_block = true;
        std::vector<Condition> conditions;
        for (const auto& [tag, c] : set->second) conditions.push_back(c);
        auto rec = std::find_if(out.begin(), out.end(), [&](const Record& r) { return same_conditions(r.conditions, conditions); });
        if (rec == out.end()) rec = out.insert(out.end(), Record{std::move(conditions), {}});
        for (uint16_t i : features_tagged(block.feature)) {
          // A new entry starts from the feature's ordinary lookups, for the reason given above. An
          // entry that an earlier block or rule made for the same conditions is extended instead.
          auto [sub, fresh] = rec->substitutions.try_emplace(i, records[i].second);
          for (uint16_t x : extra)
            if (std::find(sub->second.begin(), sub->second.end(), x) == sub->second.end()) sub->second.push_back(x);
        }
      }
  if (out.empty() || (gpos && !any_block)) return nullptr;
  // 2.14 fixed point: 1.0 becomes 16384 and -0.5 becomes -8192. The upper bound is the largest
  // value that fits, 32767.
  auto f2dot14 = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -2.0, 1.99993896484375) * 16384.0)); };
  auto t = std::make_shared<OtTable>();
  t->u16(1);
  t->u16(0);
  t->u32(static_cast<uint32_t>(out.size()));
  for (const auto& record : out) {
    auto set = std::make_shared<OtTable>();
    set->u16(static_cast<uint32_t>(record.conditions.size()));
    for (const auto& c : record.conditions) {
      auto cond = std::make_shared<OtTable>();
      cond->u16(1);
      cond->u16(c.axis);
      cond->i16(f2dot14(c.minimum));
      cond->i16(f2dot14(c.maximum));
      set->offset(cond, true);
    }
    auto subst = std::make_shared<OtTable>();
    subst->u16(1);
    subst->u16(0);
    subst->u16(static_cast<uint32_t>(record.substitutions.size()));
    // The map hands out the feature indices in rising order, as the format requires.
    for (const auto& [index, lookups] : record.substitutions) {
      auto feature = std::make_shared<OtTable>();
      // No feature parameters in the alternate table.
      feature->u16(0);
      feature->u16(static_cast<uint32_t>(lookups.size()));
      for (uint16_t l : lookups) feature->u16(l);
      subst->u16(index);
      subst->offset(feature, true);
    }
    t->offset(set, true);
    t->offset(subst, true);
  }
  return t;
}

LayoutTables Builder::run() {
  // Must come before the walk, which merges whole mark classes into a lookup at their first use.
  collect_mark_classes(doc_.statements);
  walk(doc_.statements);
  // Needs the finished feature map and may renumber lookups. The lookups of the rules are added
  // after it, because the numbers in variation_lookups_ are not shifted there.
  build_aalt();
  if (options_.feature_variations) add_feature_variation_lookups();
  LayoutTables out;
  // Finished before GPOS starts, as both write the index field of the same lookups.
  out.gsub = build_table(false);
  out.gpos = build_table(true);
  // Last: the variation store holds the rows the positioning values took.
  out.gdef = build_gdef();
  out.stat = build_stat();
  // Copied last, because build_stat still adds names.
  out.names = names_;
  return out;
}

}  // namespace

// The boundary for exceptions: inside, any error unwinds the whole build, and the caller gets a
// result with a message and no partial tables. BuildError is caught first, since it is a
// std::exception too and would otherwise get the prefix.
Result<LayoutTables> build_layout_tables(const fea::Document& doc, const fea::GlyphMap& glyph_order,
                                         const LayoutOptions& options) {
  try {
    Builder b(doc, glyph_order, options);
    return b.run();
  } catch (const BuildError& e) {
    return fail(e.what());
  } catch (const std::exception& e) {
    return fail(said(options.lang, {"tables de mise en page : {}", "layout tables: {}"}, e.what()));
  }
}

}  // namespace quillora::compiler::layout
