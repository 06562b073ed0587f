#pragma once
// Matching one line of signs with one line of card text: the cheapest
// explanation of the signs by the text units, as an ordered list of steps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cardreader/line_measures.h"

namespace quillora {

// An estimate of how wide a text is, in em-relative units.
double text_width_em(std::string_view text);

enum class MatchCode : std::uint8_t { One = 0, Broken = 1, Fused = 2, SkipSign = 3, SkipChar = 4, Shared = 5 };

// One step of a match: One (a sign is a unit), Broken (count signs, 2 or 3,
// are one unit), Fused (one sign holds two units, or count units when count
// is 3 to 5: a run of touching dashes or capitals, four or five only of
// capitals, four on a joined script line), SkipSign (a sign for no unit),
// SkipChar (a unit without sign), Shared (count signs, 2 or 3, hold two
// units whose boundary falls inside one of them: a unit printed in pieces
// whose last piece runs into the next unit, as the second f of a ligature
// set as two f's touching the fi after it; that sign is cut at the
// boundary). The count is 0 but for Broken, Shared and a Fused of three or four units.
struct MatchStep {
  MatchCode code = MatchCode::One;
  std::uint8_t count = 0;
  bool operator==(const MatchStep&) const = default;
};

// What a Fused step pays for each unit beyond the first that its one sign
// holds, whatever its widths.
inline constexpr double kFusedUnitCost = 0.7;

// The text units a step uses.
inline std::size_t step_units(const MatchStep& step) {
  switch (step.code) {
    case MatchCode::Fused: return step.count >= 3 ? step.count : 2;
    case MatchCode::Shared: return 2;
    case MatchCode::SkipSign: return 0;
    default: return 1;
  }
}

// The signs a step uses.
inline std::size_t step_signs(const MatchStep& step) {
  switch (step.code) {
    case MatchCode::Broken: case MatchCode::Shared: return step.count;
    case MatchCode::SkipChar: return 0;
    default: return 1;
  }
}

// Where the boundary between the two units of a Shared step falls, as a share
// of the width its signs span: the first unit's width and half the usual gap
// over both units' widths and the gap (widths in em, as text_width_em gives).
double shared_boundary(double first_em, double second_em, double gap_em);

struct LineMatch {
  std::vector<MatchStep> steps;  // reading order; they use up every sign and every unit
  std::vector<double> step_costs;  // what each step added to the whole (not per unit)
  double cost = 0;               // per text unit
  double scale = 0;              // pixels per em of the widths that gave the steps
  // The line is a script whose letters' swashes run over their neighbours:
  // its letters were matched as of one width (see match_unit_width).
  bool joined = false;
  // The line is set in a monospaced face: its letters and figures fill
  // cells of one width (an i as wide as an m), so they were matched as of
  // one width (see match_unit_width).
  bool monospaced = false;
};

// What a step pays for a sign `ratio` times as wide as its unit.
double match_width_cost(double ratio);

// The width in em a unit was matched at: text_width_em, or for a letter of
// a joined script line, or a letter or figure of a monospaced one, the one
// width all of them are given.
double match_unit_width(const LineMatch& match, std::string_view unit);

LineMatch match_sign_line(const LineMeasures& measures, const std::vector<std::string>& units);

// Whether the signs first .. first + count − 1 are a base letter with small
// marks above it (dots, accents), from their vertical and horizontal extents.
bool accent_group(const std::vector<std::pair<double, double>>& v_extents,
                  const std::vector<std::pair<double, double>>& h_extents, std::size_t first, std::size_t count);

// The step list as the matching traces print it: "[One, Broken(2), Fused]".
std::string match_steps_text(const std::vector<MatchStep>& steps);

}  // namespace quillora
