#pragma once
// The reader's errors worded for the interface. The reader itself words its
// errors with fixed English texts ("EOF while parsing a value at line 1
// column 5") that tests and callers match; a message shown to the user goes
// through json_error_in, which gives the same error in the user's language.
#include <string>
#include <string_view>

#include "base/lang_text.h"

namespace quillora {

// A reader error text (JsonReader::error_text, or a message of its own without
// the place) in the language: English keeps the text as it is; French words
// each of the reader's fixed texts, the records' and the decoders' messages,
// and the place as ", ligne L, colonne C". A text the table does not know is
// kept as it is.
std::string json_error_in(std::string_view error, Lang lang);

}  // namespace quillora
