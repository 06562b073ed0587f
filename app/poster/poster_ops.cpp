/*
 * Edits, builds and exports the posters of a document and keeps their view state in range. Editing
 * functions take an undo step, change the poster, then call touch_poster, which also remembers
 * which run of generations changed posters alone. The preview font counts as current while its
 * generation equals the edit generation; adopt_build_for_poster_edits carries a build over such a
 * run so that poster edits need no new one. Specimens and exports that need a current font wait in
 * the view state until a call of ensure_poster_state starts or drops them. Layout for drawing
 * accepts an older build and is cached by content. Scenario commands go through the same
 * functions.
 */
#include "app/poster/poster_ops.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <cmath>
#include <iostream>
#include <limits>

#include <fmt/format.h>

#include "app/poster/poster_page_ops.h"
#include "app/shell/app_state.h"
#include "app/shell/last_action.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/binary/shaping.h"
#include "core/model/font.h"
#include "platform/files.h"
#include "core/poster/pdf_writer.h"
#include "core/poster/png_output.h"
#include "core/poster/svg_writer.h"
#include "core/poster/writer_support.h"
#include "core/specimen/card_facts.h"
#include "core/specimen/specimen_card.h"
#include "core/specimen/specimen_page.h"
#include "core/common/text.h"

namespace quillora {
namespace {

// Changes ASCII letters alone; the bytes of accented ones pass through, so "carré 210" finds the
// format "Carré 210".
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string joined_words(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return out;
}

// An ordinary decimal number, with an optional sign and fraction.
std::optional<double> poster_number(std::string_view word) {
  // from_chars takes a minus sign but no plus, so the plus is removed first.
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word has to be read: "12mm" gives none. "inf" and "nan" do parse, and the finite
  // test turns them away.
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A count or index: truncated towards zero, negatives giving 0.
std::size_t poster_count(double value) {
  // Written as a negation so that NaN gives 0 too.
  if (!(value > 0)) return 0;
  // Converting a double beyond the type's range is undefined, hence the cap before the cast.
  if (value >= double(std::numeric_limits<std::size_t>::max())) return std::numeric_limits<std::size_t>::max();
  return std::size_t(value);
}

// The pointer leads into the static list of page_formats, so it stays valid for the whole run;
// null for an unknown name.
const PageFormat* format_by_name(std::string_view name) {
  const std::string wanted = ascii_lower(name);
  for (const PageFormat& f : page_formats())
    if (ascii_lower(f.name) == wanted) return &f;
  return nullptr;
}

// The state's request was left by a build of the font as it stands that failed.
bool current_build_failed(const AppState& s) {
  // The generation has to match, so a failure from before the latest edit does not count against
  // the font as it stands now.
  return !doc(s).preview.building() && doc(s).preview.build_error && doc(s).preview.preview_generation == s.edit_generation;
}

void set_poster_status(AppState& s, std::string message) { s.status_text = std::move(message); }

void report_export(AppState& s, std::string message, bool echo) {
  // Copied here because the message is moved into the status line at the end.
  doc(s).poster.export_message = message;
  if (echo) std::cerr << "poster export" << tr(s.lang, " : ", ": ") << message << '\n';
  set_poster_status(s, std::move(message));
}


template <class F>
void edit_current_poster(AppState& s, F&& change) {
  // std::function copies its callable; the lambdas given here capture by reference, so the copy
  // still works on the caller's own variables.
  change_current_poster(s, std::function<void(Poster&)>(std::forward<F>(change)));
}

// One step on the frame at the index; a shape or a missing item stays as it is, the step is taken all the same.
template <class F>
void edit_frame(AppState& s, std::size_t index, F&& change) {
  edit_current_poster(s, [&](Poster& p) {
    if (index < p.items.size())
      if (auto* f = std::get_if<TextFrame>(&p.items[index])) change(*f);
  });
}

// The shape's kind as the report shows it: in French runs the name of the
// tool that draws it, in English runs its script name.
std::string_view shape_kind_word(ShapeKind kind, Lang lang) {
  switch (kind) {
    case ShapeKind::Rect: return tr(lang, "rectangle", "Rect");
    case ShapeKind::Ellipse: return tr(lang, "ellipse", "Ellipse");
    case ShapeKind::Line: return tr(lang, "filet", "Line");
    case ShapeKind::Path: return tr(lang, "tracé", "Path");
  }
  return tr(lang, "rectangle", "Rect");
}

}  // namespace

const char* poster_tool_name(PosterTool tool, Lang lang) {
  static const char* const names[][2] = {{"Sélection", "Select"}, {"Cadre de texte", "Text frame"},
                                         {"Rectangle", "Rectangle"}, {"Ellipse", "Ellipse"},
                                         {"Filet", "Rule"},          {"Main", "Hand"},
                                         {"Zoom", "Zoom"}};
  // The table's rows follow the order of PosterTool and the index is not checked: a new tool needs
  // its row at the same place.
  const auto& name = names[std::size_t(tool)];
  return tr(lang, name[0], name[1]);
}

// ---- Undo steps ----

void touch_poster(AppState& s) {
  // The run is a pair (first, last) of generations with nothing but poster edits between them. If
  // touch goes from 7 to 8 the run is (7, 8), and the next poster edit extends it to (7, 9). If
  // another edit has moved the generation to 10 meanwhile, the run starts over at 10.
  const uint64_t before = s.edit_generation;
  touch(s);
  auto& run = doc(s).poster.poster_only_edits;
  if (run && run->second == before) run->second = s.edit_generation;
  else run = std::pair{before, s.edit_generation};
}

// Marks the last good build as current when everything edited since then was posters. The run has
// to end at the present generation; otherwise a later edit of another kind would be missed.
void adopt_build_for_poster_edits(AppState& s) {
  auto& run = doc(s).poster.poster_only_edits;
  PreviewState& preview = doc(s).preview;
  if (!run || run->second != s.edit_generation || preview.building() || !preview.preview_font ||
      preview.build_error)
    return;
  // A build older than the run's start lacks an edit made to the font itself; one at its end is
  // already current. With a run of (7, 9), builds of 7 and 8 qualify and are marked 9.
  if (preview.preview_generation < run->first || preview.preview_generation >= run->second) return;
  preview.preview_generation = s.edit_generation;
  // The run shrinks to the adopted generation, (9, 9) in that case, so the next poster edit
  // extends it to (9, 10) and the build qualifies again.
  run->first = s.edit_generation;
}

// While a gesture is open its pending step covers every change, so none is recorded per call.
// Outside a gesture a step is taken even if the change leaves the poster as it was.
void change_current_poster(AppState& s, const std::function<void(Poster&)>& change) {
  if (!doc(s).poster.gesture_step) record_font_undo(s);
  if (Poster* p = current_poster(s)) change(*p);
  touch_poster(s);
}

// Beginning again while a gesture is open keeps the first step and its label.
void begin_poster_gesture(AppState& s, std::optional<std::string> label) {
  if (!doc(s).poster.gesture_step) doc(s).poster.gesture_step = std::make_shared<PendingStep>(begin_font_step(s, std::move(label)));
}

void end_poster_gesture(AppState& s) {
  // Moving the pointer out empties gesture_step before the step is ended, so a second call does
  // nothing and later edits record their own steps again.
  if (auto step = std::move(doc(s).poster.gesture_step)) end_step(s, std::move(*step));
}

// ---- The compiled font ----

const ShapingFont* poster_drawing_font(AppState& s) {
  // Gives the font for drawing, even one built from an older generation, so the page keeps its
  // text during a build. The view state owns the result: the pointer holds until a call finds
  // other font bytes.
  PosterViewState& v = doc(s).poster;
  if (!doc(s).preview.preview_font) return nullptr;
  if (!v.shaping || v.shaping_source != doc(s).preview.preview_font->bytes) {
    v.shaping = std::make_shared<const ShapingFont>(
        text_layout_ops(std::make_shared<const LoadedFont>(*doc(s).preview.preview_font)));
    v.shaping_source = doc(s).preview.preview_font->bytes;
    // The serial is what poster_frame_layout keys its layouts on, so raising it retires those made
    // with the previous font.
    v.shaping_serial += 1;
  }
  return v.shaping.get();
}

// The strict counterpart for specimens and exports, which must not be made from an outdated build.
const ShapingFont* poster_current_font(AppState& s) {
  if (!doc(s).preview.preview_font || doc(s).preview.preview_generation != s.edit_generation) return nullptr;
  return poster_drawing_font(s);
}

// ---- Housekeeping ----

Poster* current_poster(AppState& s) {
  // The index is clamped, so one left too high after posters went away gives the last poster. The
  // pointer leads into the vector and does not survive posters being added or removed.
  if (!doc(s).font || doc(s).font->posters.empty()) return nullptr;
  return &doc(s).font->posters[std::min(doc(s).poster.current_poster, doc(s).font->posters.size() - 1)];
}

const Poster* current_poster(const AppState& s) {
  if (!doc(s).font || doc(s).font->posters.empty()) return nullptr;
  return &doc(s).font->posters[std::min(doc(s).poster.current_poster, doc(s).font->posters.size() - 1)];
}

std::vector<Poster> specimen_posters(AppState& s, const SpecimenRequest& request, const ShapingFont& font) {
  std::vector<std::string> features;
  // Every tag is listed, whether it is switched on or off.
  for (const auto& [tag, on] : doc(s).preview.features) features.push_back(tag);
  const CardFacts facts = collect_card_facts(*doc(s).font, doc(s).current_master, features, s.lang);
  // Kind 2 is the card, which gives two posters, its two sides in order; the other kinds give a
  // single page.
  if (request.kind != 2) return {build_specimen_page(facts, font)};
  auto card = build_specimen_card(facts, font, request.card_a4);
  return {std::move(card[0]), std::move(card[1])};
}

// None means that the font is not current and the request may wait; an empty list means that the
// builder had nothing to give. add_specimen_posters treats the two differently.
std::optional<std::vector<Poster>> build_specimen_posters(AppState& s, const SpecimenRequest& request) {
  const ShapingFont* font = poster_current_font(s);
  if (!font) return std::nullopt;
  std::vector<Poster> posters = doc(s).poster.specimen_builder ? doc(s).poster.specimen_builder(s, request, *font)
                                                          : specimen_posters(s, request, *font);
  // Kind 1 carries a page size of its own, put over the one the builder chose.
  if (request.kind == 1 && !posters.empty()) {
    posters.front().width = request.width;
    posters.front().height = request.height;
  }
  return posters;
}

std::string unique_poster_name(const std::vector<Poster>& posters, const std::string& name) {
  const auto taken = [&](const std::string& n) {
    return std::any_of(posters.begin(), posters.end(), [&](const Poster& p) { return p.name == n; });
  };
  if (!taken(name)) return name;
  // Numbering starts at 2: with "Affiche" and "Affiche 2" taken, the result is "Affiche 3".
  for (std::size_t k = 2;; ++k)
    if (std::string candidate = fmt::format("{} {}", name, k); !taken(candidate)) return candidate;
}

void add_specimen_posters(AppState& s, const SpecimenRequest& request) {
  auto built = build_specimen_posters(s, request);
  if (!built) {
    // One request can wait at a time, so a newer one replaces it. No undo step is taken until
    // there are posters to add.
    doc(s).poster.pending_specimen = request;
    set_poster_status(s, tr(s.lang, "La fonte compile : l'affiche viendra dès qu'elle sera prête.",
                            "The font is building: the poster will follow as soon as it is ready."));
    return;
  }
  if (built->empty()) return;
  record_font_undo(s);
  // The index the first added poster will have, so a card opens on its first side.
  const std::size_t n = doc(s).font->posters.size();
  for (Poster& p : *built) {
    // Checked against the list as it grows, so two posters built under one name also end up with
    // different names.
    p.name = unique_poster_name(doc(s).font->posters, p.name);
    doc(s).font->posters.push_back(std::move(p));
  }
  doc(s).poster.current_poster = n;
  doc(s).poster.selection.reset();
  doc(s).poster.fitted = false;
  touch_poster(s);
}

// The order of the steps matters. The list is filled first, since the end of the function counts
// on at least one poster; waiting work is then dropped if the build failed, or else started; the
// indices are brought into range last, after posters may have been added.
void ensure_poster_state(AppState& s) {
  if (!doc(s).font) return;
  PosterViewState& v = doc(s).poster;
  std::vector<Poster>& posters = doc(s).font->posters;
  if (posters.empty()) {
    auto built = build_specimen_posters(s, SpecimenRequest{});
    if (built && !built->empty()) {
      // Added without an undo step or a touch, so that giving a font its first poster does not
      // make the build out of date.
      for (Poster& p : *built) posters.push_back(std::move(p));
    } else {
      Poster placeholder;
      placeholder.name = tr(s.lang, "Spécimen", "Specimen");
      posters.push_back(std::move(placeholder));
      v.replace_placeholder = true;
    }
  }
  if (v.replace_placeholder && poster_current_font(s)) {
    v.replace_placeholder = false;
    // The placeholder is replaced only while it is still the single poster and empty; anything put
    // on it in the meantime is kept.
    if (posters.size() == 1 && posters.front().items.empty()) {
      auto built = build_specimen_posters(s, SpecimenRequest{});
      if (built && !built->empty()) {
        posters.front() = std::move(built->front());
        v.fitted = false;
      }
    }
  }
  // Work that waits for a build the font cannot give is dropped, with the reason.
  if ((v.pending_specimen || v.pending_export) && current_build_failed(s)) {
    // Read before pending_export is cleared below, since the report still needs it.
    const bool echo = v.pending_export && v.pending_export->echo;
    v.pending_specimen.reset();
    v.pending_export.reset();
    report_export(
        s,
        fmt::format("{} · {}",
                    tr(s.lang, "Export abandonné : la fonte ne compile pas", "Export dropped: the font does not build"),
                    *doc(s).preview.build_error),
        echo);
  }
  if (v.pending_specimen && poster_current_font(s)) {
    const SpecimenRequest request = *v.pending_specimen;
    // Cleared before the call, because add_specimen_posters sets it again if it has to wait.
    v.pending_specimen.reset();
    s.status_text.clear();
    add_specimen_posters(s, request);
  }
  // Waits for the specimen to be added first. Adding one touches the poster, so the font stops
  // being current and the export stays pending for a later call.
  if (!v.pending_specimen && v.pending_export && poster_current_font(s)) {
    const PendingPosterExport job = std::move(*v.pending_export);
    // Has to be cleared first: export_poster begins by calling ensure_poster_state, which would
    // find the same job and start it again without end.
    v.pending_export.reset();
    export_poster(s, job.format, job.path, job.echo);
  }
  if (v.current_poster >= posters.size()) v.current_poster = posters.size() - 1;
  // The negated test also replaces NaN.
  if (!(v.png_dpi > 0)) v.png_dpi = 300;
  if (v.selection && *v.selection >= posters[v.current_poster].items.size()) v.selection.reset();
}

// ---- Export ----

std::string kibibyte_size(std::size_t bytes, Lang lang) {
  // Rounds up and never shows 0: 1024 bytes give 1, 1025 give 2, and an empty file gives 1.
  const std::size_t k = std::max<std::size_t>(1, (bytes + 1023) / 1024);
  return fmt::format("{} {}", k, tr(lang, "Ko", "KB"));
}

std::pair<std::string, std::string> export_file_choice(const AppState& s, const std::string& format) {
  std::string name;
  std::string id = format;
  // All posters go into one PDF only when there is more than one; a single poster is named after
  // itself and keeps the plain "pdf" id.
  if (format == "pdf" && doc(s).poster.export_all_pdf && doc(s).font && doc(s).font->posters.size() > 1) {
    name = doc(s).font->info.family + " — " + tr(s.lang, "affiches", "posters");
    id = "pdf-all";
  } else if (const Poster* p = current_poster(s)) {
    name = p->name;
  }
  // These characters separate paths or drives, and a poster's name becomes a file name here.
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '-';
  return {name, id};
}

void export_poster(AppState& s, const std::string& format, const std::filesystem::path& path, bool echo) {
  // Runs before the lookups below, so a font without posters has one by then and the current index
  // is in range.
  ensure_poster_state(s);
  PosterViewState& v = doc(s).poster;
  if (format != "pdf" && format != "svg" && format != "png" && format != "pdf-all") {
    report_export(s, fmt::format("{} {}", tr(s.lang, "Format d'export inconnu :", "Unknown export format:"), format),
                  echo);
    return;
  }
  const ShapingFont* font = poster_current_font(s);
  const Poster* poster = current_poster(s);
  if (!font || !poster) {
    // Keeps all that is needed to start over later. A second export asked for during the build
    // takes the place of the first.
    v.pending_export = PendingPosterExport{format, path, echo};
    report_export(s,
                  tr(s.lang, "La fonte compile encore : l'export partira dès qu'elle sera prête.",
                     "The font is still building: export will start as soon as it is ready."),
                  echo);
    return;
  }
  std::string bytes;
  std::string name;
  std::optional<std::string> refusal;
  if (format == "pdf" || format == "pdf-all") {
    const std::vector<Poster> list = format == "pdf" ? std::vector<Poster>{*poster} : doc(s).font->posters;
    const auto pdf = posters_to_pdf(list, *font, v.export_options);
    bytes.assign(pdf.begin(), pdf.end());
    name = format == "pdf" ? "PDF"
                           : fmt::format("PDF {} {}", list.size(), list.size() == 1 ? "page" : "pages");
  } else if (format == "svg") {
    bytes = poster_to_svg(*poster, *font, v.export_options);
    name = "SVG";
  } else {
    // The resolution is held to at least 36 dpi, whatever the view state says.
    auto png = export_poster_png(*poster, *font, std::max(v.png_dpi, 36.0), v.export_options, s.lang);
    if (png) bytes.assign(png->begin(), png->end());
    else refusal = png.error();
    name = "PNG";
  }
  const std::string failed = tr(s.lang, "Échec d'écriture :", "Write failed:");
  // Returns before anything is written, so a refused PNG leaves a file already at that path as it
  // was.
  if (refusal) {
    report_export(s, fmt::format("{} {}{} {}", failed, path.string(), name_separator(s.lang), *refusal), echo);
    return;
  }
  if (auto written = write_file_safely(path, bytes); !written) {
    report_export(s, fmt::format("{} {}{} {}", failed, path.string(), name_separator(s.lang), written.error().description),
                  echo);
    return;
  }
  report_export(s, fmt::format("{} {} · {}", name, tr(s.lang, "écrit", "written"), kibibyte_size(bytes.size(), s.lang)),
                echo);
}

// ---- Editing ----

std::vector<FrameVar> master_location(const AppState& s, const std::string& master_id) {
  // Stays empty for an unknown master as well as without a font, so callers cannot tell the two
  // apart.
  std::vector<FrameVar> vars;
  if (!doc(s).font) return vars;
  for (const Master& m : doc(s).font->masters)
    if (m.id == master_id) {
      for (const auto& [tag, value] : m.location) vars.emplace_back(tag, float(value));
      break;
    }
  return vars;
}

void add_text_frame(AppState& s, std::string text, const std::string& master, std::vector<FrameVar> vars, double x,
                    double y, double width, double height, double size) {
  TextFrame frame{.x = x, .y = y, .w = width, .h = height, .text = std::move(text), .master = master,
                  .vars = std::move(vars), .size = size};
  // The frame is moved from inside the lambda, which is sound because change_current_poster runs
  // it at most once.
  edit_current_poster(s, [&](Poster& p) { p.items.push_back(std::move(frame)); });
}

void add_rectangle(AppState& s, double x, double y, double width, double height) {
  ShapeItem shape{.kind = ShapeKind::Rect, .x = x, .y = y, .w = width, .h = height, .fill = Rgb{17, 17, 17},
                  .stroke = std::nullopt, .stroke_width = 0.3};
  edit_current_poster(s, [&](Poster& p) { p.items.push_back(std::move(shape)); });
}

void set_text_face(AppState& s, std::size_t index, Face face) {
  edit_frame(s, index, [&](TextFrame& f) { f.face = face; });
}

void set_frame_master(AppState& s, std::size_t index, const std::string& master, std::vector<FrameVar> vars) {
  edit_frame(s, index, [&](TextFrame& f) {
    f.master = master;
    f.vars = std::move(vars);
  });
}

// The fraction is cut off, so 1.9 means item 1. NaN and the infinities are refused before the
// conversion.
std::optional<std::size_t> item_in_range(const AppState& s, double index) {
  const Poster* p = current_poster(s);
  if (!p || !std::isfinite(index)) return std::nullopt;
  const std::size_t i = poster_count(index);
  if (i < p->items.size()) return i;
  return std::nullopt;
}

Rect poster_item_rect(const PosterItem& item) {
  // One generic lambda serves both kinds of item, because each has x, y, w and h; a new kind needs
  // the same four fields.
  return std::visit([](const auto& it) { return Rect{it.x, it.y, it.x + it.w, it.y + it.h}; }, item);
}

void delete_poster_item(AppState& s, std::size_t index) {
  Poster* p = current_poster(s);
  // Tested before the undo step, so an index out of range leaves no empty step behind.
  if (!p || index >= p->items.size()) return;
  record_font_undo(s);
  // Fetched again after recording, so that nothing here depends on the earlier pointer outliving
  // that call.
  p = current_poster(s);
  p->items.erase(p->items.begin() + std::ptrdiff_t(index));
  touch_poster(s);
  // The indices after the erased item have shifted, so a kept selection could point at another
  // item.
  doc(s).poster.selection.reset();
}

void swap_poster_items(AppState& s, std::size_t from, std::size_t to) {
  Poster* p = current_poster(s);
  if (!p || from >= p->items.size() || to >= p->items.size()) return;
  record_font_undo(s);
  p = current_poster(s);
  std::swap(p->items[from], p->items[to]);
  touch_poster(s);
  // The selection follows the item that was at `from` to its new place.
  doc(s).poster.selection = to;
}

// No colour means no fill; a text frame at the index is left alone.
void set_shape_fill(AppState& s, std::size_t index, std::optional<Rgb> fill) {
  edit_current_poster(s, [&](Poster& p) {
    if (index < p.items.size())
      if (auto* shape = std::get_if<ShapeItem>(&p.items[index])) shape->fill = fill;
  });
}

void set_frame_align(AppState& s, std::size_t index, Align align) {
  edit_frame(s, index, [&](TextFrame& f) { f.align = align; });
}

void set_frame_colour(AppState& s, std::size_t index, Rgb colour) {
  edit_frame(s, index, [&](TextFrame& f) { f.color = colour; });
}

void remove_feature_tag(std::vector<std::string>& features, const std::string& tag) {
  features.erase(std::remove(features.begin(), features.end(), tag), features.end());
}

// A tag switched off and on again goes to the end of the list, so the order of the tags can
// change.
void toggle_frame_feature(AppState& s, std::size_t index, const std::string& tag) {
  edit_frame(s, index, [&](TextFrame& f) {
    if (std::find(f.features.begin(), f.features.end(), tag) != f.features.end()) remove_feature_tag(f.features, tag);
    else f.features.push_back(tag);
  });
}

// ---- The page ----

const std::vector<PageFormat>& page_formats() {
  // Millimetres, the short side first: set_page_format and page_format_label count on that order.
  static const std::vector<PageFormat> formats = {
      {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Carré 210", 210, 210}};
  return formats;
}

std::string page_format_label(const Poster& p, Lang lang) {
  const double lo = std::min(p.width, p.height), hi = std::max(p.width, p.height);
  // Compares sorted sides, so orientation does not matter, and allows 0.05 mm: 297 by 210.04 is
  // still A4. The 1e-9 keeps a difference of just 0.05 from failing through rounding.
  for (const PageFormat& f : page_formats())
    if (std::fabs(f.short_side - lo) <= 0.05 + 1e-9 && std::fabs(f.long_side - hi) <= 0.05 + 1e-9) return f.name;
  return tr(lang, "Libre", "Custom");
}

void set_page_format(AppState& s, const PageFormat& format) {
  edit_current_poster(s, [&](Poster& p) {
    // The page keeps its orientation: A4 applied to 420 by 297 gives 297 by 210. A square page
    // counts as portrait.
    const bool landscape = p.width > p.height;
    p.width = landscape ? format.long_side : format.short_side;
    p.height = landscape ? format.short_side : format.long_side;
  });
  doc(s).poster.fitted = false;
}

void set_page_landscape(AppState& s, bool landscape) {
  edit_current_poster(s, [&](Poster& p) {
    // Sides are exchanged only when the orientation differs, so asking twice changes nothing the
    // second time.
    if ((p.width > p.height) != landscape && p.width != p.height) std::swap(p.width, p.height);
  });
  doc(s).poster.fitted = false;
}

std::string short_number(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;
  // Negative zero compares equal to 0, so the assignment drops its sign: -0.001 at two decimals
  // rounds to -0 and comes out as 0.
  if (rounded == 0) rounded = 0;  // no "-0"
  return shortest_decimal(rounded);
}

std::string poster_status_line(const Poster& p, Lang lang) {
  return fmt::format("{} · {} × {} mm · {} {}", p.name, shortest_decimal(p.width), shortest_decimal(p.height),
                     p.items.size(), counted_word(p.items.size(), {"élément", "item"}, {"éléments", "items"}, lang));
}

// ---- Scenario ----

void poster_scenario_command(AppState& s, const std::vector<std::string>& w) {
  ensure_poster_state(s);
  if (w.empty() || !current_poster(s)) return;
  PosterViewState& v = doc(s).poster;
  const std::string& word = w[0];
  // Gives none for a missing word as well as for one that is no number, so each command tests both
  // at once.
  const auto number = [&](std::size_t i) { return i < w.size() ? poster_number(w[i]) : std::nullopt; };
  // A word's step is named as the control or the tool that does its work.
  const bool off = w.size() > 1 && w[1] == "off";
  const std::pair<const char*, TextPair> step_names[] = {
      {"new", {"Nouvelle affiche", "New poster"}}, {"card", {"Nouvelle affiche", "New poster"}},
      {"text", {"Nouvel objet", "New item"}},      {"rect", {"Nouvel objet", "New item"}},
      {"grid", {"Grille", "Grid"}},                {"face", {"Fonte", "Typeface"}},
      {"format", {"Format", "Format"}},
      {"landscape", off ? TextPair{"Portrait", "Portrait"} : TextPair{"Paysage", "Landscape"}}};
  // Set before the command runs, so the name is in place when its step is recorded. Words without
  // a row, such as "show" or "bleed", set none.
  for (const auto& [named, name] : step_names)
    if (word == named) set_panel_action(name.in(s.lang));
  if (word == "new") {
    SpecimenRequest request;
    // "new a4" asks for kind 1 at 210 by 297; an unknown or missing name leaves the default
    // request.
    if (const PageFormat* f = w.size() > 1 ? format_by_name(joined_words(w, 1)) : nullptr)
      request = {1, f->short_side, f->long_side, false};
    add_specimen_posters(s, request);
  } else if (word == "card") {
    add_specimen_posters(s, {2, 0, 0, w.size() > 1 && ascii_lower(w[1]) == "a4"});
  } else if (word == "show") {
    if (auto n = number(1)) {
      const std::size_t i = poster_count(*n);
      if (i < doc(s).font->posters.size()) choose_poster(s, i);
    }
  } else if (word == "face") {
    if (!v.selection) return;
    const Face face = w.size() > 1 && w[1] == "bold" ? Face::LabelBold : w.size() > 1 && w[1] == "label" ? Face::Label : Face::Font;
    set_text_face(s, *v.selection, face);
  } else if (word == "grid") {
    const auto columns = number(1), gutter = number(2), baseline = number(3);
    edit_current_poster(s, [&](Poster& p) {
      // Values that are missing or unreadable keep their old setting, and the column count never
      // falls below 1.
      if (columns) p.grid.columns = std::max<std::size_t>(poster_count(*columns), 1);
      if (gutter) p.grid.gutter = *gutter;
      if (baseline) p.grid.baseline = *baseline;
    });
  } else if (word == "text") {
    const auto x = number(1), y = number(2), width = number(3), height = number(4), size = number(5);
    // Returns before the edit, so an incomplete command takes no undo step. The text starts at the
    // seventh word: "text 10 20 100 30 24 Hello world".
    if (!x || !y || !width || !height || !size) return;
    add_text_frame(s, joined_words(w, 6), doc(s).current_master, master_location(s, doc(s).current_master), *x, *y, *width,
                   *height, *size);
    // New items go to the end, so the last index is the one just added.
    v.selection = current_poster(s)->items.size() - 1;
  } else if (word == "rect") {
    const auto x = number(1), y = number(2), width = number(3), height = number(4);
    if (!x || !y || !width || !height) return;
    add_rectangle(s, *x, *y, *width, *height);
    v.selection = current_poster(s)->items.size() - 1;
  } else if (word == "bleed") {
    const bool off = w.size() > 1 && w[1] == "off";
    v.export_options.bleed = off ? 0 : 3;
    v.export_options.crop_marks = !off;
  } else if (word == "format") {
    if (const PageFormat* f = w.size() > 1 ? format_by_name(joined_words(w, 1)) : nullptr) set_page_format(s, *f);
  } else if (word == "select") {
    const auto n = number(1);
    // Without a usable number the selection is cleared.
    v.selection = n ? item_in_range(s, *n) : std::nullopt;
  } else if (word == "export") {
    if (w.size() < 3) return;
    // A path containing spaces arrives as several words and is joined again with single ones.
    export_poster(s, w[1], joined_words(w, 2), true);
  } else if (word == "landscape") {
    set_page_landscape(s, !off);
  }
}

// ---- Text layout ----

const TextLayout* poster_frame_layout(AppState& s, std::size_t index) {
  // Looks in three places in turn: the item's own slot, the pool of recent layouts, then a fresh
  // layout that fills both. The pointer given stays valid as long as the slot keeps its entry,
  // even after the pool has let it go.
  const ShapingFont* font = poster_drawing_font(s);
  const Poster* poster = current_poster(s);
  if (!font || !poster || index >= poster->items.size()) return nullptr;
  const auto* frame = std::get_if<TextFrame>(&poster->items[index]);
  if (!frame) return nullptr;
  PosterViewState& v = doc(s).poster;
  // Slots go by index, and the items behind them may have shifted; that is harmless, since a slot
  // is used only when its frame and page match.
  if (v.layouts.size() != poster->items.size()) v.layouts.resize(poster->items.size());
  auto& slot = v.layouts[index];
  // A frame set in a caption face does not follow the build: its layout outlives it.
  const bool follows_build = &text_frame_face(*frame, *font) == font;
  // Generation 0 marks layouts independent of the built font, which survive every change of
  // serial.
  const uint64_t generation = follows_build ? v.shaping_serial : 0;
  // Compares size, margins and grid alone, so renaming the poster or moving another item keeps the
  // layout.
  const auto same_page = [&](const Poster& page) {
    return page.width == poster->width && page.height == poster->height && page.margins == poster->margins &&
           page.grid == poster->grid;
  };
  const auto same_key = [&](const CachedFrameLayout& c) {
    return c.generation == generation && c.frame == *frame && same_page(c.page);
  };
  if (slot && same_key(*slot)) return &slot->layout;
  // Layouts of builds gone by are of no use any more.
  std::erase_if(v.layout_pool, [&](const auto& kept) {
    return kept->generation != 0 && kept->generation != v.shaping_serial;
  });
  // Searched from the newest entry, which finds a layout just left, for instance by an undo,
  // soonest.
  const auto kept = std::find_if(v.layout_pool.rbegin(), v.layout_pool.rend(),
                                 [&](const auto& entry) { return same_key(*entry); });
  if (kept != v.layout_pool.rend()) {
    slot = *kept;
    return &slot->layout;
  }
  auto entry = std::make_shared<CachedFrameLayout>();
  entry->frame = *frame;
  // The whole poster is copied for its page settings; its items and images are emptied right
  // after, so that no cached layout carries them along.
  entry->page = *poster;
  entry->page.items.clear();
  entry->page.images.clear();
  entry->generation = generation;
  // A layout this build already made from the same frame and page, which the
  // pool has let go, is work the cache should have kept.
  if (v.laid_out_generation != generation) {
    v.laid_out_keys.clear();
    v.laid_out_generation = generation;
  }
  if (std::any_of(v.laid_out_keys.begin(), v.laid_out_keys.end(), same_key)) v.relayouts_unchanged += 1;
  constexpr std::size_t kKeptKeys = 1024;
  if (v.laid_out_keys.size() >= kKeptKeys) v.laid_out_keys.erase(v.laid_out_keys.begin());
  // Copied before the layout is made, so the list holds bare keys and stays small. It remembers
  // more entries than the pool, which is how work done twice is noticed.
  v.laid_out_keys.push_back(*entry);
  entry->layout = layout_text_frame(*frame, *poster, *font);
  v.relayouts += 1;
  constexpr std::size_t kPooledLayouts = 256;
  // The oldest entry goes first, which bounds the pool at 256. A slot that shares the entry keeps
  // it alive.
  if (v.layout_pool.size() >= kPooledLayouts) v.layout_pool.erase(v.layout_pool.begin());
  v.layout_pool.push_back(entry);
  slot = std::move(entry);
  return &slot->layout;
}

// ---- Report ----

std::vector<std::string> poster_report_lines(const AppState& s) {
  std::vector<std::string> lines;
  if (!doc(s).font || doc(s).font->posters.empty()) return lines;
  const PosterViewState& v = doc(s).poster;
  const std::size_t n = doc(s).font->posters.size();
  const std::size_t i = std::min(v.current_poster, n - 1);
  const Poster& p = doc(s).font->posters[i];
  const Lang l = s.lang;
  // The format is picked by language at run time, out of the compiler's sight: both strings must
  // take the same arguments in the same order, or fmt throws.
  lines.push_back(fmt::format(fmt::runtime(tr(l, "affiche {}/{} « {} » {}×{} mm · marges {},{},{},{} · {} éléments",
                                              "poster {}/{} \u201C{}\u201D {}×{} mm · margins {},{},{},{} · {} items")),
                              i + 1, n, p.name,
                              short_number(p.width), short_number(p.height), short_number(p.margins[0]),
                              short_number(p.margins[1]), short_number(p.margins[2]), short_number(p.margins[3]),
                              p.items.size()));
  lines.push_back(fmt::format(fmt::runtime(tr(l, "vue affiche zoom {} outil {} sélection {}",
                                              "poster view zoom {} tool {} selection {}")),
                              short_number(v.zoom), poster_tool_name(v.tool, l),
                              v.selection ? std::to_string(*v.selection) : tr(l, "aucune", "none")));
  // The state is const here, so the cached font of poster_drawing_font cannot be refreshed; one is
  // made for this report and shared by all its frames.
  std::shared_ptr<const ShapingFont> font;
  if (doc(s).preview.preview_font)
    font = std::make_shared<const ShapingFont>(text_layout_ops(std::make_shared<const LoadedFont>(*doc(s).preview.preview_font)));
  for (std::size_t k = 0; k < p.items.size(); ++k) {
    const Rect r = poster_item_rect(p.items[k]);
    const std::string where = fmt::format("{},{} {}×{}", short_number(r.x_min), short_number(r.y_min),
                                          short_number(r.x_max - r.x_min), short_number(r.y_max - r.y_min));
    if (const auto* frame = std::get_if<TextFrame>(&p.items[k])) {
      // A frame may hold all its text and still run off the page (a frame
      // sized from a long text): that is an overflow too, said apart.
      constexpr double kEdgeSlack = 0.01;  // mm
      // The slack absorbs rounding: a right edge at 210.005 on a page of 210 still counts as on
      // it.
      const bool off_page = r.x_min < -kEdgeSlack || r.y_min < -kEdgeSlack || r.x_max > p.width + kEdgeSlack ||
                            r.y_max > p.height + kEdgeSlack;
      // Without a built font nothing can be laid out, and the line then reports no overflow unless
      // the frame leaves the page.
      const bool overflow = font && layout_text_frame(*frame, p, *font).overflow;
      lines.push_back(fmt::format(fmt::runtime(tr(l, "élément {} texte {} « {} » débordement {}",
                                                  "item {} text {} \u201C{}\u201D overflow {}")),
                                  k, where, poster_item_label(p.items[k], l),
                                  off_page ? tr(l, "oui (hors de la page)", "yes (off the page)")
                                  : overflow ? tr(l, "oui", "yes")
                                             : tr(l, "non", "no")));
    } else {
      const auto& shape = std::get<ShapeItem>(p.items[k]);
      lines.push_back(fmt::format(fmt::runtime(tr(l, "élément {} forme {} {}", "item {} shape {} {}")), k,
                                  shape_kind_word(shape.kind, l), where));
    }
  }
  if (!v.export_message.empty()) lines.push_back(tr(l, "export affiche : ", "poster export: ") + v.export_message);
  return lines;
}

}  // namespace quillora
