// Colour, languages, SVG import, OTF export, vertical metrics, and the checks
// the waiting functions make before they answer "not available".
#include <fstream>

#include "api_fixture.h"
#include "test_support.h"

namespace quillora::lua {
namespace {

// The markup holds single quotes only, so it fits unescaped in a Lua string in double quotes or in
// [[...]]. The rect fills the whole 100 by 100 view box, so the height of an imported contour
// shows the scale directly: 100 at scale 1, 200 at scale 2.
const char* kSquareSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'><rect width='100' height='100'/></svg>";

// Scripts number palettes from 1, the C++ vector from 0: palette(1) is font.palettes[0]. Without
// an argument palette() gives that same palette, so #p counts its two colours and p[1] is one
// colour. palette(2) exists but is empty and has length 0, while 0 and 3 fall outside the list and
// give nil.
TEST(ApiColour, PalettesAndColourLayers) {
  Font font = api_font();
  font.palettes = {{Rgba{255, 0, 0, 255}, Rgba{0, 0, 255, 128}}, {}};
  // kTextColorEntry stands for the text colour instead of a palette index and reaches the script
  // as the integer 65535. A known glyph without colour layers, such as V, gives an empty list; an
  // unknown glyph gives nil.
  edit_glyph(font, 0).color_layers = {ColorLayer{"V", 1}, ColorLayer{"n", kTextColorEntry}};
  const std::string script =
      "local p = palette() print(#p, table.concat(p[1], ','), table.concat(palette(1)[2], ','), #palette(2))\n"
      "print(palette(0), palette(3))\n"
      "local c = color_layers('A') print(#c, c[1].glyphe, c[1].couleur, c[2].couleur, math.type(c[2].couleur))\n"
      "print(#color_layers('V'), color_layers('nothing'))";
  EXPECT_EQ(output_of(font, script, "fr"),
            "2\t255,0,0,255\t0,0,255,128\t0\nnil\tnil\n2\tV\t1\t65535\tinteger\n0\tnil\n");
}

// The English name, the code and the French name lead to the same language. The first call adds
// the glyphs and returns how many, so the next two find nothing left to add and return 0 instead
// of failing.
TEST(ApiColour, AddLanguageByAnyOfItsNames) {
  const ScriptOutcome o = run_on(api_font(), "local n = add_language('Polish') print(n > 0, add_language('pl'), add_language('polonais'))");
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "true\t0\t0\n");
  // The flag covers the whole run: one call that added glyphs is enough, even though the last two
  // added none.
  EXPECT_TRUE(o.changed);
  EXPECT_TRUE(glyph_by_name(*o.font, "aogonek"));
}

// Each call returns the number of contours it added, here 1. Six calls draw into layer m01 and one
// into {wght=700}. The factors 0.001 and 1000 are the ends of the accepted range, and both must
// pass; 0.0005 is refused in RefusedCallsChangeNothing.
TEST(ApiColour, ImportSvgAppendsContoursInTheChosenScale) {
  const std::string svg = std::string("local svg = \"") + kSquareSvg + "\"\n";
  const std::string script =
      svg +
      "print(import_svg('V', 'm01', svg), import_svg('V', 'm01', svg, 'cap'), import_svg('V', 'm01', svg, 'units'), "
      "import_svg('V', 'm01', svg, 2), import_svg('V', '{wght=700}', svg, 'x'))\n"
      "print(import_svg('V', 'm01', svg, 0.001), import_svg('V', 'm01', svg, 1000))";
  const ScriptOutcome o = run_on(api_font(), script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "1\t1\t1\t1\t1\n1\t1\n");
  const Glyph& v = *glyph_by_name(*o.font, "V");
  // Contours keep the order of the calls after the existing one at index 0: 1 is the default mode,
  // 2 'cap', 3 'units', 4 the factor 2, 5 and 6 the two extreme factors. Adding an import in the
  // middle of the script shifts the indices used below.
  const auto& contours = v.layers.at("m01").contours;
  ASSERT_EQ(contours.size(), 7u);  // the square that was there, then six imported ones
  EXPECT_EQ(contours[1], contours[2]);  // no mode and "cap" agree
  // Height is taken from the node coordinates alone, which is exact for a square. The comma keeps
  // both updates in the loop body without braces. A contour with no nodes would give -2e9 and so
  // fail the comparisons.
  auto height = [](const Contour& c) {
    double lo = 1e9, hi = -1e9;
    for (const Node& n : c.nodes) lo = std::min(lo, n.y), hi = std::max(hi, n.y);
    return hi - lo;
  };
  // The default mode scales the drawing to the cap height, 700 in this font: the 100 units of the
  // view box are multiplied by 7. 'units' keeps the 100 units and the factor 2 doubles them.
  EXPECT_NEAR(height(contours[1]), 700, 0.01);
  EXPECT_NEAR(height(contours[3]), 100, 0.01);
  EXPECT_NEAR(height(contours[4]), 200, 0.01);
  // Importing into {wght=700} leaves an advance width of 0, since the import brings contours and
  // sets no width. Mode 'x' scales to the x-height instead of the cap height, hence 500.
  EXPECT_EQ(v.layers.at("{wght=700}").width, 0);
  EXPECT_NEAR(height(v.layers.at("{wght=700}").contours[0]), 500, 0.01);
}

// The reading takes the run's cancel token: a run stopped before the call
// gets the Stop message, and nothing is drawn.
TEST(ApiColour, ImportSvgStopsWithTheRun) {
  ScriptContext context;
  // The flag is already true when the run starts, so no second thread or timing is needed to press
  // Stop.
  context.stop_flag = std::make_shared<std::atomic<bool>>(true);
  ScriptLimits limits;
  // An injected clock: the hook looks at Stop every 10,000 instructions, so
  // the short script reaches its call.
  limits.clock = [] { return Clock::time_point{}; };
  const std::string script = std::string("local svg = \"") + kSquareSvg + "\"\nprint(pcall(import_svg, 'V', 'm01', svg))";
  const ScriptOutcome o = run_lua_script(api_font(), script, "en", ScriptLimit{}, context, limits);
  // pcall catches the error and the script goes on to print it, yet the run as a whole still
  // counts as failed. A script cannot turn a stop into a success by catching it, and the output
  // printed after the stop is kept.
  EXPECT_FALSE(o.ok());
  EXPECT_EQ(o.output, "false\tscript stopped (Stop button)\n");
}

// The only permitted folder is the temporary one, so the same run shows an accepted and a refused
// path. The second path starts in /tmp but climbs out through "..", and the refusal quotes it
// exactly as the script wrote it.
TEST(ApiColour, ExportOtfWritesOnlyWherePermitted) {
  TempDir dir;
  ScriptContext context;
  context.write_folders = {dir.path()};
  const std::string inside = (dir.path() / "out.otf").string();
  const std::string script = "print(export_otf('" + inside + "'))\nprint(pcall(export_otf, '/tmp/../etc/quillora.otf'))";
  const ScriptOutcome o = run_lua_script(api_font(), script, "en", ScriptLimit{}, context);
  ASSERT_TRUE(o.ok()) << o.message;
  // This overload of file_size throws when the file does not exist, so the test also fails if
  // export_otf returned a number without writing. The size must equal the first printed line,
  // because export_otf returns the bytes written.
  const auto size = std::filesystem::file_size(inside);
  EXPECT_EQ(o.output.substr(0, o.output.find('\n')), std::to_string(size));
  EXPECT_NE(o.output.find("false\texport_otf: \"/tmp/../etc/quillora.otf\" is outside the allowed folders"), std::string::npos)
      << o.output;
  // Writing a file is no edit of the font, so the run must not be marked as changed.
  EXPECT_FALSE(o.changed);
  Font empty;
  empty.masters.clear();
  expect_refusals(empty, {{"export_otf('" + inside + "')", "export_otf : la fonte n'a pas de master",
                           "export_otf: the font has no master"}});
}

// Without an argument the target line height is 1.25; 2 is the upper end of the accepted range of
// 1 to 2. Feeding the recommended values back into set_vertical_metrics must make the next
// analysis report applied as true, so the two functions have to agree on the same three numbers.
TEST(ApiColour, VerticalMetricsAreAnalysedAndSet) {
  const std::string script =
      "local v = vertical_metrics() print(v.target, v.upm, v.top_glyph, #v.masters, v.masters[2].id, v.uniform)\n"
      "local r = v.recommended set_vertical_metrics(r.ascender, r.descender, r.line_gap)\n"
      "print(vertical_metrics().applied, vertical_metrics(2).target)";
  const ScriptOutcome o = run_on(api_font(), script, "en");
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "1.25\t1000\tA\t2\tm02\ttrue\ntrue\t2\n");
  const ScriptOutcome report = run_on(api_font(), "print(vertical_metrics().report:find('Regular') ~= nil)");
  EXPECT_EQ(report.output, "true\n");
  Font set = api_font();
  // Every master gets the values that the next call sets, so that call has nothing left to alter.
  // The omitted line gap counts as 0. Setting identical values must leave changed false, while a
  // line gap of 10 differs and sets it.
  for (Master& m : set.masters) m.ascender = 800, m.descender = -200, m.line_gap = 0;
  EXPECT_FALSE(run_on(set, "set_vertical_metrics(800, -200)").changed);
  EXPECT_TRUE(run_on(set, "set_vertical_metrics(800, -200, 10)").changed);
}

