#pragma once
// The compiler's messages, worded in the language of the build
// (CompileOptions::lang, handed down to each part). The compiler words them as
// the UFO readers below it do.
#include "ufo/wording.h"

namespace quillora::compiler {

using ufo::said;

}  // namespace quillora::compiler
