#pragma once
// The thread's message language, shared by every library that words a
// message (the UFO and XML readers, the engine).
#include <string_view>

#include "base/lang_text.h"

namespace quillora {

// The message language of the calling thread: operations word their messages
// in English while it is set, in French otherwise. A job sets it for its
// length (see MessageLanguageScope); the helper threads of a pass take the
// language of the thread that started it.
extern thread_local bool core_messages_english;

// Sets the calling thread's message language and restores the previous one on exit.
class MessageLanguageScope {
 public:
  explicit MessageLanguageScope(Lang lang) : previous_(core_messages_english) {
    core_messages_english = lang == Lang::En;
  }
  ~MessageLanguageScope() { core_messages_english = previous_; }
  MessageLanguageScope(const MessageLanguageScope&) = delete;
  MessageLanguageScope& operator=(const MessageLanguageScope&) = delete;

 private:
  bool previous_;
};

// The text of the calling thread's message language.
inline std::string_view core_text(TextPair pair) { return pair.in(lang_of(core_messages_english)); }

}  // namespace quillora
