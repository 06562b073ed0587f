/*
 * Builds a two-master font from two source fonts and decides which of its glyphs should swap
 * instead of morphing. cross_fonts measures both sources into one CrossContext, derives the two
 * masters and their merged kerning from it, then turns the per-glyph records into layers, reasons
 * and counts. advise_swaps rebuilds such a context from the sources kept in the crossed font and
 * reuses the records of the crossing when it is given them. Measuring glyphs may be spread over
 * several threads, while the result is put together on the calling thread in the order of A's
 * glyphs.
 */
#include "core/interpolation/crossing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>
#include <utility>

#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"

namespace quillora {
namespace {

// hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into one
// worker; 16 processors give 8.
unsigned default_workers() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// The records of the glyphs, computed on several workers; each reads only the
// context, so the result is the same as on one worker.
std::vector<std::optional<MorphRecord>> assemble_records(const CrossContext& context,
                                                         const std::vector<std::string>& names,
                                                         unsigned workers) {
  // The vector gets its full size before the threads start and the atomic counter hands out each
  // index once, so no two workers write the same slot and nothing is reallocated under them.
  std::vector<std::optional<MorphRecord>> records(names.size());
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&]() {
    try {
      for (std::size_t i = next++; i < names.size(); i = next++)
        records[i] = morph_glyph_assembly(context, names[i]);
    } catch (...) {
      // An exception that left a thread's function would end the program, so the first one is kept
      // here for the caller and later ones are dropped.
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      // Moving the counter to the end makes the other workers stop once they finish the glyph in
      // hand.
      next = names.size();
    }
  };
  // There are never more threads than glyphs: 3 names with 8 workers start 3. With no names the
  // count is 0 and the loop runs on the calling thread, where it ends at once.
  const std::size_t count =
      std::min<std::size_t>(workers == 0 ? default_workers() : workers, names.size());
  if (count <= 1) {
    work();
  } else {
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t t = 0; t < count; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
  }
  // All workers have been joined by now, so the pointer can be read without the lock. On failure
  // the records filled so far are discarded.
  if (failure) std::rethrow_exception(failure);
  return records;
}

// The order of this list is the order of the crossed glyphs, the reasons and the advised swaps.
std::vector<std::string> exported_names(const Font& font) {
  std::vector<std::string> names;
  for (const GlyphHandle& g : font.glyphs)
    if (g->export_) names.push_back(g->name);
  return names;
}

// A glyph can be listed with several reasons, but with each reason once, even when both sides show
// the same problem.
void add_reasons(CrossResult& result, const std::string& name, const MorphRecord& record) {
  if (record.missing_outline) result.reasons.push_back({name, kReasonMissingOutline});
  if (record.notes_a.dropped_contours || record.notes_b.dropped_contours)
    result.reasons.push_back({name, kReasonDroppedContours});
  if (record.notes_a.overlap_failed || record.notes_b.overlap_failed)
    result.reasons.push_back({name, kReasonOverlapFailed});
}

// The glyph a kerning key stands for in A: a group's first member, the name
// itself for a glyph key; none for a group A lacks or an empty one.
std::optional<std::string> representative(const Font& a, const std::string& key) {
  if (!is_group_key(key)) return key;
  auto it = a.groups.find(key);
  if (it == a.groups.end() || it->second.empty()) return std::nullopt;
  return it->second.front();
}

// Both masters' kerning, keyed by A's glyphs and groups.
void merge_kerning(CrossResult& result, const CrossContext& context, Master& first,
                   Master& second) {
  const Font& a = *context.a;
  const Font& b = *context.b;
  // Goes from B's glyph name to A's. When two glyphs of A share one counterpart, the later one in
  // A's order overwrites the earlier.
  std::unordered_map<std::string, std::string> name_map;
  for (const GlyphHandle& g : a.glyphs) {
    if (!g->export_) continue;
    if (auto other = counterpart_name(context, g->name)) name_map[*other] = g->name;
  }
  // The set holds A's own pairs and the translated pairs of B, so a pair known to both sources is
  // handled once.
  std::set<std::pair<std::string, std::string>> pairs;
  for (const auto& entry : context.master_a->kerning)
    for (const auto& value : entry.second) pairs.emplace(entry.first, value.first);
  for (const auto& entry : context.master_b->kerning) {
    const std::vector<std::string> lefts =
        translate_kern_key(entry.first, kKern1Prefix, name_map, a, b);
    if (lefts.empty()) continue;
    for (const auto& value : entry.second) {
      const std::vector<std::string> rights =
          translate_kern_key(value.first, kKern2Prefix, name_map, a, b);
      // One entry of B can become several pairs: a left group whose members lie in two groups of
      // A, against three right keys, gives six.
      for (const std::string& left : lefts)
        for (const std::string& right : rights) pairs.emplace(left, right);
    }
  }
  first.kerning.clear();
  second.kerning.clear();
  const KerningContext kern_a = kerning_context(a, context.master_a->id);
  const KerningContext kern_b = kerning_context(b, context.master_b->id);
  // Each pair is looked up again in both fonts instead of copying the stored value, because a pair
  // listed by one source still needs its value in the other master.
  for (const auto& pair : pairs) {
    const std::optional<std::string> left = representative(a, pair.first);
    const std::optional<std::string> right = representative(a, pair.second);
    if (!left || !right) continue;
    const double va = std::round(pair_kerning(kern_a, *left, *right));
    // The second value stays 0 when either glyph has no counterpart in B. Otherwise it is scaled
    // to A's size before rounding: -41 at a scale of 0.5 gives -20.5, stored as -21.
    double vb = 0;
    const std::optional<std::string> left_b = counterpart_name(context, *left);
    const std::optional<std::string> right_b = counterpart_name(context, *right);
    if (left_b && right_b) vb = std::round(context.scale * pair_kerning(kern_b, *left_b, *right_b));
    for (auto [master, value] : {std::pair{&first, va}, std::pair{&second, vb}}) {
      // A zero leaves no entry in that master. NaN does not compare equal to zero, so it goes on
      // to the finite test below and is counted there, once for each master it affects.
      if (value == 0) continue;
      if (!std::isfinite(value)) {
        ++result.kerning_not_numbers;
        continue;
      }
      master->kerning[pair.first][pair.second] = value;
    }
  }
}

// Copies the source master, so whatever is not set here carries over. The kerning is dropped
// because merge_kerning fills it again with keys of A.
Master morph_master(const Master& source, std::string id, std::string name, double position) {
  Master master = source;
  master.id = std::move(id);
  master.name = std::move(name);
  master.location = {{std::string(kMorphAxisTag), position}};
  master.kerning.clear();
  return master;
}

// The views in the set point into the names of the font's glyphs, which stay untouched while the
// groups are trimmed. A group of two members with one crossed keeps that one, and a group left
// empty is removed.
void keep_crossed_group_members(Font& font) {
  std::unordered_set<std::string_view> names;
  for (const GlyphHandle& g : font.glyphs) names.insert(g->name);
  for (auto it = font.groups.begin(); it != font.groups.end();) {
    std::erase_if(it->second, [&](const std::string& m) { return !names.count(m); });
    it = it->second.empty() ? font.groups.erase(it) : std::next(it);
  }
}

}  // namespace

