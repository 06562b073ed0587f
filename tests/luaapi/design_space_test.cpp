// Axes, masters and instances through the script API.
#include "api_fixture.h"

namespace quillora::lua {
namespace {

// The axis is added with default 300. The second master already has wght 700 and keeps it; the
// first master and the instance have no value and receive 300. When both spellings are given,
// default wins over defaut, so 400 is ignored. An axis without a name takes its tag, as opsz
// shows.
TEST(ApiDesignSpace, AddAxisFillsMastersAndInstances) {
  Font font = api_font();
  // A location can hold a tag before the font has that axis. This value must survive add_axis.
  font.masters[1].location["wght"] = 700;
  font.instances.push_back(Instance{"Light", {}});
  // Adding a tag that exists returns false instead of raising an error, even with other limits,
  // and the later line still reads the first name and default. #axes() is evaluated before the
  // call beside it and therefore prints 0.
  const std::string script =
      "print(#axes(), add_axis{tag = 'wght', nom = 'Graisse', min = 100, defaut = 400, default = 300, max = 900})\n"
      "print(add_axis{tag = 'wght', min = 1, default = 2, max = 3})\n"
      "local a = axes()[1] print(a.tag, a.name, math.type(a.min), a.default, #a.map)\n"
      "print(masters()[1].location.wght, masters()[2].location.wght, instances()[1].location.wght)\n"
      "print(add_axis{tag = 'opsz', min = 8, default = 8, max = 72}, axes()[2].name)";
  const ScriptOutcome o = run_on(font, script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "0\ttrue\nfalse\nwght\tGraisse\tfloat\t300\t0\n300\t700\t300\ntrue\topsz\n");
}

// Masters are found by id, so 'Bold' removes nothing and gives false. Removing m02, the current
// master, must move the current one to a master that still exists, here m01.
TEST(ApiDesignSpace, RemoveMasterDropsItsLayersAndMovesTheCurrentMaster) {
  Font font = api_font();
  // The third master gets an id and no glyph layers. After m02 goes, glyph A therefore lists m01
  // alone, although two masters remain.
  Master third;
  third.id = "m03";
  font.masters.push_back(third);
  ScriptContext context;
  context.current_master = "m02";
  const std::string script =
      "print(remove_master('Bold'), remove_master('m02'), current_master())\n"
      "local m = masters() print(#m, m[1].id, m[2].id, table.concat(glyph('A').layers, ','))";
  const ScriptOutcome o = run_lua_script(font, script, "en", ScriptLimit{}, context);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "false\ttrue\tm01\n2\tm01\tm03\tm01\n");
}

// position wins over location, giving 700 and not 200, and nom works in place of name. Axes left
// out take their default: wdth is 100 for Bold, and wght is 400 for Plain. A second instance
// called Bold returns false and the list stays at two.
TEST(ApiDesignSpace, InstancesAreAddedAtTheirPosition) {
  Font font = api_font();
  font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  font.axes.push_back(new_axis("wdth", "Width", 50, 100, 200));
  const std::string script =
      "print(add_instance{nom = 'Bold', position = {wght = 700}, location = {wght = 200}})\n"
      "print(add_instance{name = 'Plain'}, add_instance{name = 'Bold'})\n"
      "local i = instances() print(#i, i[1].name, i[1].location.wght, i[1].location.wdth, i[2].location.wght)";
  EXPECT_EQ(output_of(font, script), "true\ntrue\tfalse\n2\tBold\t700\t100\t400\n");
}

// The function returns the id of the new master: with only m01 left, the next are m02 and m03.
// Without from, the metrics come from the existing master, which is why m02 has the ascender 750.
TEST(ApiDesignSpace, AddMasterNumbersAndPlacesTheNewMaster) {
  Font font = api_font();
  font.masters.pop_back();
  font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  font.masters[0].location["wght"] = 400;
  font.masters[0].ascender = 750;
  // Only the metrics and drawings can come from the source, not its place: m03 is made from m02 at
  // 700 but lands at 400, because no position was given. name wins over nom, and spaces around a
  // name are kept.
  const std::string script =
      "print(add_master{name = 'Bold', nom = 'Light', position = {wght = 700}, location = {wght = 200}})\n"
      "print(add_master{nom = ' Light ', from = 'm02'})\n"
      "local m = masters() print(#m, m[2].name, m[2].location.wght, m[2].ascender, m[3].name, m[3].location.wght)\n"
      "print(#glyph('A').layers)";
  EXPECT_EQ(output_of(font, script), "m02\nm03\n3\tBold\t700\t750\t Light \t400\n3\n");
}

// A position is merged axis by axis: giving wdth alone leaves wght at 700. The number 42 becomes
// the text "42" as a name, and 89.9 is just inside the open limit of 90 degrees. A descender of 0
// is allowed, and nom again replaces name.
TEST(ApiDesignSpace, SetMasterChangesOnlyWhatItNames) {
  Font font = api_font();
  font.axes = {new_axis("wght", "Weight", 100, 400, 900), new_axis("wdth", "Width", 50, 100, 200)};
  font.masters[1].location = {{"wght", 700}, {"wdth", 100}};
  const std::string script =
      "set_master('m02', {position = {wdth = 150}, name = 42, italic_angle = 89.9, descender = -250})\n"
      "local m = masters()[2] print(m.name, m.location.wght, m.location.wdth, m.italic_angle, m.descender, m.ascender)\n"
      "set_master('m02', {ascender = 100, descender = 0, nom = ' B '}) print(masters()[2].name, masters()[2].ascender)";
  EXPECT_EQ(output_of(font, script), "42\t700\t150\t89.9\t-250\t800\n B \t100\n");
  // An empty table alters no master, yet the run is marked as changed. set_vertical_metrics
  // behaves differently and stays unchanged when the values are the same.
  const ScriptOutcome empty = run_on(font, "set_master('m01', {})");
  ASSERT_TRUE(empty.ok()) << empty.message;
  EXPECT_TRUE(empty.changed);
  EXPECT_EQ(empty.font->masters, font.masters);
}

// remove_instance takes out every instance with the name, so one call clears both Bold entries.
// The second call finds none and returns false, leaving Light. When no name matches, the run must
// not count as changed.
TEST(ApiDesignSpace, MasterGuidesAndInstancesByName) {
  Font font = api_font();
  font.masters[1].guides = {Guide{0, 500, 0, true}};
  font.instances = {Instance{"Bold", {}}, Instance{"Light", {}}, Instance{"Bold", {}}};
  const std::string script =
      "local g = master_guides('m02') print(#g, g[1].y, g[1].locked, #master_guides('m01'))\n"
      "print(remove_instance('Bold'), remove_instance('Bold'), #instances(), instances()[1].name)";
  EXPECT_EQ(output_of(font, script), "1\t500\ttrue\t0\ntrue\tfalse\t1\tLight\n");
  EXPECT_FALSE(run_on(font, "remove_instance('Black')").changed);
}

// A font must keep at least one master, so its last one cannot be removed. The name made of spaces
// is reported as empty even though this font also has no axis, so the name is checked first.
TEST(ApiDesignSpace, RefusedCallsChangeNothing) {
  Font one = api_font();
  one.masters.pop_back();
  expect_refusals(one, {{"remove_master('m01')", "remove_master : « m01 » est le seul master de la fonte",
                         "remove_master: \"m01\" is the font's only master"},
                        {"add_instance{name = 'X'}",
                         "add_instance : la fonte n'a pas d'axe (les instances sont des styles interpolés : add_axis d'abord)",
                         "add_instance: the font has no axis (instances are interpolated styles: add_axis first)"},
                        {"add_instance{name = '  '}", "add_instance : nom vide", "add_instance: empty name"}});
  const std::string bad_tag_fr = "add_axis : étiquette « {} » invalide (1 à 4 caractères ASCII, ex. wght, wdth, opsz)";
  const std::string bad_tag_en = "add_axis: invalid tag \"{}\" (1 to 4 ASCII characters, e.g. wght, wdth, opsz)";
  // The text is taken by value, so the template stays intact for the next tag. It must contain {}:
  // without it find returns npos and replace throws out_of_range.
  auto fill = [](std::string text, const std::string& tag) { return text.replace(text.find("{}"), 2, tag); };
  std::vector<Refusal> tags;
  // Each tag breaks one condition: five characters, a space inside, no character, and a letter
  // outside ASCII. "é" takes two bytes in UTF-8, so its length alone would pass.
  for (const char* tag : {"wghts", "wg t", "", "é"}) {
    const std::string t = tag;
    tags.push_back({"add_axis{tag = '" + t + "', min = 1, default = 2, max = 3}",
                    fill(bad_tag_fr, t), fill(bad_tag_en, t)});
  }
  expect_refusals(api_font(), tags);
  Font font = api_font();
  // The font has a single axis, wght from 100 to 900, so opsz is unknown and a position of 1000 is
  // out of range.
  font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  // Where a call has two errors, the expected message fixes which check comes first: a missing
  // name before the unknown source 'nothing', and the 32767 limit before the sign of the
  // descender. A single changed metric is tested together with the values the master already has,
  // hence "got 800, 10, 0, 500, 700". An empty from is an unknown master, not a missing field, and
  // the string '500' is not converted to a number.
  expect_refusals(
      font,
      {
          {"add_axis{min = 1}", "add_axis : champ tag manquant (ex. \"wght\")", "add_axis: field tag missing (e.g. \"wght\")"},
          {"add_axis{tag = 'wdth', min = 1, default = 2}", "add_axis wdth : champ max manquant",
           "add_axis wdth: field max missing"},
          {"add_axis{tag = 'wdth', min = 1, defaut = 2, max = 40000}", "add_axis wdth, max : 40000 hors de −32767 à 32767",
           "add_axis wdth, max: 40000 outside −32767 to 32767"},
          {"add_axis{tag = 'wdth', min = 400, default = 400, max = 400}",
           "add_axis wdth : min ≤ défaut ≤ max et min < max attendus (reçu 400, 400, 400)",
           "add_axis wdth: min ≤ default ≤ max and min < max expected (got 400, 400, 400)"},
          {"add_axis{tag = 'wdth', min = 100, default = 50, max = 900}",
           "add_axis wdth : min ≤ défaut ≤ max et min < max attendus (reçu 100, 50, 900)",
           "add_axis wdth: min ≤ default ≤ max and min < max expected (got 100, 50, 900)"},
          {"add_axis{tag = 'wdth', size = 1}",
           "add_axis : champ « size » inconnu (tag, name, nom, min, default, defaut, max)",
           "add_axis: unknown field \"size\" (tag, name, nom, min, default, defaut, max)"},
          {"add_instance{}", "add_instance : champ name manquant", "add_instance: field name missing"},
          {"add_instance{name = 'X', position = {opsz = 9}}", "add_instance X : axe « opsz » inconnu (axes wght)",
           "add_instance X: unknown axis \"opsz\" (axes wght)"},
          {"add_master{from = 'nothing'}", "add_master : champ name manquant", "add_master: field name missing"},
          {"add_master{name = '   '}", "add_master : nom vide", "add_master: empty name"},
          {"add_master{name = 'B', from = 'Regular'}", "add_master : master source « Regular » inconnu",
           "add_master: unknown source master \"Regular\""},
          {"add_master{name = 'B', from = ''}", "add_master : master source «  » inconnu",
           "add_master: unknown source master \"\""},
          {"add_master{name = 'B', style = 1}", "add_master : champ « style » inconnu (name, nom, position, location, from)",
           "add_master: unknown field \"style\" (name, nom, position, location, from)"},
          {"add_master{name = 'B', position = {wght = 1000}}", "add_master B : wght = 1000 hors de l'axe (100 à 900)",
           "add_master B: wght = 1000 outside the axis (100 to 900)"},
          {"master_guides('Regular')", "master « Regular » inconnu", "unknown master \"Regular\""},
          {"set_master('Regular', {})", "set_master : master « Regular » inconnu", "set_master: unknown master \"Regular\""},
          {"set_master('m01', {name = '   '})", "set_master m01 : nom vide", "set_master m01: empty name"},
          {"set_master('m01', {italic_angle = 90})", "set_master m01 : angle d'italique 90 hors de −90° à 90°",
           "set_master m01: italic angle 90 outside −90° to 90°"},
          {"set_master('m01', {italic_angle = -90})", "set_master m01 : angle d'italique -90 hors de −90° à 90°",
           "set_master m01: italic angle -90 outside −90° to 90°"},
          {"set_master('m01', {descender = 10})",
           "set_master m01 : ascendante > 0, descendante ≤ 0, interligne, hauteur d'x et hauteur de capitale ≥ 0 attendus "
           "(reçu 800, 10, 0, 500, 700)",
           "set_master m01: ascender > 0, descender ≤ 0, line gap, x-height and cap height ≥ 0 expected "
           "(got 800, 10, 0, 500, 700)"},
          {"set_master('m01', {ascender = 40000, descender = 10})",
           "set_master m01 : ascender = 40000 dépasse 32767 (limite TrueType)",
           "set_master m01: ascender = 40000 exceeds 32767 (TrueType limit)"},
          {"set_master('m01', {x_height = '500'})", "set_master m01 : x_height doit être un nombre",
           "set_master m01: x_height must be a number"},
          {"set_master('m01', {cap_height = 0/0})", "set_master m01, cap_height : valeur non finie (NaN)",
           "set_master m01, cap_height: non-finite value (NaN)"},
          {"set_master('m01', {position = 700})", "set_master m01 : position attendue sous la forme {wght = 700}",
           "set_master m01: position expected as {wght = 700}"},
          {"set_master('m01', {weight = 700})",
           "set_master m01 : champ « weight » inconnu (name, ascender, descender, x_height, cap_height, line_gap, "
           "italic_angle, position)",
           "set_master m01: unknown field \"weight\" (name, ascender, descender, x_height, cap_height, line_gap, "
           "italic_angle, position)"},
      });
}

}  // namespace
}  // namespace quillora::lua
