#include "core/cardreader/line_match.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/cardreader/card_text.h"
#include "core/scan/height_classes.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

double char_width_em(char32_t c) {
  switch (c) {
    case U'!': case U'\u00A1': case U'\'': case U',': case U'.': case U':': case U';': case U'|': case U'\u00B7':
    case U'\u2018': case U'\u2019': case U'\u201A':
      return 0.22;
    case U'"': case U'/': case U'1': case U'\u201C': case U'\u201D': case U'\u201E': case U'\u2020':
    case U'\u2021':
      return 0.45;
    case U'(': case U')': case U'[': case U']': case U'\u2039': case U'\u203A': return 0.3;
    case U'-': case U'\u2010': return 0.38;
    case U'*': return 0.5;
    case U'?': case U'\u00BF': case U'\u00A7': return 0.55;
    case U'\u00AB': case U'\u00BB': case U'\u2013': return 0.6;
    case U'0': case U'2': case U'3': case U'4': case U'5': case U'6': case U'7': case U'8': case U'9':
    case U'\u00A3':
      return 0.75;
    case U'\u00DF': return 0.9;
    case U'&': return 0.95;
    case U'%': case U'@': case U'\u2014': return 1.0;
    case U'\u00E6': return 1.3;
    case U'\u0153': return 1.4;
    case U'\u00C6': return 1.5;
    case U'\u0152': return 1.6;
    case U'\u00E0': case U'\u00E1': case U'\u00E2': case U'\u00E4': return kLowerLetterWidths[0];
    case U'\u00E7': return kLowerLetterWidths[2];
    case U'\u00E8': case U'\u00E9': case U'\u00EA': case U'\u00EB': return kLowerLetterWidths[4];
    case U'\u00F2': case U'\u00F3': case U'\u00F4': case U'\u00F6': return kLowerLetterWidths[14];
    case U'\u00F9': case U'\u00FA': case U'\u00FB': case U'\u00FC': return kLowerLetterWidths[20];
    case U'\u017F': return kLowerLetterWidths[5];
    case U'\u00C4': return kUpperLetterWidths[0] * 1.15;
    case U'\u00D6': return kUpperLetterWidths[14] * 1.15;
    case U'\u00DC': return kUpperLetterWidths[20] * 1.15;
    default: break;
  }
  if (c >= U'a' && c <= U'z') return kLowerLetterWidths[c - U'a'];
  if (c >= U'A' && c <= U'Z') return kUpperLetterWidths[c - U'A'] * 1.15;
  return 0.7;
}

bool unit_is_letter(std::string_view unit) {
  const std::u32string u = unicode::utf8_to_utf32(unit);
  return u.size() == 1 && unicode::is_alphabetic(u[0]);
}

bool unit_is_letter_or_figure(std::string_view unit) {
  const std::u32string u = unicode::utf8_to_utf32(unit);
  return u.size() == 1 && (unicode::is_alphabetic(u[0]) || (u[0] >= U'0' && u[0] <= U'9'));
}

