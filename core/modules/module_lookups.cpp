// Names, hashes and lookups of the module records shared by the Lab's panels
// and console.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/common/siphash.h"
#include "core/common/text.h"
#include "core/modules/modules.h"

namespace quillora {

// Names shape exponents, edits cell lists, hashes styles and finds the style and cell size a
// master uses. The functions keep no state, and an unknown master id falls back to shared or
// default values instead of failing.
std::string module_shape_name(Lang lang, double exponent) {
  struct Named {
    double exponent;
    TextPair name;
  };
  static constexpr Named kNames[] = {{1, {"Losange", "Diamond"}},
                                     {1.5, {"Entre-deux", "In between"}},
                                     {2, {"Rond", "Round"}},
                                     {4, {"Arrondi", "Rounded"}},
                                     {12, {"Carré", "Square"}}};
  for (const Named& n : kNames)
    if (std::fabs(exponent - n.exponent) <= 1e-6) return std::string(n.name.in(lang));
  return fmt::format("{:.1f}", exponent);
}

void remove_cell(std::vector<ModuleCell>& cells, ModuleCell cell) {
  // std::remove only moves the kept cells forward; erase then cuts off the tail. An absent cell
  // changes nothing.
  cells.erase(std::remove(cells.begin(), cells.end(), cell), cells.end());
}

std::uint64_t module_style_hash(const ModuleStyle& style) {
  SipHash13 h;
  // The order of the writes is part of the hash: swapping the loops would change the results.
  for (double v : style.shape) h.write_f64(v);
  for (double v : style.size) h.write_f64(v);
  return h.finish();
}

double cell_size_units(const ModuleGrid& grid, const std::vector<Master>& masters, std::string_view master_id) {
  if (grid.cell > 0) return grid.cell;
  const auto m = std::find_if(masters.begin(), masters.end(), [&](const Master& x) { return x.id == master_id; });
  const double cap = m != masters.end() ? m->cap_height : 700;
  // An unknown master with 10 rows gets 700 / 10 = 70; zero rows count as one.
  return std::max(cap / double(std::max<std::uint64_t>(grid.rows, 1)), 1.0);
}

// The reference points into the grid, so writing through it for a master without its own entry
// changes the shared style for the others that rely on it.
ModuleStyle& module_style_for_master(ModuleGrid& grid, std::string_view master_id) {
  const auto own = grid.per_master.find(master_id);
  return own != grid.per_master.end() ? own->second : grid.style;
}

const ModuleStyle& module_style_for_master(const ModuleGrid& grid, std::string_view master_id) {
  const auto own = grid.per_master.find(master_id);
  return own != grid.per_master.end() ? own->second : grid.style;
}

}  // namespace quillora
