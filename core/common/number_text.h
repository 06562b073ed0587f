#pragma once
// Numbers as reports write them.
#include <optional>
#include <string>

namespace quillora {

// Whole values as plain integers whatever their size, others in their
// shortest exact decimal form, ∞ and −∞ for the infinities.
std::string format_number(double value);
// "–" when there is no value.
std::string format_optional_number(std::optional<double> value);

}  // namespace quillora
