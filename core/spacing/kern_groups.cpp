/*
 * Proposes kerning groups for one master from the shape of the glyphs' sides, and writes a plan's
 * proposals to the font. Planning picks the candidate glyphs, measures both sides of each once,
 * then works through the first and the second side separately: existing groups are loaded, glyphs
 * join the nearest group or start one, and composites follow their base. Its working arrays are
 * indexed by the glyph's position in the font, so the glyph list must not change meanwhile.
 * Applying first compares the kerning digest stored in the plan.
 */
#include "core/spacing/kern_groups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"
#include "core/outline/path.h"
#include "core/spacing/kern_compression.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

constexpr int kSamples = 24;
// NaN equals nothing, itself included, so absence has to be tested with isnan.
constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN();
using Profile = std::array<double, kSamples>;  // NaN where the height meets no ink

// Distances from the advance edges to the ink, in quarters of an em. While has is false the
// profiles hold plain zeros, which would read as ink right on the edge, so has must be checked
// first.
struct Measured {
  bool has = false;
  Profile left{};
  Profile right{};
};

struct Candidate {
  std::size_t index = 0;
  KernScriptClass cls;
};

std::vector<Path> subpaths_of(const Path& path) {
  std::vector<Path> out;
  for (const PathElement& e : path.elements) {
    // Elements that come before any Move still get a subpath of their own.
    if (e.verb == PathVerb::Move || out.empty()) out.emplace_back();
    out.back().elements.push_back(e);
  }
  return out;
}

// Drops the pieces of a letter that lie above its letter height (dots, and
// accents of precomposed letters) and, for an accented letter, the flat
// pieces under the baseline area (cedillas, ogoneks); the whole outline stays
// when nothing would be left.
Path keep_letter_contours(const Path& outline, double letter_height, bool accented, double small) {
  std::vector<Path> kept;
  bool dropped = false;
  for (Path& sub : subpaths_of(outline)) {
    const auto box = path_bounds(sub);
    // With a letter height of 500 and small = 40, a dot starting at 560 goes (at least 460). In an
    // accented letter, a cedilla from -200 to 10 goes as well: its top is within 40 and its height
    // of 210 is under 300. A NaN letter height makes both tests false and drops nothing.
    const bool drop = box && (box->y_min >= letter_height - small ||
                              (accented && box->y_max <= small &&
                               box->y_max - box->y_min < 0.6 * letter_height));
    if (drop)
      dropped = true;
    else
      kept.push_back(std::move(sub));
  }
  if (kept.empty() || !dropped) return outline;
  Path out;
  for (const Path& sub : kept) append_path(out, sub);
  return out;
}

const Layer* master_layer(const Glyph& glyph, std::string_view master_id) {
  auto it = glyph.layers.find(master_id);
  return it == glyph.layers.end() ? nullptr : &it->second;
}

// Looks at all masters and at the groups: a kerning group alone is enough, even with no pair
// stored.
bool font_has_kerning(const Font& font) {
  for (const Master& m : font.masters)
    if (!m.kerning.empty()) return true;
  return std::any_of(font.groups.begin(), font.groups.end(),
                     [](const auto& g) { return is_group_key(g.first); });
}

// Mean and worst of the sample differences; none when no sample counts.
std::optional<std::pair<double, double>> profile_distance(const Profile& a, const Profile& b) {
  double sum = 0, worst = 0;
  int n = 0;
  for (int i = 0; i < kSamples; ++i) {
    const bool ha = !std::isnan(a[i]), hb = !std::isnan(b[i]);
    // Heights where neither glyph has ink are left out of the mean, so shared empty space does not
    // make two glyphs look alike.
    if (!ha && !hb) continue;
    // Ink on one side only counts as a full quarter em. With 4 empty heights, 18 differences of
    // 0.05 and 2 such mismatches, the mean is (0.9 + 2) / 20 = 0.145 and the worst is 1.
    const double d = ha && hb ? std::abs(a[i] - b[i]) : 1.0;
    sum += d;
    worst = std::max(worst, d);
    ++n;
  }
  if (n == 0) return std::nullopt;
  return std::pair{sum / n, worst};
}

}  // namespace

