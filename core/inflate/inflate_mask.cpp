/*
 * Swells a mask by growing discs from its boundary points, then shapes the ring they make.
 * Pipeline::run passes its grids from stage to stage: ink depth gives the thickness, the empty
 * pixels owned by each boundary point give its free room, and both set the disc radius. Later
 * stages edit the ring until creases joins ink and ring into one mask, which open_and_fill_holes
 * smooths and rids of stray holes. Buffers are moved on through spare_, so a stage cannot be
 * reordered without checking who holds them.
 */
#include "core/inflate/inflate_mask.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/inflate/skeleton_thinning.h"

namespace quillora {

namespace {

// Lengths of pixel offsets: their squares are exact, so the plain root is as
// good as hypot and much cheaper.
inline double norm(double x, double y) { return std::sqrt(x * x + y * y); }

// Swapping with an empty vector gives up the storage at once, which clear() would not.
template <class T, class A>
void release(std::vector<T, A>& v) {
  std::vector<T, A>().swap(v);
}

// Calls row(y, x_lo, x_hi) for every grid row of the disc of radius r about
// pixel (cx, cy): the pixels with dx² + dy² ≤ r², clipped to the grid.
template <class Row>
void for_disc_rows(std::size_t w, std::size_t h, long cx, long cy, double r, Row row) {
  // Written as a negation so that a NaN radius draws nothing, like a negative one. Radius 0 draws
  // the centre alone.
  if (!(r >= 0)) return;
  const double r2 = r * r;
  const long c = long(std::ceil(r));
  for (long dy = -c; dy <= c; ++dy) {
    const long y = cy + dy;
    if (y < 0 || y >= long(h)) continue;
    const double left = r2 - double(dy * dy);
    if (left < 0) continue;
    // The root may round across a whole number, so the two loops settle dx by comparing squares.
    // Radius 2.5 gives rows of 3, 5, 5, 5 and 3 pixels.
    long dx = long(std::floor(std::sqrt(left)));
    while (double((dx + 1) * (dx + 1) + dy * dy) <= r2) ++dx;
    while (dx >= 0 && double(dx * dx + dy * dy) > r2) --dx;
    if (dx < 0) continue;
    const long lo = std::max(0L, cx - dx), hi = std::min(long(w) - 1, cx + dx);
    if (lo <= hi) row(std::size_t(y), std::size_t(lo), std::size_t(hi));
  }
}

// Every value replaced by the sum over i − r … i + r along rows (or columns),
// clipped to the grid, divided by the full window 2r + 1. Columns are summed
// side by side, row after row, keeping the last r + 1 original rows.
void box_pass(GridVector<float>& f, std::size_t w, std::size_t h, std::size_t r, bool along_rows) {
  // Dividing by the full window makes pixels beyond the grid count as 0, so values fade at the
  // border: with r = 1 a row of 3 3 3 becomes 2 3 2.
  const double div = double(2 * r + 1);
  if (along_rows) {
    std::vector<float> line(w);
    for (std::size_t l = 0; l < h; ++l) {
      float* row = f.data() + l * w;
      std::copy(row, row + w, line.begin());
      double sum = 0;
      for (std::size_t i = 0; i <= std::min(r, w - 1); ++i) sum += line[i];
      for (std::size_t i = 0; i < w; ++i) {
        row[i] = float(sum / div);
        if (i + r + 1 < w) sum += line[i + r + 1];
        if (i >= r) sum -= line[i - r];
      }
    }
    return;
  }
  std::vector<double> sum(w, 0.0);
  for (std::size_t i = 0; i <= std::min(r, h - 1); ++i)
    for (std::size_t c = 0; c < w; ++c) sum[c] += f[i * w + c];
  // Row i − r has already been overwritten when it must leave the sum, so its original is taken
  // from here. Rows take turns in r + 1 slots: with r = 2, rows 3, 4 and 5 sit in slots 0, 1 and
  // 2, and row 5 drops row 3 before row 6 reuses its slot.
  std::vector<float> kept((r + 1) * w);
  for (std::size_t i = 0; i < h; ++i) {
    float* row = f.data() + i * w;
    std::copy(row, row + w, kept.begin() + std::ptrdiff_t((i % (r + 1)) * w));
    for (std::size_t c = 0; c < w; ++c) row[c] = float(sum[c] / div);
    if (i + r + 1 < h) {
      const float* ahead = f.data() + (i + r + 1) * w;
      for (std::size_t c = 0; c < w; ++c) sum[c] += ahead[c];
    }
    if (i >= r) {
      const float* old = kept.data() + ((i - r) % (r + 1)) * w;
      for (std::size_t c = 0; c < w; ++c) sum[c] -= old[c];
    }
  }
}

// The settings as the stages use them: lengths in font units are halved into pixels, while
// pressure, elasticity, calm, round and entry are plain factors. An amount of 20 becomes a reach
// of 10 pixels.
struct Settings {
  double amount, tension, softness, pressure, elasticity, calm, round, tip, lip, flare, fusion, entry;
  explicit Settings(const InflateSettings& s)
      : amount(std::max(0.0, s.amount) / 2),
        tension(std::max(0.0, s.tension) / 2),
        softness(std::max(0.0, s.softness) / 2),
        pressure(std::max(0.0, s.pressure)),
        elasticity(std::max(0.0, s.elasticity)),
        calm(std::min(1.0, std::max(0.0, s.calm))),
        round(std::min(1.0, std::max(0.0, s.round_ends))),
        tip(std::max(0.0, s.tip) / 2),
        lip(std::max(0.0, s.lip) / 2),
        flare(std::max(0.0, s.flare) / 2),
        fusion(std::max(0.0, s.fusion) / 2),
        entry(std::max(0.0, s.entry)) {
    // A NaN field counts as 0 like a negative one.
    for (double* v : {&amount, &tension, &softness, &pressure, &elasticity, &calm, &round, &tip, &lip, &flare,
                      &fusion, &entry})
      if (std::isnan(*v)) *v = 0;
  }
};

// A place where two lobes meet. w is the mean distance of the two touching pixels from their
// owners, so a small w lies close to the ink; thickness is that of the thinner side.
struct Crease {
  double w;
  std::size_t pixel;
  double thickness;
};

// Good for one run() only, because later stages move or release fields that earlier ones filled.
// The mask is held by reference and must outlive the object.
class Pipeline {
 public:
  Pipeline(std::size_t w, std::size_t h, const PixelMask& m, const InflateSettings& s)
      : w_(w), h_(h), n_(w * h), M_(m), s_(s) {}

