#pragma once
// Numbers written as text the way XML attributes and property lists spell
// them: integral values without a fraction, the others in the shortest form
// that reads back exactly. Shared by the file writers and the reports.
#include <string>

namespace quillora {

std::string number_text(double v);
std::string number_text(float v);
// Appends number_text(v) to `out` without making a string of its own: for a
// writer of many numbers.
void append_number_text(std::string& out, double v);

}  // namespace quillora
