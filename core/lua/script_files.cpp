// Script files and modules: require's search, loadfile, dofile, list_files,
// and the one check on canonical paths that every file access of a script
// goes through.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/common/io_error_text.h"
#include "core/common/text.h"
#include "core/lua/binding/run_state.h"
#include "core/lua/host_api.h"
#include "core/lua/script_error.h"
#include "platform/files.h"
#include "core/unicode/unicode.h"

namespace quillora::lua {
namespace fs = std::filesystem;

namespace {

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The extension of a file name: the text after its last ".", none for a name
// whose only "." starts it and for "..".
std::optional<std::string> file_extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name == "..") return std::nullopt;
  return name.substr(dot + 1);
}

bool is_within(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

std::optional<fs::path> canonical_of(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = path.is_absolute() ? path : fs::current_path(ec) / path;
  if (ec) return std::nullopt;
  fs::path c = fs::weakly_canonical(absolute, ec);
  if (ec) return std::nullopt;
  return c;
}

bool inside_any(const fs::path& canonical, const std::vector<fs::path>& folders) {
  return std::any_of(folders.begin(), folders.end(), [&](const fs::path& f) { return is_within(canonical, f); });
}

// Where a canonical path lies below one of the canonical folders: that folder
// and the plain names from it down to the path; whether the folder's own path
// is trusted (see FolderSet).
struct Below {
  fs::path folder, relative;
  bool trusted = false;
};
std::optional<Below> below_folder(const std::optional<fs::path>& canonical, const std::vector<fs::path>& folders) {
  if (!canonical) return std::nullopt;
  for (const fs::path& folder : folders) {
    if (!is_within(*canonical, folder)) continue;
    auto p = canonical->begin();
    for (auto f = folder.begin(); f != folder.end(); ++f)
      if (!f->empty()) ++p;
    Below out{folder, {}};
    for (; p != canonical->end(); ++p) out.relative /= *p;
    return out;
  }
  return std::nullopt;
}

// The path made absolute against the current folder, ".." and "." taken
// away by the names alone (links not resolved).
std::optional<fs::path> lexical_absolute(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = path.is_absolute() ? path : fs::current_path(ec) / path;
  if (ec) return std::nullopt;
  return absolute.lexically_normal();
}

// The names of `path` below `folder` (which it lies within), empty ones left out.
fs::path names_below(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f)
    if (!f->empty()) ++p;
  fs::path out;
  for (; p != path.end(); ++p)
    if (!p->empty()) out /= *p;
  return out;
}

// Where a path lies below one of the folders with no link on the way: its
// canonical form lies below the folder's canonical form, and the path as
// written names the same entries below the folder (as given or canonical).
// A link below the folder (or one that stands for it, as /dev/stdout may
// lead into it) makes the two differ.
std::optional<Below> locate(std::string_view text, const FolderSet& folders) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  const auto canonical = canonical_of(fs::path(text));
  const auto lexical = lexical_absolute(fs::path(text));
  if (!canonical || !lexical) return std::nullopt;
  for (size_t i = 0; i < folders.canonical.size(); ++i) {
    const fs::path& folder = folders.canonical[i];
    if (!is_within(*canonical, folder)) continue;
    const fs::path below = names_below(*canonical, folder);
    for (const fs::path& form : {folder, folders.given[i]})
      if (is_within(*lexical, form) && names_below(*lexical, form) == below)
        return Below{folder, below, i < folders.trusted.size() && folders.trusted[i]};
  }
  return std::nullopt;
}

// A path the system refuses for its length, which no folder can hold: the
// refusal names the part too long, not the folders.
std::optional<std::string> name_too_long(std::string_view function, std::string_view path, Lang lang) {
  constexpr std::size_t kNameMax = 255, kPathMax = 4095;
  for (const fs::path& part : fs::path(path)) {
    const std::string& name = part.native();
    if (name.size() <= kNameMax) continue;
    const std::string shown = string_text(name.substr(0, 24)) + "…";
    return bilingual(lang, {"{} : « {} » : nom trop long : « {} » a {} octets, un nom de fichier ou de dossier en a 255 au plus",
                            "{}: \"{}\": name too long: \"{}\" has {} bytes, a file or folder name has 255 at most"},
                     function, path, shown, name.size());
  }
  if (path.size() > kPathMax)
    return bilingual(lang, {"{} : chemin trop long : {} octets, un chemin en a 4 095 au plus",
                            "{}: path too long: {} bytes, a path has 4,095 at most"},
                     function, path.size());
  return std::nullopt;
}

