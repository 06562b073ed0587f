#pragma once
// Connection anchors of joined scripts: the "entry" and "exit" anchors where a
// letter meets its neighbours on the connection line, and the initial and
// final forms of the lower-case letters.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/brush.h"
#include "core/model/font.h"
#include "base/lang_text.h"

namespace quillora {

// The y of the master's connection line: its first horizontal guide, else
// half its x-height. An unknown master id falls back to the first master.
double connection_height(const Font& font, std::string_view master_id);

// A lower-case letter, or a variant of one ("a.init", "a.fina").
bool is_lowercase_glyph(const Glyph& glyph);

// Where the layer's outline (components included, brush layers inked) meets
// the horizontal line at y: (leftmost, rightmost) crossing, rounded; the box's
// edges when the outline stays above or below the line; none when the outline
// is empty or has no width.
std::optional<std::pair<double, double>> connection_points(const Font& font, const Layer& layer,
                                                           std::string_view master_id, double y);

// Replaces the connection anchors of every lower-case glyph's layer under the
// master by new ones at height y; returns how many glyphs received anchors.
std::size_t place_connection_anchors(Font& font, std::string_view master_id, double y);
// Moves the connection anchors of every layer onto its outline at their own
// height; returns how many glyphs changed.
std::size_t refit_connection_anchors(Font& font);
// The glyphs whose connection anchors lie more than 40 units from their
// outline's connection, in glyph order.
std::vector<std::string> stale_connection_anchors(const Font& font);
// Removes every "entry" and "exit" anchor; returns how many glyphs lost one.
std::size_t clear_connection_anchors(Font& font);

// Copies every exported lower-case base letter to "<name>.<suffix>" for each
// suffix, skipping names that exist; returns how many glyphs were created.
std::size_t make_initial_final_forms(Font& font, const std::vector<std::string>& suffixes);

// The settings of a new handwritten font.
struct HandwrittenSettings {
  std::string family = "Manuscrite";
  std::string charset = "latin1";
  std::optional<Brush> brush;  // none: closed outlines
  double ascender = 780;
  double cap_height = 660;
  double x_height = 430;
  double descender = -240;
  double connection_height = 215;
  double italic_angle = 8;
  bool joined = false;
  bool initial_final = false;
  bool operator==(const HandwrittenSettings&) const = default;
};

// The defaults: the family named in the interface language, the first
// built-in brush.
HandwrittenSettings handwritten_preset(Lang lang);

// The font made from these settings: features/handwritten_font.h.

}  // namespace quillora
