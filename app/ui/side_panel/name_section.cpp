// The name section of the Glyph tab: the card (preview and status), the name
// field with its completions and the rename, the Unicode field, the proposals,
// the kerning-group fields, and the export and label row.
#include <algorithm>
#include <cfloat>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/fontview/edits.h"
#include "app/fontview/visible.h"
#include "app/services/ghost_cache.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"
#include "core/common/text.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/outline/metric_keys.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// Bytes of a multi-byte UTF-8 character are all 0x80 or above, so a token is never split inside a
// character. Comma and semicolon always separate, which means those two characters have to be
// entered by code, as "2C" and "3B".
bool is_token_separator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == ',' || c == ';';
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string trimmed_name(std::string_view s) { return std::string(trim_white_space(s)); }

// Decides where a glyph name ends when feature code is searched. The dot counts as part of a name,
// so "A" is not found inside "A.sc". Bytes from 0x80 up count too, so an accented letter next to a
// name never passes for a boundary.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '\\' || uint8_t(c) >= 0x80;
}

// The key's reference renamed: "=H+10" becomes "=Hbar+10".
std::optional<std::string> renamed_key(const std::optional<std::string>& text, std::string_view from,
                                       std::string_view to) {
  // An empty result means there is nothing to rename: no key, an automatic key, a key that does
  // not parse, or one that refers to another glyph. Callers then leave the stored key as it is.
  if (!text) return std::nullopt;
  const auto key = parse_metric_key(*text);
  if (!key || key->is_auto || key->reference != from) return std::nullopt;
  size_t i = text->find('=');
  if (i == std::string::npos) return std::nullopt;
  ++i;
  while (i < text->size() && ((*text)[i] == ' ' || (*text)[i] == '|')) ++i;
  // The parsed reference has already matched, but the replacement works on the raw text. The name
  // must therefore stand literally at this position, or the key is left alone. Everything before
  // and after the name, spaces and "|" included, is carried over unchanged.
  if (text->compare(i, from.size(), from) != 0) return std::nullopt;
  return text->substr(0, i) + std::string(to) + text->substr(i + from.size());
}

// Metric keys and rule substitutions that name the glyph, which the model's
// rename leaves as they are.
void rename_keys_and_rules(Font& font, std::string_view from, std::string_view to) {
  // Two passes per glyph: the first only reads, and edit() is called just for glyphs with at least
  // one key that names `from`. Calling it in the first loop would open every glyph of the font for
  // editing on each rename.
  for (GlyphHandle& handle : font.glyphs) {
    bool refers = false;
    for (const auto& [key, layer] : handle->layers)
      refers = refers || renamed_key(layer.lsb_key, from, to) || renamed_key(layer.rsb_key, from, to) ||
               renamed_key(layer.width_key, from, to);
    if (!refers) continue;
    for (auto& [key, layer] : handle.edit().layers)
      for (StatedKey* k : {&layer.lsb_key, &layer.rsb_key, &layer.width_key})
        if (auto renamed = renamed_key(*k, from, to)) *k = std::move(renamed);
  }
  for (Rule& rule : font.rules)
    for (auto& sub : rule.subs) {
      // Both sides are tested separately, because the renamed glyph may be the one replaced, the
      // replacement, or both. Only whole names match.
      if (sub.first == from) sub.first = std::string(to);
      if (sub.second == from) sub.second = std::string(to);
    }
}

// Four digits is a minimum, not a fixed width: 0x41 gives "0041" and 0x1F600 gives "1F600".
std::string hex4(uint32_t cp) { return fmt::format("{:04X}", cp); }

}  // namespace