bool unit_is_capitals(const std::u32string& u) {
  for (char32_t c : u) {
    const bool ok = (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') ||
                    (c >= 0xC0 && c <= 0x1F3FF && unicode::is_uppercase(c));
    if (!ok) return false;
  }
  return true;
}

bool unit_is_lowercase(const std::u32string& u) {
  for (char32_t c : u) {
    const bool ok = (c >= U'a' && c <= U'z') || (c >= 0xAA && unicode::is_lowercase(c));
    if (!ok) return false;
  }
  return true;
}

bool is_multi_part_sign(const std::u32string& u) {
  if (u.size() != 1) return false;
  switch (u[0]) {
    case U'"': case U'\u201E': case U'\u201C': case U'\u201D': case U'\u00AB': case U'\u00BB': case U'%':
    case U'\u00F7': case U'=': case U'\u2026':
      return true;
    default: return false;
  }
}

// Where a sign sits in the height of its line: at the top only (an
// asterisk, a degree), at the top and reaching the line's top (quotes, which
// hang from the cap height where the upper dot of a colon sits lower, at the
// x-height), at the bottom only (period, comma), in the middle (dashes,
// guillemets), or anything else (reaching from the middle to a line, or the
// whole height).
enum class Placement : std::uint8_t { Unknown, Top, Hanging, Bottom, Middle };

// The placement a single printed sign always has in a Latin font; Unknown
// for letters, figures and signs whose extent varies.
Placement unit_placement(const std::u32string& u) {
  if (u.size() != 1) return Placement::Unknown;
  switch (u[0]) {
    case U'\'': case U'"': case U'\u2018': case U'\u2019': case U'\u201C': case U'\u201D': return Placement::Hanging;
    case U'*': case U'^': case U'\u00B0': return Placement::Top;
    case U'.': case U',': case U'\u201A': case U'\u201E': case U'_': return Placement::Bottom;
    case U'-': case U'\u2010': case U'\u2013': case U'\u2014': case U'\u00B7': case U'\u00AB': case U'\u00BB':
    case U'\u2039': case U'\u203A': case U'=': case U'~':
      return Placement::Middle;
    default: return Placement::Unknown;
  }
}

// The cost of a piece of a unit beyond its first in a Shared step: next to
// nothing for letters typed as one unit (a ligature printed as its letters),
// about that of a broken letter for any other unit.
double extra_piece_cost(const std::u32string& unit) { return unit.size() > 1 ? 0.1 : 0.55; }

double width_term(double x) {
  const double e = std::max(std::fabs(std::log(x)) - 0.2, 0.0);
  return std::min(e * e, 4.0);
}

double height_of(const LineMeasures& m, std::size_t i) { return m.v_extents[i].second - m.v_extents[i].first; }

// Sign a sits above or below sign b with little overlap and a small gap.
bool stacked_pair(const LineMeasures& m, std::size_t a, std::size_t b) {
  const double ha = height_of(m, a), hb = height_of(m, b);
  const double overlap = std::min(m.v_extents[a].second, m.v_extents[b].second) -
                         std::max(m.v_extents[a].first, m.v_extents[b].first);
  const double gap = a < m.gaps.size() ? m.gaps[a] : std::numeric_limits<double>::infinity();
  return 0.15 * std::min(ha, hb) > std::max(overlap, 0.0) && gap < 0.6 * std::max(ha, hb);
}

// The classes of the text units that the costs read, computed once per call.
struct UnitClasses {
  std::vector<double> width;
  // A second width the unit may be printed at, or 0: the capital I of a
  // face with serifs is twice as wide as a bare stem, and more when bold and
  // slanted, as are the i, j and l; an italic f reaches out both ways with
  // its hook and its tail, as wide as an n, and so do the ligatures made
  // with it (taken only on signs that drop below the line, as such an f does).
  std::vector<double> other_width;
  std::vector<bool> other_if_drops;  // the second width holds only on signs that drop (an f's)
  std::vector<bool> alnum, capitals, lower;
  std::vector<bool> undotted;  // only Latin letters without a dot or an accent
  // Of a unit of several letters, whether its first and its last letter
  // rise above the x-height (1), stay under it (0) or either (2); 2, 2 for
  // a unit of one.
  std::vector<std::pair<int, int>> end_rises;
  std::vector<HeightClass> heights;
  std::vector<Placement> placement;
  std::vector<bool> starts_with_f;  // of several letters, the first an f
  // A capital that stands on the baseline in every roman face: A to Z but
  // J and Q, whose tails may hang below it.
  std::vector<bool> capital_on_baseline;
};

struct MatchContext {
  const LineMeasures& m;
  const UnitClasses& u;
  double short_height = 0;
  bool mostly_lower = false;
  // The line's f, read alone, drops below the baseline.
  bool f_drops = false;
  // The line has one or two signs that drop below its baseline: of a line
  // of roman capitals, its J and Q. A script's capitals hang their swashes
  // below it by the handful, and tell nothing so.
  bool few_drops = false;

  bool is_short(std::size_t i) const { return height_of(m, i) < short_height; }

  // The line's top and baseline, from its tall signs; equal when unknown.
  double line_top = 0, line_base = 0;

  // Whether sign i ends well above the baseline (by 30 % of the line's
  // height): no capital or figure does, but a piece of one may (the
  // separate top stroke of a script F).
  bool floats(std::size_t i) const {
    const double h = line_base - line_top;
    return h > 0 && m.v_extents[i].second < line_base - 0.3 * h;
  }

  // The position term: a unit that always sits at the top, the bottom or the
  // middle of the line, given signs that sit elsewhere (a quote read on a
  // slash, a dash on a quote).
  double position(std::size_t a, std::size_t b, std::size_t unit) const {
    const Placement want = u.placement[unit];
    const double h = line_base - line_top;
    if (want == Placement::Unknown || !(h > 0)) return 0;
    double top = m.v_extents[a].first, bottom = m.v_extents[a].second;
    for (std::size_t i = a; i < b; ++i)
      top = std::min(top, m.v_extents[i].first), bottom = std::max(bottom, m.v_extents[i].second);
    bool fits = true;
    switch (want) {
      case Placement::Top: fits = bottom <= line_top + 0.55 * h; break;
      case Placement::Hanging: fits = bottom <= line_top + 0.55 * h && top <= line_top + 0.12 * h; break;
      case Placement::Bottom: fits = top >= line_top + 0.5 * h; break;
      case Placement::Middle: fits = top >= line_top + 0.2 * h && bottom <= line_base - 0.05 * h; break;
      case Placement::Unknown: break;
    }
    return fits ? 0.0 : 0.8;
  }

  // The position term of the units s .. s + k − 1 printed together in one
  // sign: only where each has a placement of its own (quotes run together,
  // dashes), since a quote touching a letter reaches the letter's height.
  double fused_position(std::size_t w, std::size_t s, std::size_t k) const {
    double cost = 0;
    for (std::size_t i = s; i < s + k; ++i) {
      if (u.placement[i] == Placement::Unknown) return 0;
      cost += position(w, w + 1, i);
    }
    return cost;
  }

  // The same of two units over signs w .. e − 1, the sign `cut` holding the
  // end of the first and the start of the second: the signs before the cut
  // are the first unit's, those after it the second's.
  double shared_position(std::size_t w, std::size_t e, std::size_t cut, std::size_t s) const {
    if (u.placement[s] == Placement::Unknown || u.placement[s + 1] == Placement::Unknown) return 0;
    double cost = position(cut, cut + 1, s) + position(cut, cut + 1, s + 1);
    if (cut > w) cost += position(w, cut, s);
    if (cut + 1 < e) cost += position(cut + 1, e, s + 1);
    return cost;
  }

  // A sign with a dot or an accent above it named by letters that have none
  // (a to z but i and j, A to Z): the i of a ligature printed as an f and a
  // dotted i, taken by the unit after it while the f alone is named fi.
  double stray_dot(std::size_t a, std::size_t b, std::size_t c, std::size_t e) const {
    if (m.dotted.size() < b) return 0;
    for (std::size_t s = c; s < e; ++s)
      if (!u.undotted[s]) return 0;
    for (std::size_t w = a; w < b; ++w)
      if (m.dotted[w]) return 0.6;
    return 0;
  }

  // The shape term: whether the signs reaching above and below the line agree
  // with the units' ascenders and descenders (for mostly lower-case text).
  double shape(std::size_t a, std::size_t b, std::size_t c, std::size_t e) const {
    double cost = stray_dot(a, b, c, e);
    if (!mostly_lower) return cost + capital_drop(a, b, c, e);
    bool tops_known = true, bottoms_known = true, unit_rises = false, unit_drops = false;
    for (std::size_t s = c; s < e; ++s) {
      tops_known = tops_known && u.heights[s].first != 2;
      bottoms_known = bottoms_known && u.heights[s].second != 2;
      unit_rises = unit_rises || u.heights[s].first == 1;
      unit_drops = unit_drops || u.heights[s].second == 1;
    }
    bool sign_rises = false, sign_drops = false;
    for (std::size_t w = a; w < b; ++w) {
      sign_rises = sign_rises || m.extremes[w].first;
      sign_drops = sign_drops || m.extremes[w].second;
    }
    if (tops_known && (!sign_rises) != (!unit_rises)) cost += 0.6;
    if (bottoms_known && (!sign_drops) != (!unit_drops)) cost += 0.6;
    return cost;
  }

  // Capitals that stand on the baseline named on a sign that drops below
  // it, where the line has only the drops of its J and Q: the names have
  // shifted by a sign (a capital broken in two taken for two, each name
  // after it one sign early, K on the J). It costs more than the two
  // steps that undo such a shift together (the broken capital taken whole,
  // two touching capitals cut further on), so that the names do not slide
  // along the run between them.
  double capital_drop(std::size_t a, std::size_t b, std::size_t c, std::size_t e) const {
    if (!few_drops) return 0;
    for (std::size_t s = c; s < e; ++s)
      if (!u.capital_on_baseline[s]) return 0;
    for (std::size_t w = a; w < b; ++w)
      if (m.extremes[w].second) return 1.5;
    return 0;
  }

  // Letters typed as one unit and printed as signs of their own, one to k
  // signs: the first sign holds the first letter, the last the last, so each
  // must rise above the x-height where its letter does (an f, an l) and stay
  // under it where its letter does (an i's stem without its dot, an n).
  // Without this the pieces of a line of ligatures shift by one sign, each
  // ligature taking the last letter of the one before, at little cost in
  // widths. Only for mostly lower-case lines, whose heights tell.
  // Where the line's own f drops below the baseline (an italic's), the
  // first sign of a unit that starts with an f drops too: an l beside the ff
  // after it is not the start of an ffi.
  double piece_heights(std::size_t w, std::size_t k, std::size_t s) const {
    if (!mostly_lower || k < 2) return 0;
    const auto [first, last] = u.end_rises[s];
    double cost = 0;
    for (const auto& [sign, want] : {std::pair{w, first}, std::pair{w + k - 1, last}})
      if (want != 2 && (want == 1) != m.extremes[sign].first) cost += 0.6;
    if (f_drops && u.starts_with_f[s] && !m.extremes[w].second) cost += 0.6;
    return cost;
  }

  double merge_penalty(std::size_t w, std::size_t k, const std::u32string& unit) const {
    if (k == 2 && stacked_pair(m, w, w + 1)) return 0.02;
    if (accent_group(m.v_extents, m.h_extents, w, k)) return 0.02;
    if (is_multi_part_sign(unit)) return (k == 2 || unit[0] == U'%') ? 0.0 : 0.8;
    // Letters typed as one unit (a ligature) printed as up to as many signs.
    if (unit.size() >= k) return double(k - 1) * extra_piece_cost(unit);
    return double(k - 1) * 0.7;
  }

  // Two pieces of one capital, one over the other: the one's span lies
  // within the other's by 70 % of the narrower (the separate top stroke of a
  // Fraktur I, over its body). Letters side by side never overlap so far.
  bool one_over_other(std::size_t a, std::size_t b) const {
    const double overlap = std::min(m.h_extents[a].second, m.h_extents[b].second) -
                           std::max(m.h_extents[a].first, m.h_extents[b].first);
    const double narrower = std::min(m.h_extents[a].second - m.h_extents[a].first,
                                     m.h_extents[b].second - m.h_extents[b].first);
    return narrower > 0 && overlap >= 0.7 * narrower;
  }

  double capital_penalty(std::size_t w, std::size_t k, std::size_t s) const {
    if (!u.capitals[s]) return 0;
    double top = m.v_extents[w].first, bottom = m.v_extents[w].second;
    for (std::size_t i = w; i < w + k; ++i)
      top = std::min(top, m.v_extents[i].first), bottom = std::max(bottom, m.v_extents[i].second);
    if (bottom - top < short_height) return 1.5;
    bool z = false, any_thin = false, any_short = false;
    for (std::size_t i = w; i < w + k; ++i) any_thin = any_thin || m.thin[i] != 0, any_short = any_short || is_short(i);
    if (any_thin) z = true;
    else if (!any_short) z = false;
    else if (accent_group(m.v_extents, m.h_extents, w, k)) z = false;
    else if (k == 3) z = true;
    else z = !stacked_pair(m, w, w + 1) && !one_over_other(w, w + 1);
    return z ? 1.5 : 0.0;
  }
};

}  // namespace

