#include "ufo/ufo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "platform/thread_pool.h"
#include "ufo/names.h"
#include "ufo/xml_detail.h"
#include "ufo/wording.h"

namespace quillora::ufo {
namespace fs = std::filesystem;
namespace {

constexpr size_t kMaxPlistBytes = size_t{64} << 20;
constexpr size_t kMaxGlifBytes = size_t{16} << 20;
constexpr size_t kMaxFeatureBytes = size_t{64} << 20;
constexpr size_t kMaxImageBytes = size_t{64} << 20;
constexpr size_t kMaxGlyphsPerLayer = 500000;
constexpr size_t kMaxLayers = 10000;
// A glyph file takes some tens of microseconds, mostly in system calls that
// threads opening files at once wait for each other in: a helper joins for
// each this many files, enough work to be worth its start.
constexpr size_t kGlifsPerThread = 128;
constexpr size_t kMaxImages = 10000;
constexpr size_t kMaxDataFiles = 10000;
constexpr size_t kMaxDataBytes = size_t{256} << 20;
constexpr int kMaxDataDepth = 16;

Failure<std::string> fault(std::string_view file, std::string_view what, Lang lang) {
  return fail(said(lang, {"{} : {}", "{}: {}"}, file, what));
}

// A name read from a file becomes part of a path only when it is one plain,
// visible entry of the folder.
bool plain_entry_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.front() == '.') return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

bool is_folder(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

bool exists_no_follow(const fs::path& p) {
  std::error_code ec;
  auto t = fs::symlink_status(p, ec).type();
  return t != fs::file_type::not_found && t != fs::file_type::none;
}

// Reads an optional property list of the package; `present` tells whether it was there.
Result<std::optional<PlistValue>> read_optional_plist(const fs::path& dir, std::string_view rel, Lang lang) {
  const fs::path p = dir / fs::path(std::string(rel));
  if (!exists_no_follow(p)) return std::optional<PlistValue>();
  auto text = detail::read_limited(p, kMaxPlistBytes, lang);
  if (!text) return fault(rel, text.error(), lang);
  auto v = read_plist(*text, lang);
  if (!v) return fault(rel, v.error(), lang);
  return std::optional<PlistValue>(std::move(v).value());
}

Result<PlistDict> read_optional_dict(const fs::path& dir, std::string_view rel, Lang lang) {
  auto v = read_optional_plist(dir, rel, lang);
  if (!v) return fail(v.take_error());
  if (!*v) return PlistDict();
  if (!(*v)->dict()) return fault(rel, said(lang, {"la liste de propriétés n’est pas un dictionnaire", "the property list is not a dictionary"}), lang);
  return std::move(*(*v)->dict());
}

// The regular files of a glyph folder named "*.glif" that `listed` does not
// hold, in name order; hidden names and links are passed over.
// A folder that cannot be opened lists nothing.
std::vector<std::string> unlisted_glif_names(const std::optional<OpenFolder>& folder,
                                             const std::set<std::string, std::less<>>& listed) {
  if (!folder) return {};
  std::vector<std::string> out = folder->regular_file_names();
  std::erase_if(out, [&](const std::string& entry) {
    return !plain_entry_name(entry) || entry.size() <= 5 || !entry.ends_with(".glif") || listed.count(entry);
  });
  std::sort(out.begin(), out.end());
  return out;
}

// Reads the unlisted glyph files `names` of a folder (on a few threads) and
// settles each one's fate in name order: a file that parses, names a valid
// glyph and one that `taken` does not hold (nor an earlier file) is read; the
// others stay on the disk. `glyphs` receives the glyphs read, by name.
std::vector<UnlistedGlyphFile> read_unlisted_glyphs(const fs::path& dir, const std::optional<OpenFolder>& folder,
                                                    const std::vector<std::string>& names,
                                                    const std::function<bool(std::string_view)>& taken,
                                                    std::map<std::string, Glif, std::less<>>* glyphs, Lang lang) {
  std::vector<std::optional<Glif>> parsed(names.size());
  for_each_index(names.size(), kGlifsPerThread, [&](size_t i) {
    auto text = folder ? detail::read_limited(*folder, names[i], kMaxGlifBytes, lang)
                       : detail::read_limited(dir / names[i], kMaxGlifBytes, lang);
    if (!text) return;
    if (auto glif = read_glif(*text, lang)) parsed[i] = std::move(glif).value();
  });
  std::vector<UnlistedGlyphFile> out(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    out[i].file = names[i];
    out[i].fate = UnlistedGlyphFile::Fate::Unreadable;
    if (!parsed[i]) continue;
    out[i].glyph = parsed[i]->name;
    out[i].fate = is_valid_ufo_name(out[i].glyph) ? UnlistedGlyphFile::Fate::Read : UnlistedGlyphFile::Fate::NoName;
  }
  // Of several files naming one glyph, the one under the file name a writer
  // gives that glyph ("a.glif", not "a (copy).glif") takes it, else the first.
  std::map<std::string, size_t, std::less<>> holder;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < names.size(); ++i) {
      const UnlistedGlyphFile& f = out[i];
      if (f.fate != UnlistedGlyphFile::Fate::Read || taken(f.glyph) || holder.count(f.glyph)) continue;
      std::set<std::string> none;
      if (pass == 0 && user_name_to_file_name(f.glyph, none, "", ".glif") != f.file) continue;
      holder.emplace(f.glyph, i);
    }
  for (size_t i = 0; i < names.size(); ++i) {
    UnlistedGlyphFile& f = out[i];
    if (f.fate != UnlistedGlyphFile::Fate::Read) continue;
    auto it = holder.find(f.glyph);
    if (it == holder.end() || it->second != i) {
      f.fate = UnlistedGlyphFile::Fate::NameTaken;
      continue;
    }
    if (glyphs) glyphs->emplace(f.glyph, std::move(*parsed[i]));
  }
  return out;
}

Result<UfoLayer> read_layer(const fs::path& root, const std::string& name, const std::string& dir_name, bool unlisted,
                           Lang lang) {
  UfoLayer layer;
  layer.name = name;
  const fs::path dir = root / dir_name;
  if (!is_folder(dir)) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(dir, ec)))
      return fault(dir_name, said(lang, {"le dossier des glyphes est un lien symbolique : il n’est pas suivi, la fonte est refusée",
                                         "the glyph folder is a symbolic link: it is not followed, the font is refused"}),
                   lang);
    return fault(dir_name, said(lang, {"le dossier des glyphes manque", "the glyph folder is missing"}), lang);
  }
  auto contents = read_optional_dict(dir, "contents.plist", lang);
  if (!contents) return fault(dir_name, contents.error(), lang);
  if (contents->size() > kMaxGlyphsPerLayer) return fault(dir_name + "/contents.plist", said(lang, {"trop de glyphes", "too many glyphs"}), lang);
  // The names are checked first, in the order of the file; then the glyph files
  // are read and parsed on a few threads; the first failure in that order is the one told.
  const std::string rel = dir_name + "/contents.plist";
  std::unordered_set<std::string> files;
  files.reserve(contents->entries.size());
  std::vector<const std::string*> file_of;
  file_of.reserve(contents->entries.size());
  for (const auto& e : contents->entries) {
    const std::string* file = e.value.string();
    if (!file) return fault(rel, said(lang, {"l’entrée de « {} » n’est pas un nom de fichier", "the entry of \"{}\" is not a file name"}, e.key), lang);
    if (!plain_entry_name(*file)) return fault(rel, said(lang, {"le nom de fichier « {} » ne désigne pas un fichier du dossier", "the file name \"{}\" does not name a file of the folder"}, *file), lang);
    if (!files.insert(file_name_clash_key(*file)).second)
      return fault(rel, said(lang, {"le nom de fichier « {} » sert deux fois", "the file name \"{}\" is used twice"}, *file), lang);
    file_of.push_back(file);
  }
  // Each glyph's record is made in the layer first, then filled in place
  // from its file; the folder is opened once for all of its files.
  std::vector<Glif*> slot_of(file_of.size());
  for (size_t i = 0; i < file_of.size(); ++i) {
    // contents.plist is usually sorted: the hint makes each insertion constant time.
    const std::string& key = contents->entries[i].key;
    const size_t before = layer.glyphs.size();
    auto it = layer.glyphs.try_emplace(layer.glyphs.end(), key);
    if (layer.glyphs.size() == before) return fault(rel, said(lang, {"le glyphe « {} » figure deux fois", "the glyph \"{}\" is listed twice"}, key), lang);
    slot_of[i] = &it->second;
  }
  const std::optional<OpenFolder> folder = OpenFolder::open(dir);
  std::vector<std::optional<std::string>> failure_of(file_of.size());
  for_each_index(file_of.size(), kGlifsPerThread, [&](size_t i) {
    const std::string& file = *file_of[i];
    auto text = folder ? detail::read_limited(*folder, file, kMaxGlifBytes, lang) : detail::read_limited(dir / file, kMaxGlifBytes, lang);
    if (!text) {
      failure_of[i] = said(lang, {"{}/{} : {}", "{}/{}: {}"}, dir_name, file, text.error());
      return;
    }
    auto glif = read_glif(*text, lang);
    if (!glif) {
      failure_of[i] = said(lang, {"{}/{} : {}", "{}/{}: {}"}, dir_name, file, glif.error());
      return;
    }
    *slot_of[i] = std::move(glif).value();
    slot_of[i]->name = contents->entries[i].key;
  });
  for (auto& failure : failure_of)
    if (failure) return fail(std::move(*failure));
  if (unlisted) {
    std::set<std::string, std::less<>> listed;
    for (const std::string* file : file_of) listed.insert(*file);
    const std::vector<std::string> names = unlisted_glif_names(folder, listed);
    if (layer.glyphs.size() + names.size() > kMaxGlyphsPerLayer)
      return fault(dir_name, said(lang, {"trop de glyphes", "too many glyphs"}), lang);
    if (!names.empty()) {
      // The listed glyphs come first: an unlisted file never takes a listed name.
      std::set<std::string, std::less<>> listed_names;
      for (const auto& [glyph, glif] : layer.glyphs) listed_names.insert(glyph);
      layer.unlisted = read_unlisted_glyphs(dir, folder, names, [&](std::string_view n) { return listed_names.count(n) > 0; },
                                            &layer.glyphs, lang);
    }
  }
  auto info = read_optional_dict(dir, "layerinfo.plist", lang);
  if (!info) return fault(dir_name, info.error(), lang);
  if (auto* c = info->find("color"); c && c->string()) layer.color = *c->string();
  if (auto* l = info->find("lib"); l && l->dict()) layer.lib = *l->dict();
  return layer;
}