// A top of 700 at a scale of 0.9 gives 630.
std::optional<double> scaled_glyph_top(const Font& b, const Master& master, double scale,
                                       std::uint32_t code_point) {
  const std::optional<std::size_t> index = glyph_index_by_unicode(b, code_point);
  if (!index) return std::nullopt;
  const std::optional<Rect> box = path_bounds(glyph_outline(b, b.glyphs[*index]->name, master.id));
  if (!box) return std::nullopt;
  return std::round(scale * box->y_max);
}

std::vector<std::string> translate_kern_key(
    std::string_view key, std::string_view side_prefix,
    const std::unordered_map<std::string, std::string>& name_map, const Font& a, const Font& b) {
  // A group key is opened into its members in B, and each is then replaced by its group in A on
  // the given side, or by the glyph itself when it has none. A glyph key stays a glyph key and is
  // not widened to a group, so kerning meant for one glyph does not spread. A group that B lacks
  // gives an empty list.
  const bool group = is_group_key(key);
  std::vector<std::string> glyphs_of_b;
  if (group) {
    if (auto it = b.groups.find(key); it != b.groups.end()) glyphs_of_b = it->second;
  } else {
    glyphs_of_b.emplace_back(key);
  }
  std::vector<std::string> out;
  for (const std::string& glyph : glyphs_of_b) {
    auto it = name_map.find(glyph);
    if (it == name_map.end()) continue;
    if (group)
      out.push_back(kerning_group_of(a, it->second, side_prefix).value_or(it->second));
    else
      out.push_back(it->second);
  }
  // Members of one group in B often share a group in A and yield the same key repeatedly.
  // std::unique removes neighbours only, hence the sort before it.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

CrossResult cross_fonts(const Font& a, const Font& b, MorphRecords* records, unsigned workers) {
  const CrossContext context = crossing_context(a, b);
  CrossResult result;
  Font& font = result.font;
  font = new_font();
  font.info = a.info;
  font.info.family = a.info.family + " x " + b.info.family;
  font.axes = {new_axis(std::string(kMorphAxisTag), "Morph", 0, 0, 100)};

  Master first = morph_master(*context.master_a, "m01", a.info.family, 0);
  // Two sources of the same family would give both masters one name, so the second then gets a 2
  // after it. The positions 0 and 100 are the ends of the axis declared above.
  Master second = morph_master(
      *context.master_b, "m02",
      a.info.family == b.info.family ? a.info.family + " 2" : b.info.family, 100);
  // B's vertical metrics are brought to A's size, so a descender of -200 at a scale of 0.9 becomes
  // -180.
  for (double* metric : {&second.ascender, &second.descender, &second.x_height,
                         &second.cap_height, &second.line_gap})
    *metric = std::round(context.scale * *metric);
  // The measured tops of H and x take precedence over the scaled metrics, which remain when B has
  // no such glyph or its outline is empty.
  if (auto top = scaled_glyph_top(b, *context.master_b, context.scale, 'H'))
    second.cap_height = *top;
  if (auto top = scaled_glyph_top(b, *context.master_b, context.scale, 'x'))
    second.x_height = *top;
  // This must come before the masters are moved into the font, since it writes the kerning into
  // both.
  merge_kerning(result, context, first, second);
  font.masters = {std::move(first), std::move(second)};
  for (int value : {0, 25, 50, 75, 100})
    font.instances.push_back(
        {"Morph " + std::to_string(value), {{std::string(kMorphAxisTag), double(value)}}});
  // All groups of A are taken over first and trimmed at the end, once it is known which glyphs
  // were crossed.
  font.groups = a.groups;

  const std::vector<std::string> names = exported_names(a);
  std::vector<std::optional<MorphRecord>> assembled = assemble_records(context, names, workers);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!assembled[i]) {
      result.unmatched.push_back(names[i]);
      continue;
    }
    const MorphRecord& record = *assembled[i];
    Glyph glyph = new_glyph(names[i]);
    glyph.unicodes = glyph_by_name(a, names[i])->unicodes;
    // The morph mode of a glyph that was never swapped: its compatible pair.
    glyph.layers = master_layer_pair(record.layers[kCompatibleA], record.layers[kCompatibleB]);
    font.glyphs.push_back(std::move(glyph));
    if (morph_is_strained(record, kCrossStrainThreshold)) result.strained.push_back(names[i]);
    add_reasons(result, names[i], record);
    ++result.crossed;
    result.nodes_added += record.nodes_added;
    // The move comes last because `record` refers to the same object and is read up to this point.
    // An entry already held under this name is replaced.
    if (records) records->insert_or_assign(names[i], std::move(*assembled[i]));
  }
  keep_crossed_group_members(font);
  // The glyphs were appended to the list directly, so the index is rebuilt once after the last of
  // them.
  reindex_glyphs(font);
  font.cross = make_cross_source(a, b);
  return result;
}

