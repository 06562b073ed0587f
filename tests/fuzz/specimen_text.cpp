// Any bytes as the transcription of a scanned specimen and as the meta.json
// of a card: the text is counted and named against a fixed row of marks
// (both namings), every named group points at signs that exist and every sign
// gets one box; the meta reader answers texts or nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/specimen/card_batch.h"
#include "app/specimen/specimen_state.h"
#include "app/specimen/specimen_view.h"

using namespace quillora;

namespace {

// Two lines of box marks: eight then five.
SpecimenState fixed_specimen() {
  SpecimenState s;
  std::vector<InkMark> marks;
  for (std::uint32_t line = 0; line < 2; ++line)
    for (std::uint32_t i = 0; i < (line == 0 ? 8u : 5u); ++i) {
      InkMark m;
      m.x0 = 10 + 30 * i;
      m.x1 = m.x0 + 18 + (i % 3) * 3;
      m.y0 = 10 + 60 * line;
      m.y1 = m.y0 + 40 - (i % 2) * 12;
      m.mask.assign(std::size_t(m.x1 - m.x0) * (m.y1 - m.y0), 1);
      m.area = std::uint32_t(m.mask.size());
      marks.push_back(std::move(m));
    }
  store_marks(s, 128, std::move(marks));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CardMeta meta = read_card_meta(text);
  if (meta.family && meta.family->size() > size) std::abort();
  if (meta.designer && meta.designer->size() > size) std::abort();

  static SpecimenState s = fixed_specimen();
  s.text.assign(text);
  (void)transcription_char_count(s.text);
  const Naming naming = current_naming(s);
  if (const auto* a = std::get_if<TranscriptionAlignment>(naming.get()))
    for (const NamedMarks& n : a->names)
      for (std::uint32_t k : n.marks)
        if (k >= s.signs.size()) std::abort();
  if (named_count(*naming) > s.signs.size() * 4) std::abort();
  const SignBoxes boxes = sign_boxes(s.signs, *naming, current_judgement(s));
  if (boxes.boxes.size() != s.signs.size()) std::abort();
  const SpecimenReading lines = naming_lines(s.signs, *naming);
  for (const SpecimenLine& line : lines.lines)
    for (const SpecimenSign& sign : line.signs)
      for (std::uint64_t k : sign.marks)
        if (k >= lines.marks.size()) std::abort();
  return 0;
}
