#include "core/cardreader/vectorise_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <set>
#include <span>
#include <string>

#include "core/cardreader/card_text.h"
#include "core/cardreader/line_measures.h"
#include "core/cardreader/text_placement.h"
#include "core/model/outline.h"
#include "core/outline/overlap.h"
#include "core/scan/mark_split.h"
#include "core/scan/mask_topology.h"
#include "core/scan/small_marks.h"
#include "core/scan/vectorise.h"
#include "core/unicode/unicode.h"
#include "platform/thread_pool.h"

namespace quillora {

namespace {

double round_away(double v) { return std::round(v); }

// Calls f with the index of each of the eight neighbours of pixel p of a
// w × h box that lie within it.
template <class F>
void for_each_neighbour(std::size_t p, std::uint32_t w, std::uint32_t h, F f) {
  const std::int64_t x = std::int64_t(p % w), y = std::int64_t(p / w);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const std::int64_t u = x + dx, v = y + dy;
      if ((dx || dy) && u >= 0 && v >= 0 && u < std::int64_t(w) && v < std::int64_t(h))
        f(std::size_t(v) * w + std::size_t(u));
    }
}

// The pieces and holes of a traced outline: its contours that turn the way
// its largest one turns, and those that turn the other way.
std::pair<std::size_t, std::size_t> traced_pieces_and_holes(std::span<const Contour> contours) {
  double outer = 0;
  for (const Contour& c : contours)
    if (const double a = contour_area(c); std::fabs(a) > std::fabs(outer)) outer = a;
  const auto holes = std::size_t(std::count_if(contours.begin(), contours.end(),
                                               [&](const Contour& c) { return contour_area(c) * outer < 0; }));
  return {contours.size() - holes, holes};
}

// Whether the ink threshold decided the shape of the sign: grey a little
// lighter than the threshold joins its pieces or closes a bowl (a hairline
// thinner than a pixel, broken where the threshold cut it), or its ink read a
// little darker opens a counter the threshold filled. The tracing follows the
// threshold, so such a glyph may have lost a stroke or a counter it has on
// the paper. `traced` is the sign's outline as the tracing drew it;
// `ligature` says the sign holds several letters, `hairline` that the page
// was read at the lighter threshold.
bool threshold_decides_shape(const GreyScan& scan, const SpecimenLine& line, std::size_t index,
                             std::span<const InkMark> marks, bool pieces_vary, bool ligature, bool hairline,
                             std::span<const Contour> traced) {
  const SpecimenSign& sign = line.signs[index];
  const std::uint32_t margin = 2;
  const std::uint32_t x0 = sign.x0 >= margin ? sign.x0 - margin : 0, y0 = sign.y0 >= margin ? sign.y0 - margin : 0;
  const std::uint32_t x1 = std::min<std::uint64_t>(std::uint64_t(sign.x1) + margin, scan.width);
  const std::uint32_t y1 = std::min<std::uint64_t>(std::uint64_t(sign.y1) + margin, scan.height);
  if (x1 <= x0 + 2 || y1 <= y0 + 2) return false;
  const std::uint32_t w = x1 - x0, h = y1 - y0;
  // 1: the sign's ink, 2: the ink of other signs.
  std::vector<std::uint8_t> owner(std::size_t(w) * h, 0);
  auto paint = [&](const InkMark& m, std::uint8_t value) {
    for (std::uint32_t y = std::max(m.y0, y0); y < std::min(m.y1, y1); ++y)
      for (std::uint32_t x = std::max(m.x0, x0); x < std::min(m.x1, x1); ++x) {
        const std::size_t i = std::size_t(y - m.y0) * m.width() + (x - m.x0);
        if (i < m.mask.size() && m.mask[i] == 1 && owner[std::size_t(y - y0) * w + (x - x0)] != 1)
          owner[std::size_t(y - y0) * w + (x - x0)] = value;
      }
  };
  for (std::size_t j = 0; j < line.signs.size(); ++j)
    if (j != index)
      for (std::uint64_t mi : line.signs[j].marks)
        if (mi < marks.size()) paint(marks[mi], 2);
  for (std::uint64_t mi : sign.marks)
    if (mi < marks.size()) paint(marks[mi], 1);
  // The lightness of every pixel of the box (0 ink-black, whatever the ink's colour).
  std::vector<int> light(owner.size());
  for (std::size_t i = 0; i < owner.size(); ++i) {
    const std::uint8_t v = scan.pixels[std::size_t(y0 + i / w) * scan.width + x0 + i % w];
    light[i] = scan.light_ink ? 255 - int(v) : int(v);
  }
  std::vector<int> ink_levels, paper_levels;
  int threshold = 0;
  for (std::size_t i = 0; i < owner.size(); ++i)
    if (owner[i] == 1) {
      ink_levels.push_back(light[i]);
      threshold = std::max(threshold, light[i] + 1);
    } else if (owner[i] == 0) {
      paper_levels.push_back(light[i]);
    }
  if (ink_levels.empty() || paper_levels.size() < 8) return false;
  std::nth_element(paper_levels.begin(), paper_levels.begin() + std::ptrdiff_t(paper_levels.size() * 9 / 10), paper_levels.end());
  const int paper = paper_levels[paper_levels.size() * 9 / 10];
  std::nth_element(ink_levels.begin(), ink_levels.begin() + std::ptrdiff_t(ink_levels.size() / 2), ink_levels.end());
  const int ink = ink_levels[ink_levels.size() / 2];
  if (paper - ink < 40 || paper <= threshold) return false;
  const int lighter = threshold + (paper - threshold) * 2 / 5, darker = threshold - (threshold - ink) * 2 / 5;
  // A speck of the sign's ink (four pixels or fewer) as dark as its strokes
  // is dust on the scan, which the tracing drops and grey does not change;
  // a speck barely darker than the threshold is a piece of a hairline the
  // threshold cut off, and stays. Dust counts as neither ink nor paper.
  {
    std::vector<std::uint8_t> seen(owner.size(), 0);
    std::vector<std::size_t> piece, todo;
    for (std::size_t start = 0; start < owner.size(); ++start) {
      if (owner[start] != 1 || seen[start]) continue;
      piece.assign(1, start);
      todo.assign(1, start);
      seen[start] = 1;
      while (!todo.empty()) {
        const std::size_t p = todo.back();
        todo.pop_back();
        for_each_neighbour(p, w, h, [&](std::size_t q) {
          if (owner[q] == 1 && !seen[q]) seen[q] = 1, todo.push_back(q), piece.push_back(q);
        });
      }
      if (piece.size() > 4) continue;
      const bool dust = std::any_of(piece.begin(), piece.end(), [&](std::size_t q) { return light[q] <= ink; });
      if (dust)
        for (std::size_t q : piece) owner[q] = 3;
    }
  }
  std::vector<std::uint8_t> own(owner.size()), thinned(owner.size());
  for (std::size_t i = 0; i < owner.size(); ++i) {
    own[i] = owner[i] == 1;
    thinned[i] = own[i] && light[i] < darker;
  }
  // The sign's ink and the grey next to it, lighter than the threshold but
  // darker than `level`, reached from its ink.
  auto with_grey_to = [&](int level) {
    std::vector<std::uint8_t> grown = own;
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < owner.size(); ++i)
      if (own[i]) stack.push_back(i);
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      for_each_neighbour(p, w, h, [&](std::size_t q) {
        if (!grown[q] && owner[q] == 0 && light[q] < level) grown[q] = 1, stack.push_back(q);
      });
    }
    return grown;
  };
  // Paper of a pixel or two closed by the ink is the antialiased inside of
  // an acute join (M, W, 4, an italic n's shoulder, the arms of a ¥ meeting
  // its bar), which grey or a darker threshold may close or open; no counter
  // of the face is that small on a line 60 pixels tall or more. On a smaller
  // line it may be a ring's counter too.
  std::uint32_t tallest = 0;
  for (const SpecimenSign& s : line.signs) tallest = std::max(tallest, s.y1 - s.y0);
  const bool large = tallest >= 60;
  // Paper of a counter's size: a square a twelfth of the line's tallest sign
  // on a side. Where the pieces of the sign vary from face to face (the slash
  // of a per cent sign apart from its rings or joined to them), paper of any
  // size closed between them tells whether they join.
  const std::size_t counter =
      pieces_vary ? 1 : std::max<std::size_t>(3, std::size_t(tallest / 12) * (tallest / 12));
  const MaskTopology as_cut = mask_topology(own, w, h, false, counter);
  // The tracing drops most such specks of paper and keeps a few. On a
  // smaller line one it kept gives the glyph a counter that hangs on the
  // threshold; one it dropped leaves the glyph as the face draws nearly
  // every join, and decides nothing. The counts below leave them out,
  // except on a small line of a page read at the lighter threshold: its
  // strokes are grey all through, and any such speck lists the glyph.
  const bool pinholes_count = hairline && !large;
  const auto without_pinholes = [&](const MaskTopology& t) { return t.holes - (pinholes_count ? 0 : t.tiny_holes); };
  const std::size_t holes = without_pinholes(as_cut);
  const auto [traced_pieces, traced_holes] = traced_pieces_and_holes(traced);
  if (as_cut.tiny_holes > 0 && !large && (hairline || traced_holes > holes)) return true;
  // A speck of dust that the tracing kept all the same is a piece of the
  // glyph that the paper does not hold.
  if (traced_pieces > as_cut.pieces) return true;
  // The tracing lets paper through where two ink pixels touch at a corner:
  // a counter pinched there comes out open, one the ink still closes.
  const MaskTopology through_corners = mask_topology(own, w, h, true);
  if (without_pinholes(through_corners) < holes) return true;
  // Ink read a little darker opens a counter of a few pixels or more; the
  // pixel or two it opens inside a join as thick as the strokes is the
  // thinned ink's own look, on a bold face as on a light one.
  const MaskTopology darker_cut = mask_topology(thinned, w, h);
  if (without_pinholes(darker_cut) > holes) return true;
  // Only grey barely lighter than the threshold is a stroke of the face: a
  // hairline thinner than a pixel, broken or opened where the threshold cut
  // it. Lighter grey between strokes set close (an i's dot over its stem,
  // the two strokes of a «, the serifs of a bold n's feet, the arc of a ß
  // over its stem, an ff's hook by the next f) is the blur of the scan
  // filling paper the face leaves open. On a page read at the lighter
  // threshold every stroke is of such grey, and grey well darker than the
  // paper joins or closes them all.
  const int barely = hairline ? lighter : threshold + (paper - threshold) / 10;
  const std::vector<std::uint8_t> grown = with_grey_to(barely);
  // The letters of a ligature join or stand apart as the face draws them:
  // grey well darker than the paper that joins them leaves the join to the
  // threshold.
  if (ligature && mask_topology(barely == lighter ? grown : with_grey_to(lighter), w, h).pieces < as_cut.pieces)
    return true;
  const MaskTopology with_grey = mask_topology(grown, w, h, false, counter);
  if (with_grey.pieces < as_cut.pieces) return true;
  // Grey that fills a counter the threshold left open decides it; grey that
  // closes paper only decides a counter when the paper it closes is of a
  // counter's size: the crotch of an acute join (M, W, N, 4, an n's
  // shoulder) fills with grey on a soft or low-resolution scan and closes a
  // speck of paper that no counter of the face is.
  if (without_pinholes(with_grey) < holes) return true;
  return with_grey.sized_holes > as_cut.sized_holes;
}