// Goes from the surest source to the loosest: a code point, the full name, the name before its
// first dot, then the part before its first underscore. "f_i.liga" is tried whole, then as "f_i",
// then as "f".
std::optional<std::uint32_t> base_char_of_glyph(const Glyph& glyph) {
  if (!glyph.unicodes.empty()) return glyph.unicodes.front();
  std::string_view name = glyph.name;
  if (auto c = char_of_glyph_name(name)) return c;
  name = name.substr(0, name.find('.'));
  if (auto c = char_of_glyph_name(name)) return c;
  name = name.substr(0, name.find('_'));
  return char_of_glyph_name(name);
}

// Glyphs share a group by profile only when both fields of this class agree. Marks, spaces and
// glyphs without a usable character get none and so stay out of the candidates.
std::optional<KernScriptClass> kern_script_class(const Glyph& glyph) {
  const auto c = base_char_of_glyph(glyph);
  if (!c || !is_scalar_value(*c) || unicode::is_mark(static_cast<char32_t>(*c))) return std::nullopt;
  const GlyphCategory category = char_category(*c);
  if (category == GlyphCategory::Mark || category == GlyphCategory::Space) return std::nullopt;
  const std::uint32_t cp = *c;
  std::string script;
  switch (char_script(cp)) {
    case CharScript::Latin: script = "latn"; break;
    case CharScript::Greek: script = "grek"; break;
    case CharScript::Cyrillic: script = "cyrl"; break;
    // The Hebrew and Arabic ranges join blocks that lie far apart, so that presentation forms meet
    // their base letters. Anything else is classed by its run of 256 code points: 0x0E01 gives
    // "be" and 0x4E00 gives "b4e".
    default:
      if (cp < 0x250 || (cp >= 0x2000 && cp <= 0x206F))
        script = "zyyy";
      else if ((cp >= 0x590 && cp <= 0x5FF) || (cp >= 0xFB1D && cp <= 0xFB4F))
        script = "hebr";
      else if ((cp >= 0x600 && cp <= 0x6FF) || (cp >= 0x750 && cp <= 0x77F) ||
               (cp >= 0x8A0 && cp <= 0x8FF) || (cp >= 0xFB50 && cp <= 0xFDFF) ||
               (cp >= 0xFE70 && cp <= 0xFEFF))
        script = "arab";
      else
        script = "b" + [](std::uint32_t v) {
          static const char digits[] = "0123456789abcdef";
          std::string s;
          do {
            s.insert(s.begin(), digits[v & 15]);
            v >>= 4;
          } while (v);
          return s;
        }(cp >> 8);
  }
  return KernScriptClass{std::move(script), category};
}

