/*
 * Turns a naming and its judgement into what the window draws and writes: a box over each sign,
 * and short texts in the chosen language for the status, uneven lines and lines left over. The
 * rest counts the characters of the transcription, compares and applies the tracing presets, and
 * works out scales for the image and the preview. Nothing here reads or changes the specimen
 * state; results depend on the arguments, and apply_preset is the only function that writes to
 * one.
 */
#include "app/specimen/specimen_view.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/shell/lang_text.h"
#include "core/cardreader/card_text.h"
#include "core/common/text.h"

namespace quillora {

// An association gives one box per sign in the order of the signs. A tolerant reading gives them
// in the order of its lines, with the unused signs last, so there a box's index is not its sign's;
// only this form fills `untranscribed`.
SignBoxes sign_boxes(const std::vector<SpecimenMark>& signs, const NamingResult& naming,
                     const SpecimenJudgement& judgement) {
  SignBoxes out;
  const std::set<std::string> to_check(judgement.to_check.begin(), judgement.to_check.end());
  auto box_of = [&](std::size_t k, std::optional<std::string> label, int status) {
    const SpecimenMark& m = signs[k];
    return SignBox{std::move(label), m.x0, m.y0, m.x1, m.y1, status};
  };
  if (const auto* a = std::get_if<TranscriptionAlignment>(&naming)) {
    std::vector<std::optional<std::string>> labels(signs.size());
    std::vector<bool> listed(signs.size(), false);
    for (const NamedMarks& n : a->names) {
      const bool check = to_check.count(sign_name_for_text(n.name, 0).glyph) > 0;
      // The first mark of a group carries the name and the others a "+". If "i" is named on signs
      // 3 and 4, counted from 0, their labels become "4 i" and "5 +".
      for (std::size_t i = 0; i < n.marks.size(); ++i)
        if (n.marks[i] < signs.size()) labels[n.marks[i]] = i == 0 ? n.name : std::string("+"), listed[n.marks[i]] = check;
    }
    std::vector<std::uint32_t> doubtful;
    // A line with unequal counts makes all its named signs doubtful, since each name may belong to
    // a neighbour.
    if (a->by_lines)
      for (const AlignmentSegment& seg : a->segments)
        if (seg.characters != seg.marks) doubtful.push_back(seg.line);
    for (std::size_t k = 0; k < signs.size(); ++k) {
      if (labels[k]) {
        const bool doubt =
            listed[k] || std::find(doubtful.begin(), doubtful.end(), signs[k].line) != doubtful.end();
        out.boxes.push_back(box_of(k, fmt::format("{} {}", k + 1, *labels[k]), doubt ? 1 : 0));
      } else {
        // A sign without a name is doubtful here, not unused, and shows its number alone.
        out.boxes.push_back(box_of(k, fmt::format("{}", k + 1), 1));
      }
    }
    return out;
  }
  const SpecimenReading& r = std::get<SpecimenReading>(naming);
  // The alignment works on its own copy of the marks, ordered again and with
  // the pieces of cut signs added: its marks are found among the signs by box.
  std::map<std::array<std::uint32_t, 4>, std::size_t> by_box;
  // Runs backwards so that of signs with the same box the lowest index is written last and wins.
  // If signs 2 and 7 share a box, it leads to sign 2, and sign 7 ends among the unused ones below.
  for (std::size_t k = signs.size(); k-- > 0;) by_box[{signs[k].x0, signs[k].y0, signs[k].x1, signs[k].y1}] = k;
  auto sign_of = [&](std::uint64_t mark) -> std::optional<std::size_t> {
    if (mark >= r.marks.size()) return std::nullopt;
    const InkMark& m = r.marks[mark];
    auto it = by_box.find({m.x0, m.y0, m.x1, m.y1});
    if (it == by_box.end()) return std::nullopt;
    return it->second;
  };
  // Gives each sign one box at most, even when several marks of the reading lead to it.
  std::vector<bool> grouped(signs.size(), false);
  for (const SpecimenLine& line : r.lines) {
    // A flagged alignment makes the whole line doubtful; a line without an alignment is not
    // flagged.
    const bool flagged = line.alignment && line.alignment->flagged;
    for (std::size_t j = 0; j < line.signs.size(); ++j) {
      std::optional<std::string> name;
      bool doubtful = flagged;
      // All names are gone through: the last one for this sign is shown, and a glyph to check
      // under any of them makes it doubtful.
      for (const SignName& n : line.named)
        if (n.sign == j) name = n.text, doubtful = doubtful || to_check.count(n.glyph) > 0;
      const std::vector<std::uint64_t>& members = line.signs[j].marks;
      for (std::size_t i = 0; i < members.size(); ++i) {
        // Pieces cut off a fused sign have no box of their own among the signs.
        const auto k = sign_of(members[i]);
        if (!k || grouped[*k]) continue;
        grouped[*k] = true;
        std::optional<std::string> label;
        if (name) label = i == 0 ? *name : std::string("+");
        out.boxes.push_back(box_of(*k, label, !name || doubtful ? 1 : 0));
      }
    }
  }
  // Signs that no line of the reading used still get a box, with status 2 and no label.
  for (std::size_t k = 0; k < signs.size(); ++k)
    if (!grouped[k]) out.boxes.push_back(box_of(k, std::nullopt, 2));
  for (const UntranscribedLine& u : r.lignes_non_transcrites) out.untranscribed.push_back({u.x0, u.y0, u.x1, u.y1});
  return out;
}

// The French status texts serve as keys and must match, letter for letter, those that
// compute_naming compares and sets; a status not listed here reads as nothing named.
std::string judgement_label(Lang lang, const SpecimenJudgement& j) {
  std::string status = j.status;
  if (status == "complet") status = tr(lang, "complet", "complete");
  else if (status == "\u00E0 v\u00E9rifier") status = tr(lang, "\u00E0 v\u00E9rifier", "to check");
  else if (status == "capitales seules") status = tr(lang, "capitales seules", "capitals only");
  else if (status == "partiel") status = tr(lang, "partiel", "partial");
  else status = tr(lang, "rien de nomm\u00E9", "nothing named");
  std::string out = fmt::format("{} {}", tr(lang, "Statut\u00A0:", "Status:"), status);
  if (!j.to_check.empty())
    out += " \u00B7 " + counted(j.to_check.size(), {"glyphe \u00E0 v\u00E9rifier", "glyph to check"},
                                {"glyphes \u00E0 v\u00E9rifier", "glyphs to check"}, lang, kCountPlain);
  return out;
}

std::string perspective_note(Lang lang, const SpecimenJudgement& j) {
  if (!j.perspective_left) return {};
  return tr(lang,
            "Photo sans cadre imprimé ni bords de page visibles\u00A0: la perspective n'a pas pu être corrigée et "
            "les lignes peuvent converger. Vérifiez la place des glyphes sur leur ligne de base, ou photographiez "
            "la fiche de face avec ses bords.",
            "Photo without a printed frame or visible page edges: the perspective could not be corrected and the "
            "lines may converge. Check the glyphs' places on their baselines, or photograph the card square on "
            "with its edges.");
}

std::string line_counts_label(Lang lang, const AlignmentSegment& line, bool with_line_number) {
  const std::string chars = counted(line.characters, {"caractère", "character"},
                                    {"caractères", "characters"}, lang, kCountPlain);
  const std::string marks = counted(line.marks, {"tache", "mark"}, {"taches", "marks"}, lang, kCountPlain);
  const char* pour = tr(lang, "pour", "for");
  if (with_line_number)
    return fmt::format(fmt::runtime(tr(lang, "ligne {} : {} {} {}", "line {}: {} {} {}")), line.line + 1, chars, pour, marks);
  return fmt::format("{} {} {}", chars, pour, marks);
}

// Counts the units card_line_units finds, not bytes. "AB\r\nCD" is cut into "AB" and "CD": a
// carriage return is dropped only before a line feed, and a final line feed adds no further line.
std::size_t transcription_char_count(std::string_view text) {
  std::size_t n = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    // Without this, the step past npos would wrap to 0 and the loop would start over for ever.
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r' && !last) line.remove_suffix(1);
    n += card_line_units(line).size();
    start = end + 1;
  }
  return n;
}