// The sign's piece of the scan, a margin of an eighth of its height (4
// pixels at least) round it, dark ink on light paper, as a picture set under
// the glyph in font units: `k` units a pixel, the sign's left edge at `lsb`,
// the baseline at `base`.
std::optional<ScanImage> scan_piece(const GreyScan& scan, const SpecimenSign& sign, double k, double lsb, double base) {
  const std::uint32_t sh = sign.y1 - sign.y0;
  const std::uint32_t margin = sh / 8 < 5 ? 4 : sh / 8;
  const std::uint32_t cx0 = sign.x0 >= margin ? sign.x0 - margin : 0;
  const std::uint32_t cy0 = sign.y0 >= margin ? sign.y0 - margin : 0;
  const std::uint32_t cx1 = std::min<std::uint64_t>(std::uint64_t(sign.x1) + margin, scan.width);
  const std::uint32_t cy1 = std::min<std::uint64_t>(std::uint64_t(sign.y1) + margin, scan.height);
  if (cx1 <= cx0 || cy1 <= cy0) return std::nullopt;
  GreyImage piece{cx1 - cx0, cy1 - cy0, {}};
  piece.pixels.resize(std::size_t(piece.width) * piece.height);
  std::uint8_t* out = piece.pixels.data();
  for (std::uint32_t y = cy0; y < cy1; ++y, out += piece.width) {
    const std::uint8_t* row = scan.pixels.data() + std::size_t(y) * scan.width + cx0;
    if (scan.light_ink)
      std::transform(row, row + piece.width, out, [](std::uint8_t v) { return std::uint8_t(255 - v); });
    else
      std::copy(row, row + piece.width, out);
  }
  auto png = encode_grey_png(piece, PngPacking::Quick);
  if (!png.ok()) return std::nullopt;
  ScanImage image;
  image.w = piece.width;
  image.h = piece.height;
  image.png = std::move(png.value());
  image.scale = k;
  image.x = lsb - k * (double(sign.x0) - double(cx0));
  image.y = k * (base - double(cy0));
  return image;
}

// The share of a sign's ink that is pale: pixels the threshold took as ink
// that stand nearer the paper round the sign than its darkest ink (its
// darkest tenth). A crisp scan prints its strokes dark to their edges; a
// blurred one, or hairlines thinner than a pixel, give much of the ink in
// grey.
double pale_ink_share(const GreyScan& scan, const SpecimenSign& sign, std::span<const InkMark> marks) {
  auto lightness = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t v = scan.pixels[std::size_t(y) * scan.width + x];
    return scan.light_ink ? 255 - int(v) : int(v);
  };
  std::vector<int> ink;
  for (std::uint64_t mi : sign.marks) {
    if (mi >= marks.size()) continue;
    const InkMark& m = marks[mi];
    for (std::uint32_t y = m.y0; y < std::min(m.y1, scan.height); ++y)
      for (std::uint32_t x = m.x0; x < std::min(m.x1, scan.width); ++x)
        if (m.mask[std::size_t(y - m.y0) * m.width() + (x - m.x0)] == 1) ink.push_back(lightness(x, y));
  }
  if (ink.empty()) return 0;
  const std::uint32_t margin = 3;
  const std::uint32_t x0 = sign.x0 >= margin ? sign.x0 - margin : 0, y0 = sign.y0 >= margin ? sign.y0 - margin : 0;
  const std::uint32_t x1 = std::min<std::uint64_t>(std::uint64_t(sign.x1) + margin, scan.width);
  const std::uint32_t y1 = std::min<std::uint64_t>(std::uint64_t(sign.y1) + margin, scan.height);
  std::vector<int> box;
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x) box.push_back(lightness(x, y));
  if (box.empty()) return 0;
  const auto paper_at = box.begin() + std::ptrdiff_t(box.size() * 9 / 10);
  std::nth_element(box.begin(), paper_at, box.end());
  const auto dark_at = ink.begin() + std::ptrdiff_t(ink.size() / 10);
  std::nth_element(ink.begin(), dark_at, ink.end());
  const int middle = (*dark_at + *paper_at) / 2;
  const auto pale = std::count_if(ink.begin(), ink.end(), [&](int v) { return v >= middle; });
  return double(pale) / double(ink.size());
}