  PixelMask run() {
    distances();
    thickness_and_points();
    ownership();
    room_and_pinch();
    swelling_ring();
    // Closing can add ring pixels, so it comes before round_ends, which trims them again beyond
    // the stroke ends.
    if (s_.softness >= 1) closing();
    if (s_.round > 0) round_ends();
    PixelMask F = creases();
    tension_and_holes(F);
    return F;
  }

 private:
  double px(std::size_t k) const { return double(k % w_); }
  double py(std::size_t k) const { return double(k / w_); }
  bool interior(std::size_t k) const {
    const std::size_t x = k % w_, y = k / w_;
    return x >= 1 && y >= 1 && x + 2 <= w_ && y + 2 <= h_;
  }

  // Stage 1: distances inside and outside the ink.
  void distances() { D_in_ = distance_to_empty(w_, h_, M_); }

  // Stages 2 to 4: the local thickness, the boundary points and their averages.
  void thickness_and_points() {
    // T holds the radius of the largest ridge disc covering each pixel. Only pixels about as deep
    // as their deepest neighbour draw one: across a bar with depths 1 2 3 4 5 4 3 2 1, just the
    // row of 5 passes, and its discs carry 5 out to both edges.
    GridDoubles T(n_, 0.0);
    for (std::size_t y = 1; y + 1 < h_; ++y)
      for (std::size_t x = 1; x + 1 < w_; ++x) {
        const std::size_t p = y * w_ + x;
        if (!M_[p]) continue;
        const double r = D_in_[p];
        const double m4 = std::max({D_in_[p - 1], D_in_[p + 1], D_in_[p - w_], D_in_[p + w_]});
        if (r >= m4 - 0.5)
          for_disc_rows(w_, h_, long(x), long(y), r, [&](std::size_t row, std::size_t lo, std::size_t hi) {
            for (std::size_t q = row * w_ + lo; q <= row * w_ + hi; ++q) T[q] = std::max(T[q], r);
          });
      }
    std::vector<double> t;
    point_of_pixel_.assign(n_, -1);
    for (std::size_t y = 1; y + 1 < h_; ++y)
      for (std::size_t x = 1; x + 1 < w_; ++x) {
        const std::size_t p = y * w_ + x;
        // A boundary point is an ink pixel with at least one empty neighbour above, below, left or
        // right.
        if (!M_[p] || (M_[p - 1] && M_[p + 1] && M_[p - w_] && M_[p + w_])) continue;
        point_of_pixel_[p] = std::int32_t(points_.size());
        points_.push_back({std::uint32_t(x), std::uint32_t(y)});
        t.push_back(std::max(1.0, T[p]));
      }
    spare_ = std::move(T);
    T15_ = smooth_point_values(w_, h_, points_, smooth_point_values(w_, h_, points_, t, 15), 15);
    T40_ = s_.calm > 0 ? smooth_point_values(w_, h_, points_, smooth_point_values(w_, h_, points_, T15_, 40), 40)
                       : T15_;
    std::vector<double> sorted = T15_;
    std::sort(sorted.begin(), sorted.end());
    // The floor keeps the division by median_ in swelling_ring defined, even without points. For
    // an even count the upper middle value is taken: 3 4 6 9 gives 6.
    median_ = sorted.empty() ? 1e-6 : std::max(sorted[sorted.size() / 2], 1e-6);
  }

