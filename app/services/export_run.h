#pragma once
// The export: the font files chosen in the Export window (a variable font,
// static instances and masters in TrueType, PostScript-flavoured OpenType or
// both, UFO sources) written into one folder by a worker thread that owns a
// copy of the font and reports its log through a channel. Every output name is
// worked out before the first file is compiled, so no file of a run replaces
// another of the same run.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/export_state.h"
#include "core/fontbuild/autohint.h"
#include "core/fontbuild/font_build.h"
#include "core/common/task_progress.h"
#include "platform/channel.h"
#include "platform/thread.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;
struct Font;

// One file a run will produce, in the order of the run.
struct ExportFile {
  enum class Source : uint8_t { Variable, Instance, Master, Web };
  Source source = Source::Variable;
  size_t index = 0;  // the instance or master; for a web copy, the planned file it packs
  bool otf = false;
  std::string name;
  // Set when the name is already taken by an earlier file of the run: the
  // file is not written and this "!" line is logged in its place.
  std::optional<std::string> skipped;
  bool woff2 = false;  // a web copy: WOFF2, else WOFF
};

struct ExportChoices {
  bool variable = false;          // asked, and the font can be variable
  bool instance_files = false;    // one file per instance
  bool master_files = false;      // one file per master
  bool instances_exported = false;  // decides the "-Master" suffix
  OutlineKind outlines = OutlineKind::TrueType;
  Lang lang = Lang::Fr;
  bool woff = false;
  bool woff2 = false;
};

// The font has at least one axis and at least two masters.
bool export_variable_possible(const Font& font);
// The master's file stem: "-Master" added when exported instances take its name.
std::string master_file_stem(const Font& font, const std::string& master_name, bool instances_exported);
// Every output file of a run, names worked out and clashes settled: a master
// named like an instance file takes "-Master" whenever instance files are
// written; any name still taken is skipped with a "!" line. The web copies
// come last, the WOFF names then the WOFF2 names, one for each font file
// (with both outline kinds, of the TrueType files only). The Export window
// lists these names: they are what the run writes.
std::vector<ExportFile> plan_export_files(const Font& font, const ExportChoices& choices);
// The choices a run from the export state would make for the font.
ExportChoices export_choices(const ExportState& state, const Font& font, Lang lang);
// The warnings of the font, recomputed only when the font or its edit
// generation changed since the last call.
const ExportReports& export_reports(ExportState& state, const Font& font, uint64_t generation);
// The autohinter program, looked up on the first call since the window opened.
const std::optional<std::filesystem::path>& export_autohinter(ExportState& state);
// The files of one plan: the names of those produced, in order, as the
// window lists them, and those left out because an earlier file of the same
// export has their name (instances of one style name in two families of a
// source, say), with the count of each name left out, in order.
struct ExportListing {
  std::vector<std::string> names;
  std::vector<std::pair<std::string, size_t>> clashes;
};
ExportListing export_listing(const ExportState& state, const Font& font);
// The names half of export_listing alone.
std::vector<std::string> export_file_names(const ExportState& state, const Font& font);
// The list as the window shows it: the first eight names joined by two
// spaces, then " … +n" for the others.
std::string shown_export_files(const std::vector<std::string>& names);
// "export fichiers : …" for the state report while the window is open.
std::optional<std::string> export_report_line(const AppState& state);
// How the window shows a folder or a program: the profile folder as "~",
// longer than 56 characters cut in the middle to 24 + "…" + 30.
std::string display_path(const std::filesystem::path& path, const std::filesystem::path& profile);
std::string display_path(const std::filesystem::path& path);
// "{name}  ({n} ko)": the size in kilobytes, halves to the even number, a
// no-break space before the unit.
std::string written_file_line(const std::string& name, size_t bytes, Lang lang);

struct ExportJob {
  std::shared_ptr<const Font> font;
  std::filesystem::path folder;
  BuildContext build;
  ExportChoices choices;
  std::vector<ExportFile> files;
  bool sources = false;
  bool hinting = false;  // asked, and the autohinter was found
  HintOptions hint;
  std::shared_ptr<TaskProgress> progress;
};

// The worker's body: compiles, writes and reports each planned file, then the
// sources, the cancel line and the end. Sends go nowhere once the window's
// side is gone; the run still goes to its end.
void run_export(ExportJob job, Sender<ExportMessage> sender);

// Starts a run from the export state and the active font. Refused with a
// status message while one runs; nothing without a folder; the family-name
// error without a family name.
void start_export(AppState& state);
// The window's per-frame work around its content: the defaults on opening,
// the default folder, a scripted request, the worker's lines.
void export_frame_step(AppState& state);
// Takes what the worker sent without waiting; a channel closed without the
// end of the run ends it with "! export interrompu : erreur interne".
void drain_export_lines(AppState& state);
// Waits for a running export to end, taking its lines (the program's exit).
void wait_for_export(AppState& state);
// The default folder: the current one when it exists, the setting, the
// document's folder, Downloads (each when it exists and can be written), the
// profile folder.
std::optional<std::filesystem::path> default_export_folder(const AppState& state);
// Opens the Export window (File › Export…, Ctrl+E).
void open_export_window(AppState& state);
// The `export` word: opens the window and leaves it a request; only a final
// "hint" is the hinting flag.
void export_command(AppState& state, const std::vector<std::string>& words);

}  // namespace quillora
