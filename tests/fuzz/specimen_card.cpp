// Any bytes as the image of a specimen card read whole, with a short card
// text: the call gives a reading or an error text, never a crash, and a
// reading's names and signs point inside it.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/cardreader/card_reading.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = read_specimen_card(std::span<const std::uint8_t>(data, size), "ABCDEFGHIJKLMNOP\nabcdefghijklmnop\n",
                              CardMetadata{}, VecParams{}, {}, Lang::Fr);
  if (!r.ok()) {
    if (card_failure_text(r.error(), Lang::Fr).empty()) std::abort();
    return 0;
  }
  for (const SpecimenLine& line : r->reading.lines) {
    for (const SignName& n : line.named)
      if (n.sign >= line.signs.size()) std::abort();
    for (const SpecimenSign& s : line.signs)
      for (std::uint64_t k : s.marks)
        if (k >= r->reading.marks.size()) std::abort();
  }
  if (r->font.glyphs.size() != r->vectorised.glyphs.size() + 2) std::abort();
  return 0;
}