// At most eight lines are spelled out and the rest counted: eleven uneven lines give eight labels
// and `more` = 3. The line number is shown only for an association made by lines.
MismatchedLines mismatched_lines(Lang lang, const TranscriptionAlignment& a) {
  MismatchedLines out;
  for (const AlignmentSegment& seg : a.segments) {
    if (seg.characters == seg.marks) continue;
    if (out.labels.size() < 8) out.labels.push_back(line_counts_label(lang, seg, a.by_lines));
    else ++out.more;
  }
  return out;
}

std::string specimen_more_lines_text(Lang lang, std::size_t more) {
  return counted_format_plain(tr(lang, "… {} {autre ligne|autres lignes}", "… {} more {line|lines}"), lang, more);
}

std::string specimen_line_to_check_text(Lang lang, std::size_t line, double cost,
                                        const std::vector<std::string>& missing) {
  std::string t = fmt::format(fmt::runtime(tr(lang, "ligne {} : à relire (coût {:.2f})", "line {}: to check (cost {:.2f})")),
                              line + 1, cost);
  if (!missing.empty())
    t += fmt::format(fmt::runtime(tr(lang, " · introuvables : {}", " · not found: {}")), fmt::join(missing, " "));
  return t;
}

std::string specimen_unplaced_text_line(Lang lang, std::size_t line, std::string_view text) {
  return fmt::format(fmt::runtime(tr(lang, "ligne {} du texte sans ligne de taches : {}",
                                     "line {} of the text matches no line of marks: {}")),
                     line + 1, text);
}

