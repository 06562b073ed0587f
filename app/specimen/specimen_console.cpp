/*
 * Runs the specimen words of a scenario or console on the state the specimen window uses, and
 * prints that state as text. The first word picks a command; when it is not a known one, the words
 * together are taken as the path of an image to read. Except for "batch", commands first wait for
 * the running reading step, so that they act on settled marks and signs. Results go to the state,
 * to the status text or to the given stream, and the dump recomputes the current naming each time
 * it is asked.
 */
#include "app/specimen/specimen_console.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/shell/saving.h"
#include "app/specimen/card_batch.h"
#include "app/specimen/specimen_jobs.h"
#include "core/common/text.h"
#include "core/cardreader/report.h"
#include "core/model/font.h"
#include "platform/files.h"
#include "core/scan/ink_segment.h"

namespace quillora {
namespace {

// Puts back together a path or text that was split into words: "textfile my card.txt" joined from
// 1 gives "my card.txt". A first past the end gives an empty text.
std::string specimen_joined_words(const std::vector<std::string>& w, std::size_t first) {
  std::string out;
  for (std::size_t i = first; i < w.size(); ++i) out += (i > first ? " " : "") + w[i];
  return out;
}

// The whole text has to be a number: "12" passes, "12px" and an empty text do not. from_chars also
// accepts "inf" and "nan", hence the finite test.
std::optional<double> specimen_number(std::string_view t) {
  double v = 0;
  const char* end = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), end, v);
  if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Items are quoted but not escaped, as the list is meant for reading: a and b give ["a", "b"].
std::string specimen_quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += fmt::format("{}\"{}\"", i ? ", " : "", items[i]);
  return out + "]";
}

// Vectorises the current naming afresh and writes its report. Without an image, or when
// vectorising fails, it returns without a word; a file that cannot be written is told on err.
void write_specimen_report(AppState& s, const std::string& path, std::ostream& err) {
  SpecimenState& sp = s.specimen;
  if (!sp.image) return;
  const Naming naming = current_naming(sp);
  // A copy, so the photo's verdicts filled in below do not reach the window's state.
  SpecimenReading lines = naming_lines(sp.signs, *naming);
  // The report judges the photo as the window does.
  lines.perspective_left = sp.perspective_left;
  lines.perspective_from_lines = sp.perspective_from_lines;
  lines.hairline_threshold = sp.hairline_threshold;
  auto card = vectorise_specimen_lines(lines, sp.image.get(), sp.vector_settings, std::nullopt, {});
  if (!card) return;
  if (auto written = write_file_safely(path, specimen_report_text(specimen_report_json(lines, *card))); !written)
    err << fmt::format(fmt::runtime(tr(s.lang, "spécimen : rapport non écrit, {} : {}\n", "specimen: report not written, {}: {}\n")),
                       path, written.error().description);
}

// Finds the marks on the calling thread and passes the message to the handler for job messages. A
// failure is caught before that and becomes the status text.
void specimen_console_band(AppState& s) {
  SpecimenState& sp = s.specimen;
  if (!sp.image) return;
  SpecimenJobMessage message = specimen_band_message(*sp.image);
  if (std::holds_alternative<SpecimenJobMessage::Failed>(message.value)) {
    s.status_text = tr(s.lang, "aucune ligne de grands caractères", "no line of large characters");
    return;
  }
  handle_job_message(s, std::move(message), 0);
}

}  // namespace

