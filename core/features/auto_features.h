#pragma once
// Feature code made from the font alone: the automatic block written from the
// glyph names, and the collisions block written from the collision fixes.
// Both are stateless: every call starts from the font.
#include <string>
#include <string_view>

#include "core/model/font.h"

namespace quillora {

// The automatic block without its marker lines, or an empty text when there
// is nothing to generate. `existing` is the code that will stand around the
// block (the collisions block and the user's code): a "languagesystem" line or
// a STAT table it already holds is not written again.
std::string generate_auto_features(const Font& font, std::string_view existing);

// The collisions block without its marker lines, empty when no fix qualifies.
std::string collision_feature_block(const Font& font);

// True when one of the name's parts split at "_" is "i" or begins with "i.".
bool has_i_component(std::string_view glyph_name);

}  // namespace quillora
