#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "base/lang_text.h"
#include "platform/files.h"
#include "platform/process.h"
#include "test_support.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

using namespace quillora;
using namespace quillora::ufo;
namespace fs = std::filesystem;

namespace {

const fs::path kPackageMutator = fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans";

std::string package_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Every file below `root` with its bytes, by relative path, once the packages
// earlier saves replaced are gone (they are removed on a thread of their own).
std::map<std::string, std::string> tree(const fs::path& root) {
  wait_for_replaced_packages();
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = package_text(e.path());
  return out;
}

size_t count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t i = text.find(what); i != std::string_view::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

// A minimal package written by another tool.
void write_foreign_ufo(const fs::path& root, std::string_view contents_body, std::string_view layer_dir = "glyphs") {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  put(root / "metainfo.plist", head + "<dict><key>creator</key><string>org.other</string>"
                                      "<key>formatVersion</key><integer>3</integer></dict></plist>");
  put(root / "layercontents.plist", head + "<array><array><string>public.default</string><string>" +
                                        std::string(layer_dir) + "</string></array></array></plist>");
  put(root / "glyphs" / "contents.plist", head + "<dict>" + std::string(contents_body) + "</dict></plist>");
  put(root / "glyphs" / "a.glif", "<glyph name=\"a\" format=\"2\"><advance width=\"500\"/></glyph>");
}

UfoFont small_font() {
  UfoFont f;
  f.info.familyName = "Sans titre";
  f.info.unitsPerEm = 1000;
  f.info.ascender = 800.5;
  UfoLayer layer;
  layer.name = std::string(kDefaultLayerName);
  for (std::string name : {"a", "A", "a_"}) {
    Glif g;
    g.width = 500;
    layer.glyphs[name] = g;
  }
  f.layers.push_back(layer);
  f.lib.set("public.glyphOrder", PlistArray{PlistValue("a"), PlistValue("A"), PlistValue("a_")});
  return f;
}

}  // namespace

TEST(UfoPackage, ReadsEveryMutatorSansMaster) {
  for (const char* name : {"MutatorSansLightCondensed.ufo", "MutatorSansBoldCondensed.ufo", "MutatorSansLightWide.ufo",
                           "MutatorSansBoldWide.ufo", "MutatorSansLightCondensed-support.S.wide.ufo"}) {
    const fs::path path = kPackageMutator / name;
    auto font = read_ufo(path, Lang::Fr);
    ASSERT_TRUE(font) << name << ": " << font.error();
    const std::string layers = package_text(path / "layercontents.plist");
    ASSERT_EQ(font->layers.size(), count(layers, "<string>glyphs"));
    EXPECT_EQ(font->layers[0].name, "foreground") << name;
    // Three masters hold b, c and d in files their contents.plist leaves out:
    // those are read too, under the names they carry.
    size_t glif_files = 0;
    for (const auto& e : fs::directory_iterator(path / "glyphs")) glif_files += e.path().extension() == ".glif";
    EXPECT_EQ(font->layers[0].glyphs.size(), glif_files) << name;
    const size_t listed = count(package_text(path / "glyphs" / "contents.plist"), "<key>");
    ASSERT_EQ(font->layers[0].unlisted.size(), glif_files - listed) << name;
    for (const auto& f : font->layers[0].unlisted) {
      EXPECT_EQ(f.fate, UnlistedGlyphFile::Fate::Read) << name << " " << f.file;
      EXPECT_EQ(f.glyph + ".glif", f.file);
    }
    size_t pairs = 0;
    for (const auto& [first, row] : font->kerning) pairs += row.size();
    const std::string kerning = package_text(path / "kerning.plist");
    EXPECT_EQ(pairs, count(kerning, "<integer>") + count(kerning, "<real>")) << name;
    EXPECT_EQ(font->groups.size(), 3u);
    EXPECT_EQ(font->info.familyName, "MutatorSans");
    EXPECT_EQ(font->info.unitsPerEm, 1000);
    ASSERT_TRUE(font->features);
    // Every outline of every layer converts to a path.
    for (const auto& layer : font->layers)
      for (const auto& [glyph, g] : layer.glyphs)
        for (const auto& c : g.contours) EXPECT_TRUE(contour_to_path(c, Lang::Fr)) << name << " " << layer.name << " " << glyph;
  }
  auto font = read_ufo(kPackageMutator / "MutatorSansLightCondensed.ufo", Lang::Fr);
  ASSERT_TRUE(font);
  const Glif* aacute = find_glyph(font->layers[0], "Aacute");
  ASSERT_NE(aacute, nullptr);
  EXPECT_EQ(aacute->width, 396);
  EXPECT_EQ(aacute->unicodes, std::vector<uint32_t>{0xC1});
  ASSERT_EQ(aacute->components.size(), 2u);
  EXPECT_EQ(aacute->components[1].base, "acute");
  EXPECT_EQ(aacute->components[1].xOffset, 99);
  EXPECT_NE(find_layer(*font, "support.S.middle"), nullptr);
  EXPECT_EQ(font->images.size(), 2u);
  EXPECT_EQ(font->info.postscriptBlueValues, (std::vector<double>{-10, 0, 700, 710}));
  EXPECT_EQ(font->info.versionMinor, 2);
}