Status read_images(const fs::path& root, UfoFont& font, Lang lang) {
  const fs::path dir = root / "images";
  if (!is_folder(dir)) return {};
  std::error_code ec;
  size_t count = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!plain_entry_name(name)) continue;
    if (it->symlink_status(ec).type() != fs::file_type::regular) continue;
    if (++count > kMaxImages) return fault("images", said(lang, {"trop d’images", "too many images"}), lang);
    auto bytes = detail::read_limited(it->path(), kMaxImageBytes, lang);
    if (!bytes) return fault("images/" + name, bytes.error(), lang);
    font.images.emplace(name, std::move(bytes).value());
  }
  if (ec) return fault("images", io_error_text_from_errno(ec.value(), lang), lang);
  return {};
}

// The data folder's files, below it to a bounded depth; links and hidden names are passed over.
Status read_data_folder(const fs::path& dir, const std::string& rel, int depth, UfoFont& font, size_t& bytes,
                        Lang lang) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!plain_entry_name(name)) continue;
    const fs::file_type type = it->symlink_status(ec).type();
    const std::string inner = rel.empty() ? name : rel + "/" + name;
    if (type == fs::file_type::directory) {
      if (depth >= kMaxDataDepth) return fault("data/" + inner, said(lang, {"dossiers trop imbriqués", "folders nested too deep"}), lang);
      if (auto s = read_data_folder(it->path(), inner, depth + 1, font, bytes, lang); !s) return s;
      continue;
    }
    if (type != fs::file_type::regular) continue;
    if (font.data.size() >= kMaxDataFiles) return fault("data", said(lang, {"trop de fichiers", "too many files"}), lang);
    auto content = detail::read_limited(it->path(), kMaxImageBytes, lang);
    if (!content) return fault("data/" + inner, content.error(), lang);
    bytes += content->size();
    if (bytes > kMaxDataBytes) return fault("data", said(lang, {"le dossier est trop grand", "the folder is too large"}), lang);
    font.data.emplace(inner, std::move(content).value());
  }
  if (ec) return fault("data/" + rel, io_error_text_from_errno(ec.value(), lang), lang);
  return {};
}

Status read_groups(const fs::path& root, UfoFont& font, Lang lang) {
  auto groups = read_optional_dict(root, "groups.plist", lang);
  if (!groups) return fail(groups.error());
  for (const auto& e : groups->entries) {
    const auto* members = e.value.array();
    if (!members) return fault("groups.plist", said(lang, {"le groupe « {} » n’est pas une liste", "the group \"{}\" is not a list"}, e.key), lang);
    std::vector<std::string> names;
    for (const auto& m : *members) {
      if (!m.string()) return fault("groups.plist", said(lang, {"le groupe « {} » contient un membre qui n’est pas un nom", "the group \"{}\" holds a member that is not a name"}, e.key), lang);
      names.push_back(*m.string());
    }
    font.groups.insert_or_assign(e.key, std::move(names));
  }
  return {};
}