  // Stage 5: each empty pixel near the ink is claimed by its nearest boundary point.
  void ownership() {
    const double f = s_.elasticity > 0 ? 1.8 : 1.0;
    // The largest radius swelling_ring can ask for, plus 2 pixels, so ring pixels near the limit
    // still find an owner. Amount 10, pressure 0.5 and some elasticity give 1.5 · 10 · 1.8 + 2 =
    // 29.
    const double E = (1 + s_.pressure) * s_.amount * f + 2;
    D_out_ = std::move(spare_);
    owner_ = boundary_owners(w_, h_, M_, E, D_out_);
    // Owners change from pixel index to point number here. Ink on the grid's outermost rows and
    // columns has no point, so pixels nearest to it end up with −1.
    for (std::int32_t& o : owner_)
      if (o >= 0) o = point_of_pixel_[std::size_t(o)];
  }

  // Stage 6: how far each point reaches out unhindered, and how pinched it is.
  void room_and_pinch() {
    const double a = s_.amount;
    std::vector<double> room(points_.size(), 0.0);
    // A point's room is the distance of the farthest empty pixel it owns, up to the amount. In a
    // narrow gap the far half belongs to the other side, so the room stays small.
    for (std::size_t q = 0; q < n_; ++q) {
      const std::int32_t i = owner_[q];
      if (M_[q] || i < 0 || !(D_out_[q] <= a)) continue;
      room[std::size_t(i)] = std::max(room[std::size_t(i)], std::min(a, D_out_[q]));
    }
    pinch_.assign(points_.size(), 0.0);
    for (std::size_t i = 0; i < points_.size(); ++i) {
      const long x = long(points_[i].x), y = long(points_[i].y);
      double m = 0;
      for (long yy = std::max(0L, y - 2); yy <= std::min(long(h_) - 1, y + 2); ++yy)
        for (long xx = std::max(0L, x - 2); xx <= std::min(long(w_) - 1, x + 2); ++xx) {
          const std::int32_t j = point_of_pixel_[std::size_t(yy) * w_ + std::size_t(xx)];
          if (j >= 0) m = std::max(m, room[std::size_t(j)]);
        }
      // One pixel of shortfall is forgiven as grid coarseness. With amount 10, a room of 4 gives a
      // pinch of 5, and a room of 9 or more gives 0. The best room in the 5 × 5 window is used, so
      // one point that owns few pixels does not look pinched.
      pinch_[i] = std::max(0.0, a - m - 1);
    }
    spare_ = std::move(D_out_);
    const auto rho = std::size_t(std::round((25 * s_.calm + 45) / 2));
    pinch_ = smooth_point_values(w_, h_, points_, smooth_point_values(w_, h_, points_, pinch_, rho), rho);
  }