// A number equal to the count plus one appends, a smaller one replaces the palette entirely.
// Palette 1 first gets three colours, then 2 is added empty and 3 with one colour. The last call
// replaces palette 1 with one black, so its length drops from 3 to 1 rather than keeping the old
// tail.
TEST(ApiColour, PalettesAreAppendedOrReplacedWhole) {
  Font font = api_font();
  font.palettes.clear();
  const std::string script =
      "set_palette({'#ff0000', {0, 0, 255}, {r = 1, g = 2, b = 3, a = 4}, nil, '#00ff00'})\n"
      "set_palette({}, 2) set_palette({'#ffffff'}, 3) set_palette({'#000000'}, 1)\n"
      "print(#palette(1), table.concat(palette(1)[1], ','), #palette(2), #palette(3))";
  const ScriptOutcome o = run_on(font, script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "1\t0,0,0,255\t0\t1\n");
  // The list ends at the first nil: 'x' after it is not a colour, yet it causes no error because
  // it is not read. The three accepted forms are a hex string, a list and a table with r, g, b and
  // a; a missing alpha becomes 255.
  const ScriptOutcome first = run_on(font, "set_palette({'#ff0000', {0, 0, 255}, {r = 1, g = 2, b = 3, a = 4}, nil, 'x'})");
  ASSERT_TRUE(first.ok()) << first.message;
  EXPECT_EQ(first.font->palettes,
            (std::vector<Palette>{{Rgba{255, 0, 0, 255}, Rgba{0, 0, 255, 255}, Rgba{1, 2, 3, 4}}}));
}