Status read_kerning(const fs::path& root, UfoFont& font, Lang lang) {
  auto kerning = read_optional_dict(root, "kerning.plist", lang);
  if (!kerning) return fail(kerning.error());
  for (const auto& first : kerning->entries) {
    const auto* seconds = first.value.dict();
    if (!seconds) return fault("kerning.plist", said(lang, {"l’entrée de « {} » n’est pas un dictionnaire", "the entry of \"{}\" is not a dictionary"}, first.key), lang);
    auto& row = font.kerning[first.key];
    for (const auto& second : seconds->entries) {
      auto v = second.value.number();
      if (!v) return fault("kerning.plist", said(lang, {"la paire « {} », « {} » n’a pas de nombre", "the pair \"{}\", \"{}\" has no number"}, first.key, second.key), lang);
      row.insert_or_assign(second.key, *v);
    }
  }
  return {};
}

Result<std::vector<std::pair<std::string, std::string>>> read_layer_contents(const fs::path& root, Lang lang) {
  auto v = read_optional_plist(root, "layercontents.plist", lang);
  if (!v) return fail(v.take_error());
  if (!*v) return fault("layercontents.plist", said(lang, {"le fichier manque", "the file is missing"}), lang);
  const auto* list = (*v)->array();
  if (!list) return fault("layercontents.plist", said(lang, {"la liste de propriétés n’est pas une liste", "the property list is not a list"}), lang);
  if (list->size() > kMaxLayers) return fault("layercontents.plist", said(lang, {"trop de calques", "too many layers"}), lang);
  std::vector<std::pair<std::string, std::string>> out;
  std::set<std::string> names, dirs;
  for (const auto& entry : *list) {
    const auto* pair = entry.array();
    if (!pair || pair->size() != 2 || !(*pair)[0].string() || !(*pair)[1].string())
      return fault("layercontents.plist", said(lang, {"une entrée n’est pas une paire de nom de calque et de nom de dossier", "an entry is not a pair of layer name and folder name"}), lang);
    const std::string& name = *(*pair)[0].string();
    const std::string& dir = *(*pair)[1].string();
    if (name.empty()) return fault("layercontents.plist", said(lang, {"un calque a un nom vide", "a layer has an empty name"}), lang);
    if (dir != "glyphs" && (dir.rfind("glyphs.", 0) != 0 || !plain_entry_name(dir)))
      return fault("layercontents.plist", said(lang, {"le nom de dossier « {} » n’est pas un nom de dossier de glyphes", "the folder name \"{}\" is not a glyph folder name"}, dir), lang);
    if (name == kDefaultLayerName && dir != "glyphs")
      return fault("layercontents.plist", said(lang, {"le nom public.default sert à un calque qui n’est pas celui par défaut", "the name public.default is used by a layer that is not the default"}), lang);
    if (!names.insert(name).second) return fault("layercontents.plist", said(lang, {"le nom de calque « {} » sert deux fois", "the layer name \"{}\" is used twice"}, name), lang);
    if (!dirs.insert(file_name_clash_key(dir)).second)
      return fault("layercontents.plist", said(lang, {"le dossier « {} » sert deux fois", "the folder \"{}\" is used twice"}, dir), lang);
    out.emplace_back(name, dir);
  }
  if (!dirs.count("glyphs")) return fault("layercontents.plist", said(lang, {"le calque par défaut (dossier glyphs) manque", "the default layer (folder glyphs) is missing"}), lang);
  return out;
}

// Whether an existing entry at the target may be replaced: an empty folder or a
// package whose metainfo.plist names this library as its creator.
bool replaceable(const fs::path& target, Lang lang) {
  if (!is_folder(target)) return false;
  std::error_code ec;
  if (fs::is_empty(target, ec) && !ec) return true;
  auto meta = read_optional_dict(target, "metainfo.plist", lang);
  if (!meta) return false;
  const auto* creator = meta->find("creator");
  return creator && creator->string() && *creator->string() == kCreator;
}

struct PackageWriter {
  fs::path root;
  Lang lang = Lang::Fr;

  // The folder is new and this call's own: each file is made once, and the
  // whole folder is flushed at the end (when durable) rather than file by file.
  Status file(const std::string& rel, std::string_view bytes) {
    auto w = write_new_file(root / rel, bytes);
    if (!w) return fault(rel, io_error_text(w.error(), lang), lang);
    return {};
  }
  Status plist(const std::string& rel, const PlistValue& value) {
    auto text = write_plist(value, lang);
    if (!text) return fault(rel, text.error(), lang);
    return file(rel, *text);
  }
  Status folder(const std::string& rel) {
    std::error_code ec;
    if (!fs::create_directory(root / rel, ec) || ec) return fault(rel, ec ? io_error_text_from_errno(ec.value(), lang) : said(lang, {"le dossier existe déjà", "the folder already exists"}), lang);
    return {};
  }
};

PlistValue ufo_number_value(double d) {
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return PlistValue(static_cast<int64_t>(d));
  return PlistValue(d);
}

// What a write over an existing package keeps of its glyph folders, found
// before the new package is named so that its own files never take a kept
// name.
struct GlyphFolderCarry {
  fs::path from;                     // the old glyph folder
  std::string to_dir;                // for a layer the new package no longer has: the folder kept for its entries
  std::vector<std::string> entries;  // its entries that no reading takes as glyphs
};
struct GlyphCarryPlan {
  std::map<std::string, GlyphFolderCarry, std::less<>> by_layer;  // by the new package's layer name
  std::vector<GlyphFolderCarry> gone_layers;
  std::vector<std::string> unlisted_folders;  // glyph folders no layer list names, carried whole
};

