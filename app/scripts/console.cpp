/*
 * Runs one typed line of the batch language on the active font and writes the command, then its
 * report or error, to the console log. The line is trimmed, help is answered on the spot, and
 * other commands run between begin_font_step and end_step so that a change can be undone under a
 * readable name. That name comes from console_step_label, which matches the command's first words
 * against tables of filters, automations and menu entries. The batch state lives in the
 * application state and is handed to each command in turn.
 */
#include "app/scripts/console.h"

#include "app/commands/command_names.h"
#include "app/edit/editor_state.h"
#include "app/filters/filters_dialog.h"
#include "app/fontview/edits.h"
#include "app/services/automations.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/undo.h"
#include "base/lang_text.h"
#include "core/batch/batch.h"
#include "core/glyphdata/langues/languages.h"
#include "core/stroke/skeletonize.h"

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

// The result is a view into the text given, valid no longer than that text. A blank line gives an
// empty view.
std::string_view console_trimmed(std::string_view t) {
  const auto a = t.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string_view::npos) return {};
  return t.substr(a, t.find_last_not_of(" \t\r\n\f\v") - a + 1);
}

// Each command that changes the font names its step as the menu entry, button
// or tool that does the same work is named ("transform slant 10": "Transform",
// "tidy": "Tidy up paths"); a line the tables do not know keeps its words.
std::string console_step_label(const std::string& command, Lang lang) {
  // Splits at runs of spaces and tabs, so double blanks make no empty word. At the last word `end`
  // is npos: substr then takes the rest, and the next search also gives npos and ends the loop.
  std::vector<std::string> words;
  for (std::size_t at = command.find_first_not_of(" \t"); at != std::string::npos;) {
    const std::size_t end = command.find_first_of(" \t", at);
    words.push_back(command.substr(at, end - at));
    at = command.find_first_not_of(" \t", end);
  }
  // Views into `words`, which must not change while they are in use. Missing words become empty
  // views, so the comparisons below need no length test.
  const std::string_view word = words.empty() ? std::string_view() : std::string_view(words[0]);
  const std::string_view form = words.size() > 1 ? std::string_view(words[1]) : std::string_view();

  static constexpr std::pair<std::string_view, FilterKind> kFilterWords[] = {
      {"round", FilterKind::RoundCorners}, {"offset", FilterKind::Offset},       {"fit", FilterKind::FitCurve},
      {"simplify", FilterKind::Simplify},  {"redraw", FilterKind::Redraw},       {"transform", FilterKind::Transform},
  };
  // The first word alone decides here: "offset 10 10 stroke" is named as Offset whatever its
  // arguments.
  for (const auto& [name, kind] : kFilterWords)
    if (word == name) return filter_title(kind, lang);

  static constexpr std::pair<std::string_view, AutomationKind> kAutomationWords[] = {
      {"weight", AutomationKind::BolderOrLighter}, {"italic", AutomationKind::Italic},
      {"width", AutomationKind::Width},            {"smallcaps", AutomationKind::SmallCaps},
      {"tabular", AutomationKind::TabularFigures}, {"smallforms", AutomationKind::SmallForms},
      {"autospace", AutomationKind::AutoSpacing},  {"autokern", AutomationKind::AutoKerning},
  };
  for (const auto& [name, kind] : kAutomationWords)
    if (word == name) return automation_title(kind, lang);

  // A match means there is at least one word, so begin() + 1 is valid; the remaining words,
  // perhaps none, select the preset.
  if (word == "skeletonize")
    return std::string(
        command_names::skeleton_entry(skeleton_preset_named({words.begin() + 1, words.end()})).in(lang));
  // A language name may hold several words, so they are joined again with single spaces. A name
  // that language_by_name does not find matches nothing further down, and the step keeps the typed
  // line.
  if (word == "language" && form == "add" && words.size() > 2) {
    std::string typed = words[2];
    for (std::size_t i = 3; i < words.size(); ++i) typed += ' ' + words[i];
    if (const Language* language = language_by_name(typed)) return language_undo_label(*language, lang);
  }
  // Has to come before the table: its "components align" entry ignores a third word and would give
  // "components align off" the name of the opposite action.
  if (word == "components" && form == "align" && words.size() > 2 && words[2] == "off")
    return std::string(command_names::kComponentsUnaligned.in(lang));

  // The command word, the first argument when it picks the work (empty: any
  // other), and the name.
  struct Named {
    std::string_view word, form;
    const TextPair& name;
  };
  using namespace command_names;
  // The first match wins, so entries with a form must precede the one without for the same word.
  // "anchors off" finds its own name, while "anchors 500" goes on to the general entry.
  // "components" has no general entry: with another form it keeps its words.
  static const Named kNamed[] = {
      {"correct", {}, kCorrectDirection},
      {"overlap", {}, kRemoveOverlap},
      {"extremes", {}, kAddExtremes},
      {"smooth", {}, kSmoothNodes},
      {"tidy", {}, kTidyUp},
      {"align-zones", {}, kAlignToZones},
      {"harmonize", {}, kHarmonize},
      {"balance", {}, kBalanceHandles},
      {"curvetoline", {}, kCurveToLine},
      {"metrics-update", {}, kUpdateMetrics},
      {"components", "align", kComponentsAligned},
      {"components", "resolve", kRealignComponents},
      {"weightaxis", {}, kWeightAxisFromBrush},
      {"anchors", "refresh", kRecomputeConnectionAnchors},
      {"anchors", "off", kRemoveConnectionAnchors},
      {"anchors", {}, kPlaceConnectionAnchors},
      {"forms", {}, kInitialFinalForms},
      {"autofeatures", {}, kFeaturesFromNames},
      {"kern-clean", {}, kCleanUpKerning},
      {"kerngroups", "propose", kKerningGroups},
      {"kerngroups", "compress", kKerningCompression},
      {"space-classes", {}, kSpaceClasses},
      {"rule-stems", {}, kUnifyStems},
  };
  for (const Named& n : kNamed)
    if (word == n.word && (n.form.empty() || form == n.form)) return std::string(n.name.in(lang));
  return command;
}

}  // namespace

// A blank line leaves no trace, not even in the log. The command is logged before it runs, so its
// report or error follows it. Help returns before a step is opened.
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
  // The same batch object is passed each time, so what one line leaves in it is there for the
  // next.
  auto report = execute_batch_line(active_font(s), s.scripts.console_batch, command, s.lang);
  if (report) {
    log.push_back({false, std::move(*report)});
    // The command may have replaced or removed the nodes that the selection refers to. After an
    // error the selection is kept, since the font was taken back to its former state.
    clear_node_selection(doc(s).editor);
  } else {
    log.push_back({true, "! " + report.error()});
  }
  // Reached after success and failure alike, so a step that was begun is always handed back here.
  end_step(s, std::move(step));
  // Removing 100 lines cannot run past the end, as there are more than 400: a log of 402 lines
  // becomes 302.
  if (log.size() > kConsoleLogLimit) log.erase(log.begin(), log.begin() + 100);
}

// Opens the console first so the command and its answer can be seen, then takes the same path as a
// typed line.
void console_scenario_command(AppState& s, std::string_view text) {
  s.scripts.console_open = true;
  run_console_command(s, text);
}

}  // namespace quillora
