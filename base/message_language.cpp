/*
 * Defines the per-thread flag; each thread starts out in French.
 */
#include "base/message_language.h"

namespace quillora {

thread_local bool core_messages_english = false;

}  // namespace quillora
