#pragma once
// The JSON summary of one specimen reading: lines and their kinds, placed
// and unplaced text lines, what was left over, scales, metrics and a status.
#include <string>
#include <vector>

#include "core/cardreader/reading.h"
#include "core/cardreader/vectorise_lines.h"
#include "core/json/value.h"

namespace quillora {

// The glyph names of the signs the text matching could not vouch for, in line
// order, each once.
std::vector<std::string> specimen_names_to_check(const SpecimenReading& reading);

// The glyph names the text matching gave to signs that traced to no outline
// (a dash two pixels thick at a low resolution), in line order, each once:
// named, yet missing from the font.
std::vector<std::string> specimen_names_without_glyph(const SpecimenReading& reading, const VectorisedCard& card);

// Whether anything of the reading is to be checked: a name to check, a line
// whose alignment is flagged, a text line left unplaced or a line of large
// signs left without text.
bool specimen_has_flags(const SpecimenReading& reading);

// What a reading is worth, as the report, the card batch and the
// scanned-specimen window all tell it.
struct SpecimenJudgement {
  // "complet" only when every letter came back and every glyph passed its
  // checks; "à vérifier" in its place otherwise; else "capitales seules",
  // "partiel" or "rien de nommé".
  std::string status;
  // Every glyph that may be wrong, in line order, each once: names the text
  // matching could not vouch for, units that found no sign, names that traced
  // to no outline, glyphs whose place against the baseline is not sure.
  std::vector<std::string> to_check;
  // The page is a photo whose perspective could not be taken out (no frame
  // or page edges in it): never "complet", and the glyphs of every line
  // whose own feet do not give its slope listed.
  bool perspective_left = false;
};

// The judgement of a reading. Without the vectorised card (a window that has
// not traced its signs yet) the names are judged from the reading alone and
// the letters counted from the names given.
SpecimenJudgement judge_specimen_reading(const SpecimenReading& reading, const VectorisedCard* card);

// The report as an object (its keys in byte order); the caller may add its own keys.
// "perspective_laissee" carries the judgement's perspective_left and
// "perspective_par_les_lignes" whether a photo was straightened by its lines.
JsonValue specimen_report_json(const SpecimenReading& reading, const VectorisedCard& card);

// The report's written form: two spaces per level, keys sorted, a final line feed.
std::string specimen_report_text(const JsonValue& report);

}  // namespace quillora
