/*
 * Turns the preferences record into JSON text and back, and moves that text between the data
 * folder and memory. Loading settles the folder, lets an ordinary run copy the earlier program's
 * file, checks the size, then parses onto a record already filled with defaults, so each failure
 * on the way ends in a complete usable record. Saving serializes the whole record in one go. The
 * key table, the writer's calls and the reader's argument list describe the same keys in the same
 * order and have to change together.
 */
#include "app/shell/settings.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <system_error>

#include "app/shell/lang_text.h"
#include "core/json/error_words.h"
#include "core/json/mapping.h"
#include "core/json/records/glyph_json.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFileName = "settings.json";
// The earlier program's folder beside ours, whose file is taken over once.
constexpr const char* kEarlierFolder = "Inkhollow";
// Far beyond any real file; a larger one is not read.
constexpr uintmax_t kLargestFile = uintmax_t(64) << 20;

// The entries of these four tables are the exact spellings in the file. They stand in the order of
// the enumerators, as in Theme with Dark then Light, and the JSON helpers receive just the table
// and the value, so a new enumerator needs its entry at the same position.
constexpr JsonVariant kLangVariants[] = {{"Fr"}, {"En"}};
constexpr JsonVariant kThemeVariants[] = {{"Dark"}, {"Light"}};
constexpr JsonVariant kPressureVariants[] = {{"Auto"}, {"Speed"}, {"Fixed"}};
constexpr JsonVariant kNibSourceVariants[] = {{"Fixed"}, {"Tilt"}, {"Rotation"}};

// Keys are paired by position with the arguments that settings_from_json passes to
// read_json_fields. A key inserted here without its argument at the same place would shift the
// later values onto the wrong members.
constexpr JsonField kSettingsFields[] = {
    {"lang"},          {"theme"},          {"recent"},         {"window_w"},         {"window_h"},
    {"ui_zoom"},       {"cell"},           {"sample"},         {"preview_size"},     {"show_masters"},
    {"show_metrics"},  {"show_fill"},      {"show_coords"},    {"show_scan"},        {"show_ghost"},
    {"ghost_always"},  {"show_rulers"},    {"show_witness"},   {"witness_h"},        {"witness"},
    {"witness_word"},  {"witness_table"},  {"show_comb"},      {"comb_marks"},       {"comb_scale"},
    {"show_tunni"},    {"harmonize_handles"}, {"harmonize_fidelity"}, {"seam_continuity"}, {"seam_tension"},
    {"seam_ease"},     {"seam_live"},      {"seam_radius"},    {"show_background"},  {"show_guides"},
    {"show_color"},    {"snap"},           {"snap_metrics"},   {"snap_guides"},      {"snap_nodes"},
    {"snap_grid"},     {"snap_italic"},    {"grid_step"},      {"show_grid"},        {"int_coords"},
    {"backdrop_follows"}, {"brush"},       {"brush_preset"},   {"pressure"},         {"nib_source"},
    {"brush_merge"},   {"brush_skeleton"}, {"ghost_font"},     {"smooth_radius"},    {"smooth_strength"},
    {"export_dir"},    {"bookmarks"},      {"update_check"},   {"update_last"},      {"svg_scale"},
    {"font_list"},     {"list_hidden"},
};
// Catches a key added or dropped, but not two keys swapped: exchanging "snap_guides" and
// "snap_nodes" keeps the count at 62 and both members are bool, so the order has to be checked by
// eye.
static_assert(std::size(kSettingsFields) == 62);
// The file holds an object only.
constexpr JsonRecordSpec kSettingsSpec{"struct Settings", kSettingsFields, false};

// An enumeration written as the exact text of its variant; the reader's other
// forms of enumerations are refused.
template <class E, size_t N>
auto variant_text(E& value, const JsonVariant (&variants)[N]) {
  // The returned adapter works on the caller's member by reference and captures the variant table
  // by reference too, which is sound because the tables are constants with static lifetime.
  return with_reader(value, [&variants](JsonReader& r, E& v) {
    if (r.peek() != '"') {
      std::string refused;
      return r.read_string(refused);  // fails, naming the value found
    }
    return read_json_enum(r, std::span<const JsonVariant>(variants), v);
  });
}

