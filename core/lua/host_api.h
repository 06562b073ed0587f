#pragma once
// The pieces of a run that the runner assembles: the sandbox of the standard
// library, the script files and modules, and the API globals. The install
// functions run inside the run's one protected preparation call, so their
// frames hold only trivially destructible values.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/lua/binding/run_state.h"
#include "platform/io_error.h"

namespace quillora::lua {

// How many host functions a run registers at most (the records are reserved).
inline constexpr std::size_t kHostFunctionCapacity = 160;

// Adds a host function record to the run; it never allocates.
HostFunction* add_host_function(lua_State* L, RunState& run, const char* name, Body body);

void install_sandbox(lua_State* L, RunState& run);
void register_api(lua_State* L, RunState& run);

// The description of the folders in refusals: "aucun dossier permis" /
// "no folder allowed", or their display texts joined with ", ".
std::string allowed_folders_text(const std::vector<std::filesystem::path>& folders, Lang lang);
// package.path made of the folders' search patterns.
std::string package_path_text(const std::vector<std::filesystem::path>& folders);

// The file a script path names: an absolute path inside an allowed folder, or
// a relative one (without "..") that is a regular file in one of them; links
// are resolved before the comparison, so neither ".." nor a link leads out.
std::optional<std::filesystem::path> resolve_script_path(std::string_view path,
                                                         const std::vector<std::filesystem::path>& folders);
// The folders, each once (links resolved), with their description; those of
// the first list are trusted when `first_list_trusted` (see FolderSet).
FolderSet folder_set(std::initializer_list<std::vector<std::filesystem::path>> lists, Lang lang,
                     bool first_list_trusted = false);
// The canonical form of the path when it lies inside one of the folders and
// no link lies on it below that folder (a missing last part is allowed, for
// a file about to be written).
std::optional<std::filesystem::path> confined_path(std::string_view path, const FolderSet& folders);
// The folder of its own, inside each write folder, where a script writes its
// text and data files; made when a script first writes there.
inline constexpr std::string_view kScriptOutputFolder = "script-output";
// The canonical path where a script may write a file: inside a write folder,
// with no name on the way that starts with "." (a hidden file or folder, the
// write folder's own path included), a file of a kind a font's work produces
// that no build or package tool reads as commands (see kFontWorkKinds), or a
// text or data file inside kScriptOutputFolder; or the refusal, "{function} :
// « {path} » est hors des dossiers permis ({write folders})" or the one of the
// hidden name or of the kind. The file itself is checked as it is opened.
Result<std::filesystem::path> writable_path(const RunState& run, std::string_view function, std::string_view path);
// "{function} : « {path} » est hors des dossiers permis ({folders})".
std::string outside_permitted(std::string_view function, std::string_view path, const RunState& run);
// The same refusal for a write, the write folders in the parentheses.
std::string outside_writable(std::string_view function, std::string_view path, const RunState& run);
// Writes the file safely at a path writable_path gave, beneath the write
// folder that holds it: a link met on the way (one swapped in since the
// check) fails, as met_a_link tells, and nothing is written; bytes past the
// file cap, or past the total of the run's files, a file with an execute bit
// and a new file past the count of created files are refused with an error
// that says so; what is written counts towards those totals.
Result<void, IoError> write_permitted(RunState& run, const std::filesystem::path& target,
                                      std::string_view bytes);
// The canonical forms of the folders (missing parts kept as written).
std::vector<std::filesystem::path> canonical_folders(const std::vector<std::filesystem::path>& folders);

// "{prefix} « {path} » : {reason}" / "{prefix} \"{path}\": {reason}".
std::string lua_io_error(TextPair prefix, std::string_view path, const IoError& error, Lang lang);

// The text print writes for a value.
std::string print_value_text(lua_State* L, int index, const RunState& run);

// Bodies of the file functions and of print.
void list_files_body(Call& call);
void print_body(Call& call);
void require_search_body(Call& call);
void loadfile_body(Call& call);
void dofile_load_body(Call& call);
void open_file_body(Call& call);
// io.tmpfile, whose file lies inside a permitted folder.
void tmpfile_body(Call& call);
void count_output_body(Call& call);
void searchpath_body(Call& call);

}  // namespace quillora::lua