// Reads one token as a code point, either in hexadecimal, with or without a "U+", "u+" or "uni"
// prefix, or as a single literal character. "U+0041", "uni0041", "41" and "A" all give 0x41.
// Nothing is returned for a token that fits neither form.
std::optional<uint32_t> next_code_point(std::string_view t) {
  std::string_view rest = t;
  if (t.size() >= 2 && (t.substr(0, 2) == "U+" || t.substr(0, 2) == "u+")) rest = t.substr(2);
  else if (t.substr(0, 3) == "uni") rest = t.substr(3);
  // At least two digits are required so that a lone "A" or "5" is taken as the character itself,
  // U+0041 or U+0035. From two digits on hexadecimal wins: "AB" is U+00AB.
  if (rest.size() >= 2 && std::all_of(rest.begin(), rest.end(), is_hex_digit)) {
    uint64_t v = 0;
    for (char c : rest) {
      v = v * 16 + uint64_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      // Checked after every digit, so the 64-bit value cannot overflow however long the token is,
      // and the narrowing to 32 bits below loses nothing.
      if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    // A well-formed number that is no scalar value, such as the surrogate D800 or 110000, ends
    // here and is not tried again as literal text.
    if (!is_scalar_value(uint32_t(v))) return std::nullopt;
    return uint32_t(v);
  }
  if (!t.empty() && unicode::is_valid_utf8(t)) {
    size_t i = 0;
    const char32_t c = unicode::next_utf8_char(t, i);
    // The decoder must have consumed the whole token, so "é" (two bytes) gives U+00E9 while a word
    // such as "xyz" is refused.
    if (i == t.size()) return uint32_t(c);
  }
  return std::nullopt;
}

// Keeps the order of the text and any duplicates, and drops unreadable tokens silently: "41, xyz;
// U+62" gives 0x41 and 0x62. Empty text, or text with no readable token, gives an empty list.
std::vector<uint32_t> parse_code_points(std::string_view text) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_token_separator(text[i])) ++i;
    size_t j = i;
    while (j < text.size() && !is_token_separator(text[j])) ++j;
    // j equals i only when separators ran to the end of the text. Otherwise j lies past the token,
    // so each round of the outer loop advances and the loop ends.
    if (j > i)
      if (auto cp = next_code_point(text.substr(i, j - i))) out.push_back(*cp);
    i = j;
  }
  return out;
}

std::vector<std::string> code_point_hex_texts(const std::vector<uint32_t>& cps) {
  std::vector<std::string> out;
  for (uint32_t cp : cps) out.push_back(hex4(cp));
  return out;
}

std::vector<std::string> code_point_labels(const std::vector<uint32_t>& cps) {
  std::vector<std::string> out;
  for (uint32_t cp : cps) out.push_back("U+" + hex4(cp));
  return out;
}

// Tells whether a character is worth drawing next to its code or in the preview. Surrogates,
// out-of-range values, control characters (0 to 1F, 7F to 9F) and white space are refused; the
// last two would leave a blank.
bool is_visible_char(uint32_t cp) {
  if (!is_scalar_value(cp)) return false;
  if (cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) return false;
  return !unicode::is_white_space(char32_t(cp));
}

// Only the first code point counts. No proposal is made when the standard name is already the
// glyph's own, when it is merely a "uni…" name, or when a glyph of the font already bears it,
// since the rename would then be refused.
std::optional<std::string> glyph_name_proposal(const AppState& s, std::size_t g) {
  const Glyph& glyph = *doc(s).font->glyphs[g];
  if (glyph.unicodes.empty()) return std::nullopt;
  std::string p = glyph_name_for_char(glyph.unicodes.front());
  if (p == glyph.name || (p.size() > 2 && p.starts_with("uni")) || glyph_index(*doc(s).font, p)) return std::nullopt;
  return p;
}

// The reverse proposal, for a glyph without any code point. A name with a dot, such as "a.sc", is
// excluded because it denotes a variant that should not claim the character of its base. A code
// point held by another glyph is not offered either, so no duplicate encoding arises.
std::optional<uint32_t> code_point_proposal(const AppState& s, std::size_t g) {
  const Glyph& glyph = *doc(s).font->glyphs[g];
  if (!glyph.unicodes.empty() || glyph.name.find('.') != std::string::npos) return std::nullopt;
  const auto c = char_of_glyph_name(glyph.name);
  if (!c || glyph_index_by_unicode(*doc(s).font, *c)) return std::nullopt;
  return c;
}

// Plain text search with a boundary check on both sides, so a name inside a comment counts as
// well. In "sub A.sc by A;" the search for "A" first hits position 4, rejected because a dot
// follows, then position 12, accepted between a space and a semicolon. An empty name is refused
// first, as find would match it anywhere.
bool feature_code_names(std::string_view code, std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = code.find(name); i != std::string_view::npos; i = code.find(name, i + 1)) {
    const bool starts = i == 0 || !is_name_char(code[i - 1]);
    const size_t end = i + name.size();
    if (starts && (end == code.size() || !is_name_char(code[end]))) return true;
  }
  return false;
}

