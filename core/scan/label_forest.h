#pragma once
// Labels of connected runs joined as a forest (union-find): each label points
// at a smaller one of its set, the root its set's smallest.
#include <cstdint>
#include <vector>

namespace quillora {

// The root of a label in the forest, halving the path on the way.
inline std::uint32_t label_root(std::vector<std::uint32_t>& parent, std::uint32_t a) {
  while (parent[a] != a) a = parent[a] = parent[parent[a]];
  return a;
}

// Joins the sets of two labels under the smaller root.
inline void join_labels(std::vector<std::uint32_t>& parent, std::uint32_t a, std::uint32_t b) {
  a = label_root(parent, a), b = label_root(parent, b);
  if (a != b) parent[a < b ? b : a] = a < b ? a : b;
}

}  // namespace quillora
