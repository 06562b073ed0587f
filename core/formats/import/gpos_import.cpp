/*
 * Turns a font's GPOS table into kerning and named glyph anchors, and falls back to the legacy
 * kern table when GPOS gave no kerning. import_gpos_features sorts the referenced lookups by type:
 * kern pairs go to import_kerning_groups, mark lookups to AnchorReader, and several other types
 * are tallied for the notes. AnchorReader collects the marks and bases of each class, and
 * name_anchor_classes finds or names the class and lists placements, which are written into the
 * layers at the end. Positions sit in one pool and travel by slot number. Substitutions come last,
 * since they take the language systems found here.
 */
#include "core/formats/import/gpos_import.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <set>

#include "core/formats/import/gsub_import.h"
#include "core/common/text.h"
#include "core/formats/import/kerning_groups.h"
#include "core/formats/import/layout_feature_map.h"
#include "core/formats/import/layout_read.h"
#include "compiler/fea/glyph_map.h"
#include "core/model/kerning.h"

namespace quillora {

namespace {

// How many lookups of one kind were met, and the tags of the features that reach them.
struct Tally {
  uint64_t count = 0;
  std::set<std::string> tags;
};

// The kind of a positioning lookup that is counted rather than converted.
const char* tallied_kind(uint16_t type, bool kern) {
  // Null means that no note is due: a pair lookup reached from kern is converted elsewhere, and
  // mark types 4 and 6 are taken out before this is called. Types 7 and 8 share one name and so
  // one tally.
  switch (type) {
    case 1: return "SinglePos";
    case 2: return kern ? nullptr : "PairPos hors kern";
    case 3: return "CursivePos";
    case 5: return "MarkToLigature";
    case 7:
    case 8: return "contextuel";
    default: return nullptr;
  }
}

// Compares with the exact strings of tallied_kind, which also serve as tally keys; a wording
// changed there must be changed here too, or the English note shows the French one.
std::string english_kind(const std::string& kind) {
  if (kind == "PairPos hors kern") return "PairPos outside kern";
  if (kind == "contextuel") return "contextual";
  return kind;
}

std::string joined(const std::set<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// Glyphs in ascending id order, repeats in their order. Coverage tables list
// their glyphs in that order already, so most lists need no sort.
void by_glyph(AnchoredGlyphs& glyphs) {
  // The sort must be stable: callers let the last of several records of a glyph win, which depends
  // on repeats keeping their reading order.
  auto lower = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(glyphs.begin(), glyphs.end(), lower)) std::stable_sort(glyphs.begin(), glyphs.end(), lower);
}

// Two anchors of `positions` within 0.01 of each other at every master.
bool close(const AnchorPositions& positions, uint32_t a, uint32_t b) {
  const auto* pa = positions[a];
  const auto* pb = positions[b];
  // One master that differs is enough to tell two anchors apart, even if they coincide at the
  // default. A distance of 0.005 on an axis passes, 0.01 does not.
  for (size_t i = 0; i < positions.masters; ++i) {
    if (std::abs(pa[i].first - pb[i].first) >= 0.01 || std::abs(pa[i].second - pb[i].second) >= 0.01) return false;
  }
  return true;
}

// The mark-to-base and mark-to-mark subtables turned into anchors.
struct AnchorReader {
  // Null when the font has no variation store; anchors then have the same position at every
  // master.
  const ItemVariationStore* store;
  const std::vector<std::vector<int16_t>>& locations;
  // Grows over all the subtables read, so slots from earlier subtables stay valid. Its initializer
  // reads `locations`, which must stay declared above it.
  AnchorPositions positions{locations.size(), {}};
  // Shared by all mark lookups of the font, so that many subtables pointing at the same large data
  // cannot multiply the work without limit.
  WorkBudget budget{uint64_t{1} << 22};
  std::vector<AnchorClassGlyphs> classes;  // of the subtable being read

