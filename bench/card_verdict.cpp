// What the card reader's verdict is worth, face by face: the program's own A5
// card of each installed face printed and scanned as a scanner gives it back
// (150, 200 and 300 dpi; straight, turned by 1.5° and by −3°; clean, with grey
// noise and specks, or softened by a blur, noise and JPEG at quality 75),
// read back and scored against the font that printed it (printed_card.h).
// Counters per face:
//   reads, all_right (reads whose every glyph is right),
//   clean_complete / clean_all_right: the straight 300 dpi scans (clean or
//     with noise) whose glyphs are all right, and how many of them say
//     "complet" (the promise: all of them),
//   complete_all_right: the same over every read whose glyphs are all right,
//   wrong, unlisted: wrong glyphs and those the verdict does not list (the
//     promise: none),
//   listed, listed_wrong: glyphs listed to check and those of them wrong,
//   glyphs_listed, glyphs_mostly_right: glyphs listed in some read, and those
//     right in more than half of the reads that list them (the promise: none),
//   side_error: the mean error of the letters' side bearings, in the printing
//     font's units (the log gives f's and j's, read/printed).
// QUILLORA_VERDICT_LOG names a file that receives one line per read ("[hair]"
// for a page read at the lighter threshold, the status, the wrong glyphs with
// "!" after the unlisted, the listed glyphs that were right).
// QUILLORA_VERDICT_FACES keeps only the faces whose path holds one of its
// comma-separated words. QUILLORA_VERDICT_MORE adds faces of its own, by
// comma-separated paths (faces the reader was not tuned on, to see whether
// its verdict holds on them too).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/cardreader/card_page.h"
#include "../tests/cardreader/printed_card.h"
#include "core/cardreader/card_reading.h"
#include "core/cardreader/report.h"

