#pragma once
// What the Collisions view shows of the pair scan's rows, without drawing:
// which rows are settled and kept by the filter (made again only when the
// results, the font's answers or the filter change), the texts of the columns,
// the geometry that depends on the master, the summary and empty-state lines,
// and the two things a row can ask for: an answer given to the pair (one undo
// step) and the pair opened in the Edit view.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/jobs/pair_scan.h"
#include "app/shell/settings.h"
#include "core/model/font.h"

namespace quillora {

struct AppState;

// The rows with an answer in `fixes`, for the state's current results.
const CollisionTableCache& settled_rows(const CollisionsState& state, const std::vector<Fix>& fixes);
// The rows the filter keeps, in row order.
const std::vector<std::size_t>& kept_collision_rows(const CollisionsState& state, const std::vector<Fix>& fixes,
                                                    CollisionFilter filter);
// Where the current results hold the pair (remembered for the last pair
// asked, until the results change).
std::optional<std::size_t> find_collision_row(const CollisionsState& state, std::string_view first,
                                              std::string_view second);
// Keeps the selection on a pair the rows hold; else the first row, or none.
void repair_collision_selection(CollisionsState& state);
// The same rule on plain lists: All keeps every row, ToDo the rows without an
// answer, Settled those with one.
std::vector<std::size_t> filter_collision_rows(const std::vector<uint8_t>& settled, CollisionFilter filter);

// The current master's lines; 800, -200 and 500 when no master has the id.
struct CollisionMetrics {
  double ascender = 800, descender = -200, x_height = 500;
  bool found = false;
};
CollisionMetrics collision_metrics(const Font& font, std::string_view master_id);

// Points per unit for a glyph drawing `height` points tall between the
// descender and the ascender; equal or crossed metrics count as one unit, so
// the scale stays finite and upright.
float collision_glyph_scale(double ascender, double descender, float height);
// The largest overlap of the rows (the first row's, the rows being sorted),
// at least 1.
double largest_overlap(const std::vector<Collision>& rows);
// The overlap bar: 70 points for the largest overlap, never under 2.
float overlap_bar_width(double overlap, double largest);
// Where the Answer column starts in a table `width` points wide: 230 points
// from its right edge, the room of the two answer buttons.
float answer_column_x(float width);
// Where the State column starts: at 600, or 170 points before the answers
// where these come nearer.
float state_column_x(float width);
// Whether the Contact column (from 420 to the State column) has its 140
// points; a narrower table leaves it to the Pair tab.
bool contact_column_shown(float width);
// The glyph's advance in the master: its layer's width, 0 without one.
double collision_advance(const Font& font, std::string_view glyph, std::string_view master_id);

// "0", "-40", "+12".
std::string collision_kern_text(double kern);
// "12 u".
std::string collision_units_text(double value);
// The contact zone's words, for collision_zone's 0 above the x-height,
// 1 within it, 2 below the baseline, 3 across several zones.
const char* contact_zone_text(int zone, Lang lang);

// The State column: "à traiter", or the answer's word and whether its glyph
// is drawn yet.
struct CollisionStateText {
  std::string text;
  bool drawn = false;
  bool answered = false;
};
CollisionStateText collision_state_text(const Font& font, std::string_view first, std::string_view second, Lang lang);

// The bottom strip's labels: to do, settled, and the pairs that clear thanks
// to kerning when there are some.
std::vector<std::string> collision_summary_labels(std::size_t rows, std::size_t settled,
                                                  const std::vector<Collision>& cleared, Lang lang);
// When the scan found more colliding pairs than it lists: the note that the
// table holds those that overlap most; none otherwise.
std::optional<std::string> collision_listed_note(uint64_t listed, uint64_t colliding, Lang lang);
// "A·V (-80)": a pair cleared by its kerning.
std::string kerned_pair_label(const Collision& pair);
// Shown instead of the table when no row is left and no scan runs.
std::string collision_empty_text(uint64_t scanned, Lang lang);

// The glyphs a double click opens, in order, only those the font has: the
// pair, or the alternate before the pair's second and first glyphs, or the
// pair followed by its ligature.
std::vector<std::string> pair_open_names(const Font& font, std::string_view first, std::string_view second);
void open_pair_in_edit(AppState& state, std::string_view first, std::string_view second);

// Gives the pair the answer (none takes it back) as one undo step; the pair
// becomes the selection. Results that were current before stay current: an
// answer does not start a new scan.
void answer_collision_pair(AppState& state, std::string_view first, std::string_view second,
                           std::optional<FixKind> answer);

// Whether the pair's ligature joins an "i" (its name split at "_" has a part
// "i"): languages with a dotless i keep such ligatures out.
bool ligature_meets_dotted_i(std::string_view first, std::string_view second);

// The state report's lines: the scan, one line per answer.
std::vector<std::string> collision_report_lines(const AppState& state);

}  // namespace quillora