std::vector<std::string> advise_swaps(Font& font, double strain_threshold,
                                      const MorphRecords* records) {
  std::vector<std::string> advised;
  if (!font.cross) return advised;
  // The context below holds plain pointers into the two sources. This shared pointer keeps them
  // alive for the whole loop, whatever happens to the font's own pointer while its glyphs change.
  const std::shared_ptr<const CrossSource> sources = font.cross;
  const CrossContext context = crossing_context(sources->a, sources->b);
  const std::vector<std::string> names = exported_names(sources->a);
  std::vector<std::optional<MorphRecord>> computed;
  if (!records) computed = assemble_records(context, names, 0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Holds a record measured here for a glyph that the given records lack. `record` may point to
    // it, so it has to live until the end of the iteration.
    std::optional<MorphRecord> own;
    const MorphRecord* record = nullptr;
    if (records) {
      auto it = records->find(names[i]);
      if (it != records->end()) {
        record = &it->second;
      } else if ((own = morph_glyph_assembly(context, names[i]))) {
        record = &*own;
      }
    } else if (computed[i]) {
      record = &*computed[i];
    }
    // Without a record there is nothing to judge, so the glyph keeps its mode and is not listed.
    if (!record) continue;
    const bool advise = morph_is_strained(*record, strain_threshold);
    // This works in both directions: a swapped glyph whose strain is within the threshold goes
    // back to morphing. A glyph already in the advised mode is not rebuilt, but it is still listed
    // below if the advice is to swap.
    if (advise != is_swapped(font, names[i])) morph_glyph(font, names[i], *record, advise);
    if (advise) advised.push_back(names[i]);
  }
  return advised;
}

}  // namespace quillora