  // Stage 7: a disc about every boundary point, sized by thickness and pinch.
  void swelling_ring() {
    ring_.assign(n_, 0);
    for (std::size_t i = 0; i < points_.size(); ++i) {
      const double b = T15_[i] + s_.calm * (T40_[i] - T15_[i]);
      double s = 1;
      // Thicker than the median swells more, thinner less. With elasticity 0.5, a quarter of the
      // median gives 0.5, and four times the median gives 2, cut to 1.8. Raising that cap also
      // means raising it in ownership and in inflate_grid.
      if (s_.elasticity > 0) s = std::min(1.8, std::max(0.45, std::pow(b / median_, s_.elasticity)));
      const double r = s * (pinch_[i] * s_.pressure + s_.amount);
      for_disc_rows(w_, h_, long(points_[i].x), long(points_[i].y), r,
                    [&](std::size_t row, std::size_t lo, std::size_t hi) {
                      for (std::size_t q = row * w_ + lo; q <= row * w_ + hi; ++q)
                        if (!M_[q]) ring_[q] = 1;
                    });
    }
    release(pinch_);
    release(T40_);
  }

  // Stage 8: notches between outer lobes filled by a blurred union; counters never.
  void closing() {
    PixelMask U(n_);
    for (std::size_t i = 0; i < n_; ++i) U[i] = (M_[i] || ring_[i]) ? 1 : 0;
    // Labelled before the blur, while counters are still apart from the outside. The corner pixel
    // names the outside region; a label of 0 there means it is covered, and then nothing is added.
    const BackgroundLabels labels = label_background(w_, h_, U);
    const std::uint32_t outside = labels.labels[0];
    GridVector<float> F(n_);
    for (std::size_t i = 0; i < n_; ++i) F[i] = U[i] ? 1.0f : 0.0f;
    release(U);
    const auto r = std::size_t(std::round(s_.softness));
    // Three box passes in each direction come close to a Gaussian blur.
    for (int k = 0; k < 3; ++k) {
      box_pass(F, w_, h_, r, true);
      box_pass(F, w_, h_, r, false);
    }
    // The ring also loses pixels here: one whose blurred value is 0.5 or less goes, which rounds
    // off sharp bumps.
    for (std::size_t i = 0; i < n_; ++i) {
      if (M_[i])
        ring_[i] = 0;
      else if (F[i] > 0.5f)
        ring_[i] = (ring_[i] || (outside != 0 && labels.labels[i] == outside)) ? 1 : 0;
      else
        ring_[i] = 0;
    }
  }

