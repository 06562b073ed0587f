/*
 * Turns a scanned page into marks, signs, named lines and finally glyphs in a font, with the slow
 * steps run as background tasks. A request copies its inputs out of the state, or shares the
 * read-only image, and puts the task in a slot of SpecimenState; poll_specimen_jobs later collects
 * the answers and writes them into the state. The steps depend on one another in order: image,
 * marks, signs, naming, then preview or glyphs. Signs, naming and preview answers carry a choice
 * number, a generation with its text, or a key, so that an answer to an older state can be
 * recognised and dropped. The functions ending in _now do recognition and glyph creation on the
 * calling thread instead, after waiting for a reading still under way.
 */
#include "app/specimen/specimen_jobs.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "app/services/reference_fonts.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/shell/saving.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "base/lang_text.h"
#include "core/common/text.h"
#include "core/cardreader/character_band.h"
#include "core/cardreader/specimen_font.h"
#include "core/glyphdata/proposals.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "core/scan/closed_counters.h"
#include "core/scan/ink_segment.h"
#include "core/scan/mark_split.h"
#include "core/scan/photo_page.h"
#include "core/scan/recognise.h"
#include "core/scan/scan_glyphs.h"

namespace quillora {
namespace {

// The steady clock keeps the duration right even when the system's wall clock is set during a job.
double specimen_seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Background and blocking recognition both take their options from here, so the two routes judge
// the same marks by the same weights.
RecognitionOptions specimen_recognition_options() {
  RecognitionOptions o;
  o.grid = 32;
  o.weights = {300, 500, 700, 900};
  o.profile_weight = 0.15;
  o.class_penalty = 0.25;
  o.aspect_weight = 0.3;
  o.blur = true;
  return o;
}

using SpecimenMessageValue = decltype(SpecimenJobMessage::value);

SpecimenJobMessage specimen_message(SpecimenMessageValue value) { return SpecimenJobMessage{std::move(value)}; }

// Runs on a worker with its own path and language, so it needs nothing from AppState. A read or
// decoding error comes back as Failed with its text; handle_job_message takes a Failed with an
// empty text for something else, a page without a band.
struct ReadingJob {
  std::filesystem::path path;
  Lang lang = Lang::Fr;
  SpecimenJobMessage operator()(TaskProgress&) const {
    auto bytes = read_file(path);
    if (!bytes) return specimen_message(SpecimenJobMessage::Failed{bytes.error().description});
    const std::string& data = *bytes;
    auto image = load_scan_image(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), lang);
    if (!image) return specimen_message(SpecimenJobMessage::Failed{image.error()});
    // A photographed page is unwarped and evened and a page fed a little
    // askew turned straight first, as the card reader does: the lines of
    // marks are found along rows, and the marks, the band of large characters
    // and the glyphs all come from the straight page.
    PageStraightening straightened;
    // Copied before the image is moved into straighten_page, then put back on the straight page,
    // so the notice doesn't depend on the straightening carrying it over.
    std::string partial = image->partial;  // a file read only in part, said in the window
    GreyScan straight = straighten_page(std::move(*image), nullptr, &straightened);
    straight.partial = std::move(partial);
    auto shared = std::make_shared<const GreyScan>(std::move(straight));
    // The threshold is measured on the straightened page because the marks are cut from that page.
    // The message starts with no marks and no band, and one of the two is filled below.
    SpecimenJobMessage::ImageRead read{shared, otsu_threshold(*shared), {}, straightened.perspective_left(),
                                       straightened.lines_straightened, std::nullopt};
    // A card is read from its band of large characters, as the card reader
    // reads it: the page's other marks (its heading, the caption of a table,
    // the small print) are no characters of its lines. A page without a band
    // (a word, a short line of letters) keeps all its marks.
    if (auto band = find_character_band(*shared))
      read.band = SpecimenJobMessage::BandFound{band->char_height, band->threshold, std::move(band->marks),
                                                band->line_count, band->hairlines};
    else
      read.marks = specimen_page_marks(*shared, read.threshold);
    return specimen_message(std::move(read));
  }
};

// Sharing the image keeps it alive for the worker even if another file is opened meanwhile, and
// its constness lets both threads read it without a lock.
struct ResegmentJob {
  std::shared_ptr<const GreyScan> image;
  std::uint8_t threshold = 128;
  SpecimenJobMessage operator()(TaskProgress&) const {
    // The threshold travels with the marks it produced, so the state stores the value that really
    // cut them and not a slider position reached since.
    return specimen_message(SpecimenJobMessage::MarksFound{threshold, specimen_page_marks(*image, threshold)});
  }
};

// The line a run prints once the specimen's glyphs are made.
std::string glyphs_made_line(Lang lang, std::size_t glyphs, double seconds) {
  // The count picks the word form, as in "1 glyph" and "12 glyphs". Both languages must take the
  // count and the seconds in this order.
  return counted_format_plain(tr(lang, "spécimen : {} {glyphe créé|glyphes créés} en {:.1f} s\n",
                                 "specimen: {} {glyph|glyphs} made in {:.1f} s\n"),
                              lang, glyphs, seconds);
}

}  // namespace

