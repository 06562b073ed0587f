#pragma once
// The proofs in the plain-text state report: the class and number of rows,
// each row's items as drawn, and the spacing table's values per glyph.
#include <string>
#include <vector>

namespace quillora {
struct AppState;

// Nothing unless the band is shown in the Edit view with an edited glyph.
std::vector<std::string> proof_report_lines(const AppState& state);

}  // namespace quillora
