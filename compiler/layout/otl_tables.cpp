#include "compiler/layout/otl_tables.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace quillora::compiler::layout {

namespace {

struct BytesHash {
  std::size_t operator()(const Bytes& b) const {
    std::size_t h = 1469598103934665603ull;
    for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
    return h;
  }
};

void put16(Bytes& b, std::size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

}  // namespace

namespace {

// A 32-bit offset left to fill: its child is written at the very end, after
// everything reached through 16-bit offsets, so that extension subtables
// never push the tables before them out of reach.
struct Deferred {
  std::size_t holder;  // start of the table holding the offset
  std::size_t at;      // where the offset is written
  std::shared_ptr<const OtTable> child;
};

std::optional<Bytes> pack_near(const OtTable& table, std::vector<Deferred>& deferred) {
  Bytes out = table.data;
  std::unordered_map<Bytes, std::size_t, BytesHash> placed;
  std::unordered_map<const OtTable*, std::size_t> by_node;
  for (const auto& link : table.links) {
    if (link.wide) {
      deferred.push_back({0, link.at, link.child});
      continue;
    }
    std::size_t pos;
    if (auto it = by_node.find(link.child.get()); it != by_node.end()) {
      pos = it->second;
    } else {
      std::vector<Deferred> inner;
      auto child = pack_near(*link.child, inner);
      if (!child) return std::nullopt;
      auto p = inner.empty() ? placed.find(*child) : placed.end();
      if (p != placed.end()) {
        pos = p->second;
      } else {
        pos = out.size();
        out.insert(out.end(), child->begin(), child->end());
        for (auto& d : inner) deferred.push_back({d.holder + pos, d.at + pos, std::move(d.child)});
        if (inner.empty()) placed.emplace(std::move(*child), pos);
      }
      by_node[link.child.get()] = pos;
    }
    if (pos > 0xFFFF) return std::nullopt;
    put16(out, link.at, static_cast<uint32_t>(pos));
  }
  return out;
}

}  // namespace

std::optional<Bytes> pack(const OtTable& table) {
  std::vector<Deferred> deferred;
  auto out = pack_near(table, deferred);
  if (!out) return std::nullopt;
  std::unordered_map<const OtTable*, std::size_t> by_node;
  for (std::size_t i = 0; i < deferred.size(); ++i) {
    Deferred d = deferred[i];
    std::size_t pos;
    if (auto it = by_node.find(d.child.get()); it != by_node.end()) {
      pos = it->second;
    } else {
      std::vector<Deferred> inner;
      auto child = pack_near(*d.child, inner);
      if (!child) return std::nullopt;
      pos = out->size();
      out->insert(out->end(), child->begin(), child->end());
      for (auto& e : inner) deferred.push_back({e.holder + pos, e.at + pos, std::move(e.child)});
      by_node[d.child.get()] = pos;
    }
    uint64_t rel = static_cast<uint64_t>(pos) - d.holder;
    if (pos < d.holder || rel > 0xFFFFFFFFull) return std::nullopt;
    put16(*out, d.at, static_cast<uint32_t>(rel >> 16));
    put16(*out, d.at + 2, static_cast<uint32_t>(rel & 0xFFFF));
  }
  return out;
}

std::vector<GlyphId> sorted_unique(std::vector<GlyphId> glyphs) {
  std::sort(glyphs.begin(), glyphs.end());
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
  return glyphs;
}

namespace {
std::size_t count_runs(const std::vector<GlyphId>& g) {
  std::size_t runs = 0;
  for (std::size_t i = 0; i < g.size(); ++i)
    if (i == 0 || g[i] != g[i - 1] + 1) ++runs;
  return runs;
}
}  // namespace

int coverage_format(const std::vector<GlyphId>& g) {
  // A range record takes three words, a listed glyph one.
  return !g.empty() && count_runs(g) * 3 < g.size() ? 2 : 1;
}

TablePtr coverage_table(const std::vector<GlyphId>& glyphs) {
  auto g = sorted_unique(glyphs);
  auto t = std::make_shared<OtTable>();
  if (coverage_format(g) == 2) {
    t->u16(2);
    t->u16(static_cast<uint32_t>(count_runs(g)));
    std::size_t index = 0;
    for (std::size_t i = 0; i < g.size();) {
      std::size_t j = i;
      while (j + 1 < g.size() && g[j + 1] == g[j] + 1) ++j;
      t->u16(g[i]);
      t->u16(g[j]);
      t->u16(static_cast<uint32_t>(index));
      index += j - i + 1;
      i = j + 1;
    }
  } else {
    t->u16(1);
    t->u16(static_cast<uint32_t>(g.size()));
    for (GlyphId id : g) t->u16(id);
  }
  return t;
}

namespace {
struct ClassRun {
  GlyphId first, last;
  uint16_t cls;
};
std::vector<ClassRun> class_runs(const std::map<GlyphId, uint16_t>& classes) {
  std::vector<ClassRun> runs;
  for (auto [g, c] : classes) {
    if (c == 0) continue;
    if (!runs.empty() && runs.back().last + 1 == g && runs.back().cls == c) runs.back().last = g;
    else runs.push_back({g, g, c});
  }
  return runs;
}
}  // namespace

int class_def_format(const std::map<GlyphId, uint16_t>& classes) {
  auto runs = class_runs(classes);
  if (runs.empty()) return 2;
  std::size_t span = runs.back().last - runs.front().first + 1;
  return runs.size() * 3 < span + 1 ? 2 : 1;
}

TablePtr class_def_table(const std::map<GlyphId, uint16_t>& classes) {
  auto runs = class_runs(classes);
  auto t = std::make_shared<OtTable>();
  if (class_def_format(classes) == 1) {
    GlyphId first = runs.front().first, last = runs.back().last;
    t->u16(1);
    t->u16(first);
    t->u16(last - first + 1u);
    for (uint32_t g = first; g <= last; ++g) {
      auto it = classes.find(static_cast<GlyphId>(g));
      t->u16(it == classes.end() ? 0 : it->second);
    }
  } else {
    t->u16(2);
    t->u16(static_cast<uint32_t>(runs.size()));
    for (const auto& r : runs) {
      t->u16(r.first);
      t->u16(r.last);
      t->u16(r.cls);
    }
  }
  return t;
}

TablePtr device_table(const DeviceDeltas& deltas) {
  if (deltas.empty()) return nullptr;
  int start = deltas.begin()->first, end = deltas.rbegin()->first;
  int lo = 0, hi = 0;
  for (auto [size, d] : deltas) lo = std::min(lo, d), hi = std::max(hi, d);
  int format = (lo >= -2 && hi <= 1) ? 1 : (lo >= -8 && hi <= 7) ? 2 : 3;
  int bits = 1 << format;  // 2, 4 or 8 bits a delta
  auto t = std::make_shared<OtTable>();
  t->u16(static_cast<uint32_t>(start));
  t->u16(static_cast<uint32_t>(end));
  t->u16(static_cast<uint32_t>(format));
  uint32_t word = 0;
  int used = 0;
  for (int s = start; s <= end; ++s) {
    auto it = deltas.find(s);
    uint32_t v = static_cast<uint32_t>(it == deltas.end() ? 0 : it->second) & ((1u << bits) - 1);
    word = (word << bits) | v;
    used += bits;
    if (used == 16) {
      t->u16(word);
      word = 0;
      used = 0;
    }
  }
  if (used) t->u16(word << (16 - used));
  return t;
}

uint16_t OtValue::format() const {
  using namespace value_format;
  uint16_t f = 0;
  if (x_placement) f |= value_format::x_placement;
  if (y_placement) f |= value_format::y_placement;
  if (x_advance) f |= value_format::x_advance;
  if (y_advance) f |= value_format::y_advance;
  if (x_placement_device) f |= value_format::x_placement_device;
  if (y_placement_device) f |= value_format::y_placement_device;
  if (x_advance_device) f |= value_format::x_advance_device;
  if (y_advance_device) f |= value_format::y_advance_device;
  return f;
}

void write_value(OtTable& t, const OtValue& v, uint16_t f) {
  using namespace value_format;
  if (f & x_placement) t.i16(v.x_placement.value_or(0));
  if (f & y_placement) t.i16(v.y_placement.value_or(0));
  if (f & x_advance) t.i16(v.x_advance.value_or(0));
  if (f & y_advance) t.i16(v.y_advance.value_or(0));
  auto dev = [&](const std::optional<DeviceDeltas>& d) { t.offset(d ? device_table(*d) : nullptr); };
  if (f & x_placement_device) dev(v.x_placement_device);
  if (f & y_placement_device) dev(v.y_placement_device);
  if (f & x_advance_device) dev(v.x_advance_device);
  if (f & y_advance_device) dev(v.y_advance_device);
}

TablePtr anchor_table(const OtAnchor& a) {
  auto t = std::make_shared<OtTable>();
  bool devices = a.x_device || a.y_device;
  t->u16(devices ? 3 : a.contour_point ? 2 : 1);
  t->i16(a.x);
  t->i16(a.y);
  if (devices) {
    t->offset(a.x_device ? device_table(*a.x_device) : nullptr);
    t->offset(a.y_device ? device_table(*a.y_device) : nullptr);
  } else if (a.contour_point) {
    t->u16(static_cast<uint32_t>(*a.contour_point));
  }
  return t;
}

}  // namespace quillora::compiler::layout
