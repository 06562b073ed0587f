#pragma once
// The last action of the run, kept for the whole process: the undo history
// labels its steps with it and a crash report names it. The menus, the
// scenario runner and the panels set it as they act.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// What the last action was; it decides how the undo history names it.
enum class ActionKind {
  Menu,        // a menu entry: the step is named after the entry
  ScriptMenu,  // an entry of the Scripts menu: "Script : entry"
  Panel,       // a panel's button: named after the button
  Scenario,    // a scenario line: names no step, its words name theirs as the mouse's action does
  Tool,        // a canvas tool chosen: names no step
};

// Sets the last action: `text` as a crash report shows it (the menu path
// "Fichier › Enregistrer", "panneau › Slant", "scénario : view edit"),
// `name` what the undo history names it after (the entry, the button's text).
void set_last_action(ActionKind kind, std::string text, std::string name);
// A panel button's action, "panneau › {button}", named after the button.
void set_panel_action(std::string_view button);
// The label the undo history gives the last action, when it was set at or
// after `since`: the name without surrounding spaces nor trailing ellipsis
// none when that leaves nothing or when the last action was the choice of a
// tool or a scenario line.
std::optional<std::string> last_action_label(std::chrono::steady_clock::time_point since);
// The last action's text as it was set, empty when none was.
std::string last_action_text();

}  // namespace quillora