KernGroupPlan plan_kern_groups(const Font& font, std::string_view master_id, double threshold,
                               TaskProgress* progress) {
  KernGroupPlan plan;
  plan.master_id = std::string(master_id);
  plan.fingerprint = kerning_fingerprint(font, master_id);
  const Master* master = master_by_id(font, master_id);
  if (!master) return plan;
  TaskProgress own;
  TaskProgress& task = progress ? *progress : own;

  // The tolerance is a share of a quarter em: at 1000 units per em, 0.1 stands for 25 units.
  const double t = std::isfinite(threshold) ? std::clamp(threshold, 0.0, 1.0) : 0.1;
  const double em = font.info.upm == 0 ? 1 : font.info.upm;
  const double quarter = 0.25 * em, small = 0.04 * em;
  const double bottom = std::min(master->descender, 0.0);
  // A NaN cap height fails the first comparison and falls to 0.7 em. With 1000 units per em,
  // ascender 750 and cap height 700 give 750, while two zeros give 700, so the sampled range keeps
  // a height.
  const double top = master->ascender > master->cap_height ? master->ascender
                     : std::isnan(master->cap_height)    ? 0.7 * em
                                                         : std::max(master->cap_height, 0.7 * em);
  const bool has_kerning = font_has_kerning(font);

  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = *font.glyphs[i];
    const Layer* layer = master_layer(g, master_id);
    // Written as a negation so that a NaN width is refused along with zero and negative ones.
    if (!g.export_ || !layer || (layer->contours.empty() && layer->components.empty()) || !(layer->width > 0))
      continue;
    const GlyphCategory own_category = glyph_category(g);
    if (own_category == GlyphCategory::Mark || own_category == GlyphCategory::Space) continue;
    auto cls = kern_script_class(g);
    if (!cls) continue;
    // The dereference relies on cls: kern_script_class gives a class only when base_char_of_glyph
    // found a character.
    const bool letter = cls->category == GlyphCategory::Upper || cls->category == GlyphCategory::Lower ||
                        is_caseless_letter(*base_char_of_glyph(g));
    // A font without kerning gets proposals for its letters only.
    if (!has_kerning && !letter) continue;
    candidates.push_back({i, std::move(*cls)});
  }

  // A monospaced font without kerning gets no proposal.
  if (!has_kerning && candidates.size() >= 4) {
    std::map<double, std::size_t> widths;
    std::size_t most = 0;
    for (const Candidate& c : candidates)
      most = std::max(most, ++widths[std::round(master_layer(*font.glyphs[c.index], master_id)->width)]);
    // Nine tenths in whole numbers: of 26 candidates, 24 of one rounded width stop the plan (240
    // against 234), 23 do not (230).
    if (10 * most >= 9 * candidates.size()) return plan;
  }

  task.total.store(candidates.size());
  std::vector<Measured> measured(font.glyphs.size());
  for (const Candidate& c : candidates) {
    if (task.cancelled()) {
      plan.cancelled = true;
      return plan;
    }
    // Counted before the outline tests, so glyphs skipped below still bring the progress to its
    // total.
    task.step();
    const Glyph& g = *font.glyphs[c.index];
    const Layer& layer = *master_layer(g, master_id);
    Path outline = decomposed_outline(font, layer, master_id);
    if (outline.empty()) continue;
    // A letter without case is measured as a lower-case letter.
    GlyphCategory own_category = glyph_category(g);
    if (own_category == GlyphCategory::Other && is_caseless_letter_of(g.name, g.unicodes)) own_category = GlyphCategory::Lower;
    if (own_category == GlyphCategory::Upper || own_category == GlyphCategory::Lower) {
      const double letter_height =
          own_category == GlyphCategory::Lower && master->x_height > 1 ? master->x_height : master->cap_height;
      bool accented = false;
      // Accented means that the base character decomposes into several, as "ç" does into c and a
      // cedilla. Only then may pieces under the baseline be dropped; the dot of a plain "i" goes
      // by the height rule alone.
      if (letter_height > 1)
        if (auto base = base_char_of_glyph(g); base && is_scalar_value(*base))
          accented = unicode::canonical_decomposition(static_cast<char32_t>(*base)).size() > 1;
      outline = keep_letter_contours(outline, letter_height, accented, small);
    }
    const auto box = path_bounds(outline);
    if (!box || !(box->x_max > box->x_min)) continue;
    const std::vector<geom::PathSegment> segments = geom::path_segments(outline, true);
    Measured& m = measured[c.index];
    m.has = true;
    std::vector<double> heights(kSamples);
    // Samples sit at the centres of 24 equal bands: from -200 to 800 a band is about 41.7 units
    // high and the first sample lies near -179.
    for (int i = 0; i < kSamples; ++i) heights[i] = bottom + (i + 0.5) / kSamples * (top - bottom);
    const auto extents = geom::horizontal_extents(segments, heights);
    for (int i = 0; i < kSamples; ++i) {
      if (const auto& e = extents[i]) {
        // With a quarter em of 250, ink starting at 50 gives 0.2, and ink starting at 300 is cut
        // to 1, so deep openings all count alike. Ink reaching past the advance edge gives a
        // negative value.
        m.left[i] = std::clamp(e->first / quarter, -1.0, 1.0);
        m.right[i] = std::clamp((layer.width - e->second) / quarter, -1.0, 1.0);
      } else {
        m.left[i] = m.right[i] = kAbsent;
      }
    }
  }

  // These pointers lead into candidates, which must not grow or be reordered from here on.
  std::vector<const KernScriptClass*> class_of(font.glyphs.size(), nullptr);
  for (const Candidate& c : candidates) class_of[c.index] = &c.cls;

  for (std::string_view prefix : {kKern1Prefix, kKern2Prefix}) {
    // A first glyph meets its neighbour with its right side, a second glyph with its left. Groups,
    // taken names and placements start afresh for each side, while the measurements are shared.
    const bool first_side = prefix == kKern1Prefix;
    struct Group {
      KernGroupProposal proposal;
      bool seeded = false;
      KernScriptClass cls;
      Profile profile{};
    };
    std::vector<Group> groups;
    std::set<std::string, std::less<>> taken;  // existing names and names made in this run
    // Index into groups, or -1 while the glyph has no group on this side.
    std::vector<int> placed(font.glyphs.size(), -1);
    auto side_profile = [&](std::size_t index) -> const Profile& {
      return first_side ? measured[index].right : measured[index].left;
    };

    for (const auto& [name, members] : font.groups) {
      if (!is_side_group(name, prefix)) continue;
      // Done before the empty test, so that the name of an empty group is not given to a new one.
      taken.insert(name);
      if (members.empty()) continue;
      Group group;
      group.proposal.name = name;
      std::vector<std::size_t> present;
      for (const std::string& member : members)
        if (auto index = glyph_index(font, member)) present.push_back(*index);
      // Font order makes the key glyph the member that comes first in the font, whatever the order
      // in the group. Duplicates would otherwise be listed twice.
      std::sort(present.begin(), present.end());
      present.erase(std::unique(present.begin(), present.end()), present.end());
      for (std::size_t index : present) {
        group.proposal.existing_members.push_back(font.glyphs[index]->name);
        // A glyph listed in several groups of one side belongs to the first one met. The index is
        // that of the group pushed at the end of this turn.
        if (placed[index] < 0) placed[index] = static_cast<int>(groups.size());
      }
      if (!present.empty()) {
        const std::size_t key = present.front();
        group.proposal.key_glyph = font.glyphs[key]->name;
        std::optional<KernScriptClass> cls;
        if (class_of[key])
          cls = *class_of[key];
        else
          cls = kern_script_class(*font.glyphs[key]);
        // Without a measured key the group takes no glyph by profile, but composites can still
        // follow its members through placed.
        if (cls && measured[key].has) {
          group.seeded = true;
          group.cls = std::move(*cls);
          group.profile = side_profile(key);
        }
      }
      groups.push_back(std::move(group));
    }

    // Composites follow their base glyph instead of being matched by profile,
    // unless the base is of another script or category ("napostrophe" built
    // on "quoteright", "ldot" on "periodcentered"): following it would mix
    // classes in one group, so such a composite is matched like any glyph.
    std::vector<std::optional<std::size_t>> base_of(font.glyphs.size());
    for (const Candidate& c : candidates) {
      if (placed[c.index] >= 0) continue;
      const Layer& layer = *master_layer(*font.glyphs[c.index], master_id);
      if (!layer.contours.empty() || layer.components.empty()) continue;
      // The first component that is in the font and is not a mark decides; later ones are not
      // looked at.
      for (const Component& component : layer.components)
        if (auto base = glyph_index(font, component.base);
            base && glyph_category(*font.glyphs[*base]) != GlyphCategory::Mark) {
          const auto base_class = class_of[*base] ? std::optional(*class_of[*base])
                                                  : kern_script_class(*font.glyphs[*base]);
          if (base_class == c.cls) base_of[c.index] = *base;
          break;
        }
    }

    for (const Candidate& c : candidates) {
      if (placed[c.index] >= 0 || base_of[c.index] || !measured[c.index].has) continue;
      const Profile& profile = side_profile(c.index);
      int best = -1;
      double best_mean = 0;
      for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const Group& group = groups[gi];
        if (!group.seeded || group.cls != c.cls) continue;
        const auto d = profile_distance(profile, group.profile);
        // The mean must stay within t and the worst height within 3t. At t = 0.1, one height with
        // ink on one side only (1.0) is enough to refuse a match.
        if (!d || d->first > t || d->second > 3 * t) continue;
        // The strict comparison leaves a tie with the earlier group.
        if (best < 0 || d->first < best_mean) {
          best = static_cast<int>(gi);
          best_mean = d->first;
        }
      }
      const std::string& name = font.glyphs[c.index]->name;
      if (best >= 0) {
        groups[best].proposal.members.push_back(name);
        placed[c.index] = best;
        continue;
      }
      std::string full = std::string(prefix) + name;
      if (!taken.insert(full).second) continue;  // that name is already a group: stays out
      Group group;
      group.proposal.name = std::move(full);
      group.proposal.key_glyph = name;
      group.proposal.members.push_back(name);
      group.seeded = true;
      group.cls = c.cls;
      // The profile stays that of the key glyph and is never averaged, so a group cannot drift as
      // members join. Which glyph becomes the key depends on the order in the font.
      group.profile = profile;
      placed[c.index] = static_cast<int>(groups.size());
      groups.push_back(std::move(group));
    }

    // A composite can be built on another composite placed later in the font, so one pass may not
    // reach it. Passes stop after four, or as soon as one places nothing.
    for (int pass = 0; pass < 4; ++pass) {
      bool any = false;
      for (const Candidate& c : candidates) {
        if (placed[c.index] >= 0 || !base_of[c.index] || placed[*base_of[c.index]] < 0) continue;
        const int gi = placed[*base_of[c.index]];
        groups[gi].proposal.members.push_back(font.glyphs[c.index]->name);
        groups[gi].proposal.followers.push_back(font.glyphs[c.index]->name);
        placed[c.index] = gi;
        any = true;
      }
      if (!any) break;
    }

    // Groups that gained no member are not proposed, nor is a new group holding only its key
    // glyph.
    for (Group& group : groups)
      if (!group.proposal.members.empty() &&
          group.proposal.members.size() + group.proposal.existing_members.size() >= 2)
        plan.proposals.push_back(std::move(group.proposal));
  }
  return plan;
}

Result<std::size_t> apply_kern_groups(Font& font, const KernGroupPlan& plan, Lang lang) {
  // Compared before anything is written, for the master named in the plan itself.
  if (plan.fingerprint != kerning_fingerprint(font, plan.master_id)) return fail(stale_plan_message(lang));
  std::size_t count = 0;
  for (const KernGroupProposal& proposal : plan.proposals) {
    std::string_view prefix = is_side_group(proposal.name, kKern1Prefix)   ? kKern1Prefix
                              : is_side_group(proposal.name, kKern2Prefix) ? kKern2Prefix
                                                                           : std::string_view{};
    if (prefix.empty()) continue;
    // set_kern_group takes the prefix separately, so it is cut off the name here.
    const std::string short_name = proposal.name.substr(prefix.size());
    for (const std::string& member : proposal.members) {
      // The digest covers groups and kerning but not the glyph list, so a member can have left the
      // font since the plan was made.
      if (!glyph_index(font, member)) continue;
      set_kern_group(font, member, prefix, short_name);
      // Counts assignments, not glyphs: a glyph grouped on both sides adds 2.
      ++count;
    }
  }
  return count;
}

}  // namespace quillora
