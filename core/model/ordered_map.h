#pragma once
// The ordered maps of the model (layers, groups, kerning, locations, per-master
// styles) iterate their text keys in ascending byte order, which std::string's
// comparison gives; the transparent comparator lets callers look up by
// string_view without building a string.
#include <functional>
#include <map>
#include <string>

namespace quillora {

template <class V>
using OrderedMap = std::map<std::string, V, std::less<>>;

}  // namespace quillora
