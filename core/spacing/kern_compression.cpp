/*
 * Rewrites one master's glyph-to-glyph kerning as class pairs in two steps. Planning gathers the
 * glyph pairs by the classes of their two glyphs, picks a value for a class pair, and splits the
 * glyph pairs into those that value can stand for and those that stay as exceptions. Applying then
 * only writes the plan's lists to the font. A digest of the groups and the kerning ties the two
 * steps: it is taken when planning starts and compared before the first write, so a plan has to be
 * applied before either of them changes.
 */
#include "core/spacing/kern_compression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "core/common/text.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"

namespace quillora {

namespace {

// FNV-1a over length-prefixed strings and raw value bits, so that no two
// different group or kerning tables feed the same byte stream.
class Digest {
 public:
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 0x100000001b3ULL;
    }
  }
  void number(std::uint64_t v) { bytes(&v, sizeof v); }
  // The length goes first so that neighbouring strings cannot run together: "ab" then "c" feeds 2,
  // a, b, 1, c, while "a" then "bc" feeds 1, a, 2, b, c.
  void text(std::string_view s) {
    number(s.size());
    bytes(s.data(), s.size());
  }
  // Hashes the bits and not the number: 0.0 and -0.0 compare equal but give different digests.
  void value(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    number(bits);
  }
  std::uint64_t result() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

using ClassKey = std::pair<std::string, std::string>;

struct Member {
  std::string first;
  std::string second;
  double value = 0;
};

// Null means that no pair is stored, which differs from a stored 0: an explicit zero counts as
// kerned. The pointer leads into the map and holds only while that entry stays there.
const double* pair_value(const KerningMap& kerning, std::string_view first, std::string_view second) {
  auto row = kerning.find(first);
  if (row == kerning.end()) return nullptr;
  auto entry = row->second.find(second);
  return entry == row->second.end() ? nullptr : &entry->second;
}

std::size_t pair_count(const KerningMap& kerning) {
  std::size_t n = 0;
  for (const auto& [first, seconds] : kerning) n += seconds.size();
  return n;
}

}  // namespace

// The order of a group's members changes the digest too, as it must: planning favours the first
// member of each group.
std::uint64_t kerning_fingerprint(const Font& font, std::string_view master_id) {
  Digest d;
  d.text(master_id);
  d.number(font.groups.size());
  for (const auto& [name, members] : font.groups) {
    d.text(name);
    d.number(members.size());
    for (const std::string& m : members) d.text(m);
  }
  const Master* master = master_by_id(font, master_id);
  // This marker keeps an unknown master apart from a known one whose kerning is empty.
  d.number(master ? 1 : 0);
  if (master) {
    d.number(master->kerning.size());
    for (const auto& [first, seconds] : master->kerning) {
      d.text(first);
      d.number(seconds.size());
      for (const auto& [second, value] : seconds) {
        d.text(second);
        d.value(value);
      }
    }
  }
  return d.result();
}

std::string stale_plan_message(Lang lang) {
  return std::string(tr(lang, "le crénage a changé depuis le calcul du plan\u00A0: recalculez-le",
                                "the kerning changed since the plan was computed: compute it again"));
}

std::vector<std::string> kern_key_members(const OrderedMap<std::vector<std::string>>& groups,
                                          std::string_view key) {
  if (!is_group_key(key)) return {std::string(key)};
  auto it = groups.find(key);
  return it == groups.end() ? std::vector<std::string>{} : it->second;
}

