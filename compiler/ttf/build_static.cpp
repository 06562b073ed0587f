/*
 * Turns the font input into the bytes of a complete TrueType or CFF font file. The public function
 * wraps build_checked, which converts the glyphs, collects tables in a map by tag and joins them
 * at the end. Optional callbacks add layout tables and glyph-dependent tables along with name
 * records, so the name table is written only after both have contributed. Failures come back as a
 * Result, and field range exceptions are converted to one at the outer level.
 */
#include "compiler/ttf/build_static.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "compiler/cancel.h"
#include "compiler/tables/cff_font.h"
#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"
#include "compiler/ttf/tt_glyph.h"
#include "compiler/wording.h"
#include "platform/thread.h"

namespace quillora::compiler {
namespace {

// Fixed dates make the bytes reproducible: the caller's, else SOURCE_DATE_EPOCH, else 1970.
int64_t build_timestamp(const BuildOptions& options) {
  if (options.timestamp) return *options.timestamp;
  // Used only if the whole text is a number: an empty value or one like "12x" falls through to 0.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    long long v = std::strtoll(epoch, &end, 10);
    if (end && *end == '\0' && end != epoch) return v;
  }
  return 0;
}

// Used for the fallback PostScript name, which may not contain spaces.
std::string without_spaces(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// The CFF table's names: the name table's PostScript and full names, else
// the family's and the style's.
CffFontNames cff_font_names(const StaticFontInput& input, const NameRecords& records) {
  // The first record with the ID decides. If its text is empty the search ends without a value, so
  // the fallback applies even when a later record has text.
  auto named = [&records](uint16_t id) -> std::optional<std::string> {
    for (const auto& [record, text] : records.entries)
      if (record == id) return text.empty() ? std::nullopt : std::optional<std::string>(text);
    return std::nullopt;
  };
  const std::string& family = input.names.family;
  // Without records 6 and 4, family "Foo Sans" and style "Bold Italic" give "FooSans-BoldItalic"
  // and "Foo Sans Bold Italic".
  return {named(6).value_or(without_spaces(family) + "-" + without_spaces(input.names.style)), family,
          named(4).value_or(family + " " + input.names.style)};
}

Result<std::vector<uint8_t>> build_checked(const StaticFontInput& input, const BuildOptions& options,
                                           BuildReport* report) {
  const Lang lang = options.lang;
  if (input.units_per_em < 16 || input.units_per_em > 16384)
    return fail(said(lang, {"unités par cadratin hors de l'intervalle 16 à 16384", "units per em outside the range 16 to 16384"}));
  // The layout tables need only the glyph order: they are built while the
  // outlines are converted.
  std::optional<Result<BuildOptions::ExtraTables>> extra;
  // Holds the message of a failure caught while the layout callback ran. It is looked at only
  // after the glyphs are ready, so a glyph error is reported first.
  std::optional<std::string> layout_failure;
  std::function<void(const std::vector<std::string>&)> build_layout;
  if (options.extra_tables) build_layout = [&](const std::vector<std::string>& order) {
    layout_failure = run_catching([&] { extra.emplace(options.extra_tables(order)); });
  };
  auto prepared = prepare_tt_glyphs(input, options, build_layout);
  const ReleasedIfCancelled released_glyphs(options.cancel, prepared);
  if (!prepared) return fail(prepared.error());
  if (layout_failure) return fail(*layout_failure);
  const std::vector<TtGlyph>& glyphs = *prepared;
  const TtBox box = font_box(glyphs);
  const auto cmap = character_map(glyphs);
  const bool cff = options.outlines == OutlineFormat::Cff;
  // For CFF the empty value leaves long_offsets false, which is what build_head receives below.
  GlyfLoca gl = cff ? GlyfLoca{} : build_glyf_loca(glyphs, lang);
  MetricsTable hm = build_hmtx(glyphs, lang);
  std::map<std::string, Bytes> tables;
  tables["head"] = build_head(input, box, gl.long_offsets, build_timestamp(options), lang);
  tables["hhea"] = build_hhea(input, hm, lang);
  tables["maxp"] = build_maxp(glyphs);
  tables["OS/2"] = build_os2(input, glyphs, cmap, box, lang);
  NameRecords name_records = font_name_records(input);
  if (extra) {
    if (!*extra) return fail(extra->error());
    // A table from the callback replaces one already built under the same tag. Those assigned
    // further down, such as name, cmap and post, replace the callback's in turn.
    for (auto& [tag, bytes] : (*extra)->tables) tables[tag] = std::move(bytes);
    for (auto& n : (*extra)->names) name_records.entries.push_back(std::move(n));
    for (auto& n : (*extra)->other_names) name_records.others.push_back(std::move(n));
  }
  if (options.glyph_tables) {
    // New name IDs start at 256 or one above the highest in use: if the layout names took 256 to
    // 258, the callback is given 259. The layout names must therefore already be in name_records,
    // or two texts could share an ID.
    uint16_t first_id = 256;
    for (const auto& [id, text] : name_records.entries) first_id = std::max<uint16_t>(first_id, static_cast<uint16_t>(id + 1));
    for (const auto& n : name_records.others) first_id = std::max<uint16_t>(first_id, static_cast<uint16_t>(n.name_id + 1));
    auto more = options.glyph_tables(glyphs, first_id);
    if (!more) return fail(more.error());
    // A STAT the feature code defines wins over the one made from the axes.
    const bool stat_from_features = extra && (**extra).tables.count("STAT");
    for (auto& [tag, bytes] : more->tables)
      if (tag != "STAT" || !stat_from_features) tables[tag] = std::move(bytes);
    for (auto& n : more->names) name_records.entries.push_back(std::move(n));
    for (auto& n : more->other_names) name_records.others.push_back(std::move(n));
  }
  // No name record may be added to name_records after this point, as it would not reach the table.
  tables["name"] = build_name(name_records, lang);
  tables["cmap"] = build_cmap(cmap, lang);
  std::vector<std::string> names = post_glyph_names(glyphs, input, options.production_names);
  PostTable post = build_post(input, names, lang);
  tables["post"] = std::move(post.bytes);
  if (report) {
    report->post_without_names = !post.has_names;
    report->glyph_order.clear();
    for (const auto& g : glyphs) report->glyph_order.push_back(g.name);
    // These are the names as stored in the font, which can differ from the source names in
    // glyph_order after renaming or added suffixes.
    report->font_names = names;
  }
  // Moves the bytes out, so this must follow build_hhea, which reads the same MetricsTable.
  tables["hmtx"] = std::move(hm.bytes);
  if (cff) {
    auto outlines = cff_glyphs(input, glyphs, names, options.merge_overlaps, options.cancel, lang);
    if (!outlines) return fail(outlines.error());
    // Receives post while it still has the form build_post gave it; the cut to a bare header comes
    // afterwards.
    auto table = build_cff(input, glyphs, *outlines, cff_font_names(input, name_records), tables["post"],
                           options.merge_overlaps, lang);
    if (!table) return fail(table.error());
    tables["CFF "] = std::move(*table);
    // Without glyf the font has no TrueType limits and no glyph names in post.
    tables["maxp"] = {0, 0, 0x50, 0, static_cast<uint8_t>(glyphs.size() >> 8), static_cast<uint8_t>(glyphs.size())};
    // Keeps just the 32-byte header, dropping the name indices and strings. Setting byte 1 to 3
    // then makes the version 3.0, which matches a table without names.
    tables["post"].resize(32, 0);
    tables["post"][1] = 3;
  } else {
    tables["gasp"] = build_gasp();
    tables["glyf"] = std::move(gl.glyf);
    tables["loca"] = std::move(gl.loca);
  }
  if (input.has_vertical_metrics()) {
    // Both vertical tables are added together, and vhea reads the metrics before their bytes are
    // moved into the map.
    MetricsTable va = build_vmtx(glyphs, lang);
    tables["vhea"] = build_vhea(input, va, lang);
    tables["vmtx"] = std::move(va.bytes);
  }
  // The version must match the outlines stored: "OTTO" announces a CFF table, 0x00010000 announces
  // glyf and loca.
  return assemble_sfnt(std::move(tables), cff ? kSfntVersionCff : kSfntVersionTrueType);
}

}  // namespace

Result<std::vector<uint8_t>> build_static_ttf(const StaticFontInput& input, const BuildOptions& options,
                                              BuildReport* report) {
  // A value that a table field cannot hold ends the build with its error.
  try {
    // Only FieldRangeError becomes a failed Result here; an exception of another type that leaves
    // build_checked passes on to the caller.
    return build_checked(input, options, report);
  } catch (const FieldRangeError& e) {
    return fail(e.what());
  }
}

}  // namespace quillora::compiler
