/*
 * Computes kerning for pairs of letters from the shapes of their facing sides. autokern_master
 * takes one list of keys per side from side_kerning_keys, samples the representative glyphs
 * through ProfileCache and glyph_profile, and measures every left key against every right key
 * whose family is enabled. The measuring loop only collects records; a second loop writes them to
 * the master. The cache and the pointers into the kerning rely on the font staying unchanged
 * during the first loop.
 */
#include "core/spacing/autokern.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/common/text.h"
#include "core/glyphdata/categories.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"
#include "core/outline/path.h"

namespace quillora {

namespace {

// NaN compares unequal even to itself, so an absent depth must be tested with std::isnan before it
// enters a sum or a minimum.
constexpr double kAbsentDepth = std::numeric_limits<double>::quiet_NaN();

const Layer* master_layer(const Font& font, std::size_t glyph, std::string_view master_id) {
  const Glyph& g = *font.glyphs[glyph];
  auto it = g.layers.find(master_id);
  return it == g.layers.end() ? nullptr : &it->second;
}

// Profiles and short-lowercase flags, each computed once per glyph (and band).
class ProfileCache {
 public:
  // Keeps a reference to the font and a view of the master id, so both must outlive the cache. The
  // slots are sized here and never again, which keeps references returned by profile() valid while
  // further glyphs are computed.
  ProfileCache(const Font& font, std::string_view master_id, double x_height, double cap_height)
      : font_(font), master_(master_id), bands_{x_height, cap_height} {
    for (auto& band : profiles_) band.resize(font.glyphs.size());
    short_.resize(font.glyphs.size());
  }
  const std::optional<GlyphProfile>& profile(std::size_t glyph, int band) {
    auto& slot = profiles_[band][glyph];
    if (!slot) slot = glyph_profile(font_, glyph, master_, bands_[band]);
    return *slot;
  }
  bool short_lowercase(std::size_t glyph) {
    auto& slot = short_[glyph];
    if (!slot) {
      slot = false;
      // A glyph without a layer or bounds counts as not short. With an x-height of 500 the top may
      // reach about 575, which leaves room for overshoot but excludes tall ascenders.
      if (const Layer* layer = master_layer(font_, glyph, master_))
        if (auto box = path_bounds(decomposed_outline(font_, *layer, master_)))
          slot = box->y_max <= 1.15 * bands_[0];
    }
    return *slot;
  }

 private:
  const Font& font_;
  std::string_view master_;
  double bands_[2];
  // The outer optional tells whether the slot has been computed, the inner one whether the glyph
  // has a profile; a glyph without outline is therefore not tried again.
  std::vector<std::optional<std::optional<GlyphProfile>>> profiles_[2];
  std::vector<std::optional<bool>> short_;
};

// A measured pair that needs a write or a count: its value is not 0, or the
// master already holds the exact pair.
struct Record {
  // Positions in the left and right key lists, which keeps the records small; the names are looked
  // up when writing.
  std::uint32_t left;
  std::uint32_t right;
  double value;
  bool exists;
};

// Room for every pair up to this many records is reserved at once: the
// reservation is only address space until written, and it spares the copies
// of a growing vector on fonts where most pairs are kerned.
constexpr std::size_t kReservedRecords = std::size_t(1) << 22;

double deep(double depth, double absent) { return std::isnan(depth) ? absent : depth; }

}  // namespace

std::vector<SideKey> side_kerning_keys(const Font& font, bool accented, std::string_view side_prefix) {
  const KerningContext context = kerning_context(font, "");
  const auto& side = side_prefix == kKern1Prefix ? context.left : context.right;
  std::vector<SideKey> keys;
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = *font.glyphs[i];
    const GlyphCategory category = glyph_category(g);
    if (category != GlyphCategory::Upper && category != GlyphCategory::Lower) continue;
    // Without `accented` only letters whose first code point is ASCII pass, and a glyph without a
    // code point is dropped.
    if (!accented && (g.unicodes.empty() || g.unicodes.front() > 127)) continue;
    auto group = side.find(g.name);
    std::string key = group == side.end() ? g.name : group->second;
    // Reached after the filters, so a group is represented by its first member that passes them,
    // and that member's category decides the pair families of the whole group.
    if (!seen.insert(key).second) continue;
    keys.push_back({std::move(key), i, static_cast<std::uint8_t>(category)});
  }
  return keys;
}