bool hidden_name(const fs::path& name) { return !name.empty() && name.native().front() == '.'; }

bool hidden_in(const fs::path& path) {
  return std::any_of(path.begin(), path.end(), [](const fs::path& name) { return hidden_name(name); });
}

// Whether a name on the way to the file, the folder's own path included
// unless it is trusted, is hidden: a font kept in repo/.git/ gives no script
// .git/config, the current folder no .ssh/id_rsa.
bool hidden_on_the_way(const Below& below) {
  return hidden_in(below.relative) || (!below.trusted && hidden_in(below.folder));
}

std::string hidden_read_refused(std::string_view function, std::string_view path, Lang lang) {
  return bilingual(lang, {"{} : « {} » : un script ne lit ni un fichier caché ni ce que contient un dossier caché (nom commençant par « . »)",
                   "{}: \"{}\": a script reads neither a hidden file nor what a hidden folder holds (a name starting with \".\")"},
                   function, path);
}

// The error code of a read that met a link (see script_text).
constexpr int kMetALink = -1;

// The text of a script file as read, or why it cannot be used.
Result<std::string, IoError> script_text(Result<std::string, BoundedReadFault> bytes, Lang lang) {
  if (!bytes) {
    switch (bytes.error()) {
      case BoundedReadFault::Missing: return fail_with(io_error(IoErrorKind::NotFound, "not found"));
      case BoundedReadFault::NotRegular: return fail_with(io_error(IoErrorKind::IsADirectory, "not a regular file"));
      case BoundedReadFault::TooLarge:
        return fail_with(io_error(IoErrorKind::Other, tr(lang, "fichier de plus de 16 Mo", "file larger than 16 MB")));
      case BoundedReadFault::CannotOpen: return fail_with(io_error(IoErrorKind::PermissionDenied, "cannot open"));
      case BoundedReadFault::SymbolicLink: {
        IoError e = io_error(IoErrorKind::Other, "symbolic link");
        e.code = kMetALink;
        return fail_with(e);
      }
      default:
        return fail_with(
            io_error(IoErrorKind::Other, tr(lang, "erreur de lecture", "read error")));
    }
  }
  if (!unicode::is_valid_utf8(*bytes)) return fail_with(io_error(IoErrorKind::InvalidData, "not UTF-8"));
  return std::move(*bytes);
}

bool is_regular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// A module name is dot-separated words: no empty part, no "..", no leading
// "/", no backslash and no NUL, so the search never leaves its folders.
bool acceptable_module_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos || name.find("..") != std::string_view::npos)
    return false;
  std::string_view rest = name;
  while (true) {
    const size_t at = rest.find_first_of("./");
    if (rest.substr(0, at).empty()) return false;
    if (at == std::string_view::npos) return true;
    rest = rest.substr(at + 1);
  }
}

std::string other_names_read_refused(std::string_view function, std::string_view path, Lang lang) {
  return bilingual(lang, {"{} : « {} » : le fichier porte d'autres noms (lien physique) : un script ne le lit pas, "
                   "ce peut être un fichier d'ailleurs",
                   "{}: \"{}\": the file has other names (a hard link): a script does not read it, it may be a file "
                   "from elsewhere"}, function, path);
}

// A script file read beneath its folder through the same open as io.open's,
// so that a file with other names (a hard link) is refused as there.
Result<std::string, BoundedReadFault> read_script_beneath(const fs::path& folder, const fs::path& relative,
                                                         bool& other_names) {
  other_names = false;
  auto stream = open_stream_beneath(folder, relative, "r");
  if (!stream) {
    const int code = stream.error().code;
    if (met_a_link(stream.error())) return fail_with(BoundedReadFault::SymbolicLink);
    if (has_other_names(stream.error())) other_names = true;
    if (code == ENOENT || code == ENOTDIR) return fail_with(BoundedReadFault::Missing);
    if (code == EISDIR || code == ENXIO) return fail_with(BoundedReadFault::NotRegular);
    return fail_with(BoundedReadFault::CannotOpen);
  }
  std::FILE* f = *stream;
  std::string out;
  char buffer[65536];
  bool failed = false;
  while (true) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, f);
    out.append(buffer, n);
    if (out.size() > kScriptFileLimit) break;
    if (n < sizeof buffer) {
      failed = std::ferror(f) != 0;
      break;
    }
  }
  std::fclose(f);
  if (out.size() > kScriptFileLimit) return fail_with(BoundedReadFault::TooLarge);
  if (failed) return fail_with(BoundedReadFault::CannotRead);
  return out;
}

