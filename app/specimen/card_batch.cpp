/*
 * Turns a folder of card photos into one font and one JSON report per card, then sums the batch up
 * in lot.json and a line of text. The listed images become entries with distinct output names, and
 * read_card_in_batch reads one entry, turning whatever it throws into an error report. Two drivers
 * share that step: run_card_batch spreads it over worker threads, read_cards_in_order runs it on
 * the calling thread, and both hand their outcomes to write_card_batch_summary. The summary knows
 * a card through the keys of its report: "erreur" marks a failure, "fonte" a card that was read.
 * The output folder has to exist before either driver runs, so their callers create it first.
 */
#include "app/specimen/card_batch.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <span>
#include <thread>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/documents.h"
#include "app/shell/saving.h"
#include "core/cardreader/card_reading.h"
#include "core/cardreader/report.h"
#include "base/lang_text.h"
#include "core/cardreader/specimen_font.h"
#include "core/common/text.h"
#include "core/common/task_progress.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "core/project/project_file.h"

namespace quillora {
namespace {

// Reports and messages take their paths through here; reading and writing files keeps the original
// path.
std::string card_path_text(const std::filesystem::path& p) { return lossy_text(p.string()); }

// The extension as is_card_image reads it: after the last dot, none for a
// name whose only dot is its first character, or "..".
std::string card_extension(const std::string& name) {
  // "scan.PNG" gives "png", while ".png" gives nothing and so is not taken for a card.
  if (name == "..") return {};
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot + 1);
  // Folds A to Z alone, so the locale has no say in which files count as cards.
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext;
}

// Cuts at the last dot: "a.tar.png" gives "a.tar", and ".png" stays whole.
std::string card_stem(const std::string& name) {
  // Without this test, the cut at the last dot would turn ".." into ".".
  if (name == "..") return name;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

// The meta.json beside the transcription file, or in its "source" subfolder.
CardMeta card_meta_near(const std::filesystem::path& text_file) {
  // The first file that can be read wins, even when it holds no usable name; "source" is tried
  // only when the nearer file cannot be read.
  const std::filesystem::path folder = text_file.parent_path();
  auto bytes = read_file(folder / "meta.json");
  if (!bytes) bytes = read_file(folder / "source" / "meta.json");
  if (!bytes) return {};
  return read_card_meta(*bytes);
}

// Has "erreur" but no "fonte", which is how the summary recognises a card that gave no font.
// Without with_text the "texte" key is left out, and the summary counts a missing key as "without
// text", just as it does a null one.
JsonValue::Object card_error_report(const std::filesystem::path& image, const JsonValue& text, const std::string& why,
                               bool with_text) {
  JsonValue::Object o;
  o["image"] = card_path_text(image);
  if (with_text) o["texte"] = text;
  o["erreur"] = why;
  return o;
}

// Finds the card's text and names, reads the image, vectorises it, then saves the font and the
// report. The two early returns write no file at all: those cards appear in lot.json and the
// summary alone. Once the card is read, a failed save is noted in the outcome and the work goes
// on.
CardOutcome read_one_card(const CardEntry& card, const std::filesystem::path& out, const VecParams& settings, Lang lang) {
  const auto found = find_card_text(card.image);
  const JsonValue text_path = found ? JsonValue(card_path_text(found->first)) : JsonValue();
  CardMetadata info;
  // The file's stem is the fallback family: "Garamond.jpg" gives "Garamond" unless a meta.json
  // names another. The designer has no such fallback here.
  info.family = card_stem(lossy_text(card.image.filename().string()));
  if (found) {
    const CardMeta meta = card_meta_near(found->first);
    if (meta.family) info.family = *meta.family;
    if (meta.designer) info.designer = *meta.designer;
  }
  auto bytes = read_file(card.image);
  if (!bytes) return {card_error_report(card.image, text_path, bytes.error().description, false), std::nullopt};
  const std::string& data = *bytes;
  // The image and the text are passed as views, so bytes and found must outlive this call. A card
  // without text passes an empty view.
  auto reading = read_specimen_card(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                                    found ? std::string_view(found->second) : std::string_view(), info, settings, {},
                                    lang);
  // The report keeps the reason in French whatever the language; the error itself travels along so
  // that the summary can word it in the user's.
  if (!reading)
    return {card_error_report(card.image, text_path, card_failure_text(reading.error(), Lang::Fr), true), std::nullopt,
            reading.error()};
  const std::filesystem::path font_path = out / (card.name + ".quillora");
  // A failed save does not return: the report then holds both "fonte" and "erreur", and the
  // summary counts the card neither as written nor among those that gave no font.
  auto saved = save_project(reading->font, font_path, lang);
  JsonValue report = specimen_report_json(reading->reading, reading->vectorised);
  if (auto* o = std::get_if<JsonValue::Object>(&report.data)) {
    (*o)["image"] = card_path_text(card.image);
    (*o)["texte"] = text_path;
    (*o)["fonte"] = card_path_text(font_path);
    if (!reading->partial.empty()) (*o)["image_partielle"] = reading->partial;
    if (!saved) (*o)["erreur"] = saved.error();
  }
  CardOutcome outcome{std::move(report), std::nullopt};
  const std::string report_name = card.name + ".rapport.json";
  // The report stays in the outcome when its own file cannot be written, so lot.json still
  // receives it.
  if (auto written = write_file_safely(out / report_name, specimen_report_text(outcome.report)); !written)
    outcome.write_failure = std::pair{report_name, written.error().description};
  return outcome;
}

// Tests presence alone: a key whose value is null counts, and a value that is not an object has no
// keys.
bool card_has_key(const JsonValue& v, const char* key) {
  const auto* o = std::get_if<JsonValue::Object>(&v.data);
  return o && o->count(key);
}

// Points into v, so the result lasts only while v lives unchanged. Null stands both for a missing
// key and for a v that is not an object.
const JsonValue* card_member(const JsonValue& v, const char* key) {
  const auto* o = std::get_if<JsonValue::Object>(&v.data);
  if (!o) return nullptr;
  auto it = o->find(key);
  return it == o->end() ? nullptr : &it->second;
}

// A photo whose perspective was left in, as its report tells.
bool card_perspective_left(const JsonValue& report) {
  const JsonValue* left = card_member(report, "perspective_laissee");
  // A missing or non-boolean value reads as "not left".
  const bool* b = left ? std::get_if<bool>(&left->data) : nullptr;
  return b && *b;
}

// One sign of doubt is enough, and the tests stop at the first. A key that is absent or of another
// type raises no doubt, so a plain error report is not counted as one to check.
bool card_to_check(const JsonValue& report) {
  if (card_perspective_left(report)) return true;
  if (const JsonValue* names = card_member(report, "a_verifier"))
    if (const auto* items = std::get_if<JsonValue::Array>(&names->data); items && !items->empty()) return true;
  // Compared as exact text: rewording this status where the report is built would silently stop
  // the match.
  if (const JsonValue* status = card_member(report, "statut"))
    if (const auto* text = std::get_if<std::string>(&status->data); text && *text == "\u00E0 v\u00E9rifier")
      return true;
  // A single flagged line marks the whole card.
  if (const JsonValue* a = card_member(report, "alignement"))
    if (const auto* items = std::get_if<JsonValue::Array>(&a->data))
      for (const JsonValue& item : *items)
        if (const JsonValue* f = card_member(item, "flagged"))
          if (const bool* b = std::get_if<bool>(&f->data); b && *b) return true;
  // Either list being non-empty means that lines of the photo and lines of the text did not all
  // pair up.
  for (const char* key : {"lignes_non_transcrites", "lignes_du_texte_non_placees"})
    if (const JsonValue* l = card_member(report, key))
      if (const auto* items = std::get_if<JsonValue::Array>(&l->data); items && !items->empty()) return true;
  return false;
}


}  // namespace

// Judged by the name alone; the file is not opened, so a wrong extension shows up later as a
// reading error.
bool is_card_image(const std::filesystem::path& path) {
  static const char* kinds[] = {"png", "jpg", "jpeg", "tif", "tiff", "bmp"};
  const std::string ext = card_extension(path.filename().string());
  return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return ext == k; });
}

