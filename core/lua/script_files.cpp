// Script files and modules: require's search, loadfile, dofile, list_files,
// and the one check on canonical paths that every file access of a script
// goes through.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include <fcntl.h>
#include <unistd.h>
#include <system_error>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/common/io_error_text.h"
#include "core/common/text.h"
#include "core/lua/host_api.h"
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
// and the plain names from it down to the path.
struct Below {
  fs::path folder, relative;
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
      if (is_within(*lexical, form) && names_below(*lexical, form) == below) return Below{folder, below};
  }
  return std::nullopt;
}

bool hidden_name(const fs::path& name) { return !name.empty() && name.native().front() == '.'; }

// Whether a name on the way to the file, the write folder's own path
// included, is hidden: a font kept in repo/.git/ gives no script .git/config.
bool hidden_on_the_way(const Below& below) {
  for (const fs::path* part : {&below.folder, &below.relative})
    for (const auto& name : *part)
      if (hidden_name(name)) return true;
  return false;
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

// Reads and compiles a file for require, loadfile and dofile; false when the
// body has already failed or returned. The file is read beneath the allowed
// folder that holds it, so a link swapped in since the path was checked is
// refused rather than followed.
enum class Loaded { Function, ReadFailed, Refused, CompileFailed, Failed };
Loaded load_script_file(Call& call, const fs::path& file, std::string_view shown, std::string& io_message) {
  const auto below = below_folder(canonical_of(file), canonical_folders(call.run().allowed));
  if (!below) return Loaded::Refused;
  auto text = script_text(read_regular_file_beneath(below->folder, below->relative, kScriptFileLimit), call.lang());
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

// The kinds of file a font's work produces, the only ones a script writes:
// fonts, sources, projects, feature code and text, tables, pictures and
// documents. Inside a source package (a folder named .ufo or .glyphspackage)
// its own files, property lists and glyph files, too. Nothing a shell, a
// build tool or a version-control system would run or read as commands.
constexpr std::string_view kScriptFileKinds[] = {"ttf",  "otf",         "woff",   "woff2",    "ttc",
                                                 "designspace", "glyphs", "quillora", "fea", "txt",
                                                 "md",   "csv",         "json",   "svg",      "png",
                                                 "pdf"};
constexpr std::string_view kPackageFileKinds[] = {"plist", "glif"};
constexpr std::string_view kPackageKinds[] = {"ufo", "glyphspackage"};

// The extension of a name in lower case, empty when it has none.
std::string kind_of(const fs::path& name) { return lower_ascii(file_extension(name.string()).value_or("")); }

template <size_t N>
bool one_of(const std::string& kind, const std::string_view (&kinds)[N]) {
  return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

bool writable_kind(const Below& below) {
  const std::string kind = kind_of(below.relative.filename());
  if (one_of(kind, kScriptFileKinds)) return true;
  if (!one_of(kind, kPackageFileKinds)) return false;
  for (const fs::path* part : {&below.folder, &below.relative})
    for (const auto& name : *part)
      if (one_of(kind_of(name), kPackageKinds)) return true;
  return false;
}

std::string kind_refused(std::string_view function, std::string_view path, Lang lang) {
  return bilingual(lang, {"{} : « {} » : un script n'écrit que des fichiers de fonte, de sources, de projet, de texte, de "
                   "données et d'images (ttf otf woff woff2 ttc, designspace glyphs, plist et glif dans un paquet "
                   "ufo ou glyphspackage, quillora, fea txt md, csv json, svg png pdf)",
                   "{}: \"{}\": a script writes only font, source, project, text, data and image files (ttf otf "
                   "woff woff2 ttc, designspace glyphs, plist and glif inside a ufo or glyphspackage package, "
                   "quillora, fea txt md, csv json, svg png pdf)"},
                   function, path);
}

std::string executable_refused(std::string_view function, std::string_view path, Lang lang) {
  return bilingual(lang, {"{} : « {} » : un script ne réécrit pas un fichier exécutable",
                   "{}: \"{}\": a script does not rewrite an executable file"}, function, path);
}

// Whether the entry at the path (a link not followed) carries an execute bit.
bool executable_entry(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status)) return false;
  constexpr auto kExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & kExecute) != fs::perms::none;
}

// Why a path cannot be written, or where it lies.
Result<Below> writable_below(const RunState& run, std::string_view function, std::string_view path) {
  const auto below = locate(path, run.writable);
  if (!below) return fail(outside_writable(function, path, run));
  if (below->relative.empty()) return fail(outside_writable(function, path, run));  // the folder itself
  if (hidden_on_the_way(*below)) return fail(hidden_refused(function, path, run.lang));
  if (!writable_kind(*below)) return fail(kind_refused(function, path, run.lang));
  if (executable_entry(below->folder / below->relative)) return fail(executable_refused(function, path, run.lang));
  return *below;
}

}  // namespace

Result<fs::path> writable_path(const RunState& run, std::string_view function, std::string_view path) {
  auto below = writable_below(run, function, path);
  if (!below) return fail(below.error());
  return below->folder / below->relative;
}

Result<void, IoError> write_permitted(RunState& run, const fs::path& target, std::string_view bytes) {
  const auto below = below_folder(target, run.writable.canonical);
  if (!below) return fail_with(io_error_from_errno(ELOOP));
  if (bytes.size() > run.file_cap) return fail_with(io_error(IoErrorKind::Other, file_too_large(run.file_cap, run.lang)));
  if (bytes.size() > run.files_cap - std::min(run.files_cap, run.files_written))
    return fail_with(io_error(IoErrorKind::Other, files_too_large(run.files_cap, run.lang)));
  auto written = write_file_safely_beneath(below->folder, below->relative, bytes);
  if (written) run.files_written += bytes.size();
  return written;
}

