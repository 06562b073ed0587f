#include "core/spacing/collision_scan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "compiler/fea/parser.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/path.h"
#include "platform/memory.h"
#include "platform/thread_pool.h"
#include "core/spacing/collision_fixes.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

constexpr std::size_t kChunk = 16;
constexpr double kInf = std::numeric_limits<double>::infinity();

// A profile as the pair loop reads it: NaN for an absent band, and the
// first and last measured band of each side.
struct Sides {
  const double* left = nullptr;
  const double* right = nullptr;
  std::size_t left_lo = 0, left_hi = 0, right_lo = 0, right_hi = 0;  // [lo, hi)
};

// Both sides of each glyph's profile band by band, all in one block that
// the workers fill: row r holds record r's left side, then its right.
class SideTable {
 public:
  SideTable(std::size_t rows, std::size_t bands)
      : bands_(bands), size_(huge_page_block_bytes(rows * bands * 2 * sizeof(double)) / sizeof(double)),
        data_(new double[size_]) {
    prefer_huge_pages(data_.get(), size_ * sizeof(double));
  }
  double* left(std::size_t row) { return data_.get() + row * 2 * bands_; }
  double* right(std::size_t row) { return left(row) + bands_; }

 private:
  std::size_t bands_, size_;
  std::unique_ptr<double[]> data_;
};

// The profile written as the pair loop reads it into left and right, which
// hold a value for each of its bands.
Sides sides_of(const BandProfile& p, double* left, double* right) {
  Sides s{left, right};
  const double none = std::numeric_limits<double>::quiet_NaN();
  s.left_lo = s.right_lo = p.left.size();
  for (std::size_t k = 0; k < p.left.size(); ++k) {
    left[k] = p.left[k].value_or(none);
    right[k] = p.right[k].value_or(none);
    if (p.left[k]) {
      s.left_lo = std::min(s.left_lo, k);
      s.left_hi = k + 1;
    }
    if (p.right[k]) {
      s.right_lo = std::min(s.right_lo, k);
      s.right_hi = k + 1;
    }
  }
  return s;
}

struct ScanRecord {
  std::string name;
  double advance = 0;
  bool profiled = false;  // a record without any measured band takes no part
  double min_x = 0, max_x = 0;
  Sides sides;
};

double band_height_of(const Font& font) { return std::max(font.info.upm / 200.0, 1.0); }

std::size_t band_count(double bottom, double top, double band) {
  return static_cast<std::size_t>(std::ceil((top - bottom) / band)) + 1;
}

// The glyphs collision fixes made, which never take part.
std::set<std::string> fix_glyph_names(const Font& font) {
  std::set<std::string> out;
  for (const Fix& fix : font.fixes)
    out.insert(fix.kind == FixKind::Alternate ? short_variant_name(fix.first) : ligature_name(fix.first, fix.second));
  return out;
}

struct PairResult {
  bool measured = false;
  double overlap = -kInf, unkerned = -kInf, zone_bottom = kInf, zone_top = -kInf;
};

PairResult measure_pair(const Sides& a, const Sides& b, double advance, double kern, double bottom, double band,
                        double tolerance) {
  PairResult r;
  const std::size_t lo = std::max(a.right_lo, b.left_lo);
  const std::size_t hi = std::min(a.right_hi, b.left_hi);
  for (std::size_t k = lo; k < hi; ++k) {
    const double right = a.right[k], left = b.left[k];
    if (std::isnan(right) || std::isnan(left)) continue;
    r.measured = true;
    const double o = right - (left + advance + kern);
    const double u = right - (left + advance);
    r.overlap = std::max(r.overlap, o);
    r.unkerned = std::max(r.unkerned, u);
    if (o > tolerance) {
      r.zone_bottom = std::min(r.zone_bottom, bottom + k * band);
      r.zone_top = std::max(r.zone_top, bottom + (k + 1) * band);
    }
  }
  return r;
}

double rounded(double v) { return std::isfinite(v) ? std::round(v) : v; }

constexpr std::uint32_t kNoGroup = UINT32_MAX;

// Where the kerning lookups of the scan read: every second glyph and
// second-side group by number, and each first glyph's group.
struct KernIndex {
  std::unordered_map<std::string_view, std::uint32_t> glyph;  // record name → record
  std::unordered_map<std::string_view, std::uint32_t> group;  // second-side group → number
  std::vector<std::uint32_t> second_group;                    // per record
  std::vector<const std::string*> first_group;                // per record
};

