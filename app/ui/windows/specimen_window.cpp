/*
 * Draws the window of a scanned specimen: the image with its marks on the left, the column of
 * steps on the right. specimen_panel runs on each frame; it collects finished jobs, prepares the
 * texture, asks for a naming of the marks and then hands the cached naming to both halves. They
 * share SpecimenState: clicks on the image change which marks are kept, and the column changes the
 * text, the tracing settings and the output. Long work runs as one job at a time in sp.job, and
 * its presence disables the controls that would disturb it. Recognition, creation and cancelling
 * wait until the window has ended.
 */
#include "app/ui/windows/specimen_window.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/services/grid_actions.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/specimen/specimen_jobs.h"
#include "app/specimen/specimen_view.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/placement.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "core/common/text.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"

namespace quillora::ui {
namespace {

// Filled while the column is drawn and read by the panel after the window has ended, so these
// three actions do not change the state between two widgets of one frame. A new one with all three
// false is made on each frame, so a click acts once.
struct SpecimenRequests {
  bool cancel = false;
  bool recognise = false;
  bool create = false;
};

// Enters the text box in the widget record by hand. It reads the rectangle, id and hover state of
// ImGui's last item, so it has to be called right after the box, before another item is submitted.
void record_specimen_text_box(const char* label) {
  RecordedWidget w;
  w.role = WidgetRole::TextField;
  w.label = label;
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  w.rect = {{a.x, a.y}, {b.x, b.y}};
  w.id = ImGui::GetItemID();
  w.hovered = ImGui::IsItemHovered();
  record_widget(std::move(w));
}

// Scales the opacity and keeps the colour: 255 at 0.6 gives 153, and 255 at 0.04 gives 10.2,
// rounded to 10. `a` has to stay between 0 and 1, since a larger product would not fit the 8 bits.
Rgba specimen_alpha(Rgba c, float a) { return Rgba{c.r, c.g, c.b, uint8_t(std::lround(c.a * a))}; }

// Draws the scan and the frames over it, and turns mouse actions into a choice of marks. Marks,
// sign boxes and the drag are kept in pixels of the full image, while the texture is smaller by
// sp.reduction and the screen adds the zoom. Input is handled before the drawing, so a drag begun
// or ended in this frame is already drawn that way.
void specimen_image_view(AppState& s, const SignBoxes& boxes) {
  SpecimenState& sp = s.specimen;
  const Palette& p = s.palette;
  if (!sp.image) {
    ImGui::Dummy(ImVec2(200, 200));
    return;
  }
  const float tw = float(sp.image->width / sp.reduction), th = float(sp.image->height / sp.reduction);
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float z = specimen_image_zoom(avail.x + 340, avail.y + 8, tw, th);
  const float w = tw * z, h = th * z;
  // Taken before the clickable area is submitted, because that item moves the cursor. This corner
  // is the zero point of the conversions below, in both directions.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const Response region = clickable_area("specimen-image", w, h);
  describe_response(region, std::nullopt,
                    tr(s.lang,
                       "Taches de l'image : clic pour retenir ou écarter une tache, cadre pour retenir ce "
                       "qu'il contient",
                       "Marks on the image: click to keep or discard a mark, drag a frame to keep what it "
                       "contains"));
  // Screen pixels for one pixel of the full image. With a reduction of 2 and a zoom of 1.5, k is
  // 0.75, so a mouse 300 pixels to the right of the corner points at image column 400.
  const float k = z / float(sp.reduction);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const float px = (mouse.x - origin.x) / k, py = (mouse.y - origin.y) / k;
  if (sp.job) {
    // A job abandons the frame being drawn, and clicks are ignored too, so the choice of marks is
    // not edited from the image while a job is present.
    sp.drag.active = false;
  } else {
    // A move of less than 3 pixels stays a click. Beyond that the frame begins where the button
    // went down, not where the threshold was crossed, so its first corner is the point the user
    // aimed at.
    if (region.active && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 3) && !sp.drag.active) {
      const ImVec2 start = ImGui::GetIO().MouseClickedPos[0];
      sp.drag = FrameDrag{true, (start.x - origin.x) / k, (start.y - origin.y) / k};
    }
    // The release is read from the mouse button rather than from the area, so a frame dragged past
    // the edge of the image still ends. Because this branch comes first, the release that ends a
    // frame does not also toggle the mark under the mouse.
    if (sp.drag.active && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
      const ImGuiIO& io = ImGui::GetIO();
      // Alt is tested first and wins when Shift is held as well. Without either key the frame
      // replaces the current choice.
      const FrameSelectMode mode = io.KeyAlt     ? FrameSelectMode::Remove
                                   : io.KeyShift ? FrameSelectMode::Add
                                                 : FrameSelectMode::Replace;
      select_marks_in_frame(sp, sp.drag.x, sp.drag.y, px, py, mode);
      sp.drag.active = false;
    } else if (region.clicked && !sp.drag.active) {
      toggle_mark_at(sp, px, py);
    }
  }
  CanvasPainter paint(ImGui::GetWindowDrawList(), Rect{{origin.x, origin.y}, {origin.x + w, origin.y + h}});
  // Keeps labels and widened frames from spilling outside the image; it is undone by the pop at
  // the end of the function.
  paint.push_clip(paint.clip());
  if (sp.texture)
    paint.image(*sp.texture, {Point2{origin.x, origin.y}, Point2{origin.x + w, origin.y}, Point2{origin.x + w, origin.y + h},
                              Point2{origin.x, origin.y + h}},
                Rgba{255, 255, 255, 255});
  // The inverse of the conversion used for the mouse: image column 400 at k = 0.75 lands 300
  // pixels to the right of the corner.
  auto to_screen = [&](double x, double y) { return Point2{origin.x + float(x) * k, origin.y + float(y) * k}; };
  for (std::size_t i = 0; i < sp.marks.size(); ++i) {
    // Marks that belong to a sign are left out here, and the others get a faint outline. The size
    // test covers a mark_sign list shorter than the list of marks: a mark past its end is drawn as
    // not belonging to a sign.
    if (i < sp.mark_sign.size() && sp.mark_sign[i]) continue;
    const SpecimenMark& m = sp.marks[i];
    paint.rect(Rect{to_screen(m.x0, m.y0), to_screen(m.x1, m.y1)}, Stroke{1, specimen_alpha(p.text_faint, 0.6f)});
  }
  for (const SignBox& b : boxes.boxes) {
    const Rgba c = b.status == 0 ? p.accent : b.status == 1 ? p.warning : p.text_muted;
    const Point2 a = to_screen(b.x0, b.y0);
    paint.rect(Rect{a, to_screen(b.x1, b.y1)}, Stroke{1, c});
    if (b.label) paint.text({a.x, a.y - 2}, TextAnchor::LeftBottom, monospace(9.5f), c, *b.label);
  }
  for (const auto& u : boxes.untranscribed) {
    // The four numbers are two opposite corners in image pixels. The margin of 3 is added after
    // the conversion, so it is 3 screen pixels at any zoom.
    Point2 a = to_screen(double(u[0]), double(u[1])), b = to_screen(double(u[2]), double(u[3]));
    a = {a.x - 3, a.y - 3};
    b = {b.x + 3, b.y + 3};
    paint.framed_rect(Rect{a, b}, specimen_alpha(p.warning, 0.04f), Stroke{1.5f, p.warning});
    paint.text({a.x - 3, b.y + 2}, TextAnchor::LeftTop, proportional(10.5f), p.warning,
               tr(s.lang, "non transcrite", "not transcribed"));
  }
  if (sp.drag.active) {
    // The lower and higher coordinates are sorted out here, so a frame dragged up or to the left
    // is still drawn as a proper rectangle.
    const Rect frame{to_screen(std::min<double>(sp.drag.x, px), std::min<double>(sp.drag.y, py)),
                     to_screen(std::max<double>(sp.drag.x, px), std::max<double>(sp.drag.y, py))};
    paint.framed_rect(frame, specimen_alpha(p.accent, 0.08f), Stroke{1, p.accent});
  }
  paint.pop_clip();
}

// One line of a tracing setting: the label is painted straight into the draw list, an empty item
// of 96 by 22 holds its place, and the slider takes the width that is left. The label also goes
// into the slider's id, so two rows need different labels.
void vector_setting_row(const Palette& p, const char* label, double& value, float lo, float hi, const char* unit,
                        const char* help) {
  ImGui::Dummy(ImVec2(0, 0));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  paint_text(ImGui::GetWindowDrawList(), proportional(11.5f), {at.x, at.y + 4}, p.text_muted, label);
  ImGui::Dummy(ImVec2(96, 22));
  ImGui::SameLine(0, 4);
  float v = float(value);
  // The text given with the slider holds the label, the value and the unit: a smoothing of 1.25
  // reads "Smoothing 1.25 px".
  const Response r = slider_field(fmt::format("specimen-{}", label), fmt::format("{} {:.2f}{}", label, value, unit), v, lo,
                                  hi, ImGui::GetContentRegionAvail().x - 4);
  with_hover_text(r, help);
  // The slider works on a float copy. Writing it back only on a change keeps the stored double
  // from being rounded to float merely by being shown.
  if (r.changed) value = double(v);
}

// Sums up how the text and the marks fit together. A naming is either a TranscriptionAlignment,
// compared segment by segment, or a SpecimenReading, with its tolerant alignment and lists of
// lines left over; each kind has its own messages. Green needs a result without a doubtful line,
// and the warning colour is used otherwise.
void specimen_card_counts(AppState& s, const NamingResult& naming, std::size_t named) {
  const SpecimenState& sp = s.specimen;
  const Palette& p = s.palette;
  const std::size_t chars = transcription_char_count(sp.text);
  const std::string char_text = counted(chars, {"caractère", "character"},
                                        {"caractères", "characters"}, s.lang, kCountPlain);
  const FontId small = proportional(11.5f);
  if (const auto* a = std::get_if<TranscriptionAlignment>(&naming)) {
    // Compared for each segment, since totals can hide an error: 5 characters on 4 marks followed
    // by 4 on 5 add up to 9 on both sides, yet both segments are wrong. Without segments this
    // stays true, so the colour also asks for at least one character.
    bool all_match = true;
    for (const AlignmentSegment& seg : a->segments) all_match = all_match && seg.characters == seg.marks;
    coloured_label(small, chars > 0 && all_match ? p.success : p.warning,
                   counted_format(tr(s.lang, "{} · {} {associé|associés} à une tache", "{} · {} paired with a mark"),
                                  s.lang, char_text, named));
    std::uint32_t lines = 0;
    for (const SpecimenMark& m : sp.signs) lines = std::max(lines, m.line + 1);
    if (sp.text.find('\n') == std::string::npos && chars > 0 && lines > 1)
      coloured_label(small, p.warning,
                     tr(s.lang,
                        "Le texte n'a pas de retour à la ligne : les caractères suivent l'ordre de lecture d'un bout à "
                        "l'autre, et un écart décale toute la suite. Tapez une ligne de texte par ligne de taches.",
                        "The text has no line breaks: characters follow the reading order end to end, and one slip "
                        "shifts everything after it. Type one line of text per line of marks."));
    const MismatchedLines mis = mismatched_lines(s.lang, *a);
    for (const std::string& l : mis.labels) coloured_label(small, p.warning, l);
    if (mis.more > 0)
      coloured_label(small, p.warning, specimen_more_lines_text(s.lang, mis.more));
    // Leaves before the std::get below, which would throw if the naming held an alignment.
    return;
  }
  const SpecimenReading& r = std::get<SpecimenReading>(naming);
  bool clean = r.lignes_du_texte_non_placees.empty() && r.lignes_non_transcrites.empty();
  // A line without an alignment does not spoil the result; only one that has an alignment and is
  // flagged does.
  for (const SpecimenLine& line : r.lines) clean = clean && !(line.alignment && line.alignment->flagged);
  if (r.has_text)
    coloured_label(small, clean ? p.success : p.warning,
                   counted_format(tr(s.lang, "{} · {} {nommé|nommés} par alignement tolérant",
                                     "{} · {} named by tolerant alignment"),
                                  s.lang, char_text, named));
  else
    coloured_label(small, clean ? p.success : p.warning,
                   counted_format(tr(s.lang, "{} {signe nommé|signes nommés} par leur place (alphabets, chiffres)",
                                     "{} {sign|signs} named by their place (alphabets, figures)"),
                                  s.lang, named));
  if (r.coupes > 0)
    muted_label(p, counted_format(tr(s.lang, "{} {lettre soudée coupée|lettres soudées coupées} suivant la pente",
                                     "{} fused letter {pair|pairs} cut along the slant"),
                                  s.lang, r.coupes));
  // Counts the flagged lines shown, not the lines passed over, so a flagged line far down the
  // sheet still appears if fewer than eight came before it. The index `i` is passed on as well, so
  // the message can point to the right line.
  std::size_t shown = 0;
  for (std::size_t i = 0; i < r.lines.size() && shown < 8; ++i) {
    const auto& al = r.lines[i].alignment;
    if (!al || !al->flagged) continue;
    ++shown;
    coloured_label(small, p.warning, specimen_line_to_check_text(s.lang, i, al->cost, al->missing));
  }
  // This list and the next hold nothing but problem lines, so the index itself can serve as the
  // limit of eight.
  for (std::size_t i = 0; i < r.lignes_du_texte_non_placees.size() && i < 8; ++i)
    coloured_label(small, p.warning,
                   specimen_unplaced_text_line(s.lang, r.lignes_du_texte_non_placees[i].first,
                                               r.lignes_du_texte_non_placees[i].second));
  for (std::size_t i = 0; i < r.lignes_non_transcrites.size() && i < 8; ++i)
    coloured_label(small, p.warning, specimen_untranscribed_line_text(s.lang, r.lignes_non_transcrites[i].signs));
}

// Draws the traced glyphs side by side on one baseline, scaled to the box, with the number of
// nodes in the corner. The box is laid out before the test for an empty preview, so the column
// keeps its height while a preview is awaited.
void specimen_preview_box(AppState& s) {
  const SpecimenState& sp = s.specimen;
  const Palette& p = s.palette;
  const float w = ImGui::GetContentRegionAvail().x, h = 96;
  auto [box, painter] = framed_box(p, w, h);
  CanvasPainter paint(painter.list, painter.clip);
  const Rect r = box.rect;
  if (sp.preview_glyphs.empty()) {
    paint.text({(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, TextAnchor::CentreCentre, proportional(11.5f),
               p.text_faint,
               sp.preview_job
                   ? tr(s.lang, "Aperçu en cours…", "Preview in progress…")
                   : tr(s.lang, "Aperçu : associez des caractères aux taches", "Preview: pair characters with marks"));
    return;
  }
  // Used when no font is open or its current master is not found, so that the preview still has a
  // height to scale to.
  double ascender = 800, descender = -200;
  if (doc(s).font)
    if (const Master* m = master_by_id(*doc(s).font, doc(s).current_master)) {
      ascender = m->ascender;
      descender = m->descender;
    }
  // A first pass adds up the widths, because the scale must be known before the first glyph is
  // drawn.
  double advances = 0;
  std::size_t nodes = 0;
  for (const PreviewGlyph& g : sp.preview_glyphs) {
    advances += g.advance;
    // Counts the nodes that lie on the curve and leaves out the control points.
    for (const Contour& c : g.layer.contours)
      for (const Node& n : c.nodes) nodes += is_on_curve(n.kind) ? 1 : 0;
  }
  const float k = specimen_preview_scale(w, h, advances, ascender, descender);
  float x = r.min.x + 8;
  // The baseline sits below the top margin by the scaled ascender. With an ascender of 800 and k =
  // 0.08 that is 6 + 64 = 70 pixels from the top, and a descender of -200 then reaches down to 86
  // in a box of 96.
  const float base = r.min.y + 6 + float(ascender) * k;
  paint.push_clip(painter.clip);
  for (const PreviewGlyph& g : sp.preview_glyphs) {
    paint.fill_path(layer_outline_path(g.layer), x, base, k, p.text_strong);
    // The advance is scaled by the same k as the outline, so the printed spacing keeps its
    // proportion to the letters.
    x += float(g.advance) * k;
  }
  paint.pop_clip();
  const std::string counter = counted_format_plain(tr(s.lang, "{} {nœud|nœuds}", "{} {node|nodes}"), s.lang, nodes);
  // Measured first, because the text is anchored at its top left while it has to end 6 pixels from
  // the right edge and 4 from the bottom.
  const Point2 size = text_size(proportional(9.5f), counter);
  paint.text({r.max.x - 6 - size.x, r.max.y - 4 - size.y}, TextAnchor::LeftTop, proportional(9.5f), p.text_muted, counter);
}

// Draws the steps from the ink threshold down to creation. Most controls write straight into `sp`,
// so a later step of the same frame already sees the change; recognition and creation are only
// noted in `requests`. With `busy` set, the controls that touch the marks or the text are
// disabled, while scaling, tracing and output choices stay open.
void specimen_card_section(AppState& s, bool busy, const Naming& naming, SpecimenRequests& requests) {
  SpecimenState& sp = s.specimen;
  const Palette& p = s.palette;
  // 1. Ink threshold.
  section_heading(p, tr(s.lang, "Seuil d'encre", "Ink threshold"));
  ImGui::BeginDisabled(busy);
  float threshold = sp.slider_threshold;
  const Response slider =
      slider_field("specimen-threshold",
                   fmt::format("{} {}", tr(s.lang, "Seuil d'encre", "Ink threshold"), int(sp.slider_threshold)),
                   threshold, 0, 255, ImGui::GetContentRegionAvail().x - 4);
  // Only slider_threshold follows the slider; sp.threshold is left alone. The value is rounded and
  // held within 0 to 255 before it is narrowed to 8 bits, and the bounds are written as long to
  // match what std::lround returns.
  if (slider.changed) sp.slider_threshold = std::uint8_t(std::clamp(std::lround(threshold), 0l, 255l));
  ImGui::EndDisabled();
  // The marks are found again when the slider is let go, not at each step of the drag, and only if
  // the value differs from the threshold in use. A job already present prevents it.
  if (slider.lost_focus && sp.slider_threshold != sp.threshold && !sp.job) start_resegmentation(s, sp.slider_threshold);
  // 2. Kept marks.
  section_heading(p, tr(s.lang, "Taches retenues", "Kept marks"));
  const std::size_t nsigns = sp.signs.size();
  // The two languages part ways at zero: French takes the singular for 0 and 1, English only for
  // 1, so no kept mark reads "0 tache retenue sur" and "0 marks kept out of".
  coloured_label(proportional(12), p.text,
                 fmt::format("{} {} {}", nsigns,
                             tr(s.lang, (nsigns < 2 ? "tache retenue sur" : "taches retenues sur"),
                                (nsigns == 1 ? "mark kept out of" : "marks kept out of")),
                             sp.marks.size()));
  muted_label(p, tr(s.lang,
                    "Clic sur une tache : la retenir ou l'écarter. Cadre tracé à la souris : ne retenir que ce qu'il "
                    "contient ; avec Maj, l'ajouter ; avec Option (Alt), l'écarter. Seules les taches retenues sont "
                    "numérotées, reconnues et vectorisées.",
                    "Click a mark to keep or discard it. Drag a frame: keep only what it contains; with Shift, add it; "
                    "with Option (Alt), discard it. Only kept marks are numbered, recognised and vectorised."));
  // 3. Keep, discard, invert.
  ImGui::BeginDisabled(busy);
  if (text_button(p, tr(s.lang, "Tout retenir", "Keep all")).clicked) select_all(sp);
  ImGui::SameLine(0, 6);
  if (text_button(p, tr(s.lang, "Tout écarter", "Discard all")).clicked) select_none(sp);
  ImGui::SameLine(0, 6);
  if (text_button(p, tr(s.lang, "Inverser", "Invert")).clicked) invert_selection(sp);
  ImGui::EndDisabled();
  // 4. Band of large characters.
  {
    const Response band = text_button_if(
        p, tr(s.lang, "Repérer les lignes de caractères", "Find the lines of characters"), !busy && sp.image);
    with_hover_text(band,
                    tr(s.lang,
                       "Fiche de spécimen (Schriftenkartei, DIN 16517) ou planche d'alphabets : ne retient que la "
                       "bande des lignes de grands caractères, au seuil d'encre de cette bande, sans les "
                       "poussières ; l'en-tête et le petit texte partent.",
                       "Specimen card (Schriftenkartei, DIN 16517) or alphabet sheet: keeps only the band of "
                       "large-character lines, at that band's ink threshold, without specks; the heading and "
                       "small text go."));
    // Unlike recognition, this job is started at once, in the middle of the column. The `busy`
    // flag was taken before the column was drawn, so the rest of this frame is still laid out as
    // if no job had begun.
    if (band.clicked && !busy) start_band_search(s);
  }
  // 5. Small marks.
  {
    ImGui::Dummy(ImVec2(0, 0));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    paint_text(ImGui::GetWindowDrawList(), proportional(11.5f), {at.x, at.y + 4}, p.text_muted,
               tr(s.lang, "Ignorer les petites taches", "Ignore small marks"));
    ImGui::Dummy(ImVec2(150, 22));
    ImGui::SameLine(0, 4);
    ImGui::BeginDisabled(busy);
    // The slider moves a float copy, and a change is rounded to a whole percentage before it is
    // handed on: 12.4 becomes 12. The value is not assigned here but passed to
    // set_small_percent_later.
    float small = float(sp.small_percent);
    const Response r = slider_field(
        "specimen-small",
        fmt::format("{} {:.0f} %", tr(s.lang, "Ignorer les petites taches", "Ignore small marks"), sp.small_percent),
        small, 0, 90, ImGui::GetContentRegionAvail().x - 4);
    ImGui::EndDisabled();
    with_hover_text(r,
                    tr(s.lang,
                       "Écarte les taches dont la hauteur et la graisse du trait restent sous ce pourcentage de la "
                       "plus grande ligne retenue : légendes, numéros et petit texte partent, la ponctuation d'un "
                       "grand corps (point, virgule, trait d'union) reste. 0 : arrêt.",
                       "Discards marks whose height and stroke weight both stay below this percentage of the largest "
                       "kept line: captions, numbers and small text go, the punctuation of a large size (full stop, "
                       "comma, hyphen) stays. 0: off."));
    if (r.changed) set_small_percent_later(s, std::round(small));
  }
  // 6. Recognition.
  section_heading(p, tr(s.lang, "Caractères, ligne par ligne", "Characters, line by line"));
  {
    // Recognition needs a reference font profile to compare with, at least one kept mark and no
    // job under way; lacking one of these, the button is disabled.
    const Response rec =
        text_button_if(p, tr(s.lang, "Reconnaître", "Recognise"), s.reference_profile && !sp.signs.empty() && !busy);
    with_hover_text(rec, tr(s.lang,
                            "Compare la silhouette de chaque tache retenue aux lettres et chiffres de la fonte de "
                            "référence et propose le caractère le plus proche, une ligne de texte par ligne de taches. "
                            "À relire : o et O, l et I se ressemblent.",
                            "Compares each kept mark's silhouette with the reference font's letters and figures and "
                            "proposes the closest character, one line of text per line of marks. Check it: o and O, l "
                            "and I look alike."));
    if (rec.clicked) requests.recognise = true;
    ImGui::SameLine(0, 8);
    muted_label(p, tr(s.lang, "ou tapez-les", "or type them"));
  }
  // 7. The transcription.
  {
    ImGui::BeginDisabled(busy);
    // One line more than there are line breaks, held between 2 and 8. An empty text therefore gets
    // the height of 2 lines, 32 pixels plus the padding, and a text with 3 breaks gets 4 lines, or
    // 64. Longer texts scroll inside the box.
    const float lines = float(std::clamp<std::size_t>(std::count(sp.text.begin(), sp.text.end(), '\n') + 1, 2, 8));
    const float height = std::min(160.0f, lines * 16 + 2 * ImGui::GetStyle().FramePadding.y);
    ImGui::InputTextMultiline("##specimen-text", &sp.text, ImVec2(-FLT_MIN, height));
    // Has to stay directly after the text box, since it records whatever item ImGui handled last.
    record_specimen_text_box(tr(s.lang, "Caractères, ligne par ligne", "Characters, line by line"));
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s",
                        tr(s.lang,
                           "Une ligne de texte par ligne de taches, dans l'ordre : une ligne oubliée ou courte ne "
                           "décale rien. L'alignement tolère les lettres soudées (coupées suivant la pente), "
                           "cassées, les signes en plusieurs taches („ “ « » %) et le petit texte voisin. Texte "
                           "vide : la fenêtre demande le texte de chaque ligne (ou Reconnaître) avant de créer les "
                           "glyphes. Les espaces sont ignorés. Ligature "
                           "(une seule tache pour plusieurs lettres) : lettres entre crochets, [ff] [fi] [fl] [ch] "
                           "[ck] donnent les glyphes f_f, f_i, f_l, c_h, c_k. Deux taches réunies en un glyphe : "
                           "lettres séparées par +, [c+h] donne c_h. [] seuls restent deux crochets.",
                           "One line of text per line of marks: a mistake stays in its line. Empty text: the window "
                           "asks for the text of each line (or Recognise) before creating the glyphs. Spaces are "
                           "ignored. "
                           "Ligature (one mark for several letters): letters in brackets, [ff] [fi] [fl] [ch] [ck] "
                           "give the glyphs f_f, f_i, f_l, c_h, c_k. Two marks joined into one glyph: letters "
                           "separated by +, [c+h] gives c_h. [] alone stays two brackets."));
    muted_label(p,
                tr(s.lang,
                   "[ff]\u00A0: une tache pour plusieurs lettres (ligature f_f). [c+h]\u00A0: deux taches réunies "
                   "en un glyphe c_h.",
                   "[ff]: one mark for several letters (ligature f_f). [c+h]: two marks joined into one glyph c_h."));
  }
  // 8. Counts.
  const std::size_t named = naming ? named_count(*naming) : 0;
  if (naming && sp.naming_cache) {
    // `naming` is the panel's own copy, but the judgement below is read from the cache. That is
    // why the cache is tested again here rather than assumed to be there from the start of the
    // frame.
    specimen_card_counts(s, *naming, named);
    // The verdict the card batch's report would give this naming.
    const SpecimenJudgement& judgement = sp.naming_cache->judgement;
    // Only the status "complet" is shown in green; any other status takes the warning colour.
    coloured_label(proportional(11.5f), judgement.status == "complet" ? p.success : p.warning,
                   judgement_label(s.lang, judgement));
    if (const std::string note = perspective_note(s.lang, judgement); !note.empty())
      coloured_label(proportional(11.5f), p.warning, note);
  }
  // 9. Scaling.
  section_heading(p, tr(s.lang, "Mise à l'échelle", "Scaling"));
  // Both radio buttons show the same flag, one of them negated, so exactly one is lit and no third
  // state can arise.
  if (radio_button(p,
                   tr(s.lang, "Capitales et chiffres à la hauteur de capitales", "Capitals and figures at cap height"),
                   !sp.ghost_reference)
          .clicked)
    sp.ghost_reference = false;
  if (radio_button(p, tr(s.lang, "Minuscules courtes à la hauteur d'x", "Short lowercase at x-height"),
                   sp.ghost_reference)
          .clicked)
    sp.ghost_reference = true;
  muted_label(p, tr(s.lang,
                    "Une échelle par corps (ascendante + descendante = 1 em), une ligne de base ajustée sur les pieds "
                    "des lettres, une approche tirée des blancs imprimés (moitié de chaque blanc), des métriques à "
                    "1,30 em. Les fantômes sont ramenés à la hauteur choisie ci-dessus.",
                    "One scale per type size (ascender + descender = 1 em), a baseline fitted on the letters' feet, "
                    "sidebearings taken from the printed spaces (half of each), metrics at 1.30 em. Ghosts are brought "
                    "to the height chosen above."));
  // 10. Engine.
  section_heading(p, tr(s.lang, "Vectorisation", "Tracing"));
  // A reference, so the engine buttons, the sliders and the presets below all edit the stored
  // settings in place. The preview requested further down thus starts from the values of this very
  // frame.
  VecParams& v = sp.vector_settings;
  muted_label(p, tr(s.lang, "Moteur", "Engine"));
  ImGui::SameLine(0, 8);
  const Response precise = with_hover_text(
      choice_button(p, tr(s.lang, "Précis", "Precise"), v.engine == VectorizeEngine::Precise),
      tr(s.lang,
         "Polygone optimal sur le contour en pixels, sommets ajustés au sous-pixel, puis courbes ou angles "
         "vifs : des courbes fidèles, sans crans.",
         "Optimal polygon on the pixel outline, vertices adjusted to the subpixel, then curves or sharp "
         "corners: faithful curves, no jaggies."));
  if (precise.clicked) v.engine = VectorizeEngine::Precise;
  ImGui::SameLine(0, 6);
  const Response classic = with_hover_text(
      choice_button(p, tr(s.lang, "Classique", "Classic"), v.engine == VectorizeEngine::Classic),
      tr(s.lang,
         "L'ancien moteur : contour éclairci puis ajusté ; plus anguleux, gardé pour retrouver les tracés "
         "d'avant.",
         "The former engine: thinned outline, then fitted; more angular, kept to reproduce earlier "
         "tracings."));
  if (classic.clicked) v.engine = VectorizeEngine::Classic;
  // 11. Settings and presets.
  vector_setting_row(p, tr(s.lang, "Lissage", "Smoothing"), v.smooth, 0.3f, 4, " px",
                     tr(s.lang,
                        "Écart toléré entre le trait scanné et la courbe : bas, fidèle au grain ; haut, courbes amples "
                        "et peu de nœuds.",
                        "Tolerated gap between the scanned stroke and the curve: low keeps the grain, high gives ample "
                        "curves and few nodes."));
  vector_setting_row(
      p, tr(s.lang, "Angles vifs", "Sharp corners"), v.corner, 10, 90, "°",
      tr(s.lang, "Jonction plus ouverte que cet angle : lissée en courbe ; plus fermée : gardée en angle.",
         "Joins wider than this angle are smoothed into curves; tighter ones stay corners."));
  vector_setting_row(
      p, tr(s.lang, "Encre", "Ink"), v.ink, -4, 4, " px",
      tr(s.lang,
         "Négatif : amincit le trait, pour compenser l'empâtement d'une impression ancienne ; positif : "
         "l'épaissit.",
         "Negative: thins the stroke, to counter the ink spread of an old print; positive: thickens it."));
  vector_setting_row(p, tr(s.lang, "Bouchage", "Closing"), v.close, 0, 6, " px",
                     tr(s.lang, "Comble les fentes et les petits trous jusqu'à ce rayon avant le tracé.",
                        "Fills cracks and small holes up to this radius before tracing."));
  vector_setting_row(
      p, tr(s.lang, "Poussières", "Specks"), v.speckle, 0, 0.2f, "",
      tr(s.lang, "Retire les îlots et trous dont le côté fait moins que cette fraction de la hauteur de la lettre.",
         "Removes islands and holes whose side is smaller than this fraction of the letter height."));
  vector_setting_row(
      p, tr(s.lang, "Redressement", "Straighten"), v.straighten, 0, 10, "°",
      tr(s.lang,
         "Les segments droits presque horizontaux ou verticaux y sont alignés : fûts et traverses "
         "d'aplomb.",
         "Nearly horizontal or vertical straight segments are aligned to them: plumb stems and crossbars."));
  // No chosen preset is remembered: which one is lit is worked out from the current settings on
  // each frame. The buttons share one row, with SameLine left out before the first.
  for (std::size_t i = 0; i < kVecPresets.size(); ++i) {
    if (i) ImGui::SameLine(0, 6);
    if (choice_button(p, tr(s.lang, kVecPresets[i].fr, kVecPresets[i].en), preset_selected(v, kVecPresets[i])).clicked)
      apply_preset(v, kVecPresets[i]);
  }
  // 12. Preview.
  request_ghost_preview(s);
  // Drawn after the preview request, which itself follows the settings rows. Until new glyphs
  // arrive, the box shows those already held in sp.preview_glyphs, or a waiting message when there
  // are none.
  specimen_preview_box(s);
  ImGui::Dummy(ImVec2(1, 8));
  // 13. Output.
  section_heading(p, tr(s.lang, "Création", "Creation"));
  // Keeps each output mode together with its label and its help in both languages, so the loop
  // below needs no branch per mode and a new mode is one more entry in the table.
  struct OutputChoice {
    OutputMode mode;
    const char* fr;
    const char* en;
    const char* hover_fr;
    const char* hover_en;
  };
  const OutputChoice outputs[] = {
      {OutputMode::Ghosts, "Fantômes", "Ghosts", "Contours à redessiner, avec le morceau de scan en fond dans la vue Édition.",
       "Outlines to redraw over, with the scan piece behind them in the Edit view."},
      {OutputMode::Glyphs, "Glyphes", "Glyphs",
       "Contours posés dans les glyphes de la fonte ouverte, au master courant, chasse comprise.",
       "Outlines placed in the open font's glyphs, on the current master, advance width included."},
      {OutputMode::NewFont, "Nouvelle fonte", "New font",
       "Une fonte faite des seuls glyphes de la planche, dans un nouvel onglet : métriques, espace, planche des restes.",
       "A font made only of the sheet's glyphs, in a new tab: metrics, space, leftovers board."},
  };
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    if (i) ImGui::SameLine(0, 6);
    const OutputChoice& o = outputs[i];
    const Response r = with_hover_text(choice_button(p, tr(s.lang, o.fr, o.en), sp.specimen_output == o.mode),
                                       tr(s.lang, o.hover_fr, o.hover_en));
    if (r.clicked) sp.specimen_output = o.mode;
  }
  // 14. Metrics.
  if (sp.specimen_output == OutputMode::Glyphs)
    check_box(p, tr(s.lang, "Métriques du master tirées de la planche", "Master metrics taken from the sheet"),
              sp.apply_metrics);
  // 15. Create.
  const char* verb = sp.specimen_output == OutputMode::Ghosts ? tr(s.lang, "Créer les fantômes", "Create the ghosts")
                     : sp.specimen_output == OutputMode::Glyphs ? tr(s.lang, "Créer les glyphes", "Create the glyphs")
                                                                : tr(s.lang, "Créer la fonte", "Create the font");
  // The button carries the number of named signs, for example "Create the glyphs (26)", and stays
  // disabled at 0 or while busy. A click is only noted; the job starts once the window has ended.
  if (accent_button(p, fmt::format("{} ({})", verb, named), named > 0 && !busy).clicked) requests.create = true;
  // 16. Note.
  muted_label(p,
              tr(s.lang,
                 "Chaque fantôme garde son morceau de scan en fond dans la vue Édition, pour redessiner par-dessus. "
                 "Ce que vous scannez reste sous votre responsabilité : un dessin de caractère récent peut être "
                 "protégé.",
                 "Each ghost keeps its piece of scan behind it in the Edit view, to redraw over. What you scan stays "
                 "your responsibility: a recent typeface design may be protected."));
}

// Draws the head of the column, with the file name, the image size and the state of the job, then
// the steps in a child of their own. As the head lies outside that child, progress and Cancel stay
// in view while the steps are scrolled.
void specimen_control_column(AppState& s, const Naming& naming, SpecimenRequests& requests) {
  SpecimenState& sp = s.specimen;
  const Palette& p = s.palette;
  tiny_label(p, sp.file_name.empty() ? std::string("—") : sp.file_name);
  if (sp.image)
    muted_label(p, fmt::format("{} × {} px{}", sp.image->width, sp.image->height,
                               sp.image->light_ink ? tr(s.lang, " · négatif", " · negative") : ""));
  if (sp.image && !sp.image->partial.empty()) coloured_label(proportional(11.5f), p.warning, sp.image->partial);
  if (sp.job) {
    coloured_label(proportional(12), p.text, specimen_stage_text(sp.job->stage, s.lang));
    // A job that knows its total gets a bar with numbers; one with a total of 0 gets a turning
    // arc, which also avoids dividing by zero.
    if (sp.job->total > 0) {
      // Held to the total, because the count is unsigned and the time left uses `total - done`:
      // one step too many would wrap round to a huge number.
      const std::uint64_t done = std::min<std::uint64_t>(sp.job->task.progress->done, sp.job->total);
      std::string text = counted_format("{:.0f} % · {} / {}", s.lang, 100.0 * double(done) / double(sp.job->total), done, sp.job->total);
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - sp.job->task.started).count();
      // The estimate waits for 5 seconds and for a first finished step, which also keeps the
      // division valid. It assumes a steady pace: 25 steps of 100 done in 10 seconds leave 10 * 75
      // / 25 = 30 seconds.
      if (elapsed > 5 && done > 0)
        text += fmt::format(" · {} {:.0f} s", tr(s.lang, "encore environ", "about"),
                            std::ceil(elapsed * double(sp.job->total - done) / double(done)));
      const float w = ImGui::GetContentRegionAvail().x;
      const ImVec2 at = ImGui::GetCursorScreenPos();
      // The bar is painted directly, so an empty item reserves its 6 pixels; without it the text
      // below would be drawn over the bar.
      ImGui::Dummy(ImVec2(w, 6));
      ImDrawList* dl = ImGui::GetWindowDrawList();
      dl->AddRectFilled(at, ImVec2(at.x + w, at.y + 6), packed(p.raised), 3);
      dl->AddRectFilled(at, ImVec2(at.x + w * std::min(float(done) / float(sp.job->total), 1.0f), at.y + 6),
                        packed(p.accent), 3);
      coloured_label(proportional(11), p.text, text);
    } else {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      ImGui::Dummy(ImVec2(14, 14));
      // The start angle follows the clock at 6 radians a second, a little under one turn. The arc
      // spans 4.2 radians of the full 6.28, and the gap is what makes the turning visible.
      const float t = float(ImGui::GetTime()) * 6.0f;
      ImDrawList* dl = ImGui::GetWindowDrawList();
      dl->PathArcTo(ImVec2(at.x + 7, at.y + 7), 6, t, t + 4.2f, 16);
      dl->PathStroke(packed(p.accent), 0, 2);
    }
    // Cancel is offered during recognition and creation alone; the other stages show their
    // progress without a button.
    if (sp.job->stage == SpecimenStage::Recognising || sp.job->stage == SpecimenStage::CreatingGhosts)
      if (text_button(p, tr(s.lang, "Annuler", "Cancel")).clicked) requests.cancel = true;
  }
  ImGui::BeginChild("specimen-card-section", ImVec2(0, 0), false);
  // The presence of a job is what `busy` means throughout the steps.
  specimen_card_section(s, sp.job.has_value(), naming, requests);
  ImGui::EndChild();
}

}  // namespace

