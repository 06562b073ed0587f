/*
 * Derives the axes, named instances and masters of the model from the variation tables of a font.
 * import_fvar_axes reads the axes and attaches the avar maps, and read_named_instances needs those
 * same axes to read the instances. build_imported_masters then chooses positions from the axis
 * ends and the peaks counted in gvar, sorts them and fills a master at each. Positions are
 * compared in normalized coordinates from -1 to 1 and carried back to user values for the model.
 */
#include "core/formats/import/import_axes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "base/lang_text.h"
#include "core/formats/import/variation_metrics.h"
#include "core/common/text.h"

namespace quillora {

namespace {

// The cast makes the value signed before the division: 0x00018000 gives 98304 / 65536 = 1.5.
double fixed_16_16(const uint8_t* p) { return static_cast<int32_t>(load_u32(p)) / 65536.0; }
// Signed as well: 0xC000 is -16384 and gives -1.
double f2dot14(uint16_t v) { return static_cast<int16_t>(v) / 16384.0; }

// To an integer when within 0.01 of one, else to three decimals.
double round_user_value(double v) {
  const double r = std::round(v);
  // 399.995 becomes 400, while 412.3456 becomes 412.346.
  return std::abs(v - r) < 0.01 ? r : std::round(v * 1000) / 1000;
}

double denormalize(const Axis& axis, double v) {
  if (v == 0) return axis.default_;
  return round_user_value(v < 0 ? axis.default_ + v * (axis.default_ - axis.min)
                                : axis.default_ + v * (axis.max - axis.default_));
}

// The fvar header fields once checked against the table: the axis records and
// the instance records that lie inside it.
struct FvarLayout {
  size_t axes_offset = 0, axis_count = 0, axis_size = 20;
  size_t instances_offset = 0, instance_count = 0, instance_size = 0;
};

// Nothing is returned when the header is cut short, when there is no axis or when the axis records
// do not fit; callers can then read the counted records without further checks.
std::optional<FvarLayout> fvar_layout(ByteView fvar) {
  if (fvar.size() < 16) return std::nullopt;
  FvarLayout l;
  l.axes_offset = load_u16(fvar.data() + 4);
  l.axis_count = load_u16(fvar.data() + 8);
  l.axis_size = load_u16(fvar.data() + 10);
  l.instance_count = load_u16(fvar.data() + 12);
  l.instance_size = load_u16(fvar.data() + 14);
  if (l.axis_count == 0 || l.axis_size < 20 ||
      !range_inside(l.axes_offset, uint64_t{l.axis_count} * l.axis_size, fvar.size())) {
    return std::nullopt;
  }
  l.instances_offset = l.axes_offset + l.axis_count * l.axis_size;
  // An instance needs 4 bytes plus 4 for each axis, so 12 with two axes. A smaller record size
  // drops the instances but keeps the axes.
  if (l.instance_size < 4 + 4 * l.axis_count) {
    l.instance_count = 0;
  } else {
    // Keeps only the instances that lie whole inside the table. The subtraction cannot go below
    // zero, as the axis records were found to fit.
    l.instance_count = std::min<size_t>(l.instance_count, (fvar.size() - l.instances_offset) / l.instance_size);
  }
  return l;
}

// Design values (the axis map read backwards is not needed: the map goes from
// user to design, and a master's design value is carried back to user).
double design_to_user(const Axis& axis, double v) {
  // Fewer than two pairs define no segment, so the value passes unchanged.
  if (axis.map.size() < 2) return v;
  std::vector<AxisMapPair> pairs = axis.map;
  // Sorts a copy by design value, since the search below runs along that side of the map. Values
  // outside the map take the user value of the nearest end.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  if (v <= pairs.front().second) return pairs.front().first;
  for (size_t i = 0; i + 1 < pairs.size(); ++i) {
    const auto& p = pairs[i];
    const auto& q = pairs[i + 1];
    if (v <= q.second) {
      const double t = q.second <= p.second ? 0 : (v - p.second) / (q.second - p.second);
      // With the pairs (100, 100) and (400, 500), a design value of 300 is halfway between 100 and
      // 500 and gives the user value 250.
      return round_user_value(p.first + (q.first - p.first) * t);
    }
  }
  return pairs.back().first;
}

int16_t to_f2dot14(double v) {
  // A coordinate of 1 gives 16384; the clamp keeps a value such as 2, scaled to 32768, from
  // overflowing the 16 bits.
  const double scaled = std::round(v * 16384);  // half away from zero
  return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

bool same_location(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Written as a negated comparison so that a NaN on either side makes the locations differ.
    if (!(std::abs(a[i] - b[i]) <= tolerance)) return false;
  }
  return true;
}

// Collisions cost only time, as the map compares the whole vectors before it takes two peaks as
// equal.
struct PeakHash {
  size_t operator()(const std::vector<int16_t>& v) const {
    size_t h = 1469598103934665603ull;
    for (int16_t x : v) h = (h ^ static_cast<uint16_t>(x)) * 1099511628211ull;
    return h;
  }
};

// Whether a CFF2 table holds more than its header and top dictionary.
bool has_cff2_outlines(ByteView cff2) {
  if (cff2.size() < 5) return false;
  // A declared header size below 5 is raised to 5, the bytes needed to reach the end of the length
  // field at byte 3.
  const uint64_t header = std::max<uint64_t>(cff2[2], 5);
  return cff2.size() >= header + load_u16(cff2.data() + 3) + 5;
}

}  // namespace

// A missing name becomes an empty string, which import_fvar_axes replaces by the tag.
std::string name_id_string(const std::vector<NameRecord>& names, uint16_t name_id) {
  return name_record_string(names, name_id).value_or(std::string());
}

// The maps carry no tag: the one at place i belongs to axis i, so an empty map is still added to
// hold its place. A truncated map ends the reading and the earlier ones are kept.
std::vector<AvarSegmentMap> read_avar_segment_maps(ByteView avar) {
  std::vector<AvarSegmentMap> maps;
  if (avar.size() < 8) return maps;
  ByteReader r{avar, 8};
  uint16_t count = 0;
  while (r.u16(count)) {
    ByteView pairs;
    if (!r.take(uint64_t{count} * 4, pairs)) break;
    AvarSegmentMap map;
    map.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      map.emplace_back(f2dot14(load_u16(pairs.data() + 4 * i)), f2dot14(load_u16(pairs.data() + 4 * i + 2)));
    }
    maps.push_back(std::move(map));
  }
  return maps;
}

