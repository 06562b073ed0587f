/*
 * Checks SVG import from markup to finished glyph contours. The small parsers (frame, entities,
 * lengths, path data, transforms, style) are called directly, while whole drawings go through
 * parse_ok, which turns a reading error into a test failure. The svg_to_layer tests use either
 * parsed drawings or documents put together by hand, so that scaling and placement can be checked
 * apart from parsing. Messages are compared word for word in French and English, so rewording one
 * means changing it here as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "core/formats/svg/svg_document.h"
#include "core/formats/svg/svg_style.h"
#include "core/model/outline.h"

using namespace quillora;

namespace {

// The failure is recorded without ending the test, since gtest's fatal assertions need a function
// returning void; the caller then goes on with an empty document.
SvgDocument parse_ok(const std::string& text) {
  auto r = parse_svg(text);
  if (auto* e = std::get_if<SvgError>(&r)) {
    ADD_FAILURE() << svg_error_text(*e, Lang::Fr);
    return {};
  }
  // The variant is moved so that the document is taken out of it rather than copied.
  return std::get<SvgDocument>(std::move(r));
}

// Texts keep the order in which the issues were recorded, which the callers compare too. The flag
// is negated for lang_of, so french = true gives the French wording.
std::vector<std::string> issue_texts(const SvgDocument& d, bool french) {
  std::vector<std::string> out;
  for (const auto& i : d.issues) out.push_back(svg_issue_text(i, lang_of(!(french))));
  return out;
}

// The root carries neither size nor viewBox, so lengths in the body come through at scale 1; the
// expected coordinates below count on that.
std::string svg(const std::string& body) { return "<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"; }

Point map(const Affine& t, double x, double y) { return apply(t, {x, y}); }

}  // namespace

TEST(SvgMarkup, FrameErrorsAndElementChoice) {
  struct Case { const char* text; const char* fr; };
  // Text without a tag, a document with nothing in it (blanks and comments count as nothing) and a
  // tree lacking an svg element are three different errors.
  const Case errors[] = {{"hello", "ce n'est pas un document SVG (aucune balise)"},
                         {"", "document SVG vide"},
                         {"   \n", "document SVG vide"},
                         {"<!-- only -->", "document SVG vide"},
                         {"<g/>", "pas d'élément <svg>"}};
  for (const auto& c : errors) {
    auto r = open_svg_frame(c.text);
    ASSERT_TRUE(std::holds_alternative<SvgError>(r)) << c.text;
    EXPECT_EQ(svg_error_text(std::get<SvgError>(r), Lang::Fr), c.fr);
  }
  EXPECT_EQ(svg_error_text(SvgErrorEmpty{}, Lang::En), "empty SVG document");
  // French puts a no-break space before the colon, hence the escape in the expected text.
  EXPECT_EQ(svg_error_text(SvgErrorIo{"a.svg", "disk"}, Lang::Fr), "a.svg\u00A0: disk");

  // The DOCTYPE holds a '>' inside its brackets, so skipping to the first '>' would leave part of
  // it behind as text. The svg element may sit below other elements, and its namespace prefix is
  // dropped from the names.
  auto nested = open_svg_frame(
      "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x 'y'>]><html><body><svg:svg><svg:rect/></svg:svg></body></html>");
  ASSERT_TRUE(std::holds_alternative<SvgFrame>(nested));
  const SvgFrame& f = std::get<SvgFrame>(nested);
  EXPECT_EQ(f.svg->name, "svg");
  ASSERT_EQ(f.svg->children.size(), 1u);
  EXPECT_EQ(f.svg->children[0].name, "rect");

  // Each quote character may appear inside the other kind, an unquoted value keeps its slash, and
  // an attribute without a value reads as an empty string rather than as absent.
  auto attrs = open_svg_frame("<svg a=\"it's\" b='say \"hi\"' c=plain/value d>x</svg>");
  const SvgElement& s = *std::get<SvgFrame>(attrs).svg;
  EXPECT_EQ(*s.attribute("a"), "it's");
  EXPECT_EQ(*s.attribute("b"), "say \"hi\"");
  EXPECT_EQ(*s.attribute("c"), "plain/value");
  EXPECT_EQ(*s.attribute("d"), "");
}

TEST(SvgMarkup, EntitiesNumbersAndLengths) {
  // Decoding is done once: "&amp;amp;" gives "&amp;" and is not decoded again. An unknown name or
  // a reference without its semicolon stays as written.
  EXPECT_EQ(decode_xml_entities("&lt;&#65;&#x42;&amp;amp;&nbsp;&stop"), "<AB&amp;&nbsp;&stop");
  // Only a lower-case x introduces a hexadecimal reference, and D800 is a surrogate, not a
  // character, so both stay untouched.
  EXPECT_EQ(decode_xml_entities("&#X41;&#xD800;"), "&#X41;&#xD800;");
  // A sign or a second point starts a new number without any separator: "1.5.5" reads as 1.5 and
  // 0.5. An exponent letter without digits ends the number, leaving 3.
  EXPECT_EQ(parse_number_list("10-5 1.5.5 3E"), (std::vector<double>{10, -5, 1.5, 0.5, 3}));
  EXPECT_EQ(parse_number_list("1e2,2."), (std::vector<double>{100, 2}));
  struct L { const char* text; std::optional<double> value; };
  // Absolute units convert at 96 pixels an inch, so 72pt is 72 × 96 / 72 = 96. Relative units have
  // no value by themselves, and the lone "e" after 1 makes the length invalid, unlike in a number
  // list.
  for (auto [text, value] : std::initializer_list<L>{{"1in", 96}, {"72pt", 96}, {"2e3px", 2000}, {"1e", std::nullopt},
                                                     {"100%", std::nullopt}, {"2em", std::nullopt}, {" 5 ", 5}})
    EXPECT_EQ(parse_svg_length(text), value) << text;
}

TEST(SvgMarkup, ViewBoxAndBaseMatrix) {
  auto a = std::get<SvgFrame>(open_svg_frame("<svg viewBox='0 0 100 50' width='200' height='200'/>"));
  // The smaller of 200/100 and 200/50 is the scale, 2. The drawing is then 100 high in a frame of
  // 200, so centring adds 50 above it; with y flipped that is -50, and (100, 50) lands on y = -2 ×
  // 50 - 50 = -150.
  EXPECT_EQ(a.base, (Affine{2, 0, 0, -2, 0, -50}));
  EXPECT_EQ(map(a.base, 100, 50), (Point{200, -150}));
  // Without a size the scale stays 1: the viewBox corner goes to the origin and y changes sign.
  auto b = std::get<SvgFrame>(open_svg_frame("<svg viewBox='10 20 100 100'/>"));
  EXPECT_EQ(map(b.base, 10, 20), (Point{0, 0}));
  EXPECT_EQ(map(b.base, 10, 30), (Point{0, -10}));
  // One relative dimension is enough to leave the whole size unset, even though the height is a
  // plain number.
  auto c = std::get<SvgFrame>(open_svg_frame("<svg width='100%' height='10'/>"));
  EXPECT_FALSE(c.size);
  auto d = std::get<SvgFrame>(open_svg_frame("<svg width='1in' height='72pt'/>"));
  EXPECT_EQ(d.size, (std::pair<double, double>{96, 96}));
}

TEST(SvgPathData, GrammarAndErrors) {
  // std::get throws when the parser returned the other alternative, so a wrong success or a wrong
  // error also fails the test.
  auto path = [](const char* d) { return std::get<Path>(parse_path_data(d)); };
  auto error = [](const char* d) { return std::get<std::string>(parse_path_data(d)); };
  // Pairs after the first one of an M are lines: one move, two lines and a close.
  EXPECT_EQ(path("M0 0 10 0 10 10z").elements.size(), 4u);
  EXPECT_EQ(path("m1 1 2 2").elements[1].p1, (Point{3, 3}));
  EXPECT_EQ(path("M1 1 m2 2").elements[1].p1, (Point{3, 3}));
  // Numbers cannot follow Z without a command; reading stops there and keeps the three elements
  // already read.
  EXPECT_EQ(path("M0 0 L10 0 Z 5 5").elements.size(), 3u);
  EXPECT_EQ(error("10 10"), "le chemin ne commence pas par une commande");
  EXPECT_EQ(error("L10 10"), "le chemin ne commence pas par M");
  EXPECT_EQ(error("M0 0 L10"), "nombre attendu");
  // Arc flags are a single 0 or 1, so the 2 is refused.
  EXPECT_EQ(error("M0 0 A5 5 0 2 0 10 0"), "drapeau attendu");
  EXPECT_EQ(error("M0 0 B1"), "commande inconnue B");
  // A stray character that is not a letter ends the data quietly, whereas an unknown letter, as
  // above, is an error.
  EXPECT_EQ(path("M0 0 L10 10 # 5").elements.size(), 2u);
  // Z puts the current point back at the subpath's start, so the relative line ends at (5, 0) and
  // not at (15, 10).
  EXPECT_EQ(path("M0 0 L10 10 Z l5 0").elements.back().p1, (Point{5, 0}));
  // S mirrors the previous second control point (2, 1) about (3, 0), giving (4, -1).
  EXPECT_EQ(path("M0 0 C1 1 2 1 3 0 S5 -1 6 0").elements[2].p1, (Point{4, -1}));
  // After a line there is nothing to mirror, so the first control point is the current point.
  EXPECT_EQ(path("M0 0 L1 1 S2 2 3 3").elements[2].p1, (Point{1, 1}));
  // T mirrors the control point (5, 5) about (10, 0), giving (15, -5).
  EXPECT_EQ(path("M0 0 Q5 5 10 0 T20 0").elements[2].p1, (Point{15, -5}));
  EXPECT_EQ(path("M10-5L.5.5").elements[1].p1, (Point{0.5, 0.5}));
  EXPECT_EQ(path("M0 0 A0 5 0 0 1 10 0").elements[1].verb, PathVerb::Line);
  // Flags need no separator: "1120 20" is flag 1, flag 1, then the end point 20 20.
  auto flags = path("M0 0 a10 10 0 1120 20");
  EXPECT_EQ(flags.elements.back().end(), (Point{20, 20}));
  // A half circle ends exactly at its end point and stays on the circle.
  auto half = path("M0 0 A5 5 0 0 1 10 0");
  EXPECT_EQ(half.elements.back().end(), (Point{10, 0}));
  for (const auto& e : half.elements) {
    if (e.verb != PathVerb::Cubic) continue;
    const Point a = e.p3;
    // The centre is (5, 0); only the ends of the cubic pieces are checked, not the points between
    // them.
    EXPECT_NEAR(std::hypot(a.x - 5, a.y), 5, 1e-9);
  }
}

TEST(SvgStyle, CascadeAndTransforms) {
  SvgWalkContext ctx;
  auto frame = std::get<SvgFrame>(open_svg_frame(
      "<svg><style>.a, g .b, path:hover, #x { fill: none } .a { fill: red }</style></svg>"));
  collect_svg_defs(*frame.svg, ctx);
  // Only the plain class and id selectors of the list are kept; the descendant and the :hover
  // selectors are dropped. The second .a rule joins the entry already there, so two keys remain.
  EXPECT_EQ(ctx.style_rules.size(), 2u);
  EXPECT_TRUE(ctx.style_rules.count(".a") && ctx.style_rules.count("#x"));
  SvgStyle s;
  for (const char* v : {"NONE", "none !important", "transparent"}) {
    // Starting afresh keeps a fill turned off by one value from hiding a failure of the next.
    s = {};
    apply_style_declaration(s, "fill", v);
    EXPECT_FALSE(s.fill) << v;
  }
  // Here s still has the fill turned off by the last value of the loop; a reference to a paint
  // server turns it on again.
  apply_style_declaration(s, "fill", "url(#g)");
  EXPECT_TRUE(s.fill);
  for (auto [v, hidden] : {std::pair{"0", true}, {"-1", true}, {"0%", false}}) {
    SvgStyle o;
    apply_style_declaration(o, "opacity", v);
    EXPECT_EQ(o.hidden, hidden) << v;
  }
  auto t = [](const char* text, double x, double y) { return apply(parse_svg_transform(text), {x, y}); };
  // The rightmost transform applies first: (1, 0) turns to (0, 1), then moves to (10, 1).
  EXPECT_EQ(t("translate(10) rotate(90)", 1, 0).x, 10);
  EXPECT_NEAR(t("translate(10) rotate(90)", 1, 0).y, 1, 1e-12);
  // Seen from the centre (10, 10) the point is (0, -10); a quarter turn makes it (10, 0), which is
  // (20, 10).
  EXPECT_NEAR(t("rotate(90 10 10)", 10, 0).x, 20, 1e-12);
  EXPECT_NEAR(t("rotate(90 10 10)", 10, 0).y, 10, 1e-12);
  // A transform without its closing parenthesis or with too few numbers has no effect, but those
  // read before it still apply.
  EXPECT_EQ(t("scale(2", 1, 1), (Point{1, 1}));
  EXPECT_EQ(t("translate(5) scale(2", 1, 1), (Point{6, 1}));
  EXPECT_NEAR(t("skewX(45)", 0, 1).x, 1, 1e-12);
  EXPECT_EQ(t("matrix(1 2 3 4 5)", 1, 1), (Point{1, 1}));
}

TEST(SvgWalk, ShapesIssuesAndLimits) {
  auto one = parse_ok(svg("<path d='M0 0 L10 0 L10 10'/>"));
  ASSERT_EQ(one.contours.size(), 1u);
  // Filling closes a subpath, so a filled path comes back closed without a Z; the one below, which
  // is only stroked, stays open.
  EXPECT_TRUE(one.contours[0].closed);
  EXPECT_EQ(one.contours[0].nodes.size(), 3u);
  EXPECT_FALSE(parse_ok(svg("<path fill='none' stroke='black' d='M0 0 L10 0 L10 10'/>")).contours[0].closed);
  EXPECT_EQ(issue_texts(parse_ok(svg("<path fill='none' d='M0 0 L10 0'/>")), true), std::vector<std::string>{"<path> invisible"});
  // The first path closes on two nodes and encloses nothing. The second fails in the path parser,
  // whose reason is added to the French text only.
  auto degenerate = parse_ok(svg("<path d='M0 0 L10 0 Z'/><path d='L10 10'/>"));
  EXPECT_TRUE(degenerate.contours.empty());
  EXPECT_EQ(issue_texts(degenerate, true),
            (std::vector<std::string>{"contour dégénéré", "path illisible (le chemin ne commence pas par M)"}));
  EXPECT_EQ(issue_texts(degenerate, false), (std::vector<std::string>{"degenerate contour", "unreadable path"}));

  auto rounded = parse_ok(svg("<rect width='10' height='4' rx='3'/>"));
  ASSERT_EQ(rounded.contours.size(), 1u);
  EXPECT_DOUBLE_EQ(rounded.bounds.x_max - rounded.bounds.x_min, 10);
  // A missing, zero or negative dimension draws nothing.
  EXPECT_TRUE(parse_ok(svg("<rect width='10'/><circle r='0'/><ellipse rx='-1' ry='2'/>")).contours.empty());
  // The odd coordinate at the end has no partner and is dropped, leaving three points.
  auto poly = parse_ok(svg("<polygon points='0,0 10,0 10,10 5'/>"));
  EXPECT_EQ(poly.contours[0].nodes.size(), 3u);

  auto uses = parse_ok(svg("<defs><mask id='m'/><path id='p' transform='scale(2)' d='M0 0 L1 0 L1 1'/></defs>"
                           "<use href='#missing'/><use/><use x='10' href='#p'/><text>t</text>"
                           "<linearGradient id='g1'/><g clip-path='url(#c)'><circle r='1'/></g>"));
  // Masks and gradients with an id are reported while definitions are collected, before the walk,
  // so they come first; the gradient is met again in the walk, without its id. The use lacking a
  // reference leaves an empty name.
  EXPECT_EQ(issue_texts(uses, true),
            (std::vector<std::string>{"masque #m", "dégradé #g1", "use #missing", "use ", "texte", "dégradé",
                                      "écrêtage sur <g>"}));
  // The path in defs is drawn only through its use, and the circle is kept although its clipping
  // is reported.
  ASSERT_EQ(uses.contours.size(), 2u);
  EXPECT_EQ(uses.contours[0].nodes[1].x, 12);  // scaled by 2, then moved by 10

  // A use of its own ancestor stops after eight nested expansions.
  auto cycle = parse_ok(svg("<g id='a'><rect width='1' height='1'/><use href='#a'/></g>"));
  // One rectangle is drawn directly and eight more through the nested uses.
  EXPECT_EQ(cycle.contours.size(), 9u);

  std::string deep;
  for (int i = 0; i < 63; ++i) deep += "<g>";
  // The groups are never closed, which the reader accepts; blanks stand where the end tags would
  // be. Below svg, 63 groups still draw their content, and one more puts the rectangle past the
  // depth limit.
  EXPECT_EQ(parse_ok(svg(deep + "<rect width='1' height='1'/>" + std::string(63 * 4, ' '))).contours.size(), 1u);
  EXPECT_TRUE(parse_ok(svg("<g>" + deep + "<rect width='1' height='1'/>")).contours.empty());
}

TEST(SvgWalk, HostileDocumentsAreBounded) {
  // 100 000 nested groups: neither the reader nor the tree's destruction recurses.
  std::string deep = "<svg>";
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  auto d = parse_ok(deep);
  // Passing the limit gives an issue and not an error, otherwise parse_ok would already have
  // failed.
  ASSERT_FALSE(d.issues.empty());
  EXPECT_EQ(svg_issue_kind_text(d.issues[0], Lang::En), "limit reached");
  // Ten-fold fan-out through eight levels of use would draw 10^8 shapes.
  std::string fan = "<defs><rect id='l0' width='1' height='1'/>";
  for (int level = 1; level <= 8; ++level) {
    fan += "<g id='l" + std::to_string(level) + "'>";
    for (int k = 0; k < 10; ++k) fan += "<use href='#l" + std::to_string(level - 1) + "'/>";
    fan += "</g>";
  }
  fan += "</defs><use href='#l8'/>";
  auto f = parse_ok(svg(fan));
  // Each rectangle is reached through a use of its own, so the cap on expansions also caps the
  // contours.
  EXPECT_LE(f.contours.size(), kMaxSvgUseExpansions);
  EXPECT_EQ(svg_issue_text(f.issues.back(), Lang::En), "too many use references: the drawing is incomplete");
}

TEST(SvgDocument, LooksLikeSvg) {
  // An XML declaration at the start is enough; otherwise an svg tag may follow other text, but
  // only in lower case.
  EXPECT_TRUE(looks_like_svg("  \n<?xml version='1.0'?>"));
  EXPECT_TRUE(looks_like_svg("text <svg> more"));
  EXPECT_FALSE(looks_like_svg("<SVG>"));
  EXPECT_FALSE(looks_like_svg("<g/>"));
}

namespace {

Contour open_line(Point a, Point b) {
  Contour c;
  c.nodes = {{a.x, a.y, NodeKind::Move}, {b.x, b.y, NodeKind::Line}};
  return c;
}

// The bounds are taken as given and not computed from the contours, so a caller must pass ones
// that match: svg_to_layer scales and moves by them.
SvgDocument document_of(std::vector<Contour> contours, Rect bounds) {
  SvgDocument doc;
  doc.contours = std::move(contours);
  doc.bounds = bounds;
  return doc;
}

}  // namespace

TEST(SvgToLayer, ScalesPlacesAndDropsWhatCannotFormAnOutline) {
  for (SvgScaleMode mode : {SvgScaleMode::Units, SvgScaleMode::Cap, SvgScaleMode::X, SvgScaleMode::Factor}) {
    const auto none = svg_to_layer(SvgDocument{}, mode, 700);
    EXPECT_TRUE(none.contours.empty());
    EXPECT_EQ(none.dropped, 0u);
  }
  // Cap 700 on bounds (10, -20, 110, 180): scale 3.5, lower corner to the origin.
  const auto cap = svg_to_layer(document_of({open_line({10, -20}, {110, 180})}, {10, -20, 110, 180}),
                                SvgScaleMode::Cap, 700);
  ASSERT_EQ(cap.contours.size(), 1u);
  EXPECT_EQ(cap.contours[0].nodes[0].x, 0);
  EXPECT_EQ(cap.contours[0].nodes[0].y, 0);
  EXPECT_DOUBLE_EQ(cap.contours[0].nodes[1].x, 350);
  EXPECT_DOUBLE_EQ(cap.contours[0].nodes[1].y, 700);
  // A flat drawing keeps scale 1 under Cap and still moves to the origin.
  const auto flat = svg_to_layer(document_of({open_line({5, 7}, {105, 7})}, {5, 7, 105, 7}), SvgScaleMode::X, 500);
  ASSERT_EQ(flat.contours.size(), 1u);
  EXPECT_EQ(flat.contours[0].nodes[1].x, 100);
  EXPECT_EQ(flat.contours[0].nodes[1].y, 0);
  // A 100-unit line scaled by 0.001 merges into one node and is dropped; a
  // 1-unit line survives unchanged.
  const auto tiny = svg_to_layer(document_of({open_line({0, 0}, {100, 0})}, {0, 0, 100, 0}), SvgScaleMode::Factor,
                                 0.001);
  EXPECT_TRUE(tiny.contours.empty());
  EXPECT_EQ(tiny.dropped, 1u);
  // Units ignores the value: taken as a factor, the 0 would collapse the line.
  const auto unit = svg_to_layer(document_of({open_line({0, 0}, {1, 0})}, {0, 0, 1, 0}), SvgScaleMode::Units, 0);
  ASSERT_EQ(unit.contours.size(), 1u);
  EXPECT_EQ(unit.contours[0], open_line({0, 0}, {1, 0}));
  // A closed contour of two on-curve nodes cannot enclose anything.
  Contour sliver = open_line({0, 0}, {10, 10});
  sliver.closed = true;
  EXPECT_EQ(svg_to_layer(document_of({sliver}, {0, 0, 10, 10}), SvgScaleMode::Units, 0).dropped, 1u);
}

TEST(SvgToLayer, NestedSquaresInOneDirectionComeBackOpposite) {
  // Both squares are drawn in the same direction, so one of them has to be reversed. Positive area
  // is counter-clockwise, and the order of the contours is kept.
  auto doc = parse_ok(svg("<path d='M0 0 H100 V100 H0 Z M25 25 H75 V75 H25 Z'/>"));
  const auto layer = svg_to_layer(doc, SvgScaleMode::Units, 0);
  ASSERT_EQ(layer.contours.size(), 2u);
  EXPECT_GT(contour_area(layer.contours[0]), 0);
  EXPECT_LT(contour_area(layer.contours[1]), 0);
  EXPECT_EQ(layer.dropped, 0u);
}

// A drawing of thousands of framed squares: each frame's outer contour comes
// back counter-clockwise and its hole clockwise, whatever the direction
// drawn, and a square lying in the hole of another is an outer one again.
TEST(SvgToLayer, ThousandsOfFramedSquaresGetTheirDirectionsFromTheirNeighboursAlone) {
  std::string body;
  for (int i = 0; i < 2500; ++i) {
    // Frames of 20 on a pitch of 30 leave gaps of 10, so neighbours never touch.
    const int x = (i % 50) * 30, y = (i / 50) * 30;
    // Even frames have a hole drawn in the frame's own direction, odd ones the opposite, so both
    // cases occur.
    body += "<path d='M" + std::to_string(x) + " " + std::to_string(y) + " h20 v20 h-20 Z M" +
            std::to_string(x + 5) + " " + std::to_string(y + 5) + (i % 2 ? " v10 h10 v-10 Z" : " h10 v10 h-10 Z");
    if (i % 7 == 0) body += " M" + std::to_string(x + 8) + " " + std::to_string(y + 8) + " h4 v4 h-4 Z";
    body += "'/>";
  }
  const auto layer = svg_to_layer(parse_ok(svg(body)), SvgScaleMode::Units, 0);
  // Every seventh i from 0 to 2499 adds an inner square: 2499 / 7 = 357, plus one for i = 0.
  ASSERT_EQ(layer.contours.size(), 2500u * 2 + 358);
  std::size_t outer = 0, holes = 0;
  for (const Contour& c : layer.contours) {
    const double area = contour_area(c);
    // Areas are 400, 100 and 16, so 50 and 300 tell the three kinds apart.
    if (std::abs(area) > 50) {
      // 20 × 20 frames, 10 × 10 holes
      const bool frame = std::abs(area) > 300;
      EXPECT_EQ(area > 0, frame) << area;
      ++(frame ? outer : holes);
    } else {
      EXPECT_GT(area, 0);  // 4 × 4 squares in holes
    }
  }
  EXPECT_EQ(outer, 2500u);
  EXPECT_EQ(holes, 2500u);
}

// Reading stops, with its own error, once the cancel flag is raised; so does
// the conversion, which says so.
TEST(SvgDocument, ReadingAndConversionStopOnceTheirFlagIsRaised) {
  std::string d = "M0 0";
  // Rows of 300 points lie 3 apart and y alternates by 1 within a row, so successive segments are
  // not in line.
  for (int i = 1; i < 20000; ++i) d += " L" + std::to_string(i % 300) + " " + std::to_string(i / 300 * 3 + i % 2);
  const std::string text = svg("<path d='" + d + " Z'/><rect width='5' height='5'/>");
  // The flag is raised before the call, so the result does not depend on timing.
  std::atomic<bool> raised{true}, lowered{false};
  const auto stopped = parse_svg(text, &raised);
  ASSERT_TRUE(std::holds_alternative<SvgError>(stopped));
  EXPECT_TRUE(std::holds_alternative<SvgErrorStopped>(std::get<SvgError>(stopped)));
  EXPECT_EQ(svg_error_text(std::get<SvgError>(stopped), Lang::Fr), "lecture du SVG arrêtée");
  EXPECT_EQ(svg_error_text(std::get<SvgError>(stopped), Lang::En), "SVG reading stopped");
  const auto read = parse_svg(text, &lowered);
  ASSERT_TRUE(std::holds_alternative<SvgDocument>(read));
  const SvgDocument& doc = std::get<SvgDocument>(read);
  EXPECT_EQ(doc.contours.size(), 2u);
  // The conversion reports a stop in its result, while reading returns an error.
  EXPECT_TRUE(svg_to_layer(doc, SvgScaleMode::Units, 0, &raised).stopped);
  const auto drawn = svg_to_layer(doc, SvgScaleMode::Units, 0, &lowered);
  EXPECT_FALSE(drawn.stopped);
  EXPECT_EQ(drawn.contours.size(), 2u);
}
