/*
 * Finds out whether a location is taken, makes an axis reach a new value and copies a master with
 * its layers, in the order a generator needs them. The check only reads the font; the axis and
 * copy steps change it in place, so a caller that may have to back out should run them on a copy.
 * A master's location may lack a value for an axis, and the functions here settle what that
 * absence means. Choosing a default master is separate and changes nothing.
 */
#include "core/interpolation/master_creation.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "core/common/text.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

// The pointer refers into font.axes and does not survive an axis being appended; null when no axis
// has the tag.
const Axis* axis_with_tag(const Font& font, std::string_view tag) {
  for (const Axis& a : font.axes)
    if (a.tag == tag) return &a;
  return nullptr;
}

// Values within a millionth of a whole number are shown as that number: 699.9999999 gives 700,
// while 87.5 stays 87.5.
std::string location_number(double v) {
  if (std::fabs(v - std::round(v)) < 1e-6) return fmt::format("{}", static_cast<long long>(std::round(v)));
  return fmt::format("{}", v);
}

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Only ASCII capitals are folded, by adding 32 to reach the small letter. The sizes are compared
// first, so std::equal cannot run past the end of the shorter text, and "Regular Italic" does not
// match.
bool is_regular(std::string_view name) {
  name = trimmed(name);
  constexpr std::string_view kRegular = "regular";
  return name.size() == kRegular.size() && std::equal(name.begin(), name.end(), kRegular.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? char(a + 32) : a) == b;
         });
}

}  // namespace

std::string master_not_found_error(Lang lang) { return std::string(tr(lang, "master introuvable", "master not found")); }

// An unknown source fails before anything is changed. The fresh identifier is taken before the
// copy is appended and is then used both for the master and as the key of its layers.
Result<std::string> create_master_from(Font& font, std::string_view source_id, std::string_view name,
                                       const Location& location, Lang lang) {
  const Master* source = master_by_id(font, source_id);
  if (!source) return fail(master_not_found_error(lang));
  const std::string id = fresh_master_id(font);
  Master master = *source;
  const std::string source_key = source->id;  // the push below may move the source
  master.id = id;
  master.name = std::string(name);
  master.location = location;
  font.masters.push_back(std::move(master));
  for (GlyphHandle& handle : font.glyphs) {
    const auto it = handle->layers.find(source_key);
    if (it == handle->layers.end()) continue;
    // The layer is copied out before edit(), which may give the handle a glyph of its own; the
    // iterator belongs to the glyph as it was before.
    Layer copy = it->second;
    handle.edit().layers.insert_or_assign(id, std::move(copy));
  }
  return id;
}

// An existing axis keeps its default and only its bounds move: 400 to 700 with a new value of 900
// becomes 400 to 900. A new axis with default 400 and new value 300 runs from 300 to 400.
void ensure_axis(Font& font, std::string_view tag, std::string_view name, double default_value, double new_value) {
  auto existing = std::find_if(font.axes.begin(), font.axes.end(), [&](const Axis& a) { return a.tag == tag; });
  if (existing != font.axes.end()) {
    // A NaN bound has to be replaced explicitly, since std::min and std::max would return the NaN
    // held in their first argument.
    existing->min = std::isnan(existing->min) ? new_value : std::min(existing->min, new_value);
    existing->max = std::isnan(existing->max) ? new_value : std::max(existing->max, new_value);
  } else {
    font.axes.push_back(new_axis(std::string(tag), std::string(name), std::min(default_value, new_value),
                                 default_value, std::max(default_value, new_value)));
  }
  // try_emplace leaves values already present untouched, so only masters silent about this axis
  // are given one.
  for (Master& m : font.masters) m.location.try_emplace(std::string(tag), default_value);
}

// Compares over the union of the font's tags, the pending tag and the location's own tags. A
// missing value is read as the pending default for the pending tag, else as the axis default, else
// as 0. With 700 requested, a master at 699.6 blocks it and one at 699.5 does not.
std::optional<std::string> check_location_free(const Font& font, const Location& location, std::string_view pending_tag,
                                               double pending_default, Lang lang) {
  std::set<std::string, std::less<>> tags;
  for (const Axis& a : font.axes) tags.insert(a.tag);
  tags.insert(std::string(pending_tag));
  for (const auto& [tag, v] : location) tags.insert(tag);
  const auto value = [&](const Location& l, std::string_view tag) {
    if (const auto it = l.find(tag); it != l.end()) return it->second;
    if (tag == pending_tag) return pending_default;
    if (const Axis* a = axis_with_tag(font, tag)) return a->default_;
    return 0.0;
  };
  for (const Master& m : font.masters) {
    const bool same = std::all_of(tags.begin(), tags.end(), [&](const std::string& tag) {
      return std::fabs(value(m.location, tag) - value(location, tag)) < 0.5;
    });
    if (!same) continue;
    const auto pending = location.find(pending_tag);
    const std::string shown = location_number(pending != location.end() ? pending->second : pending_default);
    return fmt::format(fmt::runtime(tr(lang, "un master existe déjà à {} {} : « {} »",
                                       "a master already exists at {} {}: \"{}\"")),
                       pending_tag, shown, m.name);
  }
  return std::nullopt;
}

std::string default_master_id(const Font& font) {
  if (font.masters.empty()) return {};
  // Without axes, all_of over an empty range would be true for the first master and hide one named
  // "regular".
  if (!font.axes.empty()) {
    for (const Master& m : font.masters) {
      const bool at_default = std::all_of(font.axes.begin(), font.axes.end(), [&](const Axis& a) {
        const auto it = m.location.find(a.tag);
        return it == m.location.end() || std::fabs(it->second - a.default_) <= 1e-9;
      });
      if (at_default) return m.id;
    }
  }
  for (const Master& m : font.masters)
    if (is_regular(m.name)) return m.id;
  return font.masters.front().id;
}

}  // namespace quillora