TEST(UfoPackage, PartialReadTakesTheNamedLayersAndNoImages) {
  const fs::path path = kPackageMutator / "MutatorSansLightCondensed.ufo";
  UfoReadOptions options;
  options.layers = std::set<std::string, std::less<>>{"support.S.middle", "no such layer"};
  options.images = false;
  auto font = read_ufo(path, Lang::Fr, options);
  ASSERT_TRUE(font) << font.error();
  ASSERT_EQ(font->layers.size(), 2u);
  EXPECT_EQ(font->layers[0].name, "foreground");
  EXPECT_EQ(font->layers[1].name, "support.S.middle");
  EXPECT_TRUE(font->images.empty());
  auto whole = read_ufo(path, Lang::Fr);
  ASSERT_TRUE(whole);
  EXPECT_EQ(font->layers[1].glyphs.size(), find_layer(*whole, "support.S.middle")->glyphs.size());
  EXPECT_EQ(font->kerning, whole->kerning);
  // The layer list is still checked whole: a layer not asked for may lack its
  // folder, but an entry that names no glyph folder is refused.
  const TempDir dir;
  const fs::path copy = dir.path() / "copy.ufo";
  fs::copy(path, copy, fs::copy_options::recursive);
  fs::remove_all(copy / "glyphs.background");
  EXPECT_TRUE(read_ufo(copy, Lang::Fr, options));
  EXPECT_FALSE(read_ufo(copy, Lang::Fr));
  std::string list = package_text(copy / "layercontents.plist");
  list.replace(list.find("glyphs.background"), 17, "background");
  put(copy / "layercontents.plist", list);
  auto refused = read_ufo(copy, Lang::Fr, options);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("layercontents.plist"), std::string::npos) << refused.error();
}

// The layers are read on two threads at once; the package still reads as one
// read in order: the default layer first and the others in list order, and of
// several broken files the one told is the first in the package (the
// font-wide files, then the layers in list order).
TEST(UfoPackage, LayersReadTogetherKeepTheirOrderAndTheFirstFailure) {
  struct Case {
    std::vector<std::string> folders;  // in list order
    std::vector<std::string> broken;   // folders whose glyph file does not parse
    bool kerning_broken;
    std::string told;  // the start of the error, none when the package reads
  };
  const Case cases[] = {
      {{"glyphs", "glyphs.one", "glyphs.two", "glyphs.three"}, {}, false, ""},
      {{"glyphs.one", "glyphs.two", "glyphs", "glyphs.three"}, {}, false, ""},
      {{"glyphs", "glyphs.one", "glyphs.two", "glyphs.three"}, {"glyphs.three", "glyphs.two"}, false, "glyphs.two/g.glif: "},
      {{"glyphs.one", "glyphs", "glyphs.two"}, {"glyphs.two", "glyphs"}, false, "glyphs/a.glif: "},
      {{"glyphs.one", "glyphs", "glyphs.two"}, {"glyphs", "glyphs.one"}, false, "glyphs.one/g.glif: "},
      {{"glyphs", "glyphs.one", "glyphs.two"}, {"glyphs.one"}, true, "kerning.plist: "},
  };
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told.empty() ? c.folders.front() : c.told);
    const TempDir dir;
    const fs::path p = dir.path() / "t.ufo";
    write_foreign_ufo(p, "<key>a</key><string>a.glif</string>");
    std::string list;
    for (const std::string& folder : c.folders) {
      const std::string layer = folder == "glyphs" ? "public.default" : folder.substr(7);
      list += "<array><string>" + layer + "</string><string>" + folder + "</string></array>";
      if (folder == "glyphs") continue;
      put(p / folder / "contents.plist", head + "<dict><key>g</key><string>g.glif</string></dict></plist>");
      put(p / folder / "g.glif", "<glyph name=\"g\" format=\"2\"><advance width=\"" + std::to_string(folder.size()) + "\"/></glyph>");
    }
    put(p / "layercontents.plist", head + "<array>" + list + "</array></plist>");
    for (const std::string& folder : c.broken) put(p / folder / (folder == "glyphs" ? "a.glif" : "g.glif"), "<glyph");
    if (c.kerning_broken) put(p / "kerning.plist", "<plist><dict><key>a</key><dict><key>b</key><string>x</string></dict></dict></plist>");
    auto r = read_ufo(p, Lang::En);
    if (!c.told.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().rfind(c.told, 0), 0u) << r.error();
      continue;
    }
    ASSERT_TRUE(r) << r.error();
    std::vector<std::string> names, expected{"public.default"};
    for (const auto& layer : r->layers) names.push_back(layer.name);
    for (const std::string& folder : c.folders)
      if (folder != "glyphs") expected.push_back(folder.substr(7));
    EXPECT_EQ(names, expected);
    for (size_t i = 1; i < r->layers.size(); ++i)
      EXPECT_EQ(r->layers[i].glyphs.at("g").width, static_cast<double>(7 + r->layers[i].name.size()));
  }
}

