#pragma once
// The eight automations that derive new material from the drawn font: the
// settings the dialog keeps for the whole run, the worker that runs one on a
// copy of the font in the computation slot, and the texts it answers with.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/services/automations_state.h"
#include "app/shell/tasks.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;
struct Font;

// What the worker gets: the settings of the kind, the master, the language
// and the glyphs to space (empty: every letter and figure).
struct AutomationParams {
  AutomationSettings settings;
  AutomationKind kind = AutomationKind::AutoSpacing;
  std::string master;
  Lang lang = Lang::Fr;
  std::vector<size_t> targets;
};

// "Master plus gras ou plus maigre" / "Bolder or lighter master", …
std::string automation_title(AutomationKind kind, Lang lang);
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
