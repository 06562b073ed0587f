#pragma once
// How the scenario command words read their arguments: indices, real values,
// names compared in ASCII, the words joined back, and the edited layer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

struct AppState;
struct Layer;

namespace scenario_args {

// The words from `first` on, joined with single spaces.
std::string rest(const std::vector<std::string>& words, std::size_t first = 1);
// An unsigned decimal with an optional "+"; none for anything else or an overflow.
std::optional<uint64_t> parse_index(std::string_view text);
// A finite decimal real with an optional "+"; none for anything else.
std::optional<double> parse_real(std::string_view text);
bool ascii_iequal(std::string_view a, std::string_view b);
// The edited layer of the glyph, for writing; null when the glyph lacks it.
Layer* edited_layer(AppState& state, std::size_t glyph);

}  // namespace scenario_args
}  // namespace quillora
