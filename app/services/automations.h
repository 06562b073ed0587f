#pragma once
// The eight automations that derive new material from the drawn font: the
// settings the dialog keeps for the whole run, the worker that runs one on a
// copy of the font in the computation slot, and the texts it answers with.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/tasks.h"

namespace quillora {

struct AppState;
struct Font;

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

// What the worker gets: the settings of the kind, the master, the language
// and the glyphs to space (empty: every letter and figure).
struct AutomationParams {
  AutomationSettings settings;
  AutomationKind kind = AutomationKind::AutoSpacing;
  std::string master;
  bool english = false;
  std::vector<size_t> targets;
};

// "Master plus gras ou plus maigre" / "Bolder or lighter master", …
std::string automation_title(AutomationKind kind, bool english);
// Prepares the dialog for the kind and opens it.
void begin_automation(AppState& state, AutomationKind kind);
// The `auto` word: weight, italic, width, smallcaps, tabular, smallforms,
// kerning; anything else is automatic spacing.
AutomationKind automation_kind_from_word(const std::string& word);
// The worker's body: runs the kind on the font, in the messages' language,
// and composes the text the status line shows.
ComputationResult run_automation(std::shared_ptr<Font> font, const AutomationParams& params, TaskProgress& progress);
// Apply: keep-up-to-date spacing at once, otherwise the computation.
void apply_automation(AppState& state);
// A spacing slider moved: the =auto keys follow when the font uses them.
void live_spacing_update(AppState& state, double space, double depth, bool record_undo);

}  // namespace quillora