// Where both spellings are given, glyphe wins over glyph; a nil couleur falls back to color.
// 'TEXTE', 'Foreground' and a missing colour all give 65535. The value 3.0 is stored as an
// integer: joining a float with .. would print V:3.0 instead of V:3. An empty list removes the
// layers.
TEST(ApiColour, ColourLayersNameGlyphsAndPaletteEntries) {
  Font font = api_font();
  font.palettes = {{Rgba{255, 0, 0, 255}, Rgba{0, 255, 0, 255}, Rgba{0, 0, 255, 255}, Rgba{0, 0, 0, 255}}};
  const std::string script =
      "set_color_layers('A', {{glyphe = 'V', glyph = 'n', couleur = 3.0}, {glyph = 'n', couleur = nil, color = 2}, "
      "{glyph = 'V', color = 'TEXTE'}, {glyph = 'V', couleur = 'Foreground'}, {glyph = 'V'}, {glyph = 'V', color = 0}})\n"
      "local c = color_layers('A') local out = {} for i, l in ipairs(c) do out[i] = l.glyphe .. ':' .. l.couleur end\n"
      "print(table.concat(out, ' ')) set_color_layers('A', {}) print(#color_layers('A'))";
  EXPECT_EQ(output_of(font, script), "V:3 n:2 V:65535 V:65535 V:65535 V:0\n0\n");
  Font plain = api_font();
  // 0xFFFF is accepted in a font without a palette because it refers to no palette entry. Any real
  // index, even 0, needs a palette first.
  const ScriptOutcome text_colour = run_on(plain, "set_color_layers('A', {{glyph = 'V', color = 0xFFFF}})");
  ASSERT_TRUE(text_colour.ok()) << text_colour.message;
  EXPECT_EQ(glyph_by_name(*text_colour.font, "A")->color_layers, (std::vector<ColorLayer>{{"V", kTextColorEntry}}));
}

