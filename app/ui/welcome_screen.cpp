/*
 * Lays out and paints the start page in one pass per frame, by absolute screen coordinates, and
 * carries out the one choice made on it. Heights of wrapped text and links are measured before
 * anything is placed, because the number of recent rows depends on the room they leave. The
 * measuring helpers and the drawing code therefore have to use the same font sizes, paddings and
 * gaps. Clicks are only noted while the page is drawn; the action runs at the end, after the page
 * has been hidden through the application state.
 */
#include "app/ui/welcome_screen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/specimen/specimen_jobs.h"
#include "app/shell/documents.h"
#include "app/shell/opening.h"
#include "app/services/service_helpers.h"
#include "app/ui/icons.h"
#include "app/ui/status_line.h"
#include "app/ui/widgets.h"
#include "core/glyphdata/demo.h"
#include "core/model/font.h"

namespace quillora::ui {
namespace {

// Serves both to count the rows that fit and to draw them, so the two cannot drift apart.
constexpr float kRowHeight = 34;
constexpr size_t kMostRecent = 6;

// `shortcut` is tested by its first character, so a card without one holds an empty string, not
// null.
struct Card {
  const char* fr_title;
  const char* en_title;
  const char* shortcut;
  IconKind icon;
  const char* fr_text;
  const char* en_text;
};

// The order is tied to Card0, Card1 and Card2 in `welcome_screen`, which adds the index to Card0;
// the column's card width also assumes three entries.
constexpr Card kCards[] = {
    {"Nouvelle fonte vide", "New empty font", "Ctrl+N", IconKind::Plus,
     "Le jeu latin, prêt à dessiner. Les glyphes vides montrent un fantôme gris à adopter ou à redessiner.",
     "The Latin set, ready to draw. Empty glyphs show a grey ghost to adopt or redraw."},
    {"Fonte manuscrite…", "Handwritten font…", "", IconKind::Brush,
     "Hauteurs, pente, jeu de caractères et pinceau\xC2\xA0: l’assistant prépare tout, on trace au stylet.",
     "Heights, slant, character set and brush: the assistant prepares everything, you draw with the pen."},
    {"Ouvrir…", "Open…", "Ctrl+O", IconKind::Picture,
     "Glyphs, UFO, designspace, TTF, OTF, WOFF\xC2\xA0; ou glissez le fichier sur la fenêtre.",
     "Glyphs, UFO, designspace, TTF, OTF, WOFF; or drop the file on the window."},
};

struct Link {
  const char* fr;
  const char* en;
};
// In the order of Demo, Specimen, Grid and Lab in `welcome_screen`: a click adds the index to
// Demo, so a link moved here alone would start another's action.
constexpr Link kLinks[] = {{"Fonte de démonstration", "Demo font"},
                           {"Importer un spécimen scanné…", "Import a scanned specimen…"},
                           {"Grille d’écriture…", "Writing grid…"},
                           {"Labo", "Lab"}};

// Wrapped text at size 13.5, line height 18.5: laid out by the toolkit, then
// painted line by line so that the height is the one the layout gives.
std::vector<std::string> wrap_lines(std::string_view text, float width) {
  std::vector<std::string> lines;
  ImFont* font = interface_font(proportional(13.5f));
  const char* p = text.data();
  const char* end = text.data() + text.size();
  while (p < end) {
    // The first argument is a scale relative to the font's own size, not a size in pixels.
    const char* cut = font->CalcWordWrapPositionA(13.5f / font->FontSize, p, end, width);
    // When not even one character fits, the cut could stay at the start; moving on regardless
    // keeps the loop from running forever.
    if (cut == p) cut = p + 1;
    lines.emplace_back(p, cut);
    while (cut < end && *cut == ' ') ++cut;
    p = cut;
  }
  return lines;
}

float paint_wrapped(ImDrawList* dl, Point2 at, Rgba colour, std::string_view text, float width) {
  const auto lines = wrap_lines(text, width);
  for (size_t i = 0; i < lines.size(); ++i)
    paint_text(dl, proportional(13.5f), {at.x, at.y + 18.5f * float(i)}, colour, lines[i]);
  return 18.5f * float(lines.size());
}

// The product mark: a quill nib in convex pieces, the slit in the accent.
void paint_logo(ImDrawList* dl, Point2 origin, const Palette& p) {
  // The shape is drawn in units 161 high and scaled to 55 pixels. `at` turns y upwards, so the tip
  // at y 0 sits on `origin.y` and the rest rises above it.
  const float k = 55.0f / 161.0f;
  auto at = [&](float x, float y) { return ImVec2(origin.x + x * k, origin.y - y * k); };
  const ImVec2 nib[] = {at(40, 0), at(90, 60), at(80, 150), at(40, 161), at(0, 150), at(-10, 60)};
  dl->AddConvexPolyFilled(nib, 6, packed(p.text_strong));
  const ImVec2 slit[] = {at(37, 20), at(43, 20), at(45, 110), at(35, 110)};
  dl->AddConvexPolyFilled(slit, 4, packed(p.accent));
  dl->AddCircleFilled(at(40, 112), 9 * k, packed(p.accent));
}

// Predicts the height of the link rows by replaying the wrapping of the drawing loop: 24 of
// padding per link, 8 between links, 30 per row. At width 320, links 150 and 170 wide need 158 +
// 170 = 328, so the second starts a new row and the result is 60. The first link of a row never
// wraps, however wide.
float links_height(float width, Lang lang) {
  int rows = 1;
  float x = 0;
  for (const Link& l : kLinks) {
    const float w = text_size(proportional(kButtonTextSize), tr(lang, l.fr, l.en)).x + 24;
    if (x > 0 && x + w > width) {
      ++rows;
      x = 0;
    }
    x += w + 8;
  }
  return float(rows) * 30;
}

// The last item, a button of the screen, in the widget record.
void record_button(std::string label, bool hovered, bool focused) {
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = std::move(label);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  w.rect = {{a.x, a.y}, {b.x, b.y}};
  w.id = ImGui::GetItemID();
  w.hovered = hovered;
  w.focused = focused;
  record_widget(std::move(w));
}

}  // namespace

// An area 1200 by 800 at the origin gives width 760 (1136 clamped), x0 220, y0 88, card_top 196
// and three cards of about 242.7 with two gaps of 16. Below 384 wide the width stays at 320, so
// the side margins fall under 32.
WelcomeColumn welcome_column(Rect r) {
  WelcomeColumn c;
  c.width = std::clamp(r.width() - 64, 320.0f, 760.0f);
  c.x0 = (r.min.x + r.max.x) / 2 - c.width / 2;
  c.y0 = r.min.y + std::clamp(0.11f * r.height(), 32.0f, 96.0f);
  c.card_top = c.y0 + 108;
  c.card_width = (c.width - 32) / 3;
  return c;
}

size_t welcome_recent_rows(float room) {
  // Also catches a negative room, on a short window, before the conversion to an unsigned count.
  if (room < kRowHeight) return 0;
  return std::min(size_t(std::floor(room / kRowHeight)), kMostRecent);
}

void welcome_screen(AppState& s, Rect area) {
  const Palette& p = s.palette;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const WelcomeColumn c = welcome_column(area);
  const float m = c.width, x0 = c.x0, cw = c.card_width, yc = c.card_top;
  paint_logo(dl, {x0 - 3.45f, c.y0 + 44}, p);
  paint_text(dl, proportional(15), {x0, c.y0 + 60}, p.text_muted,
             tr(s.lang, "Dessiner, espacer, créner et exporter des fontes.", "Draw, space, kern and export fonts."));
  float tallest = 0;
  for (const Card& card : kCards)
    tallest = std::max(tallest, 18.5f * float(wrap_lines(tr(s.lang, card.fr_text, card.en_text), cw - 32).size()));
  // The text starts 68 below the card's top and keeps 16 under it. Two lines give 37 + 84 = 121; a
  // single line gives 102.5, raised to 110. All cards share the height of the tallest.
  const float ch = std::max(tallest + 68 + 16, 110.0f);
  // Enumerators are reached by adding an index to Card0 or Demo, so each run must stay contiguous
  // and in table order.
  enum class Action { None, Card0, Card1, Card2, Recent, Demo, Specimen, Grid, Lab } action = Action::None;
  std::string recent_chosen;
  for (size_t i = 0; i < std::size(kCards); ++i) {
    const Card& card = kCards[i];
    const float x = x0 + float(i) * (cw + 16);
    ImGui::SetCursorScreenPos(ImVec2(x, yc));
    ImGui::PushID("welcome-card");
    const bool clicked = ImGui::InvisibleButton(std::to_string(i).c_str(), ImVec2(cw, ch));
    ImGui::PopID();
    const bool hovered = ImGui::IsItemHovered(), focused = ImGui::IsItemFocused();
    const std::string title = tr(s.lang, card.fr_title, card.en_title);
    const std::string label = *card.shortcut ? title + " (" + card.shortcut + ")" : title;
    record_button(label, hovered, focused);
    dl->AddRectFilled(ImVec2(x, yc), ImVec2(x + cw, yc + ch), packed(hovered || focused ? p.raised : p.panel_alt), 3);
    dl->AddRect(ImVec2(x, yc), ImVec2(x + cw, yc + ch), packed(hovered ? p.accent : i == 0 ? p.dim_line : p.border), 3);
    draw_icon(dl, {{x + 16, yc + 14}, {x + 34, yc + 32}}, card.icon, p.text_strong);
    if (*card.shortcut) {
      const float w = text_size(monospace(11), card.shortcut).x;
      paint_text(dl, monospace(11), {x + cw - 16 - w, yc + 16}, p.text_muted, card.shortcut);
    }
    paint_text(dl, semibold(15), {x + 16, yc + 44}, p.text_strong, title);
    paint_wrapped(dl, {x + 16, yc + 68}, p.text_muted, tr(s.lang, card.fr_text, card.en_text), cw - 32);
    if (clicked) action = Action(int(Action::Card0) + int(i));
  }
  float y1 = yc + ch + 36;
  const std::string hint = tr(s.lang,
                              "Glissez un fichier de fonte sur la fenêtre pour l’ouvrir. L’accueil s’efface à la "
                              "première action\xC2\xA0; Aide › Écran d’accueil le rouvre.",
                              "Drop a font file on the window to open it. The welcome screen goes away at the first "
                              "action; Help › Welcome screen brings it back.");
  const float hint_h = 18.5f * float(wrap_lines(hint, m).size());
  const float links_h = links_height(m, s.lang);
  // Sets aside the hint, the links and their margins, then 20 for the list's heading and 28 for
  // the gap after it. With an area 600 high, cards of 110, one row of links and a one-line hint,
  // y1 is 320 and the room 280 - 78.5 - 48 = 153.5, hence four rows.
  const float room = (area.max.y - y1) - (hint_h + 14 + links_h + 16) - 20 - 28;
  const auto recent = existing_recent_files(s.settings.recent, welcome_recent_rows(room));
  if (!recent.empty()) {
    paint_text(dl, monospace(10), {x0, y1}, p.text_muted, tr(s.lang, "RÉCENTS", "RECENT"));
    y1 += 20;
    dl->AddLine(ImVec2(x0, y1 + 0.5f), ImVec2(x0 + m, y1 + 0.5f), packed(p.hairline));
    for (const std::string& path : recent) {
      ImGui::SetCursorScreenPos(ImVec2(x0, y1));
      // The full path keeps the ids of rows apart, since every button is named "recent" and two
      // files may share a name.
      ImGui::PushID(path.c_str());
      const bool clicked = ImGui::InvisibleButton("recent", ImVec2(m, kRowHeight));
      ImGui::PopID();
      const bool hovered = ImGui::IsItemHovered();
      record_button(path, hovered, ImGui::IsItemFocused());
      if (hovered) dl->AddRectFilled(ImVec2(x0, y1), ImVec2(x0 + m, y1 + kRowHeight), packed(p.raised));
      dl->AddLine(ImVec2(x0, y1 + kRowHeight - 0.5f), ImVec2(x0 + m, y1 + kRowHeight - 0.5f), packed(p.hairline));
      const std::filesystem::path fp(path);
      const ElidedText name = elide_to_width(proportional(13.5f), lossy_text(fp.stem().string()), 0.6f * m);
      const float name_w = text_size(proportional(13.5f), name.text).x;
      paint_text(dl, proportional(13.5f), {x0 + 10, y1 + (kRowHeight - 13.5f) / 2 - 2}, p.text, name.text);
      const float char_w = text_size(monospace(11), "0").x;
      // The folder gets what the name leaves, counted in characters because the font is
      // monospaced. With m 320, a name 192 wide and characters of 6.6, 84 / 6.6 gives 12. At 7 or
      // fewer, including a negative result, no folder is drawn.
      const int chars = char_w > 0 ? int(std::floor((m - 20 - name_w - 24) / char_w)) : 0;
      if (chars > 7) {
        const std::string folder = shorten_middle(lossy_text(fp.parent_path().string()), size_t(chars));
        const float w = text_size(monospace(11), folder).x;
        paint_text(dl, monospace(11), {x0 + m - 10 - w, y1 + (kRowHeight - 11) / 2 - 1}, p.text_muted, folder);
      }
      if (clicked) {
        action = Action::Recent;
        recent_chosen = path;
      }
      y1 += kRowHeight;
    }
    y1 += 28;
  }
  ImGui::SetCursorScreenPos(ImVec2(x0, y1));
  // The spacing has to equal the 8 counted in `links_height`, or the rows would break elsewhere
  // than predicted.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
  // The group makes a wrapped row start again at x0 instead of the window's left edge.
  ImGui::BeginGroup();
  float x = 0;
  for (size_t i = 0; i < std::size(kLinks); ++i) {
    const char* text = tr(s.lang, kLinks[i].fr, kLinks[i].en);
    const float w = text_size(proportional(kButtonTextSize), text).x + 24;
    if (i > 0) {
      if (x + w <= m) ImGui::SameLine();
      else x = 0;
    }
    x += w + 8;
    if (choice_button(p, text, false).clicked) action = Action(int(Action::Demo) + int(i));
  }
  ImGui::EndGroup();
  ImGui::PopStyleVar();
  // Placed from the predicted links height, not from the group just drawn.
  paint_wrapped(dl, {x0, y1 + links_h + 14}, p.text_muted, hint, m);

  if (action == Action::None) return;
  s.show_welcome = false;
  // Card0 has no case of its own: hiding the page is all it does, and the current document stays
  // as it is.
  switch (action) {
    case Action::Card1: s.handwritten.open = true; break;
    case Action::Card2: open_dialog(s); break;
    case Action::Recent:
      if (s.scripted) open_path_now(s, recent_chosen);
      else open_path_in_background(s, recent_chosen);
      break;
    case Action::Demo: install_document(s, std::make_shared<Font>(build_demo_project()), std::nullopt); break;
    case Action::Specimen: import_specimen_image(s); break;
    case Action::Grid: show_writing_grid(s.grid); break;
    case Action::Lab: doc(s).view = View::Lab; break;
    default: break;
  }
}

}  // namespace quillora::ui
