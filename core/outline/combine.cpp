/*
 * Turns contour sets into paths, combines them with the guarded boolean under the non-zero rule
 * and cleans the outcome. The menu operation first unites each side on its own, then combines the
 * two, and writes to the layer only once all three booleans have succeeded.
 */
#include "core/outline/combine.h"

#include <array>

#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "core/outline/overlap.h"

namespace quillora {

Path contour_list_path(const std::vector<Contour>& contours) {
  Path p;
  for (const Contour& c : contours) append_contour_path(c, p);
  return p;
}

std::optional<std::vector<Contour>> boolean_contours(const std::vector<Contour>& a,
                                                     const std::vector<Contour>& b,
                                                     std::uint8_t operation) {
  const geom::BooleanResult r =
      geom::boolean_with_retry(contour_list_path(a), contour_list_path(b), geom::kFillNonZero, operation);
  if (!r) return std::nullopt;
  return clean_boolean_result(*r);
}

std::optional<Path> merged_operand_path(const std::vector<Contour>& contours) {
  const geom::BooleanResult r =
      geom::boolean_with_retry(contour_list_path(contours), Path{}, geom::kFillNonZero, geom::kBooleanUnion);
  if (!r) return std::nullopt;
  return contour_list_path(clean_boolean_result(*r));
}

bool boolean_menu_operation(Layer& layer, const std::set<std::size_t>& chosen,
                            std::uint8_t menu_code) {
  // Indexed by menu code, whose order differs from the facility's: menu code 1, subtract, maps to
  // difference, which is 2 there.
  static constexpr std::array<std::uint8_t, 4> kFacilityCode = {
      geom::kBooleanUnion, geom::kBooleanDifference, geom::kBooleanIntersection, geom::kBooleanXor};
  if (menu_code >= kFacilityCode.size()) return false;
  std::vector<Contour> picked, others, open;
  for (std::size_t i = 0; i < layer.contours.size(); ++i) {
    const Contour& c = layer.contours[i];
    // Tested before the choice, so an open contour is set aside even when its index is chosen.
    if (!c.closed) open.push_back(c);
    else if (chosen.contains(i)) picked.push_back(c);
    else others.push_back(c);
  }
  if (picked.empty() || others.empty()) return false;
  const std::optional<Path> b = merged_operand_path(picked);
  if (!b) return false;
  const std::optional<Path> a = merged_operand_path(others);
  if (!a) return false;
  const geom::BooleanResult r =
      geom::boolean_with_retry(*a, *b, geom::kFillNonZero, kFacilityCode[menu_code]);
  if (!r) return false;
  replace_with_boolean_result(layer, *r, std::move(open));
  return true;
}

}  // namespace quillora