// The one route from page to marks when no band is used, shared by the first reading and a later
// threshold change, so equal thresholds give equal marks. The steps edit one list in turn: corners
// are joined on the marks left after the bridges are split, with the same threshold that cut them.
std::vector<SpecimenMark> specimen_page_marks(const GreyScan& page, std::uint8_t threshold) {
  std::vector<SpecimenMark> marks = segment_marks(page, threshold);
  split_line_bridges(marks);
  join_pinched_corners(page, threshold, marks);
  return marks;
}

// A missing band is answered by a Failed without text. handle_job_message then only sets the
// status line, and leaves the window and its present marks as they are.
SpecimenJobMessage specimen_band_message(const GreyScan& image) {
  auto band = find_character_band(image);
  if (!band) return specimen_message(SpecimenJobMessage::Failed{});
  return specimen_message(
      SpecimenJobMessage::BandFound{band->char_height, band->threshold, std::move(band->marks), band->line_count,
                                    band->hairlines});
}

namespace {

struct BandJob {
  std::shared_ptr<const GreyScan> image;
  SpecimenJobMessage operator()(TaskProgress&) const { return specimen_band_message(*image); }
};

// Holds a copy of the signs and a share of the reference profile, so changing either in the state
// while the job runs doesn't disturb the comparison.
struct RecognitionJob {
  std::vector<SpecimenMark> signs;
  std::shared_ptr<const ReferenceProfile> reference;
  SpecimenJobMessage operator()(TaskProgress& progress) const {
    auto text = recognise_marks(signs, reference->font, specimen_recognition_options(), [&](std::size_t done) {
      // Relaxed order is enough because the counter only feeds a display; the recognised text
      // itself travels back in the message.
      progress.done.store(done, std::memory_order_relaxed);
      return !progress.cancelled();
    });
    // The flag is read once more after the call, since a cancel can arrive after the last
    // callback, when a full text exists but is no longer wanted.
    if (!text || progress.cancelled()) return specimen_message(SpecimenJobMessage::Cancelled{});
    progress.done.store(signs.size(), std::memory_order_relaxed);
    return specimen_message(SpecimenJobMessage::Recognised{std::move(*text)});
  }
};

// The lines arrive already named, so this job only traces. Its callback both publishes the count
// and stops the work by returning false once the cancel flag is up; a missing result is then
// reported as Cancelled.
struct GhostJob {
  SpecimenReading lines;
  std::shared_ptr<const GreyScan> image;
  VecParams settings;
  SpecimenJobMessage operator()(TaskProgress& progress) const {
    auto result = vectorise_specimen_lines(lines, image.get(), settings, std::nullopt,
                                           [&](std::uint64_t visited, std::uint64_t) {
                                             progress.done.store(visited, std::memory_order_relaxed);
                                             return !progress.cancelled();
                                           });
    if (!result) return specimen_message(SpecimenJobMessage::Cancelled{});
    return specimen_message(SpecimenJobMessage::GhostsReady{std::move(*result)});
  }
};

// The tracing of a naming job: it stops when the job is cancelled.
NamingTracing naming_tracing(std::shared_ptr<const GreyScan> image, const VecParams& settings,
                             TaskProgress& progress) {
  // The callback keeps a reference to progress, so the tracing must not outlive the task it was
  // made in. The naming and signs jobs keep it as a local of the task for that reason.
  return NamingTracing{std::move(image), settings,
                       [&progress](std::uint64_t, std::uint64_t) { return !progress.cancelled(); }};
}

// No callback is given, so raising the cancel flag does not interrupt this tracing. A missing
// result becomes an empty list.
struct PreviewWork {
  SpecimenReading lines;
  std::shared_ptr<const GreyScan> image;
  VecParams settings;
  std::vector<PreviewGlyph> operator()(TaskProgress&) const {
    std::vector<PreviewGlyph> out;
    auto result = vectorise_specimen_lines(lines, image.get(), settings, std::uint64_t(10), {});
    if (!result) return out;
    for (auto& [glyph, code] : result->glyphs) out.push_back({glyph.name, glyph.layer, glyph.layer.width});
    return out;
  }
};

// The job start shared by every specimen job: a running job is dropped
// first (its answer goes nowhere).
template <class Job>
void start_specimen_job(AppState& s, SpecimenStage stage, std::uint64_t total, Job job) {
  // The slot is emptied before the new task is spawned, so an answer from the earlier job can't be
  // taken for the new one's.
  s.specimen.job.reset();
  SpecimenJob started{spawn_task<SpecimenJobMessage>(s.edit_generation, s.active, "specimen", std::move(job)), total,
                      stage};
  // Set after the task was spawned, when the worker may already be running, so a job must not
  // count on reading the total from its progress block. The copy in SpecimenJob is the one
  // specimen_progress reads.
  started.task.progress->total = total;
  s.specimen.job = std::move(started);
  // Answers are noticed by polling, so a window at rest is asked to draw again soon. The gui
  // pointer may be null, and then nobody needs waking.
  if (s.gui) s.gui->request_repaint_after(0.1);
}

// The gui must release the texture before the state forgets its handle, since afterwards nothing
// here could name it.
void free_specimen_texture(AppState& s) {
  if (s.specimen.texture && s.gui) s.gui->release_texture(*s.specimen.texture);
  s.specimen.texture.reset();
}

// The flag is raised first because it is reached through the job; once the slot is reset the
// worker could no longer be told to stop.
void cancel_and_drop_job(SpecimenState& sp) {
  if (sp.job) sp.job->task.progress->cancel = true;
  sp.job.reset();
}

// The lines of the naming in force, and whether it names any sign.
std::optional<SpecimenReading> lines_to_vectorise(AppState& s) {
  // Without a transcription the marks' names would only be guessed from their
  // places (an alphabet cut to fit): the text, or a recognition, is asked for.
  if (std::all_of(s.specimen.text.begin(), s.specimen.text.end(),
                  [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })) {
    // An empty text lands here too, since all_of holds for an empty range, as does a text of
    // blanks and line ends. Callers take the nullopt as nothing to do, the reason being already in
    // the status line.
    s.status_text = tr(s.lang,
                       "Tapez le texte de chaque ligne de taches (ou Reconna\u00EEtre) avant de cr\u00E9er les "
                       "glyphes",
                       "Type the text of each line of marks (or Recognise) before creating the glyphs");
    return std::nullopt;
  }
  const Naming naming = current_naming(s.specimen);
  // A text that names no sign ends quietly, without a status message, unlike the blank text above.
  if (named_count(*naming) == 0) return std::nullopt;
  return naming_lines(s.specimen.signs, *naming);
}

// Looks for the batch's answer without blocking. A closed channel means the task ended without an
// answer and just frees the slot; a failure and a summary both reach the status line, and the
// summary goes to standard error as well.
void take_batch_summary(AppState& s) {
  SpecimenState& sp = s.specimen;
  if (!sp.batch_job) return;
  auto got = sp.batch_job->task.receiver.try_receive();
  if (got.status == ReceiveStatus::Empty) {
    if (s.gui) s.gui->request_repaint_after(0.2);
    return;
  }
  sp.batch_job.reset();
  if (got.status == ReceiveStatus::Closed) return;
  if (auto* failure = std::get_if<TaskFailure>(&*got.value)) {
    s.status_text = fmt::format(fmt::runtime(tr(s.lang, "{} : {}", "{}: {}")), tr(s.lang, "Fiches en lot", "Cards in batch"),
                                failure->text.value_or(kInternalErrorText));
    return;
  }
  const std::string summary = std::get<0>(*got.value);
  std::cerr << tr(s.lang, "spécimen : lot : ", "specimen: batch: ") << summary << "\n";
  s.status_text = summary;
}

void take_specimen_preview(AppState& s) {
  SpecimenState& sp = s.specimen;
  if (!sp.preview_job) return;
  auto outcome = take_task_outcome(sp.preview_job->task);
  if (outcome.kind == OutcomeKind::Pending) {
    if (s.gui) s.gui->request_repaint_after(0.1);
    return;
  }
  // Taken out before the slot is reset, as the key lives in the job and is still needed to judge
  // the answer.
  const std::string key = std::move(sp.preview_job->key);
  sp.preview_job.reset();
  // An outcome that failed or carries another key leaves the glyphs shown so far in place. A
  // failure also leaves preview_key set, so the same preview isn't started again until something
  // in the key changes.
  if (outcome.kind == OutcomeKind::Done && key == sp.preview_key) sp.preview_glyphs = std::move(*outcome.value);
}

// The naming job's answer taken into the cache when it still names the
// current signs and text (an answer to an older change is dropped, and the
// window asks again).
void take_specimen_naming(AppState& s) {
  SpecimenState& sp = s.specimen;
  auto taken = take_slot_outcome(s.gui, sp.naming_job, &NamingJob::task);
  if (!taken) return;
  TaskOutcome<NamingCache>& outcome = taken->second;
  // Both tests are needed: rebuilt signs change the generation, while typing changes only the
  // text. An answer for "abc" that arrives when the text reads "abcd" is dropped.
  if (outcome.kind == OutcomeKind::Done && outcome.value->generation == sp.generation && outcome.value->text == sp.text)
    sp.naming_cache = std::move(*outcome.value);
}

// The signs job's answer installed, with its naming, when the choice of
// marks is still the one it worked on; a stale answer is dropped and the
// current choice asked for (one job at a time: a slider dragged over many
// values waits for one answer, not for one per frame).
void take_specimen_signs(AppState& s) {
  SpecimenState& sp = s.specimen;
  auto taken = take_slot_outcome(s.gui, sp.signs_job, &SignsJob::task);
  if (!taken) return;
  auto& [job, outcome] = *taken;
  // If the job started at choice 5 and two changes since made it 7, this answer is dropped and the
  // request at the end starts a job for 7; choice 6 is never built.
  if (outcome.kind == OutcomeKind::Done && job.choice == sp.choice) {
    install_signs(sp, std::move(outcome.value->signs));
    NamingCache naming = std::move(outcome.value->naming);
    // The worker named these signs under generation 0, because their real number exists only once
    // install_signs has run. Stamping the cache before that call would make it look out of date at
    // once.
    naming.generation = sp.generation;
    sp.naming_cache = std::move(naming);
  }
  // Asked after a taken answer as well; the request returns at once when the installed signs
  // already match the choice.
  request_specimen_signs(s);
}

}  // namespace

