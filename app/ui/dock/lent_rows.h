#pragma once
// Small rows the dock lends to other panels: the labelled number field of the
// side panel's metric rows, the header of the proof strips, the count line of
// a crossed font, the caption of the Lab's style row, the master row of a
// poster text frame, the target line height of the Font info window and the
// labelled slider of the tracing settings. They keep no state of their own.
#include <functional>
#include <string_view>

#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "app/ui/widgets.h"

namespace quillora::ui {

// A form row with a 56-point label column, then a drag field on the value
// (no bounds, no decimals shown); hovering the label counts as hovering the field.
Response labelled_number_field(const Palette& palette, std::string_view label, double& value, float speed,
                               float width);

// "×" closes the proofs (clears `shown`), "Approches" / "Spacing" toggles the
// table of the band; either raises `repaint`.
void proof_band_header(const Palette& palette, Lang lang, bool& shown, bool& spacing_table, bool& repaint);

void crossing_counts_line(const Palette& palette, Lang lang, std::size_t glyphs, std::size_t swapped,
                          std::size_t unmatched);
void module_style_caption(const Palette& palette, Lang lang, double first_exponent, double second_exponent, double t,
                          bool own_style);

// A form row "Master" (84-point label) with the drop-down "poster-master",
// 130 points wide, showing `closed`; `entries` draws the list while it is open.
void poster_master_row(const Palette& palette, std::string_view closed, const std::function<void()>& entries);

// The target line height: a stored 0 or less shows 1.25 em and is stored only
// once the field is touched. Whether it changed.
bool target_line_height_field(Lang lang, Rgba text_colour, double& stored);

}  // namespace quillora::ui