// The box of a sign without the specks of its ink (pieces of four pixels
// or fewer, which the tracing drops), in scan pixels: x0, y0, x1, y1. Each
// side of the sign's box comes in by as much as the specks alone pushed
// its ink out; the sign's own box where every piece is a speck.
std::array<double, 4> ink_box_without_specks(const SpecimenSign& sign, std::span<const InkMark> marks) {
  const std::array<double, 4> whole{double(sign.x0), double(sign.y0), double(sign.x1), double(sign.y1)};
  if (sign.x1 <= sign.x0 || sign.y1 <= sign.y0) return whole;
  const std::uint32_t w = sign.x1 - sign.x0, h = sign.y1 - sign.y0;
  std::vector<std::uint8_t> ink(std::size_t(w) * h, 0);
  for (std::uint64_t mi : sign.marks) {
    if (mi >= marks.size()) continue;
    const InkMark& m = marks[mi];
    for (std::uint32_t y = std::max(m.y0, sign.y0); y < std::min(m.y1, sign.y1); ++y)
      for (std::uint32_t x = std::max(m.x0, sign.x0); x < std::min(m.x1, sign.x1); ++x)
        if (m.mask[std::size_t(y - m.y0) * m.width() + (x - m.x0)] == 1) ink[std::size_t(y - sign.y0) * w + (x - sign.x0)] = 1;
  }
  std::array<double, 4> box{double(sign.x1), double(sign.y1), double(sign.x0), double(sign.y0)}, all = box;
  bool any = false;
  std::vector<std::size_t> stack, piece;
  for (std::size_t start = 0; start < ink.size(); ++start) {
    if (ink[start] != 1) continue;
    ink[start] = 2;
    stack.assign(1, start);
    piece.clear();
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      piece.push_back(p);
      for_each_neighbour(p, w, h, [&](std::size_t q) {
        if (ink[q] == 1) ink[q] = 2, stack.push_back(q);
      });
    }
    const bool speck = piece.size() <= 4;
    any = any || !speck;
    for (std::size_t p : piece) {
      const double x = double(sign.x0 + p % w), y = double(sign.y0 + p / w);
      for (std::array<double, 4>* b : {&all, speck ? nullptr : &box})
        if (b) *b = {std::min((*b)[0], x), std::min((*b)[1], y), std::max((*b)[2], x + 1), std::max((*b)[3], y + 1)};
    }
  }
  if (!any) return whole;
  return {whole[0] + (box[0] - all[0]), whole[1] + (box[1] - all[1]), whole[2] - (all[2] - box[2]),
          whole[3] - (all[3] - box[3])};
}

// Letters whose ink never reaches below the baseline further than the
// overshoot of a round bottom: the capitals but J and Q, the lower case
// without a descender (an italic f has one).
bool never_descends(const std::string& name) {
  static const std::string letters = "abcdehiklmnorstuvwxzABCDEFGHIKLMNOPRSTUVWXYZ";
  return name.size() == 1 && letters.find(name[0]) != std::string::npos;
}

// Glyphs whose foot stands flat on the baseline in a Latin font: no round
// overshoot below it (a, c, e, o, s dip a little under), no descender, no
// figure that falls in old-style digits.
bool flat_on_baseline(const std::string& name) {
  static const std::string letters = "fhiklmnrxzEFHIKLMNPRTXZ";
  if (name.size() == 1 && letters.find(name[0]) != std::string::npos) return true;
  return name == "one" || name == "two";
}

// The row under a flat-footed sign's foot: the bottom of its box, unless its
// lowest rows hold much less ink than the rows of the foot above them (a
// speck of dust stuck under the foot), which are then left out.
double flat_foot_row(const SpecimenSign& sign, std::span<const InkMark> marks) {
  const std::uint32_t h = sign.y1 - sign.y0;
  if (h < 8) return double(sign.y1);
  std::vector<std::uint32_t> count(h, 0);
  for (std::uint64_t mi : sign.marks) {
    if (mi >= marks.size()) continue;
    const InkMark& m = marks[mi];
    for (std::uint32_t y = 0; y < m.height(); ++y) {
      if (m.y0 + y < sign.y0 || m.y0 + y >= sign.y1) continue;
      for (std::uint32_t x = 0; x < m.width(); ++x) count[m.y0 + y - sign.y0] += m.mask[std::size_t(y) * m.width() + x] == 1;
    }
  }
  // The foot's ink: the median row of the lowest quarter of the sign.
  std::vector<std::uint32_t> low(count.end() - std::ptrdiff_t(h / 4), count.end());
  std::nth_element(low.begin(), low.begin() + std::ptrdiff_t(low.size() / 2), low.end());
  const std::uint32_t foot = low[low.size() / 2];
  std::uint32_t bottom = h;
  // At most a tenth of the sign's height is left out.
  while (bottom > h - h / 10 && 2 * count[bottom - 1] < foot) --bottom;
  return double(sign.y0 + bottom);
}

// The edge under a flat foot to a fraction of a pixel, from the scan's grey:
// the threshold puts every foot on a whole row, and a line's feet then share
// a row or step once along it, which tells its slope no better than a pixel
// over its length. Down each column of the foot (ink on its last two rows),
// the ink from the row above its last row to two rows under it, each pixel
// counted by its darkness between the paper under the foot and the foot's
// own ink, is the depth of the ink there; the edge is the mean over the
// columns. The row as it is where the scan does not tell (no scan, a foot
// too thin, no contrast).
double foot_edge(const SpecimenSign& sign, std::span<const InkMark> marks, const GreyScan* scan, double row) {
  const auto last = std::int64_t(row) - 1;
  if (!scan || last < 1 || std::uint64_t(last) + 3 > scan->height || sign.x1 > scan->width) return row;
  std::vector<std::uint8_t> solid(sign.x1 - sign.x0, 0);
  for (std::uint64_t mi : sign.marks) {
    if (mi >= marks.size()) continue;
    const InkMark& m = marks[mi];
    if (std::int64_t(m.y0) > last - 1 || std::int64_t(m.y1) <= last) continue;
    for (std::uint32_t x = 0; x < m.width(); ++x) {
      const std::size_t above = std::size_t(last - 1 - m.y0) * m.width() + x, at = std::size_t(last - m.y0) * m.width() + x;
      if (m.x0 + x >= sign.x0 && m.x0 + x < sign.x1 && m.mask[above] && m.mask[at]) solid[m.x0 + x - sign.x0] = 1;
    }
  }
  auto grey = [&](std::int64_t y, std::uint32_t x) {
    const std::uint8_t v = scan->pixels[std::size_t(y) * scan->width + x];
    return double(scan->light_ink ? 255 - v : v);
  };
  std::vector<double> ink, paper;
  for (std::uint32_t x = sign.x0; x < sign.x1; ++x)
    if (solid[x - sign.x0]) ink.push_back(grey(last - 1, x)), paper.push_back(grey(last + 2, x));
  if (ink.size() < 2) return row;
  const double dark = upper_median(ink), light = upper_median(paper);
  if (light - dark < 64) return row;
  double sum = 0;
  for (std::uint32_t x = sign.x0; x < sign.x1; ++x) {
    if (!solid[x - sign.x0]) continue;
    for (std::int64_t y = last - 1; y <= last + 1; ++y) sum += std::clamp((light - grey(y, x)) / (light - dark), 0.0, 1.0);
  }
  const double edge = double(last - 1) + sum / double(ink.size());
  // The grey only moves the edge within the pixel about it.
  return std::clamp(edge, row - 1, row + 1);
}

