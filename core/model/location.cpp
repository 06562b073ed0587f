/*
 * Reads, writes and compares places in a font's design space, and applies the rules that depend on
 * them. Keys such as "{wght=650.5}" become locations of tag and number and back again, through one
 * number parser and one number formatter. For distances, an axis value goes from user to design
 * scale and then to a normalised scale, where masters are compared with a location. Substitution
 * rules test the plain user values instead, and a rule that holds makes glyphs trade drawings
 * inside the font passed in. Nothing is remembered between calls.
 */
#include "core/model/location.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "core/model/glyph_set.h"

namespace quillora {

namespace {

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Setting bit 0x20 turns an ASCII capital into its small letter. The test is exact only while one
// side consists of letters, as the words in parse_number do; among other characters, '@' would
// equal '`'.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

// Roughly the decimal exponent of a well-formed unsigned number: positive for
// values of 1 and above, what tells an overflow from an underflow.
long long decimal_magnitude(std::string_view body) {
  const std::size_t e = body.find_first_of("eE");
  std::string_view mantissa = body.substr(0, e);
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = body.substr(e + 1);
    const bool minus = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    // The cap at 2^40 keeps a very long exponent from overflowing the integer while its sign still
    // decides the outcome.
    for (char c : digits) exponent = std::min<long long>(exponent * 10 + (c - '0'), 1LL << 40);
    if (minus) exponent = -exponent;
  }
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return -1;  // zero
  // Counts the digits before the point from the first nonzero one, or minus the zeros after the
  // point. "1e400" gives 1 + 400 = 401, and "0.001e-400" gives -2 - 400 = -402.
  const long long position = first < point ? static_cast<long long>(point - first)
                                           : -static_cast<long long>(first - point - 1);
  return position + exponent;
}

// A number in the usual text form: optional sign, digits with an optional
// fraction and exponent, or inf, infinity and nan in any letter case.
std::optional<double> parse_number(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  // The sign is taken off here because from_chars accepts no plus. A second sign, as in "+-5",
  // then fails the first-character test below.
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  if (equals_ignoring_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  // from_chars would also take "nan(…)", hexadecimal never (general format).
  if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.'))
    return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value,
                                   std::chars_format::general);
  // The whole text has to be used up, so "650x" and "1e" are refused rather than read as 650 and
  // 1. A lone "." also ends here, since nothing of it is consumed.
  if (end != body.data() + body.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Past the range of doubles: overflow reads as infinity, underflow as 0.
    value = decimal_magnitude(body) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  // The sign is put back last, so it also reaches the out-of-range results: "-1e400" becomes minus
  // infinity.
  return negative ? -value : value;
}

}  // namespace

std::string format_location_number(double value) {
  // NaN and the infinities go first: infinity minus itself is NaN, so the whole-number test below
  // would not catch them.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value - std::trunc(value) == 0) {
    // Whole numbers as integers; beyond the signed 64-bit range, its nearest limit.
    std::int64_t whole;
    // The limit is 2^63, which a double holds exactly. Casting a value at or beyond it to a signed
    // 64-bit integer would be undefined, hence the comparison before the cast.
    if (value >= 9223372036854775808.0)
      whole = std::numeric_limits<std::int64_t>::max();
    else if (value < -9223372036854775808.0)
      whole = std::numeric_limits<std::int64_t>::min();
    else
      whole = static_cast<std::int64_t>(value);
    return std::to_string(whole);
  }
  // The shortest positional form that reads back to the same value.
  char buffer[400];
  // Only values with a fraction get here. The longest are the tiniest ones, with some 325 digits
  // after the point, so the buffer is large enough and the error code needs no check.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, end);
}

std::string format_location_key(const Location& location) {
  std::string key = "{";
  bool first = true;
  for (const auto& [tag, value] : location) {
    if (!first) key += ',';
    first = false;
    key += tag;
    key += '=';
    key += format_location_number(value);
  }
  key += '}';
  return key;
}

bool is_location_key(std::string_view key) {
  return key.size() >= 2 && key.front() == '{' && key.back() == '}';
}

std::optional<Location> parse_location_key(std::string_view key) {
  if (!is_location_key(key)) return std::nullopt;
  Location location;
  // The form test above guarantees two characters, so the subtraction cannot wrap round; "{}"
  // leaves an empty text and yields an empty location.
  std::string_view inner = key.substr(1, key.size() - 2);
  while (true) {
    const std::size_t comma = inner.find(',');
    std::string_view piece = inner.substr(0, comma);
    // Empty pieces are skipped, so "{wght=400,}" is accepted. A piece of blanks is not empty and,
    // lacking '=', makes the whole key malformed.
    if (!piece.empty()) {
      const std::size_t eq = piece.find('=');
      if (eq == std::string_view::npos) return std::nullopt;
      auto value = parse_number(trim(piece.substr(eq + 1)));
      if (!value) return std::nullopt;
      // When a tag occurs twice, the later value replaces the earlier one.
      location.insert_or_assign(std::string(trim(piece.substr(0, eq))), *value);
    }
    if (comma == std::string_view::npos) break;
    inner.remove_prefix(comma + 1);
  }
  return location;
}

