#include "core/scan/ink_segment.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "core/scan/grey_rows.h"
#include "core/scan/label_forest.h"
#include "core/scan/mark_lines.h"
#include "platform/thread_pool.h"

namespace quillora {

namespace {

// A horizontal run of ink pixels [x0, x1) of one row. While the pieces are
// found, `link` is the run's provisional label; once they are, the index of
// the run's piece.
struct InkRun {
  std::uint32_t x0, x1, link;
};
constexpr std::uint32_t kNoRun = 0xFFFFFFFFu;

// The runs of a page in raster order, kept in blocks of a fixed size: growing
// never copies them, and only the memory the runs take is touched. A noisy
// page has several times the runs of a clean one.
class RunList {
 public:
  std::uint32_t size() const { return size_; }
  InkRun& operator[](std::uint32_t i) { return blocks_[i >> kShift][i & kMask]; }
  const InkRun& operator[](std::uint32_t i) const { return blocks_[i >> kShift][i & kMask]; }
  void push_back(const InkRun& run) {
    if ((size_ & kMask) == 0) blocks_.push_back(std::make_unique_for_overwrite<InkRun[]>(kMask + 1));
    (*this)[size_++] = run;
  }

 private:
  static constexpr std::uint32_t kShift = 14, kMask = (1u << kShift) - 1;
  std::vector<std::unique_ptr<InkRun[]>> blocks_;
  std::uint32_t size_ = 0;
};

// A connected group of ink pixels with its box (x1, y1 exclusive).
struct InkPiece {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint32_t area = 0;
  std::uint32_t id = 0;  // its index among the pieces found
  std::int64_t width() const { return std::int64_t(x1) - x0; }
  std::int64_t height() const { return std::int64_t(y1) - y0; }
};

struct InkPieces {
  RunList runs;  // each run's `link` is its piece
  std::vector<std::uint32_t> row_start;  // the first run of each row, then the run count
  std::vector<InkPiece> pieces;  // in the raster order of their first pixel
};

// Puts the ink runs of one row in `runs`. The row is read 64 pixels at a
// time as one word of ink bits; a run starts or ends at each bit that differs
// from the one before it.
void row_runs(const std::uint8_t* row, std::uint32_t w, std::uint8_t threshold, bool light_ink,
              std::vector<InkRun>& runs) {
  runs.clear();
  const std::uint64_t flip = light_ink ? ~std::uint64_t(0) : 0;
  bool inside = false;
  std::uint32_t start = 0;
  auto add_changes = [&](std::uint32_t x, std::uint64_t ink) {
    for (std::uint64_t change = ink ^ (ink << 1 | std::uint64_t(inside)); change; change &= change - 1) {
      const std::uint32_t at = x + std::uint32_t(__builtin_ctzll(change));
      if (!inside) start = at;
      else runs.push_back({start, at, kNoRun});
      inside = !inside;
    }
  };
  std::uint32_t x = 0;
  for (; x + 64 <= w; x += 64) add_changes(x, dark_bits64(row + x, threshold) ^ flip);
  if (x < w) {
    // The last pixels of the row, the bits past its end paper.
    std::uint8_t tail[64] = {};
    std::copy(row + x, row + w, tail);
    add_changes(x, (dark_bits64(tail, threshold) ^ flip) & ((std::uint64_t(1) << (w - x)) - 1));
  }
  if (inside) runs.push_back({start, w, kNoRun});
}

// One raster pass cutting each row into ink runs. A run touching no run of
// the row above, by its sides or corners (8-connectivity), takes a new label;
// otherwise the label of the first it touches, the labels of the others
// joined to it. Labels are far fewer than runs, so their sets stay small. A
// set's root is its first label, which the first run of the piece took, so
// pieces come in the raster order of their first pixel.
InkPieces find_components(const GreyScan& scan, std::uint8_t threshold) {
  const std::uint32_t w = scan.width, h = scan.height;
  InkPieces out;
  if (scan.pixels.size() < std::size_t(w) * h) return out;
  RunList& runs = out.runs;
  out.row_start.reserve(std::size_t(h) + 1);
  std::vector<std::uint32_t> parent;
  std::vector<InkRun> above, here;
  for (std::uint32_t y = 0; y < h; ++y) {
    out.row_start.push_back(runs.size());
    row_runs(scan.pixels.data() + std::size_t(y) * w, w, threshold, scan.light_ink, here);
    std::size_t first = 0;
    for (InkRun& run : here) {
      // Runs above end left to right; one ending before x0 touches neither
      // this run nor any later one of the row.
      while (first < above.size() && above[first].x1 < run.x0) ++first;
      for (std::size_t a = first; a < above.size() && above[a].x0 <= run.x1; ++a)
        if (run.link == kNoRun) run.link = above[a].link;
        else join_labels(parent, run.link, above[a].link);
      if (run.link == kNoRun) {
        run.link = std::uint32_t(parent.size());
        parent.push_back(run.link);
      }
      runs.push_back(run);
    }
    std::swap(above, here);
  }
  out.row_start.push_back(runs.size());
  // Each root label gives a piece, numbered in label order; a label's parent
  // lies before it, so the parent's piece is known when the label is reached.
  std::uint32_t roots = 0;
  for (std::uint32_t l = 0; l < parent.size(); ++l) parent[l] = parent[l] == l ? roots++ : parent[parent[l]];
  out.pieces.resize(roots, {0xFFFFFFFFu, 0, 0, 0, 0, 0});
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t r = out.row_start[y]; r < out.row_start[y + 1]; ++r) {
      InkRun& run = runs[r];
      run.link = parent[run.link];
      InkPiece& c = out.pieces[run.link];
      if (c.area == 0) c = {run.x0, y, run.x1, y, 0, run.link};
      c.x0 = std::min(c.x0, run.x0);
      c.x1 = std::max(c.x1, run.x1);
      c.y1 = y + 1;
      c.area += run.x1 - run.x0;
    }
  return out;
}

// The upper median of the pieces' heights, at least 1.
std::int64_t median_height(const std::vector<InkPiece>& pieces) {
  std::vector<std::uint32_t> heights;
  heights.reserve(pieces.size());
  for (const InkPiece& c : pieces) heights.push_back(std::uint32_t(c.height()));
  return std::max<std::int64_t>(counted_upper_median(heights), 1);
}

// Components under an eighth of the median height both ways are specks.
void drop_specks(std::vector<InkPiece>& components, std::int64_t median) {
  std::erase_if(components, [&](const InkPiece& c) { return c.height() * 8 < median && c.width() * 8 < median; });
}

// Kept components by the cells of a uniform grid their boxes cover, so that
// only components within reach of a box are tested against it. A box that
// grows is entered into the cells it newly covers; a component is listed in
// a cell at most once.
class BoxGrid {
 public:
  // Cells are 2^shift pixels square.
  BoxGrid(std::uint32_t width, std::uint32_t height, std::uint32_t shift)
      : shift_(shift),
        columns_((width >> shift) + 1),
        rows_((height >> shift) + 1),
        heads_(std::size_t(columns_) * rows_, kNone) {}

