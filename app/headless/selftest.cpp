// `--selftest`: the demo font through the real project file, UFO sources,
// compilation and shaping code, one "ok" line per road that works.
#include <fmt/format.h>

#include "app/headless/headless.h"
#include "common/io_error_text.h"
#include "common/text.h"
#include "formats/ufo/ufo_sources.h"
#include "glyphdata/demo.h"
#include "project/project_file.h"

namespace quillora {

namespace {

bool same_glyphs(const Font& a, const Font& b) {
  if (a.glyphs.size() != b.glyphs.size()) return false;
  for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
    if (!(a.glyphs[i].get() == b.glyphs[i].get())) return false;
  }
  return true;
}

}  // namespace

Status run_selftest(const std::filesystem::path& folder, std::ostream& out) {
  MessageLanguageScope french(false);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(io_error_text(io_error_from_errno(ec.value())));
  const Font demo = build_demo_project();

  const auto project = folder / "demo.quillora";
  if (auto saved = save_project(demo, project); !saved) return fail(saved.error());
  auto reread = open_project(project);
  if (!reread) return fail(reread.error());
  if (!same_glyphs(demo, *reread)) return fail("relecture du fichier .quillora différente");
  out << fmt::format("ok  {} ({} glyphes, {} masters)\n", project.string(), reread->glyphs.size(),
                     reread->masters.size())
      << std::flush;

  auto designspace = write_ufo_sources(demo, folder / "sources");
  if (!designspace) return fail(designspace.error());
  auto sources = read_ufo_or_designspace(*designspace);
  if (!sources) return fail(sources.error());
  if (sources->glyphs.size() != demo.glyphs.size() || sources->masters.size() != demo.masters.size()) {
    return fail("relecture designspace différente");
  }
  out << fmt::format("ok  {}\n", designspace->string()) << std::flush;

  // Compiling the variable font and the instances, then shaping "Ho" in it,
  // come with the font build and the compiled-font reader.
  return fail(step_not_available("compilation de la fonte variable"));
}

}  // namespace quillora
