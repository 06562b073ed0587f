#pragma once
// The shared steps of the master generators: a free location, an axis that
// covers the new value, a copy of the source master with its glyph layers
// under a fresh identifier; and the master proposed as a source.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "core/model/font.h"

namespace quillora {

// "master introuvable" / "master not found", in `lang`.
std::string master_not_found_error(Lang lang);

// Appends a copy of the source master (metrics, kerning, guides) with a fresh
// identifier "mNN", the name and the location, and copies every glyph's
// source layer under it; intermediate layers are not copied and glyphs
// without a source layer get none.
Result<std::string> create_master_from(Font& font, std::string_view source_id, std::string_view name,
                                       const Location& location, Lang lang);

// Widens the axis of that tag to the new value, or appends it (from the
// default and the new value, no map); masters without a value for the tag get
// the default.
void ensure_axis(Font& font, std::string_view tag, std::string_view name, double default_value, double new_value);

// The message naming the first master within 0.5 of the location on every
// axis (the pending axis counted at its pending default where a master has no
// value), in `lang`; none when the location is free.
std::optional<std::string> check_location_free(const Font& font, const Location& location, std::string_view pending_tag,
                                               double pending_default, Lang lang);

// The first master at the default of every axis, else the first named
// "regular" (any case, trimmed), else the first; empty without masters.
std::string default_master_id(const Font& font);

}  // namespace quillora
