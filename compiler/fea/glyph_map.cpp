/*
 * Indexes a font's glyph names in an open-addressing hash table and expands ranges of glyph names
 * or CIDs. make_glyph_map moves the names into the map before indexing them, because table entries
 * hold pointers into those strings rather than copies. Lookup and insertion both go through
 * slot_of, which relies on reserve keeping a quarter of the slots free. Range work starts in
 * range_shape, which reduces two names to numeric bounds between a fixed head and tail;
 * expand_glyph_range and glyph_range_size share it, so they agree on what is a range.
 */
#include "compiler/fea/glyph_map.h"
#include "compiler/wording.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>

namespace quillora::compiler::fea {

namespace {
std::size_t name_hash(std::string_view name) { return std::hash<std::string_view>{}(name); }
// The tag comes from the top 16 bits while the slot index comes from the low ones, so two names
// that land on the same slot can often be told apart without reading their text.
std::uint16_t name_tag(std::size_t hash) { return static_cast<std::uint16_t>(hash >> (8 * sizeof(std::size_t) - 16)); }
}  // namespace

// Grows to the smallest power of two, from 16 up, whose three quarters hold `count` names: 12
// names fit in 16 slots, 13 need 32. Growing moves the entries, so pointers returned by find do
// not survive it.
void NameIds::reserve(std::size_t count) {
  std::size_t capacity = 16;
  while (capacity / 4 * 3 < count) capacity *= 2;
  if (capacity <= slots_.size()) return;
  // The new table is in place before reinsertion, since slot_of probes slots_. Entries are copied
  // as they are: they point to text held elsewhere.
  std::vector<Entry> old = std::exchange(slots_, std::vector<Entry>(capacity));
  for (const Entry& e : old) {
    if (e.name) slots_[slot_of({e.name, e.size}, name_hash({e.name, e.size}))] = e;
  }
}

// Linear probing that wraps at the end of the table. It needs a table that has slots and at least
// one of them free: with no slots the mask would be all ones, and with no free slot a missing name
// would loop for good.
std::size_t NameIds::slot_of(std::string_view name, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint16_t tag = name_tag(hash);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Entry& e = slots_[i];
    if (!e.name || (e.tag == tag && std::string_view(e.name, e.size) == name)) return i;
  }
}

bool NameIds::emplace(std::string_view name, std::uint16_t id) {
  if (name.empty() || name.size() > UINT32_MAX) return false;
  if (size_ + 1 > slots_.size() / 4 * 3) reserve(size_ + 1);
  return emplace_hashed(name, id, name_hash(name));
}

std::size_t NameIds::emplace_all(const std::vector<std::string>& names) {
  // Room for the whole list up front means no insertion below rehashes, so the mask and the
  // prefetched addresses stay right through the loop.
  reserve(size_ + names.size());
  // The slots of a large font's table are far apart in memory: each is
  // fetched a few names ahead of its insertion rather than waited for.
  constexpr std::size_t kAhead = 16;
  std::vector<std::size_t> hashes(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) hashes[i] = name_hash(names[i]);
  const std::size_t mask = slots_.size() - 1;
  std::size_t first_refused = names.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i + kAhead < names.size()) __builtin_prefetch(&slots_[hashes[i + kAhead] & mask]);
    const std::string& name = names[i];
    const bool in = !name.empty() && name.size() <= UINT32_MAX &&
                    emplace_hashed(name, static_cast<std::uint16_t>(i), hashes[i]);
    if (!in && first_refused == names.size()) first_refused = i;
  }
  return first_refused;
}

// The caller has made room and checked the name's length. The entry keeps a pointer to the
// caller's text, which must stay in place while the table is used.
bool NameIds::emplace_hashed(std::string_view name, std::uint16_t id, std::size_t hash) {
  Entry& e = slots_[slot_of(name, hash)];
  if (e.name) return false;
  e = {name.data(), static_cast<std::uint32_t>(name.size()), name_tag(hash), id};
  ++size_;
  return true;
}

NameIds::const_iterator NameIds::find(std::string_view name) const {
  if (slots_.empty() || name.empty()) return end();
  const Entry& e = slots_[slot_of(name, name_hash(name))];
  return e.name ? &e : end();
}

void NameIds::clear() {
  slots_.clear();
  size_ = 0;
}

std::optional<GlyphMap> make_glyph_map(std::vector<std::string> names, std::string* error) {
  auto refuse = [&](std::string message) -> std::optional<GlyphMap> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  if (names.size() > kMaxGlyphs) {
    return refuse("a font holds at most 65535 glyphs, this one has " + std::to_string(names.size()));
  }
  GlyphMap map;
  // The names must be in their final vector before they are indexed. Moving a vector later keeps
  // its strings at the same addresses, even short ones stored inside the string object, so
  // returning the map does not break the entries.
  map.names = std::move(names);
  if (const std::size_t stop = map.ids.emplace_all(map.names); stop < map.names.size()) {
    const std::string& name = map.names[stop];
    if (name.empty()) return refuse("glyph " + std::to_string(stop) + " has no name");
    return refuse("glyph name \"" + name + "\" is given twice");
  }
  return map;
}

// Clearing comes first because after a copy assignment the old entries point at strings that have
// been replaced.
void GlyphMap::index_names() {
  ids.clear();
  ids.emplace_all(names);
}

bool contains(const GlyphMap& map, std::string_view name) { return map.ids.count(name) != 0; }

std::string cid_glyph_name(int cid) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "cid%05d", cid);
  return buf;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

std::string quoted_range(std::string_view a, std::string_view b) {
  return "\"" + std::string(a) + "-" + std::string(b) + "\"";
}

}  // namespace