// Whether the line's signs are the capitals of a script whose swashes reach
// over their neighbours.
bool joined_line(const SpecimenLine& line) {
  std::vector<std::pair<double, double>> extents;
  for (const SpecimenSign& s : line.signs) extents.emplace_back(double(s.x0), double(s.x1));
  return joined_script_line(extents);
}

// The feet of a line's flat-footed signs: (centre x, bottom y). A joined
// script has none: each of its letters ends in a swash that dips under the
// baseline as a round bowl does, a little further (about 2 % of the line's
// height); the feet of its letters, raised by that much, stand on it. The
// fit through them leaves out a descender (the J's loop).
std::vector<Point> baseline_feet(const SpecimenLine& line, std::span<const InkMark> marks, const GreyScan* scan) {
  std::vector<Point> points;
  if (joined_line(line)) {
    std::vector<double> heights;
    for (const SpecimenSign& s : line.signs) heights.push_back(double(s.y1) - double(s.y0));
    const double lift = 0.02 * upper_median(heights);
    for (const SignName& n : line.named)
      if (n.single && unicode::is_alphabetic(n.ch) && n.sign < line.signs.size()) {
        const SpecimenSign& s = line.signs[n.sign];
        points.push_back({(double(s.x0) + double(s.x1)) / 2, double(s.y1) - lift});
      }
    return points;
  }
  for (const SignName& n : line.named)
    if (flat_on_baseline(n.glyph) && n.sign < line.signs.size()) {
      const SpecimenSign& s = line.signs[n.sign];
      points.push_back({(double(s.x0) + double(s.x1)) / 2, foot_edge(s, marks, scan, flat_foot_row(s, marks))});
    }
  return points;
}

// The offset of the line y = a + slope·x through the points: the median of
// their offsets, so that a foot or two off the line moves nothing.
double offset_at_slope(const std::vector<Point>& points, double slope) {
  std::vector<double> offsets;
  for (const Point& p : points) offsets.push_back(p.y - slope * p.x);
  std::sort(offsets.begin(), offsets.end());
  const std::size_t n = offsets.size();
  return n % 2 ? offsets[n / 2] : (offsets[n / 2 - 1] + offsets[n / 2]) / 2;
}

// Whether the points spread over at least `share` of the line's width: a
// slope taken from feet bunched at one end of a line would tilt the rest.
bool spans_line(const std::vector<Point>& points, const SpecimenLine& line, double share) {
  if (points.size() < 3 || line.signs.empty()) return false;
  double lo = points[0].x, hi = points[0].x, x0 = line.signs[0].x0, x1 = line.signs[0].x1;
  for (const Point& p : points) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
  for (const SpecimenSign& s : line.signs) x0 = std::min(x0, double(s.x0)), x1 = std::max(x1, double(s.x1));
  return x1 > x0 && hi - lo >= share * (x1 - x0);
}


// Per sign of a transcribed line, the word of the transcription its name
// stands in (words are cut at white space); none for a sign without a name.
// The names follow the units of the text in order, some units left out.
std::vector<std::optional<std::size_t>> transcribed_words(const SpecimenLine& line) {
  std::vector<std::optional<std::size_t>> out(line.signs.size());
  if (!line.alignment) return out;
  std::vector<std::pair<std::string, std::size_t>> units;
  const std::string& text = line.alignment->text;
  std::size_t word = 0, start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    if (end > start) {
      for (std::string& u : card_line_units(std::string_view(text).substr(start, end - start)))
        units.emplace_back(std::move(u), word);
      ++word;
    }
    start = end + 1;
  }
  std::size_t at = 0;
  for (const SignName& n : line.named) {
    std::size_t u = at;
    while (u < units.size() && units[u].first != n.text) ++u;
    if (u == units.size() || n.sign >= out.size()) continue;
    out[n.sign] = units[u].second;
    at = u + 1;
  }
  return out;
}

}  // namespace

std::vector<LineBaseline> fit_specimen_baselines(const SpecimenReading& reading, const GreyScan* scan) {
  // The page was turned straight before its lines were found, so its lines
  // run parallel: the slope comes from the lines whose flat feet span them,
  // and every line is set at that slope through its own feet. A line of
  // signs holds few such feet (1 and 2 at its start): its own slope would
  // carry the signs at its far end off their baseline.
  // Each line's slope counts once for each of its feet: a short line with
  // three feet, one of them a cut sign, does not tilt a line of twelve.
  // The threshold puts every foot on a whole row, though, so one line's feet
  // often share a row or step once along it, and the slope of the line with
  // the most feet is its rounding. That slope only sorts out the feet off
  // their lines (a cut sign); the page slope is then fitted through the
  // remaining feet of all those lines at once, each line about its own mean,
  // with the scan at feet found to a fraction of a pixel from its grey. Each
  // line then goes through its feet's whole rows at that slope, where the
  // outlines traced from the threshold put their flat feet.
  std::vector<std::vector<Point>> feet, fine_feet;
  std::vector<std::pair<double, std::size_t>> slopes;
  std::vector<bool> spanning;
  std::size_t weight = 0;
  for (const SpecimenLine& line : reading.lines) {
    feet.push_back(baseline_feet(line, reading.marks, nullptr));
    fine_feet.push_back(scan ? baseline_feet(line, reading.marks, scan) : feet.back());
    spanning.push_back(spans_line(feet.back(), line, 0.4));
    if (spanning.back()) {
      slopes.emplace_back(fit_line_robust(feet.back()).second, feet.back().size());
      weight += feet.back().size();
    }
  }
  std::optional<double> page_slope;
  if (!slopes.empty()) {
    // The weighted median; at an even split, the mean of the two middle slopes.
    std::sort(slopes.begin(), slopes.end());
    std::size_t below = 0;
    for (std::size_t i = 0; i < slopes.size() && !page_slope; ++i) {
      below += slopes[i].second;
      if (2 * below > weight) page_slope = slopes[i].first;
      else if (2 * below == weight) page_slope = (slopes[i].first + slopes[i + 1].first) / 2;
    }
    // The feet within 2.5 times the median distance (plus a pixel) of their
    // line at that slope, and the slope through them.
    std::vector<double> residuals;
    for (std::size_t l = 0; l < feet.size(); ++l)
      if (spanning[l]) {
        const double offset = offset_at_slope(fine_feet[l], *page_slope);
        for (const Point& p : fine_feet[l]) residuals.push_back(std::fabs(p.y - offset - *page_slope * p.x));
      }
    const double limit = 2.5 * upper_median(residuals) + 1;
    double sxy = 0, sxx = 0;
    for (std::size_t l = 0; l < feet.size(); ++l) {
      if (!spanning[l]) continue;
      const double offset = offset_at_slope(fine_feet[l], *page_slope);
      std::vector<Point> kept;
      for (const Point& p : fine_feet[l])
        if (std::fabs(p.y - offset - *page_slope * p.x) <= limit) kept.push_back(p);
      if (kept.size() < 2) continue;
      double mx = 0, my = 0;
      for (const Point& p : kept) mx += p.x, my += p.y;
      mx /= double(kept.size()), my /= double(kept.size());
      for (const Point& p : kept) sxy += (p.x - mx) * (p.y - my), sxx += (p.x - mx) * (p.x - mx);
    }
    if (sxx > 0) page_slope = sxy / sxx;
  }
  std::vector<LineBaseline> out;
  for (std::size_t l = 0; l < reading.lines.size(); ++l) {
    const SpecimenLine& line = reading.lines[l];
    LineBaseline b;
    if (page_slope && !feet[l].empty()) {
      b.slope = *page_slope;
      b.offset = offset_at_slope(feet[l], b.slope);
      b.from_feet = true;
    } else if (feet[l].size() >= 3) {
      std::tie(b.offset, b.slope) = fit_line_robust(feet[l]);
      b.from_feet = spans_line(feet[l], line, 0.4);
    } else {
      // No flat foot named on the line: the bottoms of all its signs, as a
      // guess the report does not vouch for.
      std::vector<Point> bottoms;
      for (const SpecimenSign& s : line.signs) bottoms.push_back({(double(s.x0) + double(s.x1)) / 2, double(s.y1)});
      if (page_slope && !bottoms.empty()) b.slope = *page_slope, b.offset = offset_at_slope(bottoms, b.slope);
      else std::tie(b.offset, b.slope) = fit_line_robust(bottoms);
    }
    out.push_back(b);
  }
  return out;
}

