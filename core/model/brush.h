#pragma once
// The inking brush of stroke drawings and its six built-in presets.
#include <string>
#include <vector>

namespace quillora {

enum class Nib : unsigned char { Round = 0, Broad = 1 };

// Default-constructed it is the default brush, the third preset "Pinceau".
struct Brush {
  std::string name = "Pinceau";
  Nib nib = Nib::Round;
  double min = 8;
  double max = 130;
  double gamma = 1.4;
  double taper = 90;
  double angle = 0;
  double edge = 0;
  double smoothing = 0.6;
  double melt = 0;
  bool soft_pressure = false;
  bool operator==(const Brush&) const = default;
};

// A fresh list of the six presets, in their fixed order: "Feutre", "Crayon",
// "Pinceau", "Pointe souple", "Plume biseautée", "Marqueur plat".
std::vector<Brush> brush_presets();

// The third preset, "Pinceau": the source of every missing key of a stored brush.
Brush default_brush();

}  // namespace quillora