  void add(std::uint32_t id, const InkPiece& box) { enter(id, cells_of(box), {1, 1, 0, 0}); }
  // Enters `id` into the cells of `grown` that `before` did not cover.
  void grow(std::uint32_t id, const InkPiece& before, const InkPiece& grown) {
    enter(id, cells_of(grown), cells_of(before));
  }
  // The components listed in the cells that the rectangle [x0, x1) × [y0, y1)
  // touches, in no set order; one listed in several of them comes as often.
  void query(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::vector<std::uint32_t>& out) const {
    out.clear();
    if (x1 <= x0 || y1 <= y0) return;
    const CellRect r = clamp_cells(x0, y0, x1 - 1, y1 - 1);
    for (std::uint32_t cy = r.y0; cy <= r.y1; ++cy)
      for (std::uint32_t cx = r.x0; cx <= r.x1; ++cx)
        for (std::uint32_t e = heads_[std::size_t(cy) * columns_ + cx]; e != kNone; e = entries_[e].next)
          out.push_back(entries_[e].id);
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct CellRect {
    std::uint32_t x0, y0, x1, y1;  // inclusive; empty when x0 > x1
    bool contains(std::uint32_t x, std::uint32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  };
  // One listing of a component in a cell; a cell's listings are chained from
  // its head, all of them in one array.
  struct Entry {
    std::uint32_t id, next;
  };
  CellRect clamp_cells(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) const {
    auto cell = [&](std::int64_t v, std::uint32_t n) {
      return std::uint32_t(std::min<std::int64_t>(v < 0 ? 0 : v >> shift_, std::int64_t(n) - 1));
    };
    return {cell(x0, columns_), cell(y0, rows_), cell(x1, columns_), cell(y1, rows_)};
  }
  CellRect cells_of(const InkPiece& b) const { return clamp_cells(b.x0, b.y0, std::int64_t(b.x1) - 1, std::int64_t(b.y1) - 1); }
  void enter(std::uint32_t id, const CellRect& r, const CellRect& skip) {
    for (std::uint32_t cy = r.y0; cy <= r.y1; ++cy)
      for (std::uint32_t cx = r.x0; cx <= r.x1; ++cx)
        if (!skip.contains(cx, cy)) {
          std::uint32_t& head = heads_[std::size_t(cy) * columns_ + cx];
          entries_.push_back({id, head});
          head = std::uint32_t(entries_.size() - 1);
        }
  }
  std::uint32_t shift_, columns_, rows_;
  std::vector<std::uint32_t> heads_;
  std::vector<Entry> entries_;
};

// The ink of piece `id` on rows [y0, y1): its leftmost and rightmost pixel
// edges, or left > right for none.
std::pair<std::int64_t, std::int64_t> piece_ink_span(const InkPieces& found, std::uint32_t id, std::uint32_t y0,
                                                     std::uint32_t y1) {
  std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
  for (std::uint32_t y = y0; y < y1 && y + 1 < found.row_start.size(); ++y)
    for (std::uint32_t r = found.row_start[y]; r < found.row_start[y + 1]; ++r)
      if (found.runs[r].link == id) lo = std::min<std::int64_t>(lo, found.runs[r].x0), hi = std::max<std::int64_t>(hi, found.runs[r].x1);
  return {lo, hi};
}

// The gap from the box of `c` to the nearest ink of piece `s` (the larger
// of the gaps across and down, 0 where they touch or overlap), looked for
// within `reach` rows of the box; past the reach when there is none.
std::int64_t nearest_piece_ink(const InkPieces& found, const InkPiece& s, const InkPiece& c, std::int64_t reach) {
  std::int64_t best = reach + 1;
  const std::int64_t y0 = std::max<std::int64_t>(s.y0, std::int64_t(c.y0) - reach);
  const std::int64_t y1 = std::min<std::int64_t>(s.y1, std::int64_t(c.y1) + reach);
  const std::int64_t top = c.y0, bottom = c.y1, left = c.x0, right = c.x1;
  for (std::int64_t y = y0; y < y1 && y + 1 < std::int64_t(found.row_start.size()); ++y) {
    const std::int64_t down = y < top ? top - 1 - y : y >= bottom ? y - bottom : 0;
    if (down >= best) continue;
    for (std::uint32_t r = found.row_start[std::size_t(y)]; r < found.row_start[std::size_t(y) + 1]; ++r) {
      const InkRun& run = found.runs[r];
      if (run.link == s.id)
        best = std::min(best, std::max<std::int64_t>({std::int64_t(run.x0) - right, left - std::int64_t(run.x1), down, 0}));
    }
  }
  return best;
}

// Dots and accents join the kept component they sit closest over or under;
// larger components are visited first. A candidate overlaps one of the
// component's pieces horizontally and lies within max(0.35 m, 0.8 h) of it
// vertically, so only kept boxes of the grid within that reach are tested.
// An accent-sized piece also stands over a component where it lies over the
// ink of the component's own facing rows, widened by the gap between them
// (an italic's dot, offset from its stem's box by the slant).
// The gap is the one to that piece, not to the box the component has grown
// to: the j of an italic ij, which took its own dot first, is as high as the
// i's dot over the i. Of equal gaps, the component whose ink on the rows
// facing the dot lies nearest the dot's centre wins (the i's stem under its
// dot, not the j's tail reaching back under it), then the earliest kept. A
// kept component grows in place in `components`; the result names the kept
// ones in the order they were kept.
std::vector<std::uint32_t> join_small_components(InkPieces& found, std::int64_t m, std::vector<std::uint32_t>& kept_of) {
  std::vector<InkPiece>& components = found.pieces;
  // Largest box first, equal boxes in their order. Pieces of one pixel, the
  // least box there is, come last in their order without being sorted: a
  // noisy page is mostly those. The other box areas mostly lie in a span not
  // much wider than their count, where counting on the area below the
  // largest orders them in linear time.
  auto box_area = [&](std::uint32_t i) { return std::uint64_t(components[i].width() * components[i].height()); };
  std::vector<std::uint32_t> visit, pixels;
  visit.reserve(components.size());
  for (std::uint32_t i = 0; i < components.size(); ++i) (box_area(i) == 1 ? pixels : visit).push_back(i);
  std::uint64_t largest = 0;
  for (std::uint32_t i : visit) largest = std::max(largest, box_area(i));
  if (largest <= 4 * std::uint64_t(visit.size()) + 1024)
    stable_order_by(visit, [&](std::uint32_t i) { return std::uint32_t(largest - box_area(i)); });
  else
    std::stable_sort(visit.begin(), visit.end(), [&](std::uint32_t a, std::uint32_t b) { return box_area(a) > box_area(b); });
  visit.insert(visit.end(), pixels.begin(), pixels.end());
  std::vector<std::uint32_t>().swap(pixels);
  std::uint32_t right = 1, bottom = 1;
  for (const InkPiece& c : components) right = std::max(right, c.x1), bottom = std::max(bottom, c.y1);
  // Cells of about the median height: the power of two at or above it, 16 to 65 536 pixels.
  std::uint32_t shift = 4;
  while (shift < 16 && (std::int64_t(1) << shift) < m) ++shift;
  BoxGrid grid(right, bottom, shift);
  std::vector<std::uint32_t> kept;
  // Each kept component's own box, and the pieces joined to it chained from
  // it through `joined_next` (places in `components`).
  std::vector<InkPiece> body;
  std::vector<std::uint32_t> first_joined, joined_next(components.size(), kNoRun);
  std::vector<std::uint32_t> near;
  // Where no piece can be small (a median height of 1: a page of specks),
  // only accents join, and an accent needs a piece over twice its height, so
  // at least 3 pixels tall: lower pieces never take one and are left out of
  // the grid.
  const bool none_small = 100 >= 55 * m;
  for (std::uint32_t i : visit) {
    const InkPiece& c = components[i];
    const std::int64_t h = c.height(), w = c.width();
    const bool small = 100 * h < 55 * m;
    const std::int64_t reach = std::max(35 * m, 80 * h) / 100 + 1;
    // Across, by the reach too: a dot may stand off its stem's box by as
    // much as the gap over it.
    grid.query(std::int64_t(c.x0) - reach, std::int64_t(c.y0) - reach, std::int64_t(c.x1) + reach,
               std::int64_t(c.y1) + reach, near);
    std::uint32_t best = kNoRun;
    std::int64_t best_gap = 0;
    double best_distance = -1;  // to the ink facing the dot, worked out only for a tie
    const double centre = (double(c.x0) + double(c.x1)) / 2;
    auto ink_distance = [&](std::uint32_t k) {
      const InkPiece& b = body[k];
      const std::uint32_t e = std::uint32_t(std::max<std::int64_t>(b.height() / 8, 1));
      const bool above = std::uint64_t(c.y0) + c.y1 < std::uint64_t(b.y0) + b.y1;
      const auto [lo, hi] = above ? piece_ink_span(found, b.id, b.y0, b.y0 + e) : piece_ink_span(found, b.id, b.y1 - e, b.y1);
      if (lo > hi) return std::numeric_limits<double>::infinity();
      return centre < double(lo) ? double(lo) - centre : centre > double(hi) ? centre - double(hi) : 0.0;
    };
    for (std::uint32_t k : near) {
      const InkPiece& b = body[k];
      const std::int64_t sh = b.height(), sw = b.width();
      // The nearest of the component's pieces the candidate would join.
      std::optional<std::int64_t> gap;
      for (std::uint32_t j = kNoRun;;) {
        const InkPiece& s = j == kNoRun ? b : components[j];
        const std::int64_t overlap = std::int64_t(std::min(c.x1, s.x1)) - std::max(c.x0, s.x0);
        const std::int64_t g = c.y0 >= s.y1   ? std::int64_t(c.y0) - s.y1
                               : s.y0 >= c.y1 ? std::int64_t(s.y0) - c.y1
                                              : 0;
        bool accent_like = 100 * h < 50 * sh && 100 * h >= 15 * sh && w <= sw && 10 * overlap >= 7 * w;
        // An italic's dot stands off its stem's box by the slant, over the
        // gap between them: it lies as well over the ink of the stem's
        // facing rows, widened by that gap on each side.
        if (!accent_like && j == kNoRun && 100 * h < 50 * sh && 100 * h >= 15 * sh && w <= sw) {
          const std::uint32_t e = std::uint32_t(std::max<std::int64_t>(sh / 8, 1));
          const bool above = std::uint64_t(c.y0) + c.y1 < std::uint64_t(b.y0) + b.y1;
          const auto [lo, hi] = above ? piece_ink_span(found, b.id, b.y0, b.y0 + e) : piece_ink_span(found, b.id, b.y1 - e, b.y1);
          const std::int64_t apart = above ? std::int64_t(b.y0) - c.y1 : std::int64_t(c.y0) - b.y1;
          if (lo <= hi && apart >= 0)
            accent_like =
                10 * (std::min<std::int64_t>(c.x1, hi + apart) - std::max<std::int64_t>(c.x0, lo - apart)) >= 7 * w;
        }
        // An accent stands over or under the piece, not beside it: one that
        // shares the rows of a tall neighbour's top (the hook of the f after
        // an i's dot) is not its accent.
        const std::int64_t rows_shared = std::int64_t(std::min(c.y1, s.y1)) - std::max(c.y0, s.y0);
        accent_like = accent_like && 10 * rows_shared < 3 * h;
        const bool accent_near = accent_like && 100 * g <= 80 * h && 100 * g <= 35 * sh;
        const bool candidate = small ? 10 * overlap >= 3 * w && (100 * g <= 35 * m || accent_near) : accent_near;
        // A small piece within the rows of the box may lie far from the ink
        // in it: it is ranked by its gap to the nearest of that ink, so that
        // an i's dot beside the hook of the f after it (inside the box the
        // f's bar widens to the left) goes to the stem under it.
        const std::int64_t ranked = candidate && small && g == 0 ? nearest_piece_ink(found, s, c, reach) : g;
        if (candidate && (!gap || ranked < *gap)) gap = ranked;
        j = j == kNoRun ? first_joined[k] : joined_next[j];
        if (j == kNoRun) break;
      }
      if (!gap) continue;
      // The nearest wins; of equal gaps the one whose facing ink is nearer,
      // then the earliest kept (the grid lists them in no set order, some
      // more than once).
      bool wins = best == kNoRun || *gap < best_gap;
      if (!wins && *gap == best_gap && k != best) {
        if (best_distance < 0) best_distance = ink_distance(best);
        const double d = ink_distance(k);
        wins = d < best_distance || (d == best_distance && k < best);
        if (wins) best_distance = d;
      } else if (wins) {
        best_distance = -1;
      }
      if (wins) {
        best = k;
        best_gap = *gap;
      }
    }
    if (best == kNoRun) {
      if (!none_small || h >= 3) grid.add(std::uint32_t(kept.size()), c);
      kept_of[c.id] = std::uint32_t(kept.size());
      kept.push_back(i);
      body.push_back(c);
      first_joined.push_back(kNoRun);
      continue;
    }
    kept_of[c.id] = best;
    joined_next[i] = first_joined[best];
    first_joined[best] = i;
    InkPiece& s = components[kept[best]];
    const InkPiece before{s.x0, s.y0, s.x1, s.y1};
    s.x0 = std::min(s.x0, c.x0);
    s.y0 = std::min(s.y0, c.y0);
    s.x1 = std::max(s.x1, c.x1);
    s.y1 = std::max(s.y1, c.y1);
    s.area += c.area;
    grid.grow(best, before, s);
  }
  return kept;
}

// The marks of the kept pieces named by `kept` (places in `boxes` and
// `areas`), in its order, each with its line from `line_of`, their masks
// filled in one pass over the runs in raster order (`kept_of` gives each
// piece's place in `kept`).
std::vector<InkMark> marks_of_components(const InkPieces& found, std::span<const MarkBox> boxes,
                                         std::span<const std::uint32_t> areas, const std::vector<std::uint32_t>& kept,
                                         const std::vector<std::uint32_t>& kept_of,
                                         const std::vector<std::uint32_t>& line_of) {
  // Each mark made once in its place: a small mask (a speck) held in the
  // mark, a larger one a stretch of one buffer for the page, so that a noisy
  // page of tens of thousands of specks makes one allocation, not one per
  // speck. `base` is where each mask's first byte is written.
  std::vector<InkMark> marks(kept.size());
  std::vector<std::uint8_t*> base(kept.size());
  std::vector<std::pair<std::uint32_t, std::size_t>> large;  // place, offset in the buffer
  std::size_t buffer_size = 0;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const MarkBox& c = boxes[kept[k]];
    InkMark& m = marks[k];
    m.x0 = c.x0, m.y0 = c.y0, m.x1 = c.x1, m.y1 = c.y1;
    m.area = areas[kept[k]];
    m.line = line_of[k];
    const std::size_t size = std::size_t(m.width()) * m.height();
    if (size <= MaskBytes::kInline) {
      m.mask = MaskBytes::zeros(size);
      base[k] = m.mask.data();
    } else {
      large.emplace_back(std::uint32_t(k), buffer_size);
      buffer_size += size;
    }
  }
  {
    SharedMaskBuffer buffer(buffer_size);
    for (const auto& [k, offset] : large) {
      InkMark& m = marks[k];
      m.mask = MaskBytes(buffer, offset, std::size_t(m.width()) * m.height());
      base[k] = buffer.data() + offset;
    }
  }
  const std::uint32_t rows = std::uint32_t(found.row_start.size()) - 1;
  for (std::uint32_t y = 0; y < rows; ++y)
    for (std::uint32_t r = found.row_start[y]; r < found.row_start[y + 1]; ++r) {
      const InkRun& run = found.runs[r];
      const std::uint32_t k = kept_of[run.link];
      if (k == kNoRun) continue;
      const InkMark& m = marks[k];
      std::uint8_t* row = base[k] + std::size_t(y - m.y0) * m.width();
      std::fill(row + (run.x0 - m.x0), row + (run.x1 - m.x0), std::uint8_t(1));
    }
  return marks;
}

InkMark merge_marks(const InkMark& a, const InkMark& b) {
  InkMark m;
  m.x0 = std::min(a.x0, b.x0);
  m.y0 = std::min(a.y0, b.y0);
  m.x1 = std::max(a.x1, b.x1);
  m.y1 = std::max(a.y1, b.y1);
  m.line = a.line;
  m.mask.assign(std::size_t(m.width()) * m.height(), 0);
  for (const InkMark* src : {&a, &b})
    for (std::uint32_t y = 0; y < src->height(); ++y)
      for (std::uint32_t x = 0; x < src->width(); ++x)
        if (src->mask[std::size_t(y) * src->width() + x])
          m.mask[std::size_t(y + src->y0 - m.y0) * m.width() + (x + src->x0 - m.x0)] = 1;
  m.area = std::uint32_t(std::count(m.mask.begin(), m.mask.end(), std::uint8_t(1)));
  return m;
}

struct Union {
  double height, width;
};
Union union_box(const InkMark& a, const InkMark& b) {
  return {double(std::max(a.y1, b.y1) - std::min(a.y0, b.y0)), double(std::max(a.x1, b.x1) - std::min(a.x0, b.x0))};
}

// The height of a line's tall marks: the ninth decile of its marks' heights,
// at least 1. `scratch` is working space.
double line_height(std::span<const InkMark> line, std::vector<std::uint32_t>& scratch) {
  std::vector<std::uint32_t>& heights = scratch;
  heights.clear();
  for (const InkMark& m : line) heights.push_back(m.height());
  return std::max<std::uint32_t>(counted_element(heights, 9 * (heights.size() - 1) / 10), 1);
}

// Whether a join can happen in the line: every join takes two marks below
// 0.6 of the line's height.
bool line_has_small_pieces(std::span<const InkMark> line, std::vector<std::uint32_t>& scratch) {
  const double small = 0.6 * line_height(line, scratch);
  std::size_t below = 0;
  for (const InkMark& m : line) below += m.height() < small;
  return below >= 2;
}

// Small pieces of one line joined to each other: overlapping or touching
// fragments first, then stacked pieces (a colon) and slender side-by-side
// pairs of one size (a broken letter). The line's marks are appended to
// `out`; `line` is left in a moved-from state; `scratch` is working space.
void join_line_pieces(std::vector<InkMark>& line, std::vector<InkMark>& out, std::vector<std::uint32_t>& scratch) {
  const double H = line_height(line, scratch);
  const double small = 0.6 * H, fit = 0.75 * H, tiny = 0.3 * H;

  auto fits = [&](const InkMark& a, const InkMark& b) {
    const Union u = union_box(a, b);
    return u.height < fit && u.width < fit;
  };
  auto qualifies = [&](const InkMark& a, const InkMark& b) {
    if (!(a.height() < small && b.height() < small) || !fits(a, b)) return false;
    const std::int64_t vertical = std::int64_t(std::max(a.y0, b.y0)) - std::min(a.y1, b.y1);
    const std::int64_t horizontal = std::int64_t(std::max(a.x0, b.x0)) - std::min(a.x1, b.x1);
    return a.height() < tiny && b.height() < tiny ? vertical <= 2 && horizontal < 3 : vertical < 0 && horizontal < 0;
  };
  // Joins the first qualifying pair (i < j, i outer) again and again until
  // none is left. The line comes ordered by x0 and a join keeps the first
  // mark's x0, so it stays ordered; a pair spans less than `fit` in x, which
  // bounds the partners of a mark to a window of x0. No pair before mark i
  // qualifies (the scan has passed it); after a join at i only pairs (a, i)
  // with a < i can newly qualify, and the first of them is joined next.
  std::vector<bool> gone(line.size(), false);
  auto after = [&](std::size_t k) {
    do ++k;
    while (k < line.size() && gone[k]);
    return k;
  };
  for (std::size_t i = 0; i < line.size();) {
    std::size_t partner = line.size();
    for (std::size_t j = after(i); j < line.size() && double(line[j].x0) - double(line[i].x0) < fit; j = after(j))
      if (qualifies(line[i], line[j])) {
        partner = j;
        break;
      }
    if (partner == line.size()) {
      i = after(i);
      continue;
    }
    line[i] = merge_marks(line[i], line[partner]);
    gone[partner] = true;
    for (;;) {
      std::size_t first = line.size();
      for (std::size_t a = i; a-- > 0 && double(line[i].x0) - double(line[a].x0) < fit;)
        if (!gone[a] && qualifies(line[a], line[i])) first = a;
      if (first == line.size()) break;
      line[first] = merge_marks(line[first], line[i]);
      gone[i] = true;
      i = first;
    }
  }
  std::size_t live = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (gone[k]) continue;
    if (live != k) line[live] = std::move(line[k]);  // never onto itself: a moved-from mask is empty
    ++live;
  }
  line.resize(live);
  // Joins keep the order by x0 (see above); the sort only guards it.
  auto by_x0 = [](const InkMark& a, const InkMark& b) { return a.x0 < b.x0; };
  if (!std::is_sorted(line.begin(), line.end(), by_x0)) std::stable_sort(line.begin(), line.end(), by_x0);

