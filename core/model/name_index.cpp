#include <sys/random.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "core/model/font.h"

namespace quillora {

namespace {

// A thread's first seed, from one system call: std::random_device first asks
// the processor which sources it has (cpuid, which a virtual machine traps),
// a cost every command paid at its first glyph list.
std::uint64_t first_seed() {
  std::uint64_t seed = 0;
  if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof seed)) return seed;
  return std::random_device{}();
}

std::uint64_t fresh_seed() {
  static thread_local std::mt19937_64 engine{first_seed()};
  return engine();
}

}  // namespace

// An open-addressing table of (name hash, position) slots. Names are not kept:
// glyph_index checks every answer against the glyph list, so a hash that two
// names share can only cost a scan, never give a wrong glyph. One probe is
// usually one cache line, which keeps lookups in large fonts cheap.
struct NameIndex::Map {
  struct Slot {
    std::uint64_t hash = 0;  // 0: empty
    std::size_t position = 0;
  };
  std::uint64_t seed = fresh_seed();
  std::size_t count = 0;
  std::vector<Slot> slots;  // a power of two long, at most half full

  std::uint64_t hash_of(std::string_view name) const {
    std::uint64_t h = std::hash<std::string_view>{}(name) ^ seed;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h == 0 ? 1 : h;
  }

  const Slot* find(std::uint64_t h) const {
    if (slots.empty()) return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      if (slots[i].hash == h) return &slots[i];
      if (slots[i].hash == 0) return nullptr;
    }
  }

  void insert_new(std::uint64_t h, std::size_t position) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = h & mask;
    while (slots[i].hash != 0) i = (i + 1) & mask;
    slots[i] = {h, position};
    ++count;
  }

  void reserve(std::size_t n) {
    std::size_t size = 16;
    while (size < 2 * n) size *= 2;
    if (size <= slots.size()) return;
    std::vector<Slot> old = std::move(slots);
    slots.assign(size, Slot{});
    count = 0;
    for (const Slot& s : old)
      if (s.hash != 0) insert_new(s.hash, s.position);
  }

  // Maps the name unless it is mapped already: the first glyph of a name wins.
  void add(std::string_view name, std::size_t position) {
    const std::uint64_t h = hash_of(name);
    if (find(h)) return;
    reserve(count + 1);
    insert_new(h, position);
  }
};

bool NameIndex::empty() const { return !map_ || map_->count == 0; }

std::size_t NameIndex::size() const { return map_ ? map_->count : 0; }

std::optional<std::size_t> NameIndex::find(std::string_view name) const {
  if (!map_) return std::nullopt;
  const Map::Slot* slot = map_->find(map_->hash_of(name));
  if (!slot) return std::nullopt;
  return slot->position;
}

void NameIndex::add(std::string_view name, std::size_t position) {
  std::shared_ptr<Map> own;
  if (!map_) {
    own = std::make_shared<Map>();
  } else if (map_.use_count() == 1) {
    // Sole owner: extend in place. A copy of the font on another thread holds
    // its own reference, so a count of one means nobody else reads the map;
    // the fence orders this write after the last reader's release.
    std::atomic_thread_fence(std::memory_order_acquire);
    own = std::const_pointer_cast<Map>(map_);
  } else {
    own = std::make_shared<Map>(*map_);
  }
  own->add(name, position);
  map_ = std::move(own);
}

NameIndex NameIndex::build(const std::vector<std::string_view>& names) {
  auto map = std::make_shared<Map>();
  map->reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) map->add(names[i], i);
  NameIndex index;
  index.map_ = std::move(map);
  return index;
}

}  // namespace quillora
