#include <atomic>
#include <random>
#include <string>
#include <unordered_map>

#include "model/font.h"

namespace quillora {

namespace {

// std::hash of the name mixed with the map's own seed, so that the layout of
// one font's map tells nothing about another's.
struct SeededHash {
  using is_transparent = void;
  std::size_t seed = 0;
  std::size_t operator()(std::string_view s) const {
    std::size_t h = std::hash<std::string_view>{}(s) ^ seed;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
  }
};

std::size_t fresh_seed() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  return static_cast<std::size_t>(engine());
}

}  // namespace

struct NameIndex::Map {
  std::unordered_map<std::string, std::size_t, SeededHash, std::equal_to<>> entries;
};

bool NameIndex::empty() const { return !map_ || map_->entries.empty(); }

std::size_t NameIndex::size() const { return map_ ? map_->entries.size() : 0; }

std::optional<std::size_t> NameIndex::find(std::string_view name) const {
  if (!map_) return std::nullopt;
  auto it = map_->entries.find(name);
  if (it == map_->entries.end()) return std::nullopt;
  return it->second;
}

void NameIndex::add(std::string_view name, std::size_t position) {
  std::shared_ptr<Map> own;
  if (!map_) {
    own = std::make_shared<Map>();
    own->entries = decltype(own->entries)(16, SeededHash{fresh_seed()});
  } else if (map_.use_count() == 1) {
    // Sole owner: extend in place. The map is never shared across threads
    // without a copy of the font, and a copy makes the count 2.
    std::atomic_thread_fence(std::memory_order_acquire);
    own = std::const_pointer_cast<Map>(map_);
  } else {
    own = std::make_shared<Map>(*map_);
  }
  own->entries.try_emplace(std::string(name), position);
  map_ = std::move(own);
}

NameIndex NameIndex::build(const std::vector<std::string_view>& names) {
  auto map = std::make_shared<Map>();
  map->entries = decltype(map->entries)(names.size() * 2 + 1, SeededHash{fresh_seed()});
  for (std::size_t i = 0; i < names.size(); ++i)
    map->entries.try_emplace(std::string(names[i]), i);  // the first glyph of a name wins
  NameIndex index;
  index.map_ = std::move(map);
  return index;
}

}  // namespace quillora