  // Stage 9: the ring beyond each stroke end trimmed to a disc about the end of the centre line.
  void round_ends() {
    PixelMask S = M_;
    thin_to_skeleton(w_, h_, S);
    clear_skeleton_corners(w_, h_, S);
    SkeletonGraph g = skeleton_graph(w_, h_, S);
    // Short side branches of the centre line are pruned, since their free ends are not real stroke
    // ends. At a junction 10 pixels deep a branch of 14 pixels goes and one of 15 stays. The graph
    // is rebuilt after each round, because a junction may then have become part of a plain chain.
    for (int round = 0; round < 4; ++round) {
      bool cleared = false;
      for (std::size_t c = 0; c < g.chains.size(); ++c) {
        const auto [a, b] = g.ends[c];
        if (a < 0 || b < 0) continue;
        const int da = g.degree[std::size_t(a)], db = g.degree[std::size_t(b)];
        std::int64_t junction = -1;
        if (da == 1 && db >= 3) junction = b;
        if (db == 1 && da >= 3) junction = a;
        if (junction < 0 || !(1.5 * D_in_[std::size_t(junction)] > double(g.chains[c].size()))) continue;
        for (std::int64_t p : g.chains[c]) S[std::size_t(p)] = 0;
        cleared = true;
      }
      if (!cleared) break;
      g = skeleton_graph(w_, h_, S);
    }
    if (std::find(S.begin(), S.end(), 1) == S.end()) return;
    DistanceField skeleton_field = distance_field(w_, h_, S, true, std::move(spare_));
    spare_ = std::move(skeleton_field.dist);
    const GridIndices nearest = std::move(skeleton_field.nearest);

    // The end table, keyed by the end pixel; S marks its keys with 2.
    struct End {
      std::size_t pixel;
      double ux, uy, reach;
    };
    std::vector<End> table;
    // The outward direction is taken from a pixel further in to the end pixel, over a distance
    // that grows with the stroke: depth 9.4 looks 9 pixels back, depth 3 looks 6. An end met twice
    // keeps the later direction.
    auto add_end = [&](const std::vector<std::int64_t>& chain, bool from_first) {
      const std::size_t count = chain.size();
      const auto end = std::size_t(from_first ? chain.front() : chain.back());
      const double d = D_in_[end];
      std::size_t k = d >= 7 ? std::size_t(std::floor(d)) : 6;
      k = std::min(k, count - 1);
      const auto inner = std::size_t(from_first ? chain[k] : chain[count - 1 - k]);
      const double vx = px(end) - px(inner), vy = py(end) - py(inner);
      const double len = std::max(norm(vx, vy), 1e-6);
      for (End& e : table)
        if (e.pixel == end) {
          e = {end, vx / len, vy / len, 0};
          return;
        }
      table.push_back({end, vx / len, vy / len, 0});
    };
    for (std::size_t c = 0; c < g.chains.size(); ++c) {
      const auto& chain = g.chains[c];
      if (chain.size() < 8) continue;
      if (g.ends[c].first >= 0 && g.degree[std::size_t(chain.front())] == 1) add_end(chain, true);
      if (g.ends[c].second >= 0 && g.degree[std::size_t(chain.back())] == 1) add_end(chain, false);
    }
    if (table.empty()) return;
    std::sort(table.begin(), table.end(), [](const End& a, const End& b) { return a.pixel < b.pixel; });
    // The mark spares most lookups a search, and it guarantees that the binary search in entry_of
    // finds its key.
    for (const End& e : table) S[e.pixel] = 2;
    auto entry_of = [&](std::size_t c) -> End* {
      if (S[c] != 2) return nullptr;
      auto it = std::lower_bound(table.begin(), table.end(), c, [](const End& e, std::size_t k) { return e.pixel < k; });
      return &*it;
    };
    // The reach must be complete before any pixel is cleared, hence two sweeps. It is the farthest
    // extent of ink or ring straight ahead of the end.
    for (std::size_t q = 0; q < n_; ++q) {
      if (!M_[q] && !ring_[q]) continue;
      End* e = entry_of(std::size_t(nearest[q]));
      if (!e) continue;
      const double p = (px(q) - px(e->pixel)) * e->ux + (py(q) - py(e->pixel)) * e->uy;
      if (p > e->reach) e->reach = p;
    }
    // Full rounding cuts at the reach itself; as round nears 0 the limit grows to about √2 times
    // it, roughly the corner of a square end. At 0.5 a reach of 20 cuts beyond 24.14.
    const double factor = 1 + 0.414 * (1 - s_.round);
    for (std::size_t q = 0; q < n_; ++q) {
      if (!ring_[q]) continue;
      const End* e = entry_of(std::size_t(nearest[q]));
      if (!e) continue;
      const double vx = px(q) - px(e->pixel), vy = py(q) - py(e->pixel);
      if (vx * e->ux + vy * e->uy > 0 && norm(vx, vy) > e->reach * factor) ring_[q] = 0;
    }
  }

