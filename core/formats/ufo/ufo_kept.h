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
//   layer   "ufo.glif"      the glyph file's lib keys, height, image, the full
//                           guidelines and the background glyph beyond its contours,
//                           quadratic contours as read, the component info as read,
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
void keep_ufo_master(Master& master, const ufo::UfoFont& ufo, const std::set<std::string, std::less<>>& used_layers);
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
// Marks the layers whose mark colour differs from their glyph's label (taken
// from the first master that gives one), so each keeps its own: called once a
// reading of several masters has read them all, before missing layers are made.
void settle_ufo_layers(Font& font);
// The glyph's colour label from the package's mark colour.
std::optional<std::uint8_t> mark_from_ufo_color(std::string_view color);
void keep_designspace(Font& font, const ufo::Designspace& doc);
// The folder, relative to the designspace's, of the package whose feature code
// the font holds, when it is not the designspace's own.
std::optional<std::string> designspace_features_folder(const Font& font);
void keep_designspace_instance(Instance& instance, const ufo::DsInstance& source, std::string_view family);

// Drops the instances' kept attributes that the writer would write anyway.
void drop_computed_instance_values(Font& font);

// ---- writing ----

// The master's kept font-information values that still hold: those whose
// model values have not changed since the reading (guidelines left out).
std::vector<const KeptValue*> holding_fontinfo(const Font& font, const Master& master);

// Kept keys over the computed font information, where they still hold.
void apply_kept_fontinfo(ufo::FontInfo& info, const Font& font, const Master& master);
// Kept lib keys of the master into its package, and for sources that are not
// a build's its other layers and images too (inked as ufo_glyph inks them,
// with their fallbacks added to `ink_fallbacks`).
void apply_kept_package(ufo::UfoFont& ufo, const Font& font, const Master& master, bool for_build,
                        std::vector<std::string>& ink_fallbacks);
// The layer's quadratic contours as its glyph file drew them, while the
// layer's contours are still the ones read from them; none otherwise.
std::optional<std::vector<ufo::GlifContour>> kept_quadratic_outline(const Layer& layer);
// Kept glyph-file values into the written glyph (and its background glyph).
void apply_kept_glif(ufo::Glif& glif, const Glyph& glyph, const Layer& layer);
ufo::Glif kept_background_glif(const Layer& layer, ufo::Glif contours_only);
void apply_kept_designspace(ufo::Designspace& doc, const Font& font);

// Model guides ↔ UFO guidelines.
std::vector<Guide> guides_from_ufo(const std::vector<ufo::GlifGuideline>& guidelines);
std::vector<ufo::GlifGuideline> ufo_guidelines(const std::vector<Guide>& guides);

}  // namespace quillora