// Does not throw on file system errors: a folder that cannot be opened gives an empty list, and an
// error midway ends the walk with the images found so far.
std::vector<std::filesystem::path> list_card_images(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    // With its own error code, an entry whose kind cannot be told does not end the walk; it counts
    // as "not a directory" and is judged by its name.
    if (it->is_directory(kind)) continue;
    if (is_card_image(it->path())) out.push_back(it->path());
  }
  // Directory iteration has no defined order; sorting makes the output names and the order of the
  // reports repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Works in two passes, since whether a stem clashes is known only once all the images are counted.
std::vector<CardEntry> card_entries(const std::vector<std::filesystem::path>& images) {
  std::map<std::string, int> stems;
  for (const auto& p : images) ++stems[card_stem(p.filename().string())];
  std::vector<CardEntry> out;
  std::map<std::string, int> taken;
  for (const auto& p : images) {
    const std::string file = p.filename().string();
    const std::string stem = card_stem(file);
    // "a.jpg", "a.png" and "b.png" give "a.jpg", "a.png" and "b". Were "a.png.tif" there too, its
    // stem "a.png" is unique among stems but already taken as a name, so it becomes "a.png.2".
    std::string name = lossy_text(stems[stem] > 1 ? file : stem);
    // A whole file name may still meet another card's stem: number it then.
    if (int n = taken[name]++; n > 0) name += fmt::format(".{}", n + 1);
    out.push_back({p, name});
  }
  return out;
}