  // Stage 10: creases where two lobes meet, their entries into the ink, and the combined shape.
  PixelMask creases() {
    PixelMask outside(n_);
    for (std::size_t i = 0; i < n_; ++i) outside[i] = (!M_[i] && !ring_[i]) ? 1 : 0;
    GridDoubles depth = distance_field(w_, h_, outside, false, std::move(spare_)).dist;
    release(outside);
    PixelMask C(n_, 0), X(n_, 0);
    std::vector<Crease> seeds;
    const double span = std::max(s_.amount - s_.fusion, 1.0);
    const double Lf = std::max(1.0, s_.flare + s_.amount / 2);
    auto unit_from_owner = [&](std::size_t p, std::int32_t o, double& d) {
      const GridPoint a = points_[std::size_t(o)];
      const double vx = px(p) - a.x, vy = py(p) - a.y;
      d = std::max(norm(vx, vy), 1e-6);
      return std::pair<double, double>{vx / d, vy / d};
    };
    for (std::size_t y = 1; y + 1 < h_; ++y)
      for (std::size_t x = 1; x + 1 < w_; ++x) {
        const std::size_t p = y * w_ + x;
        const std::int32_t a = owner_[p];
        if (M_[p] || !ring_[p] || a < 0) continue;
        double dp = 0;
        const auto np = unit_from_owner(p, a, dp);
        // Looking only right and down tests each pair of neighbours once.
        for (const std::size_t q : {p + 1, p + w_}) {
          const std::int32_t b = owner_[q];
          if (M_[q] || !ring_[q] || b < 0) continue;
          double dq = 0;
          const auto nq = unit_from_owner(q, b, dq);
          // The two pixels must point away from their owners in directions more than 60° apart.
          if (!(np.first * nq.first + np.second * nq.second < 0.5)) continue;
          const double w = (dp + dq) / 2;
          const GridPoint pa = points_[std::size_t(a)], pb = points_[std::size_t(b)];
          const double ab = norm(double(pa.x) - pb.x, double(pa.y) - pb.y);
          // Meetings closer to the ink than fusion stay joined. The owners must also lie well
          // apart, at least 9 pixels when both distances are 10, so that neighbours along one
          // curve make no crease.
          if (!(w >= s_.fusion) || !(ab >= std::max(0.45 * (dp + dq), 2.5))) continue;
          // t runs from the fusion distance to the amount and widens the crease from tip to lip; g
          // adds the flare near the outer edge. With tip 2, lip 6, flare 3, t = 0.5 and g = 0.5
          // the radius is 0.75 + 2 = 2.75.
          const double t = std::min(1.0, std::max(0.0, (w - s_.fusion) / span));
          const double g = std::max(0.0, 1 - depth[p] / Lf);
          const double r = s_.flare * g * g + (s_.tip + t * (s_.lip - s_.tip)) / 2;
          if (!(r >= 0.6)) continue;
          seeds.push_back({w, p, std::min(T15_[std::size_t(a)], T15_[std::size_t(b)])});
          for_disc_rows(w_, h_, long(x), long(y), r, [&](std::size_t row, std::size_t lo, std::size_t hi) {
            std::fill(C.begin() + std::ptrdiff_t(row * w_ + lo), C.begin() + std::ptrdiff_t(row * w_ + hi + 1), 1);
          });
        }
      }
    spare_ = std::move(depth);
    if (s_.entry > 0) crease_entries(seeds, C, X);
    PixelMask F(n_);
    // C cuts only the ring and X only the ink, so a crease disc that overlaps a stroke does not
    // bite into it.
    for (std::size_t i = 0; i < n_; ++i) F[i] = ((M_[i] && !X[i]) || (ring_[i] && !C[i])) ? 1 : 0;
    X_ = std::move(X);
    return F;
  }

