#include "core/formats/import/import_binary_font.h"

#include "core/formats/import/compiled_values.h"
#include "core/formats/ufo/ufo_kept.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "base/lang_text.h"
#include "core/binary/colr.h"
#include "core/common/text.h"
#include "core/binary/cpal.h"
#include "core/formats/import/gpos_import.h"
#include "core/formats/import/import_axes.h"
#include "core/formats/import/import_outlines.h"
#include "core/formats/import/import_report.h"
#include "core/formats/import/layout_read.h"
#include "core/formats/import/variation_metrics.h"
#include "core/binary/name_table.h"
#include "core/binary/sfnt.h"
#include "core/formats/ufo/ufo_convert.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/licence.h"
#include "core/model/glyph_set.h"
#include "platform/thread_pool.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

// Glyphs drawn by one worker between two location changes.
constexpr size_t kGlyphBlock = 64;

using TableLookup = std::function<std::optional<ByteView>(std::string_view tag)>;

std::array<uint8_t, 4> tag_bytes(std::string_view tag) {
  std::array<uint8_t, 4> out = {' ', ' ', ' ', ' '};
  for (size_t i = 0; i < 4 && i < tag.size(); ++i) out[i] = static_cast<uint8_t>(tag[i]);
  return out;
}

std::string trimmed_tag(std::string_view tag) {
  while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
  return std::string(tag);
}

std::vector<std::string> tags_present(const TableLookup& table, const std::vector<std::string>& tags) {
  std::vector<std::string> out;
  for (const std::string& tag : tags) {
    if (table(tag)) out.push_back(trimmed_tag(tag));
  }
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out;
}

// The names of the glyphs by id: stored names, else the production name of
// the smallest code point, else .notdef / glyph00042. A name already used is
// given a suffix .001, .002, … that no glyph of the font carries.
std::vector<std::string> glyph_names(OutlineLoader& loader, uint32_t num_glyphs,
                                     const std::vector<std::vector<uint32_t>>& code_points) {
  std::vector<std::string> names(num_glyphs);
  for (uint32_t g = 0; g < num_glyphs; ++g) {
    auto stored = loader.stored_name(g);
    if (stored && !stored->empty() && unicode::is_valid_utf8(*stored)) {
      names[g] = std::move(*stored);
    } else if (!code_points[g].empty()) {
      names[g] = glyph_name_for_char(code_points[g].front());
    } else {
      names[g] = g == 0 ? std::string(".notdef") : fmt::format("glyph{:05}", g);
    }
  }
  std::unordered_set<std::string> carried(names.begin(), names.end());
  std::unordered_map<std::string, uint32_t> uses;  // uses of each name, then the next suffix to try
  std::unordered_set<std::string> given;
  for (std::string& name : names) {
    uint32_t& n = uses[name];
    if (n++ == 0) continue;
    std::string candidate;
    for (;; ++n) {
      candidate = fmt::format("{}.{:03}", name, n - 1);
      if (!carried.count(candidate) && !given.count(candidate)) break;
    }
    given.insert(candidate);
    name = std::move(candidate);
  }
  return names;
}

// Whether the components of the glyphs (by glyph id) close a loop.
bool has_component_cycle(const std::vector<std::optional<std::vector<ComponentRecord>>>& records) {
  std::vector<uint8_t> state(records.size(), 0);  // 0 unseen, 1 on the path, 2 done
  std::vector<std::pair<uint32_t, size_t>> stack;
  for (uint32_t root = 0; root < records.size(); ++root) {
    if (state[root] != 0 || !records[root]) continue;
    stack.assign(1, {root, 0});
    state[root] = 1;
    while (!stack.empty()) {
      auto& [g, next] = stack.back();
      const auto& recs = records[g];
      if (!recs || next >= recs->size()) {
        state[g] = 2;
        stack.pop_back();
        continue;
      }
      const uint32_t base = (*recs)[next++].glyph_id;
      if (base >= records.size() || state[base] == 2) continue;
      if (state[base] == 1) return true;
      state[base] = 1;
      stack.emplace_back(base, 0);
    }
  }
  return false;
}

