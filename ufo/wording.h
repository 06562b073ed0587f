#pragma once
// The messages of the UFO and XML readers and writers, worded in the language
// the caller names.
#include <fmt/format.h>

#include <string>

#include "base/lang_text.h"

namespace quillora::ufo {

// The pair's text in `lang`, with `{}` fields filled in order (or by their
// numbers, where the two languages order them differently).
template <class... Args>
std::string said(Lang lang, TextPair pair, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) return std::string(pair.in(lang));
  else return fmt::format(fmt::runtime(pair.in(lang)), args...);
}

}  // namespace quillora::ufo
