#pragma once
// The messages of the UFO and XML readers and writers, worded in the calling
// thread's message language (French unless the thread asks for English).
#include <fmt/format.h>

#include <string>

#include "base/message_language.h"

namespace quillora::ufo {

// The pair's text in the thread's language, with `{}` fields filled in order
// (or by their numbers, where the two languages order them differently).
template <class... Args>
std::string said(TextPair pair, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) return std::string(core_text(pair));
  else return fmt::format(fmt::runtime(core_text(pair)), args...);
}

}  // namespace quillora::ufo