namespace {

struct LineFit {
  LineBaseline baseline;
  double tall = 1;
  double weight = 0.5;
  double at(double x) const { return baseline.at(x); }
};

LineFit fit_line(const SpecimenLine& line, const LineBaseline& baseline, std::span<const InkMark> marks) {
  LineFit f;
  f.baseline = baseline;
  std::vector<double> above;
  double tallest = 0;
  for (const SpecimenSign& s : line.signs) {
    above.push_back(f.at((double(s.x0) + double(s.x1)) / 2) - double(s.y0));
    tallest = std::max(tallest, double(s.y1) - double(s.y0));
  }
  if (!above.empty()) {
    std::sort(above.begin(), above.end());
    f.tall = std::max(above[9 * (above.size() - 1) / 10], 1.0);
  }
  std::vector<double> strokes;
  for (const SpecimenSign& s : line.signs) {
    if (double(s.y1) - double(s.y0) < 0.5 * tallest) continue;
    double w = 0;
    for (std::uint64_t k : s.marks) w = std::max(w, mark_stroke_width(marks[k]));
    strokes.push_back(w);
  }
  f.weight = std::max(upper_median(strokes), 0.5);
  return f;
}

struct SizeMeasures {
  std::optional<double> ascender, descender, cap_height, x_height;
};

const std::vector<std::string> kAscenderNames = {"b", "d", "h", "k", "l"};
const std::vector<std::string> kDescenderNames = {"p", "q"};
const std::vector<std::string> kCapNames = {"E", "F", "H", "I", "L", "T"};
const std::vector<std::string> kXNames = {"x", "z", "v", "w", "u", "n"};

std::optional<double> scale_from(const SizeMeasures& m) {
  if (m.ascender && m.descender && *m.ascender + *m.descender > 0) return 1000 / (*m.ascender + *m.descender);
  if (m.cap_height && *m.cap_height > 0) return 720 / *m.cap_height;
  return std::nullopt;
}

std::string debug_line(std::size_t l, const SpecimenLine& line, const LineFit& f, std::uint32_t size) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "ligne %zu : %zu signes, %zu nommés, grands %.0f px, graisse %.1f, corps %u\n", l,
                line.signs.size(), line.named.size(), f.tall, f.weight, size);
  return buf;
}

// One card's lines vectorised into glyphs, as the stages of
// vectorise_specimen_lines carry it on.
struct CardVectorising {
  CardVectorising(const SpecimenReading& reading, const GreyScan* scan, const VecParams& params,
                  std::optional<std::uint64_t> limit, const SpecimenProgress& progress)
      : reading(reading), scan(scan), params(params), limit(limit), progress(progress), lines(reading.lines),
        marks(reading.marks) {}
  const SpecimenReading& reading;
  const GreyScan* scan;
  const VecParams& params;
  std::optional<std::uint64_t> limit;
  const SpecimenProgress& progress;
  const std::vector<SpecimenLine>& lines;
  const std::span<const InkMark> marks;
  VectorisedCard card;
  std::vector<LineFit> fits;                   // one per line
  std::vector<std::pair<double, double>> sizes;  // each type size's opening tall and weight measures
  std::size_t size_count = 1;
  std::vector<SizeMeasures> measures;  // one per type size
  std::size_t main_size = 0;           // the size that names the most signs
  double main_scale = 0;
  std::vector<std::optional<PitchCells>> pitches;  // one per line
  std::optional<double> shared_pitch;
  std::uint64_t total = 0, done = 0;  // signs, for the progress
  std::set<std::string> used_names;
  std::vector<std::string> page_glyphs;
  std::vector<double> pale_shares;  // of the named signs, on a page read at the lighter threshold
  double depth = 0, height = 0;     // the deepest and the highest named glyph
};

// The baseline fit of every line.
void fit_card_lines(CardVectorising& cv) {
  const std::vector<LineBaseline> baselines = fit_specimen_baselines(cv.reading, cv.scan);
  for (std::size_t l = 0; l < cv.lines.size(); ++l) cv.fits.push_back(fit_line(cv.lines[l], baselines[l], cv.marks));
}

// Type sizes: a line joins the first size whose opening line it is not
// clearly larger or smaller than on both the tall and the weight measure.
void sort_type_sizes(CardVectorising& cv) {
  const std::vector<SpecimenLine>& lines = cv.lines;
  VectorisedCard& card = cv.card;
  const std::vector<LineFit>& fits = cv.fits;
  std::vector<std::pair<double, double>>& sizes = cv.sizes;
  std::size_t& size_count = cv.size_count;
  for (const LineFit& f : fits) {
    std::uint32_t chosen = std::uint32_t(sizes.size());
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      const double rt = f.tall / sizes[s].first, rw = f.weight / sizes[s].second;
      if (!(rt >= 2.5 && rw >= 2.5) && !(rt <= 0.4 && rw <= 0.4)) {
        chosen = std::uint32_t(s);
        break;
      }
    }
    if (chosen == sizes.size()) sizes.emplace_back(f.tall, f.weight);
    card.line_sizes.push_back(chosen);
  }
  size_count = std::max<std::size_t>(sizes.size(), 1);
  if (specimen_debug_enabled())
    for (std::size_t l = 0; l < lines.size(); ++l)
      std::fputs(debug_line(l, lines[l], fits[l], card.line_sizes[l]).c_str(), stderr);
}

