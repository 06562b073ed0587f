/*
 * Splits one line of UTF-8 text into runs of a single embedding level and script group, listed
 * from left to right. bidi_runs drives the work: it decodes the text, classifies each character,
 * picks the paragraph level, resolves the classes to levels and merges equal neighbours into runs.
 * Classes and levels travel as parallel vectors with one entry per character. visual_order is
 * applied to the runs, not the characters, so text inside a run keeps its logical byte order.
 */
#include "core/bidi/bidi.h"

#include <algorithm>
#include <numeric>

#include "core/unicode/unicode.h"

namespace quillora {
namespace {

bool in(uint32_t cp, uint32_t lo, uint32_t hi) { return cp >= lo && cp <= hi; }

bool is_hebrew(uint32_t cp) { return in(cp, 0x0590, 0x05FF) || in(cp, 0xFB1D, 0xFB4F); }

struct Range {
  uint32_t lo, hi;
};

bool in_any(uint32_t cp, std::span<const Range> ranges) {
  return std::any_of(ranges.begin(), ranges.end(), [cp](Range r) { return in(cp, r.lo, r.hi); });
}

// The strong direction a class counts as beside a neutral run.
BidiClass strong_side(BidiClass c) { return c == BidiClass::L ? BidiClass::L : BidiClass::R; }

}  // namespace

bool is_arabic_range(uint32_t cp) {
  static constexpr Range kArabic[] = {{0x0600, 0x06FF}, {0x0750, 0x077F}, {0x0870, 0x08FF}, {0xFB50, 0xFDFF},
                                      {0xFE70, 0xFEFF}, {0x10EC0, 0x10EFF}, {0x1EE00, 0x1EEFF}};
  return in_any(cp, kArabic);
}

// The order of the tests decides, because the ranges overlap: digits and marks inside the Hebrew
// and Arabic blocks must be caught before the R and AL tests. U+06F5, for example, lies in the
// Arabic range but returns EN through kEuropean.
BidiClass bidi_class(uint32_t cp) {
  using enum BidiClass;
  if (in(cp, '0', '9')) return EN;
  // Plain ASCII, most of any text, needs none of the tables below.
  if (cp < 0x80) return in(cp, 'A', 'Z') || in(cp, 'a', 'z') ? L : ON;
  switch (cp) {
    case 0x066B: case 0x066C: case 0x06DD: case 0x08E2: return AN;
    case 0x0670: case 0x06E7: case 0x06E8: return NSM;
    case 0x200E: return L;
    case 0x200F: return R;
    case 0x05BF: case 0x05C1: case 0x05C2: case 0x05C4: case 0x05C5: case 0x05C7: return NSM;
    case 0x00B2: case 0x00B3: case 0x00B9: return EN;
    case 0x061C: return AL;
    default: break;
  }
  static constexpr Range kEuropean[] = {{0x2070, 0x2079}, {0x2080, 0x2089}, {0xFF10, 0xFF19}, {0x06F0, 0x06F9}};
  static constexpr Range kArabicNumber[] = {{0x0660, 0x0669}, {0x0600, 0x0605}};
  static constexpr Range kMarks[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
                                     {0x064B, 0x065F}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06EA, 0x06ED},
                                     {0x08D3, 0x08E1}, {0x08E3, 0x08FF}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
                                     {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}};
  static constexpr Range kRightToLeft[] = {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}, {0x0800, 0x085F}, {0x07C0, 0x07FF}};
  if (in_any(cp, kEuropean)) return EN;
  if (in_any(cp, kArabicNumber)) return AN;
  if (in_any(cp, kMarks)) return NSM;
  // The gap from 0x10EC0 to 0x10EFF belongs to is_arabic_range and must reach the AL test below.
  if (in_any(cp, kRightToLeft) || (in(cp, 0x10800, 0x10FFF) && !in(cp, 0x10EC0, 0x10EFF))) return R;
  if (in(cp, 0x0780, 0x07BF) || is_arabic_range(cp) || in(cp, 0x0700, 0x074F)) return AL;
  if (in(cp, 'A', 'Z') || in(cp, 'a', 'z')) return L;
  if (cp < 0x00AA) return ON;
  return unicode::is_alphabetic(cp) ? L : ON;
}

uint8_t paragraph_level(std::span<const BidiClass> classes, TextDirection direction) {
  if (direction == TextDirection::Ltr) return 0;
  if (direction == TextDirection::Rtl) return 1;
  for (BidiClass c : classes) {
    if (c == BidiClass::L) return 0;
    if (c == BidiClass::R || c == BidiClass::AL) return 1;
  }
  return 0;
}

