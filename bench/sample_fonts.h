#pragma once
// What the benchmarks on whole fonts share: a live-heap counter (this header
// replaces the global allocation functions, so a program includes it in one
// file only) and a generated drawn font.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/model/font.h"
#include "core/model/glyph_set.h"

// Live heap bytes, counted by replacing the global allocation functions: each
// block carries its size in a header in front of it.
namespace quillora::bench_support {
inline std::atomic<long long> live_bytes{0};
// The most live_bytes reached since the last reset_peak_bytes.
inline std::atomic<long long> peak_bytes{0};
inline void reset_peak_bytes() { peak_bytes.store(live_bytes.load()); }
inline constexpr std::size_t kHeader = alignof(std::max_align_t);

inline void* counted_alloc(std::size_t n) {
  void* raw = std::malloc(n + kHeader);
  if (!raw) return nullptr;
  *static_cast<std::size_t*>(raw) = n;
  const long long now = live_bytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed) + static_cast<long long>(n);
  long long peak = peak_bytes.load(std::memory_order_relaxed);
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return static_cast<char*>(raw) + kHeader;
}

inline void counted_free(void* p) {
  if (!p) return;
  void* raw = static_cast<char*>(p) - kHeader;
  live_bytes.fetch_sub(static_cast<long long>(*static_cast<std::size_t*>(raw)),
                       std::memory_order_relaxed);
  std::free(raw);
}
}  // namespace quillora::bench_support

void* operator new(std::size_t n) {
  if (void* p = quillora::bench_support::counted_alloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return quillora::bench_support::counted_alloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return quillora::bench_support::counted_alloc(n); }
void operator delete(void* p) noexcept { quillora::bench_support::counted_free(p); }
void operator delete[](void* p) noexcept { quillora::bench_support::counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { quillora::bench_support::counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { quillora::bench_support::counted_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { quillora::bench_support::counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { quillora::bench_support::counted_free(p); }

namespace quillora::bench_support {

// A glyph as a drawn font has them: per master a layer of two closed contours
// of 24 nodes, two anchors and a component now and then.
inline Glyph sample_glyph(std::size_t i, const std::vector<std::string>& masters) {
  Glyph g = new_glyph("glyph" + std::to_string(i), static_cast<std::uint32_t>(0xE000 + i));
  for (const std::string& id : masters) {
    Layer& layer = g.layers[id];
    layer.width = 500 + static_cast<double>(i % 300);
    for (int c = 0; c < 2; ++c) {
      Contour contour;
      contour.closed = true;
      for (int n = 0; n < 24; ++n)
        contour.nodes.push_back({n * 10.0, c * 100.0 + n, n % 3 == 0 ? NodeKind::Curve : NodeKind::Off});
      layer.contours.push_back(std::move(contour));
    }
    layer.anchors = {{"top", 250, 700}, {"bottom", 250, 0}};
    if (i % 5 == 0 && i > 0) layer.components.push_back(new_component_at("glyph0", 0, 0));
  }
  return g;
}

inline Font sample_font(std::size_t glyphs, int masters) {
  Font font = new_font();
  for (int m = 1; m < masters; ++m) create_master(font, "Master " + std::to_string(m), "m01");
  std::vector<std::string> ids;
  for (const Master& m : font.masters) ids.push_back(m.id);
  font.glyphs.reserve(glyphs);
  for (std::size_t i = 0; i < glyphs; ++i) font.glyphs.emplace_back(sample_glyph(i, ids));
  reindex_glyphs(font);
  return font;
}

}  // namespace quillora::bench_support