double match_width_cost(double ratio) { return width_term(ratio); }

double shared_boundary(double first_em, double second_em, double gap_em) {
  const double total = first_em + second_em + gap_em;
  return total > 0 ? (first_em + gap_em / 2) / total : 0.5;
}

double match_unit_width(const LineMatch& match, std::string_view unit) {
  if (match.joined && unit_is_letter(unit)) return 1.0;
  if (match.monospaced && unit_is_letter_or_figure(unit)) return 1.0;
  return text_width_em(unit);
}

double text_width_em(std::string_view text) {
  const std::u32string chars = unicode::utf8_to_utf32(text);
  if (chars.empty()) return 0.7;
  if (chars.size() == 1) return char_width_em(chars[0]);
  double sum = 0;
  for (char32_t c : chars) sum += char_width_em(c);
  return 0.95 * sum;
}

bool accent_group(const std::vector<std::pair<double, double>>& v_extents,
                  const std::vector<std::pair<double, double>>& h_extents, std::size_t first, std::size_t count) {
  auto height = [&](std::size_t i) {
    const double h = v_extents[i].second - v_extents[i].first;
    if (std::isnan(h)) throw std::logic_error("sign height is not a number");
    return h;
  };
  std::size_t t = height(first + 1) >= height(first) ? first + 1 : first;
  if (count == 3 && height(first + 2) >= height(t)) t = first + 2;
  const double ht = height(t), limit = 0.3 * ht, level = v_extents[t].first + 0.4 * ht;
  for (std::size_t i = first; i < first + count; ++i) {
    if (i == t) continue;
    const double centre = (h_extents[i].first + h_extents[i].second) / 2;
    if (!(height(i) < limit && v_extents[i].second <= level && centre >= h_extents[t].first &&
          centre <= h_extents[t].second))
      return false;
  }
  return true;
}

