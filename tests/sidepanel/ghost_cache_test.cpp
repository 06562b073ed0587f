// The ghost cache asks its proposer once per glyph and flag within one edit
// generation and master, and names the sources of its ghosts.
#include <gtest/gtest.h>

#include <cmath>

#include "app/ui/ghost_fill.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

using namespace quillora;

namespace {

// Stands in for the proposer and the stem measure and counts their calls. The cache's callbacks
// hold a pointer to this object, so it must outlive the cache and must not be moved meanwhile.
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

// Glyph 0 gets a ghost and glyph 1 none, and a second master gives the test something to switch
// to.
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
  // Three passes ask three questions in total: glyph 0 with the flag off, glyph 1 with it off,
  // glyph 0 with it on. Index 99 never reaches the proposer, yet its empty answer is kept, which
  // makes four entries.
  EXPECT_EQ(counter.proposals, 3);
  EXPECT_EQ(counter.stems, 1);
  EXPECT_EQ(cache.entries.size(), 4u);

  // Another master or another generation starts afresh.
  glyph_ghost(cache, f, 5, m1, 0, nullptr, false);
  // The old entries are dropped, not kept beside the new ones. Each fresh start also measures the
  // stem again: 3 + 1 + 1 proposals and 1 + 1 + 1 stems by the end.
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
  // The second field is the glyph a ghost derives from, the third a weight, which shows in the
  // text for a reference.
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

// A ghost slow to fill (here a self-crossing star of 601 points) is drawn as
// its outline alone, so that no frame waits for its tessellation; a plain one
// keeps its faint fill.
TEST(GhostCache, AGhostSlowToFillIsDrawnAsItsOutlineAlone) {
  for (const bool star : {false, true}) {
    SCOPED_TRACE(star ? "star" : "square");
    GhostCache c;
    c.proposer = [star](const Font&, std::string_view, std::string_view, const ReferenceProfile*, StemArgument,
                        bool) -> std::optional<GlyphProposal> {
      GlyphProposal p;
      p.layer.width = 1000;
      Contour contour;
      contour.closed = true;
      if (star) {
        constexpr int n = 601;
        for (int i = 0; i < n; ++i) {
          // Each step goes 300/601 of a turn, just under half, so the sides run almost through the
          // centre and cross one another. As 300 and 601 share no factor, the path visits each of
          // the 601 points once before it closes.
          const double a = 2 * M_PI * double(i) * 300 / n;
          contour.nodes.push_back(Node{500 + 400 * std::cos(a), 400 + 400 * std::sin(a), NodeKind::Line});
        }
      } else {
        for (auto [x, y] : {std::pair{100.0, 0.0}, {600.0, 0.0}, {600.0, 700.0}, {100.0, 700.0}})
          contour.nodes.push_back(Node{x, y, NodeKind::Line});
      }
      p.layer.contours.push_back(std::move(contour));
      return p;
    };
    c.measure_stem = [](const Font&, std::string_view) -> std::optional<double> { return 80.0; };
    Font f = two_glyphs();
    const auto ghost = glyph_ghost(c, f, 1, f.masters[0].id, 0, nullptr, false);
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(ghost->outline.empty());
    // The outline is present in both cases; only the star goes without fill triangles.
    EXPECT_EQ(ghost->fill.indices.empty(), star);
  }
}
