/*
 * Builds designspace records by joining the family name with a master, layer or instance name and
 * carrying its location into design coordinates. Every location passes through
 * designspace_dimensions, which supplies the font's own axes, so sources and instances state the
 * same axes in the same order. The font is only read.
 */
#include "core/formats/ufo/designspace_records.h"

#include <algorithm>

#include "core/formats/ufo/ufo_convert.h"
#include "core/model/location.h"

namespace quillora {

ufo::DsLocation designspace_dimensions(const Font& font, const Location& location) {
  return designspace_location(font.axes, location);
}

std::vector<ufo::DsSource> designspace_sources(const Font& font, const std::vector<std::string>& file_names,
                                               const std::vector<IntermediateLayerFile>& layers) {
  const std::string& family = font.info.family;
  std::vector<ufo::DsSource> out;
  // Masters and file names are paired by index, so the shorter list sets the limit and neither is
  // read past its end.
  const std::size_t count = std::min(font.masters.size(), file_names.size());
  for (std::size_t i = 0; i < count; ++i) {
    const Master& m = font.masters[i];
    out.push_back({.filename = file_names[i],
                   .name = family + " " + m.name,
                   .familyname = family,
                   .stylename = m.name,
                   .location = designspace_dimensions(font, m.location)});
  }
  for (const IntermediateLayerFile& layer : layers) {
    const auto location = parse_location_key(layer.layer);
    if (!location) continue;
    // The layer key serves both as the end of the record's name and as the layer to read inside
    // the UFO. That field tells this source from a master source with the same file name; the
    // style name stays unset.
    out.push_back({.filename = layer.filename,
                   .name = family + " " + layer.layer,
                   .familyname = family,
                   .layer = layer.layer,
                   .location = designspace_dimensions(font, *location)});
  }
  return out;
}

std::vector<ufo::DsInstance> designspace_instances(const Font& font) {
  const std::string& family = font.info.family;
  std::vector<ufo::DsInstance> out;
  for (const Instance& inst : font.instances)
    out.push_back({.name = family + " " + inst.name,
                   .familyname = family,
                   .stylename = inst.name,
                   .location = designspace_dimensions(font, inst.location)});
  return out;
}

}  // namespace quillora
