#include "app/ui/preview/screen_rendering.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "app/jobs/background_jobs.h"

namespace quillora {

std::string screen_text(std::string_view text) {
  std::string out;
  size_t lines = 0, i = 0;
  while (i < text.size() && lines < 12) {
    size_t end = text.find('\n', i);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(i, end - i);
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lines > 0) out += '\n';
    out += line;
    ++lines;
    i = last ? text.size() : end + 1;
  }
  return out;
}

std::vector<uint32_t> screen_sizes(std::string_view text) {
  std::vector<uint32_t> out;
  std::optional<uint32_t> previous;
  size_t i = 0;
  while (i < text.size() && out.size() < 8) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + j, v);
    if (ec == std::errc() && end == text.data() + j) {
      if (previous != v) out.push_back(v);
      previous = v;
    }
    i = j;
  }
  if (out.empty()) out = {9, 11, 13, 16};
  return out;
}

float screen_column_width(float available) { return std::max(available - 32 - 150 - 16, 60.0f); }

double screen_wrap_width(float column, float ppp, uint32_t size) {
  const double half = (double(column) - 16) * 0.5 * ppp, quarter = double(column) * ppp * 0.25;
  const double raster = ppp > 1 && quarter < half ? quarter : half;
  return std::max((raster - 2.0 * size - 2) * 0.96, 4.0 * size);
}

std::string screen_cache_key(uint64_t generation, std::string_view location, const std::vector<std::string>& features,
                             float tracking, TextDirection direction, float column, std::string_view text) {
  std::string tags;
  for (const std::string& f : features) tags += (tags.empty() ? "" : ",") + f;
  const char* dir = direction == TextDirection::Ltr ? "ltr" : direction == TextDirection::Rtl ? "rtl" : "auto";
  return fmt::format("{}|{}|{}|{}|{}|{}|{}", generation, location, tags, tracking, dir, column, text);
}

AutohinterLookup::AutohinterLookup(std::function<std::optional<std::filesystem::path>()> find)
    : find_(find ? std::move(find) : [] { return find_ttfautohint(); }) {}

const std::optional<std::filesystem::path>& AutohinterLookup::program() {
  if (!found_) found_ = find_();
  return *found_;
}

void hint_job_step(HintJob& job, AutohinterLookup& lookup, std::optional<ByteView> font, uint64_t generation,
                   std::chrono::milliseconds limit) {
  if (job.running) {
    auto got = job.running->try_receive();
    if (got.value) {
      job.result_ready = true;
      job.result_generation = job.running_generation;
      if (*got.value) {
        job.hinted = std::move(**got.value);
        job.error.reset();
      } else {
        job.hinted.reset();
        job.error = got.value->error();
      }
    }
    if (got.status != ReceiveStatus::Empty) job.running.reset();
  }
  if (!font || job.running || (job.result_ready && job.result_generation == generation)) return;
  const auto& program = lookup.program();
  if (!program) return;
  // The worker runs exactly the program found, so what the panel was told
  // about the autohinter is what runs.
  AutohintRun run{.search = AutohinterSearch{.program_folder = std::nullopt, .path_env = "", .fixed = {*program}},
                  .time_limit = limit};
  auto [sender, receiver] = make_channel<Result<Bytes>>();
  if (!start_hint_worker(Bytes(font->begin(), font->end()), std::move(sender), std::move(run))) return;
  job.running = std::move(receiver);
  job.running_generation = generation;
}

}  // namespace quillora