// Runs one frame of the window: finished jobs, texture, naming, drawing, then the actions asked
// for. The order matters, since each stage reads what the one before it has stored in the state.
void specimen_panel(AppState& s) {
  // Comes before the test on window_open, so the results of a job are collected even after the
  // window has been closed.
  poll_specimen_jobs(s);
  SpecimenState& sp = s.specimen;
  if (!sp.window_open) return;
  // The display texture, built once for each image.
  if (sp.image && !sp.texture && s.gui) {
    // The reduction is stored together with the texture it belongs to. The image view divides by
    // it to place marks and mouse, so the two must be replaced together.
    const GridPreview reduced = grid_preview_pixels(*sp.image);
    sp.texture = s.gui->upload_grey_texture("specimen", reduced.width, reduced.height, reduced.pixels.data());
    sp.reduction = reduced.step;
  }
  // The naming, its judgement and its boxes come from the cache: a change is
  // named on a job, and until it answers the window shows the naming before it.
  request_specimen_naming(s);
  // Static because `boxes` is a reference: with nothing to show it needs an object that outlives
  // the expression.
  static const SignBoxes kNoBoxes;
  const bool shown = sp.image && sp.naming_cache;
  // The naming is copied while the boxes are only referred to. The copy stays whole even if a
  // button in the column changes the cache, and the boxes are used before the column is drawn.
  const Naming naming = shown ? sp.naming_cache->naming : Naming();
  const SignBoxes& boxes = shown ? sp.naming_cache->boxes : kNoBoxes;
  bool open = true;
  SpecimenRequests requests;
  const Rect frame = placement_frame();
  const std::string title = std::string(tr(s.lang, "Spécimen scanné", "Scanned specimen")) + "###scanned-specimen";
  // Leaves 40 pixels free across but does not grow past 1240: a frame 1100 wide gives a window of
  // 1060, and one of 1600 gives 1240. The height follows the same pattern, up to 760.
  if (begin_placed_window(title, &open, ImGuiWindowFlags_NoCollapse,
                          {.width = std::min(frame.width() - 40, 1240.0f),
                           .height = std::min(frame.height() - 120 + kTopBarHeight, 760.0f),
                           .max_height = std::max(frame.height() - 24, 200.0f)})) {
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // The image takes what the column leaves: 332 is its 320 pixels plus the gap of 12. The floor
    // of 120 keeps a strip of the image visible when the window is narrow.
    ImGui::BeginChild("specimen-image-scroll", ImVec2(std::max(avail.x - 332, 120.0f), 0), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    specimen_image_view(s, boxes);
    ImGui::EndChild();
    ImGui::SameLine(0, 12);
    ImGui::BeginChild("specimen-column", ImVec2(320, 0), false);
    specimen_control_column(s, naming, requests);
    ImGui::EndChild();
  }
  ImGui::End();
  // The job is tested again because the request was noted earlier in the frame. Cancelling raises
  // a flag in the shared progress, and sp.job is not cleared here.
  if (requests.cancel && sp.job) sp.job->task.progress->cancel = true;
  if (requests.recognise) start_recognition(s);
  if (requests.create) start_ghost_creation(s);
  // Closing the window only hides it: the job, the marks and the text stay in the state and are
  // there when it opens again.
  sp.window_open = open;
}

}  // namespace quillora::ui
