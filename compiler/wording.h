#pragma once
// The compiler's messages, worded in the calling thread's message language
// (French unless the caller asks for English; the thread pool hands the
// language on to its helper threads). The compiler words them as the UFO
// readers below it do.
#include "ufo/wording.h"

namespace quillora::compiler {

using ufo::said;

}  // namespace quillora::compiler
