#pragma once
#include <string>

#include "platform/io_error.h"

namespace quillora {

// The short text shown for a file-system error, in the calling thread's
// message language.
std::string io_error_text(const IoError& error);

}  // namespace quillora
