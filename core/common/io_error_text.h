#pragma once
// The short text of a file-system error lives with the errors themselves, so
// that the libraries below the engine (the UFO writer) word it the same way.
#include "platform/io_error.h"