unsigned card_batch_worker_count(unsigned processors) {
  if (processors == 0) return 2;
  // One processor halves to 0 and is raised to 1; 6 give 3, and 16 are held to 4.
  return std::clamp(processors / 2, 1u, 4u);
}

CardMeta read_card_meta(std::string_view json) {
  CardMeta meta;
  JsonReader r(json);
  JsonValue v;
  // The text has to parse and the reader has to accept its end; failing either gives an empty
  // result, the same as no meta.json.
  if (!read_json(r, v) || !r.finish()) return meta;
  const auto* o = std::get_if<JsonValue::Object>(&v.data);
  if (!o) return meta;
  if (auto it = o->find("nom"); it != o->end())
    if (const auto* t = std::get_if<std::string>(&it->second.data)) meta.family = *t;
  if (auto it = o->find("designer"); it != o->end())
    if (const auto* t = std::get_if<std::string>(&it->second.data)) meta.designer = *t;
  return meta;
}

// The workers run this on their own threads, where an exception that escaped would terminate the
// program.
CardOutcome read_card_in_batch(const CardEntry& card, const std::filesystem::path& out, const VecParams& settings,
                               Lang lang) {
  // A fault while reading one card is that card's error; the batch goes on.
  try {
    return read_one_card(card, out, settings, lang);
  } catch (const std::exception& e) {
    return {card_error_report(card.image, JsonValue(), e.what(), false), std::nullopt};
  } catch (...) {
    return {card_error_report(card.image, JsonValue(), tr(lang, "erreur interne", "internal error"), false), std::nullopt};
  }
}

std::vector<CardOutcome> read_cards_in_order(const std::vector<CardEntry>& cards, const std::filesystem::path& out,
                                             const VecParams& settings, Lang lang) {
  std::vector<CardOutcome> reports;
  for (const CardEntry& c : cards) reports.push_back(read_card_in_batch(c, out, settings, lang));
  return reports;
}