// Reads and compiles a file for require, loadfile and dofile; false when the
// body has already failed or returned. The file is read beneath the allowed
// folder that holds it, so a link swapped in since the path was checked is
// refused rather than followed.
enum class Loaded { Function, ReadFailed, Refused, CompileFailed, Failed };
Loaded load_script_file(Call& call, const fs::path& file, std::string_view shown, std::string& io_message) {
  const auto below = below_folder(canonical_of(file), canonical_folders(call.run().allowed));
  if (!below) return Loaded::Refused;
  if (hidden_in(below->relative)) {
    io_message = hidden_read_refused(call.name(), shown, call.lang());
    return Loaded::ReadFailed;
  }
  bool other_names = false;
  auto text = script_text(read_script_beneath(below->folder, below->relative, other_names), call.lang());
  if (other_names) {
    io_message = other_names_read_refused(call.name(), shown, call.lang());
    return Loaded::ReadFailed;
  }
  if (!text && text.error().code == kMetALink) return Loaded::Refused;
  if (!text) {
    io_message = lua_io_error({"impossible de lire", "cannot read"}, shown, text.error(), call.lang());
    return Loaded::ReadFailed;
  }
  bool compile_failed = false;
  if (!call.load(*text, file.string(), compile_failed)) return Loaded::Failed;
  return compile_failed ? Loaded::CompileFailed : Loaded::Function;
}

std::string module_not_found(std::string_view name, const RunState& run) {
  return bilingual(run.lang, {"require : module « {} » introuvable dans les dossiers de scripts et de greffons ({})", "require: module \"{}\" not found in the scripts and plugins folders ({})"},
                   name, run.allowed_text);
}

}  // namespace

void require_search_body(Call& call) {
  std::string name;
  if (!call.text(1, name)) return;
  RunState& run = call.run();
  std::optional<fs::path> found;
  if (acceptable_module_name(name)) {
    std::string module_path = name;
    std::replace(module_path.begin(), module_path.end(), '.', '/');
    const auto canonical = canonical_folders(run.allowed);
    for (size_t i = 0; i < run.allowed.size() && !found; ++i) {
      for (const fs::path& candidate : {run.allowed[i] / (module_path + ".lua"), run.allowed[i] / module_path / "init.lua"}) {
        if (!is_regular(candidate)) continue;
        const auto c = canonical_of(candidate);
        if (c && is_within(*c, canonical[i])) {
          found = candidate;
          break;
        }
      }
    }
  }
  if (!found) return call.fail(module_not_found(name, run));
  std::string io_message;
  switch (load_script_file(call, *found, found->string(), io_message)) {
    case Loaded::Function: return call.returns(1);
    case Loaded::Refused: return call.fail(module_not_found(name, run));
    case Loaded::ReadFailed: return call.fail(io_message);
    case Loaded::CompileFailed: return call.rethrow_top();
    case Loaded::Failed: return;
  }
}

static std::string outside_script_folders(std::string_view function, std::string_view path, const RunState& run) {
  return bilingual(run.lang, {"{} : « {} » est hors des dossiers de scripts et de greffons ({})", "{}: \"{}\" is outside the scripts and plugins folders ({})"},
                     function, path, run.allowed_text);
}

void loadfile_body(Call& call) {
  std::string path;
  if (!call.text(1, path)) return;
  const auto file = resolve_script_path(path, call.run().allowed);
  if (!file) return call.fail(outside_script_folders("loadfile", path, call.run()));
  std::string io_message;
  switch (load_script_file(call, *file, path, io_message)) {
    case Loaded::Refused: return call.fail(outside_script_folders("loadfile", path, call.run()));
    case Loaded::Function:
      lua_pushnil(call.L());
      return call.returns(2);
    case Loaded::ReadFailed:
      lua_pushnil(call.L());
      if (!call.push_string(io_message)) return;
      return call.returns(2);
    case Loaded::CompileFailed: {
      ScriptError e = error_from_value(call.L(), -1, LUA_ERRSYNTAX, call.run());
      lua_pop(call.L(), 1);
      lua_pushnil(call.L());
      if (!call.push_string(error_to_message(e, call.lang()))) return;
      return call.returns(2);
    }
    case Loaded::Failed: return;
  }
}

