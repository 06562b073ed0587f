#include "core/cardreader/text_placement.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "core/cardreader/alphabet_lines.h"
#include "core/cardreader/card_text.h"
#include "core/cardreader/character_band.h"
#include "core/cardreader/line_match.h"
#include "core/cardreader/line_measures.h"
#include "core/scan/ink_segment.h"
#include "core/specimen/card_texts.h"
#include "core/unicode/unicode.h"
#include "platform/thread_pool.h"

namespace quillora {

namespace {

struct KeptLine {
  LineMeasures measures;
  std::uint32_t line = 0;
  std::uint32_t top = 0;
  std::uint64_t tall = 0;
  std::uint64_t signs = 0;
  std::uint32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// A text line placed on a kept line: its index and the match of its units
// on the line's signs.
struct PlacedText {
  std::size_t text = 0;
  LineMatch match;
};

// The placement of one text line on one line of signs.
struct PlacedLine {
  std::vector<std::optional<std::string>> names;  // one per sign
  std::vector<bool> doubtful;                     // one per sign
  LineAlignment alignment;
};

std::vector<std::uint64_t> marks_of_line(const std::vector<InkMark>& marks, std::uint32_t line) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (marks[i].line == line) out.push_back(i);
  return out;
}

std::size_t line_count_of(const std::vector<InkMark>& marks) {
  std::size_t n = 0;
  for (const InkMark& m : marks) n = std::max<std::size_t>(n, std::size_t(m.line) + 1);
  return n;
}

// Folds the marks of small lines (accents, dots, punctuation the line grouping
// cut off) into the band of the large line they sit in.
void fold_small_lines(std::vector<InkMark>& marks) {
  const std::size_t lines = line_count_of(marks);
  std::vector<std::size_t> counts(lines, 0);
  for (const InkMark& m : marks) ++counts[m.line];
  struct Band {
    std::uint32_t line;
    double top, bottom;
    double height;  // from the upper median top of its marks to their upper median bottom
  };
  std::vector<Band> bands;
  for (std::uint32_t l = 0; l < lines; ++l) {
    if (counts[l] < 15) continue;
    std::vector<double> y0s, y1s;
    double smallest = std::numeric_limits<double>::infinity();
    for (const InkMark& m : marks)
      if (m.line == l) y0s.push_back(m.y0), y1s.push_back(m.y1), smallest = std::min(smallest, double(m.y0));
    const double t = upper_median(y0s), b = upper_median(y1s);
    bands.push_back({l, std::min(t - 0.6 * (b - t), smallest), b + 0.45 * (b - t), b - t});
  }
  // A small line of its own above a band (a label over the large characters)
  // stays out of it: its marks stand well clear of the band's marks under
  // them, where accents and dots sit close over their letters. The gap
  // counted is a mark's to the nearest mark of the band under it; a line is
  // clear when half of its (at least four) marks that have one stand more
  // than a third of the band's height off.
  std::vector<std::vector<const InkMark*>> band_marks(bands.size());
  for (std::size_t k = 0; k < bands.size(); ++k)
    for (const InkMark& o : marks)
      if (o.line == bands[k].line) band_marks[k].push_back(&o);
  std::vector<std::vector<double>> gaps(lines * bands.size());
  for (const InkMark& m : marks) {
    if (counts[m.line] >= 15) continue;
    for (std::size_t k = 0; k < bands.size(); ++k) {
      double nearest = std::numeric_limits<double>::infinity();
      for (const InkMark* o : band_marks[k])
        if (o->x0 < m.x1 && m.x0 < o->x1 && o->y0 >= m.y1) nearest = std::min(nearest, double(o->y0) - double(m.y1));
      if (std::isfinite(nearest)) gaps[std::size_t(m.line) * bands.size() + k].push_back(nearest);
    }
  }
  auto clear_above = [&](std::uint32_t line, std::size_t k) {
    std::vector<double>& g = gaps[std::size_t(line) * bands.size() + k];
    if (g.size() < 4) return false;
    std::sort(g.begin(), g.end());
    return g[g.size() / 2] > bands[k].height / 3;
  };
  for (InkMark& m : marks) {
    if (counts[m.line] >= 15) continue;
    const double centre = (double(m.y0) + double(m.y1)) / 2;
    for (std::size_t k = 0; k < bands.size(); ++k) {
      const Band& band = bands[k];
      if (band.top <= centre && centre <= band.bottom) {
        if (!clear_above(m.line, k)) m.line = band.line;
        break;
      }
    }
  }
}

double reference_height(const std::vector<InkMark>& marks, std::optional<double> hint) {
  if (hint && *hint > 0) return *hint;
  double big = 0, small = 0;
  for (std::uint32_t l = 0; l < line_count_of(marks); ++l) {
    const std::vector<SpecimenSign> signs = group_line_signs(marks, marks_of_line(marks, l));
    const double med = median_sign_height(signs);
    if (signs.size() >= 15) big = std::max(big, med);
    if (signs.size() >= 4) small = std::max(small, med);
  }
  return big > 0 ? big : small;
}

std::vector<KeptLine> kept_lines(const std::vector<InkMark>& marks, double h) {
  std::vector<KeptLine> kept;
  for (std::uint32_t l = 0; l < line_count_of(marks); ++l) {
    const std::vector<SpecimenSign> signs = group_line_signs(marks, marks_of_line(marks, l));
    if (signs.size() < 4) continue;
    KeptLine k;
    k.line = l;
    k.signs = signs.size();
    k.x0 = signs[0].x0, k.x1 = signs[0].x1, k.y0 = signs[0].y0, k.y1 = signs[0].y1;
    for (const SpecimenSign& s : signs) {
      const double height = double(s.y1) - double(s.y0);
      k.tall += height >= 0.6 * h && height <= 1.6 * h;
      k.x0 = std::min(k.x0, s.x0), k.x1 = std::max(k.x1, s.x1), k.y0 = std::min(k.y0, s.y0), k.y1 = std::max(k.y1, s.y1);
    }
    if (!(k.tall >= 3 || median_sign_height(signs) >= 0.45 * h)) continue;
    k.top = k.y0;
    k.measures = measure_sign_line(signs, marks);
    kept.push_back(std::move(k));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const KeptLine& a, const KeptLine& b) { return a.top < b.top; });
  return kept;
}

std::string cost_text(double c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", c);
  return buf;
}

// Whether a text line is capitals and figures alone: every one of its
// signs stands as tall as the others, none at the x-height.
bool capitals_and_figures(const std::vector<std::string>& units) {
  if (units.empty()) return false;
  for (const std::string& u : units)
    for (char32_t c : unicode::utf8_to_utf32(u))
      if (!unicode::is_uppercase(c) && !(c >= U'0' && c <= U'9')) return false;
  return true;
}

// The share of a line's signs lower than three quarters of its tall ones
// (the ninth decile of the heights): about half on a line of lowercase, none
// on a line of capitals.
double short_share(const LineMeasures& m) {
  std::vector<double> heights;
  for (const auto& [y0, y1] : m.v_extents) heights.push_back(y1 - y0);
  if (heights.empty()) return 0;
  std::vector<double> sorted = heights;
  const auto decile = sorted.begin() + std::ptrdiff_t(9 * (sorted.size() - 1) / 10);
  std::nth_element(sorted.begin(), decile, sorted.end());
  std::size_t low = 0;
  for (double h : heights) low += h < 0.75 * *decile;
  return double(low) / double(heights.size());
}

// Places the text lines on the kept lines, keeping their order: a map from
// line index to its text line. A text of capitals and figures alone also
// pays the share of short signs of the line: its widths alone can fit the
// lowercase line as well as its own (a transcription of the capitals only).
std::map<std::uint32_t, PlacedText> place_text_lines(const std::vector<KeptLine>& kept,
                                                     const std::vector<std::vector<std::string>>& units, bool debug) {
  const std::size_t t_count = units.size(), l_count = kept.size();
  // Every text line matched on every kept line, on the helper threads.
  std::vector<LineMatch> matches(t_count * l_count);
  for_each_index(matches.size(), 1, [&](std::size_t i) {
    matches[i] = match_sign_line(kept[i % l_count].measures, units[i / l_count]);
  });
  std::vector<std::vector<double>> c(t_count, std::vector<double>(l_count, 0));
  std::vector<double> shorts(l_count);
  for (std::size_t k = 0; k < l_count; ++k) shorts[k] = short_share(kept[k].measures);
  for (std::size_t t = 0; t < t_count; ++t)
    for (std::size_t k = 0; k < l_count; ++k) {
      double cost = matches[t * l_count + k].cost;
      if (capitals_and_figures(units[t])) cost += shorts[k];
      std::size_t z = 0;
      for (std::uint8_t thin : kept[k].measures.thin) z += thin == 0;
      c[t][k] = cost + std::fabs(std::log(double(std::max<std::size_t>(z, 1)) /
                                          double(std::max<std::size_t>(units[t].size(), 1))));
    }
  enum Step : std::uint8_t { None, Place, SkipText, SkipLine };
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::size_t cols = l_count + 1;
  std::vector<double> d((t_count + 1) * cols, inf);
  std::vector<Step> step((t_count + 1) * cols, None);
  d[0] = 0;
  auto relax = [&](std::size_t t, std::size_t k, double v, Step s) {
    if (v < d[t * cols + k]) d[t * cols + k] = v, step[t * cols + k] = s;
  };
  for (std::size_t t = 0; t <= t_count; ++t)
    for (std::size_t k = 0; k <= l_count; ++k) {
      const double p = d[t * cols + k];
      if (p == inf) continue;
      if (t < t_count && k < l_count) relax(t + 1, k + 1, p + c[t][k], Place);
      if (t < t_count) relax(t + 1, k, p + 1.2, SkipText);
      if (k < l_count) relax(t, k + 1, p + 0.05, SkipLine);
    }
  std::map<std::uint32_t, PlacedText> placed;
  for (std::size_t t = t_count, k = l_count; t > 0 || k > 0;) {
    const Step s = step[t * cols + k];
    if (s == Place) {
      if (c[t - 1][k - 1] < 1.2) placed[kept[k - 1].line] = {t - 1, std::move(matches[(t - 1) * l_count + k - 1])};
      t -= 1, k -= 1;
    } else if (s == SkipText) {
      t -= 1;
    } else {
      k -= 1;
    }
  }
  if (debug)
    for (std::size_t t = 0; t < t_count; ++t) {
      std::string line = "appariement texte " + std::to_string(t) + " :";
      for (std::size_t k = 0; k < l_count; ++k)
        line += " " + std::to_string(k) + "(" + std::to_string(kept[k].signs) + " signes):" + cost_text(c[t][k]);
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  return placed;
}

void trace_line_match(std::size_t t, const std::vector<SpecimenSign>& signs, const LineMeasures& measures,
                      const LineMatch& match) {
  std::string thin = "texte " + std::to_string(t) + " : signes fins";
  for (std::size_t i = 0; i < signs.size(); ++i)
    if (measures.thin[i])
      thin += " " + std::to_string(i) + "(x " + std::to_string(signs[i].x0) + ", y " + std::to_string(signs[i].y0) +
              ", l " + std::to_string(signs[i].x1 - signs[i].x0) + ", h " + std::to_string(signs[i].y1 - signs[i].y0) +
              ")";
  std::string rest = "  signes";
  for (std::size_t i = 0; i < signs.size(); ++i)
    rest += " " + std::to_string(i) + "(x " + std::to_string(signs[i].x0) + ", l " +
            std::to_string(signs[i].x1 - signs[i].x0) + ", y " + std::to_string(signs[i].y0) + "-" +
            std::to_string(signs[i].y1) + ", " + std::to_string(signs[i].marks.size()) + " marques)";
  std::string sc = "  echelle " + std::to_string(match.scale) + " couts";
  for (double c : match.step_costs) sc += " " + std::to_string(c).substr(0, 4);
  std::fprintf(stderr, "%s\n  pas %s\n%s\n%s\n", thin.c_str(), match_steps_text(match.steps).c_str(), rest.c_str(), sc.c_str());
}

SpecimenSign merged_run(const std::vector<SpecimenSign>& signs, std::size_t first, std::size_t count) {
  SpecimenSign s = signs[first];
  for (std::size_t i = first + 1; i < first + count; ++i) {
    const SpecimenSign& o = signs[i];
    s.marks.insert(s.marks.end(), o.marks.begin(), o.marks.end());
    s.x0 = std::min(s.x0, o.x0), s.y0 = std::min(s.y0, o.y0), s.x1 = std::max(s.x1, o.x1), s.y1 = std::max(s.y1, o.y1);
  }
  return s;
}

UntranscribedLine untranscribed(const std::vector<SpecimenSign>& signs, std::uint64_t tall) {
  UntranscribedLine u;
  u.signs = signs.size();
  u.tall = tall;
  if (signs.empty()) return u;
  u.x0 = signs[0].x0, u.y0 = signs[0].y0, u.x1 = signs[0].x1, u.y1 = signs[0].y1;
  for (const SpecimenSign& s : signs)
    u.x0 = std::min<std::uint64_t>(u.x0, s.x0), u.y0 = std::min<std::uint64_t>(u.y0, s.y0),
    u.x1 = std::max<std::uint64_t>(u.x1, s.x1), u.y1 = std::max<std::uint64_t>(u.y1, s.y1);
  return u;
}

// A step that does not pair one sign with one unit: it moves the pairing of
// every later sign by one, and a wrong one shifts names until the next.
bool unbalanced_step(const MatchStep& step, double cost) {
  switch (step.code) {
    case MatchCode::One: return false;
    case MatchCode::Broken: return cost >= 0.5;  // an accent group or stacked pair costs next to nothing
    // A unit skipped in a blank as wide as it is (the matcher's cheap skip)
    // is where its sign was lost: the names after it are not moved.
    case MatchCode::SkipChar: return cost >= 1.0;
    case MatchCode::Shared: return step.count != 2;  // two signs for two units
    default: return true;
  }
}

// The width in pixels of a unit at the line's scale.
double unit_pixels(const LineMatch& match, const std::string& unit) {
  return match_unit_width(match, unit) * match.scale;
}

// The share of a cut a unit takes: its width at the line's scale, or in a
// monospaced face one cell, whatever its ink (signs run into each other there
// at the boundary of their cells: an en dash and an em dash each fill one).
// A line of signs, whose quotes fall in two pieces and whose dashes run
// together, may not show its pitch; `monospaced_page` tells that most of
// the page's lines do.
double cut_width(const LineMatch& match, bool monospaced_page, const std::string& unit) {
  return match.monospaced || monospaced_page ? 1.0 : match_unit_width(match, unit);
}

// Whether a sign `width` pixels wide may be the unit at the line's scale: at
// most twice or half its width (a cut through a blurred pair lands a little
// off; a sliver cut off a whole letter is far narrower).
bool width_fits(double width, const std::string& unit, const LineMatch& match) {
  const double expected = unit_pixels(match, unit);
  return expected > 0 && std::fabs(std::log(std::max(width, 1.0) / expected)) <= std::log(2.0);
}

// Whether the two halves of a cut come out at widths in the ratio of their
// units' (within a fifth), each within twice or half of its own. Ligatures,
// whose widths vary most from face to face and whose f's run into each
// other, have no width a cut could be checked by (the ff and ffi of a sans
// cut alike and wrong).
bool halves_fit_alike(const std::pair<SpecimenSign, SpecimenSign>& halves, const std::string& first_unit,
                      const std::string& second_unit, const LineMatch& match) {
  if (unicode::utf8_to_utf32(first_unit).size() > 1 || unicode::utf8_to_utf32(second_unit).size() > 1) return false;
  const double first = std::max(double(halves.first.x1) - double(halves.first.x0), 1.0);
  const double second = std::max(double(halves.second.x1) - double(halves.second.x0), 1.0);
  const double first_px = unit_pixels(match, first_unit), second_px = unit_pixels(match, second_unit);
  return width_fits(first, first_unit, match) && width_fits(second, second_unit, match) &&
         std::fabs(std::log((first / first_px) / (second / second_px))) < std::log(1.2);
}

// Whether letters typed one by one are a ligature of several letters that
// the specimen card shows.
bool is_card_ligature(const std::string& letters) {
  for (std::string_view l : card_text::kLigatures)
    if (l == letters && unicode::utf8_to_utf32(l).size() > 1) return true;
  return false;
}

// A unit drawn as one upright stroke (I, l, |, ', !, :) is as wide as the
// face's weight makes it: far narrower than its advance in a light face.
bool upright_stroke(const std::string& unit) {
  static const std::string_view kStrokes[] = {"I", "l", "|", "'", "!", "\u00A1", ":", ";", ".", ",", "i", "j"};
  return std::find(std::begin(kStrokes), std::end(kStrokes), unit) != std::end(kStrokes);
}

// Whether a sign `width` pixels wide and `height` tall may be an upright
// stroke `expected` pixels wide: any narrower, and up to two and a half times
// as wide once its lean is taken off (a stroke leans in an italic, and its
// box widens by a fifth of its height at the slant of a usual italic).
bool stroke_width_fits(double width, double height, double expected) {
  return expected > 0 && (width - 0.2 * height) / expected <= 2.5;
}

// Whether a part cut off touching letters vouches for its name: it comes
// out within a quarter of its unit's width either way (letters touching by
// their serifs share the ink where they meet, and the cut may leave a part
// that much narrower). Bars that touch (dashes, low
// lines) run into one long bar cut where their units' widths put the
// boundary: a proportional face draws its dashes at those widths' ratio,
// so the parts vouch for their names (on one pitch, where every dash fills
// a cell, a part that overruns its cell is listed when the line is
// vectorised). Letters of a monospaced line are all matched at one width,
// and ligatures, whose widths vary most from face to face, run their f's
// into each other: a cut there has no shape or width to be checked by.
bool is_bar(const std::string& unit) {
  static const std::string_view kBars[] = {"-", "\u2012", "\u2013", "\u2014", "\u2015", "_"};
  return std::find(std::begin(kBars), std::end(kBars), unit) != std::end(kBars);
}

bool cut_vouched(double width, const std::string& unit, const LineMatch& match) {
  if (match.monospaced || unicode::utf8_to_utf32(unit).size() > 1) return false;
  if (is_bar(unit)) return true;
  const double expected = unit_pixels(match, unit);
  return expected > 0 && std::max(width, 1.0) >= 0.75 * expected && std::max(width, 1.0) < 1.25 * expected;
}

// Whether the cut that took `first` off the left of `whole`, aimed at
// `aimed` of its width, strayed from it by more than 8 % of the width where
// a bar stands on either side of it: the least ink the cut looks for along
// a bar of one thickness is a speck's or the noise's, not the joint, and the
// parts no longer vouch for their names.
bool bar_cut_strays(const SpecimenSign& whole, const SpecimenSign& first, double aimed, const std::string& left_unit,
                    const std::string& right_unit) {
  const double width = double(whole.x1) - double(whole.x0);
  if (!(is_bar(left_unit) || is_bar(right_unit)) || width <= 0) return false;
  return std::fabs((double(first.x1) - double(first.x0)) / width - aimed) > 0.08;
}

// The signs named by the steps from..to (step indices) marked doubtful.
void mark_steps_doubtful(PlacedLine& result, const std::vector<std::size_t>& first_sign, std::size_t from,
                         std::size_t to) {
  for (std::size_t k = from; k <= to; ++k)
    for (std::size_t i = first_sign[k]; i < first_sign[k + 1]; ++i) result.doubtful[i] = true;
}

// The halves of the signs a and a + 1, named alone by the one-sign steps k
// and k + 1 as units u and u + 1, cut again where the boundary of the two
// units falls, when the signs touch, one is over 1.6 times its unit's width
// and the other under 0.75 of its own, and the cut brings both nearer their
// widths; the marks stay as they were otherwise.
std::optional<std::pair<SpecimenSign, SpecimenSign>> recut_pair(std::vector<InkMark>& marks,
                                                                const std::vector<SpecimenSign>& signs, std::size_t a,
                                                                const std::vector<std::string>& line_units,
                                                                std::size_t u, const LineMatch& match, std::size_t k) {
  if (k + 1 >= match.steps.size() || match.steps[k + 1].code != MatchCode::One || a + 1 >= signs.size() ||
      u + 1 >= line_units.size())
    return std::nullopt;
  const SpecimenSign &first = signs[a], &second = signs[a + 1];
  if (double(second.x0) > double(first.x1) + 1) return std::nullopt;
  const double first_px = unit_pixels(match, line_units[u]), second_px = unit_pixels(match, line_units[u + 1]);
  if (!(first_px > 0 && second_px > 0)) return std::nullopt;
  auto misfit = [&](const SpecimenSign& sign, double expected) {
    return std::log(std::max(double(sign.x1) - double(sign.x0), 1.0) / expected);
  };
  const double before_first = misfit(first, first_px), before_second = misfit(second, second_px);
  const bool took = before_first > std::log(1.6) && before_second < std::log(0.75);
  const bool gave = before_first < std::log(0.75) && before_second > std::log(1.6);
  if (!took && !gave) return std::nullopt;
  const SpecimenSign run = merged_run(signs, a, 2);
  const double width = double(run.x1) - double(run.x0);
  const std::size_t count = marks.size();
  std::vector<std::pair<std::uint64_t, InkMark>> kept;
  for (std::uint64_t m : run.marks) kept.emplace_back(m, marks[m]);
  auto halves = split_sign_at(marks, run.marks, double(run.x0) + shared_boundary(first_px, second_px, 0) * width,
                              0.15 * width);
  if (halves && std::fabs(misfit(halves->first, first_px)) + std::fabs(misfit(halves->second, second_px)) <
                    std::fabs(before_first) + std::fabs(before_second))
    return halves;
  marks.resize(count);
  for (auto& [m, mark] : kept) marks[m] = std::move(mark);
  return std::nullopt;
}

// A sign cut from touching ones that comes out far narrower than its unit
// (under 0.77 of it) lacks ink that the cut did not give it: where the sign
// beside it, on the side of the missing part, touches its box, that ink may
// have stayed with the neighbour (the top of a bold italic V's hairline
// joined to the W after it by their serifs), and the neighbour's name goes
// to the user too.
void mark_neighbours_of_narrow_cuts(PlacedLine& result, const LineMatch& match,
                                    const std::vector<SpecimenSign>& rebuilt,
                                    const std::vector<std::string>& line_units,
                                    const std::vector<std::size_t>& first_sign,
                                    const std::vector<std::size_t>& first_unit) {
  const std::size_t steps = match.steps.size();
  auto narrow = [&](std::size_t sign, std::size_t unit) {
    const double expected = unit_pixels(match, line_units[unit]);
    return expected > 0 && double(rebuilt[sign].x1) - double(rebuilt[sign].x0) < 0.77 * expected;
  };
  auto named = [&](std::size_t k) { return first_sign[k] < first_sign[k + 1]; };
  for (std::size_t k = 0; k < steps; ++k) {
    const MatchCode code = match.steps[k].code;
    if ((code != MatchCode::Fused && code != MatchCode::Shared) || first_sign[k + 1] - first_sign[k] < 2) continue;
    const std::size_t first = first_sign[k], last = first_sign[k + 1] - 1;
    const std::size_t last_unit = first_unit[k] + (last - first);
    if (k + 1 < steps && named(k + 1) && narrow(last, last_unit) &&
        rebuilt[first_sign[k + 1]].x0 <= rebuilt[last].x1 + 1)
      mark_steps_doubtful(result, first_sign, k + 1, k + 1);
    if (k > 0 && named(k - 1) && narrow(first, first_unit[k]) && rebuilt[first - 1].x1 + 1 >= rebuilt[first].x0)
      mark_steps_doubtful(result, first_sign, k - 1, k - 1);
  }
}

// Whether the one-sign steps strictly between the steps `from` and `to` fit
// their own units better than the units one place before or after theirs:
// the names of such a run were not slid along it by the steps that moved
// the pairing at its ends. Fewer than two such steps tell nothing.
bool run_fits_its_own_units(const LineMatch& match, const std::vector<SpecimenSign>& rebuilt,
                            const std::vector<std::string>& line_units, const std::vector<std::size_t>& first_sign,
                            const std::vector<std::size_t>& first_unit, std::size_t from, std::size_t to) {
  auto misfit = [&](std::size_t sign, std::size_t unit) {
    const double expected = unit_pixels(match, line_units[unit]);
    const double width = std::max(double(rebuilt[sign].x1) - double(rebuilt[sign].x0), 1.0);
    return expected > 0 ? std::fabs(std::log(width / expected)) : 1.0;
  };
  double own = 0, before = 0, after = 0;
  std::size_t n = 0;
  for (std::size_t k = from + 1; k < to; ++k) {
    if (match.steps[k].code != MatchCode::One || first_sign[k + 1] != first_sign[k] + 1) continue;
    const std::size_t sign = first_sign[k], unit = first_unit[k];
    if (unit == 0 || unit + 1 >= line_units.size()) return false;
    own += misfit(sign, unit), before += misfit(sign, unit - 1), after += misfit(sign, unit + 1);
    ++n;
  }
  if (n < 2) return false;
  const double shifted = std::min(before, after);
  return shifted > own;
}

// Marks the names of a matched line that the matching could not vouch for: a
// step far dearer than a clean cut, a cut of touching letters whose parts
// do not come out at their units' widths (bad_cut), a sign left out or a
// unit without sign; and, from each of these that moves the pairing, the run
// of names up to the next step that moves it back, unless the run's signs
// fit their own units clearly better than their neighbours' (its names were
// not slid one place along; the step that moves the pairing back is then
// judged by its own cost and cut, as every step is). A lone step that moves
// the pairing is what makes the counts of signs and units agree: it shifts
// nothing by itself.
void mark_doubtful_names(PlacedLine& result, const LineMatch& match, const std::vector<bool>& bad_cut,
                         const std::vector<std::optional<std::size_t>>& misfit_from,
                         const std::vector<double>& cost_of_weight, const std::vector<std::size_t>& first_sign,
                         const std::vector<SpecimenSign>& rebuilt, const std::vector<std::string>& line_units,
                         const std::vector<std::size_t>& first_unit) {
  const std::size_t steps = match.steps.size();
  result.doubtful.assign(result.names.size(), false);
  std::vector<bool> moves(steps), doubt(steps);
  // The first sign in doubt of a step whose signs before it are not.
  std::vector<std::optional<std::size_t>> doubt_from(steps);
  for (std::size_t k = 0; k < steps; ++k) {
    const MatchStep& step = match.steps[k];
    moves[k] = unbalanced_step(step, match.step_costs[k]);
    const double cost = match.step_costs[k] - cost_of_weight[k];
    // A cut of touching letters pays for each piece beyond the first: its
    // cost says nothing once every part came out at its unit's width. Only
    // letters and figures, whose widths vary little from face to face, are
    // vouched so; signs (a bar, a per cent sign) keep their cost.
    bool vouched_cut = step.code == MatchCode::Fused && !bad_cut[k];
    for (std::size_t u = first_unit[k]; vouched_cut && u < first_unit[k] + step_units(step) && u < line_units.size(); ++u)
      vouched_cut = line_units[u].size() == 1 && std::isalnum(static_cast<unsigned char>(line_units[u][0]));
    doubt[k] = (cost >= 1.0 && !vouched_cut) || bad_cut[k] ||
               step.code == MatchCode::SkipChar ||
               (step.code == MatchCode::SkipSign && cost >= 1.0);
    const std::size_t units = step_units(step);
    // Touching letters whose cut has no fault but a part that misfits, and
    // whose cost is their pieces': the parts before that part's left
    // neighbour came off at their widths, and only the rest is in doubt.
    const bool only_misfit = step.code == MatchCode::Fused && misfit_from[k] &&
                             cost - kFusedUnitCost * double(units - 1) < 1.0;
    if (only_misfit) doubt_from[k] = misfit_from[k];
  }
  for (std::size_t k = 0; k < steps; ++k) {
    if (!doubt[k]) continue;
    if (doubt_from[k])
      for (std::size_t i = *doubt_from[k]; i < first_sign[k + 1]; ++i) result.doubtful[i] = true;
    else mark_steps_doubtful(result, first_sign, k, k);
    if (!moves[k]) continue;
    std::size_t next = k + 1;
    while (next < steps && !moves[next]) ++next;
    if (next >= steps || run_fits_its_own_units(match, rebuilt, line_units, first_sign, first_unit, k, next)) continue;
    mark_steps_doubtful(result, first_sign, k + 1, next);
  }
  // A sign left out or a unit without a sign most often took its ink from,
  // or gave it to, a neighbour (two signs touching, one of them cut in two):
  // the named steps on both sides of such a run go to the user as well.
  auto skip = [&](std::size_t k) {
    return match.steps[k].code == MatchCode::SkipChar || match.steps[k].code == MatchCode::SkipSign;
  };
  auto named = [&](std::size_t k) { return first_sign[k] < first_sign[k + 1]; };
  for (std::size_t k = 0; k < steps; ++k) {
    if (!skip(k) || (k > 0 && skip(k - 1))) continue;
    std::size_t end = k;
    while (end < steps && skip(end)) ++end;
    for (std::size_t before = k; before-- > 0;)
      if (named(before) && !skip(before)) {
        mark_steps_doubtful(result, first_sign, before, before);
        break;
      }
    for (std::size_t after = end; after < steps; ++after)
      if (named(after) && !skip(after)) {
        mark_steps_doubtful(result, first_sign, after, after);
        break;
      }
  }
}

// One reading of a card's marks against its text, as the stages of
// match_specimen_text carry it on.
struct TextMatch {
  std::vector<InkMark> marks;
  std::vector<std::string> text_lines;
  bool debug = false;
  SpecimenReading reading;
  double h = 0;                 // the reference height
  std::vector<KeptLine> kept;   // the lines that look like lines of large characters
  std::vector<std::vector<std::string>> units;  // the units of each text line
  std::map<std::uint32_t, PlacedText> placed;   // by line of marks
  bool monospaced_page = false;
  std::vector<std::vector<SpecimenSign>> groups;  // the signs of every line
  std::map<std::size_t, PlacedLine> results;      // by group
  // Lines read without a text whose alphabet word was refitted to 26 letters.
  std::set<std::size_t> refitted;
};

// The lines, with small stray lines folded into the large ones; the
// reference height; the lines that look like lines of large characters.
void find_kept_lines(TextMatch& tm, std::optional<double> height_hint) {
  std::vector<InkMark>& marks = tm.marks;
  SpecimenReading& reading = tm.reading;
  double& h = tm.h;
  std::vector<KeptLine>& kept = tm.kept;
  assign_lines_across_bridges(marks);
  fold_small_lines(marks);
  h = reference_height(marks, height_hint);
  reading.char_height = h;
  kept = kept_lines(marks, h);
}

// The costs and the order-keeping placement of the text lines on the kept
// lines; the text lines that found none.
void place_card_text(TextMatch& tm) {
  const std::vector<std::string>& text_lines = tm.text_lines;
  const std::vector<KeptLine>& kept = tm.kept;
  std::vector<std::vector<std::string>>& units = tm.units;
  std::map<std::uint32_t, PlacedText>& placed = tm.placed;
  SpecimenReading& reading = tm.reading;
  const bool debug = tm.debug;
  for (const std::string& line : text_lines) units.push_back(card_line_units(line));
  if (!text_lines.empty() && !kept.empty()) {
    placed = place_text_lines(kept, units, debug);
    std::vector<bool> used(text_lines.size(), false);
    for (const auto& [line, text] : placed) used[text.text] = true;
    for (std::size_t t = 0; t < text_lines.size(); ++t)
      if (!used[t]) reading.lignes_du_texte_non_placees.emplace_back(t, text_lines[t]);
  }
}

// The large lines below the first placed one that received no text.
void list_untranscribed_lines(TextMatch& tm) {
  const std::vector<KeptLine>& kept = tm.kept;
  const std::map<std::uint32_t, PlacedText>& placed = tm.placed;
  SpecimenReading& reading = tm.reading;
  if (!placed.empty()) {
    std::uint32_t top_min = std::numeric_limits<std::uint32_t>::max();
    for (const KeptLine& k : kept)
      if (placed.count(k.line)) top_min = std::min(top_min, k.top);
    for (const KeptLine& k : kept)
      if (!placed.count(k.line) && k.top > top_min && k.tall >= 4)
        reading.lignes_non_transcrites.push_back({k.signs, k.tall, k.x0, k.y0, k.x1, k.y1});
  }
}

// A placed line's signs as the steps of its match rebuild them (merged, cut
// or left whole, each named), with what each step showed of its widths.
struct LineRebuild {
  PlacedLine result;
  std::vector<SpecimenSign> rebuilt;
  // The first sign each step named (one more entry for the end), and the
  // steps whose signs came out at widths unlike their units' (a cut's
  // halves, a sign far off its unit's width).
  std::vector<std::size_t> first_sign, first_unit;
  std::vector<bool> bad_cut;
  // Of a sign cut into letters whose only fault is a part that misfits,
  // the first sign in doubt: the left neighbour of the first part that
  // misfits. The letters are cut off the left one at a time, each cut
  // made on what the last one left: a boundary that strayed takes ink
  // from or gives it to both parts beside it, and moves every later cut
  // (serif capitals T U V W X at 150 dpi, whose W came out half as wide
  // again, leave T and U at their widths).
  std::vector<std::optional<std::size_t>> misfit_from;
  // Each one-sign step's width over its unit's (0: not such a step).
  std::vector<double> width_ratio;
  // What each step paid for the weight of its face alone: an upright
  // stroke narrower than its unit (see below).
  std::vector<double> cost_of_weight;
  // The steps naming a ligature typed as one unit, and whether the line
  // shows one on a single sign and one over several signs.
  std::vector<std::size_t> ligature_steps;
  bool ligature_whole = false, ligature_apart = false;
};

// The steps of the match, one after the other, each naming the signs it
// covers.
LineRebuild rebuild_placed_line(TextMatch& tm, const std::vector<SpecimenSign>& signs,
                                const std::vector<std::string>& line_units, const LineMatch& match) {
  std::vector<InkMark>& marks = tm.marks;
  SpecimenReading& reading = tm.reading;
  const bool monospaced_page = tm.monospaced_page;
  LineRebuild line;
  PlacedLine& result = line.result;
  std::vector<SpecimenSign>& rebuilt = line.rebuilt;
  std::vector<std::size_t>& first_sign = line.first_sign;
  std::vector<std::size_t>& first_unit = line.first_unit;
  std::vector<bool>& bad_cut = line.bad_cut;
  std::vector<std::optional<std::size_t>>& misfit_from = line.misfit_from;
  std::vector<double>& width_ratio = line.width_ratio;
  std::vector<double>& cost_of_weight = line.cost_of_weight;
  std::vector<std::size_t>& ligature_steps = line.ligature_steps;
  bool& ligature_whole = line.ligature_whole;
  bool& ligature_apart = line.ligature_apart;
  bad_cut.assign(match.steps.size(), false);
  misfit_from.assign(match.steps.size(), std::nullopt);
  width_ratio.assign(match.steps.size(), 0.0);
  cost_of_weight.assign(match.steps.size(), 0.0);
  std::size_t a = 0, u = 0;
  for (std::size_t k = 0; k < match.steps.size(); ++k) {
    const MatchStep& s = match.steps[k];
    first_sign.push_back(result.names.size());
    first_unit.push_back(u);
    if ((s.code == MatchCode::One || s.code == MatchCode::Broken) && u < line_units.size() &&
        is_card_ligature(line_units[u])) {
      ligature_steps.push_back(k);
      (s.code == MatchCode::One ? ligature_whole : ligature_apart) = true;
    }
    switch (s.code) {
      case MatchCode::One: {
        // Two signs each named alone, touching, the first far wider than
        // its unit and the second far narrower (or the other way round):
        // the first took in a letter of the second (a run of three f whose
        // bars touch, named ff, beside the i of fi). The two are cut again
        // where the boundary of their units falls when that brings both
        // nearer their widths; the halves go to the user unless they came
        // out as wide as each other's units.
        if (auto recut = recut_pair(marks, signs, a, line_units, u, match, k)) {
          const bool alike = halves_fit_alike(*recut, line_units[u], line_units[u + 1], match);
          rebuilt.push_back(std::move(recut->first));
          result.names.push_back(line_units[u]);
          bad_cut[k] = bad_cut[k + 1] = !alike;
          ++k;
          first_sign.push_back(result.names.size());
          first_unit.push_back(u + 1);
          if (is_card_ligature(line_units[u + 1])) ligature_steps.push_back(k), ligature_whole = true;
          rebuilt.push_back(std::move(recut->second));
          result.names.push_back(line_units[u + 1]);
          reading.coupes += 1;
          a += 2, u += 2;
          break;
        }
        // A sign far wider or narrower than its unit at the line's scale
        // (beyond two and a half times: a stroke of a quote named as the
        // whole quote) is named, but not vouched for.
        const double expected = unit_pixels(match, line_units[u]);
        const double width = std::max(double(signs[a].x1) - double(signs[a].x0), 1.0);
        // An upright stroke's narrowness says nothing against its name,
        // nor does what the matching paid for it.
        const bool stroke = upright_stroke(line_units[u]);
        bad_cut[k] = expected > 0 && (stroke ? !stroke_width_fits(width, double(signs[a].y1) - double(signs[a].y0), expected)
                                             : std::fabs(std::log(width / expected)) > std::log(2.5));
        if (expected > 0) width_ratio[k] = width / expected;
        if (stroke && expected > 0 && width < expected) cost_of_weight[k] = match_width_cost(width / expected);
        rebuilt.push_back(signs[a]);
        result.names.push_back(line_units[u]);
        a += 1, u += 1;
        break;
      }
      case MatchCode::Broken:
        rebuilt.push_back(merged_run(signs, a, s.count));
        result.names.push_back(line_units[u]);
        a += s.count, u += 1;
        break;
      case MatchCode::Fused: {
        const std::size_t count = step_units(s);
        // Letters that the card shows as one of its ligatures (ff, fi, fl,
        // ffi, ffl, ch, ck), typed without brackets: the one sign is that
        // ligature, as printed, not the letters cut apart; the name is the
        // reader's guess and goes to the user to check.
        std::string joined;
        for (std::size_t p = 0; p < count; ++p) joined += line_units[u + p];
        if (is_card_ligature(joined)) {
          rebuilt.push_back(signs[a]);
          result.names.push_back(joined);
          bad_cut[k] = true;
          a += 1, u += count;
          break;
        }
        // The sign is cut at the boundaries of its units' widths, the first
        // unit off the left, then the next off what is left.
        std::vector<SpecimenSign> parts;
        SpecimenSign rest = signs[a];
        bool cut = true;
        for (std::size_t p = 0; p + 1 < count && cut; ++p) {
          double left = cut_width(match, monospaced_page, line_units[u + p]), right = 0;
          for (std::size_t q = p + 1; q < count; ++q) right += cut_width(match, monospaced_page, line_units[u + q]);
          auto halves = split_sign(marks, rest.marks, left / (left + right));
          if (!halves) {
            cut = false;
            break;
          }
          if (bar_cut_strays(rest, halves->first, left / (left + right), line_units[u + p], line_units[u + p + 1]))
            bad_cut[k] = true;
          parts.push_back(std::move(halves->first));
          rest = std::move(halves->second);
        }
        if (cut) {
          parts.push_back(std::move(rest));
          const bool strayed = bad_cut[k];
          std::optional<std::size_t> first_misfit;
          for (std::size_t p = 0; p < count; ++p) {
            // An upright stroke cut off its neighbour (the l of a k and
            // an l whose serifs touch) is judged as one named alone.
            const double part_width = double(parts[p].x1) - parts[p].x0;
            const bool fits =
                !match.monospaced && upright_stroke(line_units[u + p])
                    ? stroke_width_fits(std::max(part_width, 1.0), double(parts[p].y1) - double(parts[p].y0),
                                        unit_pixels(match, line_units[u + p]))
                    : width_fits(part_width, line_units[u + p], match) && cut_vouched(part_width, line_units[u + p], match);
            bad_cut[k] = bad_cut[k] || !fits;
            if (!fits && !first_misfit) first_misfit = p;
            rebuilt.push_back(std::move(parts[p]));
            result.names.push_back(line_units[u + p]);
          }
          if (first_misfit && !strayed) misfit_from[k] = first_sign[k] + std::max<std::size_t>(*first_misfit, 1) - 1;
          reading.coupes += count - 1;
        } else {
          // The sign stays whole and unnamed (the pieces already cut off keep
          // their marks within it); its units count as missing so that the
          // line is flagged for a look.
          SpecimenSign whole = signs[a];
          for (const SpecimenSign& piece : parts)
            for (std::uint64_t m : piece.marks)
              if (std::find(whole.marks.begin(), whole.marks.end(), m) == whole.marks.end()) whole.marks.push_back(m);
          rebuilt.push_back(std::move(whole));
          result.names.push_back(std::nullopt);
          for (std::size_t p = 0; p < count; ++p) result.alignment.missing.push_back(line_units[u + p]);
        }
        a += 1, u += count;
        break;
      }
      case MatchCode::Shared: {
        // The run is cut where the boundary of its two units falls by
        // their widths, at the least ink nearby; the halves go to the user
        // unless two signs held the two units and their halves came out
        // as wide as each other's units, within a fifth, and within twice
        // or half of their own: the least ink lay where the widths put the
        // boundary. A cut drawn off it by a gap or a thin stroke elsewhere
        // gives one half what the other lacks (an fl cut inside its l,
        // 1.6 and 0.6 times its units).
        const SpecimenSign run = merged_run(signs, a, s.count);
        const double share = shared_boundary(cut_width(match, monospaced_page, line_units[u]),
                                             cut_width(match, monospaced_page, line_units[u + 1]), 0);
        const double width = double(run.x1) - double(run.x0);
        auto halves = split_sign_at(marks, run.marks, double(run.x0) + share * width, 0.15 * width);
        bad_cut[k] = !halves || s.count != 2 || !halves_fit_alike(*halves, line_units[u], line_units[u + 1], match);
        if (halves) {
          rebuilt.push_back(std::move(halves->first));
          rebuilt.push_back(std::move(halves->second));
          result.names.push_back(line_units[u]);
          result.names.push_back(line_units[u + 1]);
          reading.coupes += 1;
        } else {
          rebuilt.push_back(run);
          result.names.push_back(std::nullopt);
          result.alignment.missing.push_back(line_units[u]);
          result.alignment.missing.push_back(line_units[u + 1]);
        }
        a += s.count, u += 2;
        break;
      }
      case MatchCode::SkipSign:
        rebuilt.push_back(signs[a]);
        result.names.push_back(std::nullopt);
        a += 1;
        break;
      case MatchCode::SkipChar:
        result.alignment.missing.push_back(line_units[u]);
        u += 1;
        break;
    }
  }
  first_sign.push_back(result.names.size());
  return line;
}

// The steps judged beside their neighbours: ink that went from one sign to
// the next, and ligatures told apart by their widths alone.
void judge_neighbouring_steps(LineRebuild& line, const std::vector<std::string>& line_units, const LineMatch& match) {
  const PlacedLine& result = line.result;
  const std::vector<SpecimenSign>& rebuilt = line.rebuilt;
  const std::vector<std::size_t>& first_sign = line.first_sign;
  const std::vector<std::size_t>& first_unit = line.first_unit;
  std::vector<bool>& bad_cut = line.bad_cut;
  std::vector<std::optional<std::size_t>>& misfit_from = line.misfit_from;
  const std::vector<double>& width_ratio = line.width_ratio;
  const std::vector<std::size_t>& ligature_steps = line.ligature_steps;
  const bool ligature_whole = line.ligature_whole, ligature_apart = line.ligature_apart;
  // Whether the signs step k named all come out within a quarter of their
  // units' widths.
  auto steps_fit_their_units = [&](std::size_t k) {
    if (first_sign[k] == first_sign[k + 1]) return false;
    for (std::size_t i = first_sign[k]; i < first_sign[k + 1]; ++i) {
      const std::size_t unit = first_unit[k] + (i - first_sign[k]);
      const double expected = unit < line_units.size() ? unit_pixels(match, line_units[unit]) : 0;
      const double width = std::max(double(rebuilt[i].x1) - double(rebuilt[i].x0), 1.0);
      if (!result.names[i] || !(expected > 0) || std::fabs(std::log(width / expected)) >= std::log(1.25)) return false;
    }
    return true;
  };
  // A sign far wider than its unit beside one far narrower than its own
  // (beyond 1.8 times each way): ink went from one to the other (a quote
  // taking in the first stroke of the double quote after it); both names
  // go to the user.
  for (std::size_t k = 0; k + 1 < match.steps.size(); ++k) {
    const double a = width_ratio[k], b = width_ratio[k + 1];
    if (a > 0 && b > 0 && ((a > 1.8 && b < 1 / 1.8) || (a < 1 / 1.8 && b > 1.8))) bad_cut[k] = bad_cut[k + 1] = true;
    // Marks joined into one sign beside a sign cut in two: where the one
    // ends and the other begins is the reader's guess, vouched for only
    // when every sign of both comes out within a quarter of its unit's
    // width.
    const MatchCode here = match.steps[k].code, next = match.steps[k + 1].code;
    if (((here == MatchCode::Fused && next == MatchCode::Broken) || (here == MatchCode::Broken && next == MatchCode::Fused)) &&
        !(steps_fit_their_units(k) && steps_fit_their_units(k + 1))) {
      bad_cut[k] = bad_cut[k + 1] = true;
      misfit_from[k] = misfit_from[k + 1] = std::nullopt;
    }
  }
  // A face that prints some of its ligatures as letters side by side (an
  // f beside a dotted i) and others as one sign: which sign holds which
  // ligature is told by the widths alone, and a ligature named on a
  // single f while the letter it lacks went to the next one costs about
  // what the right reading does. Its sign then comes out narrower than
  // its letters set apart (under 0.8 of them), or one that took in a
  // neighbour's letter over twice as wide; a ligature drawn whole, its f
  // reaching over its neighbour, comes out 1.2 to 1.7 times as wide. Where
  // one of them is so far off, all of them go to the user.
  const bool ligature_off_width = std::any_of(ligature_steps.begin(), ligature_steps.end(), [&](std::size_t k) {
    return match.steps[k].code == MatchCode::One && width_ratio[k] > 0 && (width_ratio[k] < 0.8 || width_ratio[k] > 2.0);
  });
  if (ligature_whole && ligature_apart && ligature_off_width)
    for (std::size_t k : ligature_steps) bad_cut[k] = true;
}

// A line that received a text: its signs named from the steps of the
// matcher, or the line given up when the match is too poor.
void name_placed_line(TextMatch& tm, std::vector<SpecimenSign> signs, const PlacedText& placed_text) {
  const std::vector<InkMark>& marks = tm.marks;
  const std::vector<std::string>& text_lines = tm.text_lines;
  const std::vector<std::vector<std::string>>& units = tm.units;
  const bool debug = tm.debug;
  const double h = tm.h;
  SpecimenReading& reading = tm.reading;
  std::vector<std::vector<SpecimenSign>>& groups = tm.groups;
  std::map<std::size_t, PlacedLine>& results = tm.results;
  // A line's marks change only as its own signs are named below (the
  // parts of a cut mark keep its line), so the match that placed its text
  // is the match of its signs here.
  const std::size_t t = placed_text.text;
  const std::vector<std::string>& line_units = units[t];
  const LineMatch& match = placed_text.match;
  if (debug) trace_line_match(t, signs, measure_sign_line(signs, marks), match);
  std::size_t extra = 0, named = 0;
  for (const MatchStep& s : match.steps) {
    extra += s.code == MatchCode::SkipSign;
    named += s.code == MatchCode::SkipSign || s.code == MatchCode::SkipChar ? 0 : step_units(s);
  }
  if (match.cost > 0.4 && extra > named) {
    std::uint64_t tall = 0;
    for (const SpecimenSign& s : signs) tall += double(s.y1) - double(s.y0) >= 0.6 * h;
    reading.lignes_non_transcrites.push_back(untranscribed(signs, tall));
    reading.lignes_du_texte_non_placees.emplace_back(t, text_lines[t]);
    groups.push_back(std::move(signs));
    return;
  }
  LineRebuild line = rebuild_placed_line(tm, signs, line_units, match);
  judge_neighbouring_steps(line, line_units, match);
  PlacedLine& result = line.result;
  mark_doubtful_names(result, match, line.bad_cut, line.misfit_from, line.cost_of_weight, line.first_sign, line.rebuilt,
                      line_units, line.first_unit);
  mark_neighbours_of_narrow_cuts(result, match, line.rebuilt, line_units, line.first_sign, line.first_unit);
  for (const auto& n : result.names) result.alignment.unnamed += !n;
  result.alignment.text_line = t;
  result.alignment.text = text_lines[t];
  result.alignment.cost = match.cost;
  result.alignment.flagged = match.cost > 0.25 || !result.alignment.missing.empty();
  results[groups.size()] = std::move(result);
  groups.push_back(std::move(line.rebuilt));
}

// The signs of every line, named from the steps of the matcher where the
// line received a text. The page is set in a monospaced face when two or
// more of its placed lines, and at least half of them, stand on one pitch.
void name_line_signs(TextMatch& tm) {
  std::vector<InkMark>& marks = tm.marks;
  const std::vector<std::string>& text_lines = tm.text_lines;
  const std::vector<KeptLine>& kept = tm.kept;
  const std::map<std::uint32_t, PlacedText>& placed = tm.placed;
  SpecimenReading& reading = tm.reading;
  bool& monospaced_page = tm.monospaced_page;
  std::vector<std::vector<SpecimenSign>>& groups = tm.groups;
  std::set<std::size_t>& refitted = tm.refitted;
  std::size_t on_pitch = 0;
  for (const KeptLine& k : kept)
    if (placed.count(k.line)) on_pitch += monospaced_line(k.measures.h_extents);
  monospaced_page = on_pitch >= 2 && 2 * on_pitch >= placed.size();
  const std::size_t line_total = line_count_of(marks);
  for (std::uint32_t l = 0; l < line_total; ++l) {
    std::vector<SpecimenSign> signs = group_line_signs(marks, marks_of_line(marks, l));
    const auto carried = placed.find(l);
    if (carried == placed.end()) {
      if (text_lines.empty())
        if (repair_alphabet_word(marks, signs, reading.coupes)) refitted.insert(groups.size());
      groups.push_back(std::move(signs));
      continue;
    }
    name_placed_line(tm, std::move(signs), carried->second);
  }
}

// The reading's lines, top to bottom: the placed ones (with a text), else
// the long lines of large signs, named as the fixed lines of a card.
void assemble_lines(TextMatch& tm) {
  SpecimenReading& reading = tm.reading;
  std::vector<std::vector<SpecimenSign>>& groups = tm.groups;
  std::map<std::size_t, PlacedLine>& results = tm.results;
  const std::set<std::size_t>& refitted = tm.refitted;
  const double h = tm.h;
  std::vector<std::size_t> chosen;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (reading.has_text ? results.count(g) > 0
                         : groups[g].size() >= 15 && median_sign_height(groups[g]) >= 0.45 * h)
      chosen.push_back(g);
  }
  auto top_of = [&](std::size_t g) {
    std::uint32_t top = groups[g].empty() ? 0 : groups[g][0].y0;
    for (const SpecimenSign& s : groups[g]) top = std::min(top, s.y0);
    return top;
  };
  std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) { return top_of(a) < top_of(b); });
  AlphabetFlags flags;
  for (std::size_t g : chosen) {
    SpecimenLine line;
    line.signs = std::move(groups[g]);
    const auto r = results.find(g);
    if (r != results.end()) {
      for (std::size_t i = 0; i < r->second.names.size(); ++i)
        if (r->second.names[i]) {
          line.named.push_back(sign_name_for_text(*r->second.names[i], i));
          line.named.back().doubtful = r->second.doubtful[i];
        }
      line.alignment = std::move(r->second.alignment);
      line.kind = SpecimenLineKind::Transcribed;
    } else {
      name_fixed_line(line, flags);
      // The letters of an alphabet word that did not hold 26 signs were
      // placed by a fit of their widths, which can put a letter on its
      // neighbour's sign: each goes to the user to check.
      if (refitted.count(g) && (line.kind == SpecimenLineKind::Capitals || line.kind == SpecimenLineKind::Lowercase))
        for (SignName& n : line.named)
          if (n.sign < 26) n.doubtful = true;
    }
    reading.lines.push_back(std::move(line));
  }
}

}  // namespace

bool specimen_debug_enabled() {
  const char* v = std::getenv("FICHE_DEBUG");
  return v && unicode::is_valid_utf8(v);
}

SpecimenReading match_specimen_text(std::vector<InkMark> marks, std::string_view text,
                                    std::optional<double> height_hint) {
  TextMatch tm;
  tm.marks = std::move(marks);
  tm.debug = specimen_debug_enabled();
  tm.text_lines = card_text_lines(text);
  tm.reading.has_text = !tm.text_lines.empty();
  find_kept_lines(tm, height_hint);
  place_card_text(tm);
  list_untranscribed_lines(tm);
  name_line_signs(tm);
  assemble_lines(tm);
  tm.reading.marks = std::move(tm.marks);
  return std::move(tm.reading);
}

}  // namespace quillora