// Checks the path and starts the reading, returning an error text, or nullopt once the job is
// started. A bad path is refused before the old reading is touched; an unreadable image shows only
// later, through the job's message.
std::optional<std::string> specimen_worker(AppState& s, const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return ec.message();
  // A missing file may be reported as an error code or only as this file type, so both cases are
  // turned into a message.
  if (status.type() == std::filesystem::file_type::not_found)
    return std::make_error_code(std::errc::no_such_file_or_directory).message();
  SpecimenState& old = s.specimen;
  // The job and the texture must be let go while the old state still holds their handles, since
  // the assignment below overwrites them.
  cancel_and_drop_job(old);
  free_specimen_texture(s);
  SpecimenState fresh = new_scanned_specimen_state();
  // The typed text, the tracing settings and the output choices pass to the new image, and a
  // running batch keeps its slot. Marks, signs, naming and preview begin again from the fresh
  // state.
  fresh.text = std::move(old.text);
  fresh.vector_settings = old.vector_settings;
  fresh.ghost_reference = old.ghost_reference;
  fresh.apply_metrics = old.apply_metrics;
  fresh.specimen_output = old.specimen_output;
  fresh.batch_job = std::move(old.batch_job);
  fresh.window_open = true;
  fresh.file_name = lossy_text(path.filename().string());
  // The old reading goes here, its preview job with it.
  s.specimen = std::move(fresh);
  // A total of 0 means the step can't be counted, and specimen_progress shows no bar for it.
  start_specimen_job(s, SpecimenStage::ReadingImage, 0, ReadingJob{path, s.lang});
  return std::nullopt;
}