// dofile's half in the host: the compiled chunk, which its wrapper then calls.
void dofile_load_body(Call& call) {
  std::string path;
  if (!call.text(1, path)) return;
  const auto file = resolve_script_path(path, call.run().allowed);
  if (!file) {
    if (fs::path(path).is_absolute()) return call.fail(outside_script_folders("dofile", path, call.run()));
    return call.fail(bilingual(call.lang(), {"dofile : « {} » introuvable (chemin absolu, ou relatif à un dossier de scripts : {})", "dofile: \"{}\" not found (absolute path, or relative to a scripts folder: {})"},
                                 path, call.run().allowed_text));
  }
  std::string io_message;
  switch (load_script_file(call, *file, path, io_message)) {
    case Loaded::Function: return call.returns(1);
    case Loaded::Refused: return call.fail(outside_script_folders("dofile", path, call.run()));
    case Loaded::ReadFailed: return call.fail(io_message);
    case Loaded::CompileFailed: return call.rethrow_top();
    case Loaded::Failed: return;
  }
}

std::string outside_permitted(std::string_view function, std::string_view path, const RunState& run) {
  return bilingual(run.lang, {"{} : « {} » est hors des dossiers permis ({})", "{}: \"{}\" is outside the allowed folders ({})"},
                   function, path, run.readable.text);
}

std::string outside_writable(std::string_view function, std::string_view path, const RunState& run) {
  return bilingual(run.lang, {"{} : « {} » est hors des dossiers permis ({})", "{}: \"{}\" is outside the allowed folders ({})"},
                   function, path, run.writable.text);
}

namespace {

std::string hidden_refused(std::string_view function, std::string_view path, Lang lang) {
  return bilingual(lang, {"{} : « {} » : un script n'écrit pas dans un fichier ou un dossier caché (nom commençant par « . »)",
                   "{}: \"{}\": a script does not write to a hidden file or folder (a name starting with \".\")"},
                   function, path);
}

std::string file_too_large(std::size_t cap, Lang lang) {
  return bilingual(lang, {"fichier de plus de {} Mo", "file larger than {} MB"}, plain_number(static_cast<double>(cap) / (1 << 20)));
}

std::string files_too_large(std::size_t cap, Lang lang) {
  return bilingual(lang, {"plus de {} Mo écrits dans des fichiers en tout", "more than {} MB written to files in all"},
                   plain_number(static_cast<double>(cap) / (1 << 20)));
}

std::string too_many_files(std::size_t cap, Lang lang) {
  return bilingual(lang, {"plus de {} fichiers créés", "more than {} files created"}, cap);
}

// The kinds of file a font's work produces that a script writes anywhere in
// its write folders: fonts, sources, projects, feature code, pictures and
// documents, and inside a source package (a folder named .ufo or
// .glyphspackage) its property lists and glyph files. No build or package
// tool, shell or version-control system reads any of them as commands.
constexpr std::string_view kFontWorkKinds[] = {"ttf", "otf", "woff", "woff2", "ttc", "designspace", "glyphs",
                                               "quillora", "fea", "svg", "png", "pdf"};
constexpr std::string_view kPackageFileKinds[] = {"plist", "glif"};
constexpr std::string_view kPackageKinds[] = {"ufo", "glyphspackage"};
// Text and data files: the kinds where build and package tools keep their
// commands (CMakeLists.txt, requirements.txt, package.json, …), so a script
// writes them only inside its own folder, where no tool looks for them.
constexpr std::string_view kTextKinds[] = {"txt", "md", "csv", "json"};

// The extension of a name in lower case, empty when it has none.
std::string kind_of(const fs::path& name) { return lower_ascii(file_extension(name.string()).value_or("")); }

template <size_t N>
bool one_of(const std::string& kind, const std::string_view (&kinds)[N]) {
  return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

// Whether the path below a write folder lies inside the scripts' own folder.
bool in_script_output(const fs::path& relative) {
  auto first = relative.begin();
  return first != relative.end() && first->native() == kScriptOutputFolder && std::next(first) != relative.end();
}

bool writable_kind(const Below& below) {
  const std::string kind = kind_of(below.relative.filename());
  if (one_of(kind, kFontWorkKinds)) return true;
  if (one_of(kind, kTextKinds)) return in_script_output(below.relative);
  if (!one_of(kind, kPackageFileKinds)) return false;
  for (const fs::path* part : {&below.folder, &below.relative})
    for (const auto& name : *part)
      if (one_of(kind_of(name), kPackageKinds)) return true;
  return false;
}

std::string kind_refused(std::string_view function, std::string_view path, Lang lang) {
  return bilingual(lang, {"{} : « {} » : un script n'écrit que des fichiers de fonte, de sources, de projet, de code "
                   "de features, d'images et de documents (ttf otf woff woff2 ttc, designspace glyphs, plist et "
                   "glif dans un paquet ufo ou glyphspackage, quillora, fea, svg png pdf), et ses fichiers de texte et "
                   "de données (txt md csv json) dans le dossier script-output d'un dossier d'écriture seulement, où "
                   "aucun outil de construction ni de paquets ne cherche ses commandes",
                   "{}: \"{}\": a script writes only font, source, project, feature code, image and document files "
                   "(ttf otf woff woff2 ttc, designspace glyphs, plist and glif inside a ufo or glyphspackage package, "
                   "quillora, fea, svg png pdf), and its text and data files (txt md csv json) only in the folder "
                   "script-output of a write folder, where no build or package tool looks for its commands"},
                   function, path);
}

std::string executable_refused(std::string_view function, std::string_view path, Lang lang) {
  return bilingual(lang, {"{} : « {} » : un script ne réécrit pas un fichier exécutable",
                   "{}: \"{}\": a script does not rewrite an executable file"}, function, path);
}

std::string other_names_refused(std::string_view function, std::string_view path, Lang lang) {
  return bilingual(lang, {"{} : « {} » : le fichier porte d'autres noms (lien physique) : un script n'y écrit pas, "
                   "il changerait un fichier ailleurs",
                   "{}: \"{}\": the file has other names (a hard link): a script does not write to it, it would "
                   "change a file elsewhere"}, function, path);
}

// Whether the entry at the path (a link not followed) carries an execute bit.
bool executable_entry(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status)) return false;
  constexpr auto kExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & kExecute) != fs::perms::none;
}

