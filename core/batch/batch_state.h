#pragma once
// What a caller of the batch language keeps from line to line of one run.
#include <optional>
#include <string>
#include <vector>

namespace quillora {

struct BatchState {
  // Glyph names in the order given, stored as typed; empty means every glyph.
  std::vector<std::string> selection;
  // The current master; absent (or naming no master) means the first master.
  std::optional<std::string> master;
  bool operator==(const BatchState&) const = default;
};

}  // namespace quillora
