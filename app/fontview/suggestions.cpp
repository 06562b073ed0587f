/*
 * Works out which glyphs a font could gain and words them as suggestion lines. A frame asks
 * suggestion_lists_in_background for the lists of its key (master, generation, document); a new
 * key starts a thread on a copy of the font, and a later call that finds `done` set takes the
 * result into the SuggestionCache. The thread never touches the cache: it shares only the font
 * copy and a SuggestionJobShared with the frame. suggestion_lines then turns finished lists into
 * text for a filter and a language without reading the font.
 */
#include "app/fontview/suggestions.h"

#include <atomic>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "app/fontview/visible.h"
#include "app/shell/gui_context.h"
#include "app/shell/lang_text.h"
#include "core/glyphdata/composites.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/ligatures.h"
#include "platform/thread.h"

namespace quillora {
namespace {

constexpr std::string_view kNbsp = "\xC2\xA0";
// Caps every line's item text; the header's note on `items` states the same 24, so the two change
// together.
constexpr size_t kShownItems = 24;
// Must stay below kShownItems: the marks line adds one "… +N" item after these, 9 in all, and
// line() would otherwise cut that item off.
constexpr size_t kShownMarks = 8;

// Joins the first kShownItems items with spaces and counts the rest: 30 items give 24 joined and
// an overflow of 6, 24 or fewer give an overflow of 0. An empty list gives an empty text.
SuggestionLine line(SuggestionCommand command, std::string title_text, std::string_view intro,
                    const std::vector<std::string>& items, std::string_view button, std::string_view tooltip) {
  SuggestionLine l{command, std::move(title_text), std::string(intro), {}, 0, std::string(button), std::string(tooltip)};
  for (size_t i = 0; i < items.size() && i < kShownItems; ++i) {
    if (i) l.items += ' ';
    l.items += items[i];
  }
  // The sizes are unsigned, so the comparison comes first: 5 - 24 would wrap to a huge overflow.
  l.overflow = items.size() > kShownItems ? items.size() - kShownItems : 0;
  return l;
}

}  // namespace

namespace {

// The lists in five slices, the cancel flag looked at between them: a job
// whose key went stale stops at the next one. None when cancelled.
std::optional<SuggestionLists> suggestion_lists_in_slices(const Font& font, std::string_view master,
                                                          const std::atomic<bool>& cancel) {
  SuggestionLists l;
  l.composable = addable_accented_letters(font, master);
  if (cancel.load()) return std::nullopt;
  // One report feeds two fields: the number of letters waiting, used in the title, and the names
  // of the marks they wait for.
  MissingMarksReport marks = missing_marks_report(font, master);
  l.waiting = marks.letters;
  l.marks_to_draw = std::move(marks.marks);
  if (cancel.load()) return std::nullopt;
  l.doubled = alternate_candidates(font, master);
  if (cancel.load()) return std::nullopt;
  l.ligatures = ligature_candidates(font, master);
  if (cancel.load()) return std::nullopt;
  const std::string key(master);
  // One drawn glyph settles the flag, so the search stops at the first; a font with nothing drawn
  // in this master is walked to the end. suggestion_lines offers alternates only when the flag is
  // set.
  for (const GlyphHandle& g : font.glyphs) {
    auto it = g->layers.find(key);
    if (it != g->layers.end() && layer_is_drawn(it->second)) {
      l.drawn = true;
      break;
    }
  }
  return l;
}

// Whether the master's layer of the glyph has contours or components.
bool drawn_in_master(const Glyph& glyph, const std::string& master) {
  // A glyph without a layer for this master counts as not drawn, the same as one whose layer is
  // there but empty.
  const auto it = glyph.layers.find(master);
  return it != glyph.layers.end() && layer_is_drawn(it->second);
}

// Whether the lists of one font are those of the other: they read, glyph by
// glyph in order, the name, the code points and whether the master's layer is
// drawn. Glyphs the two share were not edited in between.
bool same_suggestion_inputs(const Font& a, const Font& b, const std::string& master) {
  // Glyphs are compared position by position, so an addition or deletion counts as a change here,
  // and a reordering does at the first pair that differs.
  if (a.glyphs.size() != b.glyphs.size()) return false;
  for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
    const GlyphHandle& x = a.glyphs[i];
    const GlyphHandle& y = b.glyphs[i];
    // Glyphs stay shared between font copies until edited, so after a small edit nearly all pairs
    // end here and only the edited ones are compared field by field.
    if (x.shares_with(y)) continue;
    if (x->name != y->name || x->unicodes != y->unicodes || drawn_in_master(*x, master) != drawn_in_master(*y, master))
      return false;
  }
  return true;
}

}  // namespace

