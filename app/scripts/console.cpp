#include "app/scripts/console.h"

#include "app/edit/editor_state.h"
#include "app/filters/filters_dialog.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/undo.h"
#include "base/lang_text.h"
#include "core/batch/batch.h"

namespace quillora {
namespace {

// Above this many lines after a command, the oldest hundred go.
constexpr std::size_t kConsoleLogLimit = 400;

// The command words are the batch language's own; the names of their
// arguments are in the interface language.
constexpr TextPair kConsoleHelp[] = {
    {"select all | upper | lower | digits | noms…   master id|nom",
     "select all | upper | lower | digits | names…   master id|name"},
    {"offset dx dy [expand|contract|stroke] [round] [keep]   round r   fit pct   simplify tol",
     "offset dx dy [expand|contract|stroke] [round] [keep]   round r   fit pct   simplify tol"},
    {"smooth   tidy   skeletonize [hauteur px]   weightaxis [light] [bold]   extremes   overlap   correct   transform "
     "rotate|scale|slant valeur",
     "smooth   tidy   skeletonize [height px]   weightaxis [light] [bold]   extremes   overlap   correct   transform "
     "rotate|scale|slant value"},
    {"metrics-update   kern-clean [seuil]   autospace [blanc] [profondeur]",
     "metrics-update   kern-clean [threshold]   autospace [white] [depth]"},
    {"weight nom wght dx dy   italic nom deg   width nom pct", "weight name wght dx dy   italic name deg   width name pct"},
    {"smallcaps [compensate]   tabular   smallforms [sups] [subs] [frac]   anchors [hauteur]   forms   autofeatures on|off",
     "smallcaps [compensate]   tabular   smallforms [sups] [subs] [frac]   anchors [height]   forms   autofeatures on|off"},
};

std::string_view console_trimmed(std::string_view t) {
  const auto a = t.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string_view::npos) return {};
  return t.substr(a, t.find_last_not_of(" \t\r\n\f\v") - a + 1);
}

// A command that does a filter's work names its step as the filter does
// ("transform slant 10": "Transform"); the others keep the command as typed.
std::string console_step_label(const std::string& command, Lang lang) {
  static constexpr std::pair<std::string_view, FilterKind> kFilterWords[] = {
      {"round", FilterKind::RoundCorners}, {"offset", FilterKind::Offset},      {"fit", FilterKind::FitCurve},
      {"simplify", FilterKind::Simplify},  {"transform", FilterKind::Transform},
  };
  const std::string_view word = std::string_view(command).substr(0, command.find_first_of(" \t"));
  for (const auto& [name, kind] : kFilterWords)
    if (word == name) return filter_title(kind, lang);
  return command;
}

}  // namespace

void run_console_command(AppState& s, std::string_view line) {
  const std::string command(console_trimmed(line));
  if (command.empty()) return;
  auto& log = s.scripts.console_log;
  log.push_back({false, "> " + command});
  if (command == "?" || command == "help" || command == "aide") {
    for (const TextPair& help : kConsoleHelp) log.push_back({false, std::string(help.in(s.lang))});
    return;
  }
  // The step is kept only when the font changed: a failing command (which the
  // batch language takes back whole) or one that changes nothing (`select`)
  // leaves the undo and redo histories as they were.
  PendingStep step = begin_font_step(s, console_step_label(command, s.lang));
  auto report = execute_batch_line(active_font(s), s.scripts.console_batch, command, s.lang);
  if (report) {
    log.push_back({false, std::move(*report)});
    clear_node_selection(doc(s).editor);
  } else {
    log.push_back({true, "! " + report.error()});
  }
  end_step(s, std::move(step));
  if (log.size() > kConsoleLogLimit) log.erase(log.begin(), log.begin() + 100);
}

void console_scenario_command(AppState& s, std::string_view text) {
  s.scripts.console_open = true;
  run_console_command(s, text);
}

}  // namespace quillora
