#include "app/shell/last_action.h"

#include <mutex>
#include <string_view>

namespace quillora {
namespace {

struct ActionRecord {
  std::mutex mutex;
  std::string text;
  std::optional<std::chrono::steady_clock::time_point> at;
};

ActionRecord& last_action() {
  static ActionRecord record;
  return record;
}

}  // namespace

void set_last_action(std::string text) {
  std::lock_guard lock(last_action().mutex);
  last_action().text = std::move(text);
  last_action().at = std::chrono::steady_clock::now();
}

void set_panel_action(std::string& record, std::string_view button) {
  record = "panneau \u203a " + std::string(button);
  set_last_action(record);
}

std::string last_action_text() {
  std::lock_guard lock(last_action().mutex);
  return last_action().text;
}

std::optional<std::string> last_action_label(std::chrono::steady_clock::time_point since) {
  std::string text;
  {
    std::lock_guard lock(last_action().mutex);
    if (!last_action().at || *last_action().at < since) return std::nullopt;
    text = last_action().text;
  }
  auto trim = [](std::string t) {
    const auto a = t.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    const auto b = t.find_last_not_of(" \t\r\n");
    return t.substr(a, b - a + 1);
  };
  if (text.rfind("outil ", 0) == 0) return std::nullopt;
  const std::string scenario = "scénario : ";
  if (text.rfind(scenario, 0) == 0) return trim(text.substr(scenario.size()));
  // The menu path's titles and entry are separated by " › ": the entry is
  // the last piece, the bar's title the first.
  const std::string_view sep = " \xE2\x80\xBA ";
  const size_t first_end = text.find(sep);
  size_t last_start = 0;
  for (size_t e = first_end; e != std::string::npos; e = text.find(sep, last_start)) last_start = e + sep.size();
  std::string last = trim(text.substr(last_start));
  const std::string ellipsis = "\xE2\x80\xA6";
  while (last.size() >= ellipsis.size() && last.compare(last.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
    last.resize(last.size() - ellipsis.size());
  last = trim(last);
  if (last.empty()) return std::nullopt;
  if (first_end != std::string::npos && text.compare(0, first_end, "Scripts") == 0) return "Script\xC2\xA0: " + last;
  return last;
}

}  // namespace quillora