// What the computing thread and the frame share.
struct SuggestionJobShared {
  // Raised by the frame's side, read by the thread between slices; it asks for a stop and does not
  // interrupt a slice under way.
  std::atomic<bool> cancel{false};
  // Set as the thread's last word on the result, for a cancelled job too; `lists` is then still
  // null. Until it is true the frame must not read `lists`.
  std::atomic<bool> done{false};
  std::shared_ptr<const SuggestionLists> lists;  // written before `done`
};

// One computation and its key. The cache owns it; the thread holds `shared` and the font copy but
// not the job itself, since a thread dropping the last reference would run this destructor and
// join itself.
struct SuggestionJob {
  std::string master;
  uint64_t generation = 0;
  uint64_t document = 0;
  std::shared_ptr<const Font> source;  // the copy the thread reads
  std::shared_ptr<SuggestionJobShared> shared;
  std::optional<Thread> thread;
  // Whoever drops the last reference waits here for the thread. The flag is raised before the join
  // so that the wait lasts at most the slice in progress rather than all that remain.
  ~SuggestionJob() {
    if (shared) shared->cancel.store(true);
    if (thread && thread->joinable()) thread->join();
  }
};

// Runs all the slices on the calling thread and returns when they are finished.
SuggestionLists compute_suggestion_lists(const Font& font, std::string_view master) {
  const std::atomic<bool> never{false};
  // Nothing can raise `never`, so the optional always holds lists and can be dereferenced
  // unchecked.
  return *suggestion_lists_in_slices(font, master, never);
}

// Only raises flags and does not wait. Raising them all first lets the threads wind down side by
// side, before the job destructors join them one by one.
void cancel_suggestion_jobs(SuggestionCache& cache) {
  if (cache.job) cache.job->shared->cancel.store(true);
  for (const auto& j : cache.stale)
    if (j) j->shared->cancel.store(true);
}

bool suggestion_lists_current(const SuggestionCache& cache, std::string_view master, uint64_t generation,
                              uint64_t document) {
  // The test on `lists` matters for a fresh cache, whose zero generation and document could equal
  // the key asked for although nothing has been computed.
  return cache.lists && cache.generation == generation && cache.master == master && cache.document == document;
}

