#include <gtest/gtest.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/services/font_facts.h"
#include "app/ui/main_frame.h"
#include "app/ui/menus.h"
#include "app/ui/status_line.h"
#include "app/ui/widgets.h"
#include "model/font.h"
#include "app_fixture.h"
#include "imgui_fixture.h"

using namespace quillora;
using namespace quillora::ui;

namespace {

using NullContext = ScriptedContext;

class MainFrameTest : public ImGuiTest {
 protected:
  void SetUp() override {
    ImGuiTest::SetUp();
    state = new_app_state({"quillora"}, ctx);
    state->lang = Lang::Fr;
  }
  // One frame of the main window at the given size.
  void frame_at(float w, float h = 860) {
    ImGui::GetIO().DisplaySize = ImVec2(w, h);
    RawInput in;
    input_hook(*state, ctx, in);
    ImGui::NewFrame();
    frame_update(*state, ctx);
    ImGui::Render();
  }
  std::vector<const RecordedWidget*> find(std::string_view label) {
    std::vector<const RecordedWidget*> out;
    for (const auto& w : widget_record())
      if (w.label == label) out.push_back(&w);
    return out;
  }
  NullContext ctx;
  std::unique_ptr<AppState> state;
};

}  // namespace

TEST(DocumentLabels, SplitAtSeparatorDropsTheSharedLeadingWords) {
  struct Case {
    const char* label;
    std::vector<std::string> all;
    const char* expected;
  };
  const Case cases[] = {
      {"Garamond Pro Bold", {"Garamond Pro Bold", "Garamond Pro Italic"}, "Bold"},
      {"Garamond Pro Bold", {"Garamond Pro Bold", "Garamond Pro Bold Italic"}, "Bold"},
      {"Garamond Pro Bold", {"Garamond Pro Bold", "Garamond"}, "Garamond Pro Bold"},      // an other of one word
      {"Garamond", {"Garamond", "Garamond Pro"}, "Garamond"},                            // one word left
      {"Garamond Pro Bold", {"Garamond Pro Bold", "Futura Bold"}, "Garamond Pro Bold"},  // no other
      {"Garamond Pro Bold", {"Garamond Pro Bold", "Garamond Pro Bold"}, "Garamond Pro Bold"},  // identical
      {"A B C", {"A B C", "A B D", "A X"}, "B C"},  // every other must share the words
  };
  for (const auto& c : cases) EXPECT_EQ(split_at_separator(c.label, c.all), c.expected) << c.label;
}

TEST(ViewTabs, NarrowRowsGoCompactThenFoldButKeepThree) {
  const std::vector<float> widths(8, 60), compact(8, 50);
  struct Case {
    float available;
    size_t documents;
    bool compact;
    size_t visible;
  };
  const Case cases[] = {
      {2000, 1, false, 8},  // room for all
      {600, 1, true, 8},    // 8 × 50 + 14 + 10 = 424 with 112 for one document tab
      {400, 1, true, 4},    // 30 + 52 × 4 = 238 leaves 112
      {300, 1, true, 3},    // folded down to three
      {100, 1, true, 3},    // never fewer than three
  };
  for (const auto& c : cases) {
    const ViewTabPlan plan = plan_view_tabs(widths, compact, c.documents, c.available, 20);
    EXPECT_EQ(plan.compact, c.compact) << c.available;
    EXPECT_EQ(plan.visible, c.visible) << c.available;
  }
  EXPECT_EQ(view_tab_items(false).size(), 7u);
  EXPECT_EQ(view_tab_items(true).size(), 8u);
}

TEST_F(MainFrameTest, TabsOfTheTopBarSwitchTheViewAndFoldIntoMore) {
  state->show_welcome = false;  // its "Labo" link would be found too
  frame_at(1360);
  // "Édition" is also the Edit menu's title.
  for (const char* tab : {"Fonte", "Aperçu", "Affiche", "Planche", "Collisions", "Labo"})
    EXPECT_EQ(find(tab).size(), 1u) << tab;
  EXPECT_EQ(find("Édition").size(), 2u);
  EXPECT_TRUE(find("Croisement").empty());  // no crossing sources
  ASSERT_EQ(find("Sans titre").size(), 2u);  // the tab and its painted label
  EXPECT_EQ(find("Sans titre")[0]->selected, std::optional<bool>(true));
  EXPECT_TRUE(find("…").empty());

  // A narrow top bar keeps three view tabs and folds the rest into "…".
  state->view = View::Lab;
  ImGui::GetIO().DisplaySize = ImVec2(560, 860);
  frame_at(560);
  for (const char* tab : {"Fonte", "Aperçu"}) EXPECT_EQ(find(tab).size(), 1u) << tab;
  EXPECT_EQ(find("Édition").size(), 2u);
  EXPECT_TRUE(find("Labo").empty());
  ASSERT_EQ(find("…").size(), 1u);
  EXPECT_EQ(find("…")[0]->selected, std::optional<bool>(true));  // the current view is folded
  EXPECT_NE(find("…")[0]->tooltip.find("Autres vues\xC2\xA0: Affiche, Planche, Collisions, Labo"), std::string::npos)
      << find("…")[0]->tooltip;
}