TEST(UfoPackage, WriteReadWriteGivesTheSameTree) {
  TempDir dir;
  for (const char* name : {"MutatorSansLightCondensed.ufo", "MutatorSansBoldWide.ufo"}) {
    auto font = read_ufo(kPackageMutator / name, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    const fs::path first = dir.path() / (std::string("1-") + name);
    const fs::path second = dir.path() / (std::string("2-") + name);
    auto w = write_ufo(first, *font, Lang::Fr);
    ASSERT_TRUE(w) << w.error();
    auto again = read_ufo(first, Lang::Fr);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->layers.size(), font->layers.size());
    EXPECT_EQ(again->kerning, font->kerning);
    EXPECT_EQ(again->groups, font->groups);
    EXPECT_EQ(again->info, font->info);
    EXPECT_EQ(again->lib, font->lib);
    EXPECT_EQ(again->images, font->images);
    ASSERT_TRUE(write_ufo(second, *again, Lang::Fr));
    const auto a = tree(first), b = tree(second);
    EXPECT_EQ(a, b) << name;
    EXPECT_EQ(package_text(first / "glyphs" / "S_.closed.glif").substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_TRUE(fs::is_directory(first / "glyphs.support.S_.wide") || std::string(name) != "MutatorSansLightCondensed.ufo");
    const std::string meta = package_text(first / "metainfo.plist");
    EXPECT_NE(meta.find("<string>com.brambleway.quillora</string>"), std::string::npos);
    EXPECT_NE(meta.find("\t<key>formatVersion</key>\n\t<integer>3</integer>"), std::string::npos);
  }
  // Only the two packages exist: no temporary folders are left behind.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 4u);
}

TEST(UfoPackage, CaseOnlyNamesGetTheirOwnFiles) {
  TempDir dir;
  auto w = write_ufo(dir.path() / "f.ufo", small_font(), Lang::Fr);
  ASSERT_TRUE(w) << w.error();
  auto files = tree(dir.path() / "f.ufo");
  EXPECT_TRUE(files.count("glyphs/a.glif"));
  EXPECT_TRUE(files.count("glyphs/A_.glif"));
  EXPECT_TRUE(files.count("glyphs/a_000000000000001.glif"));
  auto back = read_ufo(dir.path() / "f.ufo", Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->layers[0].glyphs.size(), 3u);
  EXPECT_EQ(back->info.ascender, 800.5);
  EXPECT_NE(files["fontinfo.plist"].find("<key>unitsPerEm</key>\n\t<integer>1000</integer>"), std::string::npos);
}

TEST(UfoPackage, ReplacesOnlyPackagesItWrote) {
  TempDir dir;
  const fs::path target = dir.path() / "f.ufo";
  UfoFont f = small_font();
  ASSERT_TRUE(write_ufo(target, f, Lang::En));
  f.layers[0].glyphs.erase("a_");
  ASSERT_TRUE(write_ufo(target, f, Lang::En));  // an earlier export of ours is replaced
  EXPECT_FALSE(fs::exists(target / "glyphs" / "a_000000000000001.glif"));

  const fs::path foreign = dir.path() / "theirs.ufo";
  write_foreign_ufo(foreign, "<key>a</key><string>a.glif</string>");
  const auto before = tree(foreign);
  auto w = write_ufo(foreign, f, Lang::En);
  ASSERT_FALSE(w);
  EXPECT_NE(w.error().find("refusing"), std::string::npos);
  EXPECT_EQ(tree(foreign), before);

  const fs::path link = dir.path() / "link.ufo";
  fs::create_directory_symlink(target, link);
  EXPECT_FALSE(write_ufo(link, f, Lang::En));
  fs::create_directory(dir.path() / "blank.ufo");
  EXPECT_TRUE(write_ufo(dir.path() / "blank.ufo/", f, Lang::En));
  EXPECT_TRUE(fs::exists(dir.path() / "blank.ufo" / "metainfo.plist"));
}

TEST(UfoPackage, FailedWriteLeavesTargetAndNoTemporaries) {
  TempDir dir;
  const fs::path target = dir.path() / "f.ufo";
  ASSERT_TRUE(write_ufo(target, small_font(), Lang::Fr));
  const auto before = tree(target);
  UfoFont bad = small_font();
  Glif g;
  g.note = std::string("bell\x07");
  bad.layers[0].glyphs["b"] = g;
  auto w = write_ufo(target, bad, Lang::Fr);
  ASSERT_FALSE(w);
  EXPECT_NE(w.error().find("glyphs/b.glif"), std::string::npos) << w.error();
  EXPECT_EQ(tree(target), before);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

// A package written again keeps its data folder (from the records, and the
// data files other tools added since) and the files and folders other tools
// added to it; data paths that would leave the
// folder are refused before anything is written.
TEST(UfoPackage, ReplacingKeepsDataAndTheFilesAUfoDoesNotDefine) {
  TempDir dir;
  const fs::path target = dir.path() / "f.ufo";
  UfoFont f = small_font();
  f.data = {{"com.example/settings.json", "{\"grid\": 10}"}, {"readme.txt", "kept"}};
  ASSERT_TRUE(write_ufo(target, f, Lang::En));
  put(target / "notes.txt", "to check");
  put(target / "com.other.tool" / "state" / "cache.bin", std::string("\0\1", 2));
  auto back = read_ufo(target, Lang::En);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->data, f.data);
  ASSERT_TRUE(write_ufo(target, *back, Lang::En));
  const auto files = tree(target);
  EXPECT_EQ(files.at("notes.txt"), "to check");
  EXPECT_EQ(files.at("com.other.tool/state/cache.bin"), std::string("\0\1", 2));
  EXPECT_EQ(files.at("data/com.example/settings.json"), "{\"grid\": 10}");
  for (const char* bad : {"../escape", "a//b", ".hidden", "x/../../y", ""}) {
    UfoFont spoiled = *back;
    spoiled.data = {{bad, "x"}};
    EXPECT_FALSE(write_ufo(target, spoiled, Lang::En)) << bad;
  }
  UfoFont both = *back;
  both.data = {{"a", "file"}, {"a/b", "inside"}};
  EXPECT_FALSE(write_ufo(target, both, Lang::En));
  EXPECT_EQ(tree(target), files);
  // Records without the data files another tool added since: those stay, and
  // the records' own files win.
  put(target / "data" / "com.example" / "added.txt", "tool");
  UfoFont fewer = *back;
  fewer.data = {{"readme.txt", "new"}};
  ASSERT_TRUE(write_ufo(target, fewer, Lang::En));
  const auto merged = tree(target);
  EXPECT_EQ(merged.at("data/readme.txt"), "new");
  EXPECT_EQ(merged.at("data/com.example/added.txt"), "tool");
  EXPECT_EQ(merged.at("data/com.example/settings.json"), "{\"grid\": 10}");
}

// Temporary siblings left by a writer that was killed (here, one killed in
// its save) go at the next save of that package; those of a writer still
// running, and of other packages, stay.
TEST(UfoPackage, ASaveRemovesTheTemporariesOfKilledWriters) {
  TempDir dir;
  const fs::path target = dir.path() / "f.ufo";
  ASSERT_TRUE(write_ufo(target, small_font(), Lang::En));
  const std::string own = std::to_string(current_process_id());
  const std::vector<std::string> stale = {".f.ufo.3.tmp", ".f.ufo.999999999.1.tmp", ".f.ufo.1.old",
                                          ".f.ufo.999999999.2.old"};
  const std::vector<std::string> kept = {".f.ufo." + own + ".7.tmp", ".g.ufo.1.tmp", ".f.ufo.x.tmp", "f.ufo.1.tmp"};
  for (const auto& name : stale) put(dir.path() / name / "glyphs" / "a.glif", "<glyph/>");
  for (const auto& name : kept) put(dir.path() / name / "metainfo.plist", "x");
  ASSERT_TRUE(write_ufo(target, small_font(), Lang::En));
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  // A writer killed in the middle of its save leaves its copy; the next save
  // takes it away. (The package is small enough to be written on the calling
  // thread alone, as a forked child must.) The removal of the package the
  // save above replaced is over first: a fork in the middle of another thread's
  // allocation leaves the child a locked allocator.
  wait_for_replaced_packages();
  const pid_t child = ::fork();
  if (child == 0) {
    set_safe_write_fault(SafeWriteFault::Kill, 3);
    (void)write_ufo(target, small_font(), Lang::En);
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const fs::path left = dir.path() / (".f.ufo." + std::to_string(child) + ".1.tmp");
  ASSERT_TRUE(fs::is_directory(left));
  ASSERT_TRUE(write_ufo(target, small_font(), Lang::En));
  EXPECT_FALSE(fs::exists(left));
  // While the package itself is missing, an ".old" one may be its only copy.
  fs::remove_all(target);
  put(dir.path() / ".f.ufo.4.old" / "metainfo.plist", "x");
  ASSERT_TRUE(write_ufo(target, small_font(), Lang::En));
  EXPECT_TRUE(fs::exists(dir.path() / ".f.ufo.4.old"));
}

TEST(UfoPackage, WriterChecksNamesAndKerningGroups) {
  struct Case {
    std::function<void(UfoFont&)> spoil;
    const char* part;
  };
  const Case cases[] = {
      {[](UfoFont& f) { f.layers[0].glyphs[""] = Glif{}; }, "glyph name"},
      {[](UfoFont& f) { f.layers.push_back({"public.default", {}, {}, {}}); }, "public.default"},
      {[](UfoFont& f) { f.layers.push_back({"x", {}, {}, {}}), f.layers.push_back({"x", {}, {}, {}}); }, "used twice"},
      {[](UfoFont& f) { f.groups["public.kern1."] = {"a"}; }, "no name after"},
      {[](UfoFont& f) { f.groups["public.kern1.x"] = {"a"}, f.groups["public.kern1.y"] = {"a"}; }, "kerning groups"},
      {[](UfoFont& f) { f.lib.set("public.glyphOrder", "a"); }, "public.glyphOrder"},
      {[](UfoFont& f) { f.images["../x.png"] = "png"; }, "image file name"},
      {[](UfoFont& f) { f.info.styleMapStyleName = "Bold"; }, "styleMapStyleName"},
      {[](UfoFont& f) { f.info.openTypeOS2WidthClass = 10; }, "openTypeOS2WidthClass"},
      {[](UfoFont& f) { f.info.openTypeOS2Selection = std::vector<int64_t>{7, 5}; }, "openTypeOS2Selection"},
      {[](UfoFont& f) { f.info.postscriptBlueValues = std::vector<double>{0, 10, 500}; }, "postscriptBlueValues"},
      {[](UfoFont& f) { f.info.openTypeHeadCreated = "2023/02/29 00:00:00"; }, "openTypeHeadCreated"},
      {[](UfoFont& f) { f.layers[0].color = "1,1,1"; }, "colour of the layer"},
  };
  for (const auto& c : cases) {
    UfoFont f = small_font();
    c.spoil(f);
    auto s = validate_ufo(f, Lang::En);
    ASSERT_FALSE(s) << c.part;
    EXPECT_NE(s.error().find(c.part), std::string::npos) << s.error();
  }
  UfoFont ok = small_font();
  ok.info.openTypeHeadCreated = "2024/02/29 23:59:59";
  ok.info.styleMapStyleName = "bold italic";
  ok.groups["public.kern1.x"] = {"a"};
  ok.groups["public.kern2.x"] = {"a"};
  EXPECT_TRUE(validate_ufo(ok, Lang::En));
}

TEST(UfoPackage, NamesInFilesNeverSteerAPath) {
  TempDir dir;
  put(dir.path() / "secret.glif", "<glyph name=\"s\" format=\"2\"/>");
  const std::pair<std::string, std::string> cases[] = {
      {"<key>a</key><string>../../secret.glif</string>", "does not name a file"},
      {"<key>a</key><string>/etc/passwd</string>", "does not name a file"},
      {"<key>a</key><string>.hidden.glif</string>", "does not name a file"},
      {"<key>a</key><string>a.glif</string><key>b</key><string>A.GLIF</string>", "used twice"},
      {"<key>a</key><integer>1</integer>", "not a file name"},
  };
  for (const auto& [body, part] : cases) {
    const fs::path p = dir.path() / "t.ufo";
    fs::remove_all(p);
    write_foreign_ufo(p, body);
    auto r = read_ufo(p, Lang::En);
    ASSERT_FALSE(r) << body;
    EXPECT_NE(r.error().find(part), std::string::npos) << r.error();
  }
  for (const char* layer_dir : {"../glyphs", "glyphs./../..", "glyphs.x/..", "other"}) {
    const fs::path p = dir.path() / "u.ufo";
    fs::remove_all(p);
    write_foreign_ufo(p, "<key>a</key><string>a.glif</string>", layer_dir);
    EXPECT_FALSE(read_ufo(p, Lang::En)) << layer_dir;
  }
  // A glyph file that is a link is not followed.
  const fs::path p = dir.path() / "v.ufo";
  write_foreign_ufo(p, "<key>a</key><string>l.glif</string>");
  fs::create_symlink(dir.path() / "secret.glif", p / "glyphs" / "l.glif");
  auto r = read_ufo(p, Lang::En);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("symbolic link"), std::string::npos);
}

TEST(UfoPackage, ReportsMissingAndBrokenFiles) {
  TempDir dir;
  EXPECT_FALSE(read_ufo(dir.path() / "none.ufo", Lang::En));
  const fs::path p = dir.path() / "t.ufo";
  write_foreign_ufo(p, "<key>a</key><string>a.glif</string>");
  ASSERT_TRUE(read_ufo(p, Lang::En));
  put(p / "kerning.plist", "<plist><dict><key>a</key><dict><key>b</key><string>x</string></dict></dict></plist>");
  auto r = read_ufo(p, Lang::En);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("kerning.plist: ", 0), 0u) << r.error();
  fs::remove(p / "kerning.plist");
  put(p / "glyphs" / "a.glif", "<glyph name=\"a\" format=\"2\"><outline>");
  r = read_ufo(p, Lang::En);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("glyphs/a.glif: ", 0), 0u) << r.error();
  fs::remove(p / "metainfo.plist");
  EXPECT_FALSE(read_ufo(p, Lang::En));
}

