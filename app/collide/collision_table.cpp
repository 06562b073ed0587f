/*
 * Works out what a collision table displays from the scan's rows and the font's answers, and
 * carries out what a row asks for. The row queries share one cache in the collisions state,
 * reached even through a const state: settled_rows marks the answered rows, kept_collision_rows
 * filters those marks, and find_collision_row remembers its last lookup. The cache trusts the
 * state's revision number, so new results need a new revision; the answers are compared by hash
 * instead. An answer is written into the font's fixes, and the next query notices the changed hash
 * and rebuilds its marks.
 */
#include "app/collide/collision_table.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "app/edit/editor_state.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/common/text.h"
#include "core/model/glyph_set.h"
#include "core/features/feature_assembly.h"
#include "core/spacing/collision_fixes.h"

namespace quillora {
namespace {

// Mixes names, kinds and order into one number, so adding, removing, reordering or changing an
// answer gives a new value barring a hash collision. The caller can then detect a change without
// keeping a copy of the list.
uint64_t fixes_fingerprint(const std::vector<Fix>& fixes) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::string_view text) {
    for (const unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    // The byte 0xff ends each name and cannot occur in UTF-8 text, so the pairs "ab", "c" and "a",
    // "bc" do not mix alike.
    h = (h ^ 0xff) * 1099511628211ull;
  };
  for (const Fix& f : fixes) {
    mix(f.first);
    mix(f.second);
    h = (h ^ uint64_t(f.kind)) * 1099511628211ull;
  }
  return h ^ fixes.size();
}

}  // namespace

const CollisionTableCache& settled_rows(const CollisionsState& c, const std::vector<Fix>& fixes) {
  CollisionTableCache& t = c.table;
  const uint64_t hash = fixes_fingerprint(fixes);
  // Both keys must match: the revision stands for the scan's rows, the hash for the answers given
  // since.
  if (t.revision == c.revision && t.fixes_hash == hash) return t;
  t.revision = c.revision;
  t.fixes_hash = hash;
  // The kept indexes were made from the marks about to be cleared, so kept_collision_rows must
  // filter again even when its filter is the same.
  t.filtered = false;
  t.settled.clear();
  t.settled_count = 0;
  // The keys are already stored here, so without results the empty table is itself cached.
  if (!c.results) return t;
  std::unordered_set<std::string> answered;
  // The newline keeps the two names apart in the joined key. Order counts: an answer for A, V does
  // not settle V, A.
  for (const Fix& f : fixes) answered.insert(f.first + '\n' + f.second);
  t.settled.reserve(c.results->rows.size());
  for (const Collision& row : c.results->rows) {
    const bool settled = !answered.empty() && answered.count(row.first + '\n' + row.second) > 0;
    // One mark is pushed for each row, settled or not, so an index into settled is also an index
    // into the results' rows.
    t.settled.push_back(settled ? 1 : 0);
    t.settled_count += settled;
  }
  return t;
}

std::vector<std::size_t> filter_collision_rows(const std::vector<uint8_t>& settled, CollisionFilter filter) {
  std::vector<std::size_t> kept;
  // Only All has a size known beforehand; the other filters grow the list as they go.
  kept.reserve(filter == CollisionFilter::All ? settled.size() : 0);
  for (std::size_t i = 0; i < settled.size(); ++i) {
    const bool keep = filter == CollisionFilter::All || (filter == CollisionFilter::ToDo && !settled[i]) ||
                      (filter == CollisionFilter::Settled && settled[i]);
    if (keep) kept.push_back(i);
  }
  return kept;
}

// The returned reference points into the cache, so a later call with another filter, other answers
// or new results changes the list a caller still holds.
const std::vector<std::size_t>& kept_collision_rows(const CollisionsState& c, const std::vector<Fix>& fixes,
                                                    CollisionFilter filter) {
  // This must come first: it refreshes the marks and drops the filtered flag when they changed,
  // which the test below relies on.
  settled_rows(c, fixes);
  CollisionTableCache& t = c.table;
  if (!t.filtered || t.filter != filter) {
    t.kept = filter_collision_rows(t.settled, filter);
    t.filter = filter;
    t.filtered = true;
  }
  return t.kept;
}

