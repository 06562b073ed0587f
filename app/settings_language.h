#pragma once
// The interface language and its default, taken from the environment.
#include <string>

namespace quillora {

enum class Lang { Fr, En };

// En when LANG (or, only when LANG is unset or not valid text, LC_ALL) begins
// with the two lower-case letters "en"; Fr otherwise.
Lang default_language();

// "fr" or "en": the language of the saved settings, or of the environment when
// there are none.
std::string settings_language_code();

}  // namespace quillora
