#pragma once
// UFO 3 packages as plain records: reading a whole package and writing one
// through a temporary sibling that is swapped in at the end.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ufo/fontinfo.h"
#include "ufo/glif.h"
#include "ufo/plist.h"

namespace quillora::ufo {

// The creator this library writes into metainfo.plist; a package that names it
// may be replaced by a later write.
inline constexpr std::string_view kCreator = "com.brambleway.quillora";
inline constexpr std::string_view kDefaultLayerName = "public.default";

struct MetaInfo {
  std::string creator;
  int64_t formatVersion = 3;
  std::optional<int64_t> formatVersionMinor;
};

// A glyph file in a layer's folder that the folder's contents.plist does not
// list (a partial copy, a sync conflict, a hand edit), and what the reader did
// with it. Such a file is read as the glyph its own name attribute names when
// that name is valid and no other glyph of the layer holds it; otherwise it is
// left on the disk, and a later write over the package keeps it.
struct UnlistedGlyphFile {
  enum class Fate { Read, Unreadable, NameTaken, NoName };
  std::string file;   // the file name in the folder
  std::string glyph;  // the name its glif carries (Read, NameTaken)
  Fate fate = Fate::Read;
};

// One glyph set. Glyphs are keyed by glyph name (the key is the name written;
// the reader also fills Glif::name with it).
struct UfoLayer {
  std::string name;
  std::map<std::string, Glif, std::less<>> glyphs;
  std::optional<std::string> color;  // layerinfo.plist
  PlistDict lib;                     // layerinfo.plist
  // As read: the folder's glyph files that contents.plist leaves out, in
  // file-name order (not written).
  std::vector<UnlistedGlyphFile> unlisted;
};

using UfoGroups = std::map<std::string, std::vector<std::string>, std::less<>>;
using UfoKerning = std::map<std::string, std::map<std::string, double, std::less<>>, std::less<>>;

struct UfoFont {
  MetaInfo meta;  // as read; the writer writes its own creator and format 3
  FontInfo info;
  PlistDict lib;
  UfoGroups groups;
  UfoKerning kerning;
  std::optional<std::string> features;  // features.fea
  bool features_latin1 = false;          // features.fea was not UTF-8 and was read as Latin-1
  // layercontents.plist order, except that the default layer (folder "glyphs")
  // always comes first. A font without layers is written with an empty default layer.
  std::vector<UfoLayer> layers;
  std::map<std::string, std::string, std::less<>> images;  // images/ file name -> PNG bytes
  // The data folder's files by their path below it ("com.example/settings.json").
  std::map<std::string, std::string, std::less<>> data;
};

// What a reader that needs part of a package takes of it.
struct UfoReadOptions {
  // The layers read besides the default one, by layer name; every layer when
  // unset. The layer list is checked whole either way.
  std::optional<std::set<std::string, std::less<>>> layers;
  bool images = true;  // the images folder
  bool data = true;    // the data folder
  // Whether the .glif files a layer's contents.plist does not list are looked
  // for and read (see UnlistedGlyphFile); a reader that takes the package as
  // the format defines it, as other tools build it, leaves them.
  bool unlisted_glyphs = true;
};

// Reads a package whole (formats 1 to 3), or the part `options` asks for.
// Names from the files never steer a path: folder and file names must be plain
// names inside the package, links are refused, and sizes and counts are
// bounded. The message names the file and is worded in `lang`.
Result<UfoFont> read_ufo(const std::filesystem::path& path, Lang lang, const UfoReadOptions& options = {});

// About how many helper threads read_ufo will take for the package, told from
// the size of its default layer's glyph list (0 when there is none): for a
// caller that starts them ahead.
size_t ufo_reading_helpers(const std::filesystem::path& path);

struct UfoWriteOptions {
  // Each file is flushed to the disk before the package is swapped in. Sources
  // written into a private temporary folder for a build need no durability, and
  // the flushes cost most of the writing time (see bench/ufo_io.cpp).
  bool durable = true;
};

// Writes the package at `path`. Everything is written into a new hidden sibling
// folder first (".NAME.PID.N.tmp"), whose files alone are flushed when
// durable, which then takes the place of `path`; on failure `path` is left as
// it was. The package replaced goes after the swap, on a thread of its own
// that the result does not wait for (see wait_for_replaced_packages). An existing
// `path` is replaced only when it is an empty folder or a package this library
// wrote (metainfo.plist names kCreator); anything else is refused. The files and
// folders of the replaced package that a UFO does not define (notes, a tool's
// folder) are carried into the new one, and so are the entries of its glyph
// folders that a reader would not take as glyphs (anything but contents.plist,
// layerinfo.plist, the files contents.plist lists and the unlisted glyph files
// read_ufo reads), and the glyph folders layercontents.plist does not list:
// a write replaces only what a reading of the package takes. Siblings left by a writer that was
// killed are removed. File names come from the user-name rule alone. Messages
// are worded in `lang`.
Status write_ufo(const std::filesystem::path& path, const UfoFont& font, Lang lang,
                 const UfoWriteOptions& options = {});

// A package written whole into its temporary sibling, not yet in place: for a
// writer of several packages that flushes them all before any takes its place
// (stage each, sync_files_below each temp_folder, then commit each). A package
// never committed is removed with its record.
class StagedUfo {
 public:
  StagedUfo(StagedUfo&& other) noexcept;
  StagedUfo& operator=(StagedUfo&&) = delete;
  ~StagedUfo();
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& temp_folder() const { return temp_; }
  // Puts the package in place of `path` (the old one, if any, goes).
  Status commit(Lang lang);

 private:
  friend Result<StagedUfo> stage_ufo(const std::filesystem::path&, const UfoFont&, Lang, const UfoWriteOptions&);
  StagedUfo() = default;
  std::filesystem::path path_, temp_;
  bool existed_ = false;
  bool durable_ = true;
};
// write_ufo's checks and writing, short of the flush and the swap.
Result<StagedUfo> stage_ufo(const std::filesystem::path& path, const UfoFont& font, Lang lang,
                            const UfoWriteOptions& options = {});

// Waits until the packages that earlier writes of this process replaced are
// removed (the process also waits for them at its end).
void wait_for_replaced_packages();

// The checks the writer makes on names and kerning groups, available before
// writing: glyph, layer and group names, one default layer name, no glyph in two
// kerning groups of one side, public.glyphOrder a list of names.
Status validate_ufo(const UfoFont& font, Lang lang);

const UfoLayer* find_layer(const UfoFont& font, std::string_view name);
const Glif* find_glyph(const UfoLayer& layer, std::string_view name);

// Library values by shape, for keys such as public.glyphOrder,
// public.skipExportGlyphs, public.postscriptNames and public.openTypeCategories:
// absent when the key is missing or the value has another shape; entries of
// another type are passed over.
std::optional<std::vector<std::string>> lib_string_list(const PlistDict& lib, std::string_view key);
std::optional<std::vector<std::pair<std::string, std::string>>> lib_string_map(const PlistDict& lib,
                                                                               std::string_view key);

}  // namespace quillora::ufo
