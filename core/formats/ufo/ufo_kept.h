#pragma once
// What a UFO package or a designspace holds beyond the model's fields, kept
// with the records it belongs to and given back by the UFO writer:
//   master  "ufo.fontinfo"  font-information keys the model has no field for,
//                           and the stated values of those it computes (vertical
//                           metrics, style-map names, weight class …);
//           "ufo.lib"       the lib keys the model does not read;
//           "ufo.layers"    layers other than the master's, its background and
//                           the designspace's intermediate layers, glyph by glyph;
//           "ufo.images"    the images folder;
//           "ufo.data"      the data folder;
//           "ufo.basis"     the model's values when those were read;
//           "ufo.groups"    the master's own kerning groups, where they differ;
//           "ufo.source"    the package's family and style names, the designspace
//                           source's file name and names;
//           "ufo.order"     the package's own glyph order, where it differs;
//   layer   "ufo.glif"      the glyph file's lib keys, height, image, the full
//                           guidelines and the background glyph beyond its contours,
//                           quadratic contours as read, the component info as read,
//                           the note where it differs from the glyph's,
//                           code points and a mark colour differing from the glyph's;
//   font    "designspace"   the document's lib and rules processing;
//   instance "designspace"  the instance's attributes and lib.
// A kept value derived from model fields (the style-map names from the family
// and style names, the hhea ascender from the ascender …) is written only while
// those fields still hold the values they had when it was read: once the
// designer changes them in the program, the program's own computation wins.
#include <optional>
#include <set>
#include <string>

#include "core/model/font.h"
#include "core/model/kept.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