// The reader's messages follow the language it is given, also where a helper
// thread read the broken file.
TEST(UfoPackage, MessagesSpeakTheReadersLanguage) {
  TempDir dir;
  const fs::path p = dir.path() / "t.ufo";
  std::string body;
  for (int i = 0; i < 1200; ++i) body += "<key>g" + std::to_string(i) + "</key><string>f" + std::to_string(i) + ".glif</string>";
  write_foreign_ufo(p, body);
  for (int i = 0; i < 1200; ++i)
    put(p / "glyphs" / ("f" + std::to_string(i) + ".glif"),
        "<glyph name=\"g" + std::to_string(i) + "\" format=\"2\"><advance width=\"500\"/></glyph>");
  put(p / "glyphs" / "f1100.glif", "<glyph name=\"g1100\" format=\"2\"><outline>");
  put(p / "kerning.plist", "<plist><dict><key>a</key><dict><key>b</key><string>x</string></dict></dict></plist>");
  struct Case {
    bool english;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {false, {"kerning.plist : la paire « a », « b » n’a pas de nombre"}},
      {true, {"kerning.plist: the pair \"a\", \"b\" has no number"}},
  };
  for (const Case& c : cases) {
    auto r = read_ufo(p, lang_of(c.english));
    ASSERT_FALSE(r);
    for (const auto& part : c.parts) EXPECT_NE(r.error().find(part), std::string::npos) << r.error();
  }
  fs::remove(p / "kerning.plist");
  const Case glyph_cases[] = {
      {false, {"glyphs/f1100.glif : ", " à la ligne 1, colonne "}},
      {true, {"glyphs/f1100.glif: ", " at line 1, column "}},
  };
  for (const Case& c : glyph_cases) {
    auto r = read_ufo(p, lang_of(c.english));
    ASSERT_FALSE(r);
    for (const auto& part : c.parts) EXPECT_NE(r.error().find(part), std::string::npos) << r.error();
  }
}