  // The anchor at `offset` of `base`, its position at each master added to
  // the pool: its slot, or nothing.
  std::optional<uint32_t> anchor(ByteView base, uint64_t offset) {
    auto table = sub_view(base, offset, 6);
    if (!table) return std::nullopt;
    const uint16_t format = load_u16(table->data());
    // The first 6 bytes, already checked, hold format, x and y. Format 2 adds one 16-bit field and
    // format 3 two, hence 8 and 10 bytes; of format 2 just x and y are used.
    if (format < 1 || format > 3 || (format == 2 && table->size() < 8) || (format == 3 && table->size() < 10)) {
      return std::nullopt;
    }
    const double x = static_cast<int16_t>(load_u16(table->data() + 2));
    const double y = static_cast<int16_t>(load_u16(table->data() + 4));
    std::optional<std::pair<uint16_t, uint16_t>> x_row, y_row;
    if (format == 3) {
      x_row = variation_index(*table, load_u16(table->data() + 6));
      y_row = variation_index(*table, load_u16(table->data() + 8));
    }
    // Taken before the values go in, so it is the number of the anchor being added. Both branches
    // must add exactly one pair per master, because a slot is read back as a run of that length.
    const uint32_t slot = positions.count();
    if (!store || (!x_row && !y_row)) {
      for (size_t m = 0; m < locations.size(); ++m) positions.values.emplace_back(x, y);
    } else {
      const std::vector<double> xs = value_per_master(x, x_row, store, locations);
      const std::vector<double> ys = value_per_master(y, y_row, store, locations);
      for (size_t m = 0; m < locations.size(); ++m) positions.values.emplace_back(xs[m], ys[m]);
    }
    return slot;
  }