  std::size_t k = 0;
  for (; k + 1 < line.size(); ++k) {
    const InkMark& a = line[k];
    const InkMark& b = line[k + 1];
    const double ha = a.height(), hb = b.height(), wa = a.width(), wb = b.width();
    const double min_h = std::min(ha, hb), min_w = std::min(wa, wb);
    const InkMark& top = b.y0 < a.y0 ? b : a;
    const double top_h = top.height(), top_w = top.width();
    const bool both_small = ha < small && hb < small;
    const double g = double(std::max(a.y0, b.y0)) - double(std::min(a.y1, b.y1));
    const bool stacked = both_small && fits(a, b) && top_h <= 1.5 * top_w && top_w <= 1.5 * top_h && g >= 0 &&
                         g <= 1.2 * min_h &&
                         double(std::min(a.x1, b.x1)) - double(std::max(a.x0, b.x0)) >= 0.7 * min_w;
    const bool similar = std::max(ha, hb) / min_h <= 1.35 && both_small && std::max(wa, wb) / min_w <= 1.6 &&
                         fits(a, b);
    const double gap = double(b.x0) - double(a.x1);
    const bool slender = double(std::min(a.y1, b.y1)) - double(std::max(a.y0, b.y0)) >= 0.7 * min_h &&
                         gap >= 0 && gap <= 0.6 * min_w && ha >= 1.25 * wa && hb >= 1.25 * wb;
    if (stacked || (similar && slender)) {
      out.push_back(merge_marks(a, b));
      ++k;
    } else {
      out.push_back(std::move(line[k]));  // never read again: the next pair starts at k + 1
    }
  }
  if (k < line.size()) out.push_back(std::move(line[k]));
}

}  // namespace