// Interpolates linearly between neighbouring map pairs and holds the end values outside them; a
// map of fewer than two pairs leaves the value as it is. With 100→20, 400→80 and 900→200, the
// value 650 lies halfway through the second span and gives 80 + 120 · 0.5 = 140.
double axis_user_to_design(const Axis& axis, double x) {
  if (axis.map.size() < 2) return x;
  std::vector<AxisMapPair> pairs = axis.map;
  // The map may be stored in any order, so a copy is sorted. For pairs with the same user value,
  // the stable sort keeps the stored order, and a lookup at exactly that value takes the first.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const AxisMapPair& a, const AxisMapPair& b) { return a.first < b.first; });
  if (x <= pairs.front().first) return pairs.front().second;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
    const auto [u0, d0] = pairs[i];
    const auto [u1, d1] = pairs[i + 1];
    if (x <= u1) {
      const double t = u1 > u0 ? (x - u0) / (u1 - u0) : 0;
      return d0 + (d1 - d0) * t;
    }
  }
  return pairs.back().second;
}

// Mirrors axis_user_to_design with the pairs sorted by design value: in the same map, 140 goes
// back to 650. Values outside the map come back as its end values, so a round trip does not
// restore them.
double axis_design_to_user(const Axis& axis, double x) {
  if (axis.map.size() < 2) return x;
  std::vector<AxisMapPair> pairs = axis.map;
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const AxisMapPair& a, const AxisMapPair& b) { return a.second < b.second; });
  if (x <= pairs.front().second) return pairs.front().first;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
    const auto [u0, d0] = pairs[i];
    const auto [u1, d1] = pairs[i + 1];
    if (x <= d1) {
      const double t = d1 > d0 ? (x - d0) / (d1 - d0) : 0;
      return u0 + (u1 - u0) * t;
    }
  }
  return pairs.back().first;
}

double normalize_axis_value(const Axis& axis, double v) {
  // Bounds that are not numbers or out of order make the axis unusable:
  // everything normalises to its default, 0.
  if (!(axis.min <= axis.max) || std::isnan(axis.default_)) return 0;
  // The check above also protects this clamp, which requires ordered bounds. An infinite value,
  // which a parsed key can contain, lands on a bound.
  const double clamped = std::isnan(v) ? axis.default_ : std::clamp(v, axis.min, axis.max);
  const double c = axis_user_to_design(axis, clamped);
  const double dmin = axis_user_to_design(axis, axis.min);
  const double ddef = axis_user_to_design(axis, axis.default_);
  const double dmax = axis_user_to_design(axis, axis.max);
  // Each side is scaled by its own span from the default. For an axis 100, 400, 900 with the map
  // above, 250 gives -(80 - 50) / 60 = -0.5 and 650 gives (140 - 80) / 120 = 0.5. The second test
  // in each condition keeps the divisor above zero, so a default lying on a bound has no side
  // there.
  if (c < ddef && dmin < ddef) return -(ddef - c) / (ddef - dmin);
  if (c > ddef && dmax > ddef) return (c - ddef) / (dmax - ddef);
  return 0;
}

// The sum of squared differences without a root, which is enough for ranking masters. Only the
// font's axes count: a missing tag stands for the default, and a tag without an axis is ignored.
double location_distance(const std::vector<Axis>& axes, const Master& master,
                         const Location& location) {
  auto coordinate = [](const Location& loc, const Axis& axis) {
    auto it = loc.find(axis.tag);
    return it == loc.end() ? axis.default_ : it->second;
  };
  double sum = 0;
  for (const Axis& axis : axes) {
    const double p = normalize_axis_value(axis, coordinate(master.location, axis));
    const double q = normalize_axis_value(axis, coordinate(location, axis));
    sum += (p - q) * (p - q);
  }
  return sum;
}

// The font must have at least one master. The result refers into `masters`, so it lasts only as
// long as that list is left alone.
const Master& nearest_master(const Font& font, const Location& location) {
  const Master* best = &font.masters.front();
  double best_distance = location_distance(font.axes, *best, location);
  for (std::size_t i = 1; i < font.masters.size(); ++i) {
    const double d = location_distance(font.axes, font.masters[i], location);
    if (d < best_distance) {
      best = &font.masters[i];
      best_distance = d;
    }
  }
  return *best;
}