KernIndex kern_index(const KerningContext& kerning, const std::vector<ScanRecord>& records) {
  KernIndex index;
  index.second_group.assign(records.size(), kNoGroup);
  index.first_group.assign(records.size(), nullptr);
  for (std::size_t j = 0; j < records.size(); ++j) {
    const std::string& name = records[j].name;
    index.glyph.emplace(name, std::uint32_t(j));
    if (const auto g = kerning.right.find(name); g != kerning.right.end())
      index.second_group[j] = index.group.emplace(g->second, std::uint32_t(index.group.size())).first->second;
    if (const auto g = kerning.left.find(name); g != kerning.left.end()) index.first_group[j] = &g->second;
  }
  return index;
}

// The kerning of one first glyph against every second glyph, the same as
// pair_kerning: its own row and its group's row spread over numbered slots
// once, then each pair reads at most four slots instead of searching maps.
class KernRow {
 public:
  explicit KernRow(const KernIndex& index)
      : index_(index), glyph_(index.glyph.size()), group_(index.group.size()) {}

  void load(const KerningContext& kerning, const std::string& first, const std::string* first_group) {
    clear();
    if (!kerning.pairs) return;
    if (const auto row = kerning.pairs->find(first); row != kerning.pairs->end()) spread(row->second, 0);
    if (first_group)
      if (const auto row = kerning.pairs->find(*first_group); row != kerning.pairs->end()) spread(row->second, 1);
  }

  double at(std::size_t second) const {
    if (!any_) return 0;
    const std::uint32_t g = index_.second_group[second];
    if (const Slot& s = glyph_[second]; s.set[0]) return s.value[0];
    if (g != kNoGroup)
      if (const Slot& s = group_[g]; s.set[0]) return s.value[0];
    if (const Slot& s = glyph_[second]; s.set[1]) return s.value[1];
    if (g != kNoGroup)
      if (const Slot& s = group_[g]; s.set[1]) return s.value[1];
    return 0;
  }

 private:
  struct Slot {
    double value[2] = {0, 0};  // from the glyph's row, from its group's row
    bool set[2] = {false, false};
  };

  void spread(const OrderedMap<double>& row, int from) {
    for (const auto& [second, value] : row) {
      if (const auto j = index_.glyph.find(second); j != index_.glyph.end())
        put(glyph_[j->second], from, value, true, j->second);
      if (const auto g = index_.group.find(second); g != index_.group.end())
        put(group_[g->second], from, value, false, g->second);
    }
  }

  void put(Slot& slot, int from, double value, bool glyph, std::uint32_t at) {
    if (!slot.set[0] && !slot.set[1]) (glyph ? touched_glyph_ : touched_group_).push_back(at);
    slot.value[from] = value;
    slot.set[from] = true;
    any_ = true;
  }

  void clear() {
    for (std::uint32_t j : touched_glyph_) glyph_[j] = Slot{};
    for (std::uint32_t g : touched_group_) group_[g] = Slot{};
    touched_glyph_.clear();
    touched_group_.clear();
    any_ = false;
  }

  const KernIndex& index_;
  std::vector<Slot> glyph_, group_;
  std::vector<std::uint32_t> touched_glyph_, touched_group_;
  bool any_ = false;
};

// A pair found by a worker, by record numbers: the names are only copied
// into a Collision for a chunk's report and for the final lists.
struct Found {
  std::uint32_t first, second;
  double overlap, unkerned, kern, zone_bottom, zone_top;
};

// Room for `more` elements at the end of v, taken in steps that at least
// double it, in huge pages where the system gives them.
template <class T>
void make_room(std::vector<T>& v, std::size_t more) {
  if (v.capacity() - v.size() >= more) return;
  const std::size_t want = std::max(v.size() + more, 2 * v.capacity());
  v.reserve(huge_page_block_bytes(want * sizeof(T)) / sizeof(T));
  prefer_huge_pages(v.data(), v.capacity() * sizeof(T));
}

// One chunk's collisions, sorted.
struct ScanRun {
  const Found* begin;
  const Found* end;
};

