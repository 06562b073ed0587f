#include "core/cardreader/report.h"

#include "core/cardreader/card_text.h"
#include "core/cardreader/ink_evidence.h"
#include "core/scan/mask_topology.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>


namespace quillora {

namespace {

JsonValue number_or_null(double v) { return std::isfinite(v) ? JsonValue(v) : JsonValue(); }

JsonValue count(std::uint64_t v) { return JsonValue(v); }

std::string status_of_names(const std::set<std::string>& names) {
  auto complete = [&](char first) {
    for (char c = first; c < first + 26; ++c)
      if (!names.count(std::string(1, c))) return false;
    return true;
  };
  const bool lower = complete('a'), upper = complete('A');
  if (lower && upper) return "complet";
  if (upper) return "capitales seules";
  if (names.empty()) return "rien de nomm\u00E9";
  return "partiel";
}

// Letters and figures standing on a flat foot at the baseline.
bool flat_footed(char32_t c) {
  static const std::u32string kFeet = U"BDEFHIKLMNPRTXZfhiklmnr1247";
  return kFeet.find(c) != std::u32string::npos;
}

// Whether the line's named letters and figures put five flat feet or more
// over two fifths of it: enough for the line's own slope.
bool feet_span_line(const SpecimenLine& line) {
  if (line.signs.empty()) return false;
  std::vector<double> xs;
  for (const SignName& n : line.named)
    if (n.single && flat_footed(n.ch) && n.sign < line.signs.size())
      xs.push_back((double(line.signs[n.sign].x0) + double(line.signs[n.sign].x1)) / 2);
  if (xs.size() < 5) return false;
  const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
  return *hi - *lo > 0.4 * (double(line.signs.back().x1) - double(line.signs.front().x0));
}

// The glyph name of a unit of the text.
std::string unit_glyph(const std::string& unit) { return sign_name_for_text(unit, 0).glyph; }

// The pieces of ink nearly every Latin font prints a character in, and for
// the marks drawn of strokes without a counter (the ß among them, whose
// bowls stay open), that it has no hole;
// the two counters of the per cent sign's rings, whatever its pieces; the
// counter of the a in the at sign;
// nothing known for the others (accented letters, the zero, which is
// dotted in some fonts, signs whose drawing varies).
struct UsualTopology {
  std::size_t pieces = 1;
  bool no_holes = false;
  std::optional<std::size_t> holes;  // the holes where every font has as many (the one counter of #)
  bool pieces_vary = false;          // pieces that vary from font to font (the slash of % apart or joined)
  std::size_t least_holes = 0;       // the holes every font has at least (the a's counter in @)
};

std::optional<UsualTopology> usual_topology(char32_t c) {
  if (c == U'i' || c == U'j') return UsualTopology{2, false};
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'1' && c <= U'9')) return UsualTopology{1, false};
  switch (c) {
    case U'\'': case U'\u2018': case U'\u2019': case U'\u201A': case U',': case U'.': case U'-': case U'\u2013':
    case U'\u2014': case U'(': case U')': case U'[': case U']': case U'{': case U'}': case U'/': case U'\\':
    case U'|': case U'_': case U'+': case U'<': case U'>': case U'\u2039': case U'\u203A': case U'\u00B7':
    case U'\u2020': case U'\u2021': case U'\u00DF':
      return UsualTopology{1, true};
    case U'#': return UsualTopology{1, false, 1};
    case U'%': return UsualTopology{1, false, 2, true};
    case U'@': return UsualTopology{1, false, std::nullopt, false, 1};
    case U'*': return UsualTopology{1, false};
    case U'"': case U'\u201C': case U'\u201D': case U'\u201E': case U':': case U';': case U'!': case U'?':
    case U'\u00A1': case U'\u00BF': case U'=': case U'\u00AB': case U'\u00BB':
      return UsualTopology{2, true};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<std::string> specimen_names_to_check(const SpecimenReading& reading) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const SpecimenLine& line : reading.lines) {
    for (const SignName& n : line.named)
      if (n.doubtful && seen.insert(n.glyph).second) out.push_back(n.glyph);
    // A unit of the text that found no sign: its glyph is missing or went
    // into a neighbour's.
    if (line.alignment)
      for (const std::string& unit : line.alignment->missing)
        if (const std::string glyph = unit_glyph(unit); !glyph.empty() && seen.insert(glyph).second) out.push_back(glyph);
  }
  return out;
}

std::vector<std::string> specimen_names_without_glyph(const SpecimenReading& reading, const VectorisedCard& card) {
  std::set<std::string> made;
  for (const auto& g : card.glyphs) made.insert(g.first.name);
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const SpecimenLine& line : reading.lines)
    for (const SignName& n : line.named)
      if (!made.count(n.glyph) && seen.insert(n.glyph).second) out.push_back(n.glyph);
  return out;
}

