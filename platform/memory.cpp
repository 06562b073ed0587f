#include "platform/memory.h"

#include <malloc.h>

#include <mutex>

namespace quillora {

void take_memory_in_large_steps() {
  static std::once_flag once;
  std::call_once(once, [] { ::mallopt(M_TOP_PAD, 4 << 20); });
}

}  // namespace quillora