// Also writes lot.json, before building the line, so that its failure can be told there. With 5
// cards, 4 fonts written, 1 card lacking a text and 2 doubtful, the line starts "4 / 5 fonts
// written to …" and goes on with "1 without text" and "2 to check".
std::string write_card_batch_summary(Lang lang, const std::filesystem::path& out, const std::vector<CardOutcome>& cards) {
  std::size_t written = 0, without_text = 0, checks = 0, perspective_left = 0;
  JsonValue::Array all;
  std::vector<std::pair<std::string, std::string>> failures;
  // The cards that gave no font, with why (the first three in the line).
  std::vector<std::string> unread;
  for (const CardOutcome& c : cards) {
    // Written means no "erreur" at all; "erreur" without "fonte" means that no font came out, and
    // the reason is kept for the line.
    if (!card_has_key(c.report, "erreur")) ++written;
    else if (!card_has_key(c.report, "fonte")) {
      const JsonValue* image = card_member(c.report, "image");
      const JsonValue* why = card_member(c.report, "erreur");
      const auto* image_text = image ? std::get_if<std::string>(&image->data) : nullptr;
      const auto* why_text = why ? std::get_if<std::string>(&why->data) : nullptr;
      // Prefers the typed failure, worded in the user's language, then the report's own text, then
      // "?".
      unread.push_back(fmt::format(fmt::runtime(tr(lang, "{} : {}", "{}: {}")),
                                   image_text ? card_path_text(std::filesystem::path(*image_text).filename()) : "?",
                                   c.failure ? card_failure_text(*c.failure, lang) : why_text ? *why_text : "?"));
    }
    const JsonValue* t = card_member(c.report, "texte");
    if (!t || std::holds_alternative<std::monostate>(t->data)) ++without_text;
    if (card_to_check(c.report)) ++checks;
    perspective_left += card_perspective_left(c.report);
    if (c.write_failure) failures.push_back(*c.write_failure);
    all.push_back(c.report);
  }
  if (auto w = write_file_safely(out / "lot.json", specimen_report_text(JsonValue(std::move(all)))); !w)
    failures.emplace_back("lot.json", w.error().description);
  std::string summary = fmt::format("{} / {} {} {} · {} {} · {} {}", written, cards.size(),
                                    tr(lang, "fontes écrites dans", "fonts written to"), card_path_text(out),
                                    without_text, tr(lang, "sans texte", "without text"), checks,
                                    tr(lang, "à relire (lot.json)", "to check (lot.json)"));
  // As the window notes it: photos without a printed frame or visible page
  // edges, whose lines may still converge.
  if (perspective_left)
    summary += " · " + counted(perspective_left,
                               {"photo sans cadre ni bords de page, perspective non corrigée",
                                "photo without a frame or page edges, perspective not corrected"},
                               {"photos sans cadre ni bords de page, perspective non corrigée",
                                "photos without a frame or page edges, perspective not corrected"},
                               lang, kCountPlain);
  // Five unread cards name the first three, then "(+2)".
  for (std::size_t i = 0; i < unread.size() && i < 3; ++i) summary += " · " + unread[i];
  if (unread.size() > 3) summary += fmt::format(" · (+{})", unread.size() - 3);
  for (const auto& [file, why] : failures)
    summary += fmt::format(fmt::runtime(tr(lang, " · ! {} : {}", " · ! {}: {}")), file, why);
  return summary;
}