Result<std::vector<Axis>> import_fvar_axes(ByteView fvar, const std::vector<NameRecord>& names,
                                           const std::vector<AvarSegmentMap>& maps, Lang lang) {
  std::vector<Axis> axes;
  auto layout = fvar_layout(fvar);
  // An absent or unreadable fvar is no failure: the font simply has no axes. Only too many axes
  // make the import fail.
  if (!layout) return axes;
  // Every axis adds up to two seed masters, each a copy of every glyph.
  if (layout->axis_count > kMaxImportAxes)
    return fail(std::string(tr(lang, "fonte variable à plus de 64 axes : non prise en charge",
                               "variable font of more than 64 axes: not supported")));
  for (size_t i = 0; i < layout->axis_count; ++i) {
    const uint8_t* p = fvar.data() + layout->axes_offset + i * layout->axis_size;
    Axis axis;
    axis.tag = std::string(reinterpret_cast<const char*>(p), 4);
    // Tags are padded with spaces to four characters; the model keeps them trimmed.
    const auto first = axis.tag.find_first_not_of(" \t\r\n");
    const auto last = axis.tag.find_last_not_of(" \t\r\n");
    axis.tag = first == std::string::npos ? std::string() : axis.tag.substr(first, last - first + 1);
    axis.name = name_id_string(names, load_u16(p + 18));
    if (axis.name.empty()) axis.name = axis.tag;
    // 16.16 cannot hold most decimals exactly: 62.1 is stored as about 62.100006, and rounding to
    // thousandths brings back 62.1.
    axis.min = std::round(fixed_16_16(p + 4) * 1000) / 1000;
    axis.default_ = std::round(fixed_16_16(p + 8) * 1000) / 1000;
    axis.max = std::round(fixed_16_16(p + 12) * 1000) / 1000;
    // A map whose pairs are equal within 1e-4 changes nothing and is left out. One step of the
    // stored format is about 0.00006, so a difference of a single step still counts as equal.
    if (i < maps.size() && maps[i].size() > 1 &&
        std::any_of(maps[i].begin(), maps[i].end(),
                    [](const auto& pair) { return std::abs(pair.first - pair.second) > 1e-4; })) {
      // Runs after the bounds are set, since denormalize uses them. With a default of 400 and a
      // maximum of 800, the pair 0.5 to 0.25 becomes user 600 to design 500.
      for (const auto& [from, to] : maps[i]) axis.map.emplace_back(denormalize(axis, from), denormalize(axis, to));
    }
    axes.push_back(std::move(axis));
  }
  return axes;
}