// Prints one of two layouts, depending on which kind of naming is current: the plain alignment of
// the text with the signs, or the tolerant reading with its costs and unplaced lines.
std::string specimen_dump_text(AppState& s) {
  SpecimenState& sp = s.specimen;
  const Lang lang = s.lang;
  // Each "{singular|plural}" takes the word of the count before it.
  auto line_of = [lang](TextPair text, const auto&... args) {
    // The count picks the word: 1 prints "1 mark", 3 prints "3 marks". The line break is added
    // here, so the texts passed in carry none.
    return counted_format_plain(text.in(lang), lang, args...) + "\n";
  };
  const Naming naming = current_naming(sp);
  std::string out;
  if (std::holds_alternative<TranscriptionAlignment>(*naming)) {
    // Aligned again from the text and the signs, instead of using the alignment held in the
    // naming.
    const TranscriptionAlignment a = align_transcription(sp.text, sp.signs);
    out += line_of({"spécimen : {} {tache retenue|taches retenues} sur {} ; {} {unité associée|unités associées} ; {} {ligne|lignes}",
                    "specimen: {} {mark|marks} kept out of {}; {} {unit|units} matched; {} {line|lines}"},
                   sp.signs.size(), sp.marks.size(), a.names.size(), a.segments.size());
    // Lines are counted from 0 and shown from 1. The arrow marks a line whose characters and marks
    // differ in number, where the pairing is doubtful.
    for (const AlignmentSegment& seg : a.segments)
      out += line_of({"  ligne {} : {} {caractère|caractères} pour {} {tache|taches}{}",
                      "  line {}: {} {character|characters} for {} {mark|marks}{}"},
                     seg.line + 1, seg.characters, seg.marks,
                     seg.characters != seg.marks ? tr(lang, "  <- écart", "  <- mismatch") : "");
    std::size_t marks = 0;
    std::string glyphs;
    for (const NamedMarks& n : a.names) {
      marks += n.marks.size();
      // Without an open font there is no glyph name to look up, so the name from the text is
      // printed as it is.
      glyphs += (glyphs.empty() ? "" : " ") + (doc(s).font ? sign_glyph_name(*doc(s).font, n.name) : n.name);
    }
    out += line_of({"  {} {tache associée|taches associées}", "  {} {mark|marks} matched"}, marks);
    out += line_of({"  glyphes : {}", "  glyphs: {}"}, glyphs);
    return out;
  }
  // Refers into naming, which must stay alive to the end of the function. std::get throws if the
  // naming holds neither of the two kinds.
  const SpecimenReading& r = std::get<SpecimenReading>(*naming);
  std::size_t named = 0;
  for (const SpecimenLine& line : r.lines) named += line.named.size();
  out += line_of({"spécimen : {} {tache retenue|taches retenues} sur {} ; alignement tolérant : {} {signe nommé|signes nommés}, {} "
                  "{ligne|lignes}, {} {coupe|coupes}",
                  "specimen: {} {mark|marks} kept out of {}; tolerant alignment: {} {sign|signs} named, {} {line|lines}, {} "
                  "{cut|cuts}"},
                 sp.signs.size(), sp.marks.size(), named, r.lines.size(), r.coupes);
  std::string glyphs;
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const SpecimenLine& line = r.lines[i];
    // A line without an alignment has no cost to show, so its kind is printed instead.
    if (!line.alignment) {
      out += line_of({"  ligne {} ({}) : {} {signe|signes}, {} {nommé|nommés}", "  line {} ({}): {} {sign|signs}, {} named"}, i + 1,
                     specimen_line_kind_text(line.kind, lang), line.signs.size(), line.named.size());
    } else {
      const LineAlignment& al = *line.alignment;
      out += line_of({"  ligne {} : {} {signe|signes}, {} {nommé|nommés}, coût {:.3f}{}{}",
                      "  line {}: {} {sign|signs}, {} named, cost {:.3f}{}{}"},
                     i + 1, line.signs.size(), line.named.size(), al.cost,
                     al.missing.empty() ? std::string()
                                        : tr(lang, ", introuvables ", ", not found ") + specimen_quoted_list(al.missing),
                     al.flagged ? tr(lang, "  <- à relire", "  <- to check") : "");
    }
    for (const SignName& n : line.named) glyphs += (glyphs.empty() ? "" : " ") + n.glyph;
  }
  // Text lines that found no marks, then large lines of marks that found no text: the two ways in
  // which text and photo fail to meet.
  for (const auto& [index, text] : r.lignes_du_texte_non_placees)
    out += line_of({"  ligne {} du texte sans ligne de taches : {}", "  text line {} without a line of marks: {}"},
                   index + 1, text);
  for (const UntranscribedLine& u : r.lignes_non_transcrites)
    out += line_of({"  grande ligne non transcrite : {} {signe|signes} (y {}–{})",
                     "  large line not transcribed: {} {sign|signs} (y {}–{})"},
                   u.signs, u.y0, u.y1);
  out += line_of({"  glyphes : {}", "  glyphs: {}"}, glyphs);
  return out;
}

void specimen_console(AppState& s, const std::vector<std::string>& w) { specimen_console(s, w, std::cerr); }

