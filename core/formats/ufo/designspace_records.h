#pragma once
// The source and instance records of a font's designspace document: the
// masters, the intermediate layers written into the masters' UFOs, and the
// instances, located in design coordinates.
#include <string>
#include <utility>
#include <vector>

#include "core/model/font.h"
#include "ufo/designspace.h"

namespace quillora {

// One dimension per axis, in axis order: the location's value (the axis
// default where it has none) mapped to design coordinates, as a 32-bit float.
ufo::DsLocation designspace_dimensions(const Font& font, const Location& location);

// An intermediate layer as written: the UFO it lies in and its layer name
// (its location key).
struct IntermediateLayerFile {
  std::string filename;
  std::string layer;
};

// The master sources in master order (as many as there are file names), then
// the intermediate-layer sources in the order given; a layer name that is not
// a location key gives no source.
std::vector<ufo::DsSource> designspace_sources(const Font& font, const std::vector<std::string>& file_names,
                                               const std::vector<IntermediateLayerFile>& layers);
std::vector<ufo::DsInstance> designspace_instances(const Font& font);

}  // namespace quillora