// The brush as an object; its missing keys take the default brush's values.
auto brush_object(Brush& brush) {
  return with_reader(brush, [](JsonReader& r, Brush& b) {
    // Testing the first character before read_json runs makes any value other than an object fail
    // here, with a message that names the expected type.
    if (r.peek() != '{') return r.fail("invalid type, expected struct Brush");
    return read_json(r, b);
  });
}

// Counterpart of variant_text: both take the same table, so a value written here is spelled in a
// form the reader accepts.
template <class E, size_t N>
void write_variant(JsonWriter& w, std::string_view key, E value, const JsonVariant (&variants)[N]) {
  w.key(key);
  write_json_enum(w, std::span<const JsonVariant>(variants), value);
}

}  // namespace

Lang default_language() {
  // A variable counts only when it is set and valid UTF-8.
  auto text = [](const char* name) -> const char* {
    const char* v = std::getenv(name);
    return v && unicode::is_valid_utf8(v) ? v : nullptr;
  };
  // With LANG "fr_FR.UTF-8" and LC_ALL "en_US.UTF-8" the result is Fr, because a usable LANG ends
  // the search. LANG "en_GB.UTF-8" gives En, while "EN" gives Fr since the comparison is
  // case-sensitive.
  const char* value = text("LANG");
  if (!value) value = text("LC_ALL");
  return value && std::string_view(value).substr(0, 2) == "en" ? Lang::En : Lang::Fr;
}

// tr takes the French text first and the English second, here and throughout. The first line of
// the sample is the same in both languages.
std::string default_sample(Lang lang) {
  return tr(lang, "Hamburgefonstiv\nVoyez le brick g\u00e9ant que j\u2019examine pr\u00e8s du wharf",
            "Hamburgefonstiv\nSphinx of black quartz, judge my vow");
}

Settings default_settings() {
  Settings s;
  // The language has to be set before the sample, which is chosen from it. Members not assigned
  // here keep the initial values given in the struct.
  s.lang = default_language();
  s.sample = default_sample(s.lang);
  s.brush = default_brush();
  return s;
}

