// The seam functions of the script API: make_spiro, sew_bridge, sew_tangent and sew_edge.
#include <gtest/gtest.h>

#include "api_fixture.h"

namespace quillora::lua {
namespace {

// Glyph "S": two overlapping squares, a square apart, an open path and a
// contour of one on-curve node in m01, nothing in m02.
Font seam_font() {
  // Lua counts contours from 1, so the tests address the overlapping squares as 1 and 2, the
  // square apart as 3, the open path as 4 and the one-node contour as 5.
  Font font = api_font();
  Glyph g = new_glyph("S");
  Layer layer;
  layer.contours = {square(0, 0, 100, 100), square(50, 50, 150, 150), square(400, 0, 450, 50)};
  Contour path;
  for (Point p : {Point{0, 300}, Point{100, 340}, Point{200, 300}}) {
    Node n;
    n.x = p.x;
    n.y = p.y;
    // Starting with a Move node is what makes this contour open, with ends a bridge can join.
    n.kind = path.nodes.empty() ? NodeKind::Move : NodeKind::Line;
    path.nodes.push_back(n);
  }
  layer.contours.push_back(path);
  Contour dot;
  dot.nodes.resize(2);
  // This off-curve node gives the refusal test something sew_tangent cannot start from.
  dot.nodes[1].kind = NodeKind::Off;
  layer.contours.push_back(dot);
  g.layers["m01"] = layer;
  insert_glyph(font, std::move(g));
  // The name index has to be rebuilt after the insertion, because the next line dereferences the
  // result of glyph_index. Erasing m02 then lets the tests ask for a layer that is not there.
  reindex_glyphs(font);
  edit_glyph(font, *glyph_index(font, "S")).layers.erase("m02");
  return font;
}

TEST(ApiSeams, IdsCountUpAcrossTheGlyphsLayers) {
  const ScriptOutcome o = run_on(seam_font(),
                                 "print(make_spiro('S', 'm01', 4))\n"
                                 "print(sew_tangent('S', 'm01', 4, 3, 3, {continuity = 'tangent'}))\n"
                                 "local ids = sew_edge('S', 'm01', 1, 2)\n"
                                 "print(#ids, ids[1], ids[2])\n"
                                 "print(make_spiro('S', 'm01', 3), make_spiro('S', 'm01', 9))\n"
                                 "print(make_spiro('S', 'm02', 1), sew_tangent('S', 'm02', 1, 1, 2), sew_edge('S', 'm02', 1, 2))");
  ASSERT_TRUE(o.ok()) << o.message;
  // The spiro takes id 1 and the tangent id 2. The outlines of squares 1 and 2 cross at (100, 50)
  // and (50, 100), so sew_edge makes two seams, 3 and 4. It also unites the squares, which takes
  // the layer from five contours to four. A contour number past the end and the missing layer m02
  // answer nil without an error.
  EXPECT_EQ(o.output, "1\n2\n2\t3\t4\nnil\tnil\nnil\tnil\tnil\n");
  EXPECT_TRUE(o.changed);
  const Layer& layer = o.font->glyphs[*glyph_index(*o.font, "S")]->layers.at("m01");
  EXPECT_EQ(layer.contours.size(), 4u);
  EXPECT_EQ(layer.seams.size(), 4u);
}

TEST(ApiSeams, RadiusZeroUnitesWithoutSeams) {
  // The last argument is the radius. With 0 the squares are still united, leaving four contours,
  // but the corners get no seam. Giving the contours as 2, 1 works as well.
  const ScriptOutcome o = run_on(seam_font(), "print(#sew_edge('S', 'm01', 2, 1, 0))");
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "0\n");
  EXPECT_TRUE(o.changed);
  const Layer& layer = o.font->glyphs[*glyph_index(*o.font, "S")]->layers.at("m01");
  EXPECT_EQ(layer.contours.size(), 4u);
  EXPECT_TRUE(layer.seams.empty());
}

TEST(ApiSeams, ABridgeClosesTheOpenPath) {
  // Nodes 1 and 3 are the two ends of the same path, which a bridge may join. On the missing layer
  // the call answers nil.
  const ScriptOutcome o = run_on(seam_font(),
                                 "print(sew_bridge('S', 'm01', 4, 1, 4, 3, {continuity = 'tangent'}))\n"
                                 "print(seams('S', 'm01')[1].kind, sew_bridge('S', 'm02', 1, 1, 1, 2))");
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "1\nbridge\tnil\n");
  EXPECT_TRUE(o.changed);
  const Layer& layer = o.font->glyphs[*glyph_index(*o.font, "S")]->layers.at("m01");
  ASSERT_EQ(layer.seams.size(), 1u);
  EXPECT_EQ(layer.seams[0].kind, SeamKind::Bridge);
}

TEST(ApiSeams, CreatorRefusals) {
  // Contour 0 with target 1 is refused as its own target, so 0 stands for the first contour here.
  // A target past the end, 9, gets that same message, and so does sew_edge with one contour given
  // twice. Squares 1 and 3 lie 300 units apart, so they have no crossing to sew.
  expect_refusals(seam_font(),
                  {
                      {"sew_bridge('S', 'm01', 4, 1, 4, 1)", "Pont : les deux bouts doivent être différents.",
                       "Bridge: the two ends must differ."},
                      {"sew_bridge('S', 'm01', 1, 1, 4, 1)",
                       "Pont : choisissez deux bouts de tracés ouverts (pour deux contours fermés, ce sera Bord à bord).",
                       "Bridge: choose two ends of open paths (for two closed contours, use Edge to edge)."},
                      {"sew_edge('S', 'm01', 1, 1)", "Tangence : la cible doit être un autre contour.",
                       "Tangent: the target must be another contour."},
                      {"sew_edge('S', 'm01', 1, 4)", "Bord à bord : choisissez deux contours fermés.",
                       "Edge to edge: choose two closed contours."},
                      {"sew_edge('S', 'm01', 1, 3)", "Bord à bord : les deux contours ne se touchent pas.",
                       "Edge to edge: the two contours do not touch."},
                      {"sew_tangent('S', 'm01', 5, 2, 1)", "Tangence : choisissez un nœud sur la courbe.",
                       "Tangent: choose an on-curve node."},
                      {"sew_tangent('S', 'm01', 0, 0, 1)", "Tangence : la cible doit être un autre contour.",
                       "Tangent: the target must be another contour."},
                      {"sew_tangent('S', 'm01', 1, 1, 9)", "Tangence : la cible doit être un autre contour.",
                       "Tangent: the target must be another contour."},
                  });
}

}  // namespace
}  // namespace quillora::lua