// A layer of many files is read on several threads, each glyph under the name
// contents.plist gives it; of several broken files, the first in the order of
// contents.plist is the one told.
TEST(UfoPackage, ManyGlyphFilesReadInPlaceAndTheFirstFailureTold) {
  TempDir dir;
  const fs::path p = dir.path() / "t.ufo";
  constexpr int kGlyphs = 1200;
  std::string body;
  for (int i = 0; i < kGlyphs; ++i) {
    // Keys out of sorted order, so the records are not made in file order.
    const std::string key = "g" + std::to_string((i * 7) % kGlyphs), file = "f" + std::to_string(i) + ".glif";
    body += "<key>" + key + "</key><string>" + file + "</string>";
    put(p / "glyphs" / file, "<glyph name=\"other\" format=\"2\"><advance width=\"" + std::to_string(i) + "\"/></glyph>");
  }
  write_foreign_ufo(p, body);
  fs::remove(p / "glyphs" / "a.glif");
  auto r = read_ufo(p, Lang::En);
  ASSERT_TRUE(r) << r.error();
  const auto& glyphs = r->layers.at(0).glyphs;
  ASSERT_EQ(glyphs.size(), size_t{kGlyphs});
  for (int i = 0; i < kGlyphs; ++i) {
    const auto& g = glyphs.at("g" + std::to_string((i * 7) % kGlyphs));
    EXPECT_EQ(g.name, "g" + std::to_string((i * 7) % kGlyphs));
    EXPECT_EQ(g.width, i);
  }
  put(p / "glyphs" / "f1100.glif", "<glyph");
  put(p / "glyphs" / "f900.glif", "<glyph");
  fs::remove(p / "glyphs" / "f1000.glif");
  r = read_ufo(p, Lang::En);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("glyphs/f900.glif: ", 0), 0u) << r.error();
}