// Each language name maps to the list of characters the font lacks. An empty font lacks them all,
// lowercase before capitals, so entry 27 for English is A. The languages are counted with pairs
// because # does not count string keys.
TEST(ApiColour, LanguageCoverageAndBoards) {
  Font empty;
  const std::string script =
      "local c = language_coverage() local n = 0 for _ in pairs(c) do n = n + 1 end\n"
      "print(n, table.concat(c.english, '', 1, 26), c.english[27], #c.french > 26, c.greek[1] ~= nil, #boards())";
  EXPECT_EQ(output_of(empty, script), "30\tabcdefghijklmnopqrstuvwxyz\tA\ttrue\ttrue\t0\n");
  Font font = api_font();
  // Only the second board is named here, so the first shows the default name Planche. After
  // add_language('french') the list of missing French characters must be empty.
  font.boards.edit().resize(2);
  font.boards.edit()[1].name = "Esquisses";
  EXPECT_EQ(output_of(font, "add_language('french') local b = boards()\n"
                            "print(#language_coverage().french, #b, b[1], b[2])"),
            "0\t2\tPlanche\tEsquisses\n");
}

// Every kind of item with its own keys, French labels in an English run, the
// rectangle only where the item has one, and an empty list for an unknown board.
TEST(ApiColour, BoardItemsListTheItemsOfTheNamedBoard) {
  Font font = api_font();
  Board board;
  board.name = "Esquisses";
  Drawing drawing;
  // Two empty contours are enough, since the item reports only their number. Having an ink at all
  // is what makes inked true.
  drawing.layer.contours.resize(2);
  drawing.layer.ink = Brush{};
  board.items.push_back(drawing);
  TextLine line;
  line.text = "AV";
  line.size = 500;
  line.master = "m01";
  board.items.push_back(line);
  // Neither a position nor a lock is set on the picture, so the expected locked = true is its
  // default. The staff below needs the flag set by hand.
  Picture picture;
  picture.opacity = 0.5;
  board.items.push_back(picture);
  Staff staff;
  staff.locked = true;
  board.items.push_back(staff);
  // The values are x, y, angle and locked. A guide has a point but no extent, so its record has x
  // and y without w and h; the drawing has none of the four.
  board.items.push_back(Guide{10, 20, 45, false});
  GlyphCopy copy;
  copy.glyph = "V";
  copy.master = "m01";
  board.items.push_back(copy);
  // An empty board goes in front so that the items can only come from a search by name, not from
  // the first board.
  font.boards.edit().push_back(Board{});
  font.boards.edit().push_back(board);
  // pairs visits keys in no fixed order, so they are sorted before printing. Listing all the keys
  // also catches a key added to the wrong kind of item.
  const std::string script =
      "local items = board_items('Esquisses')\n"
      "for i, it in ipairs(items) do\n"
      "  local keys = {}\n"
      "  for k in pairs(it) do keys[#keys + 1] = k end\n"
      "  table.sort(keys)\n"
      "  print(i, it.kind, it.label, it.locked, table.concat(keys, ','))\n"
      "end\n"
      "local d, t, s, g, c = items[1], items[2], items[4], items[5], items[6]\n"
      "print(d.contours, d.inked, t.text, t.size, t.master, items[3].opacity, s.master, s.width, s.w, s.h)\n"
      "print(g.x, g.y, g.angle, c.glyph, c.master, #board_items('nothing'), #board_items('Planche'))";
  EXPECT_EQ(output_of(font, script),
            "1\tdrawing\tDessin \u00b7 2 contours\tfalse\tcontours,inked,kind,label,locked\n"
            "2\ttext\tAV\tfalse\th,kind,label,locked,master,size,text,w,x,y\n"
            "3\timage\tImage\ttrue\th,kind,label,locked,opacity,w,x,y\n"
            "4\tstaff\tPort\u00e9e\ttrue\th,kind,label,locked,master,w,width,x,y\n"
            "5\tguide\tRep\u00e8re 45\u00b0\tfalse\tangle,kind,label,locked,x,y\n"
            "6\tglyph\tGlyphe V\tfalse\tglyph,h,kind,label,locked,master,w,x,y\n"
            "2\ttrue\tAV\t500\tm01\t0.5\t\t1000\t1000\t1000\n"
            "10\t20\t45\tV\tm01\t0\t0\n");
}

