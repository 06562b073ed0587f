/*
 * Keeps one record of the latest action behind a mutex, written by set_last_action and read back
 * as text or as an undo label. set_panel_action goes through set_last_action and takes no lock
 * itself, since a std::mutex must not be locked twice by one thread.
 */
#include "app/shell/last_action.h"

#include <mutex>
#include <string_view>

namespace quillora {
namespace {

struct ActionRecord {
  std::mutex mutex;
  ActionKind kind = ActionKind::Menu;
  std::string text;
  std::string name;
  std::optional<std::chrono::steady_clock::time_point> at;
};

// Built on first use, so it is ready even for a call made during static initialisation.
ActionRecord& last_action() {
  static ActionRecord record;
  return record;
}

std::string trimmed(const std::string& t) {
  const auto a = t.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  const auto b = t.find_last_not_of(" \t\r\n");
  return t.substr(a, b - a + 1);
}

}  // namespace

void set_last_action(ActionKind kind, std::string text, std::string name) {
  std::lock_guard lock(last_action().mutex);
  last_action().kind = kind;
  last_action().text = std::move(text);
  last_action().name = std::move(name);
  last_action().at = std::chrono::steady_clock::now();
}

void set_panel_action(std::string_view button) {
  set_last_action(ActionKind::Panel, "panneau \u203a " + std::string(button), std::string(button));
}

std::string last_action_text() {
  std::lock_guard lock(last_action().mutex);
  return last_action().text;
}

std::optional<std::string> last_action_label(std::chrono::steady_clock::time_point since) {
  ActionKind kind;
  std::string name;
  {
    // Kind and name are copied under one lock so that they belong to the same action; the text
    // work below runs unlocked.
    std::lock_guard lock(last_action().mutex);
    if (!last_action().at || *last_action().at < since) return std::nullopt;
    kind = last_action().kind;
    name = last_action().name;
  }
  if (kind == ActionKind::Tool || kind == ActionKind::Scenario) return std::nullopt;
  // An entry that opens a window ends with an ellipsis, which the step's
  // name leaves out.
  std::string last = trimmed(name);
  // One character of three bytes in UTF-8; the loop compares and cuts whole characters, and
  // removes several in a row.
  const std::string_view ellipsis = "\xE2\x80\xA6";
  while (last.size() >= ellipsis.size() && last.compare(last.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
    last.resize(last.size() - ellipsis.size());
  // The cut can expose a blank: "Export …" leaves "Export ", which needs this second trim.
  last = trimmed(last);
  if (last.empty()) return std::nullopt;
  if (kind == ActionKind::ScriptMenu) return "Script\xC2\xA0: " + last;
  return last;
}

}  // namespace quillora
