#pragma once
// The lines a specimen card prints in a fixed form, read without a card text:
// the capitals and lowercase alphabets, the umlauts after them, the digits.
#include <cstdint>
#include <span>
#include <vector>

#include "core/cardreader/reading.h"
#include "core/scan/ink_mark.h"

namespace quillora {

// Which fixed lines one reading has found so far, from the top.
struct AlphabetFlags {
  bool capitals = false;
  bool lowercase = false;
  bool digits = false;
};

// For a line of at least 15 signs whose first word has 22 to 30 signs but not
// 26: fits the word's sign widths to the 26 letters and merges or cuts signs
// to match (each cut counted in `cuts`). True when the word was rebuilt: its
// letters were then placed by width alone, in a word whose sign count was not
// the alphabet's. Throws std::logic_error when the fit asks to cut the last
// letter.
bool repair_alphabet_word(std::vector<InkMark>& marks, std::vector<SpecimenSign>& signs, std::uint64_t& cuts);

// Names a line without alignment as an alphabet or the digits and sets its kind.
void name_fixed_line(SpecimenLine& line, AlphabetFlags& flags);

// The words of a line of signs, cut where the blank between two signs exceeds `limit`.
std::vector<std::pair<std::size_t, std::size_t>> sign_words(const std::vector<SpecimenSign>& signs, double limit);

// Upper median of the sign heights y1 − y0.
double median_sign_height(const std::vector<SpecimenSign>& signs);

}  // namespace quillora