std::vector<NamedInstance> read_named_instances(ByteView fvar, const std::vector<NameRecord>& names,
                                                const std::vector<Axis>& axes, const VariationMetrics& metrics) {
  std::vector<NamedInstance> out;
  auto layout = fvar_layout(fvar);
  // The coordinates are matched to the axes by place, so a list of another length gives no
  // instances.
  if (!layout || layout->axis_count != axes.size()) return out;
  for (size_t i = 0; i < layout->instance_count; ++i) {
    const uint8_t* p = fvar.data() + layout->instances_offset + i * layout->instance_size;
    NamedInstance instance;
    instance.name = name_id_string(names, load_u16(p));
    std::vector<float> user(axes.size());
    for (size_t a = 0; a < axes.size(); ++a) {
      const double v = fixed_16_16(p + 4 + 4 * a);
      user[a] = static_cast<float>(v);
      instance.location[axes[a].tag] = round_user_value(v);
    }
    // Kept beside the user values because build_imported_masters names a master by comparing
    // normalized coordinates.
    for (int c : metrics.normalize(user)) instance.coords.push_back(c / 16384.0);
    out.push_back(std::move(instance));
  }
  return out;
}

// Counts how many tuple variations, over the glyphs read, use each distinct peak. Peaks come out
// in the order first met; damaged data ends or skips the glyph concerned, and what was counted
// before stays.
std::vector<std::pair<std::vector<int16_t>, uint64_t>> gvar_peak_counts(ByteView gvar, size_t axis_count,
                                                                         uint32_t num_glyphs) {
  std::vector<std::pair<std::vector<int16_t>, uint64_t>> peaks;
  if (gvar.size() < 20 || num_glyphs == 0) return peaks;
  const size_t gvar_axes = load_u16(gvar.data() + 4);
  // Peaks over another number of axes than fvar's are never counted: the
  // table is not walked for them (a damaged header may declare 65 535 axes).
  if (gvar_axes != axis_count) return peaks;
  uint64_t shared_count = load_u16(gvar.data() + 6);
  const uint64_t shared_offset = load_u32(gvar.data() + 8);
  const uint32_t glyph_count = std::min<uint32_t>(load_u16(gvar.data() + 12), num_glyphs);
  const bool long_offsets = load_u16(gvar.data() + 14) & 1;
  const uint64_t data_offset = load_u32(gvar.data() + 16);
  // Shared peaks that do not fit are treated as absent; tuples that embed their own peak are still
  // counted.
  if (!range_inside(shared_offset, shared_count * gvar_axes * 2, gvar.size())) shared_count = 0;
  const uint64_t offset_size = long_offsets ? 4 : 2;
  // There is one offset more than glyphs, as the end of a glyph's data is the start of the next.
  if (!range_inside(20, (uint64_t{glyph_count} + 1) * offset_size, gvar.size())) return peaks;
  auto glyph_offset = [&](uint32_t g) -> uint64_t {
    const uint8_t* p = gvar.data() + 20 + g * offset_size;
    // Short offsets are stored halved: 150 stands for byte 300 of the data.
    return data_offset + (long_offsets ? uint64_t{load_u32(p)} : uint64_t{load_u16(p)} * 2);
  };
  std::unordered_map<std::vector<int16_t>, size_t, PeakHash> index;
  std::vector<int16_t> peak(gvar_axes);
  for (uint32_t g = 0; g < glyph_count; ++g) {
    const uint64_t start = glyph_offset(g), end = glyph_offset(g + 1);
    // Equal offsets mean a glyph without variations.
    if (end <= start || end > gvar.size()) continue;
    ByteReader r{gvar.subspan(start, end - start)};
    uint16_t count_field = 0, serialized_offset = 0;
    if (!r.u16(count_field) || !r.u16(serialized_offset)) continue;
    uint64_t data_end = serialized_offset;
    for (unsigned t = 0; t < (count_field & 0x0FFFu); ++t) {
      uint16_t size = 0, tuple_index = 0;
      if (!r.u16(size) || !r.u16(tuple_index)) break;
      const bool embedded = tuple_index & 0x8000;
      // The extra fields must be taken even when unused, or the next tuple header would be read
      // from the wrong place. With two axes, an embedded peak takes 4 bytes and an intermediate
      // region, a start and an end per axis, 8 more.
      const uint64_t extra = (embedded ? gvar_axes * 2 : 0) + ((tuple_index & 0x4000) ? gvar_axes * 4 : 0);
      ByteView fields;
      if (!r.take(extra, fields)) break;
      data_end += size;
      // The sizes add up from the start of the serialized data; once they pass the end of the
      // glyph's data, its remaining headers are not counted.
      if (data_end > r.data.size()) break;
      if (embedded) {
        for (size_t a = 0; a < gvar_axes; ++a) peak[a] = static_cast<int16_t>(load_u16(fields.data() + 2 * a));
      } else {
        const uint64_t shared = tuple_index & 0x0FFFu;
        if (shared >= shared_count) continue;
        const uint8_t* p = gvar.data() + shared_offset + shared * gvar_axes * 2;
        for (size_t a = 0; a < gvar_axes; ++a) peak[a] = static_cast<int16_t>(load_u16(p + 2 * a));
      }
      // A peak of zeros is the default position, which build_imported_masters adds by itself.
      if (std::all_of(peak.begin(), peak.end(), [](int16_t v) { return v == 0; })) continue;
      // The map holds the place of each peak in `peaks`; a new one gets the current size and is
      // appended at once, so the two stay in step.
      auto [it, fresh] = index.try_emplace(peak, peaks.size());
      if (fresh) peaks.emplace_back(peak, 0);
      ++peaks[it->second].second;
    }
  }
  return peaks;
}