// The steps depend on their order: drop stopped jobs, answer from the cache, retire a job of
// another key, reuse lists whose inputs did not change, collect a finished job, start one if none
// runs, and last fall back on older lists.
ShownSuggestions suggestion_lists_in_background(SuggestionCache& cache, const Font& font, std::string_view master,
                                                uint64_t generation, uint64_t document) {
  // Erasing a job joins its thread. Only those with `done` set go, so the frame waits at most for
  // the repaint request that follows the flag, not for a computation.
  std::erase_if(cache.stale, [](const std::shared_ptr<SuggestionJob>& j) { return j->shared->done.load(); });
  if (suggestion_lists_current(cache, master, generation, document)) return {cache.lists, true};
  auto same_key = [&](const SuggestionJob& j) {
    return j.generation == generation && j.master == master && j.document == document;
  };
  // Retired rather than destroyed: destroying the job here would make the frame wait for the slice
  // in progress. After this step a remaining cache.job has the key asked for, which the steps
  // below rely on.
  if (cache.job && !same_key(*cache.job)) {
    cache.job->shared->cancel.store(true);
    cache.stale.push_back(std::exchange(cache.job, nullptr));
  }
  // Example: lists computed at generation 7, then an edit that only changes an advance width gives
  // generation 8. Names, code points and drawn layers agree, so the lists are kept and no thread
  // starts.
  if (!cache.job && cache.lists && cache.source && cache.document == document && cache.master == master &&
      same_suggestion_inputs(*cache.source, font, cache.master)) {
    // Only the generation moves on. `source` stays the font the lists really came from, so the
    // next edit is compared with that one.
    cache.generation = generation;
    return {cache.lists, true};
  }
  // `done` is read before `lists`: the thread stores them in the opposite order, so seeing true
  // guarantees that the pointer is fully written.
  if (cache.job && cache.job->shared->done.load()) {
    cache.lists = cache.job->shared->lists;
    // The copy moves into the cache along with its lists; later generations are compared with it.
    // The thread has its own reference, so moving this one takes nothing from it.
    cache.source = std::move(cache.job->source);
    cache.generation = generation;
    cache.master = std::string(master);
    cache.document = document;
    cache.job.reset();
    return {cache.lists, true};
  }
  if (!cache.job) {
    auto job = std::make_shared<SuggestionJob>();
    job->master = std::string(master);
    job->generation = generation;
    job->document = document;
    job->shared = std::make_shared<SuggestionJobShared>();
    // The thread reads its own copy: glyphs are shared until edited, so the
    // copy costs the frame pointer copies only.
    auto copy = std::make_shared<const Font>(font);
    job->source = copy;
    // The lambda captures values and shared pointers only. The caller's `font` and `master` may
    // change or go away while the thread runs, hence the copy and the key held as a string.
    auto thread = Thread::spawn("suggestions", kFontThreadStack,
                                [shared = job->shared, copy, key = job->master]() {
                                  lower_thread_priority(10);
                                  if (auto lists = suggestion_lists_in_slices(*copy, key, shared->cancel))
                                    shared->lists = std::make_shared<const SuggestionLists>(std::move(*lists));
                                  // Comes after the lists are stored, and before the repaint
                                  // request, so that the frame it wakes finds the result. It is
                                  // also set after a cancellation, without which the job would
                                  // stay in `stale` for good.
                                  shared->done.store(true);
                                  request_repaint_from_any_thread();
                                });
    // The job enters the cache only once its thread exists; a job without one would never set
    // `done` and the lines would wait on it forever.
    if (thread) {
      job->thread.emplace(std::move(*thread));
      cache.job = std::move(job);
    } else {
      // No thread to be had: the lists are computed here.
      cache.lists = std::make_shared<const SuggestionLists>(compute_suggestion_lists(font, master));
      // The key and source are filled as for a finished job, so the next frame answers from the
      // cache instead of trying for a thread again.
      cache.source = std::move(copy);
      cache.generation = generation;
      cache.master = std::string(master);
      cache.document = document;
      return {cache.lists, true};
    }
  }
  // Lists of an earlier generation stand in while the job runs, marked as not current. Those of
  // another document or master would describe other glyphs, so nothing is given instead.
  if (cache.lists && cache.document == document && cache.master == master) return {cache.lists, false};
  return {nullptr, false};
}

