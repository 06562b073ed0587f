#pragma once
// The check the project targets share: an opened font saves to a text that
// opens again and, unless realigning components may still move them, saves to
// the same bytes.
#include "core/model/align.h"
#include "core/project/project_file.h"

namespace quillora::fuzz {

inline bool saves_and_reopens(const Font& font) {
  auto saved = project_to_json(font);
  if (!saved) return false;
  auto again = parse_project(*saved, Lang::Fr);
  if (!again) return false;
  auto resaved = project_to_json(*again);
  return resaved && (has_aligned_components(font) || *resaved == *saved);
}

}  // namespace quillora::fuzz
