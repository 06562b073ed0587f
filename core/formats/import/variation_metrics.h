#pragma once
// Axis normalisation and font-wide metrics of a compiled font at a variation
// location, read through the shaping engine (fvar, avar, MVAR, OS/2, hhea,
// post); its headers stay in the source.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/binary/byte_io.h"

namespace quillora {

struct FontMetricsAtLocation {
  double ascender = 0;
  double descender = 0;
  double line_gap = 0;
  double italic_angle = 0;
  std::optional<double> x_height;
  std::optional<double> cap_height;
};

// The first font of the bytes (which must outlive it), opened once.
class VariationMetrics {
 public:
  explicit VariationMetrics(ByteView font);
  ~VariationMetrics();
  VariationMetrics(const VariationMetrics&) = delete;
  VariationMetrics& operator=(const VariationMetrics&) = delete;

  // User coordinates, one per fvar axis in axis order, as normalised 2.14
  // values after avar.
  std::vector<int> normalize(const std::vector<float>& user) const;
  // Metrics in font units at a normalised location (2.14, one per axis;
  // empty for the default).
  FontMetricsAtLocation metrics_at(const std::vector<int>& normalized) const;

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
};

}  // namespace quillora
