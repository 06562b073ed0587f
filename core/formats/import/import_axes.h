#pragma once
// The design space of an imported compiled font: axes from fvar and avar, the
// named instances, and the masters where its variation data puts its extremes
// and peaks, each with its normalised location and its metrics.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/binary/name_table.h"
#include "core/formats/import/import_report.h"
#include "base/result.h"
#include "core/model/records.h"

namespace quillora {

class VariationMetrics;

// An avar segment map: (fromCoordinate, toCoordinate) pairs.
using AvarSegmentMap = std::vector<std::pair<double, double>>;

struct NamedInstance {
  std::string name;
  std::vector<double> coords;  // normalised, one per axis
  Location location;           // user values
};

// One master of an imported font: its normalised location in 2.14 values (one
// per fvar axis, none for a static font) and the model master.
struct ImportedMaster {
  std::vector<int16_t> coords;
  Master master;
};

struct ImportedMasters {
  std::vector<ImportedMaster> masters;
  size_t default_index = 0;  // the master at the all-zero location
};

// Axes beyond this make the import refuse the font.
inline constexpr size_t kMaxImportAxes = 64;
// gvar peaks are added as masters while fewer locations than this are listed;
// the seed locations (the default and the extremes) are never dropped.
inline constexpr size_t kMaxPeakMasters = 16;

// The naming-table string of a name ID, empty when absent.
std::string name_id_string(const std::vector<NameRecord>& names, uint16_t name_id);

std::vector<AvarSegmentMap> read_avar_segment_maps(ByteView avar);

// The axes of an fvar table (none without a usable one); refuses more than
// kMaxImportAxes axes, saying so in `lang`.
Result<std::vector<Axis>> import_fvar_axes(ByteView fvar, const std::vector<NameRecord>& names,
                                           const std::vector<AvarSegmentMap>& maps, Lang lang);

std::vector<NamedInstance> read_named_instances(ByteView fvar, const std::vector<NameRecord>& names,
                                                const std::vector<Axis>& axes, const VariationMetrics& metrics);

// The distinct non-zero peaks of gvar's tuple headers with the number of
// headers using each, in order of first use.
std::vector<std::pair<std::vector<int16_t>, uint64_t>> gvar_peak_counts(ByteView gvar, size_t axis_count,
                                                                         uint32_t num_glyphs);

// What a master's import needs of the font besides its axes and instances.
struct MasterSources {
  ByteView gvar;  // empty when absent
  ByteView cff2;  // empty when absent
  uint32_t num_glyphs = 0;
  uint16_t upm = 1000;
  std::string style_name;
};

ImportedMasters build_imported_masters(const std::vector<Axis>& axes, const std::vector<NamedInstance>& instances,
                                       const MasterSources& sources, const VariationMetrics& metrics,
                                       ImportReport& report);

// "wght 700 wdth 75": the axes whose value differs from their default.
std::string master_name_from_axes(const std::vector<Axis>& axes, const Location& location);
// 700, 12.5, 0.33: an integer when within 1e-6 of one, else two decimals without trailing zeros.
std::string axis_value_text(double value);

// The user location of a normalised location (one value per axis).
Location user_location(const std::vector<Axis>& axes, const std::vector<double>& normalized);

}  // namespace quillora