void start_band_search(AppState& s) {
  if (!s.specimen.image) return;
  start_specimen_job(s, SpecimenStage::FindingLines, 0, BandJob{s.specimen.image});
}

// Takes the place of a job already running, so the last threshold asked for wins.
// start_recognition and start_ghost_creation do the reverse and decline while the slot is taken.
void start_resegmentation(AppState& s, std::uint8_t threshold) {
  if (!s.specimen.image) return;
  start_specimen_job(s, SpecimenStage::FindingMarks, 0, ResegmentJob{s.specimen.image, threshold});
}

void import_specimen_image(AppState& s) {
  if (reports_on_stderr(s)) return;  // scripted runs open no dialog
  auto chosen = open_file_dialog(
      tr(s.lang, "Image d'un spécimen, d'une planche ou d'un tampon", "Image of a specimen, a sheet or a stamp"),
      {FileFilter{"Image", {"png", "jpg", "jpeg", "tif", "tiff", "bmp"}}});
  if (!chosen) return show_error(s, chosen.error());
  // The dialog worked but no file was picked, which is not an error and leaves the current
  // specimen alone.
  if (!*chosen) return;
  const std::filesystem::path path = **chosen;
  if (auto error = specimen_worker(s, path)) show_error(s, fmt::format(fmt::runtime(tr(s.lang, "{} : {}", "{}: {}")), path.string(), *error));
}

SpecimenProgressText specimen_progress_counts(std::string label, std::uint64_t done, std::uint64_t total) {
  // Clamping keeps the bar within its range if the count overshoots. With 30 of 120 the fraction
  // is 0.25 and the text reads 25 % · 30 / 120; a total of 0 is divided as 1 and gives 0 %.
  done = std::min(done, total);
  const float fraction = float(done) / float(total == 0 ? 1 : total);
  return {std::move(label), fraction, fmt::format("{:.0f}\u00A0% · {} / {}", fraction * 100.0f, done, total)};
}

// A batch is shown ahead of the window's own job when both run. Reading and the finding of marks
// or lines have no count, so they yield nullopt.
std::optional<SpecimenProgressText> specimen_progress(const AppState& s) {
  const SpecimenState& sp = s.specimen;
  if (sp.batch_job)
    return specimen_progress_counts(tr(s.lang, "Fiches en lot", "Cards in batch"), sp.batch_job->task.progress->done,
                                    sp.batch_job->total);
  if (sp.job && sp.job->total > 0 &&
      (sp.job->stage == SpecimenStage::Recognising || sp.job->stage == SpecimenStage::CreatingGhosts))
    return specimen_progress_counts(sp.job->stage == SpecimenStage::Recognising
                                        ? tr(s.lang, "Reconnaissance des taches", "Recognising the marks")
                                        : tr(s.lang, "Création des fantômes", "Creating the ghosts"),
                                    sp.job->task.progress->done, sp.job->total);
  return std::nullopt;
}

// Only raises the flags and keeps the slots, so that polling can still collect the answer and
// report the cancellation. cancel_and_drop_job is for work whose answer no longer matters.
void cancel_specimen_work(AppState& s) {
  if (s.specimen.job) s.specimen.job->task.progress->cancel = true;
  if (s.specimen.batch_job) s.specimen.batch_job->task.progress->cancel = true;
}

namespace {

// The band's marks in place of the window's, read at the band's threshold.
void take_band(AppState& s, SpecimenJobMessage::BandFound& m) {
  SpecimenState& sp = s.specimen;
  // The kept flags are matched to the marks by position, so the two lists are emptied together;
  // old flags would otherwise apply to unrelated marks.
  sp.marks.clear();
  sp.kept.clear();
  sp.band = m.band;
  sp.slider_threshold = m.threshold;
  // This flag and band_marks are set before the marks are stored because the later signs and
  // naming jobs copy them along with the marks.
  sp.hairline_threshold = m.hairlines;
  sp.band_marks = true;
  store_marks(sp, m.threshold, std::move(m.marks));
  s.status_text = counted_format(tr(s.lang, "{} {ligne|lignes} de grands caractères {repérée|repérées}",
                                    "{} {line|lines} of large characters found"),
                                 s.lang, m.lines);
}

}  // namespace

