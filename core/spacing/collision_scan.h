#pragma once
// The search of one master for glyph pairs whose inks overlap, or come closer
// than a tolerance, when the second is set after the first with the pair's
// kerning. Every eligible glyph meets every other (itself included) on
// horizontal bands, on up to eight worker threads; each finished chunk of
// results reaches a callback while the scan runs.
//
// The memory a scan takes does not grow with the number of pairs: each list
// keeps the kMostCollisionsKept pairs that overlap most (a worker holds at
// most twice that many, 48 bytes each, for each list), and the counts say
// how many there were in all. Beside them, the scan holds each glyph's
// profile (16 bytes a band, about 250 bands) while it runs.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/task_progress.h"
#include "core/model/font.h"
#include "core/model/kerning.h"
#include "core/model/path.h"

namespace quillora {

struct BandProfile {
  // Leftmost and rightmost ink at each band's centre; none where the centre
  // misses the outline.
  std::vector<std::optional<double>> left;
  std::vector<std::optional<double>> right;
  double min_x = 0;
  double max_x = 0;
};

struct Collision {
  std::string first;
  std::string second;
  double overlap = 0;           // positive: the inks overlap (whole units)
  double overlap_unkerned = 0;  // the same without the kerning
  double kern_value = 0;
  double zone_bottom = 0;  // of the bands that collide; +inf / -inf when none does
  double zone_top = 0;
  bool operator==(const Collision&) const = default;
};

struct ChunkReport {
  std::vector<Collision> collisions;
  std::vector<Collision> kerned;
  std::size_t pairs = 0;
  std::size_t colliding = 0, cleared_by_kerning = 0;  // the chunk's, listed or not
};

// The most pairs each list of a scan keeps, and the most rows its chunk
// reports carry in all.
inline constexpr std::size_t kMostCollisionsKept = std::size_t{1} << 18;
inline constexpr std::size_t kMostRowsReported = std::size_t{1} << 16;

struct CollisionScan {
  std::string master_id;
  std::vector<Collision> collisions;  // overlap above the tolerance, the largest kMostCollisionsKept
  std::vector<Collision> kerned;      // above it only without the kerning, as many at most
  double tolerance = 0;
  std::size_t pairs = 0;
  std::size_t colliding = 0;           // pairs above the tolerance, listed or not
  std::size_t cleared_by_kerning = 0;  // pairs above it only without the kerning, listed or not
};

using ChunkCallback = std::function<void(const ChunkReport&)>;

// The callback is called from the worker threads, one chunk at a time per
// worker; the chunks' reports carry together at most kMostRowsReported rows
// (the first found), and only their counts after that. A cancelled scan returns what the chunks handled so far found.
// Workers: min(processors, 8) when 0; the result does not depend on it.
CollisionScan scan_collisions(const Font& font, std::string_view master_id, double tolerance, TaskProgress& progress,
                              const ChunkCallback& report, std::size_t workers = 0);
CollisionScan scan_collisions(const Font& font, std::string_view master_id, double tolerance);

std::optional<BandProfile> band_profile(const Path& path, double bottom, double band_height, std::size_t bands);

// One pair measured as in the scan (bands local to the pair), with its kerning.
std::optional<double> pair_overlap(const Font& font, std::string_view master_id, std::string_view first,
                                   std::string_view second);

// 0 above the x-height, 1 within it, 2 below the baseline, 3 across.
int collision_zone(const Font& font, std::string_view master_id, const Collision& collision);

// Overlap largest first, then first and second names in byte order.
void sort_collisions(std::vector<Collision>& collisions);

}  // namespace quillora
