#pragma once
// The automations' kinds and the settings their dialog keeps for the whole run,
// which the application state holds.
#include <cstdint>
#include <optional>
#include <string>

namespace quillora {

enum class AutomationKind : uint8_t {
  BolderOrLighter = 0,
  Italic = 1,
  Width = 2,
  SmallCaps = 3,
  TabularFigures = 4,
  SmallForms = 5,
  AutoSpacing = 6,
  AutoKerning = 7,
};

struct AutomationSettings {
  std::string name;
  std::string source_master;
  double wght = 700, offset_x = 30, offset_y = 20, slant = 10, width_percent = 80;
  double small_caps_height = 0, small_forms_scale = 60, spacing_white = 60, spacing_depth = 15;
  double kern_strength = 70, kern_min = 12;  // kern_min: units per 1000 of the em
  // The offsets as last brought to the em of the font the dialog opened on;
  // an offset still equal to its entry here is one the user has not set.
  double em_offset_x = 30, em_offset_y = 20;
  bool keep_height = true, round_corners = false, keep_structure = true, keep_stems = true;
  bool compensate_weight = true, superiors = true, inferiors = true, fractions = true, keep_updated = false;
  bool pairs_capital_capital = true, pairs_lower_lower = true, pairs_capital_lower = true;
  bool include_accented = false, replace_kerning = false;
  std::optional<AutomationKind> kind;  // none: the dialog is closed
};

}  // namespace quillora
