#pragma once
// The link of a review request, which the application state holds while the
// request waits.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillora {

struct ReviewLink {
  std::string family;
  std::vector<std::string> names;
  std::vector<uint32_t> codes;
  std::optional<std::filesystem::path> file;
  friend bool operator==(const ReviewLink&, const ReviewLink&) = default;
};

}  // namespace quillora
