// File: creating, opening, closing, saving and handing on documents, the
// crossing of two fonts and the Glyphs export.
#include <memory>

#include "app/shell/app_state.h"
#include "app/commands/frame.h"
#include "app/shell/documents.h"
#include "app/services/export_run.h"
#include "app/services/font_facts.h"
#include "app/shell/opening.h"
#include "app/services/review_bridge.h"
#include "app/shell/saving.h"
#include "app/specimen/card_batch.h"
#include "app/specimen/specimen_jobs.h"
#include "app/ui/info/font_info.h"
#include "app/ui/menu_bodies.h"
#include "formats/glyphs/glyphs_file.h"
#include "formats/load_font_file.h"
#include "interpolation/crossing.h"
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
  const bool en = english(s);
  auto chosen = folder_dialog(en ? "Choose a .ufo folder" : "Choisir un dossier .ufo");
  if (!chosen) return dialog_failed(s, chosen.error());
  if (*chosen) open_path(s, **chosen);
}

void cross_with_another_font(AppState& s) {
  const bool en = english(s);
  auto chosen = open_file_dialog(
      en ? "Font to cross with the open font" : "Fonte à croiser avec la fonte ouverte",
      {{en ? "Fonts and sources" : "Fontes et sources",
        {"quillora", "inkhollow", "glyphs", "glyphspackage", "ufo", "designspace", "ttf", "otf", "ttc", "otc",
         "woff", "woff2"}}});
  if (!chosen) return dialog_failed(s, chosen.error());
  if (!*chosen) return;
  auto other = load_font_file(**chosen);
  if (!other) return report_open_failure(s, **chosen, other.error());
  CrossResult crossed = cross_fonts(*s.font, *other);
  if (crossed.crossed == 0)
    return show_error(s, en ? "The two fonts have no character in common."
                            : "Les deux fontes n’ont aucun caractère en commun.");
  install_document(s, std::make_shared<Font>(std::move(crossed.font)), std::nullopt);
  s.modified = true;
  s.view = View::Cross;
  set_status(s, std::to_string(crossed.crossed) + (en ? " glyphs crossed · " : " glyphes croisés · ") +
                    std::to_string(crossed.strained.size()) +
                    (en ? " under high strain, swap advised · " : " très tendus, échange conseillé · ") +
                    std::to_string(crossed.unmatched.size()) +
                    (en ? " without counterpart in the second font" : " sans équivalent dans la seconde fonte"));
}

void export_glyphs(AppState& s) {
  const bool en = english(s);
  auto chosen = save_file_dialog(en ? "Export as .glyphs" : "Exporter en .glyphs", {{"Glyphs", {"glyphs"}}},
                                 glyphs_export_name(s.font->info.family));
  if (!chosen) return dialog_failed(s, chosen.error());
  if (!*chosen) return;
  if (auto written = write_glyphs_file(*s.font, **chosen); !written) return show_error(s, written.error());
  set_status(s, std::string(en ? "Written: " : "Écrit\u00a0: ") + (*chosen)->string());
}

}  // namespace

std::string glyphs_export_name(std::string_view family) {
  std::string name(family);
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '-';
  return name + ".glyphs";
}

void file_menu(AppState& s, MenuCtx& ctx) {
  const bool en = english(s);
  if (menu_item(ctx, en ? "New font" : "Nouvelle fonte", "Ctrl+N")) new_document(s);
  if (menu_item(ctx, en ? "New handwritten font…" : "Nouvelle fonte manuscrite…")) s.handwritten.open = true;
  if (menu_item(ctx, en ? "Open…" : "Ouvrir…", "Ctrl+O")) open_dialog(s);
  if (menu_item(ctx, en ? "Open UFO folder…" : "Ouvrir un dossier UFO…")) open_ufo_folder(s);
  submenu(ctx, en ? "Recent files" : "Fichiers récents", [&](MenuCtx& c) { open_recent_menu(c, s); });
  if (menu_item(ctx, en ? "Cross with another font…" : "Croiser avec une autre fonte…")) cross_with_another_font(s);
  if (menu_item(ctx, en ? "Import a scanned specimen…" : "Importer un spécimen scanné…")) import_specimen_image(s);
  if (menu_item(ctx, en ? "Import a folder of cards…" : "Importer un dossier de fiches…", {}, kCardsTip.pick(en)))
    card_batch_folder_dialog(s);
  if (menu_item(ctx, en ? "Writing grid…" : "Grille d’écriture…")) s.grid.window_open = true;
  menu_separator(ctx);
  if (menu_item(ctx, en ? "Close the font" : "Fermer la fonte", "Ctrl+W")) close_document(s);
  if (menu_item(ctx, en ? "Save" : "Enregistrer", "Ctrl+S")) save_document(s);
  if (menu_item(ctx, en ? "Save as…" : "Enregistrer sous…", "Ctrl+Shift+S")) save_as(s);
  menu_separator(ctx);
  if (menu_item(ctx, en ? "Font info…" : "Infos de fonte…", "Ctrl+I")) show_font_info(s);
  if (menu_item(ctx, en ? "Export as .glyphs…" : "Exporter en .glyphs…")) export_glyphs(s);
  if (menu_item(ctx, en ? "Export…" : "Exporter…", "Ctrl+E")) open_export_window(s);
  menu_separator(ctx);
  if (menu_item(ctx, en ? "Review in Quillora Control" : "Relire dans Quillora Control", "Ctrl+Shift+C",
                kReviewTip.pick(en)))
    send_to_review_tool(s);
  menu_separator(ctx);
  // As the window's close box: each unsaved document is asked about.
  if (menu_item(ctx, en ? "Quit" : "Quitter", "Ctrl+Q")) s.close_requested = true;
}

}  // namespace quillora::ui
