#pragma once
// The last action of the run, kept for the whole process: the undo history
// labels its steps with it and a crash report names it. The menus, the tools,
// the scenario runner and the panels set it as they act.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// The last action: a menu command ("Fichier › Enregistrer"), a tool ("outil
// …"), a scenario command ("scénario : …") or a button's own text.
void set_last_action(std::string text);
// A panel button's action, "panneau › {button}": kept in `record` (the
// state's own copy) and set as the last action.
void set_panel_action(std::string& record, std::string_view button);
// The label the undo history gives the last action, when it was set at or
// after `since`.
std::optional<std::string> last_action_label(std::chrono::steady_clock::time_point since);
// The last action as it was set, empty when none was.
std::string last_action_text();

}  // namespace quillora
