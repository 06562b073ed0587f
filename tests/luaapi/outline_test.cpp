// Outline functions and shape construction through the script API.
#include <cmath>

#include "api_fixture.h"

namespace quillora::lua {
namespace {

// A closed contour of two curves whose join at the first node is smooth but
// whose curvature jumps: a half circle against a flatter half.
const char* kTwoCurves =
    "local c = {{closed = true, nodes = {"
    "{x = 0, y = 0, kind = 'curve', smooth = true}, {x = 0, y = 55, kind = 'off'}, {x = 45, y = 100, kind = 'off'},"
    "{x = 100, y = 100, kind = 'curve', smooth = true}, {x = 300, y = 100, kind = 'off'}, {x = 0, y = -100, kind = 'off'}"
    "}}}\n";

// The two calls take the two paths of set_contours. V loses m02 first, so its layer has to be
// created, while A already has m01 and gets its contours replaced. Glyph index 1 is V in the
// fixture font.
TEST(ApiOutline, SetContoursReplacesOrCreatesTheLayer) {
  Font font = api_font();
  edit_glyph(font, 1).layers.erase("m02");
  const std::string script = std::string(kTwoCurves) +
                             "set_contours('V', 'm02', c) set_contours('A', 'm01', {})\n"
                             "print(#glyph('V').layers)";
  const ScriptOutcome o = run_on(font, script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "2\n");
  EXPECT_TRUE(o.changed);
  const Layer& v = glyph_by_name(*o.font, "V")->layers.at("m02");
  EXPECT_EQ(v.contours.size(), 1u);
  // The call passes no width, so a layer it creates starts at 0.
  EXPECT_EQ(v.width, 0);
  EXPECT_TRUE(glyph_by_name(*o.font, "A")->layers.at("m01").contours.empty());
  // Emptying the contours leaves the rest of the layer alone: the anchor of A is still there.
  EXPECT_EQ(glyph_by_name(*o.font, "A")->layers.at("m01").anchors.size(), 1u);
}

TEST(ApiOutline, JumpsBalanceAndSlide) {
  const std::string script = std::string(kTwoCurves) +
                             "set_contours('V', 'm01', c)\n"
                             "local j = curvature_jumps('V', 'm01')\n"
                             "print(#j, j[1] and j[1].contour, j[1] and j[1].node, j[1] and j[1].line)\n"
                             "print(#curvature_jumps('n', 'm01'), #curvature_jumps('V', '{wght=700}'))\n"
                             "set_contours('n', 'm02', {{closed = false, nodes = {{x = 0, y = 0, kind = 'move'}, "
                             "{x = 0, y = 30, kind = 'off'}, {x = 50, y = 100, kind = 'off'}, {x = 100, y = 100, kind = 'curve'}}}})\n"
                             "print(balance_handles('n', 'm02'), balance_handles('n', 'm02'), balance_handles('V', '{wght=7}'))\n"
                             "print(slide_node('V', 'm01', 0, 0, 10), slide_node('V', 'm01', 9, 1, 10), "
                             "slide_node('V', 'm01', 1, 1, 0), slide_node('V', '{wght=7}', 1, 1, 5))";
  // The handles set in n cover 30 and 50 of the 100 units towards the corner (0, 100), so the
  // first balance_handles call answers 1. Lua evaluates arguments from left to right, so the
  // second call in the same print finds the curve balanced and answers 0.
  const std::string out = output_of(api_font(), script);
  EXPECT_EQ(out.substr(0, out.find('\n')), "2\t1\t1\tfalse");
  EXPECT_EQ(out.substr(out.find('\n') + 1), "0\t0\n1\t0\t0\ntrue\tfalse\tfalse\tfalse\n");
}

// The changed flag follows what these calls did, not the fact that they were made: with nothing to
// balance or slide, it stays down.
TEST(ApiOutline, BalancedLayerLeavesTheFontUnmarked) {
  const ScriptOutcome o = run_on(api_font(), "print(balance_handles('n', 'm01'), slide_node('n', 'm01', 1, 1, 5))");
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "0\tfalse\n");
  EXPECT_FALSE(o.changed);
}

// Some rows hold two errors to pin which one is reported. The empty contour and the infinite
// distance win over the unknown glyph 'nothing', so those arguments are checked before the glyph
// is looked up.
TEST(ApiOutline, RefusedCallsChangeNothing) {
  expect_refusals(api_font(),
                  {
                      {"set_contours('nothing', 'm01', {{nodes = {}}})", "contour n° 1 : aucun nœud",
                       "contour #1: no node"},
                      {"set_contours('A', 'Bold', {})", "master « Bold » inconnu : masters m01, m02",
                       "unknown master \"Bold\": masters m01, m02"},
                      {"slide_node('nothing', 'm01', 1, 1, math.huge)", "dist : valeur non finie (inf)",
                       "dist: non-finite value (inf)"},
                      {"slide_node('A', 'm01', -1, 1, 5)",
                       "argument n° 3 : mauvais type : entier reçu, entier attendu",
                       "argument #3: wrong type: integer given, integer expected"},
                      {"curvature_jumps('nothing', 'm01')", "glyphe « nothing » inconnu", "unknown glyph \"nothing\""},
                  });
}

// Points of the outline of a contour table, sampled along its cubics.
double worst_radius_error(const std::vector<Node>& nodes, double r) {
  // The result is relative to r. The nodes must start on the curve and repeat as on, off, off, and
  // the circle must be centred on the origin, since the radius is measured with hypot(x, y).
  double worst = 0;
  // Adding 1 on the right instead of subtracting keeps the unsigned arithmetic from wrapping on an
  // empty list. Twelve nodes give i = 0, 3, 6 and 9.
  for (std::size_t i = 0; i + 3 < nodes.size() + 1; i += 3) {
    const Node& p0 = nodes[i];
    const Node& p1 = nodes[(i + 1) % nodes.size()];
    const Node& p2 = nodes[(i + 2) % nodes.size()];
    // The last cubic closes the contour: for i = 9 of 12 nodes, p3 is node 0.
    const Node& p3 = nodes[(i + 3) % nodes.size()];
    for (int k = 0; k <= 20; ++k) {
      // Bernstein weights of the cubic: at k = 10 they are 1/8, 3/8, 3/8 and 1/8.
      const double t = k / 20.0, u = 1 - t;
      const double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
      const double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
      worst = std::max(worst, std::fabs(std::hypot(x, y) - r) / r);
    }
  }
  return worst;
}

TEST(ApiShapes, AnOvalIsOneClosedContourOfFourCurvesOnTheCircle) {
  const std::string script =
      "local s = shape_oval{rx = 100, cx = 0, cy = 0}\n"
      "set_contours('V', 'm01', s)\n"
      "local curves = 0 for _, n in ipairs(s[1].nodes) do if n.kind == 'curve' then curves = curves + 1 end end\n"
      "print(#s, s[1].closed, curves)";
  const ScriptOutcome o = run_on(api_font(), script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "1\ttrue\t4\n");
  const auto& nodes = glyph_by_name(*o.font, "V")->layers.at("m01").contours[0].nodes;
  // Start the walk at an on-curve node.
  std::vector<Node> walk;
  std::size_t first = 0;
  while (nodes[first].kind == NodeKind::Off) ++first;
  for (std::size_t i = 0; i < nodes.size(); ++i) walk.push_back(nodes[(first + i) % nodes.size()]);
  // Four cubics of three nodes each, the start node not being repeated at the end. The helper
  // steps by three, so it would measure nonsense on another layout.
  ASSERT_EQ(walk.size(), 12u);
  // A quarter circle drawn as one cubic with handles near 0.5523 r strays by about 0.00027 r, so
  // this bound accepts a good circle and still catches a poor handle length.
  EXPECT_LT(worst_radius_error(walk, 100), 0.001);
}

TEST(ApiShapes, RingsArcsBandsStrokesAndTangents) {
  const std::string script =
      "local r = shape_ring{rx = 100, cx = 0, cy = 0, flank = 20}\n"
      "print(#r, r[2].nodes[1].x ~= nil)\n"
      "print(#shape_ring_arc{rx = 100, cx = 0, cy = 0, flank = 20, a0 = 0, a1 = 90})\n"
      "local b = shape_band{ax = 0, ay = 0, bx = 0, by = 100, width = 10, wb = 30}\n"
      "local xs = {} for _, n in ipairs(b[1].nodes) do xs[#xs + 1] = n.x end table.sort(xs)\n"
      "print(#b[1].nodes, xs[1], xs[#xs])\n"
      "print(#shape_band{ax = 0, ay = 0, bx = 0, by = 100, wa = 10}[1].nodes)\n"
      "print(#shape_stroke{width = 20, path = {{x0 = 0, y0 = 0, x1 = 0, y1 = 100}, {x0 = 0, y0 = 100, x1 = 0, y1 = 200}}})\n"
      "local t = tangent_ovals{cx1 = 0, cy1 = 0, rx1 = 50, cx2 = 200, cy2 = 0, rx2 = 50, s1 = 0}\n"
      "print(t.p1.x, t.p1.y, t.p2.x, t.p2.y)\n"
      "print(tangent_ovals{cx1 = 0, cy1 = 0, rx1 = 100, cx2 = 10, cy2 = 0, rx2 = 20})";
  const ScriptOutcome o = run_on(api_font(), script);
  ASSERT_TRUE(o.ok()) << o.message;
  // In the first band wb = 30 wins over width = 10 at its end, so x runs from -15 to 15. The two
  // stroke pieces continue each other and give one contour. The ovals of radius 50 share the
  // tangent y = -50. The last pair has none, since 10 + 20 < 100 puts the second oval inside the
  // first, and the answer is nil.
  EXPECT_EQ(o.output, "2\ttrue\n1\n4\t-15\t15\n4\n1\n0\t-50\t200\t-50\nnil\n");
  EXPECT_FALSE(o.changed);
}

TEST(ApiShapes, RefusedTables) {
  // The sweep is a1 - a0: ending in 10 gives 0 and ending in 370 gives 360, so an exact full turn
  // is refused too.
  const std::string arc = "shape_ring_arc{rx = 100, cx = 0, cy = 0, flank = 20, a0 = 10, a1 = ";
  // The two skeleton rows each break one join, first with a gap of 1 unit, then with a right
  // angle. A path piece with x0 but no y0 is told that y0 is missing, while one with neither is
  // asked for rx, so it is not taken for a line.
  expect_refusals(api_font(),
                  {
                      {"shape_oval{}", "shape_oval : il manque rx", "shape_oval: rx is missing"},
                      {"shape_oval{rx = 100, cx = 0, cy = 0, z = 1}", "shape_oval : champ « z » inconnu (cx, cy, rx, ry, k)",
                       "shape_oval: unknown field \"z\" (cx, cy, rx, ry, k)"},
                      {"shape_oval{rx = 100, ry = 0, cx = 0, cy = 0}", "les rayons doivent être positifs",
                       "radii must be positive"},
                      {"shape_oval{rx = 100, cx = 0, cy = 0, k = 1.3}", "tension hors bornes (0,1 à 1,2)",
                       "tension out of range (0.1 to 1.2)"},
                      {"shape_ring{rx = 100, cx = 0, cy = 0, flank = 100}",
                       "flanc et tête doivent être positifs et plus petits que les rayons",
                       "flank and head must be positive and smaller than the radii"},
                      {arc + "10}", "arc vide ou de plus d'un tour", "empty arc, or more than one turn"},
                      {arc + "370}", "arc vide ou de plus d'un tour", "empty arc, or more than one turn"},
                      {"shape_band{ax = 0, ay = 0, bx = 0, by = 100, wb = 5}", "shape_band : donnez width, ou wa et wb",
                       "shape_band: give width, or wa and wb"},
                      {"shape_band{ax = 0, ay = 0, bx = 0, by = 0, width = 5}", "bande de longueur nulle",
                       "zero-length band"},
                      {"shape_band{ax = 0, ay = 0, bx = 0, by = 100, width = 5, cut_a = 0}",
                       "coupe presque parallèle au trait", "cut almost parallel to the stroke"},
                      {"shape_stroke{width = 10, path = {}}", "squelette vide", "empty skeleton"},
                      {"shape_stroke{width = 10, path = {{x0 = 0, y0 = 0, x1 = 0, y1 = 100}, "
                       "{x0 = 1, y0 = 100, x1 = 1, y1 = 200}}}",
                       "squelette : les morceaux 1 et 2 ne se touchent pas", "skeleton: pieces 1 and 2 do not touch"},
                      {"shape_stroke{width = 10, path = {{x0 = 0, y0 = 0, x1 = 0, y1 = 100}, "
                       "{x0 = 0, y0 = 100, x1 = 100, y1 = 100}}}",
                       "squelette : les morceaux 1 et 2 ne sont pas tangents", "skeleton: pieces 1 and 2 are not tangent"},
                      {"shape_stroke{width = 10, path = {{x0 = 0, x1 = 0, y1 = 100}}}", "shape_stroke : il manque y0",
                       "shape_stroke: y0 is missing"},
                      {"shape_stroke{width = 10, path = {{x1 = 0, y1 = 100}}}", "shape_stroke : il manque rx",
                       "shape_stroke: rx is missing"},
                      {"tangent_ovals{cx1 = 0, cy1 = 0, rx1 = 50, cx2 = 9, cy2 = 0, rx2 = 0}",
                       "tangent_ovals : rayons positifs", "tangent_ovals: radii must be positive"},
                  });
}

}  // namespace
}  // namespace quillora::lua