// The single place where a finished step changes the state, used by polling and by the blocking
// wait. The message is visited as non-const so that images, marks and glyphs can be moved out of
// it; the last branch is left for Cancelled.
void handle_job_message(AppState& s, SpecimenJobMessage message, double seconds) {
  SpecimenState& sp = s.specimen;
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, SpecimenJobMessage::ImageRead>) {
          sp.image = std::move(m.image);
          sp.perspective_left = m.perspective_left;
          sp.perspective_from_lines = m.perspective_from_lines;
          // Both flags are cleared before the band is looked at, since take_band sets them again;
          // clearing them afterwards would lose what the band said.
          sp.hairline_threshold = false;
          sp.band_marks = false;
          // The texture still shows the previous image, so it is released as soon as the new one
          // is in.
          free_specimen_texture(s);
          if (m.band) {
            take_band(s, *m.band);
          } else {
            sp.slider_threshold = m.threshold;
            store_marks(sp, m.threshold, std::move(m.marks));
          }
        } else if constexpr (std::is_same_v<M, SpecimenJobMessage::Failed>) {
          if (m.text.empty()) {
            s.status_text = tr(s.lang, "Aucune ligne de grands caractères sur cette image",
                               "No line of large characters on this image");
          } else {
            // The window closes because the file gave no image to work on, and the error is shown
            // under the file's name.
            sp.window_open = false;
            show_error(s, fmt::format(fmt::runtime(tr(s.lang, "{} : {}", "{}: {}")), sp.file_name, m.text));
          }
        } else if constexpr (std::is_same_v<M, SpecimenJobMessage::MarksFound>) {
          // Marks cut at the slider's threshold replace the band's.
          sp.hairline_threshold = false;
          sp.band_marks = false;
          store_marks(sp, m.threshold, std::move(m.marks));
        } else if constexpr (std::is_same_v<M, SpecimenJobMessage::Recognised>) {
          sp.text = std::move(m.text);
          s.status_text = counted_format(tr(s.lang, "{} {tache reconnue|taches reconnues} ({:.1f} s)",
                                            "{} {mark|marks} recognised ({:.1f} s)"),
                                         s.lang, sp.signs.size(), seconds);
        } else if constexpr (std::is_same_v<M, SpecimenJobMessage::BandFound>) {
          take_band(s, m);
        } else if constexpr (std::is_same_v<M, SpecimenJobMessage::GhostsReady>) {
          // Despite the message's name, the glyphs go wherever specimen_output sends them: to
          // ghosts, to real glyphs or to a new font.
          const std::size_t n = apply_specimen_result(s, std::move(m.glyphs));
          std::cerr << glyphs_made_line(s.lang, n, seconds);
          sp.window_open = false;
        } else {
          s.status_text = tr(s.lang, "Calcul annulé", "Computation cancelled");
        }
      },
      message.value);
}

void poll_specimen_jobs(AppState& s) {
  SpecimenState& sp = s.specimen;
  // Taken before the window is looked at, so a batch goes on and reports its result even when the
  // specimen window is closed.
  take_batch_summary(s);
  // With the window closed nobody waits for these answers, so the main, naming and signs jobs are
  // told to stop and dropped.
  if (!sp.window_open) {
    cancel_and_drop_job(sp);
    if (sp.naming_job) sp.naming_job->task.progress->cancel = true;
    sp.naming_job.reset();
    if (sp.signs_job) sp.signs_job->task.progress->cancel = true;
    sp.signs_job.reset();
    return;
  }
  if (sp.job) {
    auto outcome = take_task_outcome(sp.job->task);
    if (outcome.kind == OutcomeKind::Pending) {
      if (s.gui) s.gui->request_repaint_after(0.1);
    } else {
      // Read before the reset, because the start time belongs to the task in the slot.
      const double seconds = specimen_seconds_since(sp.job->task.started);
      sp.job.reset();
      if (outcome.kind == OutcomeKind::Done) handle_job_message(s, std::move(*outcome.value), seconds);
      else if (outcome.kind == OutcomeKind::Cancelled)
        handle_job_message(s, specimen_message(SpecimenJobMessage::Cancelled{}), seconds);
      // A worker that could not start or broke down: told, the window stays.
      else show_error(s, fmt::format(fmt::runtime(tr(s.lang, "{} : {}", "{}: {}")), sp.file_name, outcome.text));
    }
  }
  take_specimen_preview(s);
  // Signs come before naming on purpose: installing new signs changes the generation, and a naming
  // answer for the earlier signs then fails its test in the same poll instead of being cached.
  take_specimen_signs(s);
  take_specimen_naming(s);
}

