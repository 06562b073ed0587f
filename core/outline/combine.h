#pragma once
// Boolean combinations of contour sets, cleaned the way overlap removal
// cleans its result.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "core/model/layer.h"
#include "core/model/path.h"

namespace quillora {

// Menu codes of boolean_menu_operation.
inline constexpr std::uint8_t kMenuUnion = 0;
inline constexpr std::uint8_t kMenuSubtract = 1;
inline constexpr std::uint8_t kMenuIntersect = 2;
inline constexpr std::uint8_t kMenuXor = 3;

// The contours, in order, as the subpaths of one path.
Path contour_list_path(const std::vector<Contour>& contours);

// A and B combined by the guarded boolean (operation codes of
// outline/bezier_boolean.h, non-zero rule), cleaned; directions as the
// boolean returned them. Absent when the boolean failed.
std::optional<std::vector<Contour>> boolean_contours(const std::vector<Contour>& a,
                                                     const std::vector<Contour>& b,
                                                     std::uint8_t operation);

// The union of the contours, cleaned, as one path; absent when it failed.
std::optional<Path> merged_operand_path(const std::vector<Contour>& contours);

// Combines the chosen closed contours (by index; unknown indices are ignored)
// with the layer's other closed contours: union, subtract the chosen ones,
// intersect with them, or exclusive or (menu codes above). The result comes
// first, the open contours after it; directions are corrected. False, with the
// layer untouched, when either side has no closed contour or a boolean failed.
bool boolean_menu_operation(Layer& layer, const std::set<std::size_t>& chosen,
                            std::uint8_t menu_code);

}  // namespace quillora
