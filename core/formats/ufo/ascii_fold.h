#pragma once
// Free-text names (families, masters, styles) folded into portable ASCII for
// file names and PostScript names.
#include <string>
#include <string_view>

namespace quillora {

enum class Hyphens : unsigned char { Drop, Keep };

// ASCII letters and digits stay; accented Latin letters become their base
// letters (ligatures spelled out, the first letter upper-cased for an
// upper-case source letter); everything else is dropped, hyphens too unless
// asked to keep them. Possibly empty.
std::string ascii_fold_name(std::string_view text, Hyphens hyphens = Hyphens::Drop);

// The folding of names into parts of UFO file names: hyphens kept.
inline std::string fold_name_chars(std::string_view text) { return ascii_fold_name(text, Hyphens::Keep); }

// A file-name stem: fold_name_chars, "Fonte" when nothing is left.
std::string ufo_file_stem(std::string_view text);
// The file-name form of a family, style or master name: each part between
// hyphens folded to ASCII, the parts joined again ("Extra-Léger" →
// "Extra-Leger", "Demi Gras" → "DemiGras"); empty parts stay.
std::string ascii_file_stem(std::string_view name);

}  // namespace quillora
