// The specimen page and both pages of both cards of DejaVu Sans written
// through the poster PDF writer: qpdf finds each file sound and pdfinfo reads
// its page size.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "cards/card_fixtures.h"
#include "platform/process.h"
#include "core/poster/pdf_writer.h"
#include "core/specimen/specimen_card.h"
#include "core/specimen/specimen_page.h"
#include "test_support.h"

namespace quillora {
namespace {

using namespace card_test;
namespace fs = std::filesystem;

ProcessOutcome run(const std::string& program, std::vector<std::string> args) {
  auto r = run_process({.program = program, .args = std::move(args), .time_limit = std::chrono::seconds(60)});
  return r ? *r : ProcessOutcome{};
}

CardFacts dejavu_facts() {
  CardFacts facts = alpha_facts(false);
  facts.family = "DejaVu Sans";
  facts.style = "Book";
  facts.glyph_count = 6253;
  facts.units_per_em = 2048;
  facts.cap_height = 1493;
  return facts;
}

// Each poster alone in a file: qpdf --check passes and pdfinfo gives the size.
void expect_pdf_pages(const std::vector<std::pair<Poster, std::string>>& pages, const LayoutFont& font) {
  TempDir dir;
  int n = 0;
  for (const auto& [poster, size] : pages) {
    const fs::path file = dir.path() / ("page" + std::to_string(n++) + ".pdf");
    const std::vector<std::uint8_t> pdf = posters_to_pdf({poster}, font, {});
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    const ProcessOutcome check = run("qpdf", {"--check", file.string()});
    EXPECT_TRUE(check.succeeded()) << poster.name << ": " << check.out << check.err;
    const ProcessOutcome info = run("pdfinfo", {file.string()});
    EXPECT_TRUE(info.succeeded()) << poster.name << ": " << info.err;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("Page size:\\s+" + size + " pts")))
        << poster.name << "\n" << info.out;
  }
}

TEST(SpecimenOracle, DejaVuPagesPassQpdfAndPdfinfo) {
  if (!find_program("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  if (!find_program("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  const auto loaded = dejavu_font();
  if (!loaded) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const LayoutFont font = text_layout_ops(loaded);
  const auto normal = build_specimen_card(dejavu_facts(), font, false);
  const auto large = build_specimen_card(dejavu_facts(), font, true);
  expect_pdf_pages({{build_specimen_page(dejavu_facts(), font), "595\\.276 x 841\\.89"},
                    {normal[0], "595\\.276 x 419\\.528"},
                    {normal[1], "595\\.276 x 419\\.528"},
                    {large[0], "841\\.89 x 595\\.276"},
                    {large[1], "841\\.89 x 595\\.276"}},
                   font);
}

}  // namespace
}  // namespace quillora
