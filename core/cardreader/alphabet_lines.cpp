/*
 * Recognises alphabets and digits from the shape of a line alone: words are found from the blanks
 * between signs, and the sign count of the first word decides what the line can be. The repair
 * step changes the signs in place and may bring a miscounted word to 26, which the naming step
 * needs before it accepts an alphabet. The flags are carried from line to line, so lines must be
 * named in reading order.
 */
#include "core/cardreader/alphabet_lines.h"

#include <algorithm>
#include <stdexcept>

#include "core/cardreader/card_text.h"
#include "core/cardreader/line_measures.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

// Positions in the alphabet of a b c d h l m n u x, whose lowercase forms stand on the baseline;
// the next table holds g p q y, which reach below it.
constexpr std::size_t kBaselineLetters[] = {0, 1, 2, 3, 7, 11, 12, 13, 20, 23};
constexpr std::size_t kDescenderLetters[] = {6, 15, 16, 24};

std::size_t nonzero_steps(const AlphabetFit& fit) {
  std::size_t n = 0;
  for (std::uint8_t s : fit.steps) n += s != 0;
  return n;
}

SpecimenSign merged_signs(const SpecimenSign& a, const SpecimenSign& b) {
  SpecimenSign s = a;
  s.marks.insert(s.marks.end(), b.marks.begin(), b.marks.end());
  s.x0 = std::min(a.x0, b.x0), s.y0 = std::min(a.y0, b.y0), s.x1 = std::max(a.x1, b.x1), s.y1 = std::max(a.y1, b.y1);
  return s;
}

std::string utf8_of(char32_t c) {
  std::string out;
  unicode::append_utf8(out, c);
  return out;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> sign_words(const std::vector<SpecimenSign>& signs, double limit) {
  std::vector<std::pair<double, double>> extents;
  for (const SpecimenSign& s : signs) extents.emplace_back(double(s.x0), double(s.x1));
  return word_ranges(extents, limit);
}

double median_sign_height(const std::vector<SpecimenSign>& signs) {
  std::vector<double> hs;
  for (const SpecimenSign& s : signs) hs.push_back(double(s.y1) - double(s.y0));
  return upper_median(hs);
}

// Works only on the first word; a false return leaves the signs as they were.
bool repair_alphabet_word(std::vector<InkMark>& marks, std::vector<SpecimenSign>& signs, std::uint64_t& cuts) {
  if (signs.size() < 15) return false;
  const auto words = sign_words(signs, 0.6 * median_sign_height(signs));
  const std::size_t e = words.front().second;
  if (e < 22 || e > 30 || e == 26) return false;
  std::vector<double> widths, gaps;
  for (std::size_t i = 0; i < e; ++i) {
    widths.push_back(double(signs[i].x1) - double(signs[i].x0));
    gaps.push_back(i + 1 < signs.size() ? std::max(double(signs[i + 1].x0) - double(signs[i].x1), 0.0) : 0.0);
  }
  std::optional<AlphabetFit> fit = fit_alphabet_widths(widths, gaps, kLowerLetterWidths);
  std::optional<AlphabetFit> upper = fit_alphabet_widths(widths, gaps, kUpperLetterWidths);
  // The table that needs fewer merges and cuts wins; a tie keeps the lowercase fit.
  if (!fit) fit = upper;
  else if (upper && nonzero_steps(*upper) < nonzero_steps(*fit)) fit = upper;
  if (!fit) return false;
  const std::array<double, 26>& table = *fit->table;
  std::vector<SpecimenSign> rebuilt;
  std::size_t a = 0, l = 0;
  // Here a counts signs used and l letters placed. Step 0 takes one sign for one letter, step 2
  // two signs for one letter, and the remaining case one sign for two letters.
  for (std::uint8_t step : fit->steps) {
    if (step == 0) {
      rebuilt.push_back(signs[a]);
      a += 1, l += 1;
    } else if (step == 2) {
      rebuilt.push_back(merged_signs(signs[a], signs[a + 1]));
      a += 2, l += 1;
    } else {
      // The ratio below reads the width after l, so l may be 24 at most.
      if (l >= 25) throw std::logic_error("alphabet fit cuts the last letter");
      // The cut falls at the first letter's share of both widths: 0.6 beside 0.4 cuts at 0.6.
      const double r = table[l] / (table[l] + table[l + 1]);
      if (auto halves = split_sign(marks, signs[a].marks, r)) {
        rebuilt.push_back(std::move(halves->first));
        rebuilt.push_back(std::move(halves->second));
        ++cuts;
      } else {
        // A sign that cannot be split stays whole, yet l still moves on by two so that later
        // letters keep their own widths; the word then ends one sign short.
        rebuilt.push_back(signs[a]);
      }
      a += 1, l += 2;
    }
  }
  rebuilt.insert(rebuilt.end(), signs.begin() + std::ptrdiff_t(e), signs.end());
  signs = std::move(rebuilt);
  return true;
}

void name_fixed_line(SpecimenLine& line, AlphabetFlags& flags) {
  line.named.clear();
  line.kind = SpecimenLineKind::Other;
  const double m = median_sign_height(line.signs);
  if (line.signs.empty()) return;
  const auto words = sign_words(line.signs, 0.6 * m);
  const std::size_t first_len = words.front().second - words.front().first;
  auto name_run = [&](std::size_t start, const std::u32string& chars) {
    for (std::size_t i = 0; i < chars.size(); ++i) line.named.push_back(sign_name_for_text(utf8_of(chars[i]), start + i));
  };
  if (first_len == 26) {
    std::vector<double> base, desc;
    for (std::size_t k : kBaselineLetters) base.push_back(line.signs[k].y1);
    for (std::size_t k : kDescenderLetters) desc.push_back(line.signs[k].y1);
    // Rows grow downwards, so descenders have the larger y1. With m = 50 the limit is 6: bottoms
    // at 112 against 100 mean lowercase, while capitals differ by about nothing.
    const bool lowercase = upper_median(desc) - upper_median(base) > 0.12 * m;
    bool& found = lowercase ? flags.lowercase : flags.capitals;
    // A second alphabet of the same case stays unnamed, with kind Other.
    if (found) return;
    found = true;
    line.kind = lowercase ? SpecimenLineKind::Lowercase : SpecimenLineKind::Capitals;
    name_run(0, lowercase ? U"abcdefghijklmnopqrstuvwxyz" : U"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (words.size() > 1 && words[1].second - words[1].first == 3)
      name_run(words[1].first, lowercase ? U"\u00E4\u00F6\u00FC" : U"\u00C4\u00D6\u00DC");
    return;
  }
  // Digits are accepted only after the capitals, and only while each of the first ten signs is a
  // single mark; signs past the tenth get no name.
  if (flags.capitals && !flags.digits && first_len >= 10) {
    for (std::size_t i = 0; i < 10; ++i)
      if (line.signs[i].marks.size() != 1) return;
    flags.digits = true;
    line.kind = SpecimenLineKind::FiguresAndSigns;
    name_run(0, U"1234567890");
  }
}

}  // namespace quillora