// Gives at most three lines, in a fixed order: accents to compose or marks to draw, then
// alternates, then ligatures. Composable accents hold back both the marks and the alternates;
// ligatures depend on neither.
std::vector<SuggestionLine> suggestion_lines(const SuggestionLists& lists, GlyphFilter filter, bool hidden,
                                             Lang lang) {
  std::vector<SuggestionLine> out;
  if (hidden) return out;
  const auto kind = GlyphFilterKind(filter.kind);
  const bool category = filter.kind == 1 || filter.kind > 8;
  const bool considered = kind == GlyphFilterKind::All || (category && filter.value <= 1) ||
                          kind == GlyphFilterKind::GhostsAndEmpty || kind == GlyphFilterKind::Composites;
  if (!considered) return out;
  const bool line1 = !lists.composable.empty();
  if (line1) {
    const size_t n = lists.composable.size();
    out.push_back(line(
        SuggestionCommand::ComposeAccents,
        counted(n, {"lettre accentuée peut être composée", "accented letter can be composed"},
                {"lettres accentuées peuvent être composées", "accented letters can be composed"},
                lang, kCountExactlyOne),
        tr(lang, "à partir des bases et des signes déjà dessinés\xC2\xA0:", "from the bases and marks already drawn:"),
        characters_of_code_points(lists.composable), tr(lang, "Composer", "Compose"),
        tr(lang,
           "Ajoute ces glyphes et les construit en composites\xC2\xA0: base + signe placés sur "
           "les ancres. Les composants restent liés à leurs sources.",
           "Adds these glyphs and builds them as composites: base + mark set on the anchors. "
           "Components stay linked to their sources.")));
  }
  const bool line2_filter = kind == GlyphFilterKind::All || kind == GlyphFilterKind::GhostsAndEmpty;
  // Drawing marks is proposed only when nothing can be composed at once, and not under the
  // Composites or category filters, which the other lines accept.
  if (!line1 && lists.waiting > 0 && line2_filter) {
    std::vector<std::string> items = mark_names_for_display(lists.marks_to_draw, kShownMarks);
    // With 11 marks the items are the first 8 names followed by "… +3". The count goes in as an
    // item, since line() sees 9 items and reports no overflow.
    if (lists.marks_to_draw.size() > kShownMarks)
      items.push_back(fmt::format("… +{}", lists.marks_to_draw.size() - kShownMarks));
    out.push_back(
        line(SuggestionCommand::AddMarks,
             counted(lists.waiting, {"lettre accentuée attend ses signes", "accented letter is waiting for its marks"},
                     {"lettres accentuées attendent leurs signes", "accented letters are waiting for their marks"},
                     lang, kCountExactlyOne),
             tr(lang, "à dessiner, du plus utile au moins utile\xC2\xA0:", "to draw, most useful first:"), items,
             tr(lang, "Voir les signes", "Show the marks"),
             tr(lang,
                "Ajoute les signes manquants comme glyphes vides et montre la catégorie Signes diacritiques. Une "
                "fois un signe dessiné, les lettres qui l’utilisent sont proposées ici.",
                "Adds the missing marks as empty glyphs and shows the Marks category. Once a mark is drawn, the "
                "letters that use it are proposed here.")));
  }
  // Alternates start as copies of existing characters, so at least one glyph must be drawn in the
  // master. This line can follow the marks line.
  if (!line1 && !lists.doubled.empty() && lists.drawn) {
    const size_t n = lists.doubled.size();
    std::string t = counted(n, {"caractère doublé sans alternative", "doubled character without an alternate"},
                            {"caractères doublés sans alternative", "doubled characters without an alternate"}, lang,
                            kCountPlain);
    out.push_back(
        line(SuggestionCommand::CreateAlternates, std::move(t),
             tr(lang,
                "lettres, chiffres, ponctuation\xC2\xA0; quand deux identiques se suivent, le second prend "
                "l’alternative\xC2\xA0:",
                "letters, figures, punctuation; when two identical ones follow each other, the second takes the "
                "alternate:"),
             doubled_characters_for_display(lists.doubled), tr(lang, "Créer les alternatives", "Create alternates"),
             tr(lang,
                "Crée X.alt1 pour chaque caractère, copie à modifier (un peu plus étroite, plus penchée, une "
                "attaque différente…). À la compilation, la feature calt remplace le second de deux caractères "
                "identiques qui se suivent\xC2\xA0: ll, pp, 00, 2000, --,\xC2\xA0!!… Si une alternative reste "
                "identique, elle ne change rien.",
                "Creates X.alt1 for each character, a copy to modify (a bit narrower, more slanted, a different "
                "entry stroke…). At build time the calt feature replaces the second of two identical characters "
                "in a row: ll, pp, 00, 2000, --, !!… An alternate left identical changes nothing.")));
  }
  if (!lists.ligatures.empty()) {
    const size_t n = lists.ligatures.size();
    out.push_back(line(
        SuggestionCommand::CreateLigatures,
        counted(n, {"ligature usuelle peut être préparée", "usual ligature can be prepared"},
                {"ligatures usuelles peuvent être préparées", "usual ligatures can be prepared"},
                lang, kCountExactlyOne),
        tr(lang, "à partir des lettres déjà dessinées\xC2\xA0:", "from the letters already drawn:"),
        ligature_names_for_display(lists.ligatures), tr(lang, "Composer", "Compose"),
        tr(lang,
           "Ajoute f_i, f_l, f_f… avec les lettres posées côte à côte en composants\xC2\xA0; la jonction "
           "reste à dessiner. La feature liga est écrite d’elle-même à la compilation.",
           "Adds f_i, f_l, f_f… with the letters side by side as components; the join is still to draw. The "
           "liga feature is written by itself at build time.")));
  }
  return out;
}

}  // namespace quillora