// The glyph files a folder's contents.plist leaves out (the list missing,
// empty or partial) are read under the names they carry; those that cannot
// be (unreadable, nameless, naming a glyph already read) are named and left.
TEST(UfoPackage, GlyphFilesTheListLeavesOutAreReadOrNamed) {
  using Fate = UnlistedGlyphFile::Fate;
  struct Case {
    const char* what;
    std::optional<std::string> contents;  // none: the file is removed
    std::map<std::string, Fate> unlisted;
  };
  const std::map<std::string, Fate> others = {{"a (copy).glif", Fate::NameTaken}, {"b.glif", Fate::Read},
                                              {"c.glif", Fate::Read}, {"n.glif", Fate::NoName},
                                              {"x.glif", Fate::Unreadable}};
  auto with_a = others;
  with_a["a.glif"] = Fate::Read;
  const Case cases[] = {
      {"missing", std::nullopt, with_a},
      {"empty", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>", with_a},
      {"partial", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>a.glif</string></dict></plist>",
       others},
  };
  // A list cut to nothing is refused whole, never read as no glyph.
  {
    TempDir dir;
    write_foreign_ufo(dir.path() / "t.ufo", "");
    put(dir.path() / "t.ufo" / "glyphs" / "contents.plist", "");
    auto r = read_ufo(dir.path() / "t.ufo", Lang::En);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("glyphs: contents.plist: ", 0), 0u) << r.error();
  }
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path p = dir.path() / "t.ufo";
    write_foreign_ufo(p, "");
    put(p / "glyphs" / "a (copy).glif", "<glyph name=\"a\" format=\"2\"><advance width=\"1\"/></glyph>");
    put(p / "glyphs" / "b.glif", "<glyph name=\"b\" format=\"2\"><advance width=\"2\"/></glyph>");
    put(p / "glyphs" / "c.glif", "<glyph name=\"c\" format=\"2\"><advance width=\"3\"/></glyph>");
    put(p / "glyphs" / "n.glif", "<glyph name=\"\" format=\"2\"/>");
    put(p / "glyphs" / "x.glif", "<glyph");
    put(p / "glyphs" / "notes.txt", "not a glyph");
    // A link to a glyph file and a folder with a glyph file's name are no glyph files.
    fs::create_symlink("b.glif", p / "glyphs" / "l.glif");
    fs::create_directory(p / "glyphs" / "d.glif");
    if (c.contents) put(p / "glyphs" / "contents.plist", *c.contents);
    else fs::remove(p / "glyphs" / "contents.plist");
    auto r = read_ufo(p, Lang::En);
    ASSERT_TRUE(r) << c.what << ": " << r.error();
    const UfoLayer& layer = r->layers.at(0);
    std::map<std::string, double> widths;
    for (const auto& [name, g] : layer.glyphs) widths[name] = g.width;
    EXPECT_EQ(widths, (std::map<std::string, double>{{"a", 500}, {"b", 2}, {"c", 3}})) << c.what;
    std::map<std::string, Fate> fates;
    for (const auto& f : layer.unlisted) fates[f.file] = f.fate;
    EXPECT_EQ(fates, c.unlisted) << c.what;
    // A build reads the package as the format defines it.
    UfoReadOptions listed_only;
    listed_only.unlisted_glyphs = false;
    auto strict = read_ufo(p, Lang::En, listed_only);
    ASSERT_TRUE(strict);
    EXPECT_EQ(strict->layers.at(0).glyphs.size(), c.contents && c.what == std::string("partial") ? 1u : 0u) << c.what;
    EXPECT_TRUE(strict->layers.at(0).unlisted.empty());
  }
}