namespace {

// What the io library's own streams are closed with: the stream's file.
int close_confined_stream(lua_State* L) {
  auto* p = static_cast<luaL_Stream*>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
  const int closed = std::fclose(p->f);
  return luaL_fileresult(L, closed == 0, nullptr);
}

// A file a script writes: its stream counts where each write would end and
// refuses the bytes past the file cap, which then ends the run.
struct CappedFile {
  int fd;
  bool append;
  RunState* run;
};

ssize_t capped_read(void* cookie, char* buffer, size_t size) {
  return ::read(static_cast<CappedFile*>(cookie)->fd, buffer, size);
}

// A refusal or a failure returns 0 with errno set, never a negative count:
// the C library takes the count as unsigned and would read past the caller's
// bytes.
ssize_t capped_write(void* cookie, const char* buffer, size_t size) {
  auto* file = static_cast<CappedFile*>(cookie);
  const off_t at = ::lseek(file->fd, 0, file->append ? SEEK_END : SEEK_CUR);
  if (at < 0) return 0;
  RunState& run = *file->run;
  const std::size_t cap = run.file_cap;
  const std::size_t room = static_cast<std::size_t>(at) >= cap ? 0 : cap - static_cast<std::size_t>(at);
  const std::size_t total_room = run.files_cap - std::min(run.files_cap, run.files_written);
  if (size > room || size > total_room) {
    run.overflow_file(total_room < room);
    size = std::min(room, total_room);
    if (size == 0) {
      errno = EFBIG;
      return 0;
    }
  }
  const ssize_t written = ::write(file->fd, buffer, size);
  if (written <= 0) return 0;
  run.files_written += static_cast<std::size_t>(written);
  return written;
}

int capped_seek(void* cookie, off64_t* offset, int whence) {
  const off64_t at = ::lseek64(static_cast<CappedFile*>(cookie)->fd, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int capped_close(void* cookie) {
  auto* file = static_cast<CappedFile*>(cookie);
  const int closed = ::close(file->fd);
  delete file;
  return closed;
}

// The stream of an opened file for writing, with the cap on its size.
Result<std::FILE*, IoError> capped_stream(std::FILE* opened, std::string_view mode, RunState& run) {
  const int fd = ::dup(::fileno(opened));
  std::fclose(opened);
  if (fd < 0) return fail_with(io_error_from_errno(errno));
  auto* file = new (std::nothrow) CappedFile{fd, mode.front() == 'a', &run};
  if (!file) {
    ::close(fd);
    return fail_with(io_error_from_errno(ENOMEM));
  }
  const std::string plain(mode.substr(0, mode.find('b')));
  std::FILE* stream = ::fopencookie(file, plain.c_str(), {capped_read, capped_write, capped_seek, capped_close});
  if (!stream) {
    const int e = errno;
    capped_close(file);
    return fail_with(io_error_from_errno(e));
  }
  return stream;
}

bool writes(std::string_view mode) { return mode.find_first_of("wa+") != std::string_view::npos; }

// The stream of a permitted path opened beneath its folder, or the error:
// a refusal (outside, hidden) as text, or the system's error.
struct Opened {
  std::FILE* stream = nullptr;
  std::string refusal;
  std::optional<IoError> error;
};
Opened open_permitted(RunState& run, std::string_view function, std::string_view path, std::string_view mode) {
  Opened out;
  std::optional<Below> below;
  if (writes(mode)) {
    auto w = writable_below(run, function, path);
    if (!w) {
      out.refusal = w.error();
      return out;
    }
    below = *w;
  } else {
    below = locate(path, run.readable);
    if (!below) {
      out.refusal = outside_permitted(function, path, run);
      return out;
    }
  }
  auto stream = open_stream_beneath(below->folder, below->relative, mode);
  if (stream && writes(mode)) stream = capped_stream(*stream, mode, run);
  if (!stream && met_a_link(stream.error())) out.refusal = writes(mode) ? outside_writable(function, path, run) : outside_permitted(function, path, run);
  else if (!stream) out.error = stream.error();
  else out.stream = *stream;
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
    const IoError& e = *opened.error;
    lua_pushnil(L);
    if (!call.push_string(path + ": " + e.description)) return;
    lua_pushinteger(L, e.code);
    if (!call.push_string(e.description)) return;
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
    if (auto opened = open_anonymous_file_in(*folder)) stream = *opened;
  if (stream) {
    auto capped = capped_stream(stream, "w+", run);
    stream = capped ? *capped : nullptr;
  }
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
  if (!call.push_string("no file '" + text_replaced(candidates, ";", "'\n\tno file '") + "'")) return;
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
  const RunState& run = call.run();
  if (const auto below = locate(folder, run.readable)) {
    auto listed = list_regular_files_beneath(below->folder, below->relative);
    for (FolderFile& entry : listed ? *listed : std::vector<FolderFile>{}) {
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

FolderSet folder_set(std::initializer_list<std::vector<fs::path>> lists, Lang lang) {
  FolderSet set;
  std::vector<fs::path> shown;
  for (const auto& list : lists) {
    for (const auto& folder : list) {
      const auto canonical = canonical_folders({folder}).front();
      if (std::find(set.canonical.begin(), set.canonical.end(), canonical) != set.canonical.end()) continue;
      set.canonical.push_back(canonical);
      set.given.push_back(lexical_absolute(folder).value_or(folder.lexically_normal()));
      shown.push_back(folder);
    }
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