TEST(ApiColour, RefusedCallsChangeNothing) {
  // The refused calls quote their arguments with single quotes and the markup contains single
  // quotes too, so it goes into a Lua long string, which needs no escaping.
  const std::string svg = std::string("[[") + kSquareSvg + "]]";
  // Each entry holds a call, its French message and its English one. Several calls contain two
  // errors to fix the order of the checks: 'hello' is rejected as SVG before the glyph 'nothing'
  // is looked up, the colour {0, 0, 300} before palette number 0, and layer colour 3.5 before the
  // unknown glyph.
  expect_refusals(
      api_font(),
      {
          {"add_language('klingon')", "langue inconnue : « klingon » (ex. polish, pl, polonais)",
           "unknown language: \"klingon\" (e.g. polish, pl, polonais)"},
          {"import_svg('nothing', 'm01', 'hello')", "import_svg « hello » : ce n'est pas un document SVG (aucune balise)",
           "import_svg \"hello\": this is not an SVG document (no tags)"},
          {"import_svg('V', 'm01', " + svg + ", 0.0005)", "import_svg, facteur : 0.0005 hors de 0.001 à 1000",
           "import_svg, facteur: 0.0005 outside 0.001 to 1000"},
          {"import_svg('V', 'm01', " + svg + ", 'factor')",
           "import_svg : mode inconnu « factor » (cap, x, units ou facteur)",
           "import_svg: unknown mode \"factor\" (cap, x, units or factor)"},
          {"import_svg('V', 'm01', " + svg + ", true)", "import_svg : mode cap, x, units ou facteur",
           "import_svg: mode cap, x, units or factor"},
          {"vertical_metrics(0.9)", "vertical_metrics, interligne visé : 0.9 hors de 1 à 2",
           "vertical_metrics, target line height: 0.9 outside 1 to 2"},
          {"set_vertical_metrics(800, 200)",
           "métriques verticales : ascendante > 0, descendante ≤ 0 et interligne ≥ 0 attendus (reçu 800, 200, 0)",
           "vertical metrics: ascender > 0, descender ≤ 0 and line gap ≥ 0 expected (got 800, 200, 0)"},
          {"set_vertical_metrics(40000, -200.5)",
           "métriques verticales : au plus 32767 (limite TrueType), reçu 40000, -200.5, 0",
           "vertical metrics: at most 32767 (TrueType limit), got 40000, -200.5, 0"},
          {"set_vertical_metrics(0/0, -200)", "ascendante : valeur non finie (NaN)", "ascender: non-finite value (NaN)"},
          {"set_palette({'#ff0000'}, 2)", "palette 2 : les palettes se suivent, la suivante est la 1",
           "palette 2: palettes follow each other, the next one is 1"},
          {"set_palette({'#ff0000'}, 0)", "palette 0 : les palettes se comptent à partir de 1",
           "palette 0: palettes are numbered from 1"},
          {"set_palette({'#ff0000'}, -3)", "palette -3 : les palettes se comptent à partir de 1",
           "palette -3: palettes are numbered from 1"},
          {"set_palette({'#ff0000', {0, 0, 300}}, 0)",
           "couleur invalide : une table (attendu {r, g, b, a} de 0 à 255, ou \"#rrggbb\")",
           "invalid colour: a table (expected {r, g, b, a} from 0 to 255, or \"#rrggbb\")"},
          {"set_color_layers('nothing', {{glyph = 'V', color = 3.5}})",
           "couleur de calque invalide : 3.5 (indice de palette, ou 0xFFFF pour la couleur du texte)",
           "invalid layer colour: 3.5 (palette index, or 0xFFFF for the text colour)"},
          {"set_color_layers('A', {{glyph = 'V', color = 'text'}})",
           "couleur de calque invalide : « text » (indice de palette, ou 0xFFFF pour la couleur du texte)",
           "invalid layer colour: \"text\" (palette index, or 0xFFFF for the text colour)"},
          {"set_color_layers('A', {{glyph = 'V', color = 65536}})",
           "couleur de calque invalide : 65536 (indice de palette, ou 0xFFFF pour la couleur du texte)",
           "invalid layer colour: 65536 (palette index, or 0xFFFF for the text colour)"},
          {"set_color_layers('A', {{glyph = 'V', color = true}})",
           "couleur de calque invalide : true (indice de palette, ou 0xFFFF pour la couleur du texte)",
           "invalid layer colour: true (palette index, or 0xFFFF for the text colour)"},
          {"set_color_layers('A', {{color = 1}})", "calque couleur de A : champ « glyphe » manquant",
           "colour layer of A: field \"glyph\" missing"},
          {"set_color_layers('A', {{glyph = 'V', layer = 1}})",
           "calque couleur de A : champ « layer » inconnu (glyphe, glyph, couleur, color)",
           "colour layer of A: unknown field \"layer\" (glyphe, glyph, couleur, color)"},
          {"set_color_layers('nothing', {{glyph = 'V'}})", "glyphe « nothing » inconnu", "unknown glyph \"nothing\""},
          {"set_color_layers('A', {{glyph = 'V'}, {glyph = 'B'}})", "A : le glyphe calque « B » n'existe pas",
           "A: layer glyph \"B\" does not exist"},
          {"set_color_layers('A', {{glyph = 'A'}})", "A ne peut pas être son propre calque", "A cannot be its own layer"},
          {"set_color_layers('A', {{glyph = 'V', color = 0}})",
           "A : couleur 0 sans palette (set_palette d'abord, ou 0xFFFF pour la couleur du texte)",
           "A: colour 0 without a palette (set_palette first, or 0xFFFF for the text colour)"},
      });
  Font four = api_font();
  // Four colours make 0 to 3 the valid indices, so 4 is the first one out of range. This message
  // differs from the one for a font with no palette, where colour 0 is already refused.
  four.palettes = {Palette(4, Rgba{0, 0, 0, 255})};
  expect_refusals(four, {{"set_color_layers('A', {{glyph = 'V', color = 4}})",
                          "A : couleur 4 hors de la palette (indices 0 à 3, ou 0xFFFF pour la couleur du texte)",
                          "A: colour 4 outside the palette (indices 0 to 3, or 0xFFFF for the text colour)"}});
}