namespace {

// The rename itself; `warning` receives the note about feature code that
// still names the old glyph.
bool rename_glyph(AppState& s, std::size_t g, std::string_view text, std::string& warning) {
  // Copied, not referenced: the glyph's name changes below, while the old one is still needed for
  // the keys, the tabs and the warning.
  const std::string old = doc(s).font->glyphs[g]->name;
  const std::string name = trimmed_name(text);
  // Must come before the duplicate test, which would find the glyph itself and report its own name
  // as already used.
  if (name == old) return false;
  if (name.empty() || glyph_index(*doc(s).font, name)) {
    // A refused name puts the current one back into the field. The font is untouched and no undo
    // step has been recorded at this point.
    s.side_panel.name_text = old;
    s.status_text = tr(s.lang, "Nom vide ou déjà utilisé.", "Empty or already used name.");
    return false;
  }
  // The undo step is recorded before the first change, so it covers the name, the references, the
  // metric keys and the rules together. A caller that adds a code point after a successful rename
  // records no step of its own and so stays within this one.
  record_font_undo_labelled(s, tr(s.lang, "Renommer le glyphe", "Rename glyph"));
  rename_glyph_and_refs(*doc(s).font, old, name);
  rename_keys_and_rules(*doc(s).font, old, name);
  for (std::string& tab : doc(s).editor.tabs)
    if (tab == old) tab = name;
  s.side_panel.synced_glyph.reset();
  mark_font_edited(s);
  touch(s);
  warning.clear();
  // Feature code is searched but not rewritten. The old name found there only yields the warning,
  // which the caller appends to its status message.
  if (feature_code_names(doc(s).font->features, old))
    warning = tr(s.lang, " \xC2\xB7 le code des features nomme encore " + old,
                 " \xC2\xB7 the feature code still names " + old);
  return true;
}

void set_status_after_rename(AppState& s, std::string_view name, std::string_view old, const std::string& warning) {
  // A rename without a warning leaves the status line as it was.
  if (warning.empty()) return;
  s.status_text = fmt::format("{} \xE2\x86\x92 {}{}", old, name, warning);
}

// Gives the renamed glyph the code point its new name stands for, inside the
// rename's undo step; the status says so.
void deduce_code_point(AppState& s, std::size_t g, std::string_view name, const std::string& warning) {
  Glyph& glyph = edit_glyph(*doc(s).font, g);
  // An existing code point is never replaced, and dotted names are skipped. These are the same
  // conditions as in code_point_proposal, applied to the new name.
  if (!glyph.unicodes.empty() || name.find('.') != std::string_view::npos) return;
  const auto c = char_of_glyph_name(name);
  if (!c || glyph_index_by_unicode(*doc(s).font, *c)) return;
  glyph.unicodes = {*c};
  s.side_panel.synced_glyph.reset();
  // Replaces the message set by set_status_after_rename, so the warning is appended again here;
  // otherwise it would be lost whenever a code point is deduced.
  s.status_text =
      fmt::format("Unicode U+{} {}{}", hex4(*c), tr(s.lang, "déduit du nom", "deduced from the name"), warning);
}

}  // namespace

// The rename without any deduction of a code point. The status takes the new name from the font,
// not from `text`, which may still have white space around it.
bool commit_glyph_rename(AppState& s, std::size_t g, std::string_view text) {
  const std::string old = doc(s).font->glyphs[g]->name;
  std::string warning;
  if (!rename_glyph(s, g, text, warning)) return false;
  set_status_after_rename(s, doc(s).font->glyphs[g]->name, old, warning);
  return true;
}

void commit_group_field(AppState& s, std::size_t g, std::string_view prefix, std::string_view text) {
  const std::string name = trimmed_name(text);
  const std::string glyph = doc(s).font->glyphs[g]->name;
  const auto current = kerning_group_of(*doc(s).font, glyph, prefix);
  // The stored group name includes the prefix while the field shows it without, so the prefix is
  // cut before comparing. No group counts as an empty name: leaving an empty field on an ungrouped
  // glyph records no undo step.
  const std::string current_name = current ? current->substr(prefix.size()) : std::string();
  if (name == current_name) return;
  record_font_undo_labelled(s, tr(s.lang, "Groupe de crénage", "Kerning group"));
  set_kern_group(*doc(s).font, glyph, prefix, name);
  mark_font_edited(s);
  touch(s);
}