  void crease_entries(std::vector<Crease> seeds, PixelMask& C, PixelMask& X) {
    std::vector<std::size_t> order(seeds.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Starts nearest the ink come first, and equal ones keep their scan order, so the choice is
    // repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return seeds[a].w < seeds[b].w; });
    std::vector<std::size_t> chosen;
    const double r0 = std::max(2.5, s_.tip) / 2;
    for (std::size_t o : order) {
      const Crease& seed = seeds[o];
      if (seed.w > 4) break;
      const double sx = px(seed.pixel), sy = py(seed.pixel);
      bool near_chosen = false;
      for (std::size_t c : chosen)
        if (norm(px(c) - sx, py(c) - sy) < 12.5) near_chosen = true;
      if (near_chosen) continue;
      // Chosen even if no cut follows, so it still keeps other starts within 12.5 pixels away.
      chosen.push_back(seed.pixel);
      std::size_t k = 0;
      double mx = 0, my = 0;
      for (const Crease& other : seeds) {
        const double d = norm(px(other.pixel) - sx, py(other.pixel) - sy);
        if (d > 4 && d < 15) {
          ++k;
          mx += px(other.pixel);
          my += py(other.pixel);
        }
      }
      // The cut points from the centre of the nearby crease pixels through the start, which leads
      // into the ink. Fewer than three give no reliable direction.
      if (k < 3) continue;
      double ux = sx - mx / double(k), uy = sy - my / double(k);
      const double ul = std::max(norm(ux, uy), 1e-6);
      ux /= ul;
      uy /= ul;
      const double L = 3 + seed.thickness * s_.entry * 1.4;
      double deepest = -std::numeric_limits<double>::infinity();
      // Starts 3 pixels back so that the cut joins the crease. A thickness of 10 and an entry of
      // 0.5 let it run to L = 3 + 7 = 10.
      for (double t = -3; t <= L; t += 0.5) {
        const double cx = sx + t * ux, cy = sy + t * uy;
        if (!(cx >= 1 && cx < double(w_) - 1 && cy >= 1 && cy < double(h_) - 1)) break;
        const auto kx = long(std::round(cx)), ky = long(std::round(cy));
        const std::size_t kp = std::size_t(ky) * w_ + std::size_t(kx);
        // Once the depth falls more than 1 below the deepest seen, the middle of the stroke is
        // passed and the cut ends.
        if (t > 0 && D_in_[kp] < deepest - 1) break;
        deepest = std::max(deepest, D_in_[kp]);
        const double r = r0 + (std::max(t, 0.0) / L) * (0.8 - r0);
        // One pixel more than the radius, because the window is centred on the rounded position
        // but distances are taken from the exact one.
        const long reach = long(std::ceil(r)) + 1;
        for (long yy = std::max(0L, ky - reach); yy <= std::min(long(h_) - 1, ky + reach); ++yy)
          for (long xx = std::max(0L, kx - reach); xx <= std::min(long(w_) - 1, kx + reach); ++xx)
            if (norm(double(xx) - cx, double(yy) - cy) <= r) {
              const std::size_t q = std::size_t(yy) * w_ + std::size_t(xx);
              X[q] = 1;
              C[q] = 1;
            }
      }
    }
  }

  // Tension is doubled back to font units because open_and_fill_holes halves it itself.
  void tension_and_holes(PixelMask& F) {
    release(owner_);
    release(point_of_pixel_);
    open_and_fill_holes(w_, h_, M_, X_, F, s_.tension * 2, std::move(D_in_), std::move(spare_));
  }

  std::size_t w_, h_, n_;
  const PixelMask& M_;
  Settings s_;
  GridDoubles D_in_, D_out_;
  GridDoubles spare_;  // a grid of doubles no longer needed, for the next field
  std::vector<GridPoint> points_;
  GridIndices point_of_pixel_, owner_;
  std::vector<double> T15_, T40_, pinch_;
  double median_ = 1e-6;
  PixelMask ring_, X_;
};

}  // namespace

// distance lends its storage on the way in and holds the distance field on the way out. Ink pixels
// and those farther than max_distance get owner −1.
GridIndices boundary_owners(std::size_t width, std::size_t height, const PixelMask& mask,
                                          double max_distance, GridDoubles& distance) {
  const std::size_t n = width * height;
  DistanceField f = distance_field_by_index(width, height, mask, std::move(distance));
  GridIndices owner = std::move(f.nearest);
  for (std::size_t p = 0; p < n; ++p)
    if (mask[p] || !(f.dist[p] <= max_distance)) owner[p] = -1;
  distance = std::move(f.dist);
  return owner;
}

void open_and_fill_holes(std::size_t w, std::size_t h, const PixelMask& M, const PixelMask& X, PixelMask& F,
                         double tension, GridDoubles spare_a, GridDoubles spare_b) {
  const std::size_t n = w * h;
  const double tension_px = tension > 0 ? tension / 2 : 0.0;
  // An opening: only pixels within tension_px of a core deeper than that survive, so thin spikes
  // vanish. With tension 4, a spike with depths up to 2 has no core of its own. Ink outside X is
  // kept regardless, and a shape without any core is left as it is.
  if (tension_px > 0) {
    GridDoubles depth = distance_to_empty(w, h, F, std::move(spare_a));
    PixelMask core(n);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
      core[i] = (F[i] && depth[i] > tension_px) ? 1 : 0;
      any = any || core[i];
    }
    if (any) {
      const GridDoubles near_core = distance_field(w, h, core, false, std::move(spare_b)).dist;
      for (std::size_t i = 0; i < n; ++i) {
        if (M[i] && !X[i])
          F[i] = 1;
        else if (F[i])
          F[i] = near_core[i] <= tension_px ? 1 : 0;
      }
    }
  }
  const BackgroundLabels ink = label_background(w, h, M);
  const BackgroundLabels result = label_background(w, h, F);
  std::vector<std::uint64_t> size(std::size_t(result.count) + 1, 0);
  std::vector<std::uint32_t> origin(std::size_t(result.count) + 1, 0), kept(std::size_t(ink.count) + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t j = result.labels[i];
    if (!j) continue;
    ++size[j];
    if (!origin[j] && ink.labels[i]) origin[j] = ink.labels[i];
  }
  // Each empty region of the original ink keeps only its largest remnant: a counter split into 300
  // and 40 pixels keeps the 300. On a tie the lower label stays.
  for (std::uint32_t j = 1; j <= result.count; ++j) {
    const std::uint32_t i = origin[j];
    if (i && (!kept[i] || size[kept[i]] < size[j])) kept[i] = j;
  }
  // Other empty regions are filled, including those lying wholly on original ink, which have
  // origin 0.
  for (std::size_t p = 0; p < n; ++p) {
    const std::uint32_t j = result.labels[p];
    if (j && !(origin[j] && kept[origin[j]] == j)) F[p] = 1;
  }
}

// Neither side may be 0, since box_pass subtracts 1 from them and closing reads the first label.
PixelMask inflate_mask(std::size_t width, std::size_t height, const PixelMask& mask, const InflateSettings& settings) {
  return Pipeline(width, height, mask, settings).run();
}

}  // namespace quillora