std::string settings_to_json(const Settings& s) {
  // Table defaults stand in for values that are not finite, which the
  // reader would refuse and so lose the whole file.
  static const Settings d;
  // The fallbacks come from a plain Settings, not from default_settings(), so they do not depend
  // on the environment and are built once.
  JsonWriter w(JsonStyle::Indented);
  // For the float members: an infinite ui_zoom is written as 1 and a NaN window_w as 1360. The
  // double members go through field_finite for the same reason.
  auto f32 = [&w](std::string_view key, float value, float fallback) {
    w.key(key);
    w.f32_finite(value, fallback);
  };
  w.begin_object();
  write_variant(w, "lang", s.lang, kLangVariants);
  write_variant(w, "theme", s.theme, kThemeVariants);
  w.field("recent", s.recent);
  f32("window_w", s.window_w, d.window_w);
  f32("window_h", s.window_h, d.window_h);
  f32("ui_zoom", s.ui_zoom, d.ui_zoom);
  f32("cell", s.cell, d.cell);
  w.field("sample", s.sample);
  f32("preview_size", s.preview_size, d.preview_size);
  w.field("show_masters", s.show_masters);
  w.field("show_metrics", s.show_metrics);
  w.field("show_fill", s.show_fill);
  w.field("show_coords", s.show_coords);
  w.field("show_scan", s.show_scan);
  w.field("show_ghost", s.show_ghost);
  w.field("ghost_always", s.ghost_always);
  w.field("show_rulers", s.show_rulers);
  w.field("show_witness", s.show_witness);
  f32("witness_h", s.witness_h, d.witness_h);
  w.field("witness", s.witness);
  w.field("witness_word", s.witness_word);
  w.field("witness_table", s.witness_table);
  w.field("show_comb", s.show_comb);
  w.field("comb_marks", s.comb_marks);
  f32("comb_scale", s.comb_scale, d.comb_scale);
  w.field("show_tunni", s.show_tunni);
  w.field("harmonize_handles", s.harmonize_handles);
  f32("harmonize_fidelity", s.harmonize_fidelity, d.harmonize_fidelity);
  w.field("seam_continuity", s.seam_continuity);
  f32("seam_tension", s.seam_tension, d.seam_tension);
  f32("seam_ease", s.seam_ease, d.seam_ease);
  w.field("seam_live", s.seam_live);
  f32("seam_radius", s.seam_radius, d.seam_radius);
  w.field("show_background", s.show_background);
  w.field("show_guides", s.show_guides);
  w.field("show_color", s.show_color);
  w.field("snap", s.snap);
  w.field("snap_metrics", s.snap_metrics);
  w.field("snap_guides", s.snap_guides);
  w.field("snap_nodes", s.snap_nodes);
  w.field("snap_grid", s.snap_grid);
  w.field("snap_italic", s.snap_italic);
  w.field_finite("grid_step", s.grid_step, d.grid_step);
  w.field("show_grid", s.show_grid);
  w.field("int_coords", s.int_coords);
  w.field("backdrop_follows", s.backdrop_follows);
  w.field("brush", s.brush);
  w.field("brush_preset", s.brush_preset);
  write_variant(w, "pressure", s.pressure, kPressureVariants);
  write_variant(w, "nib_source", s.nib_source, kNibSourceVariants);
  w.field("brush_merge", s.brush_merge);
  w.field("brush_skeleton", s.brush_skeleton);
  w.field("ghost_font", s.ghost_font);
  f32("smooth_radius", s.smooth_radius, d.smooth_radius);
  w.field_finite("smooth_strength", s.smooth_strength, d.smooth_strength);
  w.field("export_dir", s.export_dir);
  w.field("bookmarks", s.bookmarks);
  w.field("update_check", s.update_check);
  w.field("update_last", s.update_last);
  w.field("svg_scale", s.svg_scale);
  w.field("font_list", s.font_list);
  w.field("list_hidden", s.list_hidden);
  // read_only is deliberately absent from the keys, so a parsed record has it false until
  // load_settings sets it.
  w.end_object();
  return w.take();
}

// The lang argument selects the wording of errors and nothing else; the record's own language
// starts from the environment and is replaced by the file's "lang" key.
Result<Settings> settings_from_json(std::string_view text, Lang lang) {
  if (!unicode::is_valid_utf8(text)) return fail(tr(lang, "le fichier n’est pas du texte UTF-8", "the file is not UTF-8 text"));
  // Starting from the defaults is what gives missing keys their values. The sample is picked
  // before the file is read, so a file with "lang" set to "En" but no "sample" keeps the French
  // sample in a French environment.
  Settings s = default_settings();
  auto status = read_json_text_with(text, [&s](JsonReader& r) {
    // One argument for each entry of kSettingsFields, in that order. The enumerations and the
    // brush are wrapped in the adapters above to get their stricter reading.
    return read_json_fields(
        r, kSettingsSpec, variant_text(s.lang, kLangVariants), variant_text(s.theme, kThemeVariants), s.recent,
        s.window_w, s.window_h, s.ui_zoom, s.cell, s.sample, s.preview_size, s.show_masters, s.show_metrics,
        s.show_fill, s.show_coords, s.show_scan, s.show_ghost, s.ghost_always, s.show_rulers, s.show_witness,
        s.witness_h, s.witness, s.witness_word, s.witness_table, s.show_comb, s.comb_marks, s.comb_scale,
        s.show_tunni, s.harmonize_handles, s.harmonize_fidelity, s.seam_continuity, s.seam_tension, s.seam_ease,
        s.seam_live, s.seam_radius, s.show_background, s.show_guides, s.show_color, s.snap, s.snap_metrics,
        s.snap_guides, s.snap_nodes, s.snap_grid, s.snap_italic, s.grid_step, s.show_grid, s.int_coords,
        s.backdrop_follows, brush_object(s.brush), s.brush_preset, variant_text(s.pressure, kPressureVariants),
        variant_text(s.nib_source, kNibSourceVariants), s.brush_merge, s.brush_skeleton, s.ghost_font,
        s.smooth_radius, s.smooth_strength, s.export_dir, s.bookmarks, s.update_check, s.update_last,
        s.svg_scale, s.font_list, s.list_hidden);
  });
  if (!status) return fail(json_error_in(status.error(), lang));
  return s;
}

