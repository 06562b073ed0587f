// `--batch`: the lines of a commands file applied to one font, with `save`
// and `export` lines writing project files, sources and fonts.
#include <algorithm>

#include <fmt/format.h>

#include "app/headless/headless.h"
#include "app/shell/saving.h"
#include "app/shell/settings.h"
#include "core/batch/batch.h"
#include "core/binary/woff.h"
#include "core/binary/woff2.h"
#include "core/fontbuild/font_build.h"
#include "core/fontbuild/otf_build.h"
#include "core/common/io_error_text.h"
#include "core/common/text.h"
#include "core/formats/load_font_file.h"
#include "core/formats/ufo/ascii_fold.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "core/project/project_file.h"
#include "core/stroke/inking.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

std::string read_fault_text(BoundedReadFault fault, Lang lang) {
  switch (fault) {
    case BoundedReadFault::Missing: return io_error_text(io_error(IoErrorKind::NotFound, ""), lang);
    case BoundedReadFault::SymbolicLink: return std::string(tr(lang, "lien symbolique refusé", "symbolic link refused"));
    case BoundedReadFault::NotRegular:
      return std::string(tr(lang, "ce n'est pas un fichier ordinaire", "not a regular file"));
    case BoundedReadFault::TooLarge:
      return fmt::format(fmt::runtime(tr(lang, "fichier trop grand (plus de {} Mio)", "file too large (over {} MiB)")),
                         kCommandsFileLimit >> 20);
    case BoundedReadFault::CannotOpen: return std::string(tr(lang, "ouverture impossible", "cannot open it"));
    case BoundedReadFault::CannotRead: break;
  }
  return std::string(tr(lang, "lecture impossible", "cannot read it"));
}

// Lines split at "\n", a "\r" before it dropped; a last line without a line
// feed counts, the empty text after a final line feed does not.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r' && end < text.size()) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// "{text}" in the language, for the messages below.
template <class... Args>
std::string said(Lang lang, TextPair text, const Args&... args) {
  return fmt::format(fmt::runtime(text.in(lang)), args...);
}

struct BatchRun {
  Font font;
  BatchState state;
  std::filesystem::path folder;
  std::filesystem::path source;  // the file the font was read from, never replaced by an export
  std::optional<std::filesystem::path> newer_source;  // that file, when a newer version wrote it
  Lang lang;  // of the batch results and the export lines
  std::ostream& out;

  // The result text of a `save` line. The name is the rest of the line (or a
  // quoted text); an absolute name replaces the folder. The extension names
  // the format, as in the window.
  Result<std::string> save(std::size_t line_number, std::string_view line) {
    auto name = batch_file_argument(line, 1, lang);
    if (!name) return fail(line_message(line_number, name.error(), lang));
    const std::filesystem::path path = folder / name->value_or("sortie.quillora");
    // The safe write: a failed save leaves the file that was there whole.
    if (auto saved = save_font_copy(font, path, newer_source, lang); !saved)
      return fail(cannot_save_message(path, saved.error(), lang));
    return said(lang, {"enregistré {}", "saved {}"}, path.string());
  }

  // The result text of an `export` line (the sources print their own line).
  Result<std::string> export_font(std::size_t line_number, std::string_view line,
                                  const std::vector<std::string>& words) {
    const std::string kind = words.size() > 1 ? words[1] : "ttf";
    const std::string family = ascii_file_stem(font.info.family);
    if (kind == "sources") {
      auto written = write_ufo_sources(font, folder / (family + "-sources"), {.document_sources = {source}, .lang = lang});
      if (!written)
        return fail(said(lang, {"échec de l’export des sources : {}", "exporting the sources failed: {}"}, written.error()));
      out << fmt::format("{:>3}  export sources → {}\n", line_number, written->string());
      return std::string();
    }
    if (kind != "ttf" && kind != "otf" && kind != "woff" && kind != "woff2" && kind != "variable") {
      return fail(line_message(line_number, "export ttf|otf|woff|woff2|variable|sources", lang));
    }
    auto given_name = batch_file_argument(line, 2, lang);
    if (!given_name) return fail(line_message(line_number, given_name.error(), lang));
    // Without axes and two masters the build would be a static font of one
    // master under a variable font's name: refused before anything is written.
    if (kind == "variable" && font.axes.empty())
      return fail(line_message(line_number,
                               tr(lang, "export variable impossible : la fonte n’a aucun axe de variation",
                                  "cannot export a variable font: the font has no variation axis"),
                               lang));
    if (kind == "variable" && font.masters.size() < 2)
      return fail(line_message(line_number,
                               tr(lang, "export variable impossible : la fonte n’a qu’un master (il en faut deux au moins)",
                                  "cannot export a variable font: the font has only one master (it needs two at least)"),
                               lang));
    const Master* current = state.master ? master_by_id(font, *state.master) : nullptr;
    const std::string master_id = current ? current->id : font.masters.front().id;
    const std::string master_stem = ascii_file_stem(current ? current->name : font.masters.front().name);
    std::string name = kind == "variable" ? family + "-Variable.ttf"
                                          : family + "-" + master_stem + "." + kind;
    if (*given_name) name = **given_name;
    const BuildContext context{.project_folder = source.parent_path(), .lang = lang};
    BuildResult built = kind == "variable" ? compile_ttf(font, context)
                        : kind == "otf"    ? compile_master_otf(font, master_id, context)
                                           : compile_master_ttf(font, master_id, context);
    const std::filesystem::path path = folder / name;
    auto build_failed = [&path, lang = lang](const std::string& reason) {
      return fail(said(lang, {"impossible de construire {} : {}", "cannot build {}: {}"}, path.string(), reason));
    };
    if (!built) return build_failed(built.error().message);
    Bytes bytes = std::move(built->bytes);
    if (kind == "woff" || kind == "woff2") {
      auto packed = kind == "woff" ? write_woff(bytes, lang) : write_woff2(bytes, lang);
      if (!packed) return build_failed(packed.error());
      bytes = std::move(*packed);
    }
    if (auto written = write_font_file(path, bytes, lang); !written) return fail(written.error());
    std::string report = said(lang, {"écrit {} ({} o)", "written {} ({} bytes)"}, path.string(), bytes.size());
    for (const std::string& note : build_notes(*built, lang)) report += "\n     ! " + note;
    const std::vector<std::string>& fallen = built->ink_fallbacks;
    if (!fallen.empty())
      report += counted_format(tr(lang,
                                  "\n     ! {} {glyphe exporté|glyphes exportés} sans fusion des chevauchements "
                                  "(l'union a échoué) : {}",
                                  "\n     ! {} {glyph|glyphs} exported without merging overlaps (the union failed): {}"),
                               lang, fallen.size(), fmt::format("{}", fmt::join(fallen, " ")));
    return report;
  }
};

}  // namespace