// The collisions one worker finds, chunk after chunk, as runs that are each
// sorted in `before`'s order. The store holds at most twice the scan's
// limit: when it is full, everything in it is sorted and only the limit's
// first are kept, as one run, so a worker's memory never depends on the
// number of pairs it meets (a 65 535-glyph font has 4.3 billion); from then
// on a pair that comes after the last one kept is only counted.
class FoundStore {
 public:
  explicit FoundStore(std::size_t limit) : limit_(limit) {}

  void open() { start_ = found_.size(); }
  template <class Before>
  void push(const Found& f, const Before& before) {
    ++seen_;
    // Past a squeeze, a pair after the last one kept can never be listed:
    // this worker alone has the limit's number before it.
    if (floor_ && !before(f, *floor_)) return;
    if (found_.size() >= 2 * limit_) squeeze(before);
    if (found_.size() == found_.capacity()) found_.reserve(std::min(std::max<std::size_t>(256, 2 * found_.size()), 2 * limit_));
    found_.push_back(f);
  }
  // Sorts the open run and closes it.
  template <class Before>
  void close(const Before& before) {
    std::sort(found_.begin() + std::ptrdiff_t(start_), found_.end(), before);
    if (found_.size() > start_) runs_.emplace_back(start_, found_.size());
    start_ = found_.size();
  }
  // The open run's collisions, found since open().
  const Found* begin() const { return found_.data() + start_; }
  const Found* end() const { return found_.data() + found_.size(); }
  std::vector<ScanRun> runs() const {
    std::vector<ScanRun> out;
    for (const auto& [from, to] : runs_) out.push_back({found_.data() + from, found_.data() + to});
    return out;
  }
  // Every collision pushed, the ones squeezed out included.
  std::size_t seen() const { return seen_; }

 private:
  template <class Before>
  void squeeze(const Before& before) {
    std::sort(found_.begin(), found_.end(), before);
    found_.resize(limit_);
    runs_.assign(1, {0, limit_});
    start_ = limit_;
    floor_ = found_.back();
  }

  std::size_t limit_, start_ = 0, seen_ = 0;
  std::optional<Found> floor_;
  std::vector<Found> found_;
  std::vector<std::pair<std::size_t, std::size_t>> runs_;  // [from, to) in found_
};

Collision collision_of(const std::vector<ScanRecord>& records, const Found& f) {
  return {records[f.first].name, records[f.second].name, f.overlap, f.unkerned, f.kern, f.zone_bottom, f.zone_top};
}

void assign_collision(Collision& c, const std::vector<ScanRecord>& records, const Found& f) {
  c.first = records[f.first].name;
  c.second = records[f.second].name;
  c.overlap = f.overlap;
  c.overlap_unkerned = f.unkerned;
  c.kern_value = f.kern;
  c.zone_bottom = f.zone_bottom;
  c.zone_top = f.zone_top;
}

// Runs body(w) for every w in [0, count): on the calling thread and the
// process's kept helpers, whose allocator arenas are warm from earlier
// passes where fresh threads would fault on every page they take. Where no
// helper is idle, a body runs on the calling thread in turn. An exception
// that ends a body on a helper is raised here once all have finished.
template <class Body>
void on_workers(std::size_t count, const Body& body) {
  std::vector<BackgroundWork> helpers;
  helpers.reserve(count);
  for (std::size_t w = 1; w < count; ++w) helpers.push_back(BackgroundWork::start([&body, w] { body(w); }));
  body(0);
  std::optional<std::string> failure;
  for (BackgroundWork& helper : helpers)
    if (auto message = helper.wait(); message && !failure) failure = std::move(message);
  if (failure) throw std::runtime_error(*failure);
}

// Below this many collisions for each further worker, the final list is
// merged on one thread: starting the others would cost more than they save.
constexpr std::size_t kMergeSlice = 4096;

// Hands body the first `count` elements of the runs in the order `before`
// sets, the runs being sorted by it.
template <class Before, class Body>
void merge_in_order(std::vector<ScanRun> runs, std::size_t count, const Before& before, const Body& body) {
  std::erase_if(runs, [](const ScanRun& r) { return r.begin == r.end; });
  const auto later = [&before](const ScanRun& a, const ScanRun& b) { return before(*b.begin, *a.begin); };
  std::make_heap(runs.begin(), runs.end(), later);
  for (; count > 0 && !runs.empty(); --count) {
    std::pop_heap(runs.begin(), runs.end(), later);
    ScanRun& run = runs.back();
    body(*run.begin);
    if (++run.begin == run.end) runs.pop_back();
    else std::push_heap(runs.begin(), runs.end(), later);
  }
}

