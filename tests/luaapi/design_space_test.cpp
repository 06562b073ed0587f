// Axes, masters and instances through the script API.
#include "api_fixture.h"

namespace quillora::lua {
namespace {

TEST(ApiDesignSpace, AddAxisFillsMastersAndInstances) {
  Font font = api_font();
  font.masters[1].location["wght"] = 700;
  font.instances.push_back(Instance{"Light", {}});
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

TEST(ApiDesignSpace, RemoveMasterDropsItsLayersAndMovesTheCurrentMaster) {
  Font font = api_font();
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
  auto fill = [](std::string text, const std::string& tag) { return text.replace(text.find("{}"), 2, tag); };
  std::vector<Refusal> tags;
  for (const char* tag : {"wghts", "wg t", "", "é"}) {
    const std::string t = tag;
    tags.push_back({"add_axis{tag = '" + t + "', min = 1, default = 2, max = 3}",
                    fill(bad_tag_fr, t), fill(bad_tag_en, t)});
  }
  expect_refusals(api_font(), tags);
  Font font = api_font();
  font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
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
      });
}

}  // namespace
}  // namespace quillora::lua
