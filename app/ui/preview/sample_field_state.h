#pragma once
// What the Preview's text field keeps from frame to frame: the text it was
// shown for, at which width, its soft breaks and the buffer it edits, with
// the clipboard functions it stands in front of while it is drawn. The
// application state holds it; never saved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillora {

struct SampleFieldState {
  std::string text;
  float width = -1;
  std::vector<std::size_t> soft;
  std::string shown;    // the buffer as it was last made or checked
  std::string buffer;   // the field's own buffer
  bool rewrap = false;  // the width changed during an edit
  bool edited = false;
  // The toolkit's clipboard functions and their data, called through while
  // the field is drawn (a copy is given the text without its soft breaks),
  // and the field's toolkit identifier.
  void (*set_clipboard)(void*, const char*) = nullptr;
  const char* (*get_clipboard)(void*) = nullptr;
  void* clipboard_data = nullptr;
  std::uint32_t field_id = 0;
};

}  // namespace quillora