Status write_contents(PackageWriter& w, const UfoFont& font, Lang lang, const GlyphCarryPlan* plan,
                      std::map<std::string, std::string, std::less<>>* dir_of_layer) {
  PlistDict meta;
  meta.set("creator", std::string(kCreator));
  meta.set("formatVersion", int64_t{3});
  if (auto s = w.plist("metainfo.plist", meta); !s) return s;
  if (!fontinfo_empty(font.info)) {
    auto info = fontinfo_to_plist(font.info, lang);
    if (!info) return fault("fontinfo.plist", info.error(), lang);
    if (auto s = w.plist("fontinfo.plist", *info); !s) return s;
  }
  if (!font.groups.empty()) {
    PlistDict groups;
    for (const auto& [name, members] : font.groups) {
      PlistArray a;
      for (const auto& m : members) a.push_back(PlistValue(m));
      groups.entries.push_back({name, std::move(a)});
    }
    if (auto s = w.plist("groups.plist", groups); !s) return s;
  }
  if (!font.kerning.empty()) {
    PlistDict kerning;
    for (const auto& [first, row] : font.kerning) {
      if (row.empty()) continue;
      PlistDict r;
      for (const auto& [second, value] : row) r.entries.push_back({second, ufo_number_value(value)});
      kerning.entries.push_back({first, std::move(r)});
    }
    if (!kerning.empty())
      if (auto s = w.plist("kerning.plist", kerning); !s) return s;
  }
  if (!font.lib.empty())
    if (auto s = w.plist("lib.plist", font.lib); !s) return s;
  if (font.features && !font.features->empty())
    if (auto s = w.file("features.fea", *font.features); !s) return s;

  std::vector<UfoLayer> empty_default;
  const std::vector<UfoLayer>* layers = &font.layers;
  if (layers->empty()) {
    empty_default.push_back({std::string(kDefaultLayerName), {}, {}, {}});
    layers = &empty_default;
  }
  std::set<std::string> used_dirs{"glyphs"};
  if (plan) {
    for (const auto& kept : plan->unlisted_folders) used_dirs.insert(file_name_clash_key(kept));
    for (const auto& gone : plan->gone_layers) used_dirs.insert(file_name_clash_key(gone.to_dir));
  }
  PlistArray layer_contents;
  for (size_t i = 0; i < layers->size(); ++i) {
    const UfoLayer& layer = (*layers)[i];
    const std::string dir = i == 0 ? "glyphs" : user_name_to_file_name(layer.name, used_dirs, "glyphs.");
    layer_contents.push_back(PlistArray{PlistValue(layer.name), PlistValue(dir)});
    if (auto s = w.folder(dir); !s) return s;
    if (dir_of_layer) dir_of_layer->emplace(layer.name, dir);
    std::set<std::string> used_files;
    if (plan)
      if (auto kept = plan->by_layer.find(layer.name); kept != plan->by_layer.end())
        for (const auto& entry : kept->second.entries) used_files.insert(file_name_clash_key(entry));
    PlistDict contents;
    std::vector<const std::pair<const std::string, Glif>*> entries;
    entries.reserve(layer.glyphs.size());
    for (const auto& entry : layer.glyphs) {
      const std::string file = user_name_to_file_name(entry.first, used_files, "", ".glif");
      contents.entries.push_back({entry.first, PlistValue(file)});
      entries.push_back(&entry);
    }
    // The glyph files are written as they are made, on a few threads (the
    // names were settled above, in order); the first failure in that order is told.
    std::vector<std::optional<std::string>> failure_of(entries.size());
    for_each_index(entries.size(), kGlifsPerThread, [&](size_t i) {
      const auto& [name, glif] = *entries[i];
      const std::string rel = dir + "/" + *contents.entries[i].value.string();
      Glif renamed;
      const Glif* named = &glif;
      if (glif.name != name) {
        renamed = glif;
        renamed.name = name;
        named = &renamed;
      }
      auto text = write_glif(*named, lang);
      if (!text) {
        failure_of[i] = fault(rel, text.error(), lang).error;
        return;
      }
      if (auto s = w.file(rel, *text); !s) failure_of[i] = s.error();
    });
    for (auto& failure : failure_of)
      if (failure) return fail(std::move(*failure));
    if (auto s = w.plist(dir + "/contents.plist", contents); !s) return s;
    if (layer.color || !layer.lib.empty()) {
      PlistDict info;
      if (layer.color) info.set("color", *layer.color);
      if (!layer.lib.empty()) info.set("lib", layer.lib);
      if (auto s = w.plist(dir + "/layerinfo.plist", info); !s) return s;
    }
  }
  if (auto s = w.plist("layercontents.plist", layer_contents); !s) return s;
  if (!font.images.empty()) {
    if (auto s = w.folder("images"); !s) return s;
    for (const auto& [name, bytes] : font.images)
      if (auto s = w.file("images/" + name, bytes); !s) return s;
  }
  if (!font.data.empty()) {
    std::set<std::string, std::less<>> folders;
    auto make_folders = [&](const std::string& rel) -> Status {
      for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1))
        if (folders.insert(rel.substr(0, slash)).second)
          if (auto s = w.folder(rel.substr(0, slash)); !s) return s;
      return {};
    };
    for (const auto& [name, bytes] : font.data) {
      const std::string rel = "data/" + name;
      if (auto s = make_folders(rel); !s) return s;
      if (auto s = w.file(rel, bytes); !s) return s;
    }
  }
  return {};
}

// Older feature files were often saved in Latin-1: each byte is the character
// of that number. Bytes 0x80 to 0x9F are control characters there, never
// text, so a file holding one is in no encoding this can name.
Result<std::string> latin1_text(std::string_view bytes, Lang lang) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80 && c <= 0x9F)
      return fail(said(lang, {"ni de l’UTF-8 ni du Latin-1 (octet 0x{:02X}) à la {}", "neither UTF-8 nor Latin-1 (byte 0x{:02X}) at {}"},
                       unsigned(c), detail::text_position(bytes, i, lang)));
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The entries of a package that the format defines: a replaced package's
// other entries are the user's or another tool's, and are carried over.
bool defined_entry(std::string_view name) {
  static constexpr std::string_view kDefined[] = {"metainfo.plist", "fontinfo.plist", "groups.plist",
                                                  "kerning.plist", "lib.plist", "features.fea",
                                                  "layercontents.plist", "images", "data", "glyphs"};
  for (std::string_view d : kDefined)
    if (name == d) return true;
  return name.rfind("glyphs.", 0) == 0;
}

// A regular file of the replaced package into the new one: linked where the
// file system allows it (no bytes copied), else copied.
void carry_file(const fs::path& from, const fs::path& to, std::error_code& ec) {
  fs::create_hard_link(from, to, ec);
  if (!ec) return;
  ec.clear();
  fs::copy_file(from, to, ec);
}

// The replaced package's data files that the records do not hold (written
// there by another tool since), below `rel` of the data folder.
Status carry_data_files(const fs::path& from, const fs::path& to, const std::string& rel, int depth,
                        const UfoFont& font, Lang lang) {
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string inner = rel.empty() ? name : rel + "/" + name;
    const fs::file_type type = it->symlink_status(ec).type();
    std::error_code copy_ec;
    if (type == fs::file_type::directory && depth < kMaxDataDepth) {
      auto held = font.data.lower_bound(inner + "/");
      if (font.data.count(inner)) continue;  // the records hold a file of that name
      if (held == font.data.end() || held->first.rfind(inner + "/", 0) != 0) {
        fs::copy(it->path(), to / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks, copy_ec);
      } else if (auto s = carry_data_files(it->path(), to / name, inner, depth + 1, font, lang); !s) {
        return s;
      }
    } else if (type == fs::file_type::regular) {
      auto held = font.data.lower_bound(inner);
      if (held != font.data.end() && (held->first == inner || held->first.rfind(inner + "/", 0) == 0)) continue;
      fs::create_directories(to, copy_ec);
      if (!copy_ec) carry_file(it->path(), to / name, copy_ec);
    }
    if (copy_ec) return fault("data/" + inner, io_error_text_from_errno(copy_ec.value(), lang), lang);
  }
  if (ec) return fault("data/" + rel, io_error_text_from_errno(ec.value(), lang), lang);
  return {};
}

