#pragma once
// What skeletonising the target glyphs needs besides the stroke engine: the
// worker count, the cutting of the work into ordered chunks run on scoped
// threads, the scale of the centre-line search and the summary message.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace quillora {

struct AppState;
struct Font;
struct SkeletonParams;

// The processor count reported by the system, 4 when it cannot be read.
std::size_t skeleton_worker_count();

// The items per chunk: the count divided by the smaller of the count (at
// least 1) and the threads, rounded up, at least 1.
std::size_t chunk_length(std::size_t items, std::size_t threads);

// Runs `work` on every item, one scoped thread per chunk, each working through
// its chunk in order; the results come back in item order. A chunk whose work
// throws gives no results; the others are kept.
template <class Item, class Work>
auto run_in_chunks(const std::vector<Item>& items, std::size_t threads, const Work& work) {
  using Result = decltype(work(items.front()));
  const std::size_t length = chunk_length(items.size(), threads);
  std::vector<std::vector<Result>> parts((items.size() + length - 1) / length);
  {
    std::vector<std::jthread> workers;
    for (std::size_t c = 0; c < parts.size(); ++c)
      workers.emplace_back([&items, &work, &parts, c, length] {
        std::vector<Result> out;
        try {
          for (std::size_t i = c * length; i < std::min(items.size(), (c + 1) * length); ++i) out.push_back(work(items[i]));
        } catch (...) {
          out.clear();  // an internal error: the chunk contributes nothing
        }
        parts[c] = std::move(out);
      });
  }  // joined here, in chunk order
  std::vector<Result> results;
  for (auto& part : parts)
    for (auto& r : part) results.push_back(std::move(r));
  return results;
}

// `skeletonise` on a given number of worker threads (at least 1); the command
// itself runs on `skeleton_worker_count()`.
void skeletonise_on_workers(AppState& state, const SkeletonParams& params, std::size_t workers);

// 200 / (ascender − descender of the current master, at least 100); 0.2
// without that master.
double skeleton_scale(const Font& font, std::string_view master_id);

struct SkeletonSummary {
  std::size_t glyphs = 0;
  std::size_t strokes = 0;
  double brush_min = 0, brush_max = 0;
  double mean_overlap = 0;  // 0..1
  std::optional<std::pair<double, std::string>> lowest;  // overlap and glyph name
};
std::string skeleton_summary_text(const SkeletonSummary& summary, bool english);

}  // namespace quillora
