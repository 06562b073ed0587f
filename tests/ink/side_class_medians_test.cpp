// One rounded median per side class.
#include <gtest/gtest.h>

#include <cmath>

#include "core/spacing/side_classes.h"

namespace quillora {
namespace {

TEST(SideClassMedians, RoundedMediansInKeyOrder) {
  // The keys are passed unsorted to show that the result is ordered by key. Four values average
  // the middle two: 2 and 3 give 2.5, rounded to 3.
  const auto medians = side_class_medians({{"lower stem", {3, 1, 2}},
                                           {"lower round", {1, 2, 3, 4}},
                                           {"upper arm", {-1.5, -2.5}},
                                           {"figures stem", {7.4}},
                                           {"upper oblique", {NAN, 5, 1}}});
  // With the NaN last, the third class reads 1, 5, NaN and its middle value is 5.
  const std::vector<std::pair<std::string, double>> expected = {
      {"figures stem", 7}, {"lower round", 3}, {"lower stem", 2}, {"upper arm", -2}, {"upper oblique", 5}};
  EXPECT_EQ(medians, expected) << "a NaN sorts last instead of breaking the order";
}

}  // namespace
}  // namespace quillora
