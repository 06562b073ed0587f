/*
 * Checks when two layers count as compatible and how the first mismatch is worded in English and
 * French. The comparison tests build one reference layer, change a copy and pass both to
 * compare_layers, where an empty result means compatible. The later tests store the same layer in
 * a glyph under master ids and location keys. There check_compatibility compares against the first
 * master's layer and puts the name of the offending master or layer before the message.
 */
#include "core/interpolation/compatibility.h"

#include <functional>

#include <gtest/gtest.h>

#include "core/model/font.h"

namespace quillora {
namespace {

// French messages put this no-break space between a number and its noun and before a colon;
// English ones must not contain it.
constexpr const char* kNbsp = "\u00A0";

// Nodes are laid out 10 apart on the line y = 0. The shape is meaningless, which is fine because
// the comparison looks at kinds, counts and closure, not at positions.
Contour contour(std::initializer_list<NodeKind> kinds, bool closed = true) {
  Contour c;
  c.closed = closed;
  double x = 0;
  for (NodeKind k : kinds) c.nodes.push_back({x += 10, 0, k});
  return c;
}

// The contours have 4 and 5 nodes, so a message shows by its counts which one it is about. The two
// components and two anchors have distinct names, so a swap or a duplicate can be told from the
// original.
Layer square() {
  Layer l;
  l.width = 500;
  l.contours.push_back(contour({NodeKind::Line, NodeKind::Line, NodeKind::Line, NodeKind::Line}));
  l.contours.push_back(contour({NodeKind::Line, NodeKind::Off, NodeKind::Off, NodeKind::Curve, NodeKind::Line}));
  l.components.push_back({.base = "a"});
  l.components.push_back({.base = "acutecomb"});
  l.anchors = {{"top", 1, 2}, {"bottom", 3, 4}};
  return l;
}

// The expected texts must be empty strings, not null, for a compatible case, since the test reads
// their first character.
struct Case {
  const char* what;
  std::function<void(Layer&)> change;
  const char* english;  // empty: compatible
  const char* french;
};

TEST(CompareLayers, FirstProblemInBothLanguages) {
  // Cases that could trip two checks pin their order: a contour that is both shorter and open is
  // reported by its node count. Two anchors named "top" against "top" and "bottom" have equal
  // counts, so names must be compared with their multiplicity. Contours and nodes are numbered
  // from 1 in the messages.
  const std::vector<Case> cases = {
      {"coordinates, width, transforms and anchor order are not compared",
       [](Layer& l) {
         // These changes share one case because each has to be ignored: if any of them were
         // compared, the result would no longer be empty.
         l.width = 1;
         l.contours[0].nodes[0].x = 999;
         l.components[0].xform.dx = 40;
         std::swap(l.anchors[0], l.anchors[1]);
         l.anchors[0].x = -5;
       },
       "", ""},
      {"contour count", [](Layer& l) { l.contours.push_back(l.contours[0]); }, "2 contours against 3",
       "2\u00A0contours contre 3"},
      {"node count", [](Layer& l) { l.contours[1].nodes.push_back({}); }, "contour 2: 5 nodes against 6",
       "contour 2\u00A0: 5\u00A0nœuds contre 6"},
      {"node count before the open/closed difference",
       [](Layer& l) {
         l.contours[0].nodes.pop_back();
         l.contours[0].closed = false;
       },
       "contour 1: 4 nodes against 3", "contour 1\u00A0: 4\u00A0nœuds contre 3"},
      {"open and closed", [](Layer& l) { l.contours[0].closed = false; },
       "contour 1: open on one side, closed on the other",
       "contour 1\u00A0: ouvert d\u2019un côté, fermé de l\u2019autre"},
      {"line against curve with equal counts", [](Layer& l) { l.contours[0].nodes[2].kind = NodeKind::Curve; },
       "contour 1, node 3: different types", "contour 1, nœud 3\u00A0: types différents"},
      {"handle against on-curve", [](Layer& l) { l.contours[1].nodes[1].kind = NodeKind::Line; },
       "contour 2, node 2: different types", "contour 2, nœud 2\u00A0: types différents"},
      {"component count", [](Layer& l) { l.components.pop_back(); }, "2 components against 1",
       "2\u00A0composants contre 1"},
      {"component order", [](Layer& l) { std::swap(l.components[0], l.components[1]); },
       "different components: a and acutecomb", "composants différents\u00A0: a et acutecomb"},
      {"anchor multiplicity", [](Layer& l) { l.anchors[1].name = "top"; }, "different anchors",
       "ancres différentes"},
      {"anchor count", [](Layer& l) { l.anchors.pop_back(); }, "different anchors", "ancres différentes"},
  };
  const Layer reference = square();
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the changes from piling up.
    Layer other = reference;
    c.change(other);
    const auto en = compare_layers(reference, other, Lang::En);
    const auto fr = compare_layers(reference, other, Lang::Fr);
    if (*c.english == 0) {
      EXPECT_FALSE(en) << c.what << ": " << *en;
      EXPECT_FALSE(fr) << c.what;
      continue;
    }
    ASSERT_TRUE(en && fr) << c.what;
    // The reference is the first argument, so its count comes first: 2 contours against 3 when the
    // copy gained one.
    EXPECT_EQ(*en, c.english) << c.what;
    EXPECT_EQ(*fr, c.french) << c.what;
    EXPECT_EQ(en->find(kNbsp), std::string::npos) << c.what;
  }
}

// A count of one takes the singular noun (French also for zero).
TEST(CompareLayers, OneContourIsSingular) {
  Layer one = square();
  // What remains is one contour of four nodes and the component "a", so every count can be set to
  // 1 against 0.
  one.contours.resize(1);
  one.components.resize(1);
  Layer none = one;
  none.contours.clear();
  // The noun agrees with the first count, the one it follows. Swapping the arguments puts 0 there,
  // which takes the singular in French and the plural in English.
  EXPECT_EQ(compare_layers(one, none, Lang::En), "1 contour against 0");
  EXPECT_EQ(compare_layers(one, none, Lang::Fr), "1\u00A0contour contre 0");
  EXPECT_EQ(compare_layers(none, one, Lang::Fr), "0\u00A0contour contre 1");
  EXPECT_EQ(compare_layers(none, one, Lang::En), "0 contours against 1");
  none = one;
  none.components.clear();
  EXPECT_EQ(compare_layers(one, none, Lang::En), "1 component against 0");
  none = one;
  // Both layers now have one contour, so the comparison goes on to its nodes, where "node" must be
  // singular as well.
  none.contours[0].nodes.resize(1);
  EXPECT_EQ(compare_layers(none, one, Lang::En), "contour 1: 1 node against 4");
}

Font three_masters() {
  Font f;
  // The first master keeps its default id, which the tests address as "m01"; the other two get ids
  // and names of their own to be recognised in the messages.
  f.masters = {Master{}, Master{}, Master{}};
  f.masters[1].id = "m02";
  f.masters[1].name = "Bold";
  f.masters[2].id = "m03";
  f.masters[2].name = "Black";
  return f;
}

TEST(CheckCompatibility, NamesTheMasterOrTheIntermediateLayer) {
  const Font font = three_masters();
  Glyph g;
  // Nothing to compare without a first-master layer, whatever the others hold.
  EXPECT_FALSE(check_compatibility(font, g, Lang::Fr));
  // A layer on the second master alone is still no problem, because there is no reference to hold
  // it against.
  g.layers["m02"] = square();
  EXPECT_FALSE(check_compatibility(font, g, Lang::En));

  g.layers.clear();
  // Both m02 and m03 are missing now, but just the first in master order is named. Adding m02
  // below brings up the message for m03.
  g.layers["m01"] = square();
  EXPECT_EQ(check_compatibility(font, g, Lang::En), "Bold: missing layer");  // the second master only
  g.layers["m02"] = square();
  EXPECT_EQ(check_compatibility(font, g, Lang::Fr), "Black\u00A0: calque absent");

  g.layers["m03"] = square();
  EXPECT_FALSE(check_compatibility(font, g, Lang::Fr));
  g.layers["m03"].contours[1].nodes.pop_back();
  EXPECT_EQ(check_compatibility(font, g, Lang::En), "Black: contour 2: 5 nodes against 4");
  g.layers["m03"] = square();

  // The layer for 650 is added before the one for 300, and both are then broken in different ways,
  // so the message shows that the order comes from the keys and not from insertion.
  g.layers["{wght=650}"] = square();
  g.layers["{wght=300}"] = square();
  g.layers["{wght=650}"].anchors.clear();
  g.layers["{wght=300}"].components.clear();
  // Intermediate layers in key order, named by their key.
  EXPECT_EQ(check_compatibility(font, g, Lang::En), "{wght=300}: 2 components against 0");
  // Once the layer for 300 is repaired, the problem at 650 that it was hiding comes to light.
  g.layers["{wght=300}"] = square();
  EXPECT_EQ(check_compatibility(font, g, Lang::Fr), "{wght=650}\u00A0: ancres différentes");
}

TEST(CheckCompatibility, OneMasterWithoutIntermediateLayersIsCompatible) {
  Font font;
  Glyph g;
  g.layers["m01"] = square();
  // This layer is empty, so comparing it would report 2 contours against 0; the empty result shows
  // that it is skipped.
  g.layers["background"] = Layer{};  // not a location key: not compared
  EXPECT_FALSE(check_compatibility(font, g, Lang::Fr));
}

}  // namespace
}  // namespace quillora