// Measures of every type size from the first sign of each reference name.
// The card's scale is the main size's, and each other size's its own.
void measure_type_sizes(CardVectorising& cv) {
  const std::vector<SpecimenLine>& lines = cv.lines;
  VectorisedCard& card = cv.card;
  const std::vector<LineFit>& fits = cv.fits;
  const std::vector<std::pair<double, double>>& sizes = cv.sizes;
  const std::size_t size_count = cv.size_count;
  std::vector<SizeMeasures>& measures = cv.measures;
  std::size_t& main_size = cv.main_size;
  double& main_scale = cv.main_scale;
  measures.assign(size_count, SizeMeasures{});
  auto measure = [&](std::size_t s, const std::vector<std::string>& names, auto&& value) {
    std::vector<double> found;
    for (const std::string& name : names) {
      bool got = false;
      for (std::size_t l = 0; l < lines.size() && !got; ++l) {
        if (card.line_sizes[l] != s) continue;
        for (const SignName& n : lines[l].named) {
          if (n.glyph != name || n.sign >= lines[l].signs.size()) continue;
          const SpecimenSign& sign = lines[l].signs[n.sign];
          found.push_back(value(sign, fits[l].at((double(sign.x0) + double(sign.x1)) / 2)));
          got = true;
          break;
        }
      }
    }
    return found.empty() ? std::optional<double>() : std::optional<double>(upper_median(found));
  };
  auto rise = [](const SpecimenSign& s, double base) { return base - double(s.y0); };
  auto fall = [](const SpecimenSign& s, double base) { return double(s.y1) - base; };
  for (std::size_t s = 0; s < size_count; ++s) {
    measures[s].ascender = measure(s, kAscenderNames, rise);
    measures[s].descender = measure(s, kDescenderNames, fall);
    measures[s].cap_height = measure(s, kCapNames, rise);
    measures[s].x_height = measure(s, kXNames, rise);
  }
  std::vector<std::uint64_t> named_per_size(size_count, 0);
  for (std::size_t l = 0; l < lines.size(); ++l) named_per_size[card.line_sizes[l]] += lines[l].named.size();
  main_size = 0;
  for (std::size_t s = 1; s < size_count; ++s)
    if (named_per_size[s] > named_per_size[main_size]) main_size = s;
  main_scale = 0;
  if (auto sc = scale_from(measures[main_size])) main_scale = *sc;
  else {
    std::vector<double> heights;
    for (const SpecimenLine& line : lines)
      for (const SpecimenSign& s : line.signs) heights.push_back(double(s.y1) - double(s.y0));
    main_scale = 700 / std::max(upper_median(heights), 1.0);
  }
  card.scale = main_scale;
  for (std::size_t s = 0; s < size_count; ++s) {
    if (s == main_size) card.size_scales.push_back(main_scale);
    else if (auto sc = scale_from(measures[s])) card.size_scales.push_back(*sc);
    else card.size_scales.push_back(main_scale * sizes[main_size].first / sizes[s].first);
  }
}

// Lines set on one pitch (a monospaced face, tabular figures) give every
// glyph that pitch as its advance; where several lines are, and their
// pitches agree within 3 %, they share one.
void find_line_pitches(CardVectorising& cv) {
  const std::vector<SpecimenLine>& lines = cv.lines;
  const VectorisedCard& card = cv.card;
  std::vector<std::optional<PitchCells>>& pitches = cv.pitches;
  std::optional<double>& shared_pitch = cv.shared_pitch;
  pitches.assign(lines.size(), std::nullopt);
  std::vector<double> pitch_units;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (lines[l].signs.empty() || joined_line(lines[l])) continue;
    std::vector<std::pair<double, double>> extents;
    for (const SpecimenSign& s : lines[l].signs) extents.emplace_back(double(s.x0), double(s.x1));
    pitches[l] = pitch_cells(extents);
    if (pitches[l]) pitch_units.push_back(pitches[l]->pitch * card.size_scales[card.line_sizes[l]]);
  }
  if (!pitch_units.empty()) {
    const double m = upper_median(pitch_units);
    if (std::all_of(pitch_units.begin(), pitch_units.end(), [&](double p) { return std::fabs(p - m) <= 0.03 * m; }))
      shared_pitch = std::round(m);
  }
}

