#include "app/headless/lua_command.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "app/headless/headless.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/shell/saving.h"
#include "app/shell/settings.h"
#include "core/common/io_error_text.h"
#include "core/common/text.h"
#include "core/formats/load_font_file.h"
#include "core/lua/script_error.h"
#include "core/project/project_file.h"

namespace quillora {
namespace fs = std::filesystem;

std::optional<fs::path> script_folder(const fs::path& script) {
  std::error_code ec;
  const fs::path c = fs::canonical(script, ec);
  if (ec || !c.has_parent_path()) return std::nullopt;
  return c.parent_path();
}

int run_lua_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const LuaCommandOptions& options) {
  const fs::path script_path = args[2];
  const fs::path font_path = args[3];
  const std::optional<fs::path> output_path = args.size() > 4 ? std::optional<fs::path>(args[4]) : std::nullopt;
  const std::string language = settings_language_code();
  const Lang lang = language == "en" ? Lang::En : Lang::Fr;

  // Only a project file takes the result in place; for any other font the
  // output is required, asked before the script runs.
  if (!output_path && font_file_extension(font_path) != "quillora") {
    err << fmt::format(fmt::runtime(tr(lang,
                                       "quillora --lua : {} ne peut pas être enregistré sur place : donnez un "
                                       "fichier de sortie (quillora --lua <script.lua> <fonte> <sortie.quillora>)",
                                       "quillora --lua: {} cannot be saved in place: give an output file "
                                       "(quillora --lua <script.lua> <font> <output.quillora>)")),
                       font_path.string())
        << '\n';
    return 2;
  }
  auto script = lua::read_script_file(script_path, lang);
  if (!script) {
    err << file_message(script_path, io_error_text(script.error(), lang), lang) << '\n';
    return 1;
  }
  auto font = load_font_file(font_path, lang);
  if (!font) {
    err << file_message(font_path, font.error(), lang) << '\n';
    return 1;
  }
  const std::optional<fs::path> newer_source = newer_project_source(*font, font_path);

  lua::ScriptContext context;
  context.script_name = lossy_text(script_path.filename().string());
  if (auto folder = script_folder(script_path)) context.allowed_folders.push_back(*folder);
  const fs::path settings = settings_dir();
  context.allowed_folders.push_back(settings / "scripts");
  context.allowed_folders.push_back(settings / "plugins");
  // The script writes beside the font and the output only; the current
  // folder it may read.
  context.write_folders.push_back(lua::folder_holding(font_path));
  if (output_path) context.write_folders.push_back(lua::folder_holding(*output_path));
  // A project's includes lie beside it, as in the window; a font read from a
  // source or a compiled font has no project file, and its builds say so.
  if (font_file_extension(font_path) == "quillora") context.project_folder = context.write_folders.front();
  else context.read_from = font_path;
  std::error_code ec;
  const fs::path current = fs::current_path(ec);
  if (!ec) context.read_folders.push_back(current);

  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  const auto deadline = std::chrono::seconds(std::min<std::uint64_t>(options.limit.seconds, 1ull << 40)) +
                        std::chrono::nanoseconds(options.limit.nanoseconds) + options.grace;
  // The message says how long the script ran: the limit and the grace.
  const std::uint64_t waited_ns =
      std::uint64_t(options.limit.nanoseconds) +
      std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(options.grace).count());
  const lua::ScriptLimit waited{std::min<std::uint64_t>(options.limit.seconds, 1ull << 40) + waited_ns / 1'000'000'000,
                                std::uint32_t(waited_ns % 1'000'000'000)};
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (finished.wait_for(lock, deadline, [&] { return done; })) return;
    err << lua::error_introduction(lang) << lua::time_limit_message(waited, lang) << '\n' << std::flush;
    if (options.on_watchdog) options.on_watchdog();
    else std::_Exit(1);
  });
  lua::ScriptOutcome outcome = lua::run_lua_script(*font, *script, language, options.limit, std::move(context));
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  finished.notify_all();
  watchdog.join();

  out << outcome.output << std::flush;
  if (!outcome.ok()) {
    err << outcome.message << '\n';
    return 1;
  }
  if (!outcome.changed) return 0;
  const fs::path target = output_path ? *output_path : font_path;
  // A project a newer version wrote is never saved over: its unknown fields would go.
  auto saved = save_font_copy(*outcome.font, target, newer_source, lang);
  if (!saved) {
    err << cannot_save_message(target, saved.error(), lang) << '\n';
    return 1;
  }
  err << tr(lang, "enregistré : ", "saved: ") << target.string() << '\n';
  return 0;
}

}  // namespace quillora