// Why a path cannot be written, or where it lies. An executable file there is
// refused at once, before a font is built for it; the file itself is checked
// again as it is opened.
Result<Below> writable_below(const RunState& run, std::string_view function, std::string_view path) {
  const auto below = locate(path, run.writable);
  if (!below) {
    if (auto too_long = name_too_long(function, path, run.lang)) return fail(*too_long);
    return fail(outside_writable(function, path, run));
  }
  if (below->relative.empty()) return fail(outside_writable(function, path, run));  // the folder itself
  if (hidden_on_the_way(*below)) return fail(hidden_refused(function, path, run.lang));
  if (!writable_kind(*below)) return fail(kind_refused(function, path, run.lang));
  if (executable_entry(below->folder / below->relative)) return fail(executable_refused(function, path, run.lang));
  return *below;
}

// The scripts' own folder is made when a file is first written there.
Result<void, IoError> make_script_output(const Below& below) {
  if (!in_script_output(below.relative)) return {};
  return make_folder_beneath(below.folder, {}, std::string(kScriptOutputFolder));
}

NewFile new_file_rule(const RunState& run) {
  return run.files_created < run.created_cap ? NewFile::Allowed : NewFile::Refused;
}

}  // namespace

Result<fs::path> writable_path(const RunState& run, std::string_view function, std::string_view path) {
  auto below = writable_below(run, function, path);
  if (!below) return fail(below.error());
  return below->folder / below->relative;
}

Result<void, IoError> write_permitted(RunState& run, const fs::path& target, std::string_view bytes) {
  auto below = below_folder(target, run.writable.canonical);
  if (!below) return fail_with(io_error_from_errno(ELOOP));
  if (bytes.size() > run.file_cap) return fail_with(io_error(IoErrorKind::Other, file_too_large(run.file_cap, run.lang)));
  if (bytes.size() > run.files_cap - std::min(run.files_cap, run.files_written))
    return fail_with(io_error(IoErrorKind::Other, files_too_large(run.files_cap, run.lang)));
  if (auto made = make_script_output(*below); !made) return fail_with(made.error());
  auto written = write_file_safely_beneath(below->folder, below->relative, bytes, new_file_rule(run));
  if (!written) {
    if (refused_new_file(written.error()))
      return fail_with(io_error(IoErrorKind::Other, too_many_files(run.created_cap, run.lang)));
    if (is_executable_file(written.error()))
      return fail_with(io_error(IoErrorKind::Other, tr(run.lang, "un script ne réécrit pas un fichier exécutable",
                                                       "a script does not rewrite an executable file")));
    return fail_with(written.error());
  }
  run.files_written += bytes.size();
  if (*written) ++run.files_created;
  return {};
}