LineMatch match_sign_line(const LineMeasures& m, const std::vector<std::string>& units) {
  const std::size_t n = m.widths.size(), t_count = units.size();
  LineMatch result;
  if (n == 0 || t_count == 0) {
    result.steps.assign(n, {MatchCode::SkipSign, 0});
    result.steps.insert(result.steps.end(), t_count, {MatchCode::SkipChar, 0});
    result.step_costs.assign(n, 0.0);
    result.step_costs.insert(result.step_costs.end(), t_count, 1.5);
    result.cost = t_count > 0 ? 1.5 : 0.0;
    return result;
  }
  // A formal script's capitals reach over their neighbours with their
  // swashes. Their widths follow no table of roman widths (an I as wide as
  // an H), so its letters are all given one width, the average capital's,
  // and the signs are told by their count, their heights and the marks that
  // join (two letters in one sign are about twice as wide as one).
  result.joined = joined_script_line(m.h_extents);
  // A monospaced face's letters and figures are as wide as its cells, the
  // i and l spread by slabs: they too are told by their count.
  result.monospaced = !result.joined && monospaced_line(m.h_extents);
  UnitClasses u;
  std::vector<std::u32string> chars;
  for (const std::string& unit : units) {
    chars.push_back(unicode::utf8_to_utf32(unit));
    u.width.push_back(match_unit_width(result, unit));
    double other = 0;
    if (!result.joined && !result.monospaced) {
      if (unit == "I") other = 0.5 * 1.15;
      else if (unit == "i" || unit == "l") other = 0.45;
      else if (unit == "j") other = 0.7;
      else if (chars.back().find(U'f') != std::u32string::npos) {
        for (char32_t c : chars.back()) other += c == U'f' ? 1.0 : char_width_em(c);
        if (chars.back().size() > 1) other *= 0.95;
      }
    }
    u.other_width.push_back(other);
    u.other_if_drops.push_back(chars.back().find(U'f') != std::u32string::npos);
    auto rises = [](char32_t c) -> int {
      if (c == U'f' || c == U't') return 1;
      return letter_height_classes({unicode::utf32_to_utf8(std::u32string(1, c))})[0].first;
    };
    u.end_rises.push_back(chars.back().size() < 2 ? std::pair{2, 2}
                                                  : std::pair{rises(chars.back().front()), rises(chars.back().back())});
    u.capitals.push_back(unit_is_capitals(chars.back()));
    u.undotted.push_back(!chars.back().empty() && std::all_of(chars.back().begin(), chars.back().end(), [](char32_t c) {
      return ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) && c != U'i' && c != U'j';
    }));
    u.lower.push_back(unit_is_lowercase(chars.back()));
    u.placement.push_back(unit_placement(chars.back()));
    u.starts_with_f.push_back(chars.back().size() > 1 && chars.back().front() == U'f');
    u.capital_on_baseline.push_back(chars.back().size() == 1 && chars.back()[0] >= U'A' && chars.back()[0] <= U'Z' &&
                                    chars.back()[0] != U'J' && chars.back()[0] != U'Q');
  }
  u.alnum = has_letter_or_digit(units);
  u.heights = letter_height_classes(units);

  MatchContext ctx{m, u};
  std::vector<double> heights, gaps(m.gaps.begin(), m.gaps.end());
  for (std::size_t i = 0; i < n; ++i) heights.push_back(height_of(m, i));
  const double h_med = upper_median(heights);
  ctx.short_height = (h_med / 0.35) * 0.5 * 0.35;
  {
    std::vector<double> tops, bases;
    for (std::size_t i = 0; i < n; ++i)
      if (heights[i] >= 0.75 * h_med) tops.push_back(m.v_extents[i].first), bases.push_back(m.v_extents[i].second);
    if (!tops.empty()) ctx.line_top = upper_median(tops), ctx.line_base = upper_median(bases);
  }
  // Signs reaching beyond the line's band by more than three quarters of its
  // height, above or below: ink of the next line run into them (a descender
  // touching the quotes below it), or a stroke of it taken in. No letter of
  // the line reaches that far; whatever step takes such a sign pays 1 more,
  // so that it is named (or left out) no more nor less readily, but never
  // vouched for. A line of fewer than ten signs tells its band too poorly.
  std::vector<std::size_t> strays_before(n + 1, 0);
  if (n >= 10) {
    const double band = ctx.line_base - ctx.line_top;
    for (std::size_t i = 0; i < n; ++i) {
      const bool stray = band > 0 && (m.v_extents[i].second > ctx.line_base + 0.75 * band ||
                                      m.v_extents[i].first < ctx.line_top - 0.75 * band);
      strays_before[i + 1] = strays_before[i] + stray;
    }
  }
  std::size_t lower_units = 0;
  for (bool l : u.lower) lower_units += l;
  ctx.mostly_lower = 2 * lower_units > t_count;
  const auto drops =
      std::size_t(std::count_if(m.extremes.begin(), m.extremes.end(), [](const auto& x) { return x.second; }));
  ctx.few_drops = !result.joined && drops >= 1 && drops <= 2;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min(n, t_count); ++i) ratios.push_back(m.widths[i] / u.width[i]);
  double d = upper_median(ratios);
  const double g_med = upper_median(gaps);

  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::size_t cols = t_count + 1;
  double best = inf;
  const bool has_f_units = std::any_of(u.starts_with_f.begin(), u.starts_with_f.end(), [](bool f) { return f; });
  int passes = 3;
  for (int pass = 0; pass < passes; ++pass) {
    const double gap_em = g_med / d;
    std::vector<double> table((n + 1) * cols, inf);
    std::vector<MatchStep> back((n + 1) * cols);
    table[0] = 0;
    // A unit without a sign between signs w − 1 and w: dear, unless the blank
    // there holds the unit's width beside the usual gap, as the blank left by
    // a printed sign the scan lost does. Without that the matching may as
    // well drop a unit at the line's end and shift every name in between by
    // one, for widths alike enough (serif capitals, I named J and so on).
    // The blank holds one unit: a second unit skipped there pays in full
    // (the cell's own step is final when the cell is relaxed from). Specks
    // the path left out inside the blank are part of it: the blank runs from
    // the last sign the path named. A unit before the first sign or after the
    // last has no blank to be told by; it pays a little less than one
    // between signs without a blank (a lost sign leaves one there), so that
    // where the widths cannot tell, a lost first or last sign moves no name.
    auto skip_char_cost = [&](std::size_t w, std::size_t s) {
      if (back[w * cols + s].code == MatchCode::SkipChar) return 1.5;
      if (w == 0 || w >= n) return 1.3;
      std::size_t named = w;
      while (named > 0 && back[named * cols + s].code == MatchCode::SkipSign) --named;
      if (named == 0) return 1.5;
      const double blank = m.h_extents[w].first - m.h_extents[named - 1].second;
      const double room = blank - g_med, expected = (u.width[s] + gap_em) * d;
      const bool fits = room > 0 && expected > 0 && std::fabs(std::log(room / expected)) < std::log(1.6);
      return fits ? 0.5 : 1.5;
    };
    // The width term of signs w .. e − 1, spanning `px`, named by the one
    // unit s. An f is taken as italic only where it drops below the line.
    auto one_width = [&](double px, std::size_t w, std::size_t e, std::size_t s) {
      const double plain = width_term(px / (u.width[s] * d));
      if (!(u.other_width[s] > 0)) return plain;
      if (u.other_if_drops[s]) {
        bool drops = false;
        for (std::size_t i = w; i < e; ++i) drops = drops || m.extremes[i].second;
        if (!drops) return plain;
      }
      return std::min(plain, width_term(px / (u.other_width[s] * d)));
    };
    auto relax = [&](std::size_t w, std::size_t s, double value, MatchStep step) {
      if (strays_before[w] > strays_before[w - step_signs(step)]) value += 1.0;
      double& cell = table[w * cols + s];
      if (value < cell) cell = value, back[w * cols + s] = step;
    };
    for (std::size_t w = 0; w <= n; ++w)
      for (std::size_t s = 0; s <= t_count; ++s) {
        const double p = table[w * cols + s];
        if (p == inf) continue;
        if (w < n && s < t_count) {
          const double penalty =
              ((m.thin[w] != 0 && u.alnum[s]) || ((ctx.is_short(w) || ctx.floats(w)) && u.capitals[s])) ? 1.5 : 0.0;
          relax(w + 1, s + 1,
                p + ctx.shape(w, w + 1, s, s + 1) + ctx.position(w, w + 1, s) + one_width(m.widths[w], w, w + 1, s) + penalty,
                {MatchCode::One, 0});
        }
        for (std::size_t k = 2; k <= 3; ++k) {
          if (s >= t_count || w + k > n) continue;
          // The span the signs' ink covers together: a piece lying over
          // its neighbour (an accent, the top stroke of a script F) adds
          // no width.
          double left = m.h_extents[w].first, right = m.h_extents[w].second;
          for (std::size_t i = w; i < w + k; ++i)
            left = std::min(left, m.h_extents[i].first), right = std::max(right, m.h_extents[i].second);
          const double span = right - left;
          relax(w + k, s + 1,
                p + ctx.shape(w, w + k, s, s + 1) + ctx.position(w, w + k, s) + one_width(span, w, w + k, s) +
                    ctx.merge_penalty(w, k, chars[s]) + ctx.capital_penalty(w, k, s) + ctx.piece_heights(w, k, s),
                {MatchCode::Broken, std::uint8_t(k)});
        }
        // Two units in one sign: a sign no wider than the wider of two letters
        // or figures (by a fifth) holds one, and reading it as two would only
        // move the names after it (a lost first capital taken up by cutting a
        // later one). The widths of quotes and other signs vary too much from
        // font to font to tell.
        const bool two_fit = w < n && s + 1 < t_count &&
                             (!(u.alnum[s] && u.alnum[s + 1]) ||
                              m.widths[w] >= 1.2 * std::max(u.width[s], u.width[s + 1]) * d);
        if (two_fit)
          relax(w + 1, s + 2,
                p + ctx.shape(w, w + 1, s, s + 2) + ctx.fused_position(w, s, 2) +
                    width_term(m.widths[w] / ((u.width[s] + u.width[s + 1] + gap_em) * d)) + kFusedUnitCost,
                {MatchCode::Fused, 0});
        // Three units in one sign: a run of touching dashes, or capitals whose
        // serifs meet at a low resolution; wider than any two of them. Four or
        // five capitals may touch so too (serif T U V W X at 10–12 pt and
        // 150 dpi), and four lower-case letters (v w x y of a condensed bold
        // serif, even at 300 dpi), as wide as all but the narrowest of them;
        // on a joined script line four letters may run into one another by
        // their swashes, about as wide as any three of them.
        for (std::size_t k = 3; k <= (result.joined ? 4u : 5u); ++k) {
          if (w >= n || s + k > t_count) break;
          const auto all_units = [&](const std::vector<bool>& cls) {
            return std::all_of(cls.begin() + std::ptrdiff_t(s), cls.begin() + std::ptrdiff_t(s + k), [](bool c) { return c; });
          };
          if (k >= 4 && !result.joined && !all_units(u.capitals) && (k > 4 || !all_units(u.lower))) break;
          double sum = 0, narrowest = inf;
          for (std::size_t i = s; i < s + k; ++i) sum += u.width[i], narrowest = std::min(narrowest, u.width[i]);
          // Swashes overlapping their neighbours, and serifs meeting, take
          // back a little of the width letters set side by side would need.
          if (m.widths[w] >= (result.joined || k >= 4 ? 1.0 : 1.2) * (sum - narrowest) * d)
            relax(w + 1, s + k,
                  p + ctx.shape(w, w + 1, s, s + k) + ctx.fused_position(w, s, k) +
                      width_term(m.widths[w] / ((sum + double(k - 1) * gap_em) * d)) + kFusedUnitCost * double(k - 1),
                  {MatchCode::Fused, std::uint8_t(k)});
        }
        // Two units over two or three signs whose ink runs across the
        // boundary between the units: the boundary, placed by the units'
        // widths, must fall well inside one sign (by 30 % of the narrower
        // unit, and of two signs the one cut must be wider than its own
        // unit by 30 %), else the signs are read one by one. The step is cheap (a
        // sign far narrower than its unit beside one far wider, read one by
        // one, costs more) but for the pieces beyond one per unit.
        for (std::size_t k = 2; k <= 3; ++k) {
          if (s + 1 >= t_count || w + k > n) continue;
          const double x0 = m.h_extents[w].first, x1 = m.h_extents[w + k - 1].second;
          const double span = x1 - x0;
          const double at = x0 + span * shared_boundary(u.width[s], u.width[s + 1], gap_em);
          const double margin = 0.3 * std::min(u.width[s], u.width[s + 1]) * d;
          std::size_t cut = n;
          for (std::size_t i = w; i < w + k && cut == n; ++i)
            if (m.h_extents[i].first + margin < at && at < m.h_extents[i].second - margin) cut = i;
          if (cut == n) continue;
          // Of two signs, the one cut holds more than its own unit.
          if (k == 2 && m.widths[cut] < 1.3 * u.width[cut == w ? s : s + 1] * d) continue;
          const double extra = double(cut - w) * extra_piece_cost(chars[s]) +
                               double(w + k - 1 - cut) * extra_piece_cost(chars[s + 1]);
          relax(w + k, s + 2,
                p + ctx.shape(w, w + k, s, s + 2) + ctx.shared_position(w, w + k, cut, s) +
                    width_term(span / ((u.width[s] + u.width[s + 1] + gap_em) * d)) + 0.15 + extra,
                {MatchCode::Shared, std::uint8_t(k)});
        }
        if (w < n) relax(w + 1, s, p + (m.thin[w] == 1 ? 0.03 : 1.2), {MatchCode::SkipSign, 0});
        if (s < t_count) relax(w, s + 1, p + skip_char_cost(w, s), {MatchCode::SkipChar, 0});
      }
    std::vector<MatchStep> steps;
    std::vector<double> step_costs;
    for (std::size_t w = n, s = t_count; w > 0 || s > 0;) {
      const MatchStep step = back[w * cols + s];
      const double after = table[w * cols + s];
      steps.push_back(step);
      switch (step.code) {
        case MatchCode::One: w -= 1, s -= 1; break;
        case MatchCode::Broken: w -= step.count, s -= 1; break;
        case MatchCode::Fused: w -= 1, s -= step_units(step); break;
        case MatchCode::Shared: w -= step.count, s -= 2; break;
        case MatchCode::SkipSign: w -= 1; break;
        case MatchCode::SkipChar: s -= 1; break;
      }
      step_costs.push_back(after - table[w * cols + s]);
    }
    std::reverse(steps.begin(), steps.end());
    std::reverse(step_costs.begin(), step_costs.end());
    const double cost = table[n * cols + t_count] / double(t_count);
    if (cost < best) {
      best = cost;
      result.steps = steps;
      result.step_costs = std::move(step_costs);
      result.cost = cost;
      result.scale = d;
    }
    std::vector<double> scale;
    std::size_t w = 0, s = 0;
    bool f_seen_dropping = false;
    for (const MatchStep& step : steps) {
      switch (step.code) {
        case MatchCode::One:
          f_seen_dropping = f_seen_dropping || (units[s] == "f" && m.extremes[w].second);
          scale.push_back(m.widths[w] / u.width[s]), w += 1, s += 1;
          break;
        case MatchCode::Broken: w += step.count, s += 1; break;
        case MatchCode::Fused: w += 1, s += step_units(step); break;
        case MatchCode::Shared: w += step.count, s += 2; break;
        case MatchCode::SkipSign: w += 1; break;
        case MatchCode::SkipChar: s += 1; break;
      }
    }
    // Once the line shows its f dropping, the matches read without knowing
    // it give way to those that ask it of the ligatures' f.
    if (has_f_units && f_seen_dropping && !ctx.f_drops) {
      ctx.f_drops = true;
      best = inf;
      passes = std::max(passes, pass + 2);
    }
    if (scale.empty()) break;
    d = upper_median(scale);
  }
  return result;
}

std::string match_steps_text(const std::vector<MatchStep>& steps) {
  std::string out = "[";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i) out += ", ";
    switch (steps[i].code) {
      case MatchCode::One: out += "One"; break;
      case MatchCode::Broken: out += "Broken(" + std::to_string(steps[i].count) + ")"; break;
      case MatchCode::Fused: out += steps[i].count >= 3 ? "Fused(" + std::to_string(steps[i].count) + ")" : "Fused"; break;
      case MatchCode::SkipSign: out += "SkipSign"; break;
      case MatchCode::SkipChar: out += "SkipChar"; break;
      case MatchCode::Shared: out += "Shared(" + std::to_string(steps[i].count) + ")"; break;
    }
  }
  return out + "]";
}

}  // namespace quillora
