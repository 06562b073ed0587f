#pragma once
// Card batches: a folder of photographed specimen cards read into one font
// each, in the subfolder "fontes", with a JSON report per card, a lot.json of
// all reports and a one-line summary. The batch runs on a thread of its own
// with a small pool of workers; the scenario words read the same cards one
// after the other.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell/settings.h"
#include "core/cardreader/card_reading.h"
#include "core/json/value.h"
#include "core/scan/mark_trace.h"

namespace quillora {

struct AppState;
struct TaskProgress;

// One card read: its report, why the reader gave no font (the report holds
// it worded in French) and, when its report file could not be written, the
// file's name and why.
struct CardOutcome {
  JsonValue report;
  std::optional<std::pair<std::string, std::string>> write_failure;
  std::optional<CardReadError> failure;
};

// One card to read: its image and the name of its output files.
struct CardEntry {
  std::filesystem::path image;
  std::string name;
};

bool is_card_image(const std::filesystem::path& path);
// The card images of the folder (not recursive), sorted by path in byte order.
std::vector<std::filesystem::path> list_card_images(const std::filesystem::path& folder);
// Output names by file stem; images whose stems clash keep their whole file
// name, so that no card's files are written over another's.
std::vector<CardEntry> card_entries(const std::vector<std::filesystem::path>& images);
// Half the processors, from 1 to 4; 2 when the count cannot be read (0).
unsigned card_batch_worker_count(unsigned processors);

// The family name and the designer of a meta.json text, each only when it is a text.
struct CardMeta {
  std::optional<std::string> family;
  std::optional<std::string> designer;
};
CardMeta read_card_meta(std::string_view json);

// The decoders' and files' messages come in `lang`.
CardOutcome read_card_in_batch(const CardEntry& card, const std::filesystem::path& out, const VecParams& settings,
                               Lang lang);
std::vector<CardOutcome> read_cards_in_order(const std::vector<CardEntry>& cards, const std::filesystem::path& out,
                                             const VecParams& settings, Lang lang);
// Writes lot.json and returns the summary line.
std::string write_card_batch_summary(Lang lang, const std::filesystem::path& out, const std::vector<CardOutcome>& cards);

// The batch thread's body: the cards on `workers` scoped threads, each taking
// the next card until the queue is empty or the cancel flag is set; then the
// summary of the finished cards, in folder order.
std::string run_card_batch(const std::vector<CardEntry>& cards, const std::filesystem::path& out,
                           const VecParams& settings, Lang lang, unsigned workers, TaskProgress& progress);

// Lists the folder, creates "fontes" and starts the batch thread (nothing
// while a batch runs); an empty folder or an output folder that cannot be
// made is told before anything starts.
void start_card_batch(AppState& state, const std::filesystem::path& folder);
void card_batch_folder_dialog(AppState& state);
// The same cards read on the calling thread; the summary also becomes the status.
std::string run_specimen_batch_now(AppState& state, const std::filesystem::path& folder);

}  // namespace quillora
