#pragma once
// French/English text pairs, counted words and the thread's message language.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillora {

// One user-visible text in both interface languages, French first.
struct TextPair {
  std::string_view fr;
  std::string_view en;

  std::string_view pick(bool english) const { return english ? en : fr; }
};

// The message language of the calling thread: core operations word their
// messages in English while it is set, in French otherwise. A job sets it for
// its length (see MessageLanguageScope).
extern thread_local bool core_messages_english;

// Sets the calling thread's message language and restores the previous one on exit.
class MessageLanguageScope {
 public:
  explicit MessageLanguageScope(bool english) : previous_(core_messages_english) {
    core_messages_english = english;
  }
  ~MessageLanguageScope() { core_messages_english = previous_; }
  MessageLanguageScope(const MessageLanguageScope&) = delete;
  MessageLanguageScope& operator=(const MessageLanguageScope&) = delete;

 private:
  bool previous_;
};

// The text of the calling thread's message language.
inline std::string_view core_text(TextPair pair) { return pair.pick(core_messages_english); }

// Whether a count takes the singular word: French uses it for 0 and 1, English
// only for exactly 1.
inline bool count_is_singular(uint64_t n, bool english) { return english ? n == 1 : n <= 1; }

// "n" + U+00A0 + the singular or plural word of the language, e.g. "3 glyphes".
std::string counted(uint64_t n, TextPair singular, TextPair plural, bool english);

// The no-break space that joins a number and its word, and stands before a
// French colon.
inline constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

}  // namespace quillora