// The first `kept` elements of the sorted runs merged into `out` as
// Collisions, on `parts` threads. Values sampled from the runs cut the order
// into `parts` slices; each run is cut at the same values, so each slice's
// pieces merge on their own thread straight into that slice's place in the
// list. `before` must be a strict total order, as it is over distinct pairs,
// for the slices to meet exactly.
template <class Before>
void merge_runs(const std::vector<ScanRun>& runs, std::size_t kept, std::size_t parts, const Before& before,
                const std::vector<ScanRecord>& records, std::vector<Collision>& out) {
  make_room(out, kept);
  if (parts <= 1) {
    merge_in_order(runs, kept, before, [&](const Found& f) { out.push_back(collision_of(records, f)); });
    return;
  }
  std::size_t total = 0;
  for (const ScanRun& run : runs) total += std::size_t(run.end - run.begin);
  std::vector<Found> samples;
  const std::size_t stride = std::max<std::size_t>(1, total / (parts * 256));
  for (const ScanRun& run : runs)
    for (const Found* f = run.begin; f < run.end; f += stride) samples.push_back(*f);
  std::sort(samples.begin(), samples.end(), before);
  // cuts[p * runs.size() + r]: where slice p starts in run r.
  std::vector<const Found*> cuts((parts + 1) * runs.size());
  std::vector<std::size_t> start(parts + 1, 0);
  for (std::size_t p = 0; p <= parts; ++p)
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const ScanRun& run = runs[r];
      const Found*& cut = cuts[p * runs.size() + r];
      if (p == 0) cut = run.begin;
      else if (p == parts) cut = run.end;
      else cut = std::lower_bound(run.begin, run.end, samples[p * samples.size() / parts], before);
      start[p] += std::size_t(cut - run.begin);
    }
  // Slices past the kept part are left out, the last one kept is cut short.
  for (std::size_t& at : start) at = std::min(at, kept);
  // The elements are made on this thread, the one way a vector lets them
  // be, then filled in place by the slices' threads. The slices' threads
  // first write to each page of their part of the storage: a fresh page
  // costs a fault at its first write, and faults taken on several threads
  // overlap where this thread's would not.
  on_workers(parts, [&](std::size_t p) {
    touch_pages(out.data() + start[p], (start[p + 1] - start[p]) * sizeof(Collision));
  });
  out.resize(kept);
  on_workers(parts, [&](std::size_t p) {
    std::vector<ScanRun> pieces(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r)
      pieces[r] = {cuts[p * runs.size() + r], cuts[(p + 1) * runs.size() + r]};
    Collision* next = out.data() + start[p];
    merge_in_order(std::move(pieces), start[p + 1] - start[p], before,
                   [&](const Found& f) { assign_collision(*next++, records, f); });
  });
}

// The substitutions of the feature code: for each glyph a rule puts in, the
// glyphs of the input that rule replaces (every component of a ligature).
std::unordered_map<std::string, std::set<std::string>> substitution_sources(const Font& font) {
  namespace fea = compiler::fea;
  std::unordered_map<std::string, std::set<std::string>> sources;
  if (font.features.find("sub") == std::string::npos) return sources;
  const fea::ParseResult parsed = fea::parse_feature_text(font.features);
  if (!parsed.document) return sources;
  const fea::Document& doc = *parsed.document;
  auto inputs = [&](const fea::RuleContext& context) {
    std::vector<std::string> out;
    for (const fea::GlyphSet& set : context.input)
      for (const fea::GlyphName& g : fea::glyphs_of(set, doc)) out.push_back(g.name);
    return out;
  };
  auto reach = [&](const std::vector<std::string>& from, const fea::GlyphSet& to) {
    for (const fea::GlyphName& g : fea::glyphs_of(to, doc)) sources[g.name].insert(from.begin(), from.end());
  };
  std::function<void(const fea::Statements&)> walk = [&](const fea::Statements& statements) {
    for (const fea::Statement& st : statements) {
      std::visit(
          [&](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (requires { node.statements; }) {
              walk(node.statements);
            } else if constexpr (std::is_same_v<T, fea::SingleSubst> || std::is_same_v<T, fea::ReverseChainSubst>) {
              reach(inputs(node.context), node.replacement);
            } else if constexpr (std::is_same_v<T, fea::MultipleSubst>) {
              const auto from = inputs(node.context);
              for (const fea::GlyphSet& to : node.replacement) reach(from, to);
            } else if constexpr (std::is_same_v<T, fea::AlternateSubst>) {
              reach(inputs(node.context), node.alternates);
            } else if constexpr (std::is_same_v<T, fea::LigatureSubst>) {
              reach(inputs(node.context), fea::GlyphSet{node.ligature});
            }
          },
          st.node);
    }
  };
  walk(doc.statements);
  return sources;
}