// Copies the undefined entries of the package being replaced into the new
// one (files linked where the file system allows it, folders copied whole,
// links copied as links, never followed), and the data files the records
// do not hold.
Status carry_other_entries(const fs::path& from, const fs::path& to, const UfoFont& font, Lang lang) {
  std::error_code ec;
  if (is_folder(from / "data"))
    if (auto s = carry_data_files(from / "data", to / "data", "", 0, font, lang); !s) return s;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (defined_entry(name)) continue;
    const fs::path target = to / name;
    const fs::file_type type = it->symlink_status(ec).type();
    std::error_code copy_ec;
    if (type == fs::file_type::regular) {
      carry_file(it->path(), target, copy_ec);
    } else if (type == fs::file_type::directory) {
      fs::copy(it->path(), target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, copy_ec);
    } else if (type == fs::file_type::symlink) {
      fs::copy_symlink(it->path(), target, copy_ec);
    } else {
      continue;  // a pipe, a socket, a device: not a file of the package
    }
    if (copy_ec) return fault(name, io_error_text_from_errno(copy_ec.value(), lang), lang);
  }
  if (ec) return fail(io_error_text_from_errno(ec.value(), lang));
  return {};
}

// The entries of an old glyph folder that no reading takes as glyphs: all but
// contents.plist, layerinfo.plist, the files contents.plist lists and the
// unlisted glyph files read_ufo would read. When contents.plist itself cannot
// be read, no glyph of the folder can have been read, and all are kept.
std::vector<std::string> unread_glyph_folder_entries(const fs::path& dir, Lang lang) {
  std::set<std::string, std::less<>> taken_files, listed_names;
  bool listing_read = true;
  if (auto contents = read_optional_dict(dir, "contents.plist", lang)) {
    for (const auto& e : contents->entries)
      if (const std::string* file = e.value.string(); file && plain_entry_name(*file)) {
        taken_files.insert(*file);
        listed_names.insert(e.key);
      }
  } else {
    listing_read = false;
  }
  if (listing_read) {
    const std::optional<OpenFolder> folder = OpenFolder::open(dir);
    const std::vector<std::string> unlisted = unlisted_glif_names(folder, taken_files);
    const auto fates = read_unlisted_glyphs(dir, folder, unlisted,
                                            [&](std::string_view n) { return listed_names.count(n) > 0; }, nullptr, lang);
    for (const auto& f : fates)
      if (f.fate == UnlistedGlyphFile::Fate::Read) taken_files.insert(f.file);
  }
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (entry == "contents.plist" || entry == "layerinfo.plist" || (listing_read && taken_files.count(entry))) continue;
    out.push_back(std::move(entry));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// What a write over the package at `old` keeps of its glyph folders.
GlyphCarryPlan plan_glyph_carry(const fs::path& old, const UfoFont& font, Lang lang) {
  GlyphCarryPlan plan;
  std::vector<std::pair<std::string, std::string>> layers{{std::string(kDefaultLayerName), "glyphs"}};
  if (exists_no_follow(old / "layercontents.plist"))
    if (auto list = read_layer_contents(old, lang)) layers = std::move(list).value();
  std::set<std::string, std::less<>> listed_dirs;
  for (const auto& [name, dir] : layers) {
    listed_dirs.insert(dir);
    const fs::path from = old / dir;
    if (!is_folder(from)) continue;
    std::vector<std::string> entries = unread_glyph_folder_entries(from, lang);
    if (entries.empty()) continue;
    // The default layer is the folder "glyphs" on both sides, whatever its name.
    const UfoLayer* kept = nullptr;
    if (dir == "glyphs") {
      if (!font.layers.empty()) kept = &font.layers.front();
    } else {
      for (size_t i = 1; i < font.layers.size() && !kept; ++i)
        if (font.layers[i].name == name) kept = &font.layers[i];
    }
    if (kept || dir == "glyphs")
      plan.by_layer.emplace(kept ? kept->name : std::string(kDefaultLayerName), GlyphFolderCarry{from, {}, std::move(entries)});
    else
      plan.gone_layers.push_back({from, dir, std::move(entries)});
  }
  std::error_code ec;
  for (fs::directory_iterator it(old, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.rfind("glyphs.", 0) == 0 && !listed_dirs.count(entry) && is_folder(it->path())) plan.unlisted_folders.push_back(entry);
  }
  return plan;
}

// One entry of the replaced package into the new one: a file linked (or
// copied), a folder copied whole, a link copied as a link.
void carry_entry(const fs::path& from, const fs::path& to, std::error_code& ec) {
  std::error_code type_ec;
  switch (fs::symlink_status(from, type_ec).type()) {
    case fs::file_type::regular: carry_file(from, to, ec); break;
    case fs::file_type::directory:
      fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
      break;
    case fs::file_type::symlink: fs::copy_symlink(from, to, ec); break;
    default: break;  // a pipe, a socket, a device: not a file of the package
  }
}

Status carry_glyph_folders(const GlyphCarryPlan& plan, const fs::path& old, const fs::path& to,
                           const std::map<std::string, std::string, std::less<>>& dir_of_layer, Lang lang) {
  std::error_code ec;
  auto carry_all = [&](const GlyphFolderCarry& c, const std::string& dir) -> Status {
    fs::create_directory(to / dir, ec);
    if (ec) return fault(dir, io_error_text_from_errno(ec.value(), lang), lang);
    for (const auto& entry : c.entries) {
      carry_entry(c.from / entry, to / dir / entry, ec);
      if (ec) return fault(dir + "/" + entry, io_error_text_from_errno(ec.value(), lang), lang);
    }
    return {};
  };
  for (const auto& [layer, c] : plan.by_layer)
    if (auto dir = dir_of_layer.find(layer); dir != dir_of_layer.end())
      if (auto s = carry_all(c, dir->second); !s) return s;
  for (const auto& c : plan.gone_layers)
    if (auto s = carry_all(c, c.to_dir); !s) return s;
  for (const auto& folder : plan.unlisted_folders) {
    carry_entry(old / folder, to / folder, ec);
    if (ec) return fault(folder, io_error_text_from_errno(ec.value(), lang), lang);
  }
  return {};
}

// The writer's own temporary siblings of `name` in `parent` whose writer has
// ended: ".NAME.PID.N.tmp" (and ".old") of a process that is gone, and
// ".NAME.N.tmp" of the earlier naming, which carried no process. An ".old"
// package is the only copy while the package itself is missing: it stays then.
void remove_abandoned_siblings(const fs::path& parent, const std::string& name, bool package_exists) {
  const std::string head = "." + name + ".";
  std::error_code ec;
  std::vector<fs::path> stale;
  auto digits = [](std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() <= head.size() + 4 || entry.rfind(head, 0) != 0) continue;
    const std::string_view tail = std::string_view(entry).substr(entry.size() - 4);
    if (tail != ".tmp" && tail != ".old") continue;
    if (tail == ".old" && !package_exists) continue;
    const std::string_view middle = std::string_view(entry).substr(head.size(), entry.size() - head.size() - 4);
    const size_t dot = middle.find('.');
    bool abandoned = false;
    if (dot == std::string_view::npos) {
      abandoned = digits(middle);
    } else if (digits(middle.substr(0, dot)) && digits(middle.substr(dot + 1))) {
      abandoned = process_has_ended(std::strtoll(std::string(middle.substr(0, dot)).c_str(), nullptr, 10));
    }
    std::error_code type_ec;
    if (abandoned && it->symlink_status(type_ec).type() == fs::file_type::directory) stale.push_back(it->path());
  }
  for (const fs::path& p : stale) fs::remove_all(p, ec);
}

