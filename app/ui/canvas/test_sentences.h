#pragma once
// The test sentences the Text tool can set in the edit line: sentences on
// the history of type and typographic measurement, then ligatures, kerning
// pairs and diacritics, each with a title, in French and in English.
#include <array>

namespace quillora {

struct TestSentence {
  const char* title_fr;
  const char* title_en;
  const char* fr;
  const char* en;
};

inline constexpr std::size_t kTestSentenceCount = 26;
extern const std::array<TestSentence, kTestSentenceCount> test_sentences;

}  // namespace quillora