std::optional<GlyphProfile> glyph_profile(const Font& font, std::size_t glyph, std::string_view master_id,
                                          double band_height) {
  const Layer* layer = master_layer(font, glyph, master_id);
  if (!layer || (layer->contours.empty() && layer->components.empty())) return std::nullopt;
  const Path outline = decomposed_outline(font, *layer, master_id);
  const auto box = path_bounds(outline);
  if (outline.empty() || !box) return std::nullopt;
  const std::vector<geom::PathSegment> segments = geom::path_segments(outline, true);
  GlyphProfile profile;
  // The depths below start at the box edges, so the side bearings are kept apart and added back
  // when the real gap between two glyphs is needed.
  profile.lsb = box->x_min;
  profile.rsb = layer->width - box->x_max;
  std::vector<double> heights(kProfileSamples);
  // Samples sit in the middle of 64 equal slices: for a band of 500 they run from 3.90625 to
  // 496.09375, never on the baseline or the top of the band.
  for (int j = 0; j < kProfileSamples; ++j) heights[j] = (j + 0.5) / kProfileSamples * band_height;
  const auto extents = geom::horizontal_extents(segments, heights);
  for (int j = 0; j < kProfileSamples; ++j) {
    const auto& extent = extents[j];
    profile.left[j] = extent ? extent->first - box->x_min : kAbsentDepth;
    profile.right[j] = extent ? box->x_max - extent->second : kAbsentDepth;
  }
  return profile;
}

