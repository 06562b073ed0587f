// Kerning and spacing through the script API.
#include "api_fixture.h"
#include "core/model/kerning.h"

namespace quillora::lua {
namespace {

// An integer -40 comes back as a float, and since print writes whole floats here without a decimal
// part, math.type is needed to see it. Setting a pair to 0 removes it, and once A has no pair left
// in m01 it is no longer a key there. Reading the kerning of an unknown name gives an empty table,
// not an error. 32767 is the largest value accepted.
TEST(ApiKerning, PairsAreSetReadAndRemoved) {
  const std::string script =
      "kern('m01', 'A', 'V', -40) kern('m01', 'public.kern1.O', 'public.kern2.A', 12.5)\n"
      "local k = kerning('m01') print(k.A.V, math.type(k.A.V), k['public.kern1.O']['public.kern2.A'])\n"
      "kern('m01', 'A', 'V', 0) print(kerning('m01').A, next(kerning('nothing')))\n"
      "kern('m02', 'A', 'V', 32767) print(kerning('m02').A.V)";
  const ScriptOutcome o = run_on(api_font(), script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "-40\tfloat\t12.5\nnil\tnil\n32767\n");
  EXPECT_TRUE(o.changed);
}

TEST(ApiKerning, GroupsAreListedAndWritten) {
  Font font = api_font();
  // The script sees public.kern1.O as kern1.O, with the prefix cut off. A name without a kerning
  // prefix, such as other, is not listed.
  font.groups["public.kern1.O"] = {"O", "Q"};
  font.groups["public.kern1.C"] = {"C"};
  font.groups["other"] = {"A"};
  // set_group replaces the whole list, so Q leaves O. C moves from its own group into O, and
  // public.kern1.C, left without members, is no longer listed. An empty list likewise takes the
  // group out of the listing. The argument 'anything' names no master and is not refused.
  const std::string script =
      "local g = kern_groups('anything') print(table.concat(g.kern1.O, ' '), next(g.kern2), g.kern1.other)\n"
      "set_group('public.kern1.O', {'O', 'C'})\n"
      "g = kern_groups() print(table.concat(g.kern1.O, ' '), g.kern1.C)\n"
      "set_group('public.kern1.O', {}) print(kern_groups().kern1.O)";
  const ScriptOutcome o = run_on(font, script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "O Q\tnil\tnil\nO C\tnil\nnil\n");
  // The group that the listing leaves out must still be in the font after the edits.
  EXPECT_EQ(o.font->groups.count("other"), 1u);
}

TEST(ApiKerning, ProposalsAreAppliedOnlyWithTheFlag) {
  Font font = api_font();
  // O and Q share their round sides.
  for (const char* name : {"O", "Q"}) {
    Glyph g = new_glyph(name, name[0] == 'O' ? 0x4F : 0x51);
    Layer l;
    l.width = 700;
    l.contours = {square(50, 0, 650, 700)};
    g.layers["m01"] = l;
    g.layers["m02"] = l;
    insert_glyph(font, std::move(g));
  }
  const ScriptOutcome plain = run_on(font, "local p = propose_kern_groups('m01') print(type(p.kern1), type(p.kern2))");
  ASSERT_TRUE(plain.ok()) << plain.message;
  EXPECT_EQ(plain.output, "table\ttable\n");
  EXPECT_FALSE(plain.changed);
  // The threshold is left unset with nil, and the flag is 0. Lua counts 0 as true, since just nil
  // and false are false, so this call writes the groups where the one before only returned them.
  const ScriptOutcome applied = run_on(font, "propose_kern_groups('m01', nil, 0)");
  ASSERT_TRUE(applied.ok()) << applied.message;
  EXPECT_TRUE(applied.changed);
}

// The proposal takes the run's cancel token: a run stopped before the call
// gets the Stop message, and nothing is applied.
TEST(ApiKerning, ProposalsStopWithTheRun) {
  Font font = api_font();
  set_kerning_pair(font, "m01", "A", "V", -40);
  ScriptContext context;
  // The flag is up before the run begins, so the proposal finds the stop as soon as it looks.
  context.stop_flag = std::make_shared<std::atomic<bool>>(true);
  ScriptLimits limits;
  // An injected clock: the hook, not a watchdog thread, looks at Stop, every
  // 10,000 instructions, so the short script reaches its call.
  limits.clock = [] { return Clock::time_point{}; };
  // pcall catches the stop and the print around it still runs, yet the run as a whole ends as not
  // ok: a script cannot turn a stop into a success. The last argument is true, so the groups would
  // be written if the stop were missed.
  const ScriptOutcome o =
      run_lua_script(font, "print(pcall(propose_kern_groups, 'm01', 0.1, true))", "en", ScriptLimit{}, context, limits);
  EXPECT_FALSE(o.ok());
  EXPECT_EQ(o.output, "false\tscript stopped (Stop button)\n");
}

// Class names are taken in French and in any mix of case, accents included: 'Rond' for the left
// side and 'FÛT' for the right. On {wght=700} the call succeeds with no values and a count of 0.
TEST(ApiKerning, SpaceClassesSpacesAndReportsItsValues) {
  const std::string script =
      "local r = space_classes('m01', {values = {['lower stem'] = 45}, classes = {n = {'Rond', 'FÛT'}}})\n"
      "print(math.type(r.spaced), r.values['lower stem'])\n"
      "r = space_classes('{wght=700}') print(next(r.values), r.spaced)";
  const ScriptOutcome o = run_on(api_font(), script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "integer\t45\nnil\t0\n");
  EXPECT_TRUE(o.changed);
  // n's right side, a stem by the override, takes the given value; its left
  // side, made round, keeps the value it measured itself. In m01 only.
  const Glyph& n = *glyph_by_name(*o.font, "n");
  EXPECT_EQ(n.layers.at("m01").contours[0].nodes[0].x, 50);
  // The width is rebuilt from its parts: 50 on the left, 80 for the stem from 50 to 130, and 45 on
  // the right, so 50 + 80 + 45 = 175.
  EXPECT_EQ(n.layers.at("m01").width, 175);
  EXPECT_EQ(n.layers.at("m02").width, 500);
}

// The first call has both an unknown master and a value one past the limit. The message is about
// the value, so that is checked before the master is looked up.
TEST(ApiKerning, RefusedCallsChangeNothing) {
  Font font = api_font();
  // With this axis {wght=700} is a position between 100 and 900, but still not a master, and
  // kerning pairs and groups belong to masters.
  font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  // Field names must match exactly: value is refused and not ignored, so a slip cannot pass for a
  // call without values. The keys of classes are single characters, which is why nn fails before
  // its classes matter.
  expect_refusals(
      font,
      {
          {"kern('nothing', 'A', 'V', 32768)", "crénage A V : 32768 hors de −32767 à 32767",
           "kerning A V: 32768 outside −32767 to 32767"},
          {"kern('Regular', 'A', 'V', -40)", "master « Regular » inconnu : masters m01, m02",
           "unknown master \"Regular\": masters m01, m02"},
          {"kern('{wght=700}', 'A', 'V', -40)", "crénage : « {wght=700} » n'est pas un master",
           "kerning: \"{wght=700}\" is not a master"},
          {"kern_groups({})", "argument n° 1 : mauvais type : table reçue, chaîne ou nombre attendu",
           "argument #1: wrong type: table given, string or number expected"},
          {"set_group('public.kern1.O')", "argument n° 2 : mauvais type : nil reçu, table attendue",
           "argument #2: wrong type: nil given, table expected"},
          {"propose_kern_groups('m01', 1.5)", "propose_kern_groups, seuil : 1.5 hors de 0 à 1",
           "propose_kern_groups, threshold: 1.5 outside 0 to 1"},
          {"propose_kern_groups('{wght=700}')", "groupes de crénage : « {wght=700} » n'est pas un master",
           "kerning groups: \"{wght=700}\" is not a master"},
          {"space_classes('m01', {classes = {nn = {'stem', 'stem'}}})", "space_classes : « nn » n'est pas un caractère",
           "space_classes: \"nn\" is not a character"},
          {"space_classes('m01', {classes = {n = {'stick', 'stem'}}})",
           "space_classes : classe « stick » inconnue (stem, round, arm, oblique)",
           "space_classes: unknown class \"stick\" (stem, round, arm, oblique)"},
          {"space_classes('m01', {value = {}})", "space_classes : champ « value » inconnu (values, classes)",
           "space_classes: unknown field \"value\" (values, classes)"},
          {"space_classes('m01', {values = {['lower stem'] = 40000}})",
           "space_classes lower stem : 40000 hors de −32767 à 32767", "space_classes lower stem: 40000 outside −32767 to 32767"},
          {"space_classes('Regular')", "master « Regular » inconnu : masters m01, m02",
           "unknown master \"Regular\": masters m01, m02"},
      });
}

}  // namespace
}  // namespace quillora::lua