// The glyphs the scan leaves out, by glyph index: the glyphs that never stand
// side by side with a letter in text. Marks and spaces; format characters
// (Cf: the direction marks, joiners); a mark's form named after it with a
// suffix ("acutecomb.case"); a glyph without a code point that only the
// substitutions of such glyphs reach.
std::vector<bool> glyphs_left_out(const Font& font) {
  std::vector<bool> out(font.glyphs.size(), false);
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) index.emplace(font.glyphs[i]->name, i);
  auto own_kind_left_out = [](const Glyph& g) {
    const GlyphCategory category = glyph_category(g);
    if (category == GlyphCategory::Mark || category == GlyphCategory::Space) return true;
    std::optional<uint32_t> cp;
    if (!g.unicodes.empty()) cp = g.unicodes.front();
    else cp = char_of_glyph_name(g.name);
    return cp && *cp <= 0x10FFFF && unicode::general_category(char32_t(*cp)) == unicode::GeneralCategory::Cf;
  };
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) out[i] = own_kind_left_out(*font.glyphs[i]);
  auto is_mark_name = [&](std::string_view name) {
    if (const auto it = index.find(std::string(name)); it != index.end())
      return glyph_category(*font.glyphs[it->second]) == GlyphCategory::Mark;
    return glyph_category_of(name, {}) == GlyphCategory::Mark;
  };
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = *font.glyphs[i];
    const std::size_t dot = g.name.find('.');
    if (out[i] || !g.unicodes.empty() || dot == 0 || dot == std::string::npos) continue;
    out[i] = is_mark_name(std::string_view(g.name).substr(0, dot));
  }
  // Reached only from glyphs left out as marks, carried along chains of
  // substitutions until nothing changes.
  const auto sources = substitution_sources(font);
  auto mark_like = [&](const std::string& name) {
    const auto it = index.find(name);
    if (it == index.end()) return false;
    const GlyphCategory category = glyph_category(*font.glyphs[it->second]);
    return out[it->second] && category != GlyphCategory::Space;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [name, from] : sources) {
      const auto it = index.find(name);
      if (it == index.end() || out[it->second] || !font.glyphs[it->second]->unicodes.empty()) continue;
      if (!from.empty() && std::all_of(from.begin(), from.end(), mark_like)) {
        out[it->second] = true;
        changed = true;
      }
    }
  }
  return out;
}

}  // namespace

std::optional<BandProfile> band_profile(const Path& path, double bottom, double band_height, std::size_t bands) {
  if (path.empty()) return std::nullopt;
  const auto box = path_bounds(path);
  if (!box) return std::nullopt;
  const auto segments = geom::path_segments(path, true);
  BandProfile p;
  p.left.resize(bands);
  p.right.resize(bands);
  bool any = false;
  // Only the bands whose centre lies within the box are solved.
  std::vector<double> heights;
  std::vector<std::size_t> band_of;
  for (std::size_t k = 0; k < bands; ++k) {
    const double y = bottom + (k + 0.5) * band_height;
    if (y < box->y_min || y > box->y_max) continue;
    heights.push_back(y);
    band_of.push_back(k);
  }
  const auto extents = geom::horizontal_extents(segments, heights);
  for (std::size_t i = 0; i < extents.size(); ++i) {
    const std::size_t k = band_of[i];
    const auto& extent = extents[i];
    if (!extent) continue;
    p.left[k] = extent->first;
    p.right[k] = extent->second;
    p.min_x = any ? std::min(p.min_x, extent->first) : extent->first;
    p.max_x = any ? std::max(p.max_x, extent->second) : extent->second;
    any = true;
  }
  if (!any) return std::nullopt;
  return p;
}

