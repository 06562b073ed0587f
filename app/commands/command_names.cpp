/*
 * Gives each skeleton preset its French and English menu text, with the editable wording as the
 * fallback after the switch.
 */
#include "app/commands/command_names.h"

namespace quillora::command_names {

TextPair skeleton_entry(SkeletonPreset preset) {
  switch (preset) {
    case SkeletonPreset::Faithful: return {"Fidèle", "Faithful"};
    case SkeletonPreset::Exact: return {"Exact", "Exact"};
    case SkeletonPreset::Editable: break;
  }
  return {"Éditable (nœuds rares)", "Editable (few nodes)"};
}

}  // namespace quillora::command_names
