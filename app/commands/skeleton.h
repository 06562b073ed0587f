#pragma once
// What skeletonising the target glyphs needs besides the stroke engine: the
// worker count, the cutting of the work into ordered chunks run on scoped
// threads, the scale of the centre-line search and the summary message.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>
#include "base/lang_text.h"

namespace quillora {

struct AppState;
struct Font;
struct SkeletonParams;

// The processor count reported by the system, 4 when it cannot be read.
std::size_t skeleton_worker_count();

// The items per chunk: the count divided by the smaller of the count (at
// least 1) and the threads, rounded up, at least 1.
std::size_t chunk_length(std::size_t items, std::size_t threads);

// Runs `work` on every item, one scoped thread per chunk; the results come
// back in item order. Each thread works through its own chunk from the front;
// once it is done it takes the remaining items of the fullest other chunk from
// the back, so that a chunk of slow items does not keep the others waiting.
// A chunk one of whose items throws gives no results; the others are kept.
template <class Item, class Work>
auto run_in_chunks(const std::vector<Item>& items, std::size_t threads, const Work& work) {
  using Result = decltype(work(items.front()));
  const std::size_t length = chunk_length(items.size(), threads);
  const std::size_t chunks = (items.size() + length - 1) / length;
  // The items not yet taken of each chunk: [next, end).
  struct Range {
    std::size_t next = 0, end = 0;
  };
  std::vector<Range> ranges(chunks);
  for (std::size_t c = 0; c < chunks; ++c) ranges[c] = {c * length, std::min(items.size(), (c + 1) * length)};
  std::mutex claims;
  std::vector<std::optional<Result>> results(items.size());
  std::vector<char> failed(chunks, 0);  // written under `claims`
  // The next item for chunk `own`'s thread: its own front, else another's back.
  const auto claim = [&](std::size_t own) -> std::optional<std::size_t> {
    std::lock_guard lock(claims);
    if (ranges[own].next < ranges[own].end && !failed[own]) return ranges[own].next++;
    std::optional<std::size_t> fullest;
    for (std::size_t c = 0; c < chunks; ++c) {
      const std::size_t left = failed[c] ? 0 : ranges[c].end - ranges[c].next;
      if (left > 0 && (!fullest || left > ranges[*fullest].end - ranges[*fullest].next)) fullest = c;
    }
    if (!fullest) return std::nullopt;
    return --ranges[*fullest].end;
  };
  {
    std::vector<std::jthread> workers;
    for (std::size_t c = 0; c < chunks; ++c)
      workers.emplace_back([&, c] {
        while (const auto i = claim(c)) {
          try {
            results[*i].emplace(work(items[*i]));
          } catch (...) {
            // An internal error: the item's chunk contributes nothing.
            std::lock_guard lock(claims);
            failed[*i / length] = 1;
          }
        }
      });
  }  // joined here, in chunk order
  std::vector<Result> out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!failed[i / length] && results[i]) out.push_back(std::move(*results[i]));
  return out;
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
std::string skeleton_summary_text(const SkeletonSummary& summary, Lang lang);

}  // namespace quillora