namespace {

// The reading order of the marks grouped in `lines`: by line, then x0
// (`x0_of`), equal ones in their order; `line_of` gets each mark's line, and
// keeps what it held for a mark in no line. The grouping gives each line
// ordered by x0 already, so each is appended as it comes, with only runs of
// equal x0 put back in index order: a noisy page's tens of thousands of
// specks are not sorted over again.
template <class X0>
std::vector<std::uint32_t> order_in_lines(std::vector<MarkLine>& lines, std::size_t count, X0 x0_of,
                                          std::vector<std::uint32_t>& line_of) {
  std::vector<std::uint32_t> order;
  order.reserve(count);
  auto before = [&](std::uint32_t a, std::uint32_t b) { return x0_of(a) < x0_of(b) || (x0_of(a) == x0_of(b) && a < b); };
  for (std::size_t l = 0; l < lines.size(); ++l) {
    MarkLine& line = lines[l];
    for (std::uint32_t i : line) line_of[i] = std::uint32_t(l);
    if (!std::is_sorted(line.begin(), line.end(), before)) std::sort(line.begin(), line.end(), before);
    order.insert(order.end(), line.begin(), line.end());
  }
  if (order.size() == count) return order;
  // Lines that did not hold every mark once: the whole order is sorted.
  order.resize(count);
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  stable_order_by(order, x0_of);
  stable_order_by(order, [&](std::uint32_t i) { return line_of[i]; });
  return order;
}

// The marks' reading order: by line, then x0, equal ones in their order. The
// lines are written into the marks.
std::vector<std::uint32_t> reading_order(std::vector<InkMark>& marks) {
  std::vector<MarkLine> lines = lines_of_marks(marks);
  std::vector<std::uint32_t> line_of(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) line_of[i] = marks[i].line;
  std::vector<std::uint32_t> order =
      order_in_lines(lines, marks.size(), [&](std::uint32_t i) { return marks[i].x0; }, line_of);
  for (std::size_t i = 0; i < marks.size(); ++i) marks[i].line = line_of[i];
  return order;
}

// Puts marks[order[k]] at k, following the cycles of the permutation, so that
// no second array of marks is made.
void apply_order(std::vector<InkMark>& marks, std::vector<std::uint32_t>& order) {
  for (std::uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    InkMark held = std::move(marks[start]);
    std::uint32_t at = start;
    for (;;) {
      const std::uint32_t from = order[at];
      order[at] = at;
      if (from == start) {
        marks[at] = std::move(held);
        break;
      }
      marks[at] = std::move(marks[from]);
      at = from;
    }
  }
}

}  // namespace

