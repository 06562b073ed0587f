#pragma once
// The OpenType variation model over the masters of a variable font: masters
// ordered as the common tool chain orders them, the region each master adds,
// and the deltas of a value across the masters, rounded master by master.
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "base/lang_text.h"

namespace quillora::compiler::var {

// A normalised location, one coordinate per axis (fvar order), in [-1, 1].
using Location = std::vector<double>;

// Per axis (start, peak, end); an axis with peak 0 takes no part.
using Region = std::vector<std::array<double, 3>>;

// How much a region's delta applies at a location (OpenType's rules).
double support_scalar(const Location& location, const Region& region);

// The masters as a model, without asking for a master at the origin: the
// masters in model order (input indices), the region of each, and per model
// position the (earlier position, scalar) pairs, scalar not 0, whose deltas
// its value holds. `sort_axes` lists every axis index once, in the order
// the masters are sorted by; empty, the axes' own order.
struct ModelParts {
  std::vector<size_t> order;
  std::vector<Region> regions;
  std::vector<std::vector<std::pair<size_t, double>>> weights;
};
ModelParts model_parts(const std::vector<Location>& locations, const std::vector<size_t>& sort_axes = {});

class VariationModel {
 public:
  // `locations` must hold the origin. Masters keep their indices in the input.
  // Fails (std::invalid_argument, worded in `lang`) without a master at the origin.
  VariationModel(const std::vector<Location>& locations, Lang lang);

  size_t size() const { return order_.size(); }
  // Input index of the n-th master of the model (the origin first).
  size_t master(size_t n) const { return order_[n]; }
  // The region of the n-th master (the origin's is empty of peaks).
  const Region& region(size_t n) const { return supports_[n]; }

  // The deltas, in model order, of values given by input index; each delta is
  // rounded before the later masters subtract it, so instances land on the
  // masters' whole values. `values[k]` has one entry per coordinate.
  std::vector<std::vector<double>> deltas(const std::vector<const std::vector<double>*>& values) const;
  // The deltas of one number per master (input order), for the regions of
  // the masters after the origin.
  std::vector<double> scalar_deltas(const std::vector<double>& values) const;

 private:
  std::vector<size_t> order_;
  std::vector<Region> supports_;
  std::vector<std::vector<std::pair<size_t, double>>> weights_;
};

}  // namespace quillora::compiler::var