std::string specimen_untranscribed_line_text(Lang lang, std::uint64_t signs) {
  return counted_format_plain(tr(lang, "Une grande ligne de {} {signe|signes} n'est pas transcrite (cadre orange)",
                                 "A large line of {} {sign|signs} is not transcribed (orange frame)"),
                              lang, signs);
}

// The first preset has the same six numbers as the start value of vector_settings in
// SpecimenState.
const std::array<VecPreset, 3> kVecPresets = {{
    {"Net", "Clean", 0, 0, 0, 1.1, 33, 0},
    {"Impression ancienne", "Old print", 1.5, -0.8, 0.04, 1.6, 40, 4},
    {"Manuscrit", "Handwriting", 1, 0, 0.03, 2.2, 55, 0},
}};

// Exact comparison works because apply_preset copies the values unchanged; any later change to one
// of the six deselects the preset. The engine is neither compared here nor set there.
bool preset_selected(const VecParams& v, const VecPreset& p) {
  return v.close == p.close && v.ink == p.ink && v.speckle == p.speckle && v.smooth == p.smooth &&
         v.corner == p.corner && v.straighten == p.straighten;
}

void apply_preset(VecParams& v, const VecPreset& p) {
  v.close = p.close;
  v.ink = p.ink;
  v.speckle = p.speckle;
  v.smooth = p.smooth;
  v.corner = p.corner;
  v.straighten = p.straighten;
}

// The image is shrunk to fit and never enlarged. With aw = 1340, ah = 808, tw = 2000 and th = 1000
// the quotients are 0.5 and 0.8, so the zoom is 0.5. An area narrower than 340 gives a negative
// quotient, which the floor of 0.05 catches.
float specimen_image_zoom(float aw, float ah, float tw, float th) {
  const float a = (aw - 340) / tw, b = (ah - 8) / th;
  float z = 1;
  // A quotient that is not a number takes no part in the minimum.
  if (!std::isnan(a)) z = std::min(z, a);
  if (!std::isnan(b)) z = std::min(z, b);
  return std::max(z, 0.05f);
}

float specimen_preview_scale(float bw, float bh, double advances, double ascender, double descender) {
  // The lower limits of 1 here and on the advances keep an empty preview or equal heights from
  // dividing by zero. A box of 416 by 112 with advances 2000, ascender 800 and descender -200
  // gives 0.2 and 0.1, so 0.1 is used.
  const double em = std::max(ascender - descender, 1.0);
  return float(std::min((bw - 16) / std::max(advances, 1.0), (bh - 12) / em));
}

}  // namespace quillora