Result<AutokernCounts> autokern_master(Font& font, std::string_view master_id, const AutokernParams& params,
                                       TaskProgress* progress) {
  for (double v : {params.depth_percent, params.strength, params.touch_gap, params.min_value, params.max_value})
    if (!std::isfinite(v))
      return fail(std::string(tr(params.lang, "les paramètres du crénage automatique doivent être des nombres finis",
                                         "the automatic kerning parameters must be finite numbers")));
  AutokernCounts counts;
  const Master* master = master_by_id(font, master_id);
  // An unknown master or an unusable height is no error: the counts come back as zeros. Written as
  // !(x > 1), the test also catches NaN.
  if (!master || !(master->x_height > 1) || !(master->cap_height > 1)) return counts;
  TaskProgress own;
  TaskProgress& task = progress ? *progress : own;
  // Scales the parameters given per 1000 em: at 2000 units per em a touch gap of 25 becomes 50.
  const double s = font.info.upm / 1000.0;
  const double x_height = master->x_height;
  enum Band { XBand = 0, CapBand = 1 };
  const double band_height[2] = {x_height, master->cap_height};

  const std::vector<SideKey> lefts = side_kerning_keys(font, params.accented, kKern1Prefix);
  const std::vector<SideKey> rights = side_kerning_keys(font, params.accented, kKern2Prefix);
  task.total.store(lefts.size());
  ProfileCache cache(font, master_id, x_height, master->cap_height);
  constexpr std::uint8_t kCapital = static_cast<std::uint8_t>(GlyphCategory::Upper);
  constexpr std::uint8_t kLowercase = static_cast<std::uint8_t>(GlyphCategory::Lower);

  // The right keys' profiles side by side, so that the pair loop reads them
  // in order rather than scattered over the glyph cache.
  std::vector<std::optional<GlyphProfile>> right_profiles[2];
  for (int band : {XBand, CapBand}) {
    right_profiles[band].reserve(rights.size());
    for (const SideKey& r : rights) right_profiles[band].push_back(cache.profile(r.glyph, band));
  }

  const double limit = std::abs(params.max_value) * s;  // a negative bound would invert the clamp
  std::vector<Record> records;
  records.reserve(std::min(kReservedRecords, lefts.size() * rights.size()));
  for (std::size_t qi = 0; qi < lefts.size(); ++qi) {
    // The fresh counts drop what was measured so far, and no record has been written yet.
    if (task.cancelled()) return AutokernCounts{.cancelled = true};
    task.step();
    const SideKey& q = lefts[qi];
    const auto row = master->kerning.find(q.key);
    const auto* existing = row == master->kerning.end() ? nullptr : &row->second;
    for (std::size_t ri = 0; ri < rights.size(); ++ri) {
      const SideKey& r = rights[ri];
      int band = XBand;
      bool overhang = false, halved = false;
      if (q.category == kLowercase && r.category == kLowercase && params.lower_lower) {
        band = XBand;
      } else if (q.category == kCapital && r.category == kCapital && params.caps_caps) {
        band = CapBand;
      } else if (q.category == kCapital && r.category == kLowercase && params.caps_lower) {
        // A capital is open when at least half of the 64 x-height samples meet ink and each of
        // those lies at least 0.2 x-heights inside its right edge, 100 units for an x-height of
        // 500. A short lowercase can then slide under the overhang and is measured in the x-height
        // band; before a taller one the white counts half.
        const auto& qx = cache.profile(q.glyph, XBand);
        band = CapBand;
        if (qx) {
          int present = 0;
          bool deep_everywhere = true;
          for (double d : qx->right)
            if (!std::isnan(d)) {
              ++present;
              deep_everywhere = deep_everywhere && d >= 0.2 * x_height;
            }
          const bool open = present >= 32 && deep_everywhere;
          if (open && cache.short_lowercase(r.glyph)) {
            band = XBand;
            overhang = true;
          } else {
            halved = open;
          }
        }
      } else {
        // A lowercase before a capital belongs to no family and is never measured; pairs of a
        // disabled family end here too.
        continue;
      }
      const auto& qp = cache.profile(q.glyph, band);
      const auto& rp = right_profiles[band][ri];
      if (!qp || !rp) continue;
      const double d = band_height[band] * params.depth_percent / 100;
      double white = 0, min_gap = std::numeric_limits<double>::infinity();
      for (int k = 0; k < kProfileSamples; ++k) {
        const double qa = qp->right[k], rb = rp->left[k];
        const double a = deep(qa, 2 * d), b = deep(rb, 2 * d);
        // White appears only where one side is deeper than d and the other shallower. With d = 75,
        // depths 100 and 30 give 130 - 75 - 30 = 25, while 100 and 100 give 150 - 75 - 75 = 0. A
        // height without ink counts as 2d deep.
        white += std::min(2 * d, a + b) - std::min(d, a) - std::min(d, b);
        if (!std::isnan(qa) && !std::isnan(rb)) min_gap = std::min(min_gap, qa + rb);
      }
      min_gap += qp->rsb + rp->lsb;  // +∞ stays +∞ when no height has both inks
      double w = white / kProfileSamples * (halved ? 0.5 : 1);
      if (overhang) {
        double q_sum = 0, r_sum = 0;
        int q_n = 0, r_n = 0;
        for (int k = 0; k < kProfileSamples; ++k) {
          if (!std::isnan(qp->right[k])) q_sum += qp->right[k], ++q_n;
          if (!std::isnan(rp->left[k])) r_sum += std::min(d, rp->left[k]), ++r_n;
        }
        // Under an overhang both mean depths count: 150 on the left and 20 on the right give 45 +
        // 10 = 55. Only the right depths are capped at d.
        w = 0.3 * (q_n ? q_sum / q_n : 0) + 0.5 * (r_n ? r_sum / r_n : 0);
      }
      ++counts.measured;
      // The larger value wins, so tightening stops at the touch gap. At 1000 units per em with the
      // defaults, w = 100 asks for -70, but a smallest gap of 60 allows only 25 - 60 = -35; a gap
      // of 10 yields +15 and loosens the pair.
      double v = std::round(std::clamp(std::max(-params.strength * w, params.touch_gap * s - min_gap), -limit, limit));
      if (std::abs(v) < params.min_value * s) v = 0;
      // Existing pairs are recorded even with a value of 0, so that the second loop can count them
      // as kept or clear them.
      const bool exists = existing && existing->contains(r.key);
      if (v != 0 || exists)
        records.push_back({static_cast<std::uint32_t>(qi), static_cast<std::uint32_t>(ri), v, exists});
    }
  }
  // Written only once every pair is measured, so a cancelled run changes
  // nothing. Records come grouped by first key: its row is found once.
  KerningMap& kerning = font.masters[std::size_t(master - font.masters.data())].kerning;
  OrderedMap<double>* row = nullptr;
  // No record has this index, so the first write looks its row up.
  std::size_t row_left = SIZE_MAX;
  for (const Record& record : records) {
    const std::string& first = lefts[record.left].key;
    const std::string& second = rights[record.right].key;
    // Without `replace` an existing pair stays as it is, whatever was measured.
    if (record.exists && !params.replace) {
      ++counts.kept;
    } else if (record.exists && record.value == 0) {
      if (set_kerning_pair(font, master_id, first, second, 0)) ++counts.cleared;
      row_left = SIZE_MAX;  // clearing may have removed the row
    } else if (record.value != 0 && std::isfinite(record.value)) {
      if (row_left != record.left) {
        row = &kerning[first];
        row_left = record.left;
      }
      row->insert_or_assign(second, record.value);
      ++counts.written;
    }
  }
  return counts;
}

}  // namespace quillora