// Everything the drawing workers share; read only while they run, except the
// glyphs, each written by one worker alone.
struct DrawingJob {
  ByteView bytes;
  Lang lang = Lang::Fr;  // the language of a reader's message, on every thread
  const ImportedMasters* masters = nullptr;
  bool has_glyf = false;
  std::optional<GlyfComposites> composites;
  const std::vector<std::optional<std::vector<ComponentRecord>>>* records = nullptr;
  const std::vector<std::string>* names = nullptr;
  Font* font = nullptr;
  // The components of each composite glyph, one list per master.
  std::vector<std::vector<std::vector<Component>>>* components = nullptr;
  // Whether the font has outline tables, so that a glyph the loader cannot
  // draw is one it could not read.
  bool has_outlines = false;
  // Per glyph, set by the worker that draws it: the outline could not be read.
  std::vector<uint8_t>* unread = nullptr;
  std::atomic<size_t> next_block{0};
  std::atomic<uint64_t> incompatible{0};
  std::mutex error_mutex;
  std::string error;
};

// Draws blocks of glyphs until none is left. `loader` is the caller's own
// when it has one open on this thread; otherwise a face is opened here once a
// block is taken, so a helper that finds the work done opens none.
void draw_blocks(DrawingJob& job, OutlineLoader* loader) {
  const size_t glyph_count = job.font->glyphs.size();
  size_t first = job.next_block.fetch_add(1) * kGlyphBlock;
  if (first >= glyph_count) return;
  std::unique_ptr<OutlineLoader> own;
  if (!loader) {
    auto opened = OutlineLoader::open(job.bytes, job.lang);
    if (!opened) {
      std::lock_guard lock(job.error_mutex);
      job.error = opened.error();
      return;
    }
    own = std::move(opened).value();
    loader = own.get();
  }
  const auto& masters = job.masters->masters;
  const size_t default_index = job.masters->default_index;
  // The drawings waiting to become glyphs, their storage reused from glyph
  // to glyph: freeing it would hand the pages back and the next glyphs would
  // fault them in again. With several masters a whole block is drawn at one
  // location before the next, since moving the face costs more than a
  // drawing; a single master has nothing to move, so each glyph is built as
  // soon as it is drawn and only one drawing's storage is kept.
  const size_t slots = masters.size() > 1 ? kGlyphBlock : 1;
  std::vector<std::vector<GlyphDrawing>> drawings(slots, std::vector<GlyphDrawing>(masters.size()));
  std::vector<GlyphDrawing> base_drawings;
  for (; first < glyph_count; first = job.next_block.fetch_add(1) * kGlyphBlock) {
    const size_t block_end = std::min(glyph_count, first + kGlyphBlock);
    for (size_t start = first; start < block_end; start += slots) {
      const size_t last = std::min(block_end, start + slots);
      for (size_t m = 0; m < masters.size(); ++m) {
        if (masters.size() > 1 || start == first) loader->set_location(masters[m].coords);
        for (size_t g = start; g < last; ++g) {
          loader->draw_into(static_cast<uint32_t>(g), drawings[g - start][m]);
          const auto& recs = (*job.records)[g];
          if (!recs) continue;
          auto& per_master = (*job.components)[g];
          per_master.resize(masters.size());
          if (m == default_index) {
            std::vector<std::pair<double, double>> offsets;
            for (const ComponentRecord& r : *recs) offsets.emplace_back(r.dx, r.dy);
            per_master[m] = build_components(*recs, offsets, *job.names);
            continue;
          }
          base_drawings.resize(std::max(base_drawings.size(), recs->size()));
          for (size_t k = 0; k < recs->size(); ++k) loader->draw_into((*recs)[k].glyph_id, base_drawings[k]);
          std::vector<const Path*> bases;
          for (size_t k = 0; k < recs->size(); ++k) {
            bases.push_back(base_drawings[k].path ? &*base_drawings[k].path : nullptr);
          }
          per_master[m] = build_components(*recs, measured_offsets(*recs, drawings[g - start][m].path, bases),
                                           *job.names);
        }
      }
      for (size_t g = start; g < last; ++g) {
        // A composite glyph keeps its components even when the loader cannot draw it.
        if (job.has_outlines && !drawings[g - start][default_index].path && !(*job.records)[g]) (*job.unread)[g] = 1;
        GlyphLayers built = glyph_layers(drawings[g - start], default_index, job.has_glyf);
        if (built.incompatible) job.incompatible.fetch_add(1);
        Glyph& glyph = edit_glyph(*job.font, g);
        for (size_t m = 0; m < masters.size(); ++m) {
          glyph.layers.insert_or_assign(masters[m].master.id, std::move(built.layers[m]));
        }
      }
    }
  }
}

