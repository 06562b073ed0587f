/*
 * Turns ink marks and the user's kept flags into signs set in lines, and names those signs from
 * the typed text. The operations that change marks, flags or percentage end in rebuild_signs,
 * which raises `choice`, builds a SignSet and installs it; installing raises `generation`, and
 * that alone makes the cached naming out of date. build_signs and compute_naming get all they need
 * as arguments, so a job can run them away from the state. current_naming and current_judgement do
 * the same work on the calling thread and fill the cache.
 */
#include "app/specimen/specimen_state.h"

#include <algorithm>
#include <set>
#include <span>

#include "app/specimen/specimen_view.h"
#include "core/cardreader/marks_by_text.h"
#include "core/cardreader/text_placement.h"
#include "core/scan/mark_lines.h"
#include "core/scan/small_marks.h"

namespace quillora {

SpecimenState new_scanned_specimen_state() { return SpecimenState{}; }

void store_marks(SpecimenState& s, std::uint8_t threshold, std::vector<SpecimenMark> marks) {
  // The old marks and flags are compared with the new marks, so this must come before s.marks is
  // replaced. With no old marks there is no choice to carry, and every mark starts kept.
  if (!s.marks.empty()) s.kept = carry_retained_flags(s.marks, s.kept, marks);
  else s.kept.assign(marks.size(), true);
  s.threshold = threshold;
  s.marks = std::move(marks);
  rebuild_signs(s);
}

SignSet build_signs(std::span<const SpecimenMark> marks, const std::vector<bool>& kept, double small_percent,
                    bool band_marks) {
  std::vector<bool> retained = kept;
  // A mark without a flag counts as kept.
  retained.resize(marks.size(), true);
  SignSet out;
  out.excluded = small_mark_flags(marks, retained, small_percent);
  out.excluded.resize(marks.size(), false);
  // `chosen` leads from an index in `working` back to one in `marks`. With four marks and mark 1
  // not kept, it is {0, 2, 3}; if the lines then give working marks 2, 0, 1, sign_mark becomes {3,
  // 0, 2}.
  std::vector<std::size_t> chosen;
  std::vector<SpecimenMark> working;
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (retained[i] && !out.excluded[i]) {
      chosen.push_back(i);
      working.push_back(marks[i]);
    }
  // Specks of the page neither start lines nor take characters of the
  // transcription. The band's marks were kept by their size against its
  // characters already, and the naming weighs each against the text, as the
  // card reader does: the window names them as the batch does.
  const std::vector<MarkLine> lines = band_marks ? lines_of_marks(working) : writing_lines(working).lines;
  for (std::size_t l = 0; l < lines.size(); ++l)
    for (std::uint32_t k : lines[l]) {
      // A copy, so that the line number is set on the sign and the caller's mark keeps its own.
      SpecimenMark sign = working[k];
      sign.line = std::uint32_t(l);
      out.signs.push_back(std::move(sign));
      out.sign_mark.push_back(chosen[k]);
    }
  // The inverse of sign_mark. A mark that was not kept, was set aside as small or was left out of
  // the lines has no sign and stays nullopt.
  out.mark_sign.assign(marks.size(), std::nullopt);
  for (std::size_t k = 0; k < out.sign_mark.size(); ++k) out.mark_sign[out.sign_mark[k]] = k;
  return out;
}

// The four lists index one another and are replaced together. The signs must have been built for
// the present `choice`, because signs_choice is set to it without a check.
void install_signs(SpecimenState& s, SignSet signs) {
  s.excluded = std::move(signs.excluded);
  s.signs = std::move(signs.signs);
  s.sign_mark = std::move(signs.sign_mark);
  s.mark_sign = std::move(signs.mark_sign);
  s.signs_choice = s.choice;
  ++s.generation;
}

void rebuild_signs(SpecimenState& s) {
  if (s.kept.size() < s.marks.size()) s.kept.resize(s.marks.size(), true);
  // Raised before the install, which copies it to signs_choice; a signs job that noted the earlier
  // value no longer matches.
  ++s.choice;
  install_signs(s, build_signs(s.marks, s.kept, s.small_percent, s.band_marks));
}

// The frame may be dragged from any corner. A mark is inside when the centre of its box is, edges
// included: a mark from x = 10 to 20 has its centre at 15, so a frame starting at 16 misses it
// although the two overlap.
void select_marks_in_frame(SpecimenState& s, double ax, double ay, double bx, double by, FrameSelectMode mode) {
  const double x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
  const std::size_t n = std::min(s.marks.size(), s.kept.size());
  for (std::size_t i = 0; i < n; ++i) {
    const SpecimenMark& m = s.marks[i];
    const double cx = (double(m.x0) + double(m.x1)) * 0.5, cy = (double(m.y0) + double(m.y1)) * 0.5;
    const bool inside = cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1;
    switch (mode) {
      case FrameSelectMode::Replace: s.kept[i] = inside; break;
      case FrameSelectMode::Add: s.kept[i] = s.kept[i] || inside; break;
      case FrameSelectMode::Remove: s.kept[i] = s.kept[i] && !inside; break;
    }
  }
  rebuild_signs(s);
}

// Of the boxes under the point the smallest is toggled, so a dot within the box of a larger mark
// can still be reached; of equal areas the first wins. A point on no box changes nothing and
// raises no counter.
void toggle_mark_at(SpecimenState& s, float x, float y) {
  std::optional<std::size_t> best;
  std::uint64_t best_area = 0;
  for (std::size_t i = 0; i < s.marks.size(); ++i) {
    const SpecimenMark& m = s.marks[i];
    if (!(float(m.x0) <= x && x <= float(m.x1) && float(m.y0) <= y && y <= float(m.y1))) continue;
    const std::uint64_t area = std::uint64_t(m.x1 - m.x0) * (m.y1 - m.y0);
    if (!best || area < best_area) {
      best = i;
      best_area = area;
    }
  }
  if (!best) return;
  if (s.kept.size() < s.marks.size()) s.kept.resize(s.marks.size(), true);
  s.kept[*best] = !s.kept[*best];
  rebuild_signs(s);
}

void select_all(SpecimenState& s) {
  s.kept.assign(s.marks.size(), true);
  rebuild_signs(s);
}

void select_none(SpecimenState& s) {
  s.kept.assign(s.marks.size(), false);
  rebuild_signs(s);
}

void invert_selection(SpecimenState& s) {
  for (std::size_t i = 0; i < s.kept.size(); ++i) s.kept[i] = !s.kept[i];
  rebuild_signs(s);
}

double clamped_small_percent(double value) {
  // Not-a-number counts as off.
  return value >= 0 ? std::min(value, 90.0) : 0.0;
}

void set_small_percent(SpecimenState& s, double value) {
  s.small_percent = clamped_small_percent(value);
  rebuild_signs(s);
}

std::size_t named_count(const NamingResult& naming) {
  if (const auto* a = std::get_if<TranscriptionAlignment>(&naming)) return a->names.size();
  std::size_t n = 0;
  for (const SpecimenLine& line : std::get<SpecimenReading>(naming).lines) n += line.named.size();
  return n;
}

NamingCache compute_naming(const std::vector<SpecimenMark>& signs, const std::string& text, std::optional<double> band,
                           std::uint64_t generation, bool perspective_left, bool hairlines,
                           const NamingTracing* tracing) {
  // Both namings are worked out every time, and compared before the winner is moved into the
  // shared result.
  TranscriptionAlignment by_lines = align_transcription(text, signs);
  SpecimenReading tolerant = match_specimen_text(signs, text, band);
  Naming chosen = tolerant_naming_wins(tolerant, by_lines)
                      ? std::make_shared<const NamingResult>(std::move(tolerant))
                      : std::make_shared<const NamingResult>(std::move(by_lines));
  // A copy to be judged: the two flags are set on it, and the naming that is handed out stays as
  // it was.
  SpecimenReading judged = naming_lines(signs, *chosen);
  judged.perspective_left = perspective_left;
  judged.hairline_threshold = hairlines;
  std::optional<VectorisedCard> traced;
  if (tracing && tracing->image && named_count(*chosen) > 0)
    traced = vectorise_specimen_lines(judged, tracing->image.get(), tracing->settings, std::uint64_t(signs.size()),
                                      tracing->progress);
  SpecimenJudgement judgement = judge_specimen_reading(judged, traced ? &*traced : nullptr);
  // Text handed out line by line to a line holding more or fewer marks than
  // it asks for: every name of that line may sit on a neighbour's mark.
  if (const auto* a = std::get_if<TranscriptionAlignment>(&*chosen)) {
    // Lines are matched through the `line` of a group's first mark, which build_signs set.
    // `listed` starts with the glyphs already to check, so none is added twice. Only "complet" is
    // lowered, since the other statuses already say less.
    std::set<std::uint32_t> uneven;
    for (const AlignmentSegment& seg : a->segments)
      if (seg.characters != seg.marks) uneven.insert(seg.line);
    std::set<std::string> listed(judgement.to_check.begin(), judgement.to_check.end());
    for (const NamedMarks& n : a->names)
      if (!n.marks.empty() && n.marks[0] < signs.size() && uneven.count(signs[n.marks[0]].line)) {
        const std::string glyph = sign_name_for_text(n.name, 0).glyph;
        if (listed.insert(glyph).second) judgement.to_check.push_back(glyph);
      }
    if (judgement.status == "complet" && !uneven.empty()) judgement.status = "\u00E0 v\u00E9rifier";
  }
  // Made after to_check has its last entries, as they decide which boxes are doubtful, and before
  // the naming and the judgement are moved away.
  SignBoxes boxes = sign_boxes(signs, *chosen, judgement);
  return NamingCache{generation, text, std::move(chosen), std::move(judgement), std::move(boxes),
                     tracing ? tracing->settings : VecParams{}};
}

bool naming_is_current(const SpecimenState& s) {
  return s.naming_cache && s.naming_cache->generation == s.generation && s.naming_cache->text == s.text;
}

bool judgement_is_current(const SpecimenState& s) {
  return naming_is_current(s) && s.naming_cache->settings == s.vector_settings;
}

// The returned pointer shares ownership, so a caller's naming outlives a later change of the
// cache.
Naming current_naming(SpecimenState& s) {
  if (naming_is_current(s)) return s.naming_cache->naming;
  const NamingTracing tracing{s.image, s.vector_settings, {}};
  s.naming_cache =
      compute_naming(s.signs, s.text, s.band, s.generation, s.perspective_left, s.hairline_threshold, &tracing);
  return s.naming_cache->naming;
}

const SpecimenJudgement& current_judgement(SpecimenState& s) {
  // When only the vector settings changed, naming_is_current still holds and current_naming would
  // hand back the old cache; dropping it forces the new judgement. The returned reference points
  // into the cache and ends with it.
  if (!judgement_is_current(s)) s.naming_cache.reset();
  current_naming(s);
  return s.naming_cache->judgement;
}

SpecimenReading lines_from_association(const std::vector<SpecimenMark>& signs, const TranscriptionAlignment& naming) {
  return reading_from_alignment(signs, naming);
}

SpecimenReading naming_lines(const std::vector<SpecimenMark>& signs, const NamingResult& naming) {
  if (const auto* a = std::get_if<TranscriptionAlignment>(&naming)) return lines_from_association(signs, *a);
  return std::get<SpecimenReading>(naming);
}

}  // namespace quillora