// A new command needs both an entry in kWords and a branch below: without the entry, its words
// would be taken for the path of an image.
void specimen_console(AppState& s, const std::vector<std::string>& w, std::ostream& err) {
  static const char* kWords[] = {"small",     "apply",    "recognize", "batch", "select", "output", "metrics",
                                 "report",    "textfile", "threshold", "rect",  "text",   "band",   "dump",
                                 "ink"};
  const std::string word = w.empty() ? std::string() : w[0];
  bool known = false;
  for (const char* k : kWords) known = known || word == k;
  SpecimenState& sp = s.specimen;
  if (!known) {
    const std::string path = specimen_joined_words(w, 0);
    if (auto error = specimen_worker(s, path)) show_error(s, fmt::format(fmt::runtime(tr(s.lang, "{} : {}", "{}: {}")), path, *error));
    return;
  }
  // Returns before the wait below, as the batch reads its own folder and not the current image. It
  // runs on this thread, and its summary is printed once it is done.
  if (word == "batch") {
    const std::string folder = specimen_joined_words(w, 1);
    err << fmt::format(fmt::runtime(tr(s.lang, "spécimen : lot de {} : {}\n", "specimen: batch of {}: {}\n")), folder,
                       run_specimen_batch_now(s, folder));
    return;
  }
  wait_for_reading_step(s);
  const std::string arg = w.size() > 1 ? w[1] : std::string();
  if (word == "small") {
    // A missing or unreadable number sets 0.
    set_small_percent(sp, specimen_number(arg).value_or(0));
  } else if (word == "apply") {
    start_ghost_creation(s);
  } else if (word == "recognize") {
    start_recognition(s);
    // With no reference profile, the status text is repeated on err, where a scenario can see it.
    if (!s.reference_profile) err << tr(s.lang, "spécimen : ", "specimen: ") << s.status_text << '\n';
  } else if (word == "select") {
    // Anything but "all", "none" or "invert" rebuilds the signs from the current state.
    if (arg == "all") select_all(sp);
    else if (arg == "none") select_none(sp);
    else if (arg == "invert") invert_selection(sp);
    else rebuild_signs(sp);
  } else if (word == "output") {
    // A missing or unknown word selects Ghosts.
    sp.specimen_output = arg == "font" ? OutputMode::NewFont : arg == "glyphs" ? OutputMode::Glyphs : OutputMode::Ghosts;
  } else if (word == "ink") {
    // The vectorisation's Ink setting, held to its slider's range.
    if (auto v = specimen_number(arg)) sp.vector_settings.ink = std::clamp(*v, -4.0, 4.0);
  } else if (word == "metrics") {
    // Anything but "off" turns the metrics on, including no argument.
    sp.apply_metrics = arg != "off";
  } else if (word == "report") {
    write_specimen_report(s, specimen_joined_words(w, 1), err);
  } else if (word == "textfile") {
    auto text = read_file(specimen_joined_words(w, 1));
    // A file that cannot be read leaves the text empty instead of keeping the previous one.
    sp.text = text ? *text : std::string();
  } else if (word == "threshold") {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), v);
    // Checked at full width before narrowing to 8 bits: 300 is refused here, where the cast alone
    // would wrap it to 44.
    if (ec == std::errc() && p == arg.data() + arg.size() && !arg.empty() && v <= 255 && sp.image) {
      sp.slider_threshold = std::uint8_t(v);
      // The marks stored next come from the threshold and no longer from the band search.
      sp.band_marks = false;
      store_marks(sp, std::uint8_t(v), specimen_page_marks(*sp.image, std::uint8_t(v)));
    }
  } else if (word == "rect") {
    // In "rect 10 20 200 80 add" the four numbers are the frame and the sixth word is the mode.
    // Words that are not numbers are skipped, and unless exactly four numbers remain the selection
    // is left alone; without a mode, the frame replaces the selection.
    std::vector<double> numbers;
    for (std::size_t i = 1; i < w.size(); ++i)
      if (auto v = specimen_number(w[i])) numbers.push_back(*v);
    if (numbers.size() == 4) {
      const std::string mode = w.size() > 5 ? w[5] : std::string();
      select_marks_in_frame(sp, numbers[0], numbers[1], numbers[2], numbers[3],
                            mode == "remove" ? FrameSelectMode::Remove
                            : mode == "add"  ? FrameSelectMode::Add
                                             : FrameSelectMode::Replace);
    }
  } else if (word == "text") {
    sp.text = with_line_breaks(specimen_joined_words(w, 1));
  } else if (word == "band") {
    specimen_console_band(s);
  } else if (word == "dump") {
    err << specimen_dump_text(s);
  }
}

}  // namespace quillora