CollisionScan scan_collisions(const Font& font, std::string_view master_id, double tolerance, TaskProgress& progress,
                              const ChunkCallback& report, std::size_t workers) {
  CollisionScan scan;
  scan.master_id = std::string(master_id);
  scan.tolerance = tolerance;

  if (workers == 0) {
    const std::size_t cores = usable_core_count();
    workers = std::min<std::size_t>(cores ? cores : 4, 8);
  }
  const std::set<std::string> made_by_fixes = fix_glyph_names(font);
  const std::vector<bool> left_out = glyphs_left_out(font);
  // Each glyph's box, from its decomposed outline made by the workers; then
  // the glyphs that have ink are taken in the font's order. The outlines are
  // made again for the profiles rather than kept: all of a large font's
  // outlines at once would weigh more than the scan's lists (a gigabyte for
  // Noto Sans CJK).
  struct Gathered {
    const Layer* layer = nullptr;
    std::optional<Rect> box;
  };
  std::vector<Gathered> gathered(font.glyphs.size());
  std::atomic<std::size_t> next_glyph{0};
  on_workers(std::min(workers, std::max<std::size_t>(font.glyphs.size() / 64, 1)), [&](std::size_t) {
    for (std::size_t i = next_glyph.fetch_add(1); i < font.glyphs.size(); i = next_glyph.fetch_add(1)) {
      const Glyph& g = *font.glyphs[i];
      if (!g.export_ || g.name == ".notdef" || made_by_fixes.count(g.name)) continue;
      if (left_out[i]) continue;
      const auto layer = g.layers.find(master_id);
      if (layer == g.layers.end()) continue;
      Gathered& out = gathered[i];
      out.layer = &layer->second;
      const Path outline = inked_decomposed_outline(font, layer->second, master_id);
      if (!outline.empty()) out.box = path_bounds(outline);
    }
  });
  std::vector<ScanRecord> records;
  std::vector<const Layer*> layers;
  double bottom = kInf, top = -kInf;
  for (std::size_t i = 0; i < gathered.size(); ++i) {
    Gathered& g = gathered[i];
    if (!g.box) continue;
    bottom = std::min(bottom, g.box->y_min);
    top = std::max(top, g.box->y_max);
    records.push_back({font.glyphs[i]->name, g.layer->width});
    layers.push_back(g.layer);
  }
  gathered.clear();
  gathered.shrink_to_fit();
  if (records.empty()) return scan;

  const double band = band_height_of(font);
  const std::size_t bands = band_count(bottom, top, band);
  // Profiles, once per glyph, shared out among the workers like the pairs.
  std::atomic<std::size_t> next_profile{0};
  SideTable side_table(records.size(), bands);
  const auto profile_work = [&](std::size_t) {
    for (std::size_t i = next_profile.fetch_add(1); i < records.size(); i = next_profile.fetch_add(1))
    {
      const Path outline = inked_decomposed_outline(font, *layers[i], master_id);
      if (const auto profile = band_profile(outline, bottom, band, bands)) {
        records[i].profiled = true;
        records[i].min_x = profile->min_x;
        records[i].max_x = profile->max_x;
        records[i].sides = sides_of(*profile, side_table.left(i), side_table.right(i));
      }
    }
  };
  on_workers(std::min(workers, records.size()), profile_work);
  // The left edge of every second glyph side by side, NaN without profile:
  // the quick rejection reads nothing else.
  std::vector<double> left_edge(records.size());
  for (std::size_t j = 0; j < records.size(); ++j)
    left_edge[j] = records[j].profiled ? records[j].min_x : std::numeric_limits<double>::quiet_NaN();

  const KerningContext kerning = kerning_context(font, master_id);
  const KernIndex index = kern_index(kerning, records);
  const std::size_t chunks = (records.size() + kChunk - 1) / kChunk;
  progress.total.store(records.size());
  std::atomic<std::size_t> next_chunk{0};

  // Each record's place among the names sorted, for the collisions' order.
  std::vector<std::uint32_t> by_name(records.size()), rank(records.size());
  for (std::size_t k = 0; k < records.size(); ++k) by_name[k] = std::uint32_t(k);
  std::sort(by_name.begin(), by_name.end(),
            [&](std::uint32_t a, std::uint32_t b) { return records[a].name < records[b].name; });
  for (std::size_t k = 0; k < by_name.size(); ++k) rank[by_name[k]] = std::uint32_t(k);
  // sort_collisions' order (overlap from the largest, then the names), read
  // from the names' ranks.
  const auto before = [&rank](const Found& a, const Found& b) {
    if (a.overlap != b.overlap) return a.overlap > b.overlap;
    if (a.first != b.first) return rank[a.first] < rank[b.first];
    return rank[a.second] < rank[b.second];
  };

  // The order of the kerned list: clearance gained by the kerning from the
  // largest, then the glyphs in the font's order.
  const auto kerned_before = [](const Found& a, const Found& b) {
    if (a.unkerned != b.unkerned) return a.unkerned > b.unkerned;
    if (a.first != b.first) return a.first < b.first;
    return a.second < b.second;
  };
  std::vector<FoundStore> stores, kerned_stores;
  for (std::size_t w = 0; w < workers; ++w) {
    stores.emplace_back(kMostCollisionsKept);
    kerned_stores.emplace_back(kMostCollisionsKept);
  }
  std::vector<std::size_t> worker_pairs(workers, 0);
  // Rows the chunk reports may still carry: a view that gathers and sorts
  // them while the scan runs has a bounded share of work, whatever the font.
  std::atomic<std::size_t> report_rows{kMostRowsReported};
  const auto work = [&](std::size_t worker) {
    KernRow row(index);
    FoundStore& store = stores[worker];
    FoundStore& kerned_store = kerned_stores[worker];
    // One report for the worker's chunks in turn: its lists keep their
    // storage from one chunk to the next.
    ChunkReport shown;
    for (;;) {
      if (progress.cancelled()) return;
      const std::size_t number = next_chunk.fetch_add(1);
      if (number >= chunks) return;
      std::size_t pairs = 0;
      const std::size_t seen = store.seen(), kerned_seen = kerned_store.seen();
      store.open();
      kerned_store.open();
      const std::size_t end = std::min(records.size(), (number + 1) * kChunk);
      for (std::size_t i = number * kChunk; i < end; ++i) {
        if (progress.cancelled()) break;
        progress.step();
        const ScanRecord& a = records[i];
        if (!a.profiled) continue;
        // Pairs whose second glyph starts at or past this edge cannot come
        // within the tolerance even with the master's most negative kerning.
        const double edge = a.max_x - a.advance - kerning.most_negative - tolerance;
        row.load(kerning, a.name, index.first_group[i]);
        for (std::size_t j = 0; j < records.size(); ++j) {
          const double left = left_edge[j];
          if (std::isnan(left)) continue;
          ++pairs;
          if (left >= edge) continue;
          const ScanRecord& b = records[j];
          const double reach = a.max_x - (left + a.advance);
          const double kern = row.at(j);
          if (tolerance >= reach - std::min(kern, 0.0)) continue;
          const PairResult r = measure_pair(a.sides, b.sides, a.advance, kern, bottom, band, tolerance);
          if (!r.measured) continue;
          const Found found{std::uint32_t(i), std::uint32_t(j),         rounded(r.overlap), rounded(r.unkerned),
                            kern,             rounded(r.zone_bottom), rounded(r.zone_top)};
          if (r.overlap > tolerance) store.push(found, before);
          else if (r.unkerned > tolerance) kerned_store.push(found, kerned_before);
        }
      }
      worker_pairs[worker] += pairs;
      // A chunk the cancel stopped before its first pair is not reported.
      if (report && (pairs > 0 || !progress.cancelled())) {
        shown.pairs = pairs;
        shown.colliding = store.seen() - seen;
        shown.cleared_by_kerning = kerned_store.seen() - kerned_seen;
        shown.collisions.clear();
        shown.kerned.clear();
        const auto take = [&](const Found* first, const Found* last, std::vector<Collision>& into) {
          const std::size_t wanted = std::size_t(last - first);
          std::size_t left = report_rows.load(std::memory_order_relaxed), given = 0;
          do given = std::min(left, wanted);
          while (given > 0 && !report_rows.compare_exchange_weak(left, left - given, std::memory_order_relaxed));
          into.reserve(given);
          for (const Found* f = first; f != first + given; ++f) into.push_back(collision_of(records, *f));
        };
        take(store.begin(), store.end(), shown.collisions);
        take(kerned_store.begin(), kerned_store.end(), shown.kerned);
        report(shown);
      }
      store.close(before);
      kerned_store.close(kerned_before);
    }
  };
  on_workers(std::min(chunks, workers), work);

  std::vector<ScanRun> runs, kerned_runs;
  std::size_t found = 0, kerned = 0;
  for (std::size_t w = 0; w < workers; ++w) {
    scan.pairs += worker_pairs[w];
    scan.colliding += stores[w].seen();
    scan.cleared_by_kerning += kerned_stores[w].seen();
    for (const ScanRun& run : stores[w].runs()) {
      runs.push_back(run);
      found += std::size_t(run.end - run.begin);
    }
    for (const ScanRun& run : kerned_stores[w].runs()) {
      kerned_runs.push_back(run);
      kerned += std::size_t(run.end - run.begin);
    }
  }
  const std::size_t kept = std::min(found, kMostCollisionsKept);
  merge_runs(runs, kept, std::min(workers, kept / kMergeSlice), before, records, scan.collisions);
  const std::size_t kerned_kept = std::min(kerned, kMostCollisionsKept);
  merge_runs(kerned_runs, kerned_kept, std::min(workers, kerned_kept / kMergeSlice), kerned_before, records,
             scan.kerned);
  return scan;
}