std::optional<std::size_t> find_collision_row(const CollisionsState& c, std::string_view first,
                                              std::string_view second) {
  if (!c.results) return std::nullopt;
  CollisionTableCache& t = c.table;
  // A miss is remembered as well: found_row stays empty for the same pair and revision, so asking
  // again does not walk the rows.
  if (t.found_revision != c.revision || t.found_pair.first != first || t.found_pair.second != second) {
    t.found_revision = c.revision;
    t.found_pair = {std::string(first), std::string(second)};
    t.found_row.reset();
    const auto& rows = c.results->rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].first == first && rows[i].second == second) {
        t.found_row = i;
        break;
      }
  }
  return t.found_row;
}

void repair_collision_selection(CollisionsState& c) {
  // Without results the lookup finds nothing, so a selection left from earlier rows is cleared
  // below rather than kept.
  if (c.selected && find_collision_row(c, c.selected->first, c.selected->second)) return;
  if (!c.results || c.results->rows.empty()) c.selected.reset();
  else c.selected = std::pair{c.results->rows.front().first, c.results->rows.front().second};
}

CollisionMetrics collision_metrics(const Font& font, std::string_view master_id) {
  const Master* m = master_by_id(font, master_id);
  if (!m) return {};
  return {m->ascender, m->descender, m->x_height, true};
}

float collision_glyph_scale(double ascender, double descender, float height) {
  const double span = ascender - descender;
  // The finite test comes before max, because max with a NaN span as its first argument would
  // return NaN. With 800, -200 and a height of 50 the scale is 50 / 1000 = 0.05.
  return float(height / (std::isfinite(span) ? std::max(span, 1.0) : 1.0));
}

double largest_overlap(const std::vector<Collision>& rows) {
  return rows.empty() ? 1.0 : std::max(rows.front().overlap, 1.0);
}

float overlap_bar_width(double overlap, double largest) {
  // With a largest overlap of 120, an overlap of 30 gives 17.5 points, while an overlap of 1 gives
  // about 0.6 and is raised to 2. A non-finite result also falls back to 2.
  const double w = overlap / std::max(largest, 1.0) * 70;
  return std::isfinite(w) ? float(std::max(w, 2.0)) : 2.0f;
}

// The two limits meet at a width of 810: a width of 1000 gives 770, and anything narrower than 810
// stays at 580.
float answer_column_x(float width) { return std::max(width - 230, 580.0f); }

// At a width of 1000 the answers start at 770 and both limits give 600. At 900 they start at 670,
// which pulls this column back to 500.
float state_column_x(float width) { return std::min(600.0f, answer_column_x(width) - 170); }

// The condition first holds at a width of 960, where the answers start at 730 and the State column
// at 560.
bool contact_column_shown(float width) { return state_column_x(width) - 420 >= 140; }

double collision_advance(const Font& font, std::string_view glyph, std::string_view master_id) {
  const Glyph* g = glyph_by_name(font, glyph);
  if (!g) return 0;
  const auto layer = g->layers.find(std::string(master_id));
  return layer == g->layers.end() ? 0 : layer->second.width;
}

// Zero is handled apart because the signed format would write it as "+0".
std::string collision_kern_text(double kern) { return kern == 0 ? "0" : fmt::format("{:+.0f}", kern); }

std::string collision_units_text(double value) { return fmt::format("{:.0f} u", value); }

const char* contact_zone_text(int zone, Lang lang) {
  switch (zone) {
    case 0: return tr(lang, "au-dessus de la hauteur d'x", "above the x-height");
    case 1: return tr(lang, "dans la hauteur d'x", "within the x-height");
    case 2: return tr(lang, "sous la ligne de base", "below the baseline");
    default: return tr(lang, "sur plusieurs zones", "across several zones");
  }
}