// A write over a package replaces only what a reading of it takes: the glyph
// files read (listed or not) and the defined files. Whatever else its glyph
// folders hold, glyph folders no layer list names, and the entries of a layer
// the records no longer have, stay, and the new files never take their names.
TEST(UfoPackage, ASaveReplacesOnlyWhatItRead) {
  TempDir dir;
  const fs::path p = dir.path() / "f.ufo";
  UfoFont f = small_font();
  UfoLayer sketch;
  sketch.name = "sketch";
  sketch.glyphs["a"] = Glif{};
  f.layers.push_back(sketch);
  ASSERT_TRUE(write_ufo(p, f, Lang::En));
  // A hand edit and a sync conflict later: b and a copy of "a" unlisted, a
  // broken file, notes, a stray layer folder, a note in the sketch layer.
  put(p / "glyphs" / "b.glif", "<glyph name=\"b\" format=\"2\"><advance width=\"2\"/></glyph>");
  put(p / "glyphs" / "a (conflict).glif", "<glyph name=\"a\" format=\"2\"><advance width=\"9\"/></glyph>");
  put(p / "glyphs" / "x.glif", "<glyph");
  put(p / "glyphs" / "notes.txt", "to check");
  put(p / "glyphs.stray" / "q.glif", "<glyph name=\"q\" format=\"2\"/>");
  put(p / "glyphs.sketch" / "README", "sketches");
  const std::vector<std::string> unread = {"glyphs/a (conflict).glif", "glyphs/x.glif", "glyphs/notes.txt",
                                           "glyphs.stray/q.glif"};
  const auto before = tree(p);
  auto back = read_ufo(p, Lang::En);
  ASSERT_TRUE(back) << back.error();
  ASSERT_TRUE(back->layers[0].glyphs.count("b"));
  // A new glyph whose natural file name an unread file holds gets another.
  Glif x;
  x.width = 7;
  back->layers[0].glyphs["x"] = x;
  ASSERT_TRUE(write_ufo(p, *back, Lang::En));
  auto after = tree(p);
  for (const auto& rel : unread) EXPECT_EQ(after[rel], before.at(rel)) << rel;
  EXPECT_EQ(after["glyphs.sketch/README"], "sketches");
  auto again = read_ufo(p, Lang::En);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->layers[0].glyphs.size(), 5u);  // a, A, a_, b, x
  EXPECT_EQ(again->layers[0].glyphs.at("x").width, 7);
  EXPECT_EQ(again->layers[0].glyphs.at("a").width, 500);
  EXPECT_NE(package_text(p / "glyphs" / "contents.plist").find("<key>b</key>"), std::string::npos);
  // A glyph deleted in the records goes, listed or read unlisted; the layer
  // removed takes its glyphs but not the note beside them.
  again->layers[0].glyphs.erase("b");
  again->layers.resize(1);
  ASSERT_TRUE(write_ufo(p, *again, Lang::En));
  after = tree(p);
  EXPECT_FALSE(after.count("glyphs/b.glif"));
  EXPECT_FALSE(after.count("glyphs.sketch/a.glif"));
  EXPECT_EQ(after["glyphs.sketch/README"], "sketches");
  for (const auto& rel : unread) EXPECT_EQ(after[rel], before.at(rel)) << rel;
  // A glyph list that can no longer be read (changed since the reading):
  // no glyph of that folder was read from it, and none goes.
  put(p / "glyphs" / "contents.plist", "<plist");
  const auto damaged = tree(p);
  ASSERT_TRUE(write_ufo(p, *again, Lang::En));
  after = tree(p);
  for (const auto& [rel, bytes] : damaged)
    if (rel.rfind("glyphs/", 0) == 0 && rel != "glyphs/contents.plist") EXPECT_EQ(after[rel], bytes) << rel;
}

