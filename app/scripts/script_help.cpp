// The text "API help" puts in the scripts window's editor: a summary of the
// script API as comments, then a short example that counts drawn glyphs.
#include "app/scripts/script_run.h"
#include "app/shell/lang_text.h"

namespace quillora {

// An entry is either one string shared by both languages or, where the words differ, a tr call
// that picks the French or the English one; function names must stay the same in both of its
// arguments. The result is itself a Lua script: the summary lines start with "--", so Lua skips
// them and running the text as it stands runs just the example.
std::string script_api_help(Lang lang) {
  // One entry makes one line of the result. String literals side by side, as in the entry on
  // anchors, join into a single entry, so a comma left out between two entries would run them
  // together, and after a "--" the second would vanish into the comment. A new summary line needs
  // its own "--", or Lua would read it as code.
  const char* lines[] = {
      tr(lang, "-- API Lua de Quillora (le script s'applique d'un bloc, Ctrl+Z l'annule)",
         "-- Quillora Lua API (a script applies as one step, Ctrl+Z undoes it)"),
      tr(lang,
         "-- font.family, font.upm, font.axes[i].tag/min/default/max, font.masters[i].id/name/ascender…, font.glyphs = "
         "noms",
         "-- font.family, font.upm, font.axes[i].tag/min/default/max, font.masters[i].id/name/ascender…, font.glyphs = "
         "names"),
      "-- glyph(name) -> {name, unicode, note, export, mark, layers}",
      "-- layer(name, master) -> {width, contours, empty} ; contour = {closed, nodes = {{x, y, kind, smooth, star}…}}",
      "-- set_width(name, master, w) ; set_contours(name, master, contours)",
      "-- add_glyph(name [, unicode]) ; remove_glyph(name) ; rename_glyph(old, new) ; set_unicode(name, cp|nil)",
      "-- set_note(name, text) ; set_mark(name, 0..7|nil) ; set_export(name, bool)",
      "-- kern(master, left, right, value) ; kerning(master) -> {left = {right = value}}",
      "-- anchors(name, master) -> {top = {x =, y =}} ; set_anchor(name, master, \"top\", x, y) ; components(name, "
      "master)",
      tr(lang,
         "-- guides(name, master) ; set_guides(name, master, {{x=, y=, angle=}…}) ; master_guides(m) ; "
         "set_master_guides(m, liste)",
         "-- guides(name, master) ; set_guides(name, master, {{x=, y=, angle=}…}) ; master_guides(m) ; "
         "set_master_guides(m, list)"),
      "-- notes(name, master) ; set_notes(name, master, {{x=, y=, text=}…})",
      "-- axes() ; add_axis{tag=, name=, min=, default=, max=} ; masters() ; add_master{name=, position={wght=700}}",
      "-- set_master(id, {name=, x_height=, …, position=}) ; instances() ; add_instance{name=, position=} ; "
      "remove_instance(name)",
      tr(lang, "-- features() -> code de l'utilisateur ; set_features(code)",
         "-- features() -> the user's code ; set_features(code)"),
      tr(lang,
         "-- selection() -> noms sélectionnés ; current_master() ; ui.ask(texte, défaut) ; ui.choose(titre, liste) ; "
         "ui.message(texte)",
         "-- selection() -> selected names ; current_master() ; ui.ask(text, default) ; ui.choose(title, list) ; "
         "ui.message(text)"),
      tr(lang, "-- batch(\"select upper\") puis batch(\"round 12\") : toutes les commandes en lot (voir la console)",
         "-- batch(\"select upper\") then batch(\"round 12\"): every batch command (see the console)"),
      tr(lang,
         "-- compile() -> octets du TTF ; export_ttf(path) ; save(path) ; print(...) ; lang = \"fr\" ou \"en\" "
         "(interface)",
         "-- compile() -> TTF bytes ; export_ttf(path) ; save(path) ; print(...) ; lang = \"fr\" or \"en\" "
         "(interface)"),
      // The whole API is described in the program's own documentation.
      tr(lang, "-- Bibliothèque de scripts prêts à l'emploi : docs/lua-api.md",
         "-- Library of ready-made scripts: docs/lua-api.md"),
      "",
      "local m = font.masters[1].id",
      "local n = 0",
      "for _, g in ipairs(font.glyphs) do",
      "  local l = layer(g, m)",
      "  if l and not l.empty then n = n + 1 end",
      "end",
      tr(lang, "print(font.family, n .. \" glyphes dessinés dans \" .. m)",
         "print(font.family, n .. \" glyphs drawn in \" .. m)"),
  };
  std::string out;
  // The line feed follows every entry, the last included, and the entry "" becomes the blank line
  // between summary and example. The inner parentheses append to out and hand it back, so both
  // additions work on the same string: "a" then "" gives "a" and two line feeds.
  for (const char* line : lines) (out += line) += '\n';
  return out;
}

}  // namespace quillora
