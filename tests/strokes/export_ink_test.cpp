// Every export road inks a stroke glyph the same way: the TrueType and CFF
// builds and the UFO sources through the export inking with its fallback,
// naming the glyphs that fell back in what they return, the vertical metrics
// through the same fallback; the export window and the batch command report
// the glyphs that fell back.
#include <gtest/gtest.h>

#include <sstream>

#include "app/services/export_run.h"
#include "app/headless/headless.h"
#include "core/binary/compiled_glyph.h"
#include "core/fontbuild/font_build.h"
#include "core/fontbuild/otf_build.h"
#include "core/fontbuild/vertical_metrics.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/project/project_file.h"
#include "core/stroke/exact.h"
#include "core/stroke/ink_layer.h"
#include "core/stroke/inking.h"
#include "inked_fonts.h"
#include "test_support.h"

namespace quillora {
namespace {

using test::FailingBooleans;
using test::preset;

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(ExportInk, BuildsAndMetricsFallBackAndTheBuildsNameTheGlyph) {
  const Font f = test::inked_font(preset("Pinceau"), false);
  const Glyph& a = *glyph_by_name(f, "A");
  const Layer& drawn = a.layers.at("m01");
  const Layer offset = stroke_offset_outline(drawn);
  clear_ink_cache();
  FailingBooleans failing;
  for (const char* road : {"ttf", "otf"}) {
    auto built = std::string(road) == "ttf" ? compile_master_ttf(f, "m01") : compile_master_otf(f, "m01");
    ASSERT_TRUE(built) << road << ": " << built.error().message;
    EXPECT_EQ(built->ink_fallbacks, std::vector<std::string>{"A"}) << road;
    if (std::string(road) == "otf") {
      const auto& order = built->names.glyph_order;
      const auto id = std::uint32_t(std::find(order.begin(), order.end(), "A") - order.begin());
      // The CFF drawing is the offset outline the sources carry, not a stamped one.
      const auto cff_box = path_bounds(compiled_glyph_path(built->bytes, id, {}));
      const auto offset_box = path_bounds(contours_path(offset));
      ASSERT_TRUE(cff_box && offset_box);
      EXPECT_NEAR(cff_box->x_min, offset_box->x_min, 1);
      EXPECT_NEAR(cff_box->y_max, offset_box->y_max, 1);
    }
  }
  const auto sources = build_ufo_sources(f, false, Lang::Fr);
  ASSERT_TRUE(sources) << sources.error();
  EXPECT_EQ(sources->ink_fallbacks, std::vector<std::string>{"A"});
  EXPECT_EQ(ink_box(f, drawn, "m01"), path_bounds(contours_path(offset)));
}

// A build that fails after the glyphs were inked still names those that fell
// back, on both roads, beside the compiler's message.
TEST(ExportInk, AFailedBuildStillNamesTheGlyphsThatFellBack) {
  Font f = test::inked_font(preset("Pinceau"), false);
  f.features = "feature liga {\n  sub A by missing;\n} liga;\n";
  clear_ink_cache();
  FailingBooleans failing;
  for (const char* road : {"ttf", "otf"}) {
    const auto built = std::string(road) == "ttf" ? compile_master_ttf(f, "m01") : compile_master_otf(f, "m01");
    ASSERT_FALSE(built) << road;
    EXPECT_FALSE(built.error().message.empty()) << road;
    EXPECT_EQ(built.error().ink_fallbacks, std::vector<std::string>{"A"}) << road;
  }
}

TEST(ExportInk, SeveralMastersWriteOneStructureInEveryLayer) {
  const Font f = test::inked_font(preset("Pinceau"), true);
  const auto sources = build_ufo_sources(f, true, Lang::Fr);
  ASSERT_TRUE(sources) << sources.error();
  std::vector<const ufo::Glif*> glyphs;
  for (const ufo::UfoFont& u : sources->fonts)
    for (const ufo::UfoLayer& l : u.layers)
      if (auto it = l.glyphs.find("A"); it != l.glyphs.end()) glyphs.push_back(&it->second);
  ASSERT_EQ(glyphs.size(), 3u);  // two masters and the intermediate layer
  auto types = [](const ufo::Glif& g) {
    std::vector<std::vector<ufo::PointType>> out;
    for (const auto& c : g.contours) {
      out.emplace_back();
      for (const auto& p : c.points) out.back().push_back(p.type);
    }
    return out;
  };
  EXPECT_GE(glyphs[0]->contours.size(), 4u);  // three apex pieces and the crossbar
  for (const ufo::Glif* g : glyphs) EXPECT_EQ(types(*g), types(*glyphs[0]));
}

TEST(ExportInk, ExportWindowAndBatchReportTheGlyphsThatFellBack) {
  auto font = std::make_shared<Font>(test::inked_font(preset("Pinceau"), false));
  TempDir out, config;
  EnvVar settings("XDG_CONFIG_HOME", config.path().c_str());
  clear_ink_cache();
  FailingBooleans failing;

  // The export window's log of the TTF and OTF files of the font's master.
  auto exported = [](const std::shared_ptr<Font>& exported_font, const std::filesystem::path& folder,
                     std::vector<std::string>& names) {
    ExportJob job;
    job.font = exported_font;
    job.folder = folder;
    job.choices.master_files = true;
    job.choices.outlines = OutlineKind::Both;
    job.files = plan_export_files(*exported_font, job.choices);
    job.progress = std::make_shared<TaskProgress>();
    for (const ExportFile& file : job.files) names.push_back(file.name);
    auto [sender, receiver] = make_channel<ExportMessage>();
    run_export(std::move(job), std::move(sender));
    std::string log;
    while (auto m = receiver.try_receive().value) log += m->line + "\n";
    return log;
  };
  const std::string fell_back =
      "\u00A0: A exporté sans fusion des chevauchements (contours superposés, l’union a échoué)\n";
  std::vector<std::string> names;
  const std::string log = exported(font, out.path(), names);
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& name : names) EXPECT_EQ(occurrences(log, "! " + name + fell_back), 1u) << log;
  // A file whose build fails names the glyphs that fell back before its failure.
  auto broken = std::make_shared<Font>(*font);
  broken->features = "feature liga {\n  sub A by missing;\n} liga;\n";
  std::vector<std::string> broken_names;
  const std::string broken_log = exported(broken, out.path() / "broken", broken_names);
  ASSERT_EQ(broken_names.size(), 2u);
  for (const std::string& name : broken_names) {
    EXPECT_EQ(occurrences(broken_log, "! " + name + fell_back), 1u) << broken_log;
    EXPECT_EQ(occurrences(broken_log, "! " + name + "\u00A0: "), 2u) << broken_log;
    EXPECT_FALSE(std::filesystem::exists(out.path() / "broken" / name)) << name;
  }

  const auto project = out.path() / "encre.quillora";
  ASSERT_TRUE(save_project(*font, project, Lang::Fr));
  const auto commands = out.path() / "commandes.txt";
  ASSERT_TRUE(write_file_safely(commands, "export ttf\nexport sources\nexport otf\n"));
  std::ostringstream printed;
  const Status ran = run_batch_command(project, commands, out.path() / "batch", Lang::Fr, printed);
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(occurrences(printed.str(),
                        " o)\n     ! 1 glyphe exporté sans fusion des chevauchements (l'union a échoué) : A\n"),
            2u)
      << printed.str();
}

}  // namespace
}  // namespace quillora