std::size_t RunFileWatch::allow(std::uint64_t at, std::uint64_t end, std::size_t count) noexcept {
  const std::uint64_t room = at >= run.file_cap ? 0 : run.file_cap - at;
  // A write past the end fills the hole it leaves: those bytes count too.
  const std::uint64_t hole = at > end ? at - end : 0;
  const std::uint64_t left = run.files_cap - std::min(run.files_cap, run.files_written);
  const std::uint64_t total_room = hole >= left ? 0 : left - hole;
  if (count <= room && count <= total_room) return count;
  run.overflow_file(total_room < room ? RunState::FileCap::Total : RunState::FileCap::OneFile);
  return static_cast<std::size_t>(std::min(room, total_room));
}

void RunFileWatch::wrote(std::uint64_t at, std::uint64_t end, std::size_t count) noexcept {
  run.files_written += count + static_cast<std::size_t>(at > end ? at - end : 0);
}

namespace {

// What the io library's own streams are closed with: the stream's file.
int close_confined_stream(lua_State* L) {
  auto* p = static_cast<luaL_Stream*>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
  const int closed = std::fclose(p->f);
  return luaL_fileresult(L, closed == 0, nullptr);
}

bool writes(std::string_view mode) { return mode.find_first_of("wa+") != std::string_view::npos; }

// The stream of a permitted path opened beneath its folder, or the error:
// a refusal (outside, hidden, the kind, the file itself) as text, or the
// system's error. A new file past the count ends the run.
struct Opened {
  std::FILE* stream = nullptr;
  std::string refusal;
  std::optional<IoError> error;
};
Opened open_permitted(RunState& run, std::string_view function, std::string_view path, std::string_view mode) {
  Opened out;
  const bool writing = writes(mode);
  std::optional<Below> below;
  if (writing) {
    auto w = writable_below(run, function, path);
    if (!w) {
      out.refusal = w.error();
      return out;
    }
    below = *w;
  } else {
    below = locate(path, run.readable);
    if (!below) {
      out.refusal = name_too_long(function, path, run.lang).value_or(outside_permitted(function, path, run));
      return out;
    }
    if (hidden_on_the_way(*below)) {
      out.refusal = hidden_read_refused(function, path, run.lang);
      return out;
    }
  }
  Result<std::FILE*, IoError> stream = fail_with(IoError{});
  if (!writing) {
    stream = open_stream_beneath(below->folder, below->relative, mode);
  } else if (auto made = make_script_output(*below); !made) {
    stream = fail_with(made.error());
  } else {
    auto written = open_written_stream_beneath(below->folder, below->relative, mode, new_file_rule(run), run.file_watch);
    if (written && written->created) ++run.files_created;
    if (written) stream = written->stream;
    else stream = fail_with(written.error());
  }
  if (stream) {
    out.stream = *stream;
    return out;
  }
  const IoError& e = stream.error();
  if (met_a_link(e)) {
    out.refusal = writing ? outside_writable(function, path, run) : outside_permitted(function, path, run);
  } else if (has_other_names(e)) {
    out.refusal = writing ? other_names_refused(function, path, run.lang)
                          : other_names_read_refused(function, path, run.lang);
  } else if (writing && is_executable_file(e)) {
    out.refusal = executable_refused(function, path, run.lang);
  } else if (writing && refused_new_file(e)) {
    run.overflow_file(RunState::FileCap::Created);
    out.refusal = bilingual(run.lang, {"{} : « {} » : {}", "{}: \"{}\": {}"}, function, path,
                            too_many_files(run.created_cap, run.lang));
  } else {
    out.error = e;
  }
  return out;
}

std::string text_replaced(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// open(function name, path, mode): the io library's file handle of a permitted
// path, opened first and never through a link; nil, the io library's message,
// the error number and the system's reason when the system refuses; a path
// outside the permitted folders raises the refusal. A file opened for writing
// lies in a write folder, is not hidden, and stays within the file cap.
void open_file_body(Call& call) {
  std::string function, path, mode;
  if (!call.text(1, function) || !call.text(2, path) || !call.text(3, mode)) return;
  RunState& run = call.run();
  Opened opened = open_permitted(run, function, path, mode);
  if (!opened.refusal.empty()) return call.fail(opened.refusal);
  lua_State* L = call.L();
  if (!opened.stream) {
    // The reason in the run's words for the error, not the system's English text.
    const IoError& e = *opened.error;
    const std::string reason = io_error_text(e, run.lang);
    lua_pushnil(L);
    if (!call.push_string(bilingual(run.lang, {"{} : {}", "{}: {}"}, path, reason))) return;
    lua_pushinteger(L, e.code);
    if (!call.push_string(reason)) return;
    return call.returns(4);
  }
  void* block = nullptr;
  if (!call.new_userdata(sizeof(luaL_Stream), LUA_FILEHANDLE, block)) {
    std::fclose(opened.stream);
    return;
  }
  auto* handle = static_cast<luaL_Stream*>(block);
  handle->f = opened.stream;
  handle->closef = close_confined_stream;
  call.returns(1);
}

// io.tmpfile: the standard one makes its file in the system's temporary
// folder, outside every permitted folder. This one makes an unnamed file
// (removed at its close) in a write folder, and refuses with a clear error
// where none can hold one.
void tmpfile_body(Call& call) {
  RunState& run = call.run();
  std::FILE* stream = nullptr;
  for (auto folder = run.writable.canonical.rbegin(); folder != run.writable.canonical.rend() && !stream; ++folder)
    if (auto opened = open_anonymous_file_in(*folder, run.file_watch)) stream = *opened;
  if (!stream)
    return call.fail(bilingual(call.lang(), {"io.tmpfile : aucun dossier permis ne peut recevoir un fichier temporaire ({})",
                               "io.tmpfile: no allowed folder can hold a temporary file ({})"}, run.writable.text));
  void* block = nullptr;
  if (!call.new_userdata(sizeof(luaL_Stream), LUA_FILEHANDLE, block)) {
    std::fclose(stream);
    return;
  }
  auto* handle = static_cast<luaL_Stream*>(block);
  handle->f = stream;
  handle->closef = close_confined_stream;
  call.returns(1);
}

// count(...): the texts about to be written to the standard output or error.
void count_output_body(Call& call) {
  std::size_t bytes = 0;
  for (int i = 1; i <= call.arg_count(); ++i) {
    if (call.type(i) == LUA_TSTRING) {
      size_t n = 0;
      lua_tolstring(call.L(), i, &n);
      bytes += n;
    } else if (call.type(i) == LUA_TNUMBER) {
      std::string text;
      if (!call.text(i, text)) return;
      bytes += text.size();
    }
  }
  if (!call.run().count_stream_output(bytes)) return call.fail(output_limit_message(call.lang()));
  call.returns(0);
}

// package.searchpath, where only files that the script may open count as
// found: a file outside the permitted folders reads as missing.
void searchpath_body(Call& call) {
  std::string name, path;
  std::optional<std::string> separator, replacement;
  if (!call.text(1, name) || !call.text(2, path) || !call.optional_text(3, separator) ||
      !call.optional_text(4, replacement))
    return;
  name = text_replaced(std::move(name), separator.value_or("."), replacement.value_or("/"));
  const std::string candidates = text_replaced(path, "?", name);
  size_t from = 0;
  while (from <= candidates.size()) {
    size_t to = candidates.find(';', from);
    if (to == std::string::npos) to = candidates.size();
    const std::string candidate = candidates.substr(from, to - from);
    from = to + 1;
    if (candidate.empty()) continue;
    if (Opened opened = open_permitted(call.run(), "package.searchpath", candidate, "r"); opened.stream) {
      std::fclose(opened.stream);
      if (!call.push_string(candidate)) return;
      return call.returns(1);
    }
  }
  lua_pushnil(call.L());
  // One line per candidate tried, as the interpreter words them, in the run's language.
  const std::string open = tr(call.run().lang, "aucun fichier « ", "no file '");
  const std::string close = tr(call.run().lang, " »", "'");
  if (!call.push_string(open + text_replaced(candidates, ";", close + "\n\t" + open) + close)) return;
  call.returns(2);
}

namespace {

struct ListedFile {
  std::string path, name;
  std::int64_t modified = 0;
};


}  // namespace

void list_files_body(Call& call) {
  std::string folder;
  std::optional<std::string> extension;
  if (!call.text(1, folder) || !call.optional_text(2, extension)) return;
  if (extension) {
    const size_t skip = extension->find_first_not_of('.');
    *extension = lower_ascii(skip == std::string::npos ? std::string() : extension->substr(skip));
  }
  std::vector<ListedFile> files;
  // Folders outside the permitted ones list as empty, as unreadable ones do.
  // So do hidden folders, and hidden files are left out.
  const RunState& run = call.run();
  const auto below = locate(folder, run.readable);
  if (below && !hidden_on_the_way(*below)) {
    auto listed = list_regular_files_beneath(below->folder, below->relative);
    for (FolderFile& entry : listed ? *listed : std::vector<FolderFile>{}) {
      if (hidden_name(entry.name)) continue;
      ListedFile f;
      f.name = string_text(entry.name);
      if (extension) {
        const auto ext = file_extension(f.name);
        if (!ext || lower_ascii(*ext) != *extension) continue;
      }
      f.path = string_text((fs::path(folder) / entry.name).string());
      f.modified = std::max<std::int64_t>(entry.modified, 0);
      files.push_back(std::move(f));
    }
  }
  std::stable_sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.name < b.name;
  });
  if (!call.new_table(static_cast<int>(std::min<size_t>(files.size(), 1 << 20)), 0)) return;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!call.new_table(0, 3)) return;
    if (!call.push_string(files[i].path) || !call.set_field(-2, "path")) return;
    if (!call.push_string(files[i].name) || !call.set_field(-2, "name")) return;
    lua_pushinteger(call.L(), files[i].modified);
    if (!call.set_field(-2, "modified")) return;
    if (!call.set_index(-2, static_cast<std::int64_t>(i + 1))) return;
  }
  call.returns(1);
}

