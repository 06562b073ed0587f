#include "compiler/layout/otl_tables.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace quillora::compiler::layout {

namespace {

void put16(Bytes& b, std::size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// A 32-bit offset left to fill: its child is written at the very end, after
// everything reached through 16-bit offsets, so that extension subtables
// never push the tables before them out of reach. Positions are in the
// output.
struct Deferred {
  std::size_t holder;  // start of the table holding the offset
  std::size_t at;      // where the offset is written
  const OtTable* child;
};

std::size_t hash_bytes(const Bytes& out, std::size_t start, std::size_t size) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(out.data()) + start, size));
}

// Writes `table` at the end of `out`, then each child it reaches through a
// 16-bit offset, each with what lies below it, in the order of the links. A
// child linked twice is written once; so is a child whose bytes equal those
// of a sibling written before (unless it holds a 32-bit offset, still to be
// filled). False when a 16-bit offset does not reach its child: the packing
// stops there, as the caller gives up the bytes.
bool pack_near(const OtTable& table, Bytes& out, std::vector<Deferred>& deferred) {
  const std::size_t base = out.size();
  out.insert(out.end(), table.data.begin(), table.data.end());
  if (table.links.empty()) return true;
  std::unordered_map<const OtTable*, std::size_t> by_node;  // child → position from `base`
  struct Placed {
    std::size_t start, size;
  };
  std::unordered_multimap<std::size_t, Placed> placed;  // by hash of the bytes
  for (const auto& link : table.links) {
    if (link.wide) {
      deferred.push_back({base, base + link.at, link.child.get()});
      continue;
    }
    std::size_t pos;
    if (auto it = by_node.find(link.child.get()); it != by_node.end()) {
      pos = it->second;
    } else {
      const std::size_t start = out.size(), deferred_before = deferred.size();
      if (!pack_near(*link.child, out, deferred)) return false;
      pos = start - base;
      if (deferred.size() == deferred_before) {
        const std::size_t size = out.size() - start, h = hash_bytes(out, start, size);
        bool found = false;
        for (auto [it, end] = placed.equal_range(h); it != end && !found; ++it)
          if (it->second.size == size && std::equal(out.begin() + static_cast<long>(it->second.start),
                                                    out.begin() + static_cast<long>(it->second.start + size),
                                                    out.begin() + static_cast<long>(start))) {
            pos = it->second.start - base;
            out.resize(start);
            found = true;
          }
        if (!found) placed.emplace(h, Placed{start, size});
      }
      by_node.emplace(link.child.get(), pos);
    }
    if (pos > 0xFFFF) return false;
    put16(out, base + link.at, static_cast<uint32_t>(pos));
  }
  return true;
}

}  // namespace

std::optional<Bytes> pack(const OtTable& table) {
  Bytes out;
  std::vector<Deferred> deferred;
  if (!pack_near(table, out, deferred)) return std::nullopt;
  std::unordered_map<const OtTable*, std::size_t> by_node;
  for (std::size_t i = 0; i < deferred.size(); ++i) {
    const Deferred d = deferred[i];  // packing below appends to the list
    std::size_t pos;
    if (auto it = by_node.find(d.child); it != by_node.end()) {
      pos = it->second;
    } else {
      pos = out.size();
      if (!pack_near(*d.child, out, deferred)) return std::nullopt;
      by_node.emplace(d.child, pos);
    }
    uint64_t rel = static_cast<uint64_t>(pos) - d.holder;
    if (pos < d.holder || rel > 0xFFFFFFFFull) return std::nullopt;
    put16(out, d.at, static_cast<uint32_t>(rel >> 16));
    put16(out, d.at + 2, static_cast<uint32_t>(rel & 0xFFFF));
  }
  return out;
}

std::optional<PackedTable> pack_once(const TablePtr& table) {
  Bytes out;
  std::vector<Deferred> deferred;
  if (!pack_near(*table, out, deferred)) return std::nullopt;
  if (!deferred.empty()) {
    // What a 32-bit offset reaches goes to the end of the whole table, so
    // the table stays as it is; its size on its own is measured all the same.
    auto alone = pack(*table);
    if (!alone) return std::nullopt;
    return PackedTable{table, alone->size()};
  }
  auto leaf = std::make_shared<OtTable>();
  leaf->data = std::move(out);
  const std::size_t size = leaf->data.size();
  return PackedTable{std::move(leaf), size};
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

TablePtr device_table(const OtDevice& device) {
  if (device.variation) {
    // VariationIndex: outer and inner index where a device has its sizes.
    auto t = std::make_shared<OtTable>();
    t->u16(*device.variation >> 16);
    t->u16(*device.variation & 0xFFFF);
    t->u16(0x8000);
    return t;
  }
  const DeviceDeltas& deltas = device.deltas;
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
  auto dev = [&](const std::optional<OtDevice>& d) { t.offset(d ? device_table(*d) : nullptr); };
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
