#pragma once
// The user's preferences: one record kept whole in "settings.json" in the
// application data folder. The application reads it once at start, keeps it
// in memory and writes the whole record again after each change.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/brush.h"

namespace quillora {

enum class Theme : uint8_t { Dark, Light };
// Where brush strokes take their pressure: the pen's (else the drawing
// speed), the drawing speed, or full pressure.
enum class PressureSource : uint8_t { Auto, Speed, Fixed };
// Where a broad nib takes its angle: the brush's own, the pen's lean, or the
// pen barrel's rotation.
enum class NibSource : uint8_t { Fixed, Tilt, Rotation };

// One field per key of the file, in file order; each field is named as its key.
// Nothing here is clamped: the bounds are applied where a value is used.
struct Settings {
  Lang lang = Lang::Fr;
  Theme theme = Theme::Dark;
  std::vector<std::string> recent;  // font paths, newest first
  float window_w = 1360;            // inner size of the window, logical points
  float window_h = 860;
  float ui_zoom = 1;
  float cell = 84;  // cell size of the Font view's grid
  std::string sample;
  float preview_size = 72;
  bool show_masters = false;
  bool show_metrics = true;
  bool show_fill = true;
  bool show_coords = true;
  bool show_scan = true;
  bool show_ghost = true;
  bool ghost_always = false;
  bool show_rulers = true;
  bool show_witness = false;  // the proof rows above the drawing
  float witness_h = 150;
  // Proof texts for capitals, lowercase, figures and other signs; empty for the built-in ones.
  std::array<std::string, 4> witness;
  std::string witness_word;
  bool witness_table = true;
  bool show_comb = false;
  bool comb_marks = true;
  float comb_scale = 1;
  bool show_tunni = false;
  bool harmonize_handles = false;
  float harmonize_fidelity = 50;
  uint8_t seam_continuity = 2;  // 0 angle, 1 tangent, else curvature
  float seam_tension = 45;      // percent
  float seam_ease = 20;         // percent
  bool seam_live = true;
  float seam_radius = 30;
  bool show_background = true;
  bool show_guides = true;
  bool show_color = true;
  bool snap = true;
  bool snap_metrics = true;
  bool snap_guides = true;
  bool snap_nodes = true;
  bool snap_grid = false;
  bool snap_italic = true;
  double grid_step = 10;  // font units
  bool show_grid = false;
  bool int_coords = true;
  bool backdrop_follows = true;
  Brush brush;               // the Edit view's brush tool
  uint64_t brush_preset = 2;  // index of the built-in brush last chosen
  PressureSource pressure = PressureSource::Auto;
  NibSource nib_source = NibSource::Fixed;
  bool brush_merge = true;
  bool brush_skeleton = false;
  std::string ghost_font;  // path of the ghost reference font; empty for none
  float smooth_radius = 14;
  double smooth_strength = 0.4;
  std::string export_dir;
  std::vector<std::pair<std::string, std::string>> bookmarks;
  bool update_check = true;
  uint64_t update_last = 0;  // seconds since 1970-01-01 UTC
  uint8_t svg_scale = 1;     // 0 unit for unit, 1 fit to the cap height, 2 to the x-height
  bool font_list = false;
  std::vector<std::string> list_hidden;  // hidden columns of the Font view's list

  // Not a key of the file: the settings of a scripted run (driven by a
  // scenario, a recording or a screenshot request), which are never written
  // back, so that such a run leaves the user's file as it found it.
  bool read_only = false;

  bool operator==(const Settings&) const = default;
};

// En when LANG begins with the two lower-case letters "en"; LC_ALL decides
// only when LANG is unset or not valid UTF-8. Fr otherwise. (LANG comes
// first, the reverse of the POSIX order: that is the program's rule.)
Lang default_language();

// The preview's test text in the language.
std::string default_sample(Lang lang);

// Every default, the language and its sample taken from the environment now.
Settings default_settings();

// The file's text: pretty JSON with the keys in field order, no line feed at
// the end. A number that is not finite is written as its default instead, so
// the file always reads back.
std::string settings_to_json(const Settings& settings);

// The record a file's bytes hold, missing keys taking their defaults and
// unknown keys skipped; any fault (not UTF-8, bad syntax, a wrong type or
// variant, a repeated key, a null, text after the object) refuses the whole text,
// the refusal worded in `lang`.
Result<Settings> settings_from_json(std::string_view text, Lang lang = Lang::En);

// The application data folder, created with its parents when missing.
std::filesystem::path settings_dir();

// The settings of the file in settings_dir(), or the defaults when it is
// missing, unreadable or damaged; one line on standard error says when it is
// damaged. An ordinary run first takes over the earlier program's file
// ("Inkhollow/settings.json" beside the folder) while the folder holds none,
// and copies a damaged file beside as "settings.json.bad". A scripted run
// writes nothing: it reads the file only, and the record it gets is
// `read_only`.
Settings load_settings(bool scripted_run);

// "fr" or "en": the language an ordinary run's load_settings() gives.
std::string settings_language_code();

// Writes the whole record to settings_dir() / "settings.json" through the
// safe write; does nothing for a `read_only` record. Failures are swallowed:
// the next change tries again.
void save_settings(const Settings& settings);

}  // namespace quillora
