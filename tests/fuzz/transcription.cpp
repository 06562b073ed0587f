// Any text aligned over a fixed set of marks on three lines: every named
// index lies among the marks, and every segment counts the marks of its line.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/scan/transcription.h"

using namespace quillora;

namespace {

std::vector<InkMark> fixed_marks() {
  std::vector<InkMark> marks;
  for (std::uint32_t i = 0; i < 9; ++i) {
    InkMark m;
    m.x0 = 10 * i, m.x1 = 10 * i + 5, m.y1 = 5, m.line = i / 4;  // lines of 4, 4 and 1 marks
    m.mask.assign(25, 1);
    m.area = 25;
    marks.push_back(m);
  }
  return marks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<InkMark> marks = fixed_marks();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TranscriptionAlignment a = align_transcription(text, marks);
  std::vector<int> uses(marks.size(), 0);
  for (const NamedMarks& n : a.names) {
    if (n.marks.empty() || n.name.empty()) std::abort();
    for (std::uint32_t i : n.marks) {
      if (i >= marks.size()) std::abort();
      ++uses[i];
    }
  }
  for (int u : uses)
    if (u > 1) std::abort();
  for (const AlignmentSegment& s : a.segments)
    if (a.by_lines ? s.marks != (s.line < 3 ? (s.line < 2 ? 4u : 1u) : 0u) : s.marks != marks.size()) std::abort();
  for (const TranscriptionToken& t : transcription_tokens(text))
    if (t.marks == 0 || t.text.empty()) std::abort();
  return 0;
}