// The glyphs of line l, its named signs taken once each over the page and
// the others kept as leftovers; false when the progress asks to stop.
bool vectorise_card_line(CardVectorising& cv, std::size_t l) {
  const SpecimenReading& reading = cv.reading;
  const GreyScan* const scan = cv.scan;
  const VecParams& params = cv.params;
  const std::optional<std::uint64_t> limit = cv.limit;
  const SpecimenProgress& progress = cv.progress;
  const std::vector<SpecimenLine>& lines = cv.lines;
  const std::span<const InkMark> marks = cv.marks;
  VectorisedCard& card = cv.card;
  const std::vector<LineFit>& fits = cv.fits;
  const std::vector<std::optional<PitchCells>>& pitches = cv.pitches;
  const std::optional<double>& shared_pitch = cv.shared_pitch;
  const std::uint64_t total = cv.total;
  std::uint64_t& done = cv.done;
  std::set<std::string>& used_names = cv.used_names;
  std::vector<std::string>& page_glyphs = cv.page_glyphs;
  std::vector<double>& pale_shares = cv.pale_shares;
  double& depth = cv.depth;
  double& height = cv.height;
  const SpecimenLine& line = lines[l];
  if (line.signs.empty()) return true;
  const double k = card.size_scales[card.line_sizes[l]];
  const LineFit& fit = fits[l];
  std::vector<double> heights;
  for (const SpecimenSign& s : line.signs) heights.push_back(double(s.y1) - double(s.y0));
  const double h = upper_median(heights);
  std::vector<std::pair<double, double>> extents;
  for (const SpecimenSign& s : line.signs) extents.emplace_back(double(s.x0), double(s.x1));
  const auto words = word_ranges(extents, 0.6 * h);
  std::vector<std::size_t> word_of(line.signs.size());
  for (std::size_t w = 0; w < words.size(); ++w)
    for (std::size_t i = words[w].first; i < words[w].second; ++i) word_of[i] = w;
  std::vector<double> gaps;
  for (std::size_t j = 1; j < line.signs.size(); ++j) {
    const double g = double(line.signs[j].x0) - double(line.signs[j - 1].x1);
    if (g > 0 && g < 0.6 * h) gaps.push_back(g);
  }
  const double g = upper_median(gaps);
  // Two signs stand in one word where the transcription names both in one
  // of its words; where it says nothing, where their gap is a letter's.
  // A word space never goes into a glyph's advance.
  const std::vector<std::optional<std::size_t>> text_words = transcribed_words(line);
  auto joined = [&](std::size_t a) {
    if (text_words[a] && text_words[a + 1]) return *text_words[a] == *text_words[a + 1];
    return word_of[a] == word_of[a + 1];
  };
  std::vector<RowInk> inks;
  for (const SpecimenSign& s : line.signs) inks.push_back(row_ink(s, marks));
  // The advance boundaries between neighbours in a word, in pixels. A side
  // without a neighbour in its word holds the white its line's neighbours
  // hold on the median, or, where no two of them face each other, half the
  // line's letter gap.
  std::vector<double> boundary(line.signs.size() + 1);
  std::vector<double> whites;
  for (std::size_t j = 0; j + 1 < line.signs.size(); ++j) {
    boundary[j + 1] = std::numeric_limits<double>::quiet_NaN();
    if (!joined(j)) continue;
    const AdvanceBoundary b = advance_boundary(line.signs[j], inks[j], line.signs[j + 1], inks[j + 1]);
    boundary[j + 1] = b.x;
    if (b.white) whites.push_back(*b.white);
  }
  const std::optional<double> line_white = whites.empty() ? std::nullopt : std::optional(upper_median(whites));
  auto lone_edge = [&](std::size_t i, bool right) {
    const SpecimenSign& s = line.signs[i];
    if (line_white)
      if (const auto side = open_side(inks[i], s.y0, s.y1, right))
        return side->extreme + (right ? 1 : -1) * (*line_white - side->open);
    return right ? double(s.x1) + 0.5 * g : double(s.x0) - 0.5 * g;
  };
  // On one pitch, each cell's left edge lies on the lattice whose phase the
  // boundaries between neighbours give, on the median.
  std::optional<double> cell_phase;
  const double cell_width = pitches[l] ? (shared_pitch ? *shared_pitch / k : std::round(pitches[l]->pitch * k) / k) : 0;
  if (const auto& cells = pitches[l]) {
    std::vector<double> phases;
    for (std::size_t j = 1; j < line.signs.size(); ++j)
      if (!std::isnan(boundary[j]) && cells->cell[j] == cells->cell[j - 1] + 1)
        phases.push_back(boundary[j] - cells->pitch * double(cells->cell[j]));
    cell_phase = phases.empty() ? cells->first_centre - cells->pitch / 2 : upper_median(phases);
  }
  auto left_edge = [&](std::size_t i) {
    if (cell_phase) {
      const double lattice = *cell_phase + pitches[l]->pitch * double(pitches[l]->cell[i]);
      return lattice + (pitches[l]->pitch - cell_width) / 2;
    }
    return i > 0 && !std::isnan(boundary[i]) ? boundary[i] : lone_edge(i, false);
  };
  auto right_edge = [&](std::size_t i) {
    if (cell_phase) return left_edge(i) + cell_width;
    return i + 1 < line.signs.size() && !std::isnan(boundary[i + 1]) ? boundary[i + 1] : lone_edge(i, true);
  };
  // The glyphs of the line; ink may hang below a letter that never
  // descends by 1 % of the line's height and the pixel the threshold
  // rounds an edge to.
  std::vector<std::string> line_glyphs;
  const double foot_tolerance = k * (0.01 * fit.tall + 1.0);
  // A traced edge off its ink by two pixels and 3 % of the line's height:
  // the tracing smooths a corner by a pixel or two, and a speck of noise
  // touching a stroke moves its edge as much; a piece lost or a curve
  // standing out past the ink moves it further.
  const double crude_tolerance = k * (0.03 * fit.tall + 2.0);
  // A flat foot may stand off the baseline by 1 % of the line's height, the
  // pixel the threshold rounds its own edge to and the pixel it rounds the
  // line's feet to.
  const double off_baseline = k * (0.01 * fit.tall + 2.0);
  const bool script = joined_line(line);
  // Where the sign's glyph stands: its advance's edges, its left side
  // bearing as printed (negative where the ink reaches beyond the
  // advance) and the baseline under its middle.
  struct SignPlace {
    double origin, end, lsb, base;
  };
  auto place_of = [&](std::size_t i) {
    const SpecimenSign& sign = line.signs[i];
    const double origin = left_edge(i), end = std::max(right_edge(i), origin + 1);
    const double lsb = round_away((double(sign.x0) - origin) * k);
    return SignPlace{origin, end, lsb, fit.at((double(sign.x0) + double(sign.x1)) / 2)};
  };
  // What a sign's glyph takes from the scan, each sign apart from the
  // others: its outline set on its place, turned the right way and rounded
  // and, for a sign the text names, its piece of the scan as a picture,
  // whether the threshold decided its shape and the box of its ink without
  // specks. A whole reading works out a line's signs at once on the helper
  // threads and then takes them in order; a reading held to a few glyphs
  // works out only those it keeps.
  struct SignWork {
    std::vector<Contour> contours;
    std::optional<ScanImage> image;
    bool threshold_decides = false;
    std::array<double, 4> ink_box{};
  };
  auto work_out = [&](std::size_t i) {
    SignWork work;
    const SpecimenSign& sign = line.signs[i];
    const SignPlace at = place_of(i);
    for (std::uint64_t mi : sign.marks) {
      const InkMark& mark = marks[mi];
      const MarkPlacement place = [&](Point p) {
        return Point{(double(mark.x0) + p.x - double(sign.x0)) * k + at.lsb, (at.base - (double(mark.y0) + p.y)) * k};
      };
      std::vector<Contour> contours = vectorise_marks(mark, params, place, k);
      work.contours.insert(work.contours.end(), std::make_move_iterator(contours.begin()),
                           std::make_move_iterator(contours.end()));
    }
    Layer turned;
    turned.contours = std::move(work.contours);
    correct_contour_direction(turned);
    for (Contour& c : turned.contours)
      for (Node& n : c.nodes) n.x = round_away(n.x), n.y = round_away(n.y);
    work.contours = std::move(turned.contours);
    const bool named =
        std::any_of(line.named.begin(), line.named.end(), [&](const SignName& n) { return n.sign == i; });
    if (!named || work.contours.empty()) return work;
    work.ink_box = ink_box_without_specks(sign, marks);
    if (!scan) return work;
    work.image = scan_piece(*scan, sign, k, at.lsb, at.base);
    const bool pieces_vary =
        std::any_of(line.named.begin(), line.named.end(), [&](const SignName& n) { return n.sign == i && n.single && n.ch == U'%'; });
    const bool ligature =
        std::any_of(line.named.begin(), line.named.end(), [&](const SignName& n) { return n.sign == i && !n.single; });
    work.threshold_decides =
        threshold_decides_shape(*scan, line, i, marks, pieces_vary, ligature, reading.hairline_threshold, work.contours);
    return work;
  };
  // The signs are handed to the threads one at a time, the largest first,
  // so that no thread is left with a large one while the others wait.
  std::vector<SignWork> worked(limit ? 0 : line.signs.size());
  std::vector<std::size_t> largest_first(worked.size());
  for (std::size_t i = 0; i < largest_first.size(); ++i) largest_first[i] = i;
  auto box_area = [&](std::size_t i) {
    return std::uint64_t(line.signs[i].x1 - line.signs[i].x0) * (line.signs[i].y1 - line.signs[i].y0);
  };
  std::stable_sort(largest_first.begin(), largest_first.end(),
                   [&](std::size_t a, std::size_t b) { return box_area(a) > box_area(b); });
  for_each_heavy_index(worked.size(), 2, [&](std::size_t k) { worked[largest_first[k]] = work_out(largest_first[k]); });
  for (std::size_t i = 0; i < line.signs.size(); ++i) {
    ++done;
    if (progress && !progress(done, total)) return false;
    const SpecimenSign& sign = line.signs[i];
    const SignName* name = nullptr;
    for (const SignName& n : line.named)
      if (n.sign == i) {
        name = &n;
        break;
      }
    if (name && used_names.count(name->glyph)) name = nullptr;
    if (limit) {
      if (card.glyphs.size() >= *limit) {
        done += line.signs.size() - i - 1;
        break;
      }
      if (!name) continue;
    }
    const SignPlace at = place_of(i);
    const double origin = at.origin, end = at.end, lsb = at.lsb, base = at.base;
    SignWork work = limit ? work_out(i) : std::move(worked[i]);
    Layer layer;
    layer.contours = std::move(work.contours);
    if (layer.contours.empty()) continue;
    layer.width = round_away((end - origin) * k);
    if (name) {
      used_names.insert(name->glyph);
      depth = std::max(depth, k * (double(sign.y1) - base));
      height = std::max(height, k * (base - double(sign.y0)));
      ScanGlyph glyph{name->glyph, std::move(layer), std::nullopt};
      glyph.image = std::move(work.image);
      std::optional<char32_t> ch;
      if (name->single) ch = name->ch;
      line_glyphs.push_back(name->glyph);
      double foot = std::numeric_limits<double>::infinity(), top = -foot, left = foot, right = -foot;
      for (const Contour& c : glyph.layer.contours)
        for (const Node& n : c.nodes)
          foot = std::min(foot, n.y), top = std::max(top, n.y), left = std::min(left, n.x), right = std::max(right, n.x);
      // The outline, handles included, reaches as far up, down and to
      // either side as its sign's ink: a tracing that lost a piece of the
      // ink (a foot, a point of a guillemet) or whose curves stand out past
      // it gives a crude glyph, set off its place or wider than printed.
      // Specks stuck in the sign's box, which the tracing drops, do not
      // count.
      const std::array<double, 4>& ink = work.ink_box;
      const bool crude = std::fabs(foot - k * (base - ink[3])) > crude_tolerance ||
                         std::fabs(top - k * (base - ink[1])) > crude_tolerance ||
                         std::fabs(left - (lsb + k * (ink[0] - double(sign.x0)))) > crude_tolerance ||
                         std::fabs(right - (lsb + k * (ink[2] - double(sign.x0)))) > crude_tolerance;
      if (crude || work.threshold_decides) card.glyphs_unsure.push_back(name->glyph);
      if (scan && reading.hairline_threshold) pale_shares.push_back(pale_ink_share(*scan, sign, marks));
      // Ink hanging below a letter that never descends: a speck stuck
      // under it, or a piece of the line below.
      if (!script && never_descends(name->glyph) && foot < -(foot_tolerance + k * 0.03 * fit.tall))
        card.glyphs_unsure.push_back(name->glyph);
      // A foot that stands off the baseline; one far below it (by an
      // eighth of the line's height) is a descender the face draws there
      // (an italic f, a swash z), not a foot set off its line.
      if (!script && flat_on_baseline(name->glyph) && std::fabs(foot) > off_baseline &&
          foot > -0.125 * k * fit.tall)
        card.glyphs_unsure.push_back(name->glyph);
      card.glyphs.emplace_back(std::move(glyph), ch);
    } else if (!limit) {
      for (Contour& c : layer.contours)
        for (Node& n : c.nodes) n.x += k * double(sign.x0) - lsb, n.y -= k * base;
      Drawing drawing;
      drawing.name = "ligne " + std::to_string(l + 1) + " \u00B7 signe " + std::to_string(i + 1);
      drawing.layer = std::move(layer);
      card.leftovers.emplace_back(std::move(drawing));
    }
  }
  // A baseline guessed from all the signs' bottoms vouches for no glyph of
  // its line, nor does one set by the swashes of a script: their dip under
  // it is a guess, and their hairline loops come out of the tracing less
  // surely than a text face's counters.
  if (!fit.baseline.from_feet || script)
    card.glyphs_unsure.insert(card.glyphs_unsure.end(), line_glyphs.begin(), line_glyphs.end());
  // On one pitch no glyph's ink is much wider than its cell: a named sign
  // over 1.15 cells wide holds ink of its neighbour (a cut through
  // touching bars that fell off the cells' boundary), and the names on
  // either side of it go with it.
  if (pitches[l])
    for (std::size_t q = 0; q < line.named.size(); ++q) {
      const SignName& n = line.named[q];
      if (n.sign >= line.signs.size() ||
          double(line.signs[n.sign].x1) - double(line.signs[n.sign].x0) <= 1.15 * pitches[l]->pitch)
        continue;
      for (std::size_t m = q == 0 ? 0 : q - 1; m <= q + 1 && m < line.named.size(); ++m)
        card.glyphs_unsure.push_back(line.named[m].glyph);
    }
  page_glyphs.insert(page_glyphs.end(), line_glyphs.begin(), line_glyphs.end());
  return true;
}