namespace ui {
namespace {

// Paints a fill so that its advance is centred in the box and the
// baseline sits where the box's vertical extent puts it.
void paint_centred(CanvasPainter& painter, const Tessellation& t, Rect box, double advance, double ascender,
                   float scale, Rgba colour) {
  // The advance is centred, not the ink, so side bearings stay visible. In a box 56 wide, an
  // advance of 600 at scale 0.046 takes 27.6 and starts 14.2 from the left edge.
  const float ox = box.centre().x - float(advance) * scale / 2;
  const float oy = box.min.y + 5 + float(ascender) * scale;
  painter.mesh(t, ox, oy, scale, colour);
}

void preview_box(AppState& s, std::size_t g, bool empty, const Ghost* ghost) {
  const Palette& p = s.palette;
  auto [response, box_painter] = framed_box(p, 56, 56);
  const Rect box = response.rect;
  const Master* m = master_by_id(*doc(s).font, doc(s).current_master);
  const double asc = m ? m->ascender : 800, desc = m ? m->descender : -200;
  // Fits ascender to descender between margins of 5 at top and bottom. With 800 and -200 in a box
  // 56 high the scale is 46 / 1000 = 0.046, and the baseline falls 5 + 36.8 = 41.8 below the top.
  // The lower bound of 1 prevents a division by zero when both metrics are equal.
  const float scale = float((box.height() - 10) / std::max(asc - desc, 1.0));
  CanvasPainter painter(box_painter.list, box_painter.clip);
  const Glyph& glyph = *doc(s).font->glyphs[g];
  if (!empty) {
    // A glyph passed as not empty must have a layer for the current master.
    const double w = glyph.layers.at(doc(s).current_master).width;
    // Colour pieces take precedence over the plain fill. A piece without a colour of its own is
    // painted in the text colour, like an ordinary glyph.
    if (auto colour = cached_colour_glyph_fill(s.glyph_meshes, *doc(s).font, s.edit_generation, g, doc(s).current_master)) {
      for (const ColourPiece& piece : *colour)
        if (piece.fill && !piece.fill->indices.empty())
          paint_centred(painter, *piece.fill, box, w, asc, scale,
                        piece.colour ? Rgba{piece.colour->r, piece.colour->g, piece.colour->b, piece.colour->a}
                                     : p.text_strong);
    } else if (auto fill = cached_glyph_fill(s.glyph_meshes, *doc(s).font, s.edit_generation, g, doc(s).current_master)) {
      paint_centred(painter, *fill, box, w, asc, scale, p.text_strong);
    }
    return;
  }
  if (ghost) {
    paint_centred(painter, ghost->fill, box, ghost->proposal.layer.width, asc, scale, p.text_faint);
    return;
  }
  if (!glyph.unicodes.empty() && is_visible_char(glyph.unicodes.front())) {
    std::string ch;
    unicode::append_utf8(ch, char32_t(glyph.unicodes.front()));
    painter.text(box.centre(), TextAnchor::CentreCentre, proportional(30), p.text_faint, ch);
  }
}

void status_column(AppState& s, std::size_t g, bool empty, const Ghost* ghost,
                   const std::optional<std::string>& incompatibility) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  const Glyph& glyph = *doc(s).font->glyphs[g];
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2));
  strong_label(p, glyph.name);
  std::string cps;
  for (const std::string& label : code_point_labels(glyph.unicodes)) cps += (cps.empty() ? "" : " ") + label;
  caption_label(p, cps.empty() ? tr(l, "sans Unicode", "no Unicode") : cps);
  // The first matching case wins. An incompatibility is reported only for a drawn glyph, and
  // "compatible" appears only with two masters or more, since a single master has nothing to be
  // compared with.
  if (empty && ghost)
    tinted_label_info(p.text,
                      std::string(tr(l, "vide", "empty")) + kDot + describe_ghost_source(l, ghost->proposal.source));
  else if (empty) tinted_label_info(p.text_muted, tr(l, "vide", "empty"));
  else if (incompatibility) tinted_label_info(p.warning, *incompatibility);
  else if (doc(s).font->masters.size() < 2) tinted_label_info(p.text_muted, tr(l, "dessiné", "drawn"));
  else tinted_label_info(p.text_muted, tr(l, "dessiné · compatible", "drawn · compatible"));
  ImGui::PopStyleVar();
}

