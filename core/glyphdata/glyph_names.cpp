#include "core/glyphdata/glyph_names.h"

#include <fmt/format.h>

#include <array>
#include <deque>
#include <unordered_map>

#include "core/unicode/unicode.h"

namespace quillora {
namespace {

bool is_ascii_letter(uint32_t cp) { return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z'); }
bool in_block(uint32_t cp, uint32_t lo, uint32_t hi) { return cp >= lo && cp <= hi; }

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The name of each table code point, and the combining marks of the basic
// table with their names cut before "comb". Built once; the function-local
// static is the once-only guard, and readers take no lock afterwards.
struct TableMaps {
  std::unordered_map<uint32_t, const char*> name_by_code_point;
  std::unordered_map<uint32_t, std::string_view> mark_stem;
};

// The tables are built once and kept to the end of the process: none is
// taken down at exit, which would only give back memory the process returns.
const TableMaps& table_maps() {
  static const TableMaps& maps = *new TableMaps([] {
    TableMaps m;
    m.name_by_code_point.reserve(basic_glyph_names().size() + extended_glyph_names().size());
    for (auto tables : {basic_glyph_names(), extended_glyph_names()})
      for (const NameRow& row : tables) m.name_by_code_point.emplace(row.code_point, row.name);
    for (const NameRow& row : basic_glyph_names()) {
      std::string_view name = row.name;
      if (ends_with(name, "comb")) m.mark_stem.emplace(row.code_point, name.substr(0, name.size() - 4));
    }
    return m;
  }());
  return maps;
}

std::optional<std::string> composed_name(uint32_t cp);

// The name of an ASCII letter, of a table code point, or built from a Latin
// base and combining marks; none for the other characters.
std::optional<std::string> own_name(uint32_t cp) {
  if (is_ascii_letter(cp)) return std::string(1, static_cast<char>(cp));
  const auto& names = table_maps().name_by_code_point;
  if (auto it = names.find(cp); it != names.end()) return std::string(it->second);
  return composed_name(cp);
}

// The name-to-code-point map, built from the table maps (whose guard is
// taken inside this one, never the other way round), and its entries whose
// name a code point above U+0020 gave first, in candidate order: the
// suggestions' candidates. The names are views of the tables' own strings
// (or of the built names the index keeps) in an open-addressed table of
// entry numbers: a start that reads one name builds it in a few thousand
// steps of hashing, with no allocation per name.
struct NameEntry {
  std::string_view first;  // the name
  uint32_t second;         // its code point
};

struct GlyphNameTable {
  std::vector<NameEntry> entries;   // in candidate order; never grows past its reserve
  std::vector<uint32_t> slots;      // entry number + 1, 0 for a free slot; a power of two long
  std::deque<std::string> composed; // the names built from a base and marks
  std::vector<const NameEntry*> first_named;

  static size_t hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  // The slot holding `name`, or the free slot where it would go.
  size_t probe(std::string_view name) const {
    const size_t mask = slots.size() - 1;
    size_t i = hash(name) & mask;
    while (slots[i] != 0 && entries[slots[i] - 1].first != name) i = (i + 1) & mask;
    return i;
  }
  const NameEntry* find(std::string_view name) const {
    const uint32_t slot = slots[probe(name)];
    return slot == 0 ? nullptr : &entries[slot - 1];
  }
};

const GlyphNameTable& name_index() {
  static const GlyphNameTable& index = *new GlyphNameTable([] {
    GlyphNameTable x;
    static constexpr auto kAscii = [] {
      std::array<char, 128> a{};
      for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(i);
      return a;
    }();
    const auto& candidates = name_candidates();
    const auto& names = table_maps().name_by_code_point;
    x.entries.reserve(candidates.size());
    x.first_named.reserve(candidates.size());
    size_t slot_count = 16;
    while (slot_count < 2 * candidates.size()) slot_count *= 2;
    x.slots.assign(slot_count, 0);
    for (uint32_t cp : candidates) {
      // The character's own name: an ASCII letter, its table name or one
      // built from its base and marks.
      std::string_view name;
      if (is_ascii_letter(cp)) {
        name = std::string_view(&kAscii[cp], 1);
      } else if (auto it = names.find(cp); it != names.end()) {
        name = it->second;
      } else if (auto built = composed_name(cp)) {
        name = x.composed.emplace_back(std::move(*built));
      } else {
        continue;
      }
      // A character without a name of its own would get its uniXXXX name,
      // which the index leaves out: it is never made.
      if (is_uni_name(name)) continue;
      uint32_t& slot = x.slots[x.probe(name)];
      if (slot != 0) continue;
      x.entries.push_back({name, cp});
      slot = static_cast<uint32_t>(x.entries.size());
      if (cp > 0x20) x.first_named.push_back(&x.entries.back());
    }
    return x;
  }());
  return index;
}

// A suggestion candidate, with its name lower-cased (names are ASCII, so
// ASCII lower-casing is the full one). Only the name search reads them: they
// are made on its first call.
struct Candidate {
  uint32_t code_point;
  std::string_view name;
  std::string lower;
};

const std::vector<Candidate>& suggestion_candidates() {
  static const std::vector<Candidate>& candidates = *new std::vector<Candidate>([] {
    std::vector<Candidate> out;
    out.reserve(name_index().first_named.size());
    for (const auto* entry : name_index().first_named) {
      std::string lower(entry->first);
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
      out.push_back({entry->second, entry->first, std::move(lower)});
    }
    return out;
  }());
  return candidates;
}

std::string fallback_name(uint32_t cp) {
  return cp < 0x10000 ? fmt::format("uni{:04X}", cp) : fmt::format("u{:05X}", cp);
}

// The name built from a Latin base and combining marks, when the character
// decomposes into exactly such a sequence.
std::optional<std::string> composed_name(uint32_t cp) {
  if (!is_scalar_value(cp)) return std::nullopt;
  const std::u32string parts = unicode::canonical_decomposition(cp);
  if (parts.size() < 2 || char_script(parts[0]) != CharScript::Latin) return std::nullopt;
  const auto& stems = table_maps().mark_stem;
  for (size_t i = 1; i < parts.size(); ++i)
    if (parts[i] != 0x0311 && !stems.count(parts[i])) return std::nullopt;
  std::string name = glyph_name_for_char(parts[0]);
  if (is_uni_name(name)) return std::nullopt;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == 0x0311) name += "invertedbreve";
    else name += stems.at(parts[i]);
  }
  return name;
}

std::u32string trim_white_space(std::u32string s) {
  size_t b = 0, e = s.size();
  while (b < e && unicode::is_white_space(s[b])) ++b;
  while (e > b && unicode::is_white_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

std::optional<uint32_t> parse_hex_digits(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s.size() > 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    if (!is_hex_digit(c)) return std::nullopt;
    v = v << 4 | static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return v;
}

const std::vector<uint32_t>& name_candidates() {
  // Never taken down, as the tables built from it: a helper may still be
  // building them while the process ends.
  static const std::vector<uint32_t>& candidates = *new std::vector<uint32_t>([] {
    std::vector<uint32_t> c;
    const std::pair<uint32_t, uint32_t> ranges[] = {{0x0020, 0x007E}, {0x00A0, 0x052F}, {0x1E00, 0x1EFF},
                                                    {0x2000, 0x23FF}, {0x25A0, 0x27FF}, {0xFB00, 0xFB06}};
    for (auto [lo, hi] : ranges)
      for (uint32_t cp = lo; cp <= hi; ++cp) c.push_back(cp);
    for (auto tables : {basic_glyph_names(), extended_glyph_names()})
      for (const NameRow& row : tables) c.push_back(row.code_point);
    return c;
  }());
  return candidates;
}

std::string glyph_name_for_char(uint32_t cp) {
  if (auto name = own_name(cp)) return std::move(*name);
  return fallback_name(cp);
}

bool is_uni_name(std::string_view name) {
  auto all_hex = [](std::string_view s) {
    for (char c : s)
      if (!is_hex_digit(c)) return false;
    return true;
  };
  if (name.size() == 7 && name.substr(0, 3) == "uni" && all_hex(name.substr(3))) return true;
  return (name.size() == 6 || name.size() == 7) && name[0] == 'u' && all_hex(name.substr(1));
}

std::optional<uint32_t> char_of_glyph_name(std::string_view name) {
  const std::string_view base = name.substr(0, name.find('.'));
  if (base.size() == 1 && is_ascii_letter(static_cast<unsigned char>(base[0]))) return static_cast<uint32_t>(base[0]);
  if (const NameEntry* entry = name_index().find(base)) return entry->second;
  std::optional<uint32_t> cp;
  if (base.size() == 7 && base.substr(0, 3) == "uni") cp = parse_hex_digits(base.substr(3));
  if (!cp && (base.size() == 6 || base.size() == 7) && base[0] == 'u') cp = parse_hex_digits(base.substr(1));
  // A surrogate or a value past U+10FFFF is no character: such names stay plain names.
  if (cp && !is_scalar_value(*cp)) return std::nullopt;
  return cp;
}

CharScript char_script(uint32_t cp) {
  if (!is_scalar_value(cp)) return CharScript::Other;
  if (is_ascii_letter(cp) || cp == 0x00AA || cp == 0x00BA || cp == 0x2071 || cp == 0x207F) return CharScript::Latin;
  if (cp == 0x037E || cp == 0x0387) return CharScript::Common;
  if (in_block(cp, 0xFB00, 0xFB06) || in_block(cp, 0x1E00, 0x1EFF) || in_block(cp, 0xAB30, 0xAB6F) || in_block(cp, 0x2C60, 0x2C7F) ||
      in_block(cp, 0x0250, 0x02AF) || in_block(cp, 0x1D00, 0x1DBF) || in_block(cp, 0x2090, 0x209C) || in_block(cp, 0xA720, 0xA7FF))
    return CharScript::Latin;
  if (in_block(cp, 0x00C0, 0x024F) && cp != 0x00D7 && cp != 0x00F7) return CharScript::Latin;
  if (in_block(cp, 0x0370, 0x03FF) || in_block(cp, 0x1F00, 0x1FFF)) return CharScript::Greek;
  if (in_block(cp, 0xA640, 0xA69F) || in_block(cp, 0x0400, 0x052F) || in_block(cp, 0x2DE0, 0x2DFF) || in_block(cp, 0x1C80, 0x1C8F))
    return CharScript::Cyrillic;
  if (cp < 0x0530) return CharScript::Common;
  if (unicode::is_alphabetic(cp) && !in_block(cp, 0x2000, 0x2FFF)) return CharScript::Other;
  return CharScript::Common;
}

CharScript glyph_script_of(std::string_view name, std::span<const uint32_t> unicodes) {
  std::optional<uint32_t> cp;
  if (!unicodes.empty()) cp = unicodes.front();
  if (!cp) cp = char_of_glyph_name(name);
  if (!cp) {
    std::string_view stem = name.substr(0, name.find('.'));
    cp = char_of_glyph_name(stem.substr(0, stem.find('_')));
  }
  return cp ? char_script(*cp) : CharScript::Other;
}

std::optional<std::string> resolve_glyph_name_with(
    std::string_view name, const std::function<bool(std::string_view)>& has_glyph,
    const std::function<std::optional<std::string>(uint32_t)>& glyph_carrying) {
  if (has_glyph(name)) return std::string(name);
  if (auto cp = char_of_glyph_name(name)) return glyph_carrying(*cp);
  return std::nullopt;
}

std::vector<NameSuggestion> suggest_glyph_names(std::string_view query, size_t limit) {
  std::vector<NameSuggestion> out;
  const std::u32string trimmed = trim_white_space(unicode::utf8_to_utf32(query));
  if (trimmed.empty() || limit == 0) return out;
  if (trimmed.size() == 1) out.push_back({glyph_name_for_char(trimmed[0]), trimmed[0]});

  const std::string typed = unicode::utf32_to_utf8(trimmed);
  std::u32string lower32;
  for (char32_t c : trimmed) lower32 += unicode::to_lower(c);
  const std::string lower = unicode::utf32_to_utf8(lower32);

  std::vector<const Candidate*> lists[3];
  for (const Candidate& c : suggestion_candidates()) {
    if (!out.empty() && c.name == out.front().name) continue;
    if (c.name.starts_with(typed)) lists[0].push_back(&c);
    else if (c.lower.starts_with(lower)) lists[1].push_back(&c);
    else if (c.lower.find(lower) != std::string::npos) lists[2].push_back(&c);
  }
  for (const auto& list : lists)
    for (const Candidate* c : list) {
      if (out.size() >= limit) return out;
      out.push_back({std::string(c->name), c->code_point});
    }
  return out;
}

}  // namespace quillora
