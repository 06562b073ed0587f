#include "spacing/collision_scan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "glyphdata/font_repertoire.h"
#include "model/glyph_set.h"
#include "model/outline.h"
#include "outline/path.h"
#include "platform/thread_pool.h"
#include "spacing/collision_fixes.h"

namespace quillora {
namespace {

constexpr std::size_t kChunk = 16;
constexpr double kInf = std::numeric_limits<double>::infinity();

// A profile as the pair loop reads it: NaN for an absent band, and the
// first and last measured band of each side.
struct Sides {
  std::vector<double> left, right;
  std::size_t left_lo = 0, left_hi = 0, right_lo = 0, right_hi = 0;  // [lo, hi)
};

Sides sides_of(const BandProfile& p) {
  Sides s;
  const double none = std::numeric_limits<double>::quiet_NaN();
  s.left.resize(p.left.size());
  s.right.resize(p.right.size());
  s.left_lo = s.right_lo = p.left.size();
  for (std::size_t k = 0; k < p.left.size(); ++k) {
    s.left[k] = p.left[k].value_or(none);
    s.right[k] = p.right[k].value_or(none);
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

struct Record {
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

struct StoredChunk {
  std::size_t number = 0;
  ChunkReport report;
};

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
  for (std::size_t k = 0; k < bands; ++k) {
    const double y = bottom + (k + 0.5) * band_height;
    if (y < box->y_min || y > box->y_max) continue;
    const auto extent = geom::horizontal_extent(segments, y);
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

double scan_pair_kerning(const KerningContext& context, std::string_view first, std::string_view second) {
  return pair_kerning(context, first, second);
}

CollisionScan scan_collisions(const Font& font, std::string_view master_id, double tolerance, TaskProgress& progress,
                              const ChunkCallback& report, std::size_t workers) {
  CollisionScan scan;
  scan.master_id = std::string(master_id);
  scan.tolerance = tolerance;

  const std::set<std::string> made_by_fixes = fix_glyph_names(font);
  std::vector<Record> records;
  std::vector<Path> outlines;
  double bottom = kInf, top = -kInf;
  for (const GlyphHandle& handle : font.glyphs) {
    const Glyph& g = *handle;
    if (!g.export_ || g.name == ".notdef" || made_by_fixes.count(g.name)) continue;
    const GlyphCategory category = glyph_category(g);
    if (category == GlyphCategory::Mark || category == GlyphCategory::Space) continue;
    const auto layer = g.layers.find(master_id);
    if (layer == g.layers.end()) continue;
    Path outline = inked_decomposed_outline(font, layer->second, master_id);
    const auto box = path_bounds(outline);
    if (outline.empty() || !box) continue;
    bottom = std::min(bottom, box->y_min);
    top = std::max(top, box->y_max);
    records.push_back({g.name, layer->second.width});
    outlines.push_back(std::move(outline));
  }
  if (records.empty()) return scan;

  const double band = band_height_of(font);
  const std::size_t bands = band_count(bottom, top, band);
  if (workers == 0) {
    const std::size_t cores = usable_core_count();
    workers = std::min<std::size_t>(cores ? cores : 4, 8);
  }
  // Profiles, once per glyph, shared out among the workers like the pairs.
  std::atomic<std::size_t> next_profile{0};
  const auto profile_work = [&] {
    for (std::size_t i = next_profile.fetch_add(1); i < records.size(); i = next_profile.fetch_add(1))
    {
      if (const auto profile = band_profile(outlines[i], bottom, band, bands)) {
        records[i].profiled = true;
        records[i].min_x = profile->min_x;
        records[i].max_x = profile->max_x;
        records[i].sides = sides_of(*profile);
      }
    }
  };
  {
    std::vector<std::jthread> threads;
    for (std::size_t w = 1; w < std::min(workers, records.size()); ++w) threads.emplace_back(profile_work);
    profile_work();
  }
  outlines.clear();
  // The left edge of every second glyph side by side, NaN without profile:
  // the quick rejection reads nothing else.
  std::vector<double> left_edge(records.size());
  for (std::size_t j = 0; j < records.size(); ++j)
    left_edge[j] = records[j].profiled ? records[j].min_x : std::numeric_limits<double>::quiet_NaN();

  const KerningContext kerning = kerning_context(font, master_id);
  const std::size_t chunks = (records.size() + kChunk - 1) / kChunk;
  progress.total.store(records.size());
  std::atomic<std::size_t> next_chunk{0};
  std::mutex stored_lock;
  std::vector<StoredChunk> stored;

  const auto work = [&] {
    for (;;) {
      if (progress.cancelled()) return;
      const std::size_t number = next_chunk.fetch_add(1);
      if (number >= chunks) return;
      ChunkReport chunk;
      const std::size_t end = std::min(records.size(), (number + 1) * kChunk);
      for (std::size_t i = number * kChunk; i < end; ++i) {
        if (progress.cancelled()) break;
        progress.step();
        const Record& a = records[i];
        if (!a.profiled) continue;
        // Pairs whose second glyph starts at or past this edge cannot come
        // within the tolerance even with the master's most negative kerning.
        const double edge = a.max_x - a.advance - kerning.most_negative - tolerance;
        for (std::size_t j = 0; j < records.size(); ++j) {
          const double left = left_edge[j];
          if (std::isnan(left)) continue;
          ++chunk.pairs;
          if (left >= edge) continue;
          const Record& b = records[j];
          const double reach = a.max_x - (left + a.advance);
          const double kern = scan_pair_kerning(kerning, a.name, b.name);
          if (tolerance >= reach - std::min(kern, 0.0)) continue;
          const PairResult r = measure_pair(a.sides, b.sides, a.advance, kern, bottom, band, tolerance);
          if (!r.measured) continue;
          Collision c{a.name, b.name, rounded(r.overlap), rounded(r.unkerned), kern, rounded(r.zone_bottom),
                      rounded(r.zone_top)};
          if (r.overlap > tolerance) chunk.collisions.push_back(std::move(c));
          else if (r.unkerned > tolerance) chunk.kerned.push_back(std::move(c));
        }
      }
      if (report) report(chunk);
      const std::lock_guard<std::mutex> hold(stored_lock);
      stored.push_back({number, std::move(chunk)});
    }
  };
  workers = std::min(chunks, workers);
  {
    std::vector<std::jthread> threads;
    for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
    work();
  }

  std::sort(stored.begin(), stored.end(),
            [](const StoredChunk& a, const StoredChunk& b) { return a.number < b.number; });
  for (StoredChunk& chunk : stored) {
    scan.pairs += chunk.report.pairs;
    for (Collision& c : chunk.report.collisions) scan.collisions.push_back(std::move(c));
    for (Collision& c : chunk.report.kerned) scan.kerned.push_back(std::move(c));
  }
  sort_collisions(scan.collisions);
  std::stable_sort(scan.kerned.begin(), scan.kerned.end(),
                   [](const Collision& a, const Collision& b) { return a.overlap_unkerned > b.overlap_unkerned; });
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
  const PairResult r = measure_pair(sides_of(*profile_a), sides_of(*profile_b), la->second.width, kern, bottom, band, kInf);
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