KerningCompressionPlan plan_kerning_compression(const Font& font, std::string_view master_id,
                                                double threshold, const std::atomic<bool>* cancel) {
  KerningCompressionPlan plan;
  plan.master_id = std::string(master_id);
  plan.fingerprint = kerning_fingerprint(font, master_id);
  const Master* master = master_by_id(font, master_id);
  if (!master) return plan;
  const double t = std::isfinite(threshold) && threshold > 0 ? threshold : 0;
  const KerningMap& kerning = master->kerning;
  plan.counts.before = pair_count(kerning);

  const KerningContext context = kerning_context(font, master_id);
  auto class_of = [](const std::unordered_map<std::string, std::string>& side,
                     const std::string& glyph) -> const std::string& {
    auto it = side.find(glyph);
    return it == side.end() ? glyph : it->second;
  };

  // Glyph-keyed pairs gathered under their (first class, second class).
  std::map<ClassKey, std::vector<Member>> table;
  for (const auto& [first, seconds] : kerning) {
    if (is_group_key(first)) continue;
    for (const auto& [second, value] : seconds) {
      if (is_group_key(second) || !std::isfinite(value)) continue;  // NaN would break the median
      const std::string& c1 = class_of(context.left, first);
      const std::string& c2 = class_of(context.right, second);
      // With no class on either side, the class pair would be the glyph pair itself and nothing
      // could be saved.
      if (!is_group_key(c1) && !is_group_key(c2)) continue;
      table[{c1, c2}].push_back({first, second, value});
    }
  }

  for (const auto& [key, members] : table) {
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      plan.cancelled = true;
      return plan;
    }
    // Named references: clang 14 cannot capture a structured binding.
    const std::string& c1 = key.first;
    const std::string& c2 = key.second;
    // A pair of the first glyph with the second class, or of the first class
    // with the second glyph, is found before the class pair: the class pair
    // can neither replace nor change such a glyph pair.
    auto overridden = [&](const std::string& g1, const std::string& g2) {
      // The class tests are needed: when c2 is a plain glyph, the pair of g1 with c2 is the glyph
      // pair itself, which would then count as its own override.
      return (is_group_key(c2) && pair_value(kerning, g1, c2)) ||
             (is_group_key(c1) && pair_value(kerning, c1, g2));
    };
    const double* existing = pair_value(kerning, c1, c2);
    const std::vector<std::string> l1 = kern_key_members(font.groups, c1);
    const std::vector<std::string> l2 = kern_key_members(font.groups, c2);

    // Pairs with no value of their own and no override: a new class pair would change what they
    // read from 0 to the class value.
    std::vector<KernGlyphPair> unkerned;
    for (const std::string& g1 : l1)
      for (const std::string& g2 : l2)
        if (!pair_value(kerning, g1, g2) && !overridden(g1, g2)) unkerned.push_back({g1, g2});
    std::vector<const Member*> free;
    for (const Member& m : members)
      if (!overridden(m.first, m.second)) free.push_back(&m);

    double class_value = 0;
    // An existing class value is kept as it is, because pairs without a value of their own already
    // read it.
    if (existing) {
      class_value = *existing;
    } else {
      std::vector<double> sorted;
      for (const Member& m : members) sorted.push_back(m.value);
      std::sort(sorted.begin(), sorted.end());
      const double median = sorted[sorted.size() / 2];
      const Member* best = nullptr;
      long best_score = 0;
      int best_bonus = 0;
      double best_distance = 0;
      for (const Member& m : members) {
        // Score: the free pairs this value would cover, less the zero pairs it would cost. With t
        // = 2, free values -40, -40, -38, -10 and one unkerned pair, -40 and -38 both score 3 - 1
        // = 2 and -10 scores 1 - 1 = 0. At equal bonus -38 wins, being the median (index 4 / 2 = 2
        // of the sorted values).
        long score = 0;
        for (const Member* f : free)
          if (std::abs(f->value - m.value) <= t) ++score;
        if (std::abs(m.value) > t) score -= static_cast<long>(unkerned.size());
        // Ties go first to pairs made of the groups' first members, then to the value nearest the
        // median.
        const int bonus = (!l1.empty() && m.first == l1.front() ? 1 : 0) +
                          (!l2.empty() && m.second == l2.front() ? 1 : 0);
        const double distance = std::abs(m.value - median);
        if (!best || score > best_score || (score == best_score && bonus > best_bonus) ||
            (score == best_score && bonus == best_bonus && distance < best_distance)) {
          best = &m;
          best_score = score;
          best_bonus = bonus;
          best_distance = distance;
        }
      }
      class_value = best->value;
    }

    std::vector<const Member*> covered;
    for (const Member* f : free)
      if (std::abs(f->value - class_value) <= t) covered.push_back(f);
    // Within the tolerance, an unkerned pair may read the class value instead of 0, so no zero
    // pair is spent on it.
    const bool zeros_needed = !existing && std::abs(class_value) > t;
    const std::size_t zero_count = zeros_needed ? unkerned.size() : 0;
    // A new class pair must remove more pairs than it adds zeros, so the table cannot grow: 3
    // covered pairs against 2 zeros give 1 + 2 - 3 = 0 change. When skipped, the glyph pairs stay
    // in the font and are not listed as exceptions.
    if (!existing && covered.size() <= zero_count) continue;

    for (const Member& m : members) {
      // Compared by address: covered points at the elements of this same vector, which the loop
      // leaves unchanged.
      if (std::find(covered.begin(), covered.end(), &m) != covered.end())
        plan.removed.push_back({m.first, m.second});
      else
        plan.exceptions.push_back({m.first, m.second, m.value, class_value});
    }
    if (zeros_needed)
      for (const KernGlyphPair& z : unkerned) {
        plan.exceptions.push_back({z.first, z.second, 0, class_value});
        plan.zero_pairs.push_back(z);
      }
    if (!existing) plan.class_pairs.push_back({c1, c2, class_value});
  }

  plan.counts.classes = plan.class_pairs.size();
  plan.counts.exceptions = plan.exceptions.size();
  plan.counts.removed = plan.removed.size();
  // Exceptions are left out of the sum: the kerned ones are already in before, and the zeros come
  // in through zero_pairs. Removed pairs all come from before, so the unsigned subtraction cannot
  // wrap.
  plan.counts.after = plan.counts.before + plan.counts.classes + plan.zero_pairs.size() - plan.counts.removed;
  return plan;
}

Result<KerningCompression> apply_kerning_compression(Font& font, std::string_view master_id,
                                                     const KerningCompressionPlan& plan, Lang lang) {
  if (plan.master_id != master_id || plan.fingerprint != kerning_fingerprint(font, master_id))
    return fail(stale_plan_message(lang));
  for (const KernClassPair& c : plan.class_pairs) set_kerning_pair(font, master_id, c.first, c.second, c.value);
  // A removal is a set to 0, which is why the explicit zeros below are stored in the map directly:
  // they must exist as entries to be found ahead of the class pair.
  for (const KernGlyphPair& r : plan.removed) set_kerning_pair(font, master_id, r.first, r.second, 0);
  auto master = std::find_if(font.masters.begin(), font.masters.end(),
                             [&](const Master& m) { return m.id == master_id; });
  if (master != font.masters.end())
    for (const KernGlyphPair& z : plan.zero_pairs) master->kerning[z.first][z.second] = 0;
  return plan.counts;
}

KerningCompression compress_master_kerning(Font& font, std::string_view master_id, double threshold) {
  const KerningCompressionPlan plan = plan_kerning_compression(font, master_id, threshold);
  // Planned on this very font: never stale, so no message is worded.
  auto applied = apply_kerning_compression(font, master_id, plan, Lang::Fr);
  return applied ? *applied : KerningCompression{};
}

}  // namespace quillora
