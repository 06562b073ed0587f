#pragma once
// The interface language and the one way to choose a text by it,
// tr(lang, "français", "English"), for core and the application alike.
#include <string>
#include <string_view>
#include <utility>

namespace quillora {

enum class Lang { Fr, En };

// The language an "in English" flag names, for code told the language as a
// bool (a language code already read, a test's loop over both languages).
inline Lang lang_of(bool english) { return english ? Lang::En : Lang::Fr; }

// The text of the language: every text is written French first, English second.
inline const char* tr(Lang lang, const char* fr, const char* en) { return lang == Lang::En ? en : fr; }
inline std::string_view tr(Lang lang, std::string_view fr, std::string_view en) { return lang == Lang::En ? en : fr; }
// For texts built on the spot ("«\u00A0" + name + "\u00A0»"): the chosen one is
// kept, where a view of it would outlive it.
inline std::string tr(Lang lang, std::string&& fr, std::string&& en) {
  return lang == Lang::En ? std::move(en) : std::move(fr);
}

// One user-visible text in both interface languages, French first, for the
// tables of texts and the functions handed a text to word later.
struct TextPair {
  std::string_view fr;
  std::string_view en;

  // The text of the language.
  std::string_view in(Lang lang) const { return lang == Lang::En ? en : fr; }
};

}  // namespace quillora