std::string line_message(std::size_t line_number, std::string_view message, Lang lang) {
  return said(lang, {"ligne {} : {}", "line {}: {}"}, line_number, message);
}

Result<std::optional<std::string>> batch_file_argument(std::string_view line, std::size_t skipped_words, Lang lang) {
  const std::string_view rest = batch_line_rest(line, skipped_words);
  if (rest.empty()) return std::optional<std::string>();
  if (rest.front() != '"') return std::optional<std::string>(rest);
  const std::size_t close = rest.find('"', 1);
  if (close == std::string_view::npos)
    return fail(said(lang, {"guillemet fermant manquant : {}", "closing quote missing: {}"}, rest));
  if (close + 1 != rest.size())
    return fail(said(lang, {"texte après le guillemet fermant : {}", "text after the closing quote: {}"}, rest));
  if (close == 1) return fail(std::string(tr(lang, "nom de fichier vide", "empty file name")));
  return std::optional<std::string>(rest.substr(1, close - 1));
}

Result<std::string> read_commands_file(const std::filesystem::path& path, Lang lang) {
  // The user names this file: a link to it is followed, but what it leads to
  // must still be a regular file of bounded size.
  std::error_code ec;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec) target = path;
  auto text = read_regular_file(target, kCommandsFileLimit);
  if (!text) return fail(file_message(path, read_fault_text(text.error(), lang), lang));
  if (!unicode::is_valid_utf8(*text)) {
    return fail(file_message(path, io_error_text(io_error(IoErrorKind::InvalidData, ""), lang), lang));
  }
  std::string commands = std::move(text).value();
  // Editors that write a byte-order mark put it before the first command word.
  if (commands.starts_with("\xEF\xBB\xBF")) commands.erase(0, 3);
  // A NUL would end the line early for the words but not for the transcript:
  // the file is refused before any line runs, naming the line.
  if (const std::size_t nul = commands.find('\0'); nul != std::string::npos) {
    const std::size_t number = 1 + std::size_t(std::count(commands.begin(), commands.begin() + std::ptrdiff_t(nul), '\n'));
    return fail(line_message(number,
                             tr(lang, "la ligne contient un caractère nul (octet 0) : rien n’a été exécuté",
                                "the line holds a NUL character (byte 0): nothing was run"),
                             lang));
  }
  return commands;
}

Status run_batch_command(const std::filesystem::path& font_path, const std::filesystem::path& commands_path,
                         const std::optional<std::filesystem::path>& output_folder, Lang lang, std::ostream& out) {
  auto font = load_font_file(font_path, lang);
  if (!font) return fail(font.error());
  for (const auto& [french, english] : font->opening_repairs)
    out << said(lang, {"changé à la lecture : {}\n", "changed on reading: {}\n"}, tr(lang, french, english));
  std::filesystem::path folder = output_folder ? *output_folder : font_path.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    return fail(said(lang, {"impossible de créer le dossier {} : {}", "cannot create the folder {}: {}"}, folder.string(),
                     io_error_text_from_errno(ec.value(), lang)));
  auto text = read_commands_file(commands_path, lang);
  if (!text) return fail(text.error());

  std::optional<std::filesystem::path> newer = newer_project_source(*font, font_path);
  BatchRun run{std::move(font).value(), {}, folder, font_path, std::move(newer), lang, out};
  const auto lines = split_lines(*text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t number = i + 1;
    const auto words = split_batch_words(lines[i]);
    if (words.empty()) continue;
    std::string report;
    if (words[0] == "save" || words[0] == "export") {
      auto written = words[0] == "save" ? run.save(number, lines[i]) : run.export_font(number, lines[i], words);
      if (!written) return fail(written.error());
      report = std::move(written).value();
    } else {
      auto line = execute_batch_line(run.font, run.state, lines[i], lang);
      if (!line) return fail(line_message(number, line.error(), lang));
      report = std::move(line).value();
    }
    if (!report.empty()) out << fmt::format("{:>3}  {}  →  {}\n", number, lines[i], report) << std::flush;
  }
  return {};
}

}  // namespace quillora