namespace quillora {

KeptValue kept_from_plist(const ufo::PlistValue& value, std::string key = {});
ufo::PlistValue plist_from_kept(const KeptValue& value);

// ---- reading ----

// The master's sections from its package; `used_layers` are the layers read
// into the model (the default one, the background, intermediate layers).
// With `package_files` false, for a reading that is never saved back, the
// images, the data files and the glyphs of the layers left to the master are
// not kept (the layers' names, colours and libs are).
void keep_ufo_master(Master& master, const ufo::UfoFont& ufo, const std::set<std::string, std::less<>>& used_layers,
                     bool package_files = true);
// Records the model's values the kept font information was read against, for
// every master that keeps some: called once a reading has settled the masters.
void settle_ufo_basis(Font& font);
// The layer's section from its glyph file (and its background glyph, if any);
// `glyph` is the glyph it belongs to, whose code points it may differ from.
void keep_ufo_glif(Layer& layer, const ufo::Glif& glif, const ufo::Glif* background, const Glyph& glyph);
// The names the master's package and its designspace source gave it: the
// package's family and style names, the source's file name and its name,
// family and style attributes (`source` null for a package read alone). They
// are written back while the family and master names are those read.
void keep_ufo_source(Master& master, const ufo::UfoFont& ufo, const ufo::DsSource* source, std::string_view family);
std::optional<std::string> kept_source_file(const Font& font, const Master& master);
// Leaves out the model's font-information keys the package did not state,
// while their values are those the reading gave in their place (sources, not builds).
void leave_out_absent_fontinfo(ufo::FontInfo& info, const Master& master);
void apply_kept_source(ufo::DsSource& source, const Font& font, const Master& master);
// A master's own kerning groups where they differ from the font's (those of
// the first master), and those groups while the font's are still the ones read.
void keep_ufo_master_groups(Master& master, const ufo::UfoGroups& own, const Font& font);
std::optional<OrderedMap<std::vector<std::string>>> kept_master_groups(const Font& font, const Master& master);
// A master's own glyph order (its package's `public.glyphOrder`) where it is
// not the one the writer makes of the font's, with the font's order as its
// basis: called once a designspace's masters are read and filled. It is
// written back while the font's glyphs stand in that order.
void keep_ufo_glyph_order(Master& master, const ufo::UfoFont& ufo, const Font& font);
std::optional<ufo::PlistValue> kept_glyph_order(const Font& font, const Master& master);
// The glyph order a build of a Glyphs source is given: its glyphOrder
// parameter, the glyphs it leaves out coming after them by name, as the
// Glyphs tools' builds order them (the model keeps the file's order for
// editing and saving); none for other sources.
std::optional<ufo::PlistValue> build_glyph_order(const Font& font);
// Marks the layers whose mark colour differs from their glyph's label (taken
// from the first master that gives one), so each keeps its own: called once a
// reading of several masters has read them all, before missing layers are made.
void settle_ufo_layers(Font& font);
// The glyph's colour label from the package's mark colour.
std::optional<std::uint8_t> mark_from_ufo_color(std::string_view color);
// The note a master's layer holds of its own beside its glyph's (read from
// a designspace whose masters give a glyph different notes), while the
// glyph's note is the one read beside it: a text, or none for a master whose
// glyph file had no note.
std::optional<std::optional<std::string>> layer_own_note(const Glyph& glyph, const Layer& layer);
// A Glyphs file has no place for some of what a UFO source states: a
// layer's own note (the format has notes of glyphs only), the component info
// of its glyph file as read, a master's own glyph order and its package's
// file and names, the designspace's file name and its axes' label names. The Glyphs writer puts them into the userData of the
// file's layer or master, under this program's keys, while they still hold;
// the Glyphs reader takes them back from there with `take_carried_*`.
inline constexpr std::string_view kCarriedKeyPrefix = "com.brambleway.quillora.";
inline constexpr std::string_view kLayerNoteKey = "com.brambleway.quillora.note";
// The userData entries (each under its key) of the layer, of the master and
// of the font (the designspace's file name and its axes' label names).
KeptValue carried_layer_values(const Glyph& glyph, const Layer& layer);
KeptValue carried_master_values(const Font& font, const Master& master);
KeptValue carried_font_values(const Font& font);
// Takes this program's keys out of the userData the Glyphs reading kept with
// the layer or master, and gives their values back to it.
void take_carried_layer_values(Layer& layer, const Glyph& glyph);
void take_carried_master_values(Master& master);
void take_carried_font_values(Font& font);
// Re-bases each layer's kept component info on its components once the
// reading has settled their alignment (keep_settled_alignments), so that a
// component left where the file put it does not count as an edit.
void settle_ufo_components(Font& font);
// `stem` is the designspace's file name without its extension.
void keep_designspace(Font& font, const ufo::Designspace& doc, std::string_view stem);
// That name while the font's family is the one read beside it.
std::optional<std::string> kept_designspace_stem(const Font& font);
// The entry of the lib of the designspace the font was read from, if any.
const KeptValue* kept_designspace_lib_entry(const Font& font, std::string_view key);
// The folder, relative to the designspace's, of the package whose feature code
// the font holds, when it is not the designspace's own.
std::optional<std::string> designspace_features_folder(const Font& font);
void keep_designspace_instance(Instance& instance, const ufo::DsInstance& source, std::string_view family);
// The family an instance is built under: the one an instance of a Glyphs source
// names for itself (its familyName parameter or family-name property, "Sans
// Negative" beside "Sans"), else the font's.
std::string instance_family_name(const Font& font, const Instance& instance);

// Drops the instances' kept attributes that the writer would write anyway.
void drop_computed_instance_values(Font& font);

// ---- writing ----

// The master's kept font-information values that still hold: those whose
// model values have not changed since the reading (guidelines left out).
std::vector<const KeptValue*> holding_fontinfo(const Font& font, const Master& master);

// Kept keys over the computed font information, where they still hold.
void apply_kept_fontinfo(ufo::FontInfo& info, const Font& font, const Master& master);
// For a build of a master read from a source (a UFO package, a Glyphs file):
// the USE_TYPO_METRICS bit unless the source states the selection bits, and
// the typographic, hhea and Windows metrics when the source states none of
// them and the model holds no line gap of the designer's, are left for the
// compiler to work out as ufo2ft does (the typographic line gap filling 120 %
// of the em, hhea and Windows from it).
void leave_unstated_vertical_metrics(ufo::FontInfo& info, const Font& font, const Master& master);
// Kept lib keys of the master into its package, and for sources that are not
// a build's its other layers and images too (inked as ufo_glyph inks them,
// with their fallbacks added to `ink_fallbacks`).
void apply_kept_package(ufo::UfoFont& ufo, const Font& font, const Master& master, bool for_build,
                        std::vector<std::string>& ink_fallbacks);
// For a layer read from another format (a Glyphs file's quadratic paths):
// its contours (or its background's) as a glyph file draws them, kept and
// written back as the UFO reading keeps them, where some are quadratic and
// they give the layer's contours as they stand.
void keep_quadratic_outline(Layer& layer, const std::vector<ufo::GlifContour>& contours, bool background);
// The layer's quadratic contours as its glyph file drew them, while the
// layer's contours are still the ones read from them; none otherwise.
std::optional<std::vector<ufo::GlifContour>> kept_quadratic_outline(const Layer& layer);
// Kept glyph-file values into the written glyph (and its background glyph).
void apply_kept_glif(ufo::Glif& glif, const Glyph& glyph, const Layer& layer);
ufo::Glif kept_background_glif(const Layer& layer, ufo::Glif contours_only);
// What a layer of a Glyphs source gives its glyph file as glyphsLib writes
// it: the glyph's and the layer's own metric keys under their keys, and the
// hints.
void apply_glyphs_glif(ufo::Glif& glif, const Glyph& glyph, const Layer& layer);
void apply_kept_designspace(ufo::Designspace& doc, const Font& font);

// What a UFO source states, for the writers of other formats: the lib keys
// of the master's package and of the layer's glyph file beyond the model's,
// the designspace's lib, and the layer's contours (or its background's) as
// its glyph file gives them, quadratic curves and all, while the model's
// contours are still the ones they gave. None where the source is no UFO.
const KeptValue* kept_ufo_lib(const Master& master);
const KeptValue* kept_glif_lib(const Layer& layer);
const KeptValue* kept_designspace_lib(const Font& font);
std::optional<std::vector<ufo::GlifContour>> kept_glif_contours(const Layer& layer, bool background);

// Model guides ↔ UFO guidelines.
std::vector<Guide> guides_from_ufo(const std::vector<ufo::GlifGuideline>& guidelines);
std::vector<ufo::GlifGuideline> ufo_guidelines(const std::vector<Guide>& guides);

}  // namespace quillora
