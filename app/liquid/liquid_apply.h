#pragma once
// Writing the melted outline of liquid strokes into the shown master's
// layer, with a report on the status line.
#include <cstddef>

namespace quillora {

struct AppState;

// Writes one glyph's outline; reports it, or the first other master whose
// layer the written one cannot be interpolated with.
void apply_liquid_to_glyph(AppState& state, std::size_t glyph);
// Writes every glyph that has strokes (one undo step) and reports the count.
void apply_liquid_to_all(AppState& state);

}  // namespace quillora