std::string allowed_folders_text(const std::vector<fs::path>& folders, Lang lang) {
  if (folders.empty()) return tr(lang, "aucun dossier permis", "no folder allowed");
  std::string text;
  for (const auto& f : folders) {
    if (!text.empty()) text += ", ";
    text += f.string();
  }
  return text;
}

std::string package_path_text(const std::vector<fs::path>& folders) {
  std::string text;
  for (const auto& f : folders) {
    if (!text.empty()) text += ';';
    text += (f / "?.lua").string() + ";" + (f / "?" / "init.lua").string();
  }
  return text;
}

std::vector<fs::path> canonical_folders(const std::vector<fs::path>& folders) {
  std::vector<fs::path> out;
  for (const auto& f : folders) {
    auto c = canonical_of(f);
    out.push_back(c ? *c : f.lexically_normal());
  }
  return out;
}

std::optional<fs::path> confined_path(std::string_view path, const FolderSet& folders) {
  const auto below = locate(path, folders);
  if (!below) return std::nullopt;
  return below->relative.empty() ? below->folder : below->folder / below->relative;
}

FolderSet folder_set(std::initializer_list<std::vector<fs::path>> lists, Lang lang, bool first_list_trusted) {
  FolderSet set;
  std::vector<fs::path> shown;
  bool trusted = first_list_trusted;
  for (const auto& list : lists) {
    for (const auto& folder : list) {
      const auto canonical = canonical_folders({folder}).front();
      if (std::find(set.canonical.begin(), set.canonical.end(), canonical) != set.canonical.end()) continue;
      set.canonical.push_back(canonical);
      set.trusted.push_back(trusted);
      set.given.push_back(lexical_absolute(folder).value_or(folder.lexically_normal()));
      shown.push_back(folder);
    }
    trusted = false;
  }
  set.text = allowed_folders_text(shown, lang);
  return set;
}