void card_header(AppState& s, std::size_t g, bool empty, const Ghost* ghost,
                 const std::optional<std::string>& incompatibility) {
  preview_box(s, g, empty, ghost);
  ImGui::SameLine(0, 4);
  ImGui::BeginGroup();
  status_column(s, g, empty, ghost, incompatibility);
  ImGui::EndGroup();
}

// A middle cut to at most n characters: "public…round".
std::string shorten_middle(std::string_view text, size_t n) {
  // Counts code points, not bytes, so no UTF-8 sequence is cut in two. The ellipsis takes one of
  // the n places: n = 12 keeps 6 at the head and 5 at the tail, n = 11 keeps 5 and 5. Below 2 the
  // text comes back whole.
  const std::u32string chars = unicode::utf8_to_utf32(text);
  if (chars.size() <= n || n < 2) return std::string(text);
  const size_t head = n / 2, tail = n - 1 - head;
  return unicode::utf32_to_utf8(chars.substr(0, head)) + "\xE2\x80\xA6" +
         unicode::utf32_to_utf8(chars.substr(chars.size() - tail));
}

}  // namespace

// A group text field: its whole text while it is being typed into, else the
// text cut to fit (`shortened`) painted over the field, with the whole text as
// tooltip. Commits on the loss of focus.
void group_field(AppState& s, std::size_t g, std::string_view prefix, std::string& text, std::string_view label,
                 std::string_view hint, float width, bool middle_cut) {
  const Palette& p = s.palette;
  const std::string id = prefix == kKern1Prefix ? "group1" : "group2";
  const FontId font = middle_cut ? monospace(11) : proportional(kBodyTextSize);
  // The state is needed before the field is drawn, because it decides the text colour. The string
  // hashed here must stay the same as the identifier text_field gives its input, or the field
  // would never be seen as active and its text would stay hidden during typing.
  const bool typing = ImGui::GetActiveID() == ImGui::GetID(("##" + id).c_str());
  const Rgba hidden{0, 0, 0, 0};
  Response r = text_field(p, id, label, text, hint, font, width, typing || text.empty() ? std::nullopt : std::optional(hidden));
  // The field has just drawn its text fully transparent, so the shortened form is painted in its
  // place. `text` itself is never shortened, which is why the commit below can use it directly.
  if (!typing && !text.empty()) {
    const float inner = r.rect.width() - 2 * ImGui::GetStyle().FramePadding.x;
    std::string shown;
    if (middle_cut) {
      const float h = std::max(text_size(font, "M").y, 1.0f);
      shown = shorten_middle(text, std::max<size_t>(5, size_t(std::max(0.0f, (inner - 2) / h))));
    } else {
      shown = elide_to_width(font, text, inner - 2).text;
    }
    const float y = r.rect.centre().y - text_size(font, shown).y / 2;
    ImGui::GetWindowDrawList()->AddText(interface_font(font), font.size,
                                        ImVec2(r.rect.min.x + ImGui::GetStyle().FramePadding.x, y),
                                        packed(p.text_strong), shown.data(), shown.data() + shown.size());
    if (r.hovered) ImGui::SetTooltip("%s", text.c_str());
  }
  // Runs on any loss of focus; commit_group_field does nothing if the name has not changed.
  if (r.lost_focus) commit_group_field(s, g, prefix, text);
}