void assign_mark_lines(std::vector<InkMark>& marks) {
  std::vector<std::uint32_t> order = reading_order(marks);
  apply_order(marks, order);
}

std::vector<std::array<std::uint32_t, 4>> ink_component_boxes(const GreyScan& scan, std::uint8_t threshold) {
  std::vector<std::array<std::uint32_t, 4>> boxes;
  for (const InkPiece& c : find_components(scan, threshold).pieces) boxes.push_back({c.x0, c.y0, c.x1, c.y1});
  return boxes;
}

std::vector<InkMark> segment_marks(const GreyScan& scan, std::uint8_t threshold) {
  std::vector<InkMark> marks;
  {
    // The runs and pieces are freed once the masks are filled, before the
    // lines are built.
    InkPieces found = find_components(scan, threshold);
    std::vector<InkPiece>& components = found.pieces;
    if (components.empty()) return {};
    const std::int64_t median = median_height(components);
    // Which kept component each piece goes to (specks none).
    std::vector<std::uint32_t> kept_of(components.size(), kNoRun);
    drop_specks(components, median);
    std::vector<std::uint32_t> kept = join_small_components(found, median, kept_of);
    // The kept pieces in reading order, grouped into lines on their boxes
    // before the marks are made, so that the marks are made in their places
    // and never moved: the same lines and order as the marks' own grouping.
    // The pieces are let go once their boxes and areas are read, before the
    // lines are grouped.
    std::vector<MarkBox> boxes;
    std::vector<std::uint32_t> areas;
    boxes.reserve(kept.size());
    areas.reserve(kept.size());
    for (std::uint32_t k : kept) {
      const InkPiece& c = components[k];
      boxes.push_back({c.x0, c.y0, c.x1, c.y1});
      areas.push_back(c.area);
    }
    std::vector<InkPiece>().swap(components);
    std::vector<MarkLine> lines = lines_of_boxes(boxes);
    std::vector<std::uint32_t> line_of(kept.size(), 0);
    const std::vector<std::uint32_t> order =
        order_in_lines(lines, kept.size(), [&](std::uint32_t i) { return boxes[i].x0; }, line_of);
    std::vector<MarkLine>().swap(lines);
    std::vector<std::uint32_t> place(kept.size());
    std::vector<std::uint32_t> line_in_order(kept.size());
    for (std::uint32_t p = 0; p < order.size(); ++p) place[order[p]] = p, line_in_order[p] = line_of[order[p]];
    for (std::uint32_t& k : kept_of)
      if (k != kNoRun) k = place[k];
    marks = marks_of_components(found, boxes, areas, order, kept_of, line_in_order);
  }
  // Each line's pieces joined in a reused buffer and written back over the
  // line: a line never gives more marks than it had, so what is written lies
  // at or before what is still to read.
  std::vector<InkMark> line, joined;
  std::vector<std::uint32_t> scratch;
  std::size_t written = 0;
  for (std::size_t start = 0; start < marks.size();) {
    std::size_t end = start;
    while (end < marks.size() && marks[end].line == marks[start].line) ++end;
    // A line where nothing can join (a line of specks, a line of letters
    // alone) stays as it is, moved down over what earlier joins freed.
    if (!line_has_small_pieces(std::span<const InkMark>(marks.data() + start, end - start), scratch)) {
      if (written != start) std::move(marks.begin() + std::ptrdiff_t(start), marks.begin() + std::ptrdiff_t(end),
                                      marks.begin() + std::ptrdiff_t(written));
      written += end - start;
      start = end;
      continue;
    }
    line.assign(std::make_move_iterator(marks.begin() + std::ptrdiff_t(start)),
                std::make_move_iterator(marks.begin() + std::ptrdiff_t(end)));
    joined.clear();
    join_line_pieces(line, joined, scratch);
    for (InkMark& m : joined) marks[written++] = std::move(m);
    start = end;
  }
  // The lines are grouped once: a join merges two marks of one line into a
  // mark of that line that keeps the first one's x0, so every line stays
  // whole, in its place and ordered by x0.
  marks.resize(written);
  return marks;
}

