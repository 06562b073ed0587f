// The ghost cache asks its proposer once per glyph and flag within one edit
// generation and master, and names the sources of its ghosts.
#include <gtest/gtest.h>

#include "app/ui/ghost_fill.h"
#include "model/font.h"
#include "model/glyph_set.h"

using namespace quillora;

namespace {

struct CountingProposer {
  int proposals = 0, stems = 0;
  GhostCache cache() {
    GhostCache c;
    c.proposer = [this](const Font&, std::string_view, std::string_view name, const ReferenceProfile*, StemArgument,
                        bool) -> std::optional<GlyphProposal> {
      ++proposals;
      if (name == "undrawable") return std::nullopt;
      GlyphProposal p;
      p.layer.width = 500;
      p.source = {GhostSource::Kind::Mirror, "d"};
      return p;
    };
    c.measure_stem = [this](const Font&, std::string_view) -> std::optional<double> {
      ++stems;
      return 80.0;
    };
    return c;
  }
};

Font two_glyphs() {
  Font f;
  f.glyphs.push_back(new_glyph("b"));
  f.glyphs.push_back(new_glyph("undrawable"));
  create_master(f, "Bold", f.masters[0].id);
  reindex_glyphs(f);
  return f;
}

}  // namespace

TEST(GhostCache, ProposesOncePerGlyphAndFlagPerGenerationAndMaster) {
  CountingProposer counter;
  GhostCache cache = counter.cache();
  const Font f = two_glyphs();
  const std::string m0 = f.masters[0].id, m1 = f.masters[1].id;
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_NE(glyph_ghost(cache, f, 5, m0, 0, nullptr, false), nullptr);
    EXPECT_EQ(glyph_ghost(cache, f, 5, m0, 1, nullptr, false), nullptr);  // "no ghost" is cached too
    glyph_ghost(cache, f, 5, m0, 0, nullptr, true);
    EXPECT_EQ(glyph_ghost(cache, f, 5, m0, 99, nullptr, false), nullptr);  // outside the list
  }
  EXPECT_EQ(counter.proposals, 3);
  EXPECT_EQ(counter.stems, 1);
  EXPECT_EQ(cache.entries.size(), 4u);

  // Another master or another generation starts afresh.
  glyph_ghost(cache, f, 5, m1, 0, nullptr, false);
  EXPECT_EQ(cache.entries.size(), 1u);
  glyph_ghost(cache, f, 6, m1, 0, nullptr, false);
  EXPECT_EQ(counter.proposals, 5);
  EXPECT_EQ(counter.stems, 3);
  reset_ghost_cache(cache);
  EXPECT_TRUE(cache.entries.empty());
  EXPECT_EQ(cache.generation, 0u);
}

TEST(GhostCache, DescribesEachSource) {
  struct Case {
    GhostSource source;
    const char* fr;
    const char* en;
  };
  const Case cases[] = {
      {{GhostSource::Kind::Composed}, "composé depuis la fonte", "composed from the font"},
      {{GhostSource::Kind::Mirror, "d"}, "miroir de d", "mirror of d"},
      {{GhostSource::Kind::Rotated, "n"}, "n retourné", "n rotated"},
      {{GhostSource::Kind::Reference, "", 700}, "référence, graisse 700", "reference, weight 700"},
      {{GhostSource::Kind::SpecimenScan}, "scan du spécimen", "specimen scan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe_ghost_source(Lang::Fr, c.source), c.fr);
    EXPECT_EQ(describe_ghost_source(Lang::En, c.source), c.en);
  }
}