  // Reads one subtable of type 4 or 6. Both have the same layout; in a mark-to-mark subtable the
  // "bases" are themselves marks, which therefore get the plain anchor name as well as any
  // underscored one.
  void subtable(ByteView sub, std::vector<AnchorClassRecord>& registry, size_t default_index, double x_height,
                std::vector<AnchorPlacement>& placements) {
    if (sub.size() < 12 || locations.empty()) return;
    auto mark_cov = sub_view(sub, load_u16(sub.data() + 2), 4);
    auto base_cov = sub_view(sub, load_u16(sub.data() + 4), 4);
    const uint32_t class_count = load_u16(sub.data() + 6);
    auto mark_array = sub_view(sub, load_u16(sub.data() + 8), 2);
    auto base_array = sub_view(sub, load_u16(sub.data() + 10), 2);
    if (!mark_cov || !base_cov || class_count == 0 || !mark_array || !base_array) return;
    auto marks_covered = read_coverage(*mark_cov);
    auto bases_covered = read_coverage(*base_cov);
    if (!marks_covered || !bases_covered || !budget.spend(marks_covered->size() + bases_covered->size())) return;
    // Emptied instead of rebuilt, so that the lists keep their memory from one subtable to the
    // next.
    for (AnchorClassGlyphs& c : classes) {
      c.bases.clear();
      c.marks.clear();
    }
    classes.resize(class_count);
    const uint64_t base_count = load_u16(base_array->data());
    // A base record holds one 16-bit offset per class. With 3 classes it takes 6 bytes, and the
    // offset of record 2, class 1 lies at 2 + 12 + 2 = 16.
    const uint64_t record = uint64_t{class_count} * 2;
    // Record j belongs to the j-th glyph of the coverage, so the shorter of the two lists sets the
    // end.
    for (uint64_t j = 0; j < base_count && j < bases_covered->size(); ++j) {
      // A record outside the array or a spent budget ends the bases here; those read so far are
      // kept and the marks are still tried.
      if (!range_inside(2 + record * j, record, base_array->size()) || !budget.spend(class_count)) break;
      for (uint32_t c = 0; c < class_count; ++c) {
        const uint16_t offset = load_u16(base_array->data() + 2 + record * j + 2 * c);
        if (auto slot = anchor(*base_array, offset)) classes[c].bases.emplace_back((*bases_covered)[j], *slot);
      }
    }
    const uint64_t mark_count = load_u16(mark_array->data());
    for (uint64_t i = 0; i < mark_count && i < marks_covered->size(); ++i) {
      if (!range_inside(2 + 4 * i, 4, mark_array->size()) || !budget.spend(1)) break;
      const uint16_t cls = load_u16(mark_array->data() + 2 + 4 * i);
      // The class comes from the font and would index past `classes`; such a mark is left out and
      // the others go on.
      if (cls >= class_count) continue;
      // The offset counts from the start of the mark array, not of the subtable.
      if (auto slot = anchor(*mark_array, load_u16(mark_array->data() + 4 + 4 * i))) {
        classes[cls].marks.emplace_back((*marks_covered)[i], *slot);
      }
    }
    // Marks by glyph id, a later record of a glyph replacing an earlier one.
    for (AnchorClassGlyphs& c : classes) {
      auto& marks = c.marks;
      by_glyph(marks);
      size_t kept = 0;
      for (size_t i = 0; i < marks.size(); ++i) {
        // Stepping back makes the next write overwrite the earlier record: (7, a), (7, b), (9, c)
        // becomes (7, b), (9, c). The element-by-element comparison of marks in
        // name_anchor_classes needs this sorted list without repeats.
        if (kept > 0 && marks[kept - 1].first == marks[i].first) --kept;
        marks[kept++] = marks[i];
      }
      marks.resize(kept);
    }
    name_anchor_classes(registry, positions, default_index, x_height, classes, placements);
  }
};

// The pairs of a legacy kern table, in every master; the number of
// subtables skipped is returned.
uint64_t import_kern_table(ByteView kern, Font& font, const std::vector<ImportedMaster>& masters,
                           const std::vector<std::string>& names, ImportReport& report) {
  if (kern.size() < 2) return 0;
  // The Apple form starts with the 32-bit version 1.0, whose upper half is nonzero, and has a
  // 32-bit count at offset 4. The other form starts with a 16-bit version 0 and has a 16-bit count
  // at offset 2.
  const bool apple = load_u16(kern.data()) != 0;
  if (kern.size() < (apple ? 8u : 4u)) return 0;
  const uint64_t tables = apple ? load_u32(kern.data() + 4) : load_u16(kern.data() + 2);
  uint64_t at = apple ? 8 : 4;
  uint64_t skipped = 0, pairs = 0;
  for (uint64_t t = 0; t < tables && at < kern.size(); ++t) {
    const uint64_t remaining = kern.size() - at;
    uint64_t length;
    if (apple) {
      if (remaining < 4) break;
      length = load_u32(kern.data() + at);
    } else {
      if (remaining < 4) break;
      // The last subtable takes all that remains, as its 16-bit length can overflow: 10,921 pairs
      // need 14 + 65,526 = 65,540 bytes, which the field would state as 4.
      length = t + 1 == tables ? remaining : load_u16(kern.data() + at + 2);
    }
    // A zero length would leave `at` in place and read the same subtable again.
    if (length == 0 || length > remaining) break;
    const uint64_t header = apple ? 8 : 6;
    const ByteView sub = kern.subspan(static_cast<size_t>(at), static_cast<size_t>(length));
    // Moved on before any `continue` below, so that a subtable passed over does not stop the walk.
    at += length;
    if (length < header) continue;
    bool read;
    uint16_t format;
    if (apple) {
      // The three high bits mark vertical, cross-stream and variation kerning, none of which is a
      // plain horizontal pair value.
      read = (sub[4] & 0xE0) == 0;
      format = sub[5];
    } else {
      const uint16_t coverage = load_u16(sub.data() + 4);
      // Bit 0 means horizontal and must be set, bit 2 means cross-stream and must be clear. The
      // format is in the high byte here, in the low byte in the Apple form.
      read = (coverage & 0x0001) && !(coverage & 0x0004);
      format = coverage >> 8;
    }
    if (!read || format != 0) {
      ++skipped;
      continue;
    }
    auto count = read_u16(sub, header);
    if (!count) continue;
    // Pairs of 6 bytes follow the header and 8 bytes of count and search fields. A 40-byte
    // subtable with a 6-byte header has room for (40 - 6 - 8) / 6 = 4 pairs, so a stated count of
    // 10 reads 4.
    const uint64_t fit = sub.size() >= header + 8 ? (sub.size() - header - 8) / 6 : 0;
    for (uint64_t p = 0; p < std::min<uint64_t>(*count, fit); ++p) {
      const uint8_t* entry = sub.data() + header + 8 + 6 * p;
      const uint32_t left = load_u16(entry), right = load_u16(entry + 2);
      const double value = static_cast<int16_t>(load_u16(entry + 4));
      if (left >= names.size() || right >= names.size() || value == 0) continue;
      // The table has a single value per pair, so every master gets the same one; the pair is
      // counted once, not once per master.
      for (const ImportedMaster& m : masters) set_kerning_pair(font, m.master.id, names[left], names[right], value);
      ++pairs;
    }
  }
  report.kerning_pairs += pairs;
  return skipped;
}

}  // namespace

// Matches each class against the registry, so that classes split over several subtables share one
// anchor name. A class joins a record when its marks are the same and none of its bases
// contradicts an anchor already known for that glyph; otherwise it gets a new record and a new
// name. One placement is then added per base and mark.
void name_anchor_classes(std::vector<AnchorClassRecord>& registry, const AnchorPositions& positions,
                         size_t default_index, double x_height, const std::vector<AnchorClassGlyphs>& classes,
                         std::vector<AnchorPlacement>& placements) {
  AnchoredGlyphs incoming;  // the bases of a class by glyph id, repeats in their order
  size_t placed = 0;
  for (const AnchorClassGlyphs& c : classes) placed += c.bases.size() + c.marks.size();
  if (placements.capacity() < placements.size() + placed) {
    // At least doubles the capacity, so that many small subtables do not copy the list at every
    // call: size 990 of 1000 with 20 to add reserves 2000, not 1010.
    placements.reserve(std::max(placements.size() + placed, 2 * placements.capacity()));
  }
  for (const AnchorClassGlyphs& c : classes) {
    if (c.bases.empty() && c.marks.empty()) continue;
    // A copy, because the placements below are made from c.bases in the order read.
    incoming = c.bases;
    by_glyph(incoming);
    // Every base agrees with the record's anchor for its glyph, if any.
    auto agree = [&positions, &incoming](const AnchoredGlyphs& known) {
      // Both lists ascend by glyph, so one walk compares them. `k` stays on a match, so that a
      // repeated incoming glyph is compared with the same known anchor.
      auto k = known.begin();
      for (const auto& base : incoming) {
        while (k != known.end() && k->first < base.first) ++k;
        if (k != known.end() && k->first == base.first && !close(positions, k->second, base.second)) return false;
      }
      return true;
    };
    // The known bases with the incoming ones, a later record of a glyph
    // replacing an earlier one.
    auto merged = [&incoming](const AnchoredGlyphs& known) {
      AnchoredGlyphs out;
      out.reserve(known.size() + incoming.size());
      // For equal glyphs std::merge puts the known entry before the incoming one, and the loop
      // below then keeps the incoming one.
      std::merge(known.begin(), known.end(), incoming.begin(), incoming.end(), std::back_inserter(out),
                 [](const auto& a, const auto& b) { return a.first < b.first; });
      size_t kept = 0;
      for (size_t i = 0; i < out.size(); ++i) {
        if (kept > 0 && out[kept - 1].first == out[i].first) --kept;
        out[kept++] = out[i];
      }
      out.resize(kept);
      return out;
    };
    // The registry size stands for "no match" until a record is found.
    size_t found = registry.size();
    for (size_t r = 0; r < registry.size(); ++r) {
      AnchorClassRecord& record = registry[r];
      const bool same_marks = record.marks.size() == c.marks.size() &&
                              std::equal(record.marks.begin(), record.marks.end(), c.marks.begin(),
                                         [&positions](const auto& a, const auto& b) {
                                           return a.first == b.first && close(positions, a.second, b.second);
                                         });
      if (!same_marks) continue;
      // One name can stand for one position per glyph, so a base at a different place rules the
      // record out even when the marks agree.
      if (!agree(record.bases)) continue;
      record.bases = merged(record.bases);
      found = r;
      break;
    }
    if (found == registry.size()) {
      double sum = 0;
      // Heights are taken at the default master alone, which gives the class one name for all
      // masters.
      for (const auto& base : c.bases) sum += default_index < positions.masters ? positions[base.second][default_index].second : 0;
      const double mean = c.bases.empty() ? 0 : sum / static_cast<double>(c.bases.size());
      // With an x-height of 500 the limit is 200: a mean of 201 gives "top", 200 gives "bottom". A
      // class without bases has mean 0 and becomes "bottom" for any positive x-height.
      const std::string stem = mean > 0.4 * x_height ? "top" : "bottom";
      std::string name = stem;
      // Numbering starts at 2, giving "top", "top2", "top3"; the loop stops at the first name that
      // no record has.
      for (int k = 2; std::any_of(registry.begin(), registry.end(),
                                  [&name](const AnchorClassRecord& r) { return r.name == name; });
           ++k) {
        name = stem + std::to_string(k);
      }
      // Merging with an empty list puts the bases into the sorted form without repeats that later
      // calls of agree() rely on.
      registry.push_back({name, "_" + name, c.marks, merged({})});
    }
    // Placements hold the index, not a reference, since the registry can move its records when it
    // grows.
    const auto r = static_cast<uint32_t>(found);
    for (const auto& base : c.bases) placements.push_back({r, false, base.first, base.second});
    for (const auto& mark : c.marks) placements.push_back({r, true, mark.first, mark.second});
  }
}

void import_gpos_features(const LayoutTableBytes& tables, Font& font, const std::vector<ImportedMaster>& masters,
                          size_t default_index, ImportReport& report, std::vector<std::string> glyph_names) {
  // 1 and 2: names, locations and the variation store. The names are held
  // by the feature parser's glyph map, made once here for the check of the
  // substitutions; when it cannot be made the check finds that again.
  auto read_names = [&font](std::vector<std::string>& names) {
    names.clear();
    names.reserve(font.glyphs.size());
    for (const auto& g : font.glyphs) names.push_back(g->name);
  };
  // The names passed in are used when there is one per glyph; otherwise they are read from the
  // font.
  if (glyph_names.size() != font.glyphs.size()) read_names(glyph_names);
  std::optional<compiler::fea::GlyphMap> glyph_map = compiler::fea::make_glyph_map(std::move(glyph_names));
  std::vector<std::string> unmapped;
  if (!glyph_map) read_names(unmapped);
  // The list was moved into the map-making call, so without a map it is read again. `names` refers
  // to whichever holds it, and both live to the end of the function.
  const std::vector<std::string>& names = glyph_map ? glyph_map->names : unmapped;
  KerningMasters located;
  // Ids and locations keep the order of `masters`, so one index m fits the masters, the locations
  // and the positions of an anchor.
  for (const ImportedMaster& m : masters) {
    located.ids.push_back(m.master.id);
    located.locations.push_back(m.coords);
  }
  std::unique_ptr<ItemVariationStore> store;
  if (auto bytes = gdef_variation_store(tables.gdef)) store = std::make_unique<ItemVariationStore>(*bytes, located.locations);

  std::set<LangSys> systems;
  bool kerned = false;
  // 3: the GPOS header.
  if (const std::optional<LayoutHeader> header = read_layout_header(tables.gpos)) {
    const FeatureMap features = build_feature_map(header->script_list, header->feature_list);
    // 4 to 6: language systems, kern lookups, the features of each lookup.
    std::set<uint16_t> kern_set;
    std::map<uint16_t, std::set<std::string>> lookup_features;
    for (const auto& feature : features) {
      for (const auto& entry : feature.second) {
        systems.insert(entry.first);
        for (uint16_t l : entry.second) {
          // A lookup can be reached from several features and language systems; keyed by lookup,
          // it is handled once and still lists all its tags.
          lookup_features[l].insert(feature.first);
          if (feature.first == "kern") kern_set.insert(l);
        }
      }
    }
    const std::vector<uint16_t> kern_lookups(kern_set.begin(), kern_set.end());
    // 7: what each referenced lookup becomes.
    std::map<std::string, Tally> tally;
    std::vector<uint16_t> mark_lookups;
    WorkBudget budget;
    for (const auto& entry : lookup_features) {
      auto lookup = read_layout_lookup(header->lookup_list, entry.first, 9, budget, false);
      if (!lookup) continue;
      if (lookup->type == 4 || lookup->type == 6) {
        // The map is walked by key, so the mark lookups end up in ascending index order.
        mark_lookups.push_back(entry.first);
        continue;
      }
      const char* kind = tallied_kind(lookup->type, kern_set.count(entry.first) > 0);
      if (!kind) continue;
      Tally& t = tally[kind];
      ++t.count;
      t.tags.insert(entry.second.begin(), entry.second.end());
    }
    // 8: kerning.
    kerned = import_kerning_groups(header->lookup_list, kern_lookups, font, names, located, store.get(), report);
    // 9: anchors.
    const double x_height = default_index < font.masters.size() ? font.masters[default_index].x_height : 500;
    std::vector<AnchorClassRecord> registry;
    std::vector<AnchorPlacement> placements;
    AnchorReader reader{store.get(), located.locations};
    // Every subtable's placements, in their order, are applied glyph by
    // glyph: a glyph is edited once and its layers found once, and the
    // anchors of each glyph still go in the order read (a later placement
    // under a name already given is dropped).
    for (uint16_t index : mark_lookups) {
      auto lookup = read_layout_lookup(header->lookup_list, index, 9, reader.budget);
      if (!lookup) continue;
      for (ByteView sub : lookup->subtables) reader.subtable(sub, registry, default_index, x_height, placements);
    }
    // The placements by glyph, each glyph's in their order.
    const size_t glyph_count = font.glyphs.size();
    // A counting sort by glyph. With 3 glyphs and placements for glyphs 2, 0, 2 the counts are {0,
    // 1, 0, 2} and the sums {0, 1, 1, 3}, so glyph 2 owns entries 1 and 2 and glyph 1 none.
    std::vector<uint32_t> starts(glyph_count + 1, 0);
    for (const AnchorPlacement& p : placements) {
      if (p.glyph < glyph_count) ++starts[p.glyph + 1];
    }
    for (size_t g = 0; g < glyph_count; ++g) starts[g + 1] += starts[g];
    // Inside this block the name hides the sorting helper by_glyph.
    std::vector<AnchorPlacement> by_glyph(starts[glyph_count]);
    {
      std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
      for (const AnchorPlacement& p : placements) {
        // The same bound as in the counting loop: a glyph id the font lacks was not counted and
        // has no place here.
        if (p.glyph < glyph_count) by_glyph[next[p.glyph]++] = p;
      }
    }
    uint64_t added_at_default = 0;
    std::vector<Layer*> layers(masters.size());
    for (uint32_t g = 0; g < glyph_count; ++g) {
      const size_t begin = starts[g], end = starts[g + 1];
      // Glyphs without placements are passed over before edit_glyph is called on them.
      if (begin == end) continue;
      Glyph& glyph = edit_glyph(font, g);
      for (size_t m = 0; m < masters.size(); ++m) {
        auto layer = glyph.layers.find(masters[m].master.id);
        // Null where the glyph has no layer for that master. The pointers stay good through the
        // loop below, which adds anchors to layers but no layers to the glyph.
        layers[m] = layer == glyph.layers.end() ? nullptr : &layer->second;
        if (layers[m]) layers[m]->anchors.reserve(layers[m]->anchors.size() + (end - begin));
      }
      for (size_t k = begin; k < end; ++k) {
        const AnchorPlacement& p = by_glyph[k];
        const AnchorClassRecord& record = registry[p.record];
        const std::string& name = p.mark ? record.mark_name : record.name;
        const auto* position = reader.positions[p.slot];
        for (size_t m = 0; m < masters.size(); ++m) {
          if (!layers[m]) continue;
          auto& anchors = layers[m]->anchors;
          // Anchors the layer had before the import count here as well, so they are kept over an
          // imported one of the same name.
          if (std::any_of(anchors.begin(), anchors.end(), [&name](const Anchor& a) { return a.name == name; })) continue;
          anchors.push_back({name, position[m].first, position[m].second});
          // Counted at the default master alone, so an anchor present in three masters adds one to
          // the report.
          if (m == default_index) ++added_at_default;
        }
      }
    }
    report.anchor_count = added_at_default;
    // 10: the notes of what was left behind.
    for (const auto& entry : tally) {
      const std::string tags = joined(entry.second.tags);
      push_import_note(report, {counted_format("GPOS {} : {} {lookup|lookups} ({})", Lang::Fr, entry.first, entry.second.count, tags),
                       counted_format("GPOS {}: {} {lookup|lookups} ({})", Lang::En, english_kind(entry.first), entry.second.count, tags)});
    }
  }
  // 11: the legacy kern table, only when GPOS gave no kerning.
  if (!kerned) {
    if (const uint64_t skipped = import_kern_table(tables.kern, font, masters, names, report)) {
      push_import_note(report, {counted_format("table kern : {} {sous-table|sous-tables} hors format 0", Lang::Fr, skipped),
                       counted_format("kern table: {} {subtable|subtables} other than format 0", Lang::En, skipped)});
    }
  }
  // 12: the substitutions.
  import_gsub_features(tables.gsub, font, names, systems, report, glyph_map ? &*glyph_map : nullptr);
}

}  // namespace quillora
