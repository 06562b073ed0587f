#pragma once
// The specimen jobs: reading an image file into marks, cutting it again at
// another threshold, finding the band of large characters, recognising the
// signs and vectorising them into ghosts, each on a worker of its own that
// answers with one message; taking those messages into the specimen state;
// and writing a finished vectorisation into the font as ghosts, glyphs or a
// new font.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/specimen/specimen_state.h"
#include "core/model/records.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;
struct Font;

// What the status row shows for a running specimen job or card batch.
struct SpecimenProgressText {
  std::string label;
  float fraction = 0;
  std::string text;
};

// Starts reading the image file; the system's error text when its metadata
// cannot be read (and nothing changes then).
std::optional<std::string> specimen_worker(AppState& state, const std::filesystem::path& path);
void start_band_search(AppState& state);
// The page's marks as the card reader cuts a page read without its band: a
// descender run into a quote of the line below is cut between the lines,
// and a hairline that the threshold left as a chain of pixels touching at
// their corners is joined where the grey carries it.
std::vector<SpecimenMark> specimen_page_marks(const GreyScan& page, std::uint8_t threshold);
// The band search's answer for an image: its band of large characters and
// their marks, or Failed when it has none.
SpecimenJobMessage specimen_band_message(const GreyScan& image);
void start_resegmentation(AppState& state, std::uint8_t threshold);
// The open dialog of a specimen image, then specimen_worker.
void import_specimen_image(AppState& state);

std::optional<SpecimenProgressText> specimen_progress(const AppState& state);
// "42 % · 21 / 50" (a no-break space before "%") and done ÷ total, done
// clamped to the total, a total of 0 counting as 1 in the fraction.
SpecimenProgressText specimen_progress_counts(std::string label, std::uint64_t done, std::uint64_t total);
// Sets the cancel flags of the running specimen job and card batch.
void cancel_specimen_work(AppState& state);

void poll_specimen_jobs(AppState& state);
// Keeps the window's naming up to date: when the signs or the text changed
// since the cached naming, names them on a job (a job for an older change is
// dropped); the window shows the cached naming until the job answers.
void request_specimen_naming(AppState& state);
// The window's small-marks slider: stores the percentage and builds the
// signs again, with their naming, on a job; the window shows the signs and
// naming before the change until it answers, and a change made while it runs
// is worked out after it.
void set_small_percent_later(AppState& state, double value);
// Starts the signs job when the signs are behind the choice of marks and no
// signs job runs.
void request_specimen_signs(AppState& state);
void handle_job_message(AppState& state, SpecimenJobMessage message, double seconds);
// Blocks until a pending reading, re-cut or band search has answered, and takes its message.
void wait_for_reading_step(AppState& state);
std::size_t start_recognition(AppState& state);
void start_ghost_creation(AppState& state);
// The scripted forms: recognition and vectorisation on the calling thread.
void recognise_specimen_now(AppState& state);
void apply_specimen_now(AppState& state);
std::size_t apply_specimen_result(AppState& state, VectorisedCard result);

// Font units per vectorised unit that bring the measured cap height (or
// x-height) to the master's; 1 when either is missing or not above 0.
double ghost_scale_factor(const Font& font, std::string_view master, const VectorisedCard& result, bool x_height);
std::vector<ScanGlyph> scale_ghost_glyphs(const VectorisedCard& result, const Font& font, double factor);
// The name without its last extension; a name starting with its only dot, or "..", stays whole.
std::string specimen_file_stem(std::string_view name);

// Keeps the card section's preview up to date with its inputs.
void request_ghost_preview(AppState& state);
std::string ghost_preview_key(const AppState& state);

// "spécimen fenêtre ouverte, 6 taches, 6 retenues, 6 signes, seuil 128, sortie fantômes".
std::string specimen_report_line(const AppState& state);

// The stage as the window shows it while the job runs.
const char* specimen_stage_text(SpecimenStage stage, Lang lang);

}  // namespace quillora
