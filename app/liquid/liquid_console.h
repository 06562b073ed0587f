#pragma once
// The words after "lab liquid": matter values, strokes from coordinates,
// the tool, the shown master, own matter, the base drawing, clear and apply.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/glyph.h"

namespace quillora {

struct AppState;

// A number as the console reads one ("12", "-0.5", "1e3", "inf"); none otherwise.
std::optional<double> liquid_console_number(std::string_view word);

// One node per word "x,y" or "x,y,r" (pieces that are no number are
// dropped; fewer than two numbers give no node; r defaults to `radius`).
std::vector<LiquidNode> parse_liquid_stroke_words(const std::vector<std::string>& words, double radius);

// Runs one subcommand; writes no message. Unknown words, missing or
// unreadable values and non-finite numbers do nothing.
void liquid_console_command(AppState& state, const std::vector<std::string>& words);

// Switches to the Edit view with the Liquid tool on a glyph: the edited glyph,
// else the Lab glyph, else the first glyph selected in the Font view, else the
// first glyph with contours; nothing when there is none.
void open_liquid_editing(AppState& state);

}  // namespace quillora