void request_specimen_naming(AppState& s) {
  SpecimenState& sp = s.specimen;
  if (!sp.image || judgement_is_current(sp)) return;
  // A running job that already works on this generation, text and settings is left to finish.
  // Without this test a repeated request would restart the naming again and again and it might
  // never end.
  if (sp.naming_job && sp.naming_job->generation == sp.generation && sp.naming_job->text == sp.text &&
      sp.naming_job->settings == sp.vector_settings)
    return;
  if (sp.naming_job) sp.naming_job->task.progress->cancel = true;
  // The captures are copies, or a share of the image, so the worker never reads the live state.
  // The generation, text and settings stored beside the task are its label for the test above.
  sp.naming_job = NamingJob{spawn_task<NamingCache>(s.edit_generation, s.active, "specimen-nommage",
                                                    [signs = sp.signs, text = sp.text, band = sp.band,
                                                     generation = sp.generation,
                                                     photo = sp.perspective_left,
                                                     hairlines = sp.hairline_threshold, image = sp.image,
                                                     settings = sp.vector_settings](TaskProgress& progress) {
                                                      const NamingTracing tracing = naming_tracing(image, settings, progress);
                                                      return compute_naming(signs, text, band, generation, photo, hairlines,
                                                                            &tracing);
                                                    }),
                            sp.generation, sp.text, sp.vector_settings};
  if (s.gui) s.gui->request_repaint_after(0.05);
}

void request_specimen_signs(AppState& s) {
  SpecimenState& sp = s.specimen;
  // One signs job runs at a time. A request made meanwhile is not lost, because
  // take_specimen_signs compares the choice again when the answer comes.
  if (sp.signs_choice == sp.choice || sp.signs_job) return;
  // Marks without a flag yet count as kept: with 40 marks and 35 flags, five more are added as
  // true. Flags already set are untouched.
  if (sp.kept.size() < sp.marks.size()) sp.kept.resize(sp.marks.size(), true);
  sp.signs_job = SignsJob{spawn_task<SignsAnswer>(s.edit_generation, s.active, "specimen-signes",
                                                  [marks = sp.marks, kept = sp.kept, percent = sp.small_percent,
                                                   band_marks = sp.band_marks, text = sp.text, band = sp.band,
                                                   photo = sp.perspective_left,
                                                   hairlines = sp.hairline_threshold, image = sp.image,
                                                   settings = sp.vector_settings](TaskProgress& progress) {
                                                    // Signs and their naming are worked out in one task
                                                    // so they can be installed together, and the new
                                                    // signs are not left waiting for a separate naming
                                                    // job.
                                                    SignSet signs = build_signs(marks, kept, percent, band_marks);
                                                    const NamingTracing tracing = naming_tracing(image, settings, progress);
                                                    NamingCache naming = compute_naming(signs.signs, text, band, 0, photo,
                                                                                        hairlines, &tracing);
                                                    return SignsAnswer{std::move(signs), std::move(naming)};
                                                  }),
                          sp.choice};
  if (s.gui) s.gui->request_repaint_after(0.05);
}

void set_small_percent_later(AppState& s, double value) {
  SpecimenState& sp = s.specimen;
  // Clamped before the comparison, so dragging past the limit gives the same percentage again and
  // starts nothing.
  const double percent = clamped_small_percent(value);
  if (percent == sp.small_percent) return;
  sp.small_percent = percent;
  // The raised choice marks the installed signs as out of date and makes any running signs job's
  // answer stale.
  ++sp.choice;
  request_specimen_signs(s);
}

// Blocks until the reading or mark-finding job answers, then handles the message as polling would.
// Recognition and ghost jobs are not waited for.
void wait_for_reading_step(AppState& s) {
  SpecimenState& sp = s.specimen;
  // This leans on the order in which SpecimenStage declares its values: stages that deliver marks
  // must not come after FindingLines, so a new stage has to be placed with that in mind.
  if (!sp.job || sp.job->stage > SpecimenStage::FindingLines) return;
  auto got = sp.job->task.receiver.receive();
  const double seconds = specimen_seconds_since(sp.job->task.started);
  sp.job.reset();
  // The channel closed without an answer; the slot is already free and the state stays as it was.
  if (!got) return;
  if (auto* failure = std::get_if<TaskFailure>(&*got)) {
    show_error(s, fmt::format(fmt::runtime(tr(s.lang, "{} : {}", "{}: {}")), sp.file_name, failure->text.value_or(kInternalErrorText)));
    return;
  }
  SpecimenJobMessage& m = std::get<0>(*got);
  if (std::holds_alternative<SpecimenJobMessage::ImageRead>(m.value) ||
      std::holds_alternative<SpecimenJobMessage::Failed>(m.value) ||
      std::holds_alternative<SpecimenJobMessage::MarksFound>(m.value) ||
      std::holds_alternative<SpecimenJobMessage::BandFound>(m.value))
    handle_job_message(s, std::move(m), seconds);
}

// Recognition compares the marks with a reference font's letters: without one
// it cannot run, and the status line says so with the fonts it can use.
void tell_no_reference_font(AppState& s) {
  std::string families;
  for (const ReferenceFontEntry& e : kReferenceFonts) families += std::string(families.empty() ? "" : ", ") + e.name;
  s.status_text = fmt::format(
      "{} {}",
      tr(s.lang,
         "Reconnaissance\u00A0: aucune fonte de r\u00E9f\u00E9rence. Affichage \u203A Fonte de r\u00E9f\u00E9rence "
         "des fant\u00F4mes\u00A0: Inter Variable (int\u00E9gr\u00E9e), une fonte \u00E0 choisir ou",
         "Recognition: no reference font. View \u203A Ghost reference font: Inter Variable (built in), a font of "
         "your own or"),
      families);
}