namespace {

// What a range varies: one letter (width 0) or a run of digits of `width`,
// from `from` to `to`, between `head` and `tail`.
struct RangeShape {
  std::string head, tail;
  long from = 0, to = 0;
  std::size_t width = 0;
};

// Finds what varies between two names by stripping their common prefix and suffix. For a.001 and
// a.120 the head is "a.", the tail is empty, and the digits give from 1, to 120 and width 3. For
// a.sc and z.sc the letters give character codes 97 to 122, with tail ".sc" and width 0.
std::optional<RangeShape> range_shape(std::string_view first, std::string_view last, std::string& error, Lang lang) {
  if (first.size() != last.size()) {
    error = said(lang, {"Plage non valable {} : les noms doivent avoir la même longueur",
                  "Bad range {}: the names must have the same length"}, quoted_range(first, last));
    return std::nullopt;
  }
  std::size_t prefix = 0;
  while (prefix < first.size() && first[prefix] == last[prefix]) ++prefix;
  // Equal names make a range of one: bounds and width stay 0, a case expand_glyph_range has to
  // tell from a letter.
  if (prefix == first.size()) return RangeShape{std::string(first), "", 0, 0, 0};
  std::size_t suffix = 0;
  while (suffix < first.size() - prefix && first[first.size() - 1 - suffix] == last[last.size() - 1 - suffix]) {
    ++suffix;
  }
  std::size_t mid_len = first.size() - prefix - suffix;
  char a = first[prefix], b = last[prefix];
  if (mid_len == 1 && ((is_upper(a) && is_upper(b)) || (is_lower(a) && is_lower(b)))) {
    if (a > b) {
      error = said(lang, {"Plage non valable {} : le début vient après la fin",
                    "Bad range {}: the start comes after the end"}, quoted_range(first, last));
      return std::nullopt;
    }
    return RangeShape{std::string(first.substr(0, prefix)), std::string(first.substr(prefix + 1)), a, b, 0};
  }
  // A run of digits: widen it over digits shared at both sides, so that
  // a09-a10 and a.109-a.110 count as numbers, not as single characters.
  std::size_t start = prefix, stop = prefix + mid_len;
  while (start > 0 && is_digit(first[start - 1])) --start;
  while (stop < first.size() && is_digit(first[stop])) ++stop;
  // Widening took in characters the two names share, so both views use the same positions. For a19
  // and a29 the shared 9 is included, and the range runs from 19 to 29, not from 1 to 2.
  std::string_view da = first.substr(start, stop - start);
  std::string_view db = last.substr(start, stop - start);
  // Nine digits stay below 2^31, so std::stol cannot overflow even where long has 32 bits.
  bool digits = !da.empty() && da.size() <= 9;
  for (std::size_t i = 0; digits && i < da.size(); ++i) digits = is_digit(da[i]) && is_digit(db[i]);
  if (!digits) {
    error = said(lang, {"Plage non valable {} : les noms doivent différer d'une lettre ou d'une suite de chiffres",
                  "Bad range {}: the names must differ in one letter or in one run of digits"}, quoted_range(first, last));
    return std::nullopt;
  }
  long from = std::stol(std::string(da)), to = std::stol(std::string(db));
  if (from > to) {
    error = said(lang, {"Plage non valable {} : le début vient après la fin",
                  "Bad range {}: the start comes after the end"}, quoted_range(first, last));
    return std::nullopt;
  }
  // The count is the difference plus one: a difference of 65534 still passes and gives 65535
  // names.
  if (to - from >= static_cast<long>(kMaxGlyphs)) {
    error = said(lang, {"Plage non valable {} : plus de 65535 glyphes", "Bad range {}: more than 65535 glyphs"}, quoted_range(first, last));
    return std::nullopt;
  }
  return RangeShape{std::string(first.substr(0, start)), std::string(first.substr(stop)), from, to, da.size()};
}

}  // namespace

std::optional<std::vector<std::string>> expand_glyph_range(std::string_view first, std::string_view last,
                                                           std::string& error, Lang lang) {
  auto shape = range_shape(first, last, error, lang);
  if (!shape) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(shape->to - shape->from + 1));
  for (long v = shape->from; v <= shape->to; ++v) {
    // For equal names the bound is 0, and appending it as a character would add a null byte, hence
    // the separate branch.
    if (shape->width == 0) {
      // A letter, or the one name of a range from a glyph to itself.
      out.push_back(first == last ? std::string(first) : shape->head + static_cast<char>(v) + shape->tail);
      continue;
    }
    std::string num = std::to_string(v);
    if (num.size() < shape->width) num.insert(0, shape->width - num.size(), '0');
    out.push_back(shape->head + num + shape->tail);
  }
  return out;
}

std::optional<std::size_t> glyph_range_size(std::string_view first, std::string_view last) {
  std::string error;  // not kept: any language serves
  auto shape = range_shape(first, last, error, Lang::Fr);
  if (!shape) return std::nullopt;
  return static_cast<std::size_t>(shape->to - shape->from + 1);
}

std::optional<std::vector<std::string>> expand_cid_range(int first, int last, std::string& error, Lang lang) {
  if (first > last) {
    error = said(lang, {"Plage non valable \\{}-\\{} : le début vient après la fin",
                  "Bad range \\{}-\\{}: the start comes after the end"}, std::to_string(first), std::to_string(last));
    return std::nullopt;
  }
  if (last - first >= static_cast<int>(kMaxGlyphs)) {
    error = said(lang, {"Plage non valable \\{}-\\{} : plus de 65535 glyphes",
                  "Bad range \\{}-\\{}: more than 65535 glyphs"}, std::to_string(first), std::to_string(last));
    return std::nullopt;
  }
  std::vector<std::string> out;
  for (int c = first; c <= last; ++c) out.push_back(cid_glyph_name(c));
  return out;
}

}  // namespace quillora::compiler::fea