// The packages a write replaced are removed on a thread of their own: a
// save's result does not wait for thousands of files to go, and the new
// package is whole and in place before any of the old one goes. The process
// waits at its end for what is left; a removal cut short (the process killed)
// leaves a sibling of an ended writer, which the next save of that package
// removes.
class ReplacedPackages {
 public:
  static ReplacedPackages& instance() {
    static ReplacedPackages packages;
    return packages;
  }
  void remove(fs::path old) {
    // A process forked from this one has no remover thread: it removes here.
    if (current_process_id() != owner_) {
      std::error_code ignored;
      fs::remove_all(old, ignored);
      return;
    }
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(old));
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    wake_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
  }
  ~ReplacedPackages() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      wake_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
  }

 private:
  ReplacedPackages() : owner_(current_process_id()) {}
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
      if (pending_.empty()) return;
      fs::path old = std::move(pending_.front());
      pending_.pop_front();
      busy_ = true;
      lock.unlock();
      std::error_code ignored;
      fs::remove_all(old, ignored);
      lock.lock();
      busy_ = false;
      if (pending_.empty()) idle_.notify_all();
    }
  }
  const uint32_t owner_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<fs::path> pending_;
  bool busy_ = false, stop_ = false;
  std::thread worker_;
};

void remove_replaced_package(fs::path old) { ReplacedPackages::instance().remove(std::move(old)); }

// fontinfo.plist, groups.plist, kerning.plist, lib.plist and features.fea.
Status read_font_wide_files(const fs::path& path, UfoFont& font, Lang lang) {
  auto info = read_optional_dict(path, "fontinfo.plist", lang);
  if (!info) return fail(info.take_error());
  font.info = fontinfo_from_plist(*info);
  if (auto s = read_groups(path, font, lang); !s) return s;
  if (auto s = read_kerning(path, font, lang); !s) return s;
  auto lib = read_optional_dict(path, "lib.plist", lang);
  if (!lib) return fail(lib.take_error());
  font.lib = std::move(lib).value();
  if (exists_no_follow(path / "features.fea")) {
    auto fea = detail::read_limited(path / "features.fea", kMaxFeatureBytes, lang);
    if (!fea) return fault("features.fea", fea.error(), lang);
    font.features = std::move(fea).value();
    if (!detail::is_valid_utf8(*font.features)) {
      auto decoded = latin1_text(*font.features, lang);
      if (!decoded) return fault("features.fea", decoded.error(), lang);
      font.features = std::move(decoded).value();
      font.features_latin1 = true;
    }
  }
  return {};
}

// The layers the options take, in the order of layercontents.plist (the one
// default layer of formats 1 and 2).
Result<std::vector<std::pair<std::string, std::string>>> layers_to_read(const fs::path& path, const UfoReadOptions& options,
                                                                       const UfoFont& font, Lang lang) {
  std::vector<std::pair<std::string, std::string>> layer_list;
  if (font.meta.formatVersion >= 3) {
    auto list = read_layer_contents(path, lang);
    if (!list) return fail(list.take_error());
    layer_list = std::move(list).value();
  } else {
    layer_list.emplace_back(std::string(kDefaultLayerName), "glyphs");
  }
  std::erase_if(layer_list, [&](const auto& layer) {
    return layer.second != "glyphs" && options.layers && !options.layers->count(layer.first);
  });
  return layer_list;
}

// The parts of a package read beside its default layer, shared out between
// the caller's thread and one helper: the font-wide files (which the helper
// takes first) and the layers other than the default one, each taken by
// whichever thread is free. A helper that starts late finds the work done
// and touches nothing: the caller never waits for a helper to start, only
// for a part one has begun. A layer after one that failed is not read: only
// the first failure in list order is told.
class PackageReading {
 public:
  PackageReading(const fs::path& path, std::vector<std::pair<std::string, std::string>> list,
                 const UfoReadOptions& options, UfoFont& font, Lang lang)
      : path_(path), list_(std::move(list)), options_(options), font_(font), lang_(lang), read_(list_.size()),
        first_failed_(list_.size()) {}

  // The parts left, taken one at a time; the font-wide files first when
  // `font_wide_first`, else once no layer is left.
  void take_parts(bool font_wide_first) {
    for (;;) {
      std::optional<size_t> layer;
      {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        const bool font_wide = !font_wide_taken_ && (font_wide_first || next_ >= list_.size());
        if (font_wide) font_wide_taken_ = true;
        else if (next_ < list_.size()) layer = next_++;
        else return;
        ++busy_;
      }
      if (layer) {
        if (list_[*layer].second != "glyphs") read_layer_at(*layer);
      } else {
        auto failure = run_catching([&] { font_wide_ = read_font_wide_files(path_, font_, lang_); });
        if (failure) font_wide_ = fail(std::move(*failure));
      }
      std::lock_guard lock(mutex_);
      if (--busy_ == 0) idle_.notify_all();
    }
  }
  void read_default() {
    for (size_t i = 0; i < list_.size(); ++i)
      if (list_[i].second == "glyphs") read_layer_at(i);
  }
  // Once every part is taken: no part is begun after this, and those begun are waited for.
  void close() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    idle_.wait(lock, [&] { return busy_ == 0; });
  }
  // The font-wide files' failure, else the first failing layer in list
  // order, else the layers placed: the default one first, then the others in
  // list order.
  Status finish() {
    if (!font_wide_) return fail(font_wide_.error());
    for (auto& layer : read_)
      if (layer && !*layer) return fail(layer->take_error());
    for (size_t i = 0; i < list_.size(); ++i) {
      if (!read_[i]) continue;
      if (list_[i].second == "glyphs") font_.layers.insert(font_.layers.begin(), std::move(*read_[i]).value());
      else font_.layers.push_back(std::move(*read_[i]).value());
    }
    return {};
  }

 private:
  void read_layer_at(size_t i) {
    if (i > first_failed_.load(std::memory_order_relaxed)) return;
    Result<UfoLayer> layer = fail(std::string());
    auto failure = run_catching([&] {
      layer = read_layer(path_, list_[i].first, list_[i].second, options_.unlisted_glyphs, lang_);
    });
    if (failure) layer = fail(std::move(*failure));
    const bool failed = !layer;
    read_[i] = std::move(layer);
    if (!failed) return;
    size_t first = first_failed_.load(std::memory_order_relaxed);
    while (i < first && !first_failed_.compare_exchange_weak(first, i, std::memory_order_relaxed)) {
    }
  }

  const fs::path path_;
  const std::vector<std::pair<std::string, std::string>> list_;
  const UfoReadOptions options_;
  UfoFont& font_;  // its font-wide members are written by the thread that took them
  const Lang lang_;
  std::vector<std::optional<Result<UfoLayer>>> read_;  // each slot written by the thread that took it
  std::atomic<size_t> first_failed_;
  Status font_wide_;
  std::mutex mutex_;
  std::condition_variable idle_;
  bool closed_ = false, font_wide_taken_ = false;
  size_t next_ = 0, busy_ = 0;
};

}  // namespace