bool specimen_has_flags(const SpecimenReading& reading) {
  if (!reading.lignes_du_texte_non_placees.empty() || !reading.lignes_non_transcrites.empty()) return true;
  for (const SpecimenLine& line : reading.lines) {
    if (line.alignment && line.alignment->flagged) return true;
    for (const SignName& n : line.named)
      if (n.doubtful) return true;
  }
  return false;
}

SpecimenJudgement judge_specimen_reading(const SpecimenReading& reading, const VectorisedCard* card) {
  SpecimenJudgement j;
  // The glyphs listed for evidence of their own ink or outline, beside those
  // listed only because the text matching could not vouch for their names.
  std::set<std::string> listed, for_their_ink, for_their_names;
  bool for_names = true;
  auto list_one = [&](const std::string& name) {
    (for_names ? for_their_names : for_their_ink).insert(name);
    if (listed.insert(name).second) j.to_check.push_back(name);
  };
  auto list = [&](const std::vector<std::string>& names) {
    for (const std::string& name : names) list_one(name);
  };
  auto list_line = [&](const SpecimenLine& line) {
    for (const SignName& n : line.named) list_one(n.glyph);
  };
  list(specimen_names_to_check(reading));
  for_names = false;
  const NamedTopologies inks = named_topologies(reading);
  // A sign whose ink is in more or fewer pieces than its character has, or
  // holds a hole where the character has none (or more or fewer than the
  // one counter of a #, or none in an @): a speck stuck to it, a stroke
  // broken, strokes run together, or a piece taken from a neighbour or given
  // to one. Where it holds more pieces than its character, one may be its
  // neighbour's (in a run of quotes, the comma one gained is the one beside
  // it lost, and a piece cut off a neighbour where two signs touched leaves
  // that neighbour's count as it was), so the names on either side of it are
  // listed too.
  for (std::size_t l = 0; l < reading.lines.size(); ++l) {
    const SpecimenLine& line = reading.lines[l];
    for (std::size_t k = 0; k < line.named.size(); ++k) {
      const SignName& n = line.named[k];
      const auto usual = n.single ? usual_topology(n.ch) : std::nullopt;
      if (!usual || !inks[l][k]) continue;
      // Specks of a pixel or two, which the tracing drops, do not count; no
      // ink (a sign known by its box alone) tells nothing.
      const MaskTopology& ink = *inks[l][k];
      const std::size_t pieces = ink.pieces - ink.specks;
      if (pieces == 0 || ((pieces == usual->pieces || usual->pieces_vary) && !(usual->no_holes && ink.holes > 0) &&
                          !(usual->holes && ink.holes != *usual->holes) && ink.holes >= usual->least_holes))
        continue;
      if (pieces > usual->pieces && !usual->pieces_vary)
        for (std::size_t m = k == 0 ? 0 : k - 1; m <= k + 1 && m < line.named.size(); ++m) list_one(line.named[m].glyph);
      else
        list_one(n.glyph);
      // An i or j without its dot: the dots of the line were too small for
      // the scan, and so may be those of its ligatures (fi, ffi), whose
      // pieces vary from font to font and tell nothing of their own.
      if ((n.ch == U'i' || n.ch == U'j') && pieces < usual->pieces)
        for (const SignName& other : line.named)
          if (!other.single && other.text.find_first_of("ij") != std::string::npos) list_one(other.glyph);
    }
  }
  // A ligature of letters drawn without a counter (ff, fi, fl, ffi, ffl)
  // whose ink closes one: blur or a low resolution ran its f's hooks or
  // bars together, and the tracing keeps the paper between them as a hole.
  for (std::size_t l = 0; l < reading.lines.size(); ++l)
    for (std::size_t k = 0; k < reading.lines[l].named.size(); ++k) {
      const SignName& n = reading.lines[l].named[k];
      if (n.single || !inks[l][k] || n.text.find_first_not_of("fijlt") != std::string::npos) continue;
      if (inks[l][k]->holes > 0) list_one(n.glyph);
    }
  // A line of the text that found no line of ink: its units are missing.
  // A line flagged as a whole (dear, or with units that found no sign), or
  // a line of large signs left without text, lists nothing more by itself:
  // the steps that made it dear and the units it lacks are listed with
  // their neighbours, and the reading says "à vérifier".
  for (const auto& [index, text] : reading.lignes_du_texte_non_placees)
    for (const std::string& unit : card_line_units(text))
      if (const std::string glyph = unit_glyph(unit); !glyph.empty()) list_one(glyph);
  std::set<std::string> names;
  if (card) {
    list(specimen_names_without_glyph(reading, *card));
    list(card->glyphs_unsure);
    for (const auto& g : card->glyphs) names.insert(g.first.name);
  } else {
    for (const SpecimenLine& line : reading.lines)
      for (const SignName& n : line.named) names.insert(n.glyph);
  }
  // A photo whose perspective could not be taken out: its lines may
  // converge, and a line set on the page's slope through feet at one end
  // only drifts off its baseline at the other. Its glyphs are listed, and
  // the reading is never complete.
  j.perspective_left = reading.perspective_left;
  if (reading.perspective_left)
    for (const SpecimenLine& line : reading.lines)
      if (!feet_span_line(line)) list_line(line);
  list(glyphs_against_their_ink(reading, card, inks));
  // The ligatures that begin with ff join their f's alike and stand side by
  // side: where the ink of one of them is in doubt and the text matching
  // could not vouch for the name of one of them either, their signs may hold
  // one another's f's, and all of them are listed. Either doubt alone (a
  // threshold that decides an ff's shape, an ff cut again beside the fi)
  // stays with the names it concerns.
  auto ff = [](const SignName& n) { return !n.single && n.text.rfind("ff", 0) == 0; };
  bool ff_ink = false, ff_named = false;
  for (const SpecimenLine& line : reading.lines)
    for (const SignName& n : line.named)
      if (ff(n)) {
        ff_ink = ff_ink || for_their_ink.count(n.glyph);
        ff_named = ff_named || for_their_names.count(n.glyph);
      }
  if (ff_ink && ff_named)
    for (const SpecimenLine& line : reading.lines)
      for (const SignName& n : line.named)
        if (ff(n)) list_one(n.glyph);
  j.status = status_of_names(names);
  if (j.status == "complet" && (!j.to_check.empty() || specimen_has_flags(reading) || reading.perspective_left))
    j.status = "\u00E0 v\u00E9rifier";
  return j;
}

