#pragma once
// Kerning group proposal: glyphs of one master whose facing sides have the
// same shape are proposed as members of one kerning group per side, within
// one script and one glyph category. Existing groups stay and can only grow.
// The plan reads the font only; applying it places the glyphs through
// set_kern_group, and refuses a plan made stale by later kerning edits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/common/task_progress.h"
#include "core/glyphdata/categories.h"
#include "core/model/font.h"

namespace quillora {

struct KernGroupProposal {
  std::string name;                           // the full group name
  std::string key_glyph;                      // whose profile stands for the group
  std::vector<std::string> existing_members;  // present in the font, in glyph order
  std::vector<std::string> members;           // newly placed, in placing order
  std::vector<std::string> followers;         // composites placed through their base (also in members)
  bool operator==(const KernGroupProposal&) const = default;
};

struct KernGroupPlan {
  std::string master_id;
  std::uint64_t fingerprint = 0;  // of the groups and the master's kerning read
  bool cancelled = false;         // stopped by the cancel flag: not "nothing to propose"
  // The first-side proposals, then the second-side ones.
  std::vector<KernGroupProposal> proposals;
};

struct KernScriptClass {
  std::string script;  // "latn", "grek", "cyrl", "zyyy", "hebr", "arab" or "b" + hex block
  GlyphCategory category = GlyphCategory::Other;
  bool operator==(const KernScriptClass&) const = default;
};

// The glyph's first code point, else the character of its name, of the name
// before its first ".", then of that before its first "_".
std::optional<std::uint32_t> base_char_of_glyph(const Glyph& glyph);

// The script and category that a glyph may share a group within; none for
// marks, spaces and glyphs without a base character.
std::optional<KernScriptClass> kern_script_class(const Glyph& glyph);

// The proposal for one master. The threshold is a tolerance on profile
// differences in quarter ems, clamped to [0, 1] (not finite: 0.1). Without a
// progress record a private one is used.
KernGroupPlan plan_kern_groups(const Font& font, std::string_view master_id, double threshold,
                               TaskProgress* progress = nullptr);

// Places every proposed member that names a glyph of the font into its group;
// the number placed. A plan whose groups or kerning no longer match the font
// is refused, in `lang`, and nothing changes.
Result<std::size_t> apply_kern_groups(Font& font, const KernGroupPlan& plan, Lang lang);

}  // namespace quillora
