// Every export road inks a stroke glyph the same way: the TrueType and CFF
// builds and the UFO sources through the export inking with its fallback and
// record, the vertical metrics through the same fallback; the export window
// and the batch command report the glyphs that fell back.
#include <gtest/gtest.h>

#include <sstream>

#include "app/services/export_run.h"
#include "app/headless/headless.h"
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

TEST(ExportInk, BuildsAndMetricsFallBackAndOnlyTheBuildsRecord) {
  const Font f = test::inked_font(preset("Pinceau"), false);
  const Glyph& a = *glyph_by_name(f, "A");
  const Layer& drawn = a.layers.at("m01");
  const Layer offset = stroke_offset_outline(drawn);
  take_ink_fallbacks();
  clear_ink_cache();
  FailingBooleans failing;
  for (const char* road : {"ttf", "otf"}) {
    const auto built = std::string(road) == "ttf" ? compile_master_ttf(f, "m01") : compile_master_otf(f, "m01");
    ASSERT_TRUE(built) << road << ": " << built.error();
    EXPECT_EQ(take_ink_fallbacks(), std::vector<std::string>{"A"}) << road;
  }
  // The CFF drawing is the offset outline the sources carry, not a stamped one.
  EXPECT_EQ(cff_glyph_path(f, a, "m01"), contours_path(offset));
  take_ink_fallbacks();
  EXPECT_EQ(ink_box(f, drawn, "m01"), path_bounds(contours_path(offset)));
  EXPECT_TRUE(take_ink_fallbacks().empty());  // a measurement is not an export
}

// The OTF build draws the model's glyphs before compiling: their records still
// follow what was recorded before the build, once each.
TEST(ExportInk, OtfBuildKeepsEarlierRecordsFirst) {
  const Font f = test::inked_font(preset("Pinceau"), false);
  take_ink_fallbacks();
  clear_ink_cache();
  FailingBooleans failing;
  record_ink_fallback("earlier");
  const auto built = compile_master_otf(f, "m01");
  ASSERT_TRUE(built) << built.error();
  EXPECT_EQ(take_ink_fallbacks(), (std::vector<std::string>{"earlier", "A"}));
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

  ExportJob job;
  job.font = font;
  job.folder = out.path();
  job.choices.master_files = true;
  job.choices.outlines = OutlineKind::Both;
  job.files = plan_export_files(*font, job.choices);
  job.progress = std::make_shared<TaskProgress>();
  ASSERT_EQ(job.files.size(), 2u);
  const std::vector<std::string> names{job.files[0].name, job.files[1].name};
  record_ink_fallback("left over");  // from before the run: not reported
  auto [sender, receiver] = make_channel<ExportMessage>();
  run_export(std::move(job), std::move(sender));
  std::string log;
  while (auto m = receiver.try_receive().value) log += m->line + "\n";
  for (const std::string& name : names)
    EXPECT_EQ(occurrences(log, "! " + name +
                                   "\u00A0: A exporté sans fusion des chevauchements (contours superposés, l’union a "
                                   "échoué)\n"),
              1u)
        << log;
  EXPECT_EQ(log.find("left over"), std::string::npos);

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