namespace {

void name_row(AppState& s, std::size_t g) {
  SidePanelState& sp = s.side_panel;
  const Palette& p = s.palette;
  const Lang l = s.lang;
  const std::string label = tr(l, "Nom", "Name");
  const int label_index = form_row(p, label, kLabelColumn);
  Response r = text_field(p, "glyph-name", label, sp.name_text, "", proportional(kBodyTextSize), -1);
  if (RecordedWidget* w = recorded_widget(r.record)) w->labelled_by = label_index;
  const std::string old = doc(s).font->glyphs[g]->name;
  const std::string typed = trimmed_name(sp.name_text);
  // Opens the completions only while the field has focus and its text differs from the current
  // name, so merely clicking into the field does not show them.
  if (!typed.empty() && r.focused && typed != old) sp.name_completions_open = true;
  bool pressed = false;
  std::optional<NameSuggestion> picked;
  if (sp.name_completions_open) {
    const auto completions = suggest_glyph_names(typed, 6);
    if (completions.empty()) sp.name_completions_open = false;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    float x = 0;
    const float avail = ImGui::GetContentRegionAvail().x;
    for (size_t i = 0; i < completions.size(); ++i) {
      const NameSuggestion& c = completions[i];
      const auto other = glyph_index(*doc(s).font, c.name);
      const bool taken = other && *other != g;
      std::string text = c.name;
      if (is_visible_char(c.code_point)) unicode::append_utf8(text += "  ", char32_t(c.code_point));
      const float w = text_size(proportional(11.5f), text).x + 2 * ImGui::GetStyle().FramePadding.x;
      // Wraps the buttons by hand. With 200 available and widths of 90, 80 and 60, the second ends
      // at 90 + 4 + 80 = 174 and stays on the line; the third would reach 238, so it starts a new
      // line and x becomes 60.
      if (i > 0 && x + 4 + w <= avail) ImGui::SameLine();
      else x = 0;
      x += (x > 0 ? 4 : 0) + w;
      ImGui::PushID(int(i));
      // A name borne by another glyph is shown but cannot be chosen. The glyph's own name stays
      // enabled, and picking it ends in rename_glyph without a change.
      ImGui::BeginDisabled(taken);
      Response b = styled_button({text, taken ? p.text_faint : p.text}, Rgba{0, 0, 0, 0}, p.border, p.hover);
      ImGui::EndDisabled();
      ImGui::PopID();
      describe_response(b, std::nullopt, "U+" + hex4(c.code_point));
      // Pressing a button takes the focus from the field at once, while the click is only reported
      // on release. `pressed` keeps the loss of focus from committing the half-typed name and
      // closing the list before the click arrives.
      if (ImGui::IsItemActive()) pressed = true;
      if (b.clicked && !taken) picked = c;
    }
    ImGui::PopStyleVar();
  }
  if (picked) {
    sp.name_completions_open = false;
    std::string warning;
    if (rename_glyph(s, g, picked->name, warning)) {
      // The suggestion brings its own code point, so nothing is deduced from the name. It is
      // assigned only if the glyph has none and no other glyph holds it.
      Glyph& glyph = edit_glyph(*doc(s).font, g);
      if (glyph.unicodes.empty() && !glyph_index_by_unicode(*doc(s).font, picked->code_point))
        glyph.unicodes = {picked->code_point};
      set_status_after_rename(s, picked->name, old, warning);
    }
  } else if (r.lost_focus && !pressed) {
    sp.name_completions_open = false;
    std::string warning;
    if (typed != old && rename_glyph(s, g, typed, warning)) {
      set_status_after_rename(s, typed, old, warning);
      // Has to follow set_status_after_rename, because its message, when there is one, is meant to
      // be the final one.
      deduce_code_point(s, g, typed, warning);
    }
  }
}

void unicode_row(AppState& s, std::size_t g) {
  SidePanelState& sp = s.side_panel;
  const Palette& p = s.palette;
  const int label_index = form_row(p, "Unicode", kLabelColumn);
  Response r = text_field(p, "glyph-unicode", "Unicode", sp.unicode_text, "", monospace(11), -1);
  if (RecordedWidget* w = recorded_widget(r.record)) w->labelled_by = label_index;
  // The text is parsed only when editing ends, so a partly typed code never reaches the font.
  if (!r.lost_focus) return;
  const std::vector<uint32_t> list = parse_code_points(sp.unicode_text);
  // The comparison includes order, which matters because the first code point drives the name
  // proposal and the preview character. Clearing the field removes all code points.
  if (list != doc(s).font->glyphs[g]->unicodes) {
    record_font_undo_labelled(s, "Unicode");
    edit_glyph(*doc(s).font, g).unicodes = list;
    mark_font_edited(s);
    touch(s);
  }
  sp.synced_glyph.reset();
}

void proposals_row(AppState& s, std::size_t g) {
  const auto name = glyph_name_proposal(s, g);
  const auto cp = code_point_proposal(s, g);
  // At most one proposal exists at a time: a name needs a glyph with a code point, a code point
  // needs a glyph without one.
  if (!name && !cp) return;
  const Palette& p = s.palette;
  const Lang l = s.lang;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
  ImGui::AlignTextToFramePadding();
  muted_label(p, tr(l, "Proposer\xC2\xA0:", "Suggest:"));
  if (name) {
    ImGui::SameLine();
    const std::string text = std::string(tr(l, "nommer \xC2\xAB\xC2\xA0", "name it \xE2\x80\x9C")) + *name +
                             tr(l, "\xC2\xA0\xC2\xBB", "\xE2\x80\x9D");
    if (text_button(p, text).clicked) commit_glyph_rename(s, g, *name);
  }
  if (cp) {
    ImGui::SameLine();
    std::string text = "Unicode U+" + hex4(*cp);
    if (is_visible_char(*cp)) unicode::append_utf8(text += ' ', char32_t(*cp));
    if (text_button(p, text).clicked) {
      record_font_undo_labelled(s, "Unicode");
      edit_glyph(*doc(s).font, g).unicodes = {*cp};
      s.side_panel.synced_glyph.reset();
      mark_font_edited(s);
      touch(s);
    }
  }
  ImGui::PopStyleVar();
}

void group_rows(AppState& s, std::size_t g) {
  SidePanelState& sp = s.side_panel;
  const Lang l = s.lang;
  const float margin = ImGui::GetStyle().FramePadding.x;
  for (const bool left : {true, false}) {
    const std::string label = left ? tr(l, "Groupe G", "Left grp") : tr(l, "Groupe D", "Right grp");
    const int label_index = form_row(s.palette, label, kLabelColumn);
    const float width = ImGui::GetContentRegionAvail().x;
    // The left field edits the kern2 group and the right one kern1: in left-to-right text, a
    // glyph's left side meets its neighbour when it is the second of a pair.
    group_field(s, g, left ? kKern2Prefix : kKern1Prefix, left ? sp.left_group_text : sp.right_group_text, label,
                "", width - 2 * margin - 4 > 0 ? width : -1, false);
    // group_field returns no response, so the field is found as the last recorded widget.
    // Recording another widget after the text field in there would attach the label to the wrong
    // one.
    if (RecordedWidget* w = recorded_widget(int(widget_record().size()) - 1)) w->labelled_by = label_index;
  }
}

void export_and_label_row(AppState& s, std::size_t g) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  const Glyph& glyph = *doc(s).font->glyphs[g];
  // The checkbox toggles a copy, so the undo step can be recorded before the glyph itself changes.
  bool exported = glyph.export_;
  if (check_box(p, tr(l, "Exporter", "Export"), exported).changed) {
    record_font_undo_labelled(s, tr(l, "Exporter le glyphe", "Export glyph"));
    edit_glyph(*doc(s).font, g).export_ = exported;
    mark_font_edited(s);
    touch(s);
  }
  ImGui::SameLine(0, 10);
  // Ten points between swatches, less when the panel is too narrow for them.
  const float gap = std::clamp((ImGui::GetContentRegionAvail().x - 8 * 14) / 7, 2.0f, 10.0f);
  // Eight swatches of 14 take 112, and seven gaps share the rest: 160 available gives 48 / 7,
  // about 6.9; 200 is capped at 10 and 120 is raised to 2.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(gap, ImGui::GetStyle().ItemSpacing.y));
  // The outer optional says whether a swatch was clicked, the inner one is the new label, empty to
  // remove it. The change is applied after the loop, so all eight swatches are drawn against the
  // same `mark`.
  std::optional<std::optional<uint8_t>> chosen;
  const std::optional<uint8_t> mark = doc(s).font->glyphs[g]->mark;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The swatches are centred on the checkbox row.
  const float top = ImGui::GetCursorScreenPos().y + (ImGui::GetFrameHeight() - 14) / 2;
  for (uint8_t i = 0; i < 8; ++i) {
    if (i > 0) ImGui::SameLine();
    // All the buttons share the name "label"; the index pushed here gives each its own identifier.
    ImGui::PushID(i);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top));
    const bool clicked = ImGui::InvisibleButton("label", ImVec2(14, 14));
    ImGui::PopID();
    Response r;
    r.id = ImGui::GetItemID();
    r.clicked = clicked;
    r.hovered = ImGui::IsItemHovered();
    r.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
    // An invisible button is not a widget of the panel's own kind, so its response and its record
    // are filled in by hand, from the item queries that still refer to this button.
    RecordedWidget w;
    w.rect = r.rect;
    w.id = r.id;
    w.hovered = r.hovered;
    r.record = record_widget(std::move(w));
    const LabelColour& c = label_colour(i);
    dl->AddRectFilled(ImVec2(r.rect.min.x + 1, r.rect.min.y + 1), ImVec2(r.rect.max.x - 1, r.rect.max.y - 1),
                      packed(rgb_hex(c.rgb)), 2.0f);
    if (mark == i)
      dl->AddRect(ImVec2(r.rect.min.x, r.rect.min.y), ImVec2(r.rect.max.x, r.rect.max.y), packed(p.text_strong), 2.0f, 0,
                  1.5f);
    describe_response(r, mark == i, tr(l, "Étiquette ", "Label ") + std::string(c.name.in(l)));
    // Clicking the current label removes it. The conditional has type std::optional<uint8_t>, so
    // `chosen` then holds an empty inner value; assigning a bare std::nullopt would empty `chosen`
    // itself and the click would have no effect.
    if (clicked) chosen = mark == i ? std::nullopt : std::optional<uint8_t>(i);
  }
  ImGui::PopStyleVar();
  if (chosen) {
    record_font_undo_labelled(s, tr(l, "Étiquette", "Label"));
    edit_glyph(*doc(s).font, g).mark = *chosen;
    mark_font_edited(s);
    touch(s);
  }
}

