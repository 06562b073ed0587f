#pragma once
// A card reader's failure written into a test's message, as the batch words it.
#include <ostream>

#include "core/cardreader/card_reading.h"

namespace quillora {

inline std::ostream& operator<<(std::ostream& out, const CardReadError& error) {
  return out << card_failure_text(error, Lang::Fr);
}

}  // namespace quillora