// The import stopped by a fault it did not foresee, with the fault's own words.
std::string import_stopped(Lang lang, std::string_view why) {
  return fmt::format(fmt::runtime(tr(lang, "import interrompu : {}", "import stopped: {}")), why);
}

// The blocks are shared by the caller's thread, drawing with the loader it
// already has open, and kept helper threads: each helper keeps its FreeType
// library from one import to the next, where fresh threads would each set one
// up and tear it down again.
void run_drawing(DrawingJob& job, OutlineLoader& caller_loader) {
  const size_t blocks = (job.font->glyphs.size() + kGlyphBlock - 1) / kGlyphBlock;
  const unsigned threads = static_cast<unsigned>(std::clamp<size_t>(blocks, 1, import_thread_count()));
  auto guarded = [&job](OutlineLoader* loader) {
    try {
      draw_blocks(job, loader);
    } catch (const std::exception& e) {
      std::lock_guard lock(job.error_mutex);
      job.error = import_stopped(job.lang, e.what());
      // Past the last block for every later take: the product with the
      // block size must not wrap round to the first block again.
      job.next_block = SIZE_MAX / kGlyphBlock / 2;
    }
  };
  std::vector<BackgroundWork> helpers;
  helpers.reserve(threads);
  for (unsigned t = 1; t < threads; ++t) helpers.push_back(BackgroundWork::start([&guarded] { guarded(nullptr); }));
  guarded(&caller_loader);
  for (BackgroundWork& h : helpers) {
    if (auto failure = h.wait()) {
      std::lock_guard lock(job.error_mutex);
      if (job.error.empty()) job.error = import_stopped(job.lang, *failure);
    }
  }
}

// The greatest y of the glyph's nodes at each master replaces a declared
// height of 0 or less.
void heights_from_outlines(Font& font, double Master::*height, uint32_t code_point, size_t default_index) {
  if (font.masters[default_index].*height > 0) return;
  auto index = glyph_index_by_unicode(font, code_point);
  if (!index) return;
  const Glyph& glyph = *font.glyphs[*index];
  for (Master& master : font.masters) {
    auto layer = glyph.layers.find(master.id);
    if (layer == glyph.layers.end()) continue;
    std::optional<double> top;
    for (const Contour& c : layer->second.contours) {
      for (const Node& n : c.nodes) top = std::max(top.value_or(n.y), n.y);
    }
    if (top && *top > 0) master.*height = std::round(*top);
  }
}

void push_table_notes(const TableLookup& table, ImportReport& report, const std::vector<NameRecord>& names,
                      ByteView name_table) {
  if (auto colr = table("COLR"); colr && colr->size() >= 14 && load_u16(colr->data()) != 0) {
    push_import_note(report, {"glyphes COLR v1 (dégradés, transformations) gardés monochromes",
                     "COLR v1 glyphs (gradients, transforms) kept monochrome"});
  }
  if (table("fpgm") || table("prep") || table("cvt ")) {
    push_import_note(report, {"hinting TrueType (à refaire à l’export)", "TrueType hinting (redo it on export)"});
  }
  if (table("CFF ") || table("CFF2")) {
    push_import_note(report, {"hints PostScript (recalculés à l’export)", "PostScript hints (recomputed on export)"});
  }
  const auto aat =
      tags_present(table, {"morx", "mort", "kerx", "feat", "trak", "just", "opbd", "prop", "lcar", "ankr"});
  if (!aat.empty()) {
    push_import_note(report, {fmt::format("tables AAT ({})", joined(aat)), fmt::format("AAT tables ({})", joined(aat))});
  }
  const auto bitmaps = tags_present(table, {"sbix", "CBDT", "EBDT", "SVG "});
  if (!bitmaps.empty()) {
    push_import_note(report, {fmt::format("glyphes bitmap ou SVG ({})", joined(bitmaps)),
                     fmt::format("bitmap or SVG glyphs ({})", joined(bitmaps))});
  }
  if (table("vmtx") || table("VORG")) {
    push_import_note(report, {"métriques verticales (vmtx)", "vertical metrics (vmtx)"});
  }
  const auto math = tags_present(table, {"MATH", "BASE", "JSTF"});
  if (!math.empty()) {
    push_import_note(report, {fmt::format("tables {}", joined(math)), fmt::format("{} tables", joined(math))});
  }
  if (name_table.size() >= 6) {
    std::unordered_set<uint16_t> languages;
    for (const NameRecord& r : names) {
      if (r.platform_id == 3 && r.language_id != 0x0409) languages.insert(r.language_id);
    }
    if (!languages.empty()) {
      push_import_note(report, {counted_format("noms localisés ({} {langue|langues})", Lang::Fr, languages.size()),
                       counted_format("localized names ({} {language|languages})", Lang::En, languages.size())});
    }
  }
}

