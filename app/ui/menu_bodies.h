#pragma once
// The bodies of the nine menus of the bar, one file each under app/ui/menus/,
// and the small pieces they share.
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

#include "app/ui/command_menus.h"
#include "app/ui/menus.h"
#include "core/common/text.h"
#include "base/lang_text.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

void file_menu(AppState& state, MenuCtx& ctx);
void edit_menu(AppState& state, MenuCtx& ctx);
void align_nodes_menu(AppState& state, MenuCtx& ctx);
void glyph_menu(AppState& state, MenuCtx& ctx);
void path_menu(AppState& state, MenuCtx& ctx);
void seam_submenu(AppState& state, MenuCtx& ctx);
void curvature_submenu(AppState& state, MenuCtx& ctx);
void skeleton_submenu(AppState& state, MenuCtx& ctx);
void filters_menu(AppState& state, MenuCtx& ctx);
void automations_menu(AppState& state, MenuCtx& ctx);
void scripts_menu(AppState& state, MenuCtx& ctx);
void view_menu(AppState& state, MenuCtx& ctx);
void help_menu(AppState& state, MenuCtx& ctx);

// A separator between groups of entries, drawn in the Show mode only.
void menu_separator(const MenuCtx& ctx);

// The usual ligatures, the doubled characters and the three counted lists of
// the Glyph menu for the active document's current master.
std::vector<uint32_t> glyph_menu_accented(const AppState& state);
// The three lists above, kept in the state until the font changes.
const GlyphMenuCounts& glyph_menu_counts(AppState& state);
std::vector<std::string> glyph_menu_ligatures(const AppState& state);
std::vector<std::string> glyph_menu_doubled(const AppState& state);

// Glyph › Decompose components and Ctrl+Shift+D on the edited layers.
void decompose_edited_layers(AppState& state);

// The outline repairs of the Path menu and the shortcuts on the target
// glyphs' edited layers.
enum class LayerRepair : uint8_t { Direction, Overlap, Smooth, Tidy, Extremes };
void repair_edited_layers(AppState& state, LayerRepair repair);

// The name a Glyphs export proposes: the family with "/", "\" and ":" as "-".
std::string glyphs_export_name(std::string_view family);

// The address the update entry opens: the manifest's when it is an https
// address of the product's own site, else the download page.
std::string update_entry_address(std::string_view manifest_url);

// The 26 test sentences of the preview: labels and sentences in both languages.
struct TestSentence {
  TextPair label;
  TextPair sentence;
};
extern const TestSentence kTestSentences[26];
// The sentences of one language joined by line feeds.
std::string all_test_sentences(Lang lang);

// The interface zoom steps of View › Interface size, 0.2 to 5.0 in tenths.
float zoom_step(float zoom, int direction);

}  // namespace quillora::ui