// The caller's cards must outlive the call, as the queue points into them. After a cancel,
// lot.json and the summary cover the finished cards alone, and the total in the line is their
// number.
std::string run_card_batch(const std::vector<CardEntry>& cards, const std::filesystem::path& out,
                           const VecParams& settings, Lang lang, unsigned workers, TaskProgress& progress) {
  std::vector<std::pair<std::size_t, const CardEntry*>> queue;
  for (std::size_t i = 0; i < cards.size(); ++i) queue.emplace_back(i, &cards[i]);
  std::vector<std::pair<std::size_t, CardOutcome>> results;
  std::mutex queue_lock, results_lock;
  auto worker = [&] {
    // Cancelling is looked at between cards: one already being read is finished and kept.
    while (!progress.cancelled()) {
      std::pair<std::size_t, const CardEntry*> next;
      {
        std::lock_guard lock(queue_lock);
        if (queue.empty()) return;
        // Taken from the back, so the folder's last card is started first.
        next = queue.back();
        queue.pop_back();
      }
      // Read with no lock held; otherwise the workers would take turns instead of running side by
      // side.
      CardOutcome outcome = read_card_in_batch(*next.second, out, settings, lang);
      {
        std::lock_guard lock(results_lock);
        results.emplace_back(next.first, std::move(outcome));
      }
      progress.step();
    }
  };
  {
    // A thread that cannot start throws here; those already started are
    // joined on the way out, and the failure becomes the task's.
    std::vector<std::jthread> pool;
    // At least one worker starts, since with none the queue would stay full. Leaving this block
    // joins the threads, which is why results can be used below without its lock.
    for (unsigned i = 0; i < std::max(workers, 1u); ++i) pool.emplace_back(worker);
  }
  // Results arrive as cards finish; the index queued with each one restores the folder's order.
  std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CardOutcome> ordered;
  for (auto& r : results) ordered.push_back(std::move(r.second));
  return write_card_batch_summary(lang, out, ordered);
}

void start_card_batch(AppState& s, const std::filesystem::path& folder) {
  if (s.specimen.batch_job) return;
  // Listed before "fontes" is made, so a folder without images is left as it was.
  const std::vector<std::filesystem::path> images = list_card_images(folder);
  if (images.empty()) {
    s.status_text = tr(s.lang, "Aucune image dans ce dossier", "No image in this folder");
    return;
  }
  const std::filesystem::path out = folder / "fontes";
  std::error_code ec;
  // A "fontes" left by an earlier batch is not an error.
  std::filesystem::create_directories(out, ec);
  if (ec) return show_error(s, fmt::format(fmt::runtime(tr(s.lang, "{} : {}", "{}: {}")), card_path_text(out), ec.message()));
  // Holds its own copies of the entries, settings and language, so the batch thread does not read
  // AppState while the user goes on working.
  struct BatchWork {
    std::vector<CardEntry> cards;
    std::filesystem::path out;
    VecParams settings;
    Lang lang;
    std::string operator()(TaskProgress& progress) const {
      return run_card_batch(cards, out, settings, lang, card_batch_worker_count(std::thread::hardware_concurrency()),
                            progress);
    }
  };
  const std::uint64_t total = images.size();
  CardBatchJob job{spawn_task<std::string>(s.edit_generation, s.active, "fiches",
                                           BatchWork{card_entries(images), out, s.specimen.vector_settings, s.lang}),
                   total};
  job.task.progress->total = total;
  s.specimen.batch_job = std::move(job);
  if (s.gui) s.gui->request_repaint_after(0.2);
}

void card_batch_folder_dialog(AppState& s) {
  if (s.specimen.batch_job || reports_on_stderr(s)) return;
  // Has three results: an error, shown; no folder chosen, which does nothing; or the folder, which
  // starts the batch.
  auto chosen = folder_dialog(
      tr(s.lang, "Dossier d'images de fiches (une fonte par image, texte dans nom.txt ou transcription.txt)",
         "Folder of card images (one font per image, text in name.txt or transcription.txt)"));
  if (!chosen) return show_error(s, chosen.error());
  if (*chosen) start_card_batch(s, **chosen);
}

// Blocks until the last card is read and, unlike the batch task, offers no way to cancel.
std::string run_specimen_batch_now(AppState& s, const std::filesystem::path& folder) {
  const std::filesystem::path out = folder / "fontes";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  const auto reports = read_cards_in_order(card_entries(list_card_images(folder)), out, s.specimen.vector_settings, s.lang);
  std::string summary = write_card_batch_summary(s.lang, out, reports);
  s.status_text = summary;
  return summary;
}

}  // namespace quillora
