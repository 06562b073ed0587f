// File: creating, opening, closing, saving and handing on documents, the
// crossing of two fonts and the Glyphs export.
#include <memory>

#include "app/shell/app_state.h"
#include "app/commands/frame.h"
#include "app/shell/documents.h"
#include "app/services/export_run.h"
#include "app/shell/font_facts.h"
#include "app/shell/lang_text.h"
#include "app/shell/opening.h"
#include "app/services/review_bridge.h"
#include "app/shell/saving.h"
#include "app/specimen/card_batch.h"
#include "app/specimen/specimen_jobs.h"
#include "app/ui/info/font_info.h"
#include "app/ui/menu_bodies.h"
#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/load_font_file.h"
#include "core/formats/openable_files.h"
#include "core/interpolation/crossing.h"
#include "platform/file_dialog.h"

namespace quillora::ui {
namespace {

constexpr TextPair kCardsTip{
    "Une fonte par image du dossier (fiches de spécimen, planches d’alphabets), avec le texte de chaque image dans "
    "nom.txt ou transcription.txt\u00a0; fontes et rapports dans le sous-dossier «\u00a0fontes\u00a0».",
    "One font per image in the folder (specimen cards, alphabet sheets), with each image's text in name.txt or "
    "transcription.txt; fonts and reports in the “fontes” subfolder."};
constexpr TextPair kReviewTip{
    "Enregistre la fonte et l’ouvre dans Quillora Control, l’outil gratuit de relecture, sur le glyphe en cours. "
    "Control suit ensuite chaque enregistrement.",
    "Saves the font and opens it in Quillora Control, the free review tool, on the current glyph. Control then "
    "follows every save."};

void dialog_failed(AppState& s, const std::string& why) { show_error(s, why); }

void open_ufo_folder(AppState& s) {
  auto chosen = folder_dialog(tr(s.lang, "Choisir un dossier .ufo", "Choose a .ufo folder"));
  // The dialog result has two layers: the outer one holds an error if the dialog failed, the inner
  // one is empty if nothing was chosen. `**chosen` may be read only after both have been tested.
  if (!chosen) return dialog_failed(s, chosen.error());
  if (*chosen) open_path(s, **chosen);
}

// Crosses the open font with one loaded from disk and installs the result as a document. Every
// early return comes before install_document, so a cancelled dialog, a file that fails to load or
// two fonts without a common character install nothing.
void cross_with_another_font(AppState& s) {
  auto chosen =
      open_file_dialog(tr(s.lang, "Fonte à croiser avec la fonte ouverte", "Font to cross with the open font"),
                       {{tr(s.lang, "Fontes et sources", "Fonts and sources"), openable_extensions()}});
  if (!chosen) return dialog_failed(s, chosen.error());
  if (!*chosen) return;
  auto other = load_font_file(**chosen, s.lang);
  if (!other) return report_open_failure(s, **chosen, other.error());
  CrossResult crossed = cross_fonts(*doc(s).font, *other);
  if (crossed.crossed == 0)
    return show_error(s, tr(s.lang, "Les deux fontes n’ont aucun caractère en commun.",
                            "The two fonts have no character in common."));
  // Only the font member is moved out of `crossed`, so its counts can still be read for the status
  // message below.
  install_document(s, std::make_shared<Font>(std::move(crossed.font)), std::nullopt);
  doc(s).modified = true;
  doc(s).view = View::Cross;
  // With 52 crossed glyphs, 3 strained and 7 unmatched, the English text reads "52 glyphs crossed
  // · 3 under high strain, swap advised · 7 without counterpart in the second font".
  set_status(s, std::to_string(crossed.crossed) + (tr(s.lang, " glyphes croisés · ", " glyphs crossed · ")) +
                    std::to_string(crossed.strained.size()) +
                    (tr(s.lang, " très tendus, échange conseillé · ", " under high strain, swap advised · ")) +
                    std::to_string(crossed.unmatched.size()) +
                    (tr(s.lang, " sans équivalent dans la seconde fonte", " without counterpart in the second font")));
}

void export_glyphs(AppState& s) {
  auto chosen = save_file_dialog(tr(s.lang, "Exporter en .glyphs", "Export as .glyphs"), {{"Glyphs", {"glyphs"}}},
                                 glyphs_export_name(doc(s).font->info.family));
  if (!chosen) return dialog_failed(s, chosen.error());
  if (!*chosen) return;
  // A failed write shows its error and returns, so the "Written" status appears only after a
  // successful one.
  if (auto written = write_glyphs_file(*doc(s).font, **chosen, s.lang); !written) return show_error(s, written.error());
  set_status(s, std::string(tr(s.lang, "Écrit\u00a0: ", "Written: ")) + (*chosen)->string());
}

}  // namespace

// Replaces the path separators and the colon, so that the family name cannot be read as a folder
// or drive: "A/B: Text" gives "A-B- Text.glyphs". Working byte by byte leaves accented letters
// whole, since no byte of a multi-byte UTF-8 character is ASCII. An empty family gives just
// ".glyphs".
std::string glyphs_export_name(std::string_view family) {
  std::string name(family);
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '-';
  return name + ".glyphs";
}

// The order of the calls is the order of the entries. menu_item only reports the choice and the
// action is called on the spot, before the entries below are evaluated, so code further down must
// not rely on document data read earlier in the run.
void file_menu(AppState& s, MenuCtx& ctx) {
  if (menu_item(ctx, tr(s.lang, "Nouvelle fonte", "New font"), "Ctrl+N")) new_document(s);
  if (menu_item(ctx, tr(s.lang, "Nouvelle fonte manuscrite…", "New handwritten font…"))) s.handwritten.open = true;
  if (menu_item(ctx, tr(s.lang, "Ouvrir…", "Open…"), "Ctrl+O")) open_dialog(s);
  if (menu_item(ctx, tr(s.lang, "Ouvrir un dossier UFO…", "Open UFO folder…"))) open_ufo_folder(s);
  submenu(ctx, tr(s.lang, "Fichiers récents", "Recent files"), [&](MenuCtx& c) { open_recent_menu(c, s); });
  if (menu_item(ctx, tr(s.lang, "Croiser avec une autre fonte…", "Cross with another font…")))
    cross_with_another_font(s);
  if (menu_item(ctx, tr(s.lang, "Importer un spécimen scanné…", "Import a scanned specimen…")))
    import_specimen_image(s);
  if (menu_item(ctx, tr(s.lang, "Importer un dossier de fiches…", "Import a folder of cards…"), {}, kCardsTip.in(s.lang)))
    card_batch_folder_dialog(s);
  if (menu_item(ctx, tr(s.lang, "Grille d’écriture…", "Writing grid…"))) show_writing_grid(s.grid);
  menu_separator(ctx);
  if (menu_item(ctx, tr(s.lang, "Fermer la fonte", "Close the font"), "Ctrl+W")) close_document(s);
  if (menu_item(ctx, tr(s.lang, "Enregistrer", "Save"), "Ctrl+S")) save_document(s, true);
  if (menu_item(ctx, tr(s.lang, "Enregistrer sous…", "Save as…"), "Ctrl+Shift+S")) save_as(s, true);
  menu_separator(ctx);
  if (menu_item(ctx, tr(s.lang, "Infos de fonte…", "Font info…"), "Ctrl+I")) show_font_info(s);
  if (menu_item(ctx, tr(s.lang, "Exporter en .glyphs…", "Export as .glyphs…"))) export_glyphs(s);
  if (menu_item(ctx, tr(s.lang, "Exporter…", "Export…"), "Ctrl+E")) open_export_window(s);
  menu_separator(ctx);
  if (menu_item(ctx, tr(s.lang, "Relire dans Quillora Control", "Review in Quillora Control"), "Ctrl+Shift+C",
                kReviewTip.in(s.lang)))
    send_to_review_tool(s);
  menu_separator(ctx);
  // As the window's close box: each unsaved document is asked about.
  if (menu_item(ctx, tr(s.lang, "Quitter", "Quit"), "Ctrl+Q")) s.close_requested = true;
}

}  // namespace quillora::ui