JsonValue specimen_report_json(const SpecimenReading& reading, const VectorisedCard& card) {
  JsonValue::Object top;
  JsonValue::Array alignments, lines, kinds, glyphs, unplaced, untranscribed, scales;
  for (const SpecimenLine& line : reading.lines) {
    lines.push_back(count(line.signs.size()));
    kinds.push_back(JsonValue(std::string(specimen_line_kind_text(line.kind, Lang::Fr))));
    if (!line.alignment) continue;
    const LineAlignment& a = *line.alignment;
    JsonValue::Array missing;
    for (const std::string& m : a.missing) missing.push_back(JsonValue(m));
    alignments.push_back(JsonValue::Object{{"cost", number_or_null(a.cost)},
                                           {"flagged", JsonValue(a.flagged)},
                                           {"missing", JsonValue(std::move(missing))},
                                           {"text", JsonValue(a.text)},
                                           {"text_line", count(a.text_line)},
                                           {"unnamed", count(a.unnamed)}});
  }
  for (const auto& g : card.glyphs) glyphs.push_back(JsonValue(g.first.name));
  for (const auto& [index, text] : reading.lignes_du_texte_non_placees)
    unplaced.push_back(JsonValue::Object{{"ligne", count(index + 1)}, {"texte", JsonValue(text)}});
  for (const UntranscribedLine& u : reading.lignes_non_transcrites)
    untranscribed.push_back(JsonValue::Object{{"signs", count(u.signs)}, {"tall", count(u.tall)}, {"x0", count(u.x0)},
                                              {"x1", count(u.x1)}, {"y0", count(u.y0)}, {"y1", count(u.y1)}});
  for (double s : card.size_scales) scales.push_back(number_or_null(s));
  const SpecimenJudgement judgement = judge_specimen_reading(reading, &card);
  JsonValue::Array to_check;
  for (const std::string& name : judgement.to_check) to_check.push_back(JsonValue(name));
  top["a_verifier"] = JsonValue(std::move(to_check));
  top["alignement"] = JsonValue(std::move(alignments));
  top["coupes"] = count(reading.coupes);
  top["echelle_unites_par_px"] = number_or_null(card.scale);
  top["echelles_par_corps"] = JsonValue(std::move(scales));
  top["glyphes"] = JsonValue(std::move(glyphs));
  top["lignes"] = JsonValue(std::move(lines));
  top["lignes_du_texte_non_placees"] = JsonValue(std::move(unplaced));
  top["lignes_non_transcrites"] = JsonValue(std::move(untranscribed));
  top["metriques"] = JsonValue::Object{{"ascender", number_or_null(card.ascender)},
                                       {"cap_height", number_or_null(card.cap_height)},
                                       {"descender", number_or_null(card.descender)},
                                       {"line_gap", number_or_null(card.line_gap)},
                                       {"x_height", number_or_null(card.x_height)}};
  top["nb_glyphes"] = count(card.glyphs.size());
  // The judgement's note on a photo: its perspective left in (no frame,
  // edges or clear lines to take it out by), or taken out by its lines.
  top["perspective_laissee"] = JsonValue(judgement.perspective_left);
  top["perspective_par_les_lignes"] = JsonValue(reading.perspective_from_lines);
  top["restes"] = count(card.leftovers.size());
  top["sortes"] = JsonValue(std::move(kinds));
  top["statut"] = JsonValue(judgement.status);
  return JsonValue(std::move(top));
}

std::string specimen_report_text(const JsonValue& report) {
  JsonWriter w(JsonStyle::Indented);
  write_json(w, report);
  return w.take() + "\n";
}

}  // namespace quillora