Result<UfoFont> read_ufo(const fs::path& path, Lang lang, const UfoReadOptions& options) {
  std::error_code ec;
  const fs::file_type type = fs::status(path, ec).type();
  if (type == fs::file_type::not_found)
    return fail(said(lang, {"{} n’existe pas : aucun fichier ni dossier de ce nom", "{} does not exist: no file or folder of that name"},
                     path.string()));
  if (type != fs::file_type::directory) return fail(said(lang, {"{} : pas un dossier UFO", "{}: not a UFO folder"}, path.string()));
  UfoFont font;
  auto meta = read_optional_dict(path, "metainfo.plist", lang);
  if (!meta) return fail(meta.take_error());
  const PlistValue* version = meta->find("formatVersion");
  if (!version) return fault("metainfo.plist", said(lang, {"le fichier ou son formatVersion manque", "the file or its formatVersion is missing"}), lang);
  // Formats 1 and 2 have one glyph set and no layer list; their font-info keys
  // that this format still knows are taken, the rest left out.
  if (!version->integer() || *version->integer() < 1 || *version->integer() > 3)
    return fault("metainfo.plist", said(lang, {"version du format UFO non prise en charge", "unsupported UFO format version"}), lang);
  font.meta.formatVersion = *version->integer();
  if (auto* c = meta->find("creator"); c && c->string()) font.meta.creator = *c->string();
  if (auto* m = meta->find("formatVersionMinor"); m && m->integer()) font.meta.formatVersionMinor = *m->integer();

  // A helper reads the font-wide files while this thread reads the default
  // layer (the glyph files of a large layer take further helpers); the other
  // layers, and the font-wide files if the helper has not begun them, go to
  // whichever thread is free. They fill other members of the font. A failure
  // among the font-wide files is told first, as they come first in the
  // package, then the first failing layer in list order.
  auto list = layers_to_read(path, options, font, lang);
  auto reading = std::make_shared<PackageReading>(path, list ? *list : std::vector<std::pair<std::string, std::string>>(), options, font, lang);
  BackgroundWork::start_detached([reading] { reading->take_parts(true); });
  reading->read_default();
  reading->take_parts(false);
  reading->close();
  if (auto done = reading->finish(); !done) return fail(done.error());
  if (!list) return fail(list.take_error());
  if (options.images)
    if (auto s = read_images(path, font, lang); !s) return fail(s.error());
  size_t data_bytes = 0;
  if (options.data && is_folder(path / "data"))
    if (auto s = read_data_folder(path / "data", "", 0, font, data_bytes, lang); !s) return fail(s.error());
  return font;
}

size_t ufo_reading_helpers(const fs::path& path) {
  // An entry of contents.plist takes some 60 bytes.
  constexpr size_t kEntryBytes = 60;
  std::error_code ec;
  const auto bytes = fs::file_size(path / "glyphs" / "contents.plist", ec);
  if (ec) return 0;
  const size_t glyph_threads = pass_threads(bytes / kEntryBytes, kGlifsPerThread);
  // Those beside the caller, and one that reads the font-wide files meanwhile;
  // none for a package read on one thread, which needs no more than that one.
  return glyph_threads < 2 ? 0 : glyph_threads;
}

