// `--selftest`: the demo font through the real project file, UFO sources,
// compilation and shaping code, one "ok" line per road that works.
#include <chrono>

#include <fmt/format.h>

#include "app/headless/headless.h"
#include "app/shell/lang_text.h"
#include "core/batch/batch.h"
#include "core/binary/loaded_font.h"
#include "core/binary/shaping.h"
#include "core/fontbuild/font_build.h"
#include "core/common/io_error_text.h"
#include "core/common/text.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/glyphdata/demo.h"
#include "core/project/project_file.h"

namespace quillora {

namespace {

// Compares position by position, so the same glyphs in another order count as different. The sizes
// are compared first, which keeps the index valid in both lists.
bool same_glyphs(const Font& a, const Font& b) {
  if (a.glyphs.size() != b.glyphs.size()) return false;
  for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
    if (!(a.glyphs[i].get() == b.glyphs[i].get())) return false;
  }
  return true;
}

}  // namespace

// Stops at the first failure and returns its message. Each stage flushes its line once it has
// passed, so the output shows how far the run got, and the files already written stay in the
// folder.
Status run_selftest(const std::filesystem::path& folder, Lang lang, std::ostream& out) {
  // With an error code the call does not throw, and a folder that already exists is not an error.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(io_error_text(io_error_from_errno(ec.value()), lang));
  const Font demo = build_demo_project();

  const auto project = folder / "demo.quillora";
  if (auto saved = save_project(demo, project, lang); !saved) return fail(saved.error());
  auto reread = open_project(project, lang);
  if (!reread) return fail(reread.error());
  // The strictest of the read-back checks: the glyphs themselves are compared, not just their
  // number.
  if (!same_glyphs(demo, *reread))
    return fail(std::string(
        tr(lang, "relecture du fichier .quillora différente", "the .quillora file reads back differently")));
  out << fmt::format(fmt::runtime(tr(lang, "ok  {} ({} glyphes, {} masters)\n", "ok  {} ({} glyphs, {} masters)\n")),
                     project.string(), reread->glyphs.size(), reread->masters.size())
      << std::flush;

  // Gives back the path of the designspace it wrote, which is what the next step reads.
  auto designspace = write_ufo_sources(demo, folder / "sources", {.lang = lang});
  if (!designspace) return fail(designspace.error());
  auto sources = read_ufo_or_designspace(*designspace, lang);
  if (!sources) return fail(sources.error());
  // Only the numbers of glyphs and masters are compared here, not the outlines.
  if (sources->glyphs.size() != demo.glyphs.size() || sources->masters.size() != demo.masters.size()) {
    return fail(std::string(tr(lang, "relecture designspace différente", "the designspace reads back differently")));
  }
  out << fmt::format("ok  {}\n", designspace->string()) << std::flush;

  const auto start = std::chrono::steady_clock::now();
  // Kept beyond this stage: the shaping check at the end loads these same bytes.
  auto variable = compile_ttf(demo, {.lang = lang});
  if (!variable) return fail(variable.error().message);
  if (auto w = write_font_file(folder / "QuilloraDemo-Variable.ttf", variable->bytes, lang); !w) return w;
  // The time covers the compilation and the write.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  out << fmt::format(fmt::runtime(tr(lang, "ok  QuilloraDemo-Variable.ttf  {} octets, {} ms\n",
                                     "ok  QuilloraDemo-Variable.ttf  {} bytes, {} ms\n")),
                     variable->bytes.size(), ms.count())
      << std::flush;

  // One font per named instance, fixed at that instance's location. These are compiled and written
  // but not loaded again.
  for (const Instance& instance : demo.instances) {
    auto built = compile_instance_ttf(demo, instance.location, instance.name, {.lang = lang});
    if (!built) return fail(built.error().message);
    const std::string name = fmt::format("QuilloraDemo-{}.ttf", instance.name);
    if (auto w = write_font_file(folder / name, built->bytes, lang); !w) return w;
    out << fmt::format(fmt::runtime(tr(lang, "ok  {}  {} octets\n", "ok  {}  {} bytes\n")), name, built->bytes.size())
        << std::flush;
  }

  auto loaded = load_binary_font(variable->bytes, lang);
  if (!loaded) return fail(loaded.error());
  const auto regular = shape_run(*loaded, "Ho", {}, {});
  std::vector<std::string> names;
  std::vector<std::string> advances;
  for (const ShapedGlyph& g : regular) {
    // An id beyond the name table gives an empty name, so the comparison below fails with a
    // message instead of reading out of range.
    names.push_back(g.glyph_id < loaded->glyph_names.size() ? loaded->glyph_names[g.glyph_id] : std::string());
    advances.push_back(with_decimal(g.x_advance));
  }
  // The order of the two tests matters: front() is reached only once the names are known to be
  // exactly H and o, so the run is not empty. The 690 is the advance expected of the demo's H with
  // no axis set.
  if (names != std::vector<std::string>{"H", "o"} || regular.front().x_advance != 690) {
    return fail(fmt::format(fmt::runtime(tr(lang, "shaping inattendu : {} {}", "unexpected shaping: {} {}")),
                            quoted_list(names), bracketed_list(advances)));
  }
  // The same text with the weight axis at 700. Its advance is only printed, not checked, and an
  // empty run shows as "?".
  const auto bold = shape_run(*loaded, "Ho", {}, {{"wght", 700}});
  out << fmt::format(fmt::runtime(tr(lang, "ok  shaping « Ho » : avance {} (Regular), {} (Bold) ; features {}\n",
                                     "ok  shaping “Ho”: advance {} (Regular), {} (Bold); features {}\n")),
                     format_number(regular.front().x_advance),
                     bold.empty() ? std::string("?") : format_number(bold.front().x_advance),
                     quoted_list(loaded->feature_tags))
      << std::flush;
  return {};
}

}  // namespace quillora