// A save over a package is done once the new one is in place; the old one,
// under a hidden sibling name meanwhile, goes after, and nothing of it stays.
TEST(UfoPackage, TheReplacedPackageGoesAfterTheSave) {
  TempDir dir;
  const fs::path target = dir.path() / "f.ufo";
  UfoFont f = small_font();
  ASSERT_TRUE(write_ufo(target, f, Lang::En));
  for (int i = 0; i < 3; ++i) {
    f.layers[0].glyphs["a"].width = 600 + i;
    ASSERT_TRUE(write_ufo(target, f, Lang::En));
    auto back = read_ufo(target, Lang::En);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->layers[0].glyphs.at("a").width, 600 + i);
  }
  wait_for_replaced_packages();
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(dir.path())) entries.push_back(e.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"f.ufo"});
}

TEST(UfoPackage, LibValuesByShape) {
  PlistDict lib;
  lib.set("public.glyphOrder", PlistArray{PlistValue("a"), PlistValue(int64_t{3}), PlistValue("b")});
  PlistDict names;
  names.set("a", "uni0061");
  lib.set("public.postscriptNames", names);
  EXPECT_EQ(lib_string_list(lib, "public.glyphOrder"), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(lib_string_list(lib, "public.postscriptNames"));
  auto map = lib_string_map(lib, "public.postscriptNames");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->at(0).second, "uni0061");
  EXPECT_FALSE(lib_string_map(lib, "missing"));
}

// Reads every UFO and designspace below the folder named by QUILLORA_UFO_CORPUS.
TEST(UfoPackage, ReadsTheCorpusWhenGiven) {
  const char* corpus = std::getenv("QUILLORA_UFO_CORPUS");
  if (!corpus || !*corpus) GTEST_SKIP() << "QUILLORA_UFO_CORPUS is not set";
  size_t read = 0;
  for (auto it = fs::recursive_directory_iterator(corpus); it != fs::recursive_directory_iterator(); ++it) {
    const auto ext = it->path().extension();
    if (ext == ".ufo" && it->is_directory()) {
      auto f = read_ufo(it->path(), Lang::Fr);
      EXPECT_TRUE(f) << it->path() << ": " << f.error();
      it.disable_recursion_pending();
      ++read;
    } else if (ext == ".designspace") {
      auto d = read_designspace(it->path(), Lang::Fr);
      EXPECT_TRUE(d) << it->path() << ": " << d.error().description;
      ++read;
    }
  }
  EXPECT_GT(read, 0u);
}
