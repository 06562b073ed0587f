// The path argument of the batch `save` and `export` lines: any line gives a
// path or a message, never a crash; the path keeps the words of the line as
// typed; and a name written bare or between quotes reads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless/headless.h"
#include "core/batch/batch.h"

using namespace quillora;

namespace {

std::vector<std::string> words_after(std::string_view line, std::size_t skipped) {
  std::vector<std::string> words = split_batch_words(line);
  words.erase(words.begin(), words.begin() + std::min(skipped, words.size()));
  return words;
}

void check_line(std::string_view line, std::size_t skipped) {
  auto name = batch_file_argument(line, skipped, Lang::Fr);
  if (!name) {
    if (name.error().empty()) std::abort();
    return;
  }
  const std::string_view rest = batch_line_rest(line, skipped);
  if (!*name) {
    if (!rest.empty()) std::abort();
    return;
  }
  if ((*name)->empty()) std::abort();
  // A bare name is the rest of the line, holding the same words.
  if (rest.front() != '"' && (**name != rest || split_batch_words(rest) != words_after(line, skipped))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_line(text, 1);
  check_line(text, 2);
  // The input as a file name, written both ways a line may give it.
  const std::string name(text.substr(0, text.find('\n')));
  const std::string_view trimmed = batch_line_rest(name, 0);
  if (!trimmed.empty() && trimmed == name && name.front() != '"') {
    for (const auto& [line, skipped] : {std::pair{"save " + name, 1}, std::pair{"export ttf\t" + name, 2}}) {
      auto read = batch_file_argument(line, skipped, Lang::Fr);
      if (!read || !*read || **read != name) std::abort();
    }
  }
  if (!name.empty() && name.find('"') == std::string::npos) {
    auto read = batch_file_argument("save  \"" + name + "\" ", 1, Lang::Fr);
    if (!read || !*read || **read != name) std::abort();
  }
  return 0;
}