namespace quillora {
namespace {

using namespace testing_pages;

constexpr const char* kFinishNames[] = {"clean", "noisy", "soft"};

void log_line(const std::string& line) {
  static std::mutex m;
  const char* path = std::getenv("QUILLORA_VERDICT_LOG");
  if (!path || !*path) return;
  std::lock_guard<std::mutex> lock(m);
  std::ofstream(path, std::ios::app) << line << "\n";
}

bool face_kept(const char* path) {
  const char* only = std::getenv("QUILLORA_VERDICT_FACES");
  if (!only || !*only) return true;
  std::stringstream words(only);
  std::string w;
  while (std::getline(words, w, ','))
    if (!w.empty() && std::string(path).find(w) != std::string::npos) return true;
  return false;
}

// The side bearings of the read glyphs against the printed ones, in the
// printing font's units (the read outlines brought back by the scale of
// their heights): the mean absolute error over the letters, and the sides of
// f and j (read/printed, left then right).
struct SideBearings {
  double mean_error = 0;
  std::string f_and_j;
};

SideBearings side_bearings(const CardReading& reading, const char* path) {
  SideBearings out;
  const std::vector<ReadSide> sides = read_letter_sides(reading, path);
  double sum = 0;
  for (const ReadSide& s : sides) {
    sum += s.error();
    if (s.name == "f L" || s.name == "j L") out.f_and_j += " " + s.name.substr(0, 1);
    if (s.name.size() == 3 && (s.name[0] == 'f' || s.name[0] == 'j'))
      out.f_and_j += " " + std::to_string(std::lround(s.read)) + "/" + std::to_string(std::lround(s.printed));
  }
  if (!sides.empty()) out.mean_error = sum / double(sides.size());
  return out;
}

void BM_CardVerdict(benchmark::State& state, const char* path) {
  if (!font_present(path) || !face_kept(path)) {
    state.SkipWithError("face not installed or not chosen");
    for (auto _ : state) {}
    return;
  }
  struct Tally {
    std::size_t reads = 0, all_right = 0, clean_all_right = 0, clean_complete = 0, complete_all_right = 0;
    std::size_t wrong = 0, unlisted = 0, listed = 0, listed_wrong = 0;
    double side_error = 0;
    std::map<std::string, std::pair<std::size_t, std::size_t>> glyph_listed;  // reads listing it, of them wrong
  } t;
  for (auto _ : state) {
    t = {};
    for (double dpi : {150.0, 200.0, 300.0}) {
      const auto card = print_card_front(path, dpi);
      if (!card) continue;
      for (double angle : {0.0, 1.5, -3.0})
        for (Finish finish : {Finish::Clean, Finish::Noisy, Finish::Soft}) {
          if (angle != 0 && finish == Finish::Clean) continue;
          auto reading = read_specimen_card(scanned_card(card->scan, angle, finish), card->transcription,
                                            CardMetadata{"Face", "", "", "", ""}, VecParams{}, {}, Lang::Fr);
          std::ostringstream line;
          line << path << " " << dpi << "dpi " << angle << "deg " << kFinishNames[int(finish)] << ": ";
          if (!reading) {
            log_line(line.str() + "no reading");
            continue;
          }
          const CardScore score = score_card_reading(*reading, path, card->transcription);
          const SpecimenJudgement j = judge_specimen_reading(reading->reading, &reading->vectorised);
          std::set<std::string> wrong;
          for (std::string w : score.wrong) {
            if (w.back() == '!') w.pop_back();
            wrong.insert(w);
          }
          // Only the glyphs the score knows (printed by the face) count as listed.
          std::set<std::string> scored;
          for (const std::string& l : card_text_lines(card->transcription))
            for (const std::string& u : card_line_units(l)) scored.insert(sign_name_for_text(u, 0).glyph);
          ++t.reads;
          t.wrong += wrong.size();
          t.unlisted += score.wrong_unflagged();
          std::string right_listed;
          for (const std::string& name : j.to_check) {
            if (!scored.count(name)) continue;
            const bool is_wrong = wrong.count(name) > 0;
            ++t.listed;
            t.listed_wrong += is_wrong;
            auto& g = t.glyph_listed[name];
            ++g.first;
            g.second += is_wrong;
            if (!is_wrong) right_listed += " " + name;
          }
          const bool all_right = score.wrong.empty(), complete = j.status == "complet";
          t.all_right += all_right;
          t.complete_all_right += all_right && complete;
          if (dpi == 300 && angle == 0 && finish != Finish::Soft && all_right) {
            ++t.clean_all_right;
            t.clean_complete += complete;
          }
          const SideBearings sides = side_bearings(*reading, path);
          t.side_error += sides.mean_error;
          std::string wrong_text;
          for (const std::string& w : score.wrong) wrong_text += " " + w;
          line << (reading->reading.hairline_threshold ? "[hair] " : "") << j.status << " | " << score.right() << "/" << score.total() << " wrong:" << wrong_text
               << " | listed " << j.to_check.size() << ", right among them:" << right_listed << " | sides off by "
               << std::lround(sides.mean_error) << ":" << sides.f_and_j;
          log_line(line.str());
        }
    }
  }
  std::size_t mostly_right = 0;
  std::string mostly;
  for (const auto& [name, g] : t.glyph_listed)
    if (2 * g.second < g.first) ++mostly_right, mostly += " " + name;
  if (!mostly.empty()) log_line(std::string(path) + " listed but mostly right:" + mostly);
  state.counters["reads"] = double(t.reads);
  state.counters["all_right"] = double(t.all_right);
  state.counters["clean_all_right"] = double(t.clean_all_right);
  state.counters["clean_complete"] = double(t.clean_complete);
  state.counters["complete_all_right"] = double(t.complete_all_right);
  state.counters["wrong"] = double(t.wrong);
  state.counters["unlisted"] = double(t.unlisted);
  state.counters["listed"] = double(t.listed);
  state.counters["listed_wrong"] = double(t.listed_wrong);
  state.counters["glyphs_listed"] = double(t.glyph_listed.size());
  state.counters["glyphs_mostly_right"] = double(mostly_right);
  state.counters["side_error"] = t.reads ? t.side_error / double(t.reads) : 0;
}

#define QUILLORA_VERDICT_FACE(name, path) \
  BENCHMARK_CAPTURE(BM_CardVerdict, name, path)->Unit(benchmark::kSecond)->Iterations(1)

QUILLORA_VERDICT_FACE(DejaVuSerif, "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
QUILLORA_VERDICT_FACE(DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
QUILLORA_VERDICT_FACE(NotoSerif, "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf");
QUILLORA_VERDICT_FACE(NotoSansItalic, "/usr/share/fonts/truetype/noto/NotoSans-Italic.ttf");
QUILLORA_VERDICT_FACE(NotoSerifDisplay, "/usr/share/fonts/truetype/noto/NotoSerifDisplay-Regular.ttf");
QUILLORA_VERDICT_FACE(NotoSerifItalic, "/usr/share/fonts/truetype/noto/NotoSerif-Italic.ttf");
QUILLORA_VERDICT_FACE(DejaVuSerifBold, "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");
QUILLORA_VERDICT_FACE(NotoSansBold, "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf");
QUILLORA_VERDICT_FACE(DejaVuSansMono, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
QUILLORA_VERDICT_FACE(JetBrainsMonoThin, "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Thin.ttf");
QUILLORA_VERDICT_FACE(DejaVuSansExtraLight, "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf");
QUILLORA_VERDICT_FACE(InterDisplay, "/usr/share/fonts/truetype/inter-vf/InterDisplay-roman.var.ttf");
QUILLORA_VERDICT_FACE(NotoSerifBold, "/usr/share/fonts/truetype/noto/NotoSerif-Bold.ttf");
QUILLORA_VERDICT_FACE(NotoSerifDisplayItalic, "/usr/share/fonts/truetype/noto/NotoSerifDisplay-Italic.ttf");
QUILLORA_VERDICT_FACE(DejaVuSerifItalic, "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf");
QUILLORA_VERDICT_FACE(DejaVuSerifCondensed, "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf");

// The faces of QUILLORA_VERDICT_MORE, named by their file. Their paths live
// as long as the process: the benchmark keeps the pointer.
const bool more_faces_registered = [] {
  const char* more = std::getenv("QUILLORA_VERDICT_MORE");
  if (!more || !*more) return false;
  static std::vector<std::string> paths;
  std::stringstream list(more);
  std::string path;
  while (std::getline(list, path, ','))
    if (!path.empty()) paths.push_back(path);
  for (const std::string& p : paths) {
    const std::string name = "BM_CardVerdict/more:" + p.substr(p.find_last_of('/') + 1);
    benchmark::RegisterBenchmark(name.c_str(), BM_CardVerdict, p.c_str())->Unit(benchmark::kSecond)->Iterations(1);
  }
  return true;
}();

}  // namespace
}  // namespace quillora
