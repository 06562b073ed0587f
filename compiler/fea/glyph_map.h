#pragma once
// The glyph set a feature file is checked against, and the expansion of
// glyph ranges such as a-z or \100-\120.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"

namespace quillora::compiler::fea {

// Glyph ids by name in one open-addressing table: a font's names go in with
// one allocation, not one per name. Used as a map: find, end, count.
class NameIds {
 public:
  struct Entry {
    const char* name = nullptr;  // null: a free slot
    std::uint32_t size = 0;
    std::uint16_t tag = 0;       // high bits of the name's hash
    std::uint16_t second = 0;    // the glyph id
  };
  using const_iterator = const Entry*;

  void reserve(std::size_t count);
  // False (and nothing changed) when the name is in already.
  bool emplace(std::string_view name, std::uint16_t id);
  // The names in order, each with its index as id (at most 65 535 of them):
  // the index of the first that does not go in (empty, or in already; the
  // others go in all the same), names.size() when all went in.
  std::size_t emplace_all(const std::vector<std::string>& names);
  const_iterator find(std::string_view name) const;
  const_iterator end() const { return nullptr; }
  std::size_t count(std::string_view name) const { return find(name) ? 1 : 0; }
  std::size_t size() const { return size_; }
  void clear();

 private:
  // Where the name is, or the free slot it would take.
  std::size_t slot_of(std::string_view name, std::size_t hash) const;
  bool emplace_hashed(std::string_view name, std::uint16_t id, std::size_t hash);
  std::vector<Entry> slots_;  // a power of two of them, at most three quarters used
  std::size_t size_ = 0;
};

// Glyph names in glyph id order. A font has at most 65 535 glyphs.
// `ids` is keyed by views of `names`: a moved map keeps them (the names stay
// where they are), a copied one indexes its own names again. `names` is not
// to be changed once the map is made.
struct GlyphMap {
  std::vector<std::string> names;
  NameIds ids;

  GlyphMap() = default;
  GlyphMap(GlyphMap&&) noexcept = default;
  GlyphMap& operator=(GlyphMap&&) noexcept = default;
  GlyphMap(const GlyphMap& other) : names(other.names) { index_names(); }
  GlyphMap& operator=(const GlyphMap& other) {
    if (this != &other) {
      names = other.names;
      index_names();
    }
    return *this;
  }

 private:
  void index_names();
};

constexpr std::size_t kMaxGlyphs = 65535;

// Fails (with a message in `error`) on 65 536 names or more, an empty name or
// a name given twice.
std::optional<GlyphMap> make_glyph_map(std::vector<std::string> names, std::string* error = nullptr);

bool contains(const GlyphMap& map, std::string_view name);

// "cid00042" for 42: the name a CID stands for.
std::string cid_glyph_name(int cid);

// The names of the range first-last: both of one length, differing in one
// letter of one case (a-z) or in one run of digits (a.001-a.120); without a
// map the names are generated, with a map they are generated all the same
// (presence is the validator's concern). nullopt with a message when the two
// names make no range or the range holds more than 65 535 names (the message
// in `lang`).
std::optional<std::vector<std::string>> expand_glyph_range(std::string_view first, std::string_view last,
                                                           std::string& error, Lang lang);
std::optional<std::vector<std::string>> expand_cid_range(int first, int last, std::string& error, Lang lang);
// The number of names expand_glyph_range gives, without making them.
std::optional<std::size_t> glyph_range_size(std::string_view first, std::string_view last);

}  // namespace quillora::compiler::fea