std::uint8_t otsu_threshold(const GreyScan& scan) {
  // A page's histogram is counted a stretch of a megabyte at a time on the
  // helper threads, and the counts summed.
  constexpr std::size_t kStretch = std::size_t(1) << 20;
  const std::size_t stretches = (scan.pixels.size() + kStretch - 1) / kStretch;
  std::vector<std::array<std::uint64_t, 256>> parts(stretches, std::array<std::uint64_t, 256>{});
  for_each_index(stretches, 2, [&](std::size_t k) {
    const std::size_t begin = k * kStretch, end = std::min(scan.pixels.size(), begin + kStretch);
    add_grey_histogram(scan.pixels.data() + begin, end - begin, parts[k].data());
  });
  std::uint64_t histogram[256] = {};
  for (const auto& part : parts)
    for (int v = 0; v < 256; ++v) histogram[v] += part[std::size_t(v)];
  const double n = double(scan.pixels.size());
  double total = 0;
  for (int v = 0; v < 256; ++v) total += double(v) * double(histogram[v]);
  std::uint8_t threshold = 128;
  double best = 0, dark = 0, dark_sum = 0;
  for (int t = 0; t < 256; ++t) {
    dark += double(histogram[t]);
    if (dark == 0) continue;
    const double light = n - dark;
    if (light == 0) break;
    dark_sum += double(t) * double(histogram[t]);
    const double d = dark_sum / dark - (total - dark_sum) / light;
    const double score = dark * light * d * d;
    if (score > best) {
      best = score;
      threshold = std::uint8_t(t);
    }
  }
  return threshold;
}

}  // namespace quillora