// The ends and the default take the axis bounds as they are, without rounding or the map. In
// between, the value is scaled to design and carried back: with a default of 400, a maximum of 800
// and a map pair of user 600 and design 500, 0.25 gives 500, then 600.
Location user_location(const std::vector<Axis>& axes, const std::vector<double>& normalized) {
  Location out;
  for (size_t i = 0; i < axes.size(); ++i) {
    const Axis& axis = axes[i];
    const double d = i < normalized.size() ? normalized[i] : 0;
    double v;
    if (d == 0) {
      v = axis.default_;
    } else if (d <= -1) {
      v = axis.min;
    } else if (d >= 1) {
      v = axis.max;
    } else {
      v = round_user_value(d < 0 ? axis.default_ + d * (axis.default_ - axis.min)
                                 : axis.default_ + d * (axis.max - axis.default_));
      v = design_to_user(axis, v);
    }
    out[axis.tag] = v;
  }
  return out;
}

std::string axis_value_text(double value) {
  const double r = std::round(value);
  if (std::abs(value - r) < 1e-6) return fmt::format("{}", static_cast<long long>(r));
  // Two decimals without trailing zeros: 62.5 is formatted as 62.50 and shown as 62.5.
  std::string text = fmt::format("{:.2f}", value);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Axes at their default are left out, so a result looks like "wght 700 wdth 75", and the default
// position gives an empty text.
std::string master_name_from_axes(const std::vector<Axis>& axes, const Location& location) {
  std::string out;
  for (const Axis& axis : axes) {
    auto it = location.find(axis.tag);
    const double v = it == location.end() ? axis.default_ : it->second;
    if (!(std::abs(v - axis.default_) > 1e-6)) continue;
    if (!out.empty()) out += ' ';
    out += axis.tag + " " + axis_value_text(v);
  }
  return out;
}

ImportedMasters build_imported_masters(const std::vector<Axis>& axes, const std::vector<NamedInstance>& instances,
                                       const MasterSources& sources, const VariationMetrics& metrics,
                                       ImportReport& report) {
  const size_t n = axes.size();
  // The default position comes first and the axis ends next, so peaks that fall on them are
  // recognized as duplicates.
  std::vector<std::vector<double>> locations = {std::vector<double>(n, 0.0)};
  const bool has_gvar = sources.gvar.size() >= 20;
  if (n > 0) {
    for (size_t i = 0; i < n; ++i) {
      // An end is added only where the axis extends on that side: with both minimum and default at
      // 100 and a maximum of 900, only +1 is added.
      if (axes[i].default_ > axes[i].min) {
        locations.emplace_back(n, 0.0);
        locations.back()[i] = -1;
      }
      if (axes[i].default_ < axes[i].max) {
        locations.emplace_back(n, 0.0);
        locations.back()[i] = 1;
      }
    }
    auto peaks = gvar_peak_counts(sources.gvar, n, sources.num_glyphs);
    // The most used peaks come first, so the limit drops the rarest. Ties are ordered by
    // coordinates, which makes the choice independent of glyph order.
    std::stable_sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) {
      if (a.second != b.second) return a.second > b.second;
      return a.first < b.first;
    });
    uint64_t dropped = 0;
    for (const auto& [peak, count] : peaks) {
      std::vector<double> location(peak.size());
      for (size_t a = 0; a < peak.size(); ++a) location[a] = peak[a] / 16384.0;
      if (std::any_of(locations.begin(), locations.end(),
                      [&](const auto& other) { return same_location(other, location, 0.001); })) {
        continue;
      }
      // The limit applies to the whole list, with the default and the axis ends counted in it.
      if (locations.size() < kMaxPeakMasters) {
        locations.push_back(std::move(location));
      } else {
        ++dropped;
      }
    }
    if (dropped > 0) {
      push_import_note(report,
                       {counted_format("{} {position intermédiaire|positions intermédiaires} de gvar au-delà de {} masters "
                                      "(rendues par interpolation, approchées)",
                                      Lang::Fr, dropped, kMaxPeakMasters),
                       counted_format("{} intermediate gvar {position|positions} beyond {} masters (approximated by "
                                      "interpolation)",
                                      Lang::En, dropped, kMaxPeakMasters)});
    }
    if (!has_gvar && !has_cff2_outlines(sources.cff2)) {
      push_import_note(report, {"variations sans gvar ni CFF2 : seuls les métriques et le défaut sont relus",
                       "variations without gvar or CFF2: only metrics and the default are read"});
    }
  }
  // Sorting by coordinates means the default is not necessarily first: a single axis with both
  // ends gives -1, 0, 1 and a default index of 1. The ids given below follow this order.
  std::stable_sort(locations.begin(), locations.end());

  ImportedMasters out;
  bool default_found = false;
  for (size_t k = 0; k < locations.size(); ++k) {
    const std::vector<double>& location = locations[k];
    ImportedMaster entry;
    for (double v : location) entry.coords.push_back(to_f2dot14(v));
    const bool is_default = std::all_of(location.begin(), location.end(), [](double v) { return v == 0; });
    if (is_default && !default_found) {
      out.default_index = k;
      default_found = true;
    }
    Master& m = entry.master;
    m.id = fmt::format("m{:02}", k + 1);
    m.location = user_location(axes, location);
    std::vector<int> coords(entry.coords.begin(), entry.coords.end());
    const FontMetricsAtLocation metrics_here = metrics.metrics_at(coords);
    m.ascender = metrics_here.ascender;
    m.descender = metrics_here.descender;
    m.line_gap = metrics_here.line_gap;
    // The post table counts the angle counter-clockwise; the model is positive
    // for a right-leaning italic.
    m.italic_angle = metrics_here.italic_angle == 0 ? 0.0 : -metrics_here.italic_angle;
    // Without a value from the metrics the heights are fractions of the em: 500 and 700 for 1000
    // units.
    m.x_height = metrics_here.x_height.value_or(0.5 * sources.upm);
    m.cap_height = metrics_here.cap_height.value_or(0.7 * sources.upm);
    // The default master takes the style name even when a named instance lies at the same
    // position.
    if (is_default) {
      m.name = sources.style_name.empty() ? "Regular" : sources.style_name;
    } else {
      auto match = std::find_if(instances.begin(), instances.end(), [&](const NamedInstance& instance) {
        // The tolerance is about three steps of the stored format, enough to absorb rounding.
        // Instances without a name are passed over, so the name built from the axes is used
        // instead.
        return !instance.name.empty() && same_location(instance.coords, location, 2e-4);
      });
      m.name = match != instances.end() ? match->name : master_name_from_axes(axes, m.location);
    }
    out.masters.push_back(std::move(entry));
  }
  report.axis_tags.clear();
  for (const Axis& axis : axes) report.axis_tags.push_back(axis.tag);
  report.master_count = out.masters.size();
  return out;
}

}  // namespace quillora