// Returns how many signs were handed to the job, or 0 when none was started. The missing-font
// message is held back while another job runs, and the typed text is replaced only when the answer
// arrives.
std::size_t start_recognition(AppState& s) {
  SpecimenState& sp = s.specimen;
  if (!s.reference_profile && !sp.job) tell_no_reference_font(s);
  if (!s.reference_profile || sp.signs.empty() || sp.job) return 0;
  start_specimen_job(s, SpecimenStage::Recognising, sp.signs.size(), RecognitionJob{sp.signs, s.reference_profile});
  return sp.signs.size();
}

void start_ghost_creation(AppState& s) {
  SpecimenState& sp = s.specimen;
  if (!sp.image || sp.job) return;
  auto lines = lines_to_vectorise(s);
  if (!lines) return;
  // The total is summed before the lines are moved into the job. It counts signs, so lines of 12
  // and 8 give 20.
  std::uint64_t total = 0;
  for (const SpecimenLine& line : lines->lines) total += line.signs.size();
  start_specimen_job(s, SpecimenStage::CreatingGhosts, total, GhostJob{std::move(*lines), sp.image, sp.vector_settings});
}

// The blocking form of start_recognition: its callback always answers true, so it can't be
// cancelled midway. If no text comes back, the one already there is kept.
void recognise_specimen_now(AppState& s) {
  wait_for_reading_step(s);
  SpecimenState& sp = s.specimen;
  if (!s.reference_profile) tell_no_reference_font(s);
  if (!s.reference_profile || sp.signs.empty()) return;
  auto text = recognise_marks(sp.signs, s.reference_profile->font, specimen_recognition_options(),
                              [](std::size_t) { return true; });
  if (text) sp.text = std::move(*text);
}

void apply_specimen_now(AppState& s) {
  wait_for_reading_step(s);
  if (!s.specimen.image) return;
  auto lines = lines_to_vectorise(s);
  if (!lines) return;
  // The clock starts after the reading and naming, so the printed time covers the tracing and the
  // writing into the font.
  const auto started = std::chrono::steady_clock::now();
  auto result = vectorise_specimen_lines(*lines, s.specimen.image.get(), s.specimen.vector_settings, std::nullopt, {});
  if (!result) return;
  const std::size_t n = apply_specimen_result(s, std::move(*result));
  std::cerr << glyphs_made_line(s.lang, n, specimen_seconds_since(started));
}

// Returns the factor that brings the scan's measured height to the master's x-height or cap
// height. A master of 700 against a measured 350 gives 2; an unknown master or an unusable height
// gives 1, which leaves the size alone.
double ghost_scale_factor(const Font& font, std::string_view master, const VectorisedCard& r, bool x_height) {
  const Master* m = master_by_id(font, master);
  if (!m) return 1;
  const double wanted = x_height ? m->x_height : m->cap_height;
  const double measured = x_height ? r.x_height : r.cap_height;
  // Written as not greater than zero, so that NaN is refused along with zero and negative heights.
  if (!(wanted > 0) || !(measured > 0)) return 1;
  return wanted / measured;
}

std::vector<ScanGlyph> scale_ghost_glyphs(const VectorisedCard& r, const Font& font, double k) {
  // Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3. A plain floor(v +
  // 0.5) would give -2 and make shapes mirrored about the axis uneven.
  auto round_away = [](double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); };
  std::vector<ScanGlyph> out;
  for (const auto& [glyph, code] : r.glyphs) {
    ScanGlyph g = glyph;
    if (code)
      if (auto i = glyph_index_by_unicode(font, *code)) g.name = font.glyphs[*i]->name;
    for (Contour& c : g.layer.contours)
      for (Node& n : c.nodes) {
        n.x = round_away(n.x * k);
        n.y = round_away(n.y * k);
      }
    g.layer.width = round_away(g.layer.width * k);
    // The picture behind the outline is scaled by the same factor so it stays under the contours,
    // but its place and scale keep their fractions; only nodes and widths are rounded.
    if (g.image) {
      g.image->x *= k;
      g.image->y *= k;
      g.image->scale *= k;
    }
    out.push_back(std::move(g));
  }
  return out;
}