TEST_F(MainFrameTest, DocumentTabsNameTheirFontsAndNewAddsOne) {
  new_document(*state);  // on a fresh start the untitled font is the new document
  EXPECT_EQ(state->documents.size(), 1u);
  EXPECT_FALSE(state->show_welcome);
  new_document(*state);
  ASSERT_EQ(state->documents.size(), 2u);
  EXPECT_EQ(state->active, 1u);
  // Equal families and equal master names: the family alone.
  EXPECT_EQ(document_entries(*state),
            (std::vector<DocumentEntry>{{"Sans titre", false}, {"Sans titre", false}}));
  state->modified = true;
  switch_document(*state, 0);
  EXPECT_EQ(state->active, 0u);
  EXPECT_EQ(document_entries(*state)[1], (DocumentEntry{"Sans titre", true}));
  switch_document(*state, 1);
  close_document(*state);  // unsaved changes: it stays open
  EXPECT_EQ(state->documents.size(), 2u);
  state->modified = false;
  close_document(*state);
  EXPECT_EQ(state->documents.size(), 1u);
  close_document(*state);  // the last one gives a fresh untitled font
  EXPECT_EQ(state->documents.size(), 1u);
  EXPECT_TRUE(state->show_welcome);
}

TEST_F(MainFrameTest, MenusListFireAndRecordTheirEntries) {
  MenuCtx collect;
  collect.mode = MenuMode::Collect;
  frame([&] { menu_bar(*state, collect); });
  // The whole lists are checked by the menus tests; here the shell's own entries.
  const std::vector<MenuEntry> expected = {
      {{"Fichier"}, "Nouvelle fonte", "Ctrl+N"},
      {{"Fichier"}, "Enregistrer sous…", "Ctrl+Shift+S"},
      {{"Édition"}, "Rétablir", "Ctrl+Shift+Z"},
      {{"Affichage"}, "Comparer avec…", ""},
      {{"Aide"}, "Écran d’accueil", ""},
  };
  for (const MenuEntry& e : expected)
    EXPECT_NE(std::find(collect.entries.begin(), collect.entries.end(), e), collect.entries.end()) << e.label;

  // The search finds entries by folded words in any order.
  EXPECT_EQ(fold_for_search("Écran d’accueil Œuvre"), "ecran d accueil oeuvre");
  EXPECT_EQ(menu_search_results(collect.entries, {"fonte", "fichier"}).size(), 5u);
  // Recent files are entries of their own, labelled with the full path.
  state->settings.recent = {"/tmp/a/Un.quillora"};
  MenuCtx with_recent;
  with_recent.mode = MenuMode::Collect;
  frame([&] { menu_bar(*state, with_recent); });
  EXPECT_NE(std::find(with_recent.entries.begin(), with_recent.entries.end(),
                      MenuEntry{{"Fichier", "Fichiers récents"}, "/tmp/a/Un.quillora", ""}),
            with_recent.entries.end());
  EXPECT_EQ(menu_search_results(collect.entries, {"accueil", "ecran"}).size(), 1u);
  EXPECT_TRUE(menu_search_results(collect.entries, {"ctrl"}).empty());  // shortcuts are not searched

  // A chosen search result fires on the next frame and records its place.
  state->view = View::Edit;
  state->pending_menu_action = MenuTarget{{"Aide"}, "Écran d’accueil"};
  frame_at(1360);
  EXPECT_EQ(state->view, View::Font);
  EXPECT_EQ(state->last_action, "Aide › Écran d’accueil");
  EXPECT_FALSE(state->pending_menu_action);
  state->pending_menu_action = MenuTarget{{"Fichier"}, "Quitter"};
  frame_at(1360);
  EXPECT_EQ(state->status_text, "Entrée de menu introuvable");

  // Two equal entries: only the first fires; a checkbox flips without recording.
  MenuCtx invoke;
  invoke.mode = MenuMode::Invoke;
  invoke.target = MenuTarget{{"M"}, "A"};
  std::string last;
  invoke.last_action = &last;
  int fired = 0;
  bool box = false;
  frame([&] {
    submenu(invoke, "M", [&](MenuCtx& c) {
      fired += menu_item(c, "A");
      fired += menu_item(c, "A");
    });
    invoke.done = false;
    invoke.target = MenuTarget{{"M"}, "Box"};
    submenu(invoke, "M", [&](MenuCtx& c) { menu_checkbox(c, "Box", box); });
  });
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(last, "M › A");
  EXPECT_TRUE(box);
  EXPECT_FLOAT_EQ(menu_max_height(200), 120);
  EXPECT_FLOAT_EQ(menu_max_height(1000), 880);
}