std::optional<fs::path> resolve_script_path(std::string_view path, const std::vector<fs::path>& folders) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  const fs::path p(path);
  const auto canonical = canonical_folders(folders);
  if (p.is_absolute()) {
    const auto c = canonical_of(p);
    if (c && inside_any(*c, canonical)) return p;
    return std::nullopt;
  }
  for (const auto& part : p)
    if (part == "..") return std::nullopt;
  for (size_t i = 0; i < folders.size(); ++i) {
    const fs::path joined = folders[i] / p;
    if (!is_regular(joined)) continue;
    const auto c = canonical_of(joined);
    if (c && is_within(*c, canonical[i])) return joined;
  }
  return std::nullopt;
}

fs::path folder_holding(const fs::path& file) {
  fs::path normal = lexical_absolute(file).value_or(file.lexically_normal());
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal.parent_path();
}

std::string lua_io_error(TextPair prefix, std::string_view path, const IoError& error, Lang lang) {
  return bilingual(lang, {"{} « {} » : {}", "{} \"{}\": {}"}, prefix.in(lang), path, io_error_text(error, lang));
}

Result<std::string, IoError> read_script_file(const fs::path& path, Lang lang) {
  // Links are resolved first: the bounded reader refuses a link as the last part.
  std::error_code ec;
  const fs::path target = fs::exists(path, ec) ? fs::canonical(path, ec) : path;
  return script_text(read_regular_file(ec ? path : target, kScriptFileLimit), lang);
}

}  // namespace quillora::lua