// Rewrites a copy of the classes in three ordered passes, after which only L, R, EN and AN remain
// to be mapped to levels.
std::vector<uint8_t> resolve_weak_neutral(std::span<const BidiClass> classes, uint8_t paragraph_level) {
  using enum BidiClass;
  const BidiClass sos = paragraph_level == 0 ? L : R;
  std::vector<BidiClass> t(classes.begin(), classes.end());
  const size_t n = t.size();

  // A mark copies an entry that is already resolved, so a chain of marks follows its base. This
  // must precede the change of AL to R, or a mark on an Arabic letter would hide that letter from
  // the digits after it.
  for (size_t i = 0; i < n; ++i)
    if (t[i] == NSM) t[i] = i == 0 ? sos : t[i - 1];

  // AL is remembered although the entry itself becomes R: digits after an Arabic letter turn into
  // AN, while digits after another R stay EN.
  BidiClass last_strong = sos;
  for (BidiClass& c : t) {
    if (c == AL) {
      c = R;
      last_strong = AL;
    } else if (c == L || c == R) {
      last_strong = c;
    } else if (c == EN) {
      if (last_strong == L) c = L;
      else if (last_strong == AL) c = AN;
    }
  }

  for (size_t i = 0; i < n;) {
    if (t[i] != ON) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && t[j] == ON) ++j;
    // Digits beside the run count as R, and the line's ends count as the paragraph direction.
    // Unlike sides fall back to sos, so a space between Hebrew and Latin letters becomes R in a
    // right-to-left paragraph.
    const BidiClass before = i == 0 ? sos : strong_side(t[i - 1]);
    const BidiClass after = j == n ? sos : strong_side(t[j]);
    std::fill(t.begin() + static_cast<ptrdiff_t>(i), t.begin() + static_cast<ptrdiff_t>(j),
              before == after ? before : sos);
    i = j;
  }

  std::vector<uint8_t> levels(n);
  for (size_t i = 0; i < n; ++i) {
    if (paragraph_level == 0) levels[i] = t[i] == L ? 0 : t[i] == R ? 1 : 2;
    else levels[i] = t[i] == R ? 1 : 2;
  }
  return levels;
}

// Reverses each stretch at level k or above, from the highest level down to the lowest odd one.
// Levels 0 1 1 2 2 0 give the order 0 1 2 4 3 5 after k = 2, then 0 3 4 2 1 5 after k = 1.
std::vector<size_t> visual_order(std::span<const uint8_t> levels) {
  std::vector<size_t> order(levels.size());
  std::iota(order.begin(), order.end(), size_t{0});
  if (levels.empty()) return order;
  const uint8_t highest = *std::max_element(levels.begin(), levels.end());
  uint8_t lowest_odd = 0xFF;
  for (uint8_t l : levels)
    if (l % 2 == 1) lowest_odd = std::min(lowest_odd, l);
  if (lowest_odd == 0xFF) return order;
  for (int k = highest; k >= lowest_odd; --k) {
    for (size_t i = 0; i < order.size();) {
      if (levels[order[i]] < k) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && levels[order[j]] >= k) ++j;
      std::reverse(order.begin() + static_cast<ptrdiff_t>(i), order.begin() + static_cast<ptrdiff_t>(j));
      i = j;
    }
  }
  return order;
}

// A two-byte Hebrew letter, a space and "12" under Auto get levels 1 1 2 2. That makes a Hebrew
// run over bytes 0 to 3 and an Other run over bytes 3 to 5, and the digits' run comes first in the
// result.
BidiLine bidi_runs(std::string_view text, TextDirection direction) {
  BidiLine line;
  // ASCII holds no right-to-left character: outside a right-to-left paragraph
  // such text is one left-to-right run, found without the analysis below.
  if (direction != TextDirection::Rtl &&
      std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    if (!text.empty()) line.runs.push_back({0, text.size(), 0, RunScript::Other, false});
    return line;
  }
  std::vector<size_t> offsets;
  std::vector<uint32_t> chars;
  for (size_t i = 0; i < text.size();) {
    offsets.push_back(i);
    chars.push_back(unicode::next_utf8_char(text, i));
  }
  // The extra entry lets the last character find its end at offsets[i + 1].
  offsets.push_back(text.size());
  std::vector<BidiClass> classes(chars.size());
  std::transform(chars.begin(), chars.end(), classes.begin(), bidi_class);

  const uint8_t p = paragraph_level(classes, direction);
  // Set before the early return, so an empty right-to-left line still reports rtl.
  line.rtl = p == 1;
  if (chars.empty()) return line;
  const std::vector<uint8_t> levels = resolve_weak_neutral(classes, p);

  const size_t n = chars.size();
  std::vector<RunScript> group(n);
  for (size_t i = 0; i < n; ++i) {
    if (is_arabic_range(chars[i])) group[i] = RunScript::Arabic;
    else if (is_hebrew(chars[i])) group[i] = RunScript::Hebrew;
    else if (classes[i] == BidiClass::L || classes[i] == BidiClass::R || classes[i] == BidiClass::AL)
      group[i] = RunScript::Other;
    else group[i] = RunScript::Common;
  }
  // Neutrals take the script before them, and the backward pass serves those that open a level
  // stretch. Neither pass crosses a level change, so neutrals with no scripted character in their
  // stretch end as Other.
  for (size_t i = 1; i < n; ++i)
    if (group[i] == RunScript::Common && levels[i] == levels[i - 1]) group[i] = group[i - 1];
  for (size_t i = n - 1; i >= 1; --i)
    if (group[i - 1] == RunScript::Common && levels[i - 1] == levels[i]) group[i - 1] = group[i];
  for (RunScript& g : group)
    if (g == RunScript::Common) g = RunScript::Other;

  std::vector<BidiRun> logical;
  for (size_t i = 0; i < n; ++i) {
    if (!logical.empty() && logical.back().level == levels[i] && logical.back().script == group[i]) {
      logical.back().end = offsets[i + 1];
      continue;
    }
    logical.push_back({offsets[i], offsets[i + 1], levels[i], group[i], levels[i] % 2 == 1});
  }
  std::vector<uint8_t> run_levels(logical.size());
  std::transform(logical.begin(), logical.end(), run_levels.begin(), [](const BidiRun& r) { return r.level; });
  for (size_t k : visual_order(run_levels)) line.runs.push_back(logical[k]);
  return line;
}

}  // namespace quillora