namespace {

// The two glyphs trade their drawings, and every reference by name trades
// with them (components, kerning, kerning groups), so that a glyph that was
// not substituted keeps its looks: the substituted glyph is kept under the
// substitute's name. Names and code points stay.
void swap_glyph_drawings(Font& font, std::size_t a, std::size_t b) {
  // Copies, because `other` hands out pointers to these strings while names throughout the font
  // are being rewritten.
  const std::string name_a = font.glyphs[a]->name, name_b = font.glyphs[b]->name;
  std::swap(edit_glyph(font, a).layers, edit_glyph(font, b).layers);
  auto other = [&](const std::string& name) -> const std::string* {
    return name == name_a ? &name_b : name == name_b ? &name_a : nullptr;
  };
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    // Looks for a reference first, so that edit_glyph is called only for glyphs that need a
    // change.
    const bool refers = std::any_of(font.glyphs[i]->layers.begin(), font.glyphs[i]->layers.end(), [&](const auto& e) {
      return std::any_of(e.second.components.begin(), e.second.components.end(),
                         [&](const Component& c) { return other(c.base) != nullptr; });
    });
    if (!refers) continue;
    for (auto& [key, layer] : edit_glyph(font, i).layers)
      for (Component& c : layer.components)
        if (const std::string* swapped = other(c.base)) c.base = *swapped;
  }
  for (Master& m : font.masters) {
    // Built anew because both names may be keys already: with A–V at -50 and B–V at -10, renaming
    // in place would overwrite one row before it was read. As the names trade one for one, no two
    // rows merge.
    KerningMap renamed;
    for (auto& [first, seconds] : m.kerning) {
      const std::string* f = other(first);
      auto& row = renamed[f ? *f : first];
      for (auto& [second, value] : seconds) {
        const std::string* s = other(second);
        row[s ? *s : second] = value;
      }
    }
    m.kerning = std::move(renamed);
  }
  for (auto& [group, members] : font.groups)
    for (std::string& member : members)
      if (const std::string* swapped = other(member)) member = *swapped;
}

}  // namespace

std::vector<std::vector<RuleCondition>> rule_condition_sets(const Rule& rule) {
  std::vector<std::vector<RuleCondition>> sets;
  std::vector<RuleCondition> first;
  // The leading condition is optional: with an empty `axis`, the remaining conditions form the
  // first set alone. A rule with no condition at all gives no sets.
  if (!rule.axis.empty()) first.push_back({rule.axis, rule.min, rule.max});
  first.insert(first.end(), rule.conditions.begin(), rule.conditions.end());
  if (!first.empty()) sets.push_back(std::move(first));
  for (const auto& set : rule.other_sets)
    if (!set.empty()) sets.push_back(set);
  return sets;
}

void set_rule_condition_sets(Rule& rule, std::vector<std::vector<RuleCondition>> sets) {
  // Must come first, since the code below takes the front condition of the front set without
  // checking that it exists.
  std::erase_if(sets, [](const std::vector<RuleCondition>& set) { return set.empty(); });
  rule.conditions.clear();
  rule.other_sets.clear();
  if (sets.empty()) {
    rule.axis.clear();
    rule.min = rule.max = 0;
    return;
  }
  std::vector<RuleCondition>& first = sets.front();
  rule.axis = std::move(first.front().axis);
  rule.min = first.front().min;
  rule.max = first.front().max;
  rule.conditions.assign(std::make_move_iterator(first.begin() + 1), std::make_move_iterator(first.end()));
  rule.other_sets.assign(std::make_move_iterator(sets.begin() + 1), std::make_move_iterator(sets.end()));
}

bool rule_holds(const Rule& rule, const std::vector<Axis>& axes, const Location& location) {
  auto holds = [&](const RuleCondition& c) {
    auto axis = std::find_if(axes.begin(), axes.end(), [&](const Axis& a) { return a.tag == c.axis; });
    if (axis == axes.end()) return false;
    auto it = location.find(c.axis);
    const double x = it == location.end() ? axis->default_ : it->second;
    return c.min <= x && x <= c.max;
  };
  // One set is enough, but all its conditions must hold, bounds included. Leaving out empty sets
  // matters here, as all_of is true for an empty range; a rule without conditions therefore never
  // holds.
  for (const auto& set : rule_condition_sets(rule))
    if (std::all_of(set.begin(), set.end(), holds)) return true;
  return false;
}

void apply_rules_at_location(Font& font, const Location& location) {
  // The rules leave the font before the check for axes, so the list ends up empty even when none
  // could be applied.
  std::vector<Rule> rules = std::move(font.rules);
  font.rules.clear();
  if (font.axes.empty()) return;
  for (const Rule& rule : rules) {
    if (!rule_holds(rule, font.axes, location)) continue;
    for (const auto& [from, to] : rule.subs) {
      auto from_index = glyph_index(font, from);
      auto to_index = glyph_index(font, to);
      if (!from_index || !to_index) continue;
      if (*from_index == *to_index) continue;
      // Swaps build on one another. With a→b and then b→c, a gets b's drawing, b gets c's, and c
      // ends with the one a had.
      swap_glyph_drawings(font, *from_index, *to_index);
    }
  }
}

}  // namespace quillora