fs::path settings_dir() {
  const fs::path dir = app_data_dir();
  std::error_code ec;
  // The error code keeps a failed creation from throwing. The path is returned all the same, and
  // the callers meet the failure when they open or write the file.
  fs::create_directories(dir, ec);
  return dir;
}

namespace {

// The earlier program's file, copied in while ours does not exist.
void take_over_earlier_settings(const fs::path& file) {
  std::error_code ec;
  // If the existence test itself fails, nothing is copied, so a file of ours that merely cannot be
  // examined is not replaced.
  if (fs::exists(file, ec) || ec) return;
  const fs::path earlier = roaming_data_dir() / kEarlierFolder / kFileName;
  // On failure file_size returns the largest uintmax_t, which the limit already rejects; a file of
  // exactly 67,108,864 bytes still passes.
  if (fs::is_regular_file(earlier, ec) && fs::file_size(earlier, ec) <= kLargestFile && !ec) {
    // The bytes are copied unparsed, so a damaged earlier file is then handled by read_settings
    // like a damaged one of ours. A failed copy is ignored, and a later ordinary start tries again
    // while our file is still absent.
    if (auto bytes = read_file(earlier)) (void)write_file_safely(file, *bytes);
  }
}

Settings read_settings(bool scripted_run) {
  const fs::path file = settings_dir() / kFileName;
  // A scripted run writes nothing of the user's, so it leaves the copy of the
  // earlier program's file to the next ordinary start.
  if (!scripted_run) take_over_earlier_settings(file);
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) return default_settings();  // no file, or not one that can be read
  if (size > kLargestFile) {
    // The file has not been parsed, so its language is unknown and the environment's decides the
    // wording. The shift by 20 turns the byte limit back into 64.
    if (default_language() == Lang::En)
      spdlog::warn("settings ignored: {} is larger than {} MB", file.string(), kLargestFile >> 20);
    else
      spdlog::warn("réglages ignorés : {} fait plus de {} Mo", file.string(), kLargestFile >> 20);
    return default_settings();
  }
  auto bytes = read_file(file);
  if (!bytes) return default_settings();
  const Lang lang = default_language();
  auto parsed = settings_from_json(*bytes, lang);
  if (parsed) return std::move(*parsed);
  // A damaged file is never used in part. Its bytes are kept beside it, since
  // the next save replaces it with the defaults and the changes since.
  fs::path kept = file;
  kept += ".bad";
  // The scripted test comes first so that the write is not even attempted in such a run. The
  // message mentions a copy only when one was really written.
  if (!scripted_run && write_file_safely(kept, *bytes))
    spdlog::warn(fmt::runtime(tr(lang, "réglages illisibles ({}) : réglages par défaut, copie gardée dans {}",
                                 "unreadable settings ({}): default settings, copy kept in {}")),
                 parsed.error(), kept.string());
  else
    spdlog::warn(fmt::runtime(tr(lang, "réglages illisibles ({}) : réglages par défaut",
                                 "unreadable settings ({}): default settings")),
                 parsed.error());
  return default_settings();
}

}  // namespace

Settings load_settings(bool scripted_run) {
  Settings s = read_settings(scripted_run);
  // Set after reading, so it covers the defaults returned on failure as well as a parsed record.
  s.read_only = scripted_run;
  return s;
}

// Reads the file afresh as an ordinary run, with that run's side effects: it may copy the earlier
// file or write the ".bad" copy.
std::string settings_language_code() { return tr(load_settings(false).lang, "fr", "en"); }

void save_settings(const Settings& settings) {
  // Leaving before settings_dir() is called also avoids creating the folder for a scripted run.
  if (settings.read_only) return;
  auto written = write_file_safely(settings_dir() / kFileName, settings_to_json(settings));
  if (!written) spdlog::debug("réglages non enregistrés : {}", written.error().description);
}

}  // namespace quillora
