// The whole font handed to the build, the project file and the batch
// language: set_features, compile, export_ttf, save and batch. The files are
// written only inside the run's permitted folders, through a temporary
// sibling, so a refused path or a failed write leaves any file there whole.
#include <filesystem>

#include "core/batch/batch.h"
#include "core/features/feature_assembly.h"
#include "core/fontbuild/font_build.h"
#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "core/lua/host_api.h"
#include "core/model/align.h"
#include "platform/files.h"
#include "core/project/project_file.h"

namespace quillora::lua {
namespace {

namespace fs = std::filesystem;

// The TrueType build of the run's font. A run that must end (Stop or the time
// limit) stops the build through its cancel flag, so nothing is written after
// the Stop.
bool build_ttf(Call& call, BuiltFont& out) {
  RunState& run = call.run();
  if (run.cancelled()) {
    fail_cancelled(call);
    return false;
  }
  std::atomic<bool> cancel{false};
  BuildContext context;
  context.project_folder = run.include_folder;
  context.includes_refused = run.include_folder_outside;
  if (run.include_folder.empty() && !run.font_read_from.empty())
    context.include_refusal =
        bilingual(call.lang(), {"la fonte a été lue depuis « {} » et n'a pas de fichier de projet : un script ne lit les "
                                "fichiers inclus qu'à côté d'un projet enregistré (.quillora)",
                                "the font was read from \"{}\" and has no project file: a script reads included files "
                                "only beside a saved project (.quillora)"},
                  string_text(run.font_read_from.filename().string()));
  context.cancel = &cancel;
  context.lang = call.lang();
  BuildResult built = fail(std::string());
  {
    CancelBridge bridge(run, cancel);
    built = compile_ttf(run.font, context);
  }
  if (run.cancelled()) {
    fail_cancelled(call);
    return false;
  }
  if (!built) return fail_text(call, built.error().message);
  out = std::move(*built);
  return true;
}

std::string_view bytes_of(const BuiltFont& built) {
  return {reinterpret_cast<const char*>(built.bytes.data()), built.bytes.size()};
}

// The folder part of the path as the script wrote it must be a folder; a bare
// file name needs no test.
Status check_save_folder(std::string_view path, Lang lang) {
  const fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) return {};
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (ec && status.type() != fs::file_type::not_found) {
    return fail(lua_io_error({"impossible d'enregistrer", "cannot save"}, path, io_error_from_errno(ec.value()), lang));
  }
  if (status.type() != fs::file_type::directory) {
    return fail(lua_io_error({"impossible d'enregistrer", "cannot save"}, path,
                             io_error(IoErrorKind::NotFound, "not a folder"), lang));
  }
  return {};
}

}  // namespace

void set_features_body(Call& call) {
  std::string code;
  if (!call.text(1, code)) return;
  if (auto error = check_feature_code(code, call.lang())) {
    return call.fail(bilingual(call.lang(), {"features : {}", "features: {}"}, *error));
  }
  RunState& run = call.run();
  run.font.features = std::move(code);
  assemble_feature_code(run.font);
  mark_changed(run);
  call.returns(0);
}

void compile_body(Call& call) {
  BuiltFont built;
  if (!build_ttf(call, built) || !call.push_string(bytes_of(built))) return;
  call.returns(1);
}

void export_ttf_body(Call& call) {
  std::string path;
  if (!call.text(1, path)) return;
  auto target = writable_path(call.run(), "export_ttf", path);
  if (!target) return call.fail(target.error());
  BuiltFont built;
  if (!build_ttf(call, built)) return;
  const std::string_view bytes = bytes_of(built);
  if (auto written = write_permitted(call.run(), *target, bytes); !written) {
    if (met_a_link(written.error())) return call.fail(outside_writable("export_ttf", path, call.run()));
    return call.fail(lua_io_error({"impossible d'écrire", "cannot write"}, path, written.error(), call.lang()));
  }
  lua_pushinteger(call.L(), static_cast<lua_Integer>(bytes.size()));
  call.returns(1);
}

void save_body(Call& call) {
  std::string path;
  if (!call.text(1, path)) return;
  RunState& run = call.run();
  auto target = writable_path(run, "save", path);
  if (!target) return call.fail(target.error());
  if (!take(call, check_save_folder(path, call.lang()))) return;
  // The file holds the aligned components at their places; the run's font
  // keeps them where they are.
  const std::optional<Font> aligned = font_with_aligned_components(run.font);
  bool met_link = false;
  const auto write = [&](std::string_view bytes) -> Result<void, IoError> {
    auto written = write_permitted(run, *target, bytes);
    met_link = !written && met_a_link(written.error());
    return written;
  };
  if (auto saved = save_project(aligned ? *aligned : run.font, *target, call.lang(), write); !saved) {
    if (met_link) return call.fail(outside_writable("save", path, run));
    return call.fail(bilingual(call.lang(), {"impossible d'enregistrer « {} » : {}", "cannot save \"{}\": {}"}, path, saved.error()));
  }
  call.returns(0);
}

void batch_body(Call& call) {
  std::string line;
  if (!call.text(1, line)) return;
  RunState& run = call.run();
  std::atomic<bool> cancel{false};
  Result<std::string> report = std::string();
  {
    CancelBridge bridge(run, cancel);
    report = execute_batch_line(run.font, run.batch, line, run.lang, &cancel);
  }
  // A line stopped part way has been put back by its snapshot; the run ends.
  if (!report) return run.cancelled() ? fail_cancelled(call) : call.fail(report.error());
  mark_changed(run);
  if (!call.push_string(*report)) return;
  call.returns(1);
}

}  // namespace quillora::lua