Status validate_ufo(const UfoFont& font, Lang lang) {
  if (auto s = validate_fontinfo(font.info, lang); !s) return fail(said(lang, {"fontinfo.plist : {}", "fontinfo.plist: {}"}, s.error()));
  std::set<std::string> layer_names;
  for (size_t i = 0; i < font.layers.size(); ++i) {
    const auto& layer = font.layers[i];
    if (!is_valid_ufo_name(layer.name)) return fail(said(lang, {"le nom de calque « {} » n’est pas admis", "the layer name \"{}\" is not allowed"}, layer.name));
    if (i > 0 && layer.name == kDefaultLayerName)
      return fail(said(lang, {"le nom public.default sert à un calque qui n’est pas celui par défaut", "the name public.default is used by a layer that is not the default"}));
    if (!layer_names.insert(layer.name).second) return fail(said(lang, {"le nom de calque « {} » sert deux fois", "the layer name \"{}\" is used twice"}, layer.name));
    if (layer.color && !is_valid_ufo_color(*layer.color))
      return fail(said(lang, {"la couleur du calque « {} » n’est pas r,g,b,a de 0 à 1", "the colour of the layer \"{}\" is not r,g,b,a from 0 to 1"}, layer.name));
    for (const auto& [name, glif] : layer.glyphs)
      if (!is_valid_ufo_name(name)) return fail(said(lang, {"le nom de glyphe « {} » n’est pas admis", "the glyph name \"{}\" is not allowed"}, name));
  }
  std::map<std::string, std::string> first_side, second_side;
  for (const auto& [name, members] : font.groups) {
    if (!is_valid_ufo_name(name)) return fail(said(lang, {"le nom de groupe « {} » n’est pas admis", "the group name \"{}\" is not allowed"}, name));
    const bool kern1 = name.rfind("public.kern1.", 0) == 0, kern2 = name.rfind("public.kern2.", 0) == 0;
    if (!kern1 && !kern2) continue;
    if (name.size() == 13) return fail(said(lang, {"le groupe de crénage « {} » n’a pas de nom après son préfixe", "the kerning group \"{}\" has no name after its prefix"}, name));
    auto& side = kern1 ? first_side : second_side;
    for (const auto& m : members) {
      auto [it, fresh] = side.emplace(m, name);
      if (!fresh && it->second != name)
        return fail(said(lang, {"le glyphe « {} » est dans les groupes de crénage « {} » et « {} »", "the glyph \"{}\" is in the kerning groups \"{}\" and \"{}\""}, m, it->second, name));
    }
  }
  if (const auto* order = font.lib.find("public.glyphOrder")) {
    const auto* list = order->array();
    if (!list) return fail(said(lang, {"public.glyphOrder n’est pas une liste", "public.glyphOrder is not a list"}));
    for (const auto& n : *list)
      if (!n.string()) return fail(said(lang, {"public.glyphOrder contient une entrée qui n’est pas un nom", "public.glyphOrder holds an entry that is not a name"}));
  }
  for (const auto& [name, bytes] : font.images)
    if (!plain_entry_name(name)) return fail(said(lang, {"le nom de fichier d’image « {} » n’est pas un simple nom de fichier", "the image file name \"{}\" is not a plain file name"}, name));
  for (const auto& [name, bytes] : font.data) {
    bool plain = true;
    int depth = 0;
    for (size_t start = 0; plain;) {
      const size_t slash = name.find('/', start);
      plain = plain_entry_name(std::string_view(name).substr(start, slash == std::string::npos ? std::string::npos : slash - start)) &&
              ++depth <= kMaxDataDepth + 1;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    // A file and a folder of one name cannot both be written.
    auto next = font.data.upper_bound(name);
    if (plain && next != font.data.end() && next->first.rfind(name + "/", 0) == 0) plain = false;
    if (!plain) return fail(said(lang, {"le chemin de données « {} » n’est pas un chemin de fichiers du dossier data", "the data path \"{}\" is not a path of files of the data folder"}, name));
  }
  return {};
}

StagedUfo::StagedUfo(StagedUfo&& other) noexcept
    : path_(std::move(other.path_)), temp_(std::move(other.temp_)), existed_(other.existed_), durable_(other.durable_) {
  other.temp_.clear();
}

StagedUfo::~StagedUfo() {
  std::error_code ignored;
  if (!temp_.empty()) fs::remove_all(temp_, ignored);
}

Result<StagedUfo> stage_ufo(const fs::path& given, const UfoFont& font, Lang lang, const UfoWriteOptions& options) {
  if (auto s = validate_ufo(font, lang); !s) return fail(s.error());
  const fs::path path = given.filename().empty() && given.has_parent_path() ? given.parent_path() : given;
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return fail(said(lang, {"{} : pas un chemin de paquet", "{}: not a package path"}, path.string()));
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code parent_ec;
  if (fs::status(parent, parent_ec).type() != fs::file_type::directory)
    return fail(said(lang, {"{} : le dossier n’existe pas", "{}: the folder does not exist"}, parent.string()));
  const bool existed = exists_no_follow(path);
  if (existed && !replaceable(path, lang))
    return fail(said(lang, {"{} : refus de le remplacer, ce n’est pas un paquet écrit par ce programme", "{}: refusing to replace it, it is not a package written by this program"}, path.string()));

  // Every failure names the package asked for, never the temporary sibling
  // or the old package's parking name, which the user never chose.
  auto failed = [&path, lang](std::string_view what) { return said(lang, {"{} : {}", "{}: {}"}, path.string(), what); };
  remove_abandoned_siblings(parent, name, existed);
  // The sibling is created exclusively (mkdir fails on anything already there,
  // links included), so a numbered name is as safe as a random one; the
  // process id in it tells a later save whether its writer still runs.
  const std::string pid = std::to_string(current_process_id());
  StagedUfo staged;
  staged.path_ = path;
  staged.existed_ = existed;
  staged.durable_ = options.durable;
  std::error_code ec;
  for (int n = 1;; ++n) {
    fs::path temp = parent / ("." + name + "." + pid + "." + std::to_string(n) + ".tmp");
    if (fs::create_directory(temp, ec)) {
      staged.temp_ = std::move(temp);
      break;
    }
    if (ec) return fail(failed(io_error_text_from_errno(ec.value(), lang)));
    if (n >= 1000) return fail(failed(said(lang, {"impossible de créer un dossier temporaire", "cannot create a temporary folder"})));
  }
  PackageWriter w{staged.temp_, lang};
  std::optional<GlyphCarryPlan> plan;
  if (existed) plan = plan_glyph_carry(path, font, lang);
  std::map<std::string, std::string, std::less<>> dir_of_layer;
  if (auto s = write_contents(w, font, lang, plan ? &*plan : nullptr, &dir_of_layer); !s) return fail(failed(s.error()));
  if (existed) {
    if (auto s = carry_other_entries(path, staged.temp_, font, lang); !s) return fail(failed(s.error()));
    if (auto s = carry_glyph_folders(*plan, path, staged.temp_, dir_of_layer, lang); !s) return fail(failed(s.error()));
  }
  return staged;
}

Status StagedUfo::commit(Lang lang) {
  if (temp_.empty()) return fail(said(lang, {"{} : paquet déjà en place", "{}: package already in place"}, path_.string()));
  auto failed = [this, lang](std::string_view what) { return said(lang, {"{} : {}", "{}: {}"}, path_.string(), what); };
  auto system_failure = [&failed, lang](const std::error_code& ec) { return failed(io_error_text_from_errno(ec.value(), lang)); };
  const fs::path parent = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
  std::error_code ec;
  if (!existed_) {
    fs::rename(temp_, path_, ec);
    if (ec) return fail(system_failure(ec));
    temp_.clear();
    if (durable_) (void)sync_folder(parent);
    return {};
  }
  // The new package and the old one change places in one step where the
  // system can; the old one, now under the temporary name, then goes.
  if (auto swapped = exchange_entries(temp_, path_)) {
    if (durable_) (void)sync_folder(parent);
    remove_replaced_package(std::move(temp_));
    temp_.clear();
    return {};
  } else if (!swapped.error().unsupported) {
    return fail(failed(io_error_text(swapped.error().error, lang)));
  }
  // Elsewhere the old package moves to a fresh name beside it, then goes.
  const std::string head = "." + path_.filename().string() + "." + std::to_string(current_process_id()) + ".";
  fs::path old;
  for (int n = 1;; ++n) {
    old = parent / (head + std::to_string(n) + ".old");
    if (!exists_no_follow(old)) break;
    if (n >= 1000) return fail(failed(said(lang, {"impossible de mettre l’ancien paquet de côté", "cannot set the replaced package aside"})));
  }
  fs::rename(path_, old, ec);
  if (ec) return fail(system_failure(ec));
  fs::rename(temp_, path_, ec);
  if (ec) {
    std::error_code back;
    fs::rename(old, path_, back);
    return fail(system_failure(ec));
  }
  temp_.clear();
  if (durable_) (void)sync_folder(parent);
  remove_replaced_package(std::move(old));
  return {};
}

Status write_ufo(const fs::path& given, const UfoFont& font, Lang lang, const UfoWriteOptions& options) {
  auto staged = stage_ufo(given, font, lang, options);
  if (!staged) return fail(staged.error());
  // The package's own files are flushed, before the rename that makes it whole.
  if (options.durable)
    if (auto s = sync_files_below(staged->temp_folder()); !s)
      return fail(said(lang, {"{} : {}", "{}: {}"}, staged->path().string(), io_error_text(s.error(), lang)));
  return staged->commit(lang);
}

void wait_for_replaced_packages() { ReplacedPackages::instance().wait(); }

const UfoLayer* find_layer(const UfoFont& font, std::string_view name) {
  for (const auto& l : font.layers)
    if (l.name == name) return &l;
  return nullptr;
}

const Glif* find_glyph(const UfoLayer& layer, std::string_view name) {
  auto it = layer.glyphs.find(name);
  return it == layer.glyphs.end() ? nullptr : &it->second;
}

std::optional<std::vector<std::string>> lib_string_list(const PlistDict& lib, std::string_view key) {
  const auto* v = lib.find(key);
  if (!v || !v->array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& e : *v->array())
    if (e.string()) out.push_back(*e.string());
  return out;
}

std::optional<std::vector<std::pair<std::string, std::string>>> lib_string_map(const PlistDict& lib,
                                                                               std::string_view key) {
  const auto* v = lib.find(key);
  if (!v || !v->dict()) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : v->dict()->entries)
    if (e.value.string()) out.emplace_back(e.key, *e.value.string());
  return out;
}

}  // namespace quillora::ufo