CollisionScan scan_collisions(const Font& font, std::string_view master_id, double tolerance) {
  TaskProgress unwatched;
  return scan_collisions(font, master_id, tolerance, unwatched, nullptr);
}

std::optional<double> pair_overlap(const Font& font, std::string_view master_id, std::string_view first,
                                   std::string_view second) {
  const Glyph* a = glyph_by_name(font, first);
  const Glyph* b = glyph_by_name(font, second);
  if (!a || !b) return std::nullopt;
  const auto la = a->layers.find(master_id);
  const auto lb = b->layers.find(master_id);
  if (la == a->layers.end() || lb == b->layers.end()) return std::nullopt;
  const Path pa = inked_decomposed_outline(font, la->second, master_id);
  const Path pb = inked_decomposed_outline(font, lb->second, master_id);
  const auto ba = path_bounds(pa);
  const auto bb = path_bounds(pb);
  if (pa.empty() || pb.empty() || !ba || !bb) return std::nullopt;
  const double bottom = std::min(ba->y_min, bb->y_min);
  const double band = band_height_of(font);
  const std::size_t bands = band_count(bottom, std::max(ba->y_max, bb->y_max), band);
  const auto profile_a = band_profile(pa, bottom, band, bands);
  const auto profile_b = band_profile(pb, bottom, band, bands);
  if (!profile_a || !profile_b) return std::nullopt;
  const double kern = pair_kerning(font, master_id, first, second);
  SideTable sides(2, bands);
  const PairResult r = measure_pair(sides_of(*profile_a, sides.left(0), sides.right(0)),
                                    sides_of(*profile_b, sides.left(1), sides.right(1)), la->second.width, kern, bottom,
                                    band, kInf);
  if (!r.measured) return std::nullopt;
  return std::round(r.overlap);
}

int collision_zone(const Font& font, std::string_view master_id, const Collision& collision) {
  const Master* master = master_by_id(font, master_id);
  if (!master) return 3;
  const double x = master->x_height;
  if (collision.zone_bottom >= x - 1) return 0;
  if (collision.zone_top <= 1) return 2;
  if (collision.zone_bottom >= -1 && collision.zone_top <= x + 1) return 1;
  return 3;
}

void sort_collisions(std::vector<Collision>& collisions) {
  std::sort(collisions.begin(), collisions.end(), [](const Collision& a, const Collision& b) {
    if (a.overlap != b.overlap) return a.overlap > b.overlap;
    if (a.first != b.first) return a.first < b.first;
    return a.second < b.second;
  });
}

}  // namespace quillora
