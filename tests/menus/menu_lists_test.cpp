// The nine menus as the search sees them: the lists of entries in both
// languages, each entry firing by the search, and the search itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/glyphdata/proposals.h"

#include <fstream>
#include <sstream>

#include "app/shell/app_state.h"
#include "app/services/build_settings.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/menus.h"
#include "commands/command_fixture.h"
#include "core/formats/glyphs/glyphs_file.h"
#include "core/glyphdata/demo.h"
#include "core/model/glyph_set.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "test_support.h"

namespace quillora {
namespace {

using ui::MenuCtx;
using ui::MenuEntry;
using ui::MenuMode;

// Every dialog of the test is cancelled unless a test answers it.
struct CancelledDialogs {
  // Installed with the fixture, so an entry that asks for a file gets an empty answer at once. A
  // test that needs a real answer installs its own responder over this one.
  CancelledDialogs() {
    set_file_dialog_responder([](const std::vector<std::string>&) { return std::optional<std::filesystem::path>(); });
  }
  // Drops whichever responder is installed last. One set by a test may hold references to that
  // test's locals, so it must not stay in place for the next test.
  ~CancelledDialogs() { set_file_dialog_responder({}); }
};

class MenuTest : public CommandTest {
 protected:
  // Builds the whole bar in Collect mode and returns what the menus put in the context. Labels
  // come out in the language of the moment, so entries collected before a language change no
  // longer match. The local ctx hides the fixture's member of the same name.
  std::vector<MenuEntry> collect() {
    MenuCtx ctx;
    ctx.mode = MenuMode::Collect;
    ui::menu_bar(s(), ctx);
    return ctx.entries;
  }
  // One line per entry: the path and label joined by " › ", a tab, the shortcut text.
  std::string listing() {
    std::string out;
    for (const MenuEntry& e : collect()) out += ui::menu_action_text(e.path, e.label) + "\t" + e.shortcut + "\n";
    return out;
  }
  void demo() { install_document(s(), std::make_shared<Font>(build_demo_project()), std::nullopt); }
  CancelledDialogs dialogs;
};

// An unreadable file gives an empty string, so a missing golden file shows as a mismatch with the
// listing rather than as a crash.
std::string golden(const std::string& name) {
  auto bytes = read_file(std::filesystem::path(QUILLORA_TEST_DATA) / "menus" / name);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST_F(MenuTest, TheBarListsTheEntriesOfTheNineMenusInBothLanguages) {
  demo();
  EXPECT_EQ(listing(), golden("collect_fr.txt"));
  english();
  EXPECT_EQ(listing(), golden("collect_en.txt"));
}

// The entries are collected once, then each one is looked up again by path and label in a newly
// built state. This relies on the new state speaking the same language and holding the same demo
// font, since labels and counts depend on both.
TEST_F(MenuTest, EveryEntryFiresOnceFromTheSearchOnAFreshState) {
  std::vector<MenuEntry> entries;
  {
    demo();
    entries = collect();
  }
  // Without this floor, an empty or cut-off list would let the loop below pass while testing
  // little or nothing.
  ASSERT_GT(entries.size(), 150u);
  for (const MenuEntry& e : entries) {
    // These reach the network or another program.
    if (e.label == "Vérifier les mises à jour maintenant" || e.label == "Relire dans Quillora Control") continue;
    if (std::find(e.path.begin(), e.path.end(), "Collection libre (OFL, téléchargée à la demande)") != e.path.end())
      continue;
    // An entry may change the language, the view or the document; a new state keeps those effects
    // from reaching the next entry.
    state = std::make_unique<AppState>();
    // The new state has to be given the fixture's context again before a frame runs on it.
    state->gui = &ctx;
    make_active_document(s(), std::make_shared<Font>(build_demo_project()), std::nullopt);
    MenuCtx invoke;
    invoke.mode = MenuMode::Invoke;
    invoke.target = ui::MenuTarget{e.path, e.label};
    frame([&] { ui::run_menu_bar_offscreen(s(), invoke); });
    EXPECT_TRUE(invoke.done) << ui::menu_action_text(e.path, e.label);
  }
}

TEST_F(MenuTest, TheBuiltInReferenceLoadsAndNamesTheSubmenu) {
  demo();
  // Finds the submenu's current title through an entry inside it: the last element of that entry's
  // path. An empty string means the entry was not listed.
  auto title_of_reference_menu = [&] {
    for (const MenuEntry& e : collect())
      if (e.label == "Inter Variable (intégrée, OFL)") return e.path.back();
    return std::string();
  };
  // Nothing chosen yet: the title alone.
  EXPECT_EQ(title_of_reference_menu(), "Fonte de référence des fantômes");
  MenuCtx invoke;
  invoke.mode = MenuMode::Invoke;
  // The title is read just before the call because it changes with the chosen font. view_menu is
  // called directly, so the path starts at the submenu, without the View menu's own title.
  invoke.target = ui::MenuTarget{{title_of_reference_menu()}, "Inter Variable (intégrée, OFL)"};
  frame([&] { ui::view_menu(s(), invoke); });
  // The entry must have fired and the profile must be there before the next lines dereference it.
  ASSERT_TRUE(invoke.done);
  ASSERT_TRUE(s().reference_profile);
  const std::string family = s().reference_profile->family;
  EXPECT_FALSE(family.empty());
  EXPECT_EQ(title_of_reference_menu(), "Fonte de référence des fantômes\u00a0: " + family + " · " +
                                           font_licence_label(*s().reference_profile, Lang::Fr));
}

TEST_F(MenuTest, ACountedLabelThatChangedIsNotFound) {
  font_->glyphs.clear();
  // With only f and i drawn, three ligatures can be built: f_f, f_i and f_f_i. Adding f_i below
  // leaves two, and since the count is part of the label, the entry's label changes too.
  Layer drawn = layer_of({box_contour(0, 0, 100, 100)});
  add("f", drawn);
  add("i", drawn);
  open(View::Font);
  const std::string three = "Ajouter les ligatures usuelles (3)";
  auto has = [&](const std::string& label) {
    for (const MenuEntry& e : collect())
      if (e.label == label) return true;
    return false;
  };
  EXPECT_TRUE(has(three));
  EXPECT_EQ(ui::glyph_menu_ligatures(s()), (std::vector<std::string>{"f_f", "f_i", "f_f_i"}));
  add("f_i", drawn);
  EXPECT_TRUE(has("Ajouter les ligatures usuelles (2)"));
  // The search chose the entry while it counted 3; it no longer exists.
  s().pending_menu_action = ui::MenuTarget{{"Glyphe"}, three};
  // Runs one complete frame by hand, in the order the window uses: input hook, NewFrame,
  // frame_update, Render. The pending action is taken up during that frame. ImGui needs a display
  // size before NewFrame.
  ImGui::GetIO().DisplaySize = ImVec2(1360, 860);
  RawInput in;
  input_hook(s(), ctx, in);
  ImGui::NewFrame();
  frame_update(s(), ctx);
  ImGui::Render();
  EXPECT_EQ(s().status_text, "Entrée de menu introuvable");
  english();
  // Again a count of 3 while the font now gives 2, this time to check the message in English.
  s().pending_menu_action = ui::MenuTarget{{"Glyph"}, "Add the usual ligatures (3)"};
  input_hook(s(), ctx, in);
  ImGui::NewFrame();
  frame_update(s(), ctx);
  ImGui::Render();
  EXPECT_EQ(s().status_text, "Menu entry not found");
}

TEST_F(MenuTest, TheSearchFindsEntriesByFoldedWords) {
  demo();
  const std::vector<MenuEntry> entries = collect();
  // Folds the query the way the search box needs it, then splits it at white space. A query that
  // leaves no word returns early with no result.
  auto found = [&](const std::string& query) {
    std::vector<std::string> words;
    std::istringstream in(ui::fold_for_search(query));
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<std::string> out;
    if (words.empty()) return out;
    for (const MenuEntry& e : ui::menu_search_results(entries, words)) out.push_back(ui::menu_action_text(e.path, e.label));
    return out;
  };
  const std::vector<std::string> saves = {"Fichier › Enregistrer", "Fichier › Enregistrer sous…"};
  EXPECT_EQ(found("ENREG"), saves);
  // Words are matched against the path as well as the label, and one matching word is not enough:
  // "fich" alone would also let in "Fichier › Nouvelle fonte".
  EXPECT_EQ(found("fich enreg"), saves);
  // The query has a straight apostrophe and the label a curly one; folding makes them meet.
  // Likewise "noeud" below finds "nœuds".
  EXPECT_EQ(found("d'accueil"), std::vector<std::string>{"Aide › Écran d’accueil"});
  EXPECT_EQ(found("accueil"), std::vector<std::string>{"Aide › Écran d’accueil"});
  EXPECT_EQ(found("aligner gauche"), (std::vector<std::string>{"Édition › Aligner les nœuds › À gauche",
                                                                "Tracé › Aligner les contours › À gauche"}));
  const auto nodes = found("noeud");
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes.front(), "Édition › Aligner les nœuds › À gauche");
  EXPECT_TRUE(found("…").empty());
  EXPECT_TRUE(found("'").empty());
  EXPECT_EQ(found("e").size(), 14u);  // never more than 14, in menu order
  EXPECT_EQ(found("e").front(), "Fichier › Nouvelle fonte");
}

TEST_F(MenuTest, TheGlyphsExportProposesACleanNameAndWritesAReadableFile) {
  // Slash, colon and backslash each become a hyphen while spaces stay, so "A/B: C" gives "A-B- C".
  EXPECT_EQ(ui::glyphs_export_name("A/B: C"), "A-B- C.glyphs");
  EXPECT_EQ(ui::glyphs_export_name("Un\\Deux"), "Un-Deux.glyphs");
  add("H", layer_of({box_contour(0, 0, 100, 700)}));
  font_->info.family = "A/B: C";
  open(View::Font);
  TempDir out;
  std::vector<std::string> asked;
  // Keeps the arguments, to check the proposed name, and answers with a path in the temporary
  // folder. This replaces the cancelling responder of the fixture.
  set_file_dialog_responder([&](const std::vector<std::string>& args) {
    asked = args;
    return std::optional<std::filesystem::path>(out.path() / "A-B- C.glyphs");
  });
  ASSERT_TRUE(invoke_entry(s(), ui::file_menu, "Exporter en .glyphs…"));
  EXPECT_NE(std::find(asked.begin(), asked.end(), "--filename=A-B- C.glyphs"), asked.end());
  EXPECT_EQ(s().status_text, "Écrit\u00a0: " + (out.path() / "A-B- C.glyphs").string());
  auto back = read_glyphs_file(out.path() / "A-B- C.glyphs", Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  // Only the file name is cleaned: the family inside the file keeps its slash and colon.
  EXPECT_EQ(back->info.family, "A/B: C");
  EXPECT_TRUE(glyph_index(*back, "H"));
  // Exporting is not saving, and it must not mark the document as changed either.
  EXPECT_FALSE(doc(s()).modified);
}

TEST_F(MenuTest, TheUpdateEntryOpensOnlyTheProductsOwnAddresses) {
  const std::string site = kProductSite;
  const std::string download = site + "/telecharger";
  // Each pair is the address received and the one opened. The fourth begins with the site's own
  // text yet names another host, so comparing the beginning alone would not do. Anything refused,
  // the empty string included, falls back to the download page.
  const std::pair<std::string, std::string> table[] = {
      {site + "/notes/1.4", site + "/notes/1.4"},
      {"", download},
      {"https://example.com/quillora", download},
      {site + ".example.com/x", download},
      {site + "/a b", download},
      {"javascript:alert(1)", download},
  };
  for (const auto& [url, opened] : table) EXPECT_EQ(ui::update_entry_address(url), opened) << url;
}

TEST_F(MenuTest, ATestSentenceGoesToThePreviewAndIsSaved) {
  english();
  // Typed preview text takes the place of the sample, so choosing a sentence has to clear it for
  // the sentence to show.
  s().preview_text_override = "typed";
  MenuCtx invoke;
  invoke.mode = MenuMode::Invoke;
  invoke.target = ui::MenuTarget{{"Test sentence in the preview"}, "Kerning pairs"};
  ui::view_menu(s(), invoke);
  ASSERT_TRUE(invoke.done);
  const std::string sentence =
      "The pairs AV, Ta, To, Ty, Ya, LT, PA and F. call for kerning that WAVY, VOYAGE and TYPO reveal at once.";
  EXPECT_EQ(s().settings.sample, sentence);
  EXPECT_FALSE(s().preview_text_override);
  EXPECT_EQ(doc(s()).view, View::Preview);
  // Reads the stored settings back, which shows that the choice was written at once and not just
  // kept in memory.
  EXPECT_EQ(load_settings(false).sample, sentence);
  // All sentences: 26 lines, kept when the language changes.
  invoke = {};
  invoke.mode = MenuMode::Invoke;
  invoke.target = ui::MenuTarget{{"Test sentence in the preview"}, "All sentences"};
  ui::view_menu(s(), invoke);
  // 25 line breaks separate 26 sentences, with none after the last.
  EXPECT_EQ(std::count(s().settings.sample.begin(), s().settings.sample.end(), '\n'), 25);
  const std::string all = s().settings.sample;
  invoke = {};
  invoke.mode = MenuMode::Invoke;
  // An empty path means the entry stands directly in the View menu, outside any submenu.
  invoke.target = ui::MenuTarget{{}, "Français"};
  frame([&] { ui::view_menu(s(), invoke); });
  EXPECT_EQ(s().lang, Lang::Fr);
  EXPECT_EQ(s().settings.sample, all);
}

TEST_F(MenuTest, InterfaceSizeStepsStayBetweenAFifthAndFive) {
  // At either end a further step stays put. In between, results land on tenths: 1.04 goes up to
  // 1.1 rather than 1.14, and 0.95 goes down to 0.9 rather than 0.85.
  EXPECT_FLOAT_EQ(ui::zoom_step(5.0f, 1), 5.0f);
  EXPECT_FLOAT_EQ(ui::zoom_step(0.2f, -1), 0.2f);
  EXPECT_FLOAT_EQ(ui::zoom_step(1.04f, 1), 1.1f);
  EXPECT_FLOAT_EQ(ui::zoom_step(0.95f, -1), 0.9f);
}

}  // namespace
}  // namespace quillora