// A page read at the lighter threshold whose strokes came in grey (half
// the signs or more with a quarter of their ink pale: a blurred scan, or
// a low resolution for the face's hairlines): the grey decided every
// shape, and a hairline still too light (the bar of a pound sign) is cut
// short with no check to tell. Every glyph is listed. A crisp scan of a
// hairline face leaves each glyph to its own checks.
void list_pale_page(CardVectorising& cv) {
  const SpecimenReading& reading = cv.reading;
  const GreyScan* const scan = cv.scan;
  VectorisedCard& card = cv.card;
  std::vector<double>& pale_shares = cv.pale_shares;
  const std::vector<std::string>& page_glyphs = cv.page_glyphs;
  if (reading.hairline_threshold && scan && !pale_shares.empty()) {
    const auto median = pale_shares.begin() + std::ptrdiff_t(pale_shares.size() / 2);
    std::nth_element(pale_shares.begin(), median, pale_shares.end());
    if (*median >= 0.25) card.glyphs_unsure.insert(card.glyphs_unsure.end(), page_glyphs.begin(), page_glyphs.end());
  }
}

// The card's metrics, from the main size's measures and the named glyphs'
// reach.
void set_card_metrics(CardVectorising& cv) {
  VectorisedCard& card = cv.card;
  const std::vector<SizeMeasures>& measures = cv.measures;
  const std::size_t main_size = cv.main_size;
  const double main_scale = cv.main_scale;
  const double depth = cv.depth, height = cv.height;
  const SizeMeasures& m = measures[main_size];
  const double s = main_scale;
  const double hm = card.glyphs.empty() ? 10 : std::ceil(height) + 10;
  const double dm = card.glyphs.empty() ? 10 : std::ceil(depth) + 10;
  const double cap = m.cap_height ? round_away(*m.cap_height * s) : 720;
  const double xh = m.x_height ? round_away(*m.x_height * s) : round_away(0.66 * cap);
  double asc = round_away(std::max(m.ascender ? *m.ascender * s : cap, hm));
  double desc = round_away(std::max({m.descender ? *m.descender * s : 200.0, dm, 150.0}));
  if (asc + desc < 1250) {
    const double d = 1300 - (asc + desc);
    asc = round_away(asc + 0.6 * d);
    desc = round_away(desc + 0.4 * d);
  }
  card.ascender = asc;
  card.descender = -desc;
  card.line_gap = 0;
  card.cap_height = cap;
  card.x_height = xh;
}

}  // namespace

std::optional<VectorisedCard> vectorise_specimen_lines(const SpecimenReading& reading, const GreyScan* scan,
                                                       const VecParams& params, std::optional<std::uint64_t> limit,
                                                       const SpecimenProgress& progress) {
  CardVectorising cv(reading, scan, params, limit, progress);
  fit_card_lines(cv);
  sort_type_sizes(cv);
  measure_type_sizes(cv);
  find_line_pitches(cv);
  for (const SpecimenLine& line : cv.lines) cv.total += line.signs.size();
  for (std::size_t l = 0; l < cv.lines.size(); ++l)
    if (!vectorise_card_line(cv, l)) return std::nullopt;
  list_pale_page(cv);
  set_card_metrics(cv);
  return std::move(cv.card);
}

}  // namespace quillora