CollisionStateText collision_state_text(const Font& font, std::string_view first, std::string_view second,
                                        Lang lang) {
  const auto kind = fix_for_pair(font.fixes, first, second);
  // Both flags are false here, so a caller must read answered to tell a pair without an answer
  // from one whose glyph is still to draw.
  if (!kind) return {tr(lang, "à traiter", "to do"), false, false};
  const Fix fix{std::string(first), std::string(second), *kind};
  const bool drawn = !fix_needs_drawing(font, fix);
  const char* word = *kind == FixKind::Ligature ? "ligature" : tr(lang, "remplacement", "alternate");
  const char* state = drawn ? tr(lang, "dessiné", "drawn") : tr(lang, "à dessiner", "to draw");
  return {fmt::format("{} · {}", word, state), drawn, true};
}

std::string kerned_pair_label(const Collision& pair) {
  return fmt::format("{}\u00b7{} ({:+.0f})", pair.first, pair.second, pair.kern_value);
}

std::vector<std::string> collision_summary_labels(std::size_t rows, std::size_t settled,
                                                  const std::vector<Collision>& cleared, Lang lang) {
  std::vector<std::string> out;
  // The min keeps the unsigned subtraction from wrapping: 3 rows with 5 settled give 0 to do, not
  // a huge number.
  out.push_back(
      fmt::format("{} {}", grouped_count(rows - std::min(settled, rows), lang), tr(lang, "à traiter", "to do")));
  out.push_back(counted(settled, {"réglée", "settled"}, {"réglées", "settled"}, lang));
  if (!cleared.empty()) {
    std::string pairs;
    // At most four pairs are named. The ellipsis appears from the fifth on, while the count in the
    // label still covers them all.
    for (std::size_t i = 0; i < cleared.size() && i < 4; ++i)
      pairs += (i ? ", " : "") + kerned_pair_label(cleared[i]);
    out.push_back(counted_format(tr(lang, "{} {paire passe|paires passent} grâce au crénage\u00a0: {}{}",
                                    "{} {pair clears|pairs clear} thanks to kerning: {}{}"),
                                 lang, cleared.size(), pairs, cleared.size() >= 5 ? "…" : ""));
  }
  return out;
}

std::optional<std::string> collision_listed_note(uint64_t listed, uint64_t colliding, Lang lang) {
  if (colliding <= listed) return std::nullopt;
  // The format string depends on the language at run time, so fmt::runtime is needed to bypass
  // fmt's compile-time check.
  return fmt::format(fmt::runtime(tr(lang, "les {} qui chevauchent le plus sur {} paires", "the {} that overlap most of {} pairs")),
                     grouped_count(listed, lang), grouped_count(colliding, lang));
}

std::string collision_empty_text(uint64_t scanned, Lang lang) {
  return scanned > 0 ? tr(lang, "Aucune paire ne se touche à cette tolérance.", "No pair touches at this tolerance.")
                     : tr(lang, "Aucun glyphe dessiné dans ce master.", "No glyph drawn in this master.");
}

std::vector<std::string> pair_open_names(const Font& font, std::string_view first, std::string_view second) {
  std::vector<std::string> names{std::string(first), std::string(second)};
  if (const auto kind = fix_for_pair(font.fixes, first, second)) {
    if (*kind == FixKind::Alternate) {
      // The alternate replaces the first glyph in the sequence, and the plain first glyph follows
      // for comparison: for A, V the order is A's variant, V, A.
      names = {short_variant_name(first), std::string(second), std::string(first)};
    } else if (const std::string ligature = ligature_name(first, second); glyph_by_name(font, ligature)) {
      names.push_back(ligature);
    }
  }
  std::vector<std::string> present;
  // Filtering last keeps the order and drops what the font lacks: an alternate not yet in the font
  // leaves V, A. A pair of one glyph with itself keeps both entries.
  for (auto& name : names)
    if (glyph_by_name(font, name)) present.push_back(std::move(name));
  return present;
}