FontLicenceKind licence_kind(const FontLicence& licence) {
  if (std::holds_alternative<FreeLicence>(licence)) return FontLicenceKind::Free;
  if (std::holds_alternative<CommercialLicence>(licence)) return FontLicenceKind::CommercialOrProprietary;
  // A licence text that says two things at once is one to read, as one not recognised.
  if (std::holds_alternative<LicenceNotRecognised>(licence) || std::holds_alternative<LicenceUnclear>(licence))
    return FontLicenceKind::NotRecognised;
  return FontLicenceKind::NotStated;
}

// TrueType, CFF ("OTTO") and Apple's TrueType ("true") outlines; any other
// version is not a font, even when a table directory reads.
std::optional<std::string> not_a_font(uint32_t sfnt_version, Lang lang) {
  if (sfnt_version == kSfntVersionTrueType || sfnt_version == 0x4F54544F || sfnt_version == 0x74727565) {
    return std::nullopt;
  }
  return fmt::format(fmt::runtime(tr(lang, "version sfnt 0x{:08X} invalide : ce n’est pas une fonte",
                                     "invalid sfnt version 0x{:08X}: this is not a font")),
                     sfnt_version);
}


Result<Font> import_font(ByteView bytes, Lang lang) {
  // 1 and 2: the collection header, then the first font.
  std::optional<uint32_t> collection_count;
  // The tables are read in place: a copy would hold the file twice while
  // the glyphs are drawn.
  SfntFontView sfnt;
  if (bytes.size() >= 12 && is_sfnt_collection(bytes)) {
    collection_count = load_u32(bytes.data() + 8);
    auto read = view_sfnt_collection_font(bytes, 0, lang);
    if (!read) return fail(read.error());
    sfnt = std::move(read).value();
  } else {
    if (bytes.size() >= 4) {
      if (auto refused = not_a_font(load_u32(bytes.data()), lang)) return fail(*refused);
    }
    auto read = view_sfnt_tables(bytes, lang);
    if (!read) return fail(read.error());
    sfnt = std::move(read).value();
  }
  if (auto refused = not_a_font(sfnt.sfnt_version, lang)) return fail(*refused);
  std::unordered_map<uint32_t, ByteView> tables;
  for (const SfntTableView& t : sfnt.tables) tables.try_emplace(tag_number(t.tag), t.data);
  const TableLookup table = [&tables](std::string_view tag) -> std::optional<ByteView> {
    auto it = tables.find(tag_number(tag_bytes(tag)));
    if (it == tables.end()) return std::nullopt;
    return it->second;
  };

  // 3: required tables.
  const std::optional<ByteView> head_table = table("head");
  if (!head_table) return fail(std::string(tr(lang, "fonte sans table head (fonte bitmap ?) : non prise en charge",
                                                       "font without a head table (bitmap font?): not supported")));
  const ByteView head = *head_table;
  if (head.size() < 54)
    return fail(counted_format(tr(lang, "table head tronquée : {} {octet|octets} sur 54", "head table cut short: {} {byte|bytes} of 54"),
                               lang, head.size()));
  const uint16_t upm = load_u16(head.data() + 18);
  // FreeType refuses it with words that do not name it.
  if (upm == 0)
    return fail(std::string(tr(lang, "table head : unitsPerEm 0 (une fonte en demande de 16 à 16384)",
                                       "head table: unitsPerEm 0 (a font needs 16 to 16384)")));
  const ByteView maxp = table("maxp").value_or(ByteView{});
  if (maxp.size() < 6) return fail(std::string(tr(lang, "fonte sans table maxp : non prise en charge",
                                                        "font without a maxp table: not supported")));
  const uint32_t declared_glyphs = load_u16(maxp.data() + 4);
  const auto glyf = table("glyf");
  // Only the glyphs the outline tables hold are read: maxp may declare more
  // than loca or the charstrings give.
  const std::optional<uint32_t> held_glyphs = outline_glyph_count(
      glyf, table("loca").value_or(ByteView{}), head, table("CFF "), table("CFF2"));
  const uint32_t num_glyphs = std::min(declared_glyphs, held_glyphs.value_or(declared_glyphs));
  // FreeType opens only fonts with the required tables: it comes after their checks.
  auto loader = OutlineLoader::open(bytes, lang);
  if (!loader) {
    // FreeType tells a damaged CFF table only as an unknown format.
    if (!glyf)
      if (auto damaged = damaged_cff_text(table("CFF "), table("CFF2"), lang)) return fail(*damaged);
    return fail(loader.error());
  }

  // 4: the character map, code points by glyph id.
  std::vector<std::vector<uint32_t>> code_points(num_glyphs);
  if (auto cmap = table("cmap"); cmap && cmap->size() >= 4) {
    for (auto [cp, g] : (*loader)->character_map()) {
      if (g < num_glyphs) code_points[g].push_back(cp);
    }
  }
  for (auto& cps : code_points) std::sort(cps.begin(), cps.end());

  // 5 to 9: the font and its Info.
  Font font = new_font();
  ImportReport report;
  const ByteView name_table = table("name").value_or(ByteView{});
  const std::vector<NameRecord> names = read_name_records(name_table);
  Info& info = font.info;
  info.family = name_id_string(names, 16);
  if (info.family.empty()) info.family = name_id_string(names, 1);
  if (info.family.empty()) info.family = "Sans titre";
  info.copyright = name_id_string(names, 0);
  info.designer = name_id_string(names, 9);
  info.designer_url = name_id_string(names, 12);
  info.manufacturer = name_id_string(names, 8);
  info.manufacturer_url = name_id_string(names, 11);
  info.license = name_id_string(names, 13);
  info.license_url = name_id_string(names, 14);
  info.description = name_id_string(names, 10);
  info.trademark = name_id_string(names, 7);
  info.upm = upm;
  const double revision = static_cast<int16_t>(load_u16(head.data() + 4)) + load_u16(head.data() + 6) / 65536.0;
  if (std::isfinite(revision) && revision >= 0 && revision < 65535) {
    const double whole = std::floor(revision);
    info.version_major = static_cast<uint16_t>(whole);
    info.version_minor = static_cast<uint16_t>(std::min(999.0, std::round((revision - whole) * 1000)));
  }
  if (auto os2 = table("OS/2"); os2 && os2->size() >= 78) info.vendor_id = normalize_vendor_id(tag_text(os2->subspan(58, 4)));
  // The embedding permissions, kept as the font states them (0 is installable).
  if (auto os2 = table("OS/2"); os2 && os2->size() >= 10) info.fs_type = load_u16(os2->data() + 8);
  report.licence = licence_kind(classify_font_licence(info.license, info.license_url, info.copyright));

  // 10: collection note.
  if (collection_count) {
    push_import_note(report,
                     {fmt::format("collection de {} fontes : seule la première est ouverte (une fonte à la fois)",
                                 *collection_count),
                     fmt::format("collection of {} fonts: only the first one is opened (one font at a time)",
                                 *collection_count)});
  }

  if (num_glyphs < declared_glyphs) {
    push_import_note(report,
                     {fmt::format("maxp annonce {} glyphes, les tables de contours n’en contiennent que {} : seuls "
                                 "ceux-là sont relus",
                                 declared_glyphs, num_glyphs),
                     fmt::format("maxp declares {} glyphs, the outline tables hold only {}: only these are read",
                                 declared_glyphs, num_glyphs)});
  }

  // 11 and 12: style name, axes, instances, masters.
  std::string style_name = name_id_string(names, 17);
  if (style_name.empty()) style_name = name_id_string(names, 2);
  const ByteView fvar = table("fvar").value_or(ByteView{});
  auto axes = import_fvar_axes(fvar, names, read_avar_segment_maps(table("avar").value_or(ByteView{})), lang);
  if (!axes) return fail(axes.error());
  const VariationMetrics metrics(bytes);
  std::vector<NamedInstance> instances = read_named_instances(fvar, names, *axes, metrics);
  const MasterSources sources{table("gvar").value_or(ByteView{}), table("CFF2").value_or(ByteView{}), num_glyphs,
                              upm, style_name};
  const ImportedMasters masters = build_imported_masters(*axes, instances, sources, metrics, report);
  font.axes = *axes;
  for (const NamedInstance& instance : instances) {
    if (!instance.name.empty()) font.instances.push_back({instance.name, instance.location});
  }
  report.instance_count = font.instances.size();
  font.masters.clear();
  for (const ImportedMaster& m : masters.masters) font.masters.push_back(m.master);
  // The default master states the table values the model has no field for.
  if (masters.default_index < font.masters.size()) {
    Master& stated = font.masters[masters.default_index];
    keep_compiled_values(stated, table("OS/2").value_or(ByteView{}), table("hhea").value_or(ByteView{}),
                         table("post").value_or(ByteView{}));
    keep_compiled_names(stated, names);
    if (auto cff = table("CFF "))
      if (auto hints = cff_postscript_hints(*cff)) keep_compiled_hints(stated, *hints);
  }

  // 13: glyphs, named and encoded first, then drawn in parallel.
  std::vector<std::string> glyph_name_list = glyph_names(**loader, num_glyphs, code_points);
  font.glyphs.reserve(num_glyphs);
  for (uint32_t g = 0; g < num_glyphs; ++g) {
    Glyph glyph = new_glyph(glyph_name_list[g]);
    glyph.unicodes = std::move(code_points[g]);
    font.glyphs.emplace_back(std::move(glyph));
  }
  // The glyph classes of GDEF, kept as the glyphs' compiled classes.
  if (auto classes = gdef_glyph_classes(table("GDEF").value_or(ByteView{}), num_glyphs)) {
    static constexpr const char* kClassNames[] = {"base", "ligature", "mark", "component"};
    for (auto [g, cls] : *classes) {
      if (cls >= 1 && cls <= 4) edit_glyph(font, g).category = kClassNames[cls - 1];
    }
  }
  std::vector<std::optional<std::vector<ComponentRecord>>> records(num_glyphs);
  std::optional<GlyfComposites> composites;
  if (glyf) composites = glyf_composites(*glyf, table("loca").value_or(ByteView{}), head, num_glyphs);
  if (composites) {
    for (uint32_t g = 0; g < num_glyphs; ++g) records[g] = composite_records(*composites, g);
  }
  std::vector<std::vector<std::vector<Component>>> components(num_glyphs);
  DrawingJob job;
  job.bytes = bytes;
  job.lang = lang;
  job.masters = &masters;
  job.has_glyf = glyf.has_value();
  job.records = &records;
  job.names = &glyph_name_list;
  job.font = &font;
  job.components = &components;
  std::vector<uint8_t> unread(num_glyphs, 0);
  job.has_outlines = held_glyphs.has_value();
  job.unread = &unread;
  run_drawing(job, **loader);
  if (!job.error.empty()) return fail(job.error);

  // 14: glyphs whose masters do not match their default.
  if (const uint64_t n = job.incompatible.load(); n > 0) {
    push_import_note(report,
                     {counted_format("{} {glyphe|glyphes} aux contours incompatibles entre masters, {gardé tel|gardés tels} qu’au défaut", Lang::Fr, n),
                     counted_format("{} {glyph|glyphs} with outlines incompatible between masters, kept as at the default", Lang::En, n)});
  }

  // Glyphs whose outline could not be read are kept empty and named.
  std::vector<std::string> unread_names;
  for (uint32_t g = 0; g < num_glyphs; ++g) {
    if (unread[g]) unread_names.push_back(glyph_name_list[g]);
  }
  if (!unread_names.empty()) {
    const std::string list = joined(unread_names);
    push_import_note(report,
                     {counted_format("{} {glyphe|glyphes} aux contours illisibles, {gardé vide|gardés vides} : {}", Lang::Fr, unread_names.size(), list),
                     counted_format("{} {glyph|glyphs} with unreadable outlines, kept empty: {}", Lang::En, unread_names.size(), list)});
  }

  // 15 and 16.
  report.glyph_count = num_glyphs;
  reindex_glyphs(font);
  heights_from_outlines(font, &Master::x_height, 0x78, masters.default_index);
  heights_from_outlines(font, &Master::cap_height, 0x48, masters.default_index);

  // 17: components in place of the outlines of composite glyphs.
  for (uint32_t g = 0; g < num_glyphs; ++g) {
    if (!records[g]) continue;
    Glyph& glyph = edit_glyph(font, g);
    for (size_t m = 0; m < masters.masters.size(); ++m) {
      auto layer = glyph.layers.find(masters.masters[m].master.id);
      if (layer == glyph.layers.end()) continue;
      layer->second.contours.clear();
      layer->second.components = std::move(components[g][m]);
    }
  }
  // Components that loop are cut as the file opener cuts them, so no caller
  // meets a cycle.
  if (has_component_cycle(records)) font.broken_cycles = break_component_cycles(font);

  // 18: kerning, anchors and, through them, the substitutions as feature code.
  const LayoutTableBytes layout{table("GDEF").value_or(ByteView{}), table("GPOS").value_or(ByteView{}),
                                table("kern").value_or(ByteView{}), table("GSUB").value_or(ByteView{})};
  import_gpos_features(layout, font, masters.masters, masters.default_index, report, std::move(glyph_name_list));

  // 19: colour; the font's palettes are those of CPAL.
  font.palettes.clear();
  for (const CpalPalette& palette : read_cpal_palettes(bytes)) {
    Palette& out = font.palettes.emplace_back();
    for (const CpalColor& c : palette) out.push_back({c.red, c.green, c.blue, c.alpha});
  }
  if (auto colr = table("COLR")) {
    for (uint32_t g = 0; g < num_glyphs; ++g) {
      auto layers = read_colr_table_layers(*colr, static_cast<uint16_t>(g));
      if (!layers) continue;
      std::vector<ColorLayer> color_layers;
      for (const ColrLayer& l : *layers) {
        if (l.glyph_id < num_glyphs) color_layers.push_back({font.glyphs[l.glyph_id]->name, l.palette_index});
      }
      edit_glyph(font, g).color_layers = std::move(color_layers);
    }
  }

  // 20 and 21: what was left behind, also as the first line of the feature code.
  push_table_notes(table, report, names, name_table);
  if (!report.notes.empty()) {
    const std::string line = import_notes_comment(report, Lang::Fr);
    const bool blank = font.features.find_first_not_of(" \t\r\n") == std::string::npos;
    font.features = blank ? line : line + "\n" + font.features;
  }
  font.import_report = std::make_shared<const ImportReport>(std::move(report));
  // What those values were stated against, now that the masters are named.
  settle_ufo_basis(font);
  return font;
}

}  // namespace

unsigned import_thread_count() { return static_cast<unsigned>(usable_core_count()); }

std::optional<std::string> refused_sfnt_head(ByteView head, Lang lang) {
  if (head.size() < kSfntHeadSize || is_sfnt_collection(head)) return std::nullopt;
  return not_a_font(load_u32(head.data()), lang);
}

Result<Font> import_binary_font(ByteView bytes, Lang lang) {
  try {
    return import_font(bytes, lang);
  } catch (const std::exception& e) {
    return fail(import_stopped(lang, e.what()));
  }
}

}  // namespace quillora
