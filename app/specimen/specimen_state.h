#pragma once
// The scanned-specimen reading inside the application: the image, its ink
// marks and which of them the user keeps, the signs grouped from the kept
// marks, how they are named from the transcription, the settings that outlive
// a reading, and the slots of the jobs that run beside the interface. Free of
// the toolkit: the window shows this state and calls the operations below.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/shell/tasks.h"
#include "core/cardreader/reading.h"
#include "core/cardreader/report.h"
#include "core/cardreader/vectorise_lines.h"
#include "core/model/layer.h"
#include "core/scan/ink_mark.h"
#include "core/scan/mark_trace.h"
#include "core/scan/scan_image.h"
#include "core/scan/transcription.h"

namespace quillora {

// An ink mark of the specimen: its mask, its box (x1, y1 exclusive), its ink
// area and its line, as segmentation gives them.
using SpecimenMark = InkMark;

enum class SpecimenStage : std::uint8_t { ReadingImage = 0, FindingMarks = 1, FindingLines = 2, Recognising = 3, CreatingGhosts = 4 };

enum class OutputMode : std::uint8_t { Ghosts = 0, Glyphs = 1, NewFont = 2 };

enum class FrameSelectMode : std::uint8_t { Replace = 0, Add = 1, Remove = 2 };

// The one message a specimen job sends back.
struct SpecimenJobMessage {
  struct BandFound {
    double band = 0;  // the band's character height in pixels
    std::uint8_t threshold = 128;
    std::vector<SpecimenMark> marks;
    std::uint32_t lines = 0;
    bool hairlines = false;  // read at a threshold lighter than Otsu's (CharacterBand::hairlines)
  };
  struct ImageRead {
    std::shared_ptr<const GreyScan> image;
    std::uint8_t threshold = 128;
    std::vector<SpecimenMark> marks;  // the page's marks at Otsu's threshold, when it has no band
    bool perspective_left = false;  // a photo with no frame or page edges to unwarp it by
    bool perspective_from_lines = false;  // a photo without them straightened by its printed lines
    // The band of large characters of a card, read as the card reader reads
    // it: the window starts from the batch's marks.
    std::optional<BandFound> band;
  };
  struct Failed {
    std::string text;  // empty: no line of large characters was found
  };
  struct MarksFound {
    std::uint8_t threshold = 128;
    std::vector<SpecimenMark> marks;
  };
  struct Recognised {
    std::string text;
  };
  struct GhostsReady {
    VectorisedCard glyphs;
  };
  struct Cancelled {};
  std::variant<Failed, ImageRead, MarksFound, Recognised, BandFound, GhostsReady, Cancelled> value;
};

// A running specimen job: its task (the progress counter is `done`, the
// cancel flag `cancel`), the total of its work units (0: not counted) and its stage.
struct SpecimenJob {
  Task<SpecimenJobMessage> task;
  std::uint64_t total = 0;
  SpecimenStage stage = SpecimenStage::ReadingImage;
};

// One glyph of the card section's preview.
struct PreviewGlyph {
  std::string name;
  Layer layer;
  double advance = 0;
};

struct PreviewJob {
  Task<std::vector<PreviewGlyph>> task;
  std::string key;
};

// A running card batch: its one message is the summary text; the task's
// progress counts the finished cards and its cancel flag stops the workers.
struct CardBatchJob {
  Task<std::string> task;
  std::uint64_t total = 0;
};

// How the signs are named: the per-line association of the typed text, or
// the tolerant alignment of the text with the lines of signs.
using NamingResult = std::variant<TranscriptionAlignment, SpecimenReading>;
using Naming = std::shared_ptr<const NamingResult>;

// A sign's box on the image: its label, its box in image pixels and its
// status: 0 named and sure, 1 doubtful, 2 not used by the naming.
struct SignBox {
  std::optional<std::string> label;
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int status = 0;
};

struct SignBoxes {
  std::vector<SignBox> boxes;
  std::vector<std::array<std::uint64_t, 4>> untranscribed;  // x0, y0, x1, y1
};

struct NamingCache {
  std::uint64_t generation = 0;
  std::string text;
  Naming naming;
  // The naming judged as the card reader's report judges it (on the traced
  // glyphs when the image was at hand), and the boxes the window draws over
  // the image: computed with the naming, not again for each frame.
  SpecimenJudgement judgement;
  SignBoxes boxes;
  // The settings the judged glyphs were traced with: the names stand when
  // they change, the judgement is made again.
  VecParams settings;
};

// The naming worked out beside the interface for the signs and text of one
// generation, judged on glyphs traced with `settings`.
struct NamingJob {
  Task<NamingCache> task;
  std::uint64_t generation = 0;
  std::string text;
  VecParams settings;
};

// The signs of a choice of marks: the marks the small-marks percentage sets
// aside, the chosen marks in their lines (each a copy with `line` set), and
// the maps between signs and marks.
struct SignSet {
  std::vector<bool> excluded;
  std::vector<SpecimenMark> signs;
  std::vector<std::size_t> sign_mark;
  std::vector<std::optional<std::size_t>> mark_sign;
};

// The signs and their naming worked out beside the interface for one choice
// of marks (a new small-marks percentage): `choice` is the state's `choice`
// when it was asked for, the naming that of the job's text.
struct SignsAnswer {
  SignSet signs;
  NamingCache naming;
};

struct SignsJob {
  Task<SignsAnswer> task;
  std::uint64_t choice = 0;
};

struct FrameDrag {
  bool active = false;
  float x = 0, y = 0;  // start, image pixels
};

struct SpecimenState {
  std::string file_name;
  std::shared_ptr<const GreyScan> image;
  // The image is a phone photo whose perspective could not be taken out.
  bool perspective_left = false;
  // The image is a phone photo without a frame or page edges whose
  // perspective was taken out by its printed lines.
  bool perspective_from_lines = false;
  // The marks are the band's, read at a threshold lighter than Otsu's for
  // the face's hairlines: every glyph is listed to check, as the batch does.
  bool hairline_threshold = false;
  std::optional<std::uint64_t> texture;
  std::uint32_t reduction = 1;
  std::optional<double> band;
  // The marks are the band's own, as the card reader takes them: every one
  // of them stays in the lines (a middle dot inside a line is a sign there),
  // where marks cut from the whole page have their specks set aside.
  bool band_marks = false;
  std::vector<SpecimenMark> marks;
  std::vector<bool> kept;
  std::vector<bool> excluded;
  // Copies of the chosen marks with `line` set to their line of signs.
  std::vector<SpecimenMark> signs;
  std::vector<std::size_t> sign_mark;
  std::vector<std::optional<std::size_t>> mark_sign;
  // Raised by every change of the marks, of the kept choice or of the
  // small-marks percentage; `signs_choice` is the one the signs were built
  // for, behind it while a signs job works the change out.
  std::uint64_t choice = 0;
  std::uint64_t signs_choice = 0;
  std::optional<SignsJob> signs_job;
  std::uint64_t generation = 0;
  std::optional<NamingCache> naming_cache;
  std::optional<NamingJob> naming_job;
  std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::uint8_t threshold = 128;
  std::uint8_t slider_threshold = 128;
  double small_percent = 0;
  FrameDrag drag;
  std::optional<SpecimenJob> job;
  std::optional<PreviewJob> preview_job;
  std::string preview_key;
  std::vector<PreviewGlyph> preview_glyphs;
  std::optional<CardBatchJob> batch_job;
  VecParams vector_settings{VectorizeEngine::Precise, 0, 0, 0, 1.1, 33, 0};
  bool ghost_reference = false;
  bool apply_metrics = true;
  OutputMode specimen_output = OutputMode::Ghosts;
  bool window_open = false;
};

// The start values of the record (a fresh state at start-up).
SpecimenState new_scanned_specimen_state();

// Installs the marks of a (re)segmentation, carrying the kept choice over.
void store_marks(SpecimenState& state, std::uint8_t threshold, std::vector<SpecimenMark> marks);
// The signs of the kept marks that the small-marks percentage leaves, in
// lines; with `band_marks` every one of them, else without the page's specks.
SignSet build_signs(std::span<const SpecimenMark> marks, const std::vector<bool>& kept, double small_percent,
                    bool band_marks = false);
// The sign list again from the kept marks; raises `choice` and `generation`.
void rebuild_signs(SpecimenState& state);
// Installs signs built for the current choice; raises `generation`.
void install_signs(SpecimenState& state, SignSet signs);
void select_marks_in_frame(SpecimenState& state, double ax, double ay, double bx, double by, FrameSelectMode mode);
void toggle_mark_at(SpecimenState& state, float x, float y);
void select_all(SpecimenState& state);
void select_none(SpecimenState& state);
void invert_selection(SpecimenState& state);
void set_small_percent(SpecimenState& state, double value);
// The percentage as set_small_percent stores it: not-a-number and negative
// values off, at most 90.
double clamped_small_percent(double value);
// The image the signs were cut from, and the settings and progress its
// glyphs are traced with, for a naming judged on the traced glyphs.
struct NamingTracing {
  std::shared_ptr<const GreyScan> image;
  VecParams settings;
  SpecimenProgress progress;
};

// The naming of the signs for the text, its judgement and its boxes: the
// whole work of a change of the signs or of the text, free of the state so
// that a job can do it. With `tracing` the named signs are traced, and the
// glyphs the card reader lists to check from their outlines (a shape the
// threshold decided, a glyph off its baseline, a sign traced to nothing)
// are listed too, as the batch lists them; when the progress asks to stop
// the naming is judged without them.
NamingCache compute_naming(const std::vector<SpecimenMark>& signs, const std::string& text, std::optional<double> band,
                           std::uint64_t generation, bool perspective_left = false, bool hairlines = false,
                           const NamingTracing* tracing = nullptr);
// Whether the cached naming is that of the current signs and text.
bool naming_is_current(const SpecimenState& state);
// Whether its judgement is also that of the current vector settings.
bool judgement_is_current(const SpecimenState& state);
// The naming of the current signs for the current text, computed again only
// when either changed since the last call.
Naming current_naming(SpecimenState& state);
// The judgement of the current naming, computed again with it when the
// vector settings changed since.
const SpecimenJudgement& current_judgement(SpecimenState& state);

// The number of signs the naming names: the associated units of a per-line
// association, the named signs of a tolerant alignment.
std::size_t named_count(const NamingResult& naming);
// The association's named groups as the reading of the lines of signs.
SpecimenReading lines_from_association(const std::vector<SpecimenMark>& signs, const TranscriptionAlignment& naming);
// The reading that ghosts, glyphs and reports vectorise: the tolerant
// alignment as it stands, the association through its named groups.
SpecimenReading naming_lines(const std::vector<SpecimenMark>& signs, const NamingResult& naming);

}  // namespace quillora