void open_pair_in_edit(AppState& s, std::string_view first, std::string_view second) {
  if (!doc(s).font) return;
  const auto names = pair_open_names(*doc(s).font, first, second);
  // With neither glyph in the font, the tabs and the current view stay as they are.
  if (names.empty()) return;
  open_glyph_tab(doc(s).editor, names);
  doc(s).view = View::Edit;
}

void answer_collision_pair(AppState& s, std::string_view first, std::string_view second,
                           std::optional<FixKind> answer) {
  if (!doc(s).font) return;
  CollisionsState& c = s.collisions;
  c.selected = std::pair{std::string(first), std::string(second)};
  // The undo step is recorded before the fix is set, so that it holds the font without the new
  // answer.
  record_font_undo_labelled(s, std::string(tr(s.lang, "Réponse aux collisions", "Collision answer")));
  set_collision_fix(*doc(s).font, first, second, answer);
  sync_tabs_with_font(doc(s).editor, *doc(s).font);
  doc(s).font_view.selection.clear();
  // Read just before touch, which moves the generation on. If results and font both stood at 12
  // and touch makes it 13, the scan is marked 13 too; results from 11 stay out of date. While a
  // scan task runs, its generation is left alone.
  const uint64_t before = s.edit_generation;
  touch(s);
  // The answer changed the font but not what the scan measured: results that
  // were current stay current.
  if (c.scan_generation == before && !c.task) c.scan_generation = s.edit_generation;
}

bool ligature_meets_dotted_i(std::string_view first, std::string_view second) {
  const std::string name = ligature_name(first, second);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find('_', start);
    // When no "_" is left, end is npos and substr takes the rest of the name. For "f_i" the parts
    // are "f", then "i", which matches; a part such as "idot" does not, since whole parts are
    // compared.
    const std::string_view part = std::string_view(name).substr(start, end == std::string::npos ? end : end - start);
    if (part == "i") return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

std::vector<std::string> collision_report_lines(const AppState& s) {
  std::vector<std::string> out;
  if (!doc(s).font) return out;
  const CollisionsState& c = s.collisions;
  const CollisionSummary summary = collision_scan_summary(s);
  const Lang l = s.lang;
  const char* filter = c.filter == CollisionFilter::All    ? tr(l, "toutes", "all")
                       : c.filter == CollisionFilter::ToDo ? tr(l, "à traiter", "to do")
                                                           : tr(l, "réglées", "settled");
  const std::string selection =
      c.selected ? fmt::format("{}\u00b7{}", c.selected->first, c.selected->second) : std::string(tr(l, "aucune", "none"));
  out.push_back(fmt::format(fmt::runtime(tr(l,
                                            "collisions : {} paires balayées · {} collisions · {} réglées · filtre {} · "
                                            "sélection {} · balayages {}",
                                            "collisions: {} pairs scanned · {} collisions · {} settled · filter {} · "
                                            "selection {} · scans {}")),
                            summary.scanned, summary.colliding, summary.settled, filter, selection, c.scans_started));
  // The answers come from the font, so they are listed whatever the filter, and even for pairs the
  // current scan does not hold.
  for (const Fix& f : doc(s).font->fixes) {
    const bool ligature = f.kind == FixKind::Ligature;
    out.push_back(fmt::format("{} {} · {} {} {} {}", tr(l, "réponse", "fix"), f.first, f.second,
                              ligature ? "ligature" : tr(l, "remplacement", "replacement"),
                              ligature ? ligature_name(f.first, f.second) : short_variant_name(f.first),
                              fix_needs_drawing(*doc(s).font, f) ? tr(l, "à dessiner", "to draw") : tr(l, "dessiné", "drawn")));
  }
  return out;
}

}  // namespace quillora
