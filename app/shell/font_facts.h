#pragma once
// What the shell reads of and does to the font model, behind small functions
// so that the shell's headers need not include the model's.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/settings.h"

namespace quillora {

struct Font;

// A new font (one default master, no glyphs) named "Sans titre" / "Untitled".
std::shared_ptr<Font> new_untitled_font(Lang lang);

std::string font_family(const Font& font);
size_t master_count(const Font& font);
size_t glyph_count(const Font& font);
unsigned units_per_em(const Font& font);
bool has_cross_sources(const Font& font);
// The name of the only master, empty unless there is exactly one.
std::string only_master_name(const Font& font);
// The instances' names as lists show them: each style name after its
// family where the instances belong to more than one family (a Glyphs
// source's instances naming a family of their own), the style name alone
// otherwise.
std::vector<std::string> instance_shown_names(const Font& font);
// The family of each instance, the font's own where it names none.
std::vector<std::string> instance_families(const Font& font);
// Whether any layer of any glyph holds a contour or a component.
bool has_drawn_glyph(const Font& font);
// "wght 400" for each axis of the font that the master's location gives.
std::vector<std::string> master_location_text(const Font& font, const std::string& master_id);
// The substitution rules' lines of the state report.
std::vector<std::string> rule_report_lines(const Font& font, Lang lang);

}  // namespace quillora
