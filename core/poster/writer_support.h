#pragma once
// What the three poster writers share: their number spellings, and the
// guards that keep values read from files (NaN, infinities, empty or
// inverted pictures) out of their output.
#include <string>

#include "core/model/board.h"
#include "core/model/path.h"

namespace quillora {

// Fixed notation with three decimals, rounded from the exact double ("-0.000" kept).
void append_fixed3(std::string& out, double value);
std::string fixed3(double value);
// The shortest plain decimal that reads back as the same double, never an exponent.
std::string shortest_decimal(double value);

// Coordinates and lengths beyond this many millimetres are left out of the
// output: scaled to points or pixels they would overflow into infinities.
inline constexpr double kMaxWritableMm = 1e9;

// A page length fit to write: clamped to 1…20 000 mm, NaN counting as 1.
double writable_page_length(double value);
// Every coordinate of the path is finite and within kMaxWritableMm.
bool path_is_writable(const Path& path);
// The poster with its page size made writable.
Poster writable_poster(const Poster& poster);
// A bleed fit to write: negative or NaN counts as 0, at most 20 000 mm.
double writable_bleed(double bleed);

// A picture is drawn when it has bytes and a rectangle of positive size
// whose numbers are finite and within kMaxWritableMm.
bool picture_is_drawable(const ImageItem& image);
// The opacity clamped to 0…1; a NaN counts as opaque.
double picture_opacity(const ImageItem& image);

}  // namespace quillora