TEST_F(MainFrameTest, StatusLineAndStartupOptions) {
  // The untitled font holds the latin1 characters, undrawn.
  EXPECT_EQ(font_summary(*state->font, 0, Lang::Fr), "190\xC2\xA0glyphes · 1\xC2\xA0master · UPM 1000");
  EXPECT_EQ(font_summary(Font{}, 0, Lang::Fr), "0\xC2\xA0glyphe · 1\xC2\xA0master · UPM 1000");
  EXPECT_EQ(font_summary(Font{}, 0, Lang::En), "0\xC2\xA0glyphs · 1\xC2\xA0master · UPM 1000");
  EXPECT_EQ(slow_frame_text(25), "");
  EXPECT_EQ(slow_frame_text(26), "26\xC2\xA0ms");
  // As many characters kept on each side: an even maximum leaves one unused.
  EXPECT_EQ(shorten_middle("abcdefghijklmnop", 12), "abcde…lmnop");
  EXPECT_EQ(shorten_middle("abcdefghij", 5), "ab…ij");
  EXPECT_EQ(shorten_middle("abcdefghij", 6), "ab…ij");
  EXPECT_EQ(shorten_middle("abcde", 5), "abcde");
  EXPECT_EQ(shorten_middle(std::string(50, 'x'), 44).size(), 43u + 2);  // 43 characters, "…" is 3 bytes
  EXPECT_EQ(shorten_middle("court", 12), "court");
  EXPECT_EQ(shorten_middle("éééééééééééééééé", 5), "éé…éé");

  struct Case {
    const char* option;
    View view;
  };
  const Case cases[] = {{"--view=edit", View::Edit}, {"--view=planche", View::Board}, {"--view=board", View::Board},
                        {"--view=Edit", View::Font}, {"--view=", View::Font}};
  for (const auto& c : cases) {
    state->view = View::Font;
    apply_startup_options(*state, {"quillora", c.option});
    EXPECT_EQ(state->view, c.view) << c.option;
  }
  // Options apply in order; --dump asks for the report.
  apply_startup_options(*state, {"quillora", "--view=lab", "--dump", "--view=preview"});
  EXPECT_EQ(state->view, View::Preview);
  EXPECT_TRUE(state->dump_requested);
  const std::string dock = "dock 2 haut 0 « Texte » · bas 0 « Compilation »\n"
                           "grille fenêtre fermée, 0 cases lues, seuil 128, squelettes oui, pose directe\n"
                           "spécimen fenêtre fermée, 0 taches, 0 retenues, 0 signes, seuil 128, sortie fantômes\n"
                           "collisions : 0 paires balayées · 0 collisions · 0 réglées · filtre toutes · sélection aucune · "
                           "balayages 0\n"
                           "menu scripts : Fenêtre Scripts… | Exécuter un script Lua… | Ouvrir le dossier des greffons\n"
                           "scripts : fenêtre fermée · aucun script\n"
                           "pinceau de la fonte fermé Pinceau 8\u2013130 échelle 1 calques 0\n"
                           "filtre aucun aperçu aucun\n";
  EXPECT_EQ(state_report(*state), "vue preview\n" + dock);
  state->slowest_command_ms = 31.6;
  EXPECT_EQ(state_report(*state), "vue preview\n" + dock + "image la plus lente pendant le scénario : 32 ms\n");
}

TEST_F(MainFrameTest, ZoomFitsTheMinimumWindowAndSizeIsKept) {
  state->zoom_factor = 1.5f;
  frame_at(1320 / 1.5f, 900 / 1.5f);
  EXPECT_NEAR(state->zoom_factor, 1.2f, 1e-4);
  EXPECT_NEAR(state->settings.ui_zoom, 1.2f, 1e-4);
  state->zoom_factor = 0.1f;
  frame_at(1360);
  EXPECT_FLOAT_EQ(state->zoom_factor, 0.2f);
  EXPECT_FLOAT_EQ(state->settings.window_w, 272);
}

TEST_F(MainFrameTest, DocumentMenuListsSixRecentFilesAndLabelsFitTheirBudget) {
  std::vector<std::string> recent;
  for (int i = 0; i < 10; ++i) recent.push_back("/fonts/f" + std::to_string(i) + ".quillora");
  frame([&] { document_menu(true, recent); });
  EXPECT_EQ(find("New font").size(), 1u);
  EXPECT_EQ(find("Open…").size(), 1u);
  EXPECT_EQ(find("f5.quillora").size(), 1u);
  EXPECT_TRUE(find("f6.quillora").empty());

  frame([&] {
    const FontId font = proportional(12.5f);
    const std::vector<std::string> all = {"Garamond Pro Bold", "Garamond Pro Italic"};
    // Wide enough: whole; a little short: the words the tabs share go first.
    EXPECT_EQ(fit_document_label("Garamond Pro Bold", false, 1000, font, all), "Garamond Pro Bold");
    EXPECT_EQ(fit_document_label("Garamond Pro Bold", false, text_size(font, "Bold").x + 44, font, all), "Bold");
    // Shortened with "…", the modified mark kept; never below one character.
    const std::string cut = fit_document_label("Garamond Pro Bold", true, text_size(font, "B… •").x + 44, font, all);
    EXPECT_EQ(cut, "B… •");
    EXPECT_EQ(fit_document_label("X", true, 0, font, {"X"}), "X •");
    EXPECT_EQ(fit_document_label("Futura", false, 0, font, {"Futura"}), "F…");
  });
}