// Cuts at the last dot only, so "sheet.v2.png" gives "sheet.v2". A name whose only dot comes
// first, such as ".scan", stays whole, and ".." is returned early because the cut would leave a
// single dot.
std::string specimen_file_stem(std::string_view name) {
  if (name == "..") return std::string(name);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

// Writes the traced glyphs as specimen_output asks and returns their number for the caller's
// message. Without a font in the current document it returns 0 whatever the output.
std::size_t apply_specimen_result(AppState& s, VectorisedCard result) {
  SpecimenState& sp = s.specimen;
  if (!doc(s).font) return 0;
  switch (sp.specimen_output) {
    case OutputMode::Ghosts: {
      const double k = ghost_scale_factor(*doc(s).font, doc(s).current_master, result, sp.ghost_reference);
      std::vector<ScanGlyph> ghosts = scale_ghost_glyphs(result, *doc(s).font, k);
      // The undo record must be made before the font is written to, or it would hold the changed
      // glyphs; touch follows once the change is in.
      record_font_undo(s);
      const std::size_t n = write_scan_glyphs(*doc(s).font, std::move(ghosts));
      touch(s);
      s.status_text =
          counted_format(tr(s.lang, "{} {fantôme tiré|fantômes tirés} de {}", "{} {ghost|ghosts} taken from {}"),
                         s.lang, n, sp.file_name);
      return n;
    }
    case OutputMode::Glyphs: {
      record_font_undo(s);
      // The result is passed at its own scale here, unlike the ghosts, together with the master
      // and the choice about metrics.
      const std::size_t n = install_specimen_glyphs(*doc(s).font, doc(s).current_master, result, sp.apply_metrics);
      touch(s);
      s.status_text =
          counted_format(tr(s.lang, "{} {glyphe tiré|glyphes tirés} de {}", "{} {glyph|glyphs} taken from {}"),
                         s.lang, n, sp.file_name);
      return n;
    }
    case OutputMode::NewFont: {
      const std::size_t n = result.glyphs.size();
      CardMetadata info;
      info.family = specimen_file_stem(sp.file_name);
      // Worded before the new document is installed and shown after it, so the message stands
      // whatever the installation does to the status line.
      const std::string status =
          counted_format(tr(s.lang, "{} {glyphe tiré|glyphes tirés} de {}", "{} {glyph|glyphs} taken from {}"),
                         s.lang, n, sp.file_name);
      install_document(s, std::make_shared<Font>(font_from_specimen(result, info)), std::nullopt);
      s.status_text = status;
      return n;
    }
  }
  return 0;
}

// Gathers what the preview depends on into one string that can be compared. A new tracing setting
// must be added here, or changing it would leave the old preview on screen.
std::string ghost_preview_key(const AppState& s) {
  const SpecimenState& sp = s.specimen;
  // The generation stands for the signs: it is raised whenever they are built again.
  const VecParams& v = sp.vector_settings;
  return fmt::format("{}|{}|{} {} {} {} {} {} {}|{}|{}|{}", sp.threshold, sp.text, int(v.engine), v.close, v.ink,
                     v.speckle, v.smooth, v.corner, v.straighten, sp.ghost_reference,
                     static_cast<const void*>(s.reference_profile.get()), sp.generation);
}

void request_ghost_preview(AppState& s) {
  SpecimenState& sp = s.specimen;
  std::string key = ghost_preview_key(s);
  // Nothing is started when this key was already handled or a preview is running; a later call
  // sees the changed key once the slot is free.
  if (key == sp.preview_key || sp.preview_job) return;
  // The naming of a change is worked out on its job first: the preview
  // waits for it rather than naming the signs on the interface thread.
  if (sp.image && !naming_is_current(sp)) return;
  // Stored before the remaining checks, so a text that can't be traced is tried once per change
  // and doesn't rewrite the status line on each call. The return above leaves the key unset on
  // purpose, so the preview is asked for again once the naming is ready.
  sp.preview_key = key;
  if (!sp.image) return;
  auto lines = lines_to_vectorise(s);
  if (!lines) {
    // A blank text or one that names nothing clears the preview, as the old glyphs would no longer
    // match it.
    sp.preview_glyphs.clear();
    return;
  }
  sp.preview_job = PreviewJob{spawn_task<std::vector<PreviewGlyph>>(s.edit_generation, s.active, "specimen-apercu",
                                                                    PreviewWork{std::move(*lines), sp.image,
                                                                                sp.vector_settings}),
                              std::move(key)};
  if (s.gui) s.gui->request_repaint_after(0.1);
}

std::string specimen_report_line(const AppState& s) {
  const SpecimenState& sp = s.specimen;
  const auto kept = std::count(sp.kept.begin(), sp.kept.end(), true);
  const Lang l = s.lang;
  const char* output = sp.specimen_output == OutputMode::Ghosts   ? tr(l, "fantômes", "ghosts")
                       : sp.specimen_output == OutputMode::Glyphs ? tr(l, "glyphes", "glyphs")
                                                                  : tr(l, "fonte", "font");
  // The word forms follow the count just before them, as in "1 mark" and "40 marks". The two
  // languages must use the arguments in the same order.
  return counted_format_plain(tr(l, "spécimen fenêtre {}, {} {tache|taches}, {} {retenue|retenues}, {} {signe|signes}, seuil {}, sortie {}",
                                 "specimen window {}, {} {mark|marks}, {} kept, {} {sign|signs}, threshold {}, output {}"),
                     l, sp.window_open ? tr(l, "ouverte", "open") : tr(l, "fermée", "closed"), sp.marks.size(), kept,
                     sp.signs.size(), sp.threshold, output);
}

const char* specimen_stage_text(SpecimenStage stage, Lang lang) {
  switch (stage) {
    case SpecimenStage::ReadingImage:
      return tr(lang, "Lecture de l'image…", "Reading the image…");
    case SpecimenStage::FindingMarks:
      return tr(lang, "Calcul des taches…", "Finding the marks…");
    case SpecimenStage::FindingLines:
      return tr(lang, "Repérage des lignes de caractères…", "Finding the lines of characters…");
    case SpecimenStage::Recognising:
      return tr(lang, "Reconnaissance des taches…", "Recognising the marks…");
    case SpecimenStage::CreatingGhosts:
      return tr(lang, "Création des fantômes…", "Creating the ghosts…");
  }
  // Reached only by a value outside the listed stages. With no default branch, a compiler that
  // checks switches can point out a stage added later without its text.
  return "";
}

}  // namespace quillora
