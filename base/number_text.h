#pragma once
// Numbers written as text the way XML attributes and property lists spell
// them: integral values without a fraction, the others in the shortest form
// that reads back exactly. Shared by the file writers and the reports.
#include <string>

namespace quillora {

std::string number_text(double v);
std::string number_text(float v);

}  // namespace quillora