// The ghost's actions: open the glyph in the Edit view, adopt the ghost.
void ghost_actions_row(AppState& s, std::size_t g, const Ghost* ghost) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  // Tracks whether a button already occupies the row. In the Edit view the first one is absent,
  // and SameLine would then attach the ghost button to whatever was drawn before.
  bool first = true;
  if (doc(s).view != View::Edit) {
    first = false;
    if (text_button(p, tr(l, "Ouvrir en édition", "Open in edit")).clicked) {
      const auto names = glyph_names_at({g}, *doc(s).font);
      if (!names.empty()) {
        open_glyph_tab(doc(s).editor, names);
        doc(s).view = View::Edit;
      }
    }
  }
  if (!ghost) return;
  if (!first) ImGui::SameLine();
  const std::string text = tr(l, "Adopter le fantôme", "Adopt the ghost");
  if (accent_button(p, text).clicked) adopt_ghosts(s);
}

void ghost_line(AppState& s, const Ghost& ghost) {
  const Lang l = s.lang;
  tinted_label_info(s.palette.text_muted,
                    fmt::format("{} {}{}{:.0f} {}", tr(l, "Fantôme\xC2\xA0:", "Ghost:"),
                                describe_ghost_source(l, ghost.proposal.source), kDot, ghost.proposal.layer.width,
                                tr(l, "de chasse. Un point de départ à retravailler.",
                                   "advance width. A starting point to rework.")));
}

}  // namespace

// `g` must be a valid glyph index; no row checks it. Each row reads the font again through it, so
// an edit in one row already shows in the rows below it in the same frame. `empty`, `ghost` and
// `incompatibility` stay as the caller determined them.
void name_section(AppState& s, std::size_t g, bool empty, const std::shared_ptr<const Ghost>& ghost,
                  const std::optional<std::string>& incompatibility) {
  card_header(s, g, empty, ghost.get(), incompatibility);
  vertical_space(6);
  name_row(s, g);
  unicode_row(s, g);
  proposals_row(s, g);
  group_rows(s, g);
  export_and_label_row(s, g);
  vertical_space(4);
  ghost_actions_row(s, g, ghost.get());
  if (ghost) ghost_line(s, *ghost);
}

}  // namespace ui
}  // namespace quillora