// The seam functions check their options before they look for the glyph.
TEST(ApiSeams, OptionsAreCheckedBeforeTheGlyph) {
  // The glyph 'nothing' does not exist, so a lookup done first would report an unknown glyph and
  // hide these messages. The radii -1 and 10001 sit just outside both ends of the range.
  std::vector<Refusal> cases = {
      {"sew_edge('nothing', 'm01', 1, 2, -1)", "radius : -1 hors de 0 à 10000", "radius: -1 outside 0 to 10000"},
      {"sew_edge('nothing', 'm01', 1, 2, 10001)", "radius : 10001 hors de 0 à 10000", "radius: 10001 outside 0 to 10000"},
      {"sew_tangent('nothing', 'm01', 1, 1, 2, {style = 1})",
       "options de couture : champ « style » inconnu (continuity, tension, ease, live)",
       "options de couture: unknown field \"style\" (continuity, tension, ease, live)"},
  };
  // The English text has curly quotes here, unlike the straight ones in the other messages, and
  // the comparison depends on them.
  cases.push_back({"sew_bridge('nothing', 'm01', 0, 0, 1, 1, {continuity = 'smooth'})",
                   "continuité « smooth » inconnue (angle, tangent, curvature)",
                   "unknown continuity \u201csmooth\u201d (angle, tangent, curvature)"});
  cases.push_back({"sew_bridge('nothing', 'm01', 0, 0, 1, 1, {tension = 2})", "tension : 2 hors de 0 à 1",
                   "tension: 2 outside 0 to 1"});
  expect_refusals(api_font(), cases);
}

}  // namespace
}  // namespace quillora::lua
