#pragma once
// The JSON summary of one specimen reading: lines and their kinds, placed
// and unplaced text lines, what was left over, scales, metrics and a status.
#include <string>

#include "cardreader/reading.h"
#include "cardreader/vectorise_lines.h"
#include "json/value.h"

namespace quillora {

// "complet", "capitales seules", "partiel" or "rien de nommé" from the names of the glyphs.
std::string specimen_status(const VectorisedCard& card);

// The report as an object (its keys in byte order); the caller may add its own keys.
JsonValue specimen_report_json(const SpecimenReading& reading, const VectorisedCard& card);

// The report's written form: two spaces per level, keys sorted, a final line feed.
std::string specimen_report_text(const JsonValue& report);

}  // namespace quillora
