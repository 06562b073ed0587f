#pragma once
// What the three poster writers share: their number spellings, and the
// guards that keep values read from files (NaN, infinities, empty or
// inverted pictures) out of their output.
#include <string>

#include "model/board.h"

namespace quillora {

// Fixed notation with three decimals, rounded from the exact double ("-0.000" kept).
void append_fixed3(std::string& out, double value);
std::string fixed3(double value);
// The shortest plain decimal that reads back as the same double, never an exponent.
std::string shortest_decimal(double value);

// A page length fit to write: a value that is not finite becomes 1 mm
// (20 000 mm for +infinity); finite ones stay.
double writable_page_length(double value);
// The poster with its page size made writable.
Poster writable_poster(const Poster& poster);
// A bleed fit to write: negative or not finite counts as 0.
double writable_bleed(double bleed);

// A picture is drawn when it has bytes and a finite rectangle of positive size.
bool picture_is_drawable(const ImageItem& image);
// The opacity clamped to 0…1; a NaN counts as opaque.
double picture_opacity(const ImageItem& image);

}  // namespace quillora
