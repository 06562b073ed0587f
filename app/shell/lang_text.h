#pragma once
// The one way to choose a text by the interface language.
#include <string_view>

#include "app/shell/settings.h"

namespace quillora {

// The text of the language: every text is written French first, English second.
inline const char* tr(Lang lang, const char* fr, const char* en) { return lang == Lang::En ? en : fr; }
inline std::string_view tr(Lang lang, std::string_view fr, std::string_view en) { return lang == Lang::En ? en : fr; }

}  // namespace quillora
