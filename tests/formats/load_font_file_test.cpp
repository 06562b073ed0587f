#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "core/binary/woff.h"
#include "core/binary/woff2.h"
#include "core/common/opened_file.h"
#include "core/common/text.h"
#include "core/formats/load_font_file.h"
#include "core/model/glyph_set.h"
#include "core/project/project_file.h"
#include "test_support.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

const fs::path kThirdParty = QUILLORA_THIRD_PARTY_DATA;

void put(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

TEST(FontFileExtension, LastDotOfTheLastComponentLowerCased) {
  struct Case {
    const char* path;
    const char* extension;
  } cases[] = {
      {"Font.TTF", "ttf"},
      {"dir/font.Woff2", "woff2"},
      {"x.DESIGNSPACE", "designspace"},
      {"family.old.ufo", "ufo"},
      {"Family.ufo/", "ufo"},
      {"a.b/Family.GLYPHSPACKAGE", "glyphspackage"},
      {".quillora", ""},
      {"dir/.quillora", ""},
      {"font", ""},
      {"font.", ""},
      {"dir/..", ""},
      {"x.\xC3\x89TÉ", "été"},
      {"x.\xFF\xFE", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(font_file_extension(c.path), c.extension) << c.path;
}

TEST(LoadFontFile, ReadersChosenByExtensionWhateverTheCase) {
  TempDir dir;
  // The same UFO under an upper-case extension, and a designspace spelled so.
  fs::copy(kThirdParty / "mutatorsans" / "MutatorSansLightWide.ufo", dir.path() / "Light.UFO",
           fs::copy_options::recursive);
  auto ufo = load_font_file(dir.path() / "Light.UFO", Lang::Fr);
  ASSERT_TRUE(ufo) << ufo.error();
  EXPECT_EQ(ufo->masters.size(), 1u);
  EXPECT_NE(glyph_by_name(*ufo, "A"), nullptr);

  for (const char* name : {"MutatorSans.designspace"}) {
    auto ds = load_font_file(kThirdParty / "mutatorsans" / name, Lang::Fr);
    ASSERT_TRUE(ds) << ds.error();
    EXPECT_GE(ds->masters.size(), 4u);
  }

  auto glyphs = load_font_file(kThirdParty / "glyphs" / "GlyphsUnitTestSans3.glyphs", Lang::Fr);
  ASSERT_TRUE(glyphs) << glyphs.error();
  EXPECT_FALSE(glyphs->glyphs.empty());

  Font project = *ufo;
  ASSERT_TRUE(save_project(project, dir.path() / "saved.quillora", Lang::Fr));
  fs::copy_file(dir.path() / "saved.quillora", dir.path() / "OLD.InkHollow");
  for (const char* name : {"saved.quillora", "OLD.InkHollow"}) {
    auto reopened = load_font_file(dir.path() / name, Lang::Fr);
    ASSERT_TRUE(reopened) << name << ": " << reopened.error();
    EXPECT_EQ(reopened->glyphs.size(), ufo->glyphs.size()) << name;
  }
}

TEST(LoadFontFile, UnknownExtensionsAndUnreadableFilesFailWithAMessage) {
  TempDir dir;
  put(dir.path() / ".quillora", "{}");
  put(dir.path() / "font.json", "{}");
  put(dir.path() / "font.txt", "x");
  put(dir.path() / "font", "x");
  put(dir.path() / "font.", "x");
  for (const char* name : {".quillora", "font.json", "font.txt", "font", "font."}) {
    auto r = load_font_file(dir.path() / name, Lang::Fr);
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error(), "format non reconnu") << name;
  }
  {
    auto r = load_font_file(dir.path() / "font.txt", Lang::En);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "unrecognised format");
  }
  auto parent = load_font_file(dir.path() / "sub" / "..", Lang::Fr);
  ASSERT_FALSE(parent);
  EXPECT_EQ(parent.error(), "format non reconnu");

  // The extension decides, not the content: a TTF named .woff meets the WOFF reader.
  fs::copy_file(kThirdParty / "mutatorsans" / "MutatorSans.ttf", dir.path() / "x.woff");
  auto woff = load_font_file(dir.path() / "x.woff", Lang::Fr);
  ASSERT_FALSE(woff);
  auto ttf = read_file(dir.path() / "x.woff");
  ASSERT_TRUE(ttf);
  auto direct = read_woff(byte_view(*ttf), Lang::Fr);
  ASSERT_FALSE(direct);
  EXPECT_EQ(woff.error(), direct.error());

  // A missing compiled font and a folder where a file is expected report the read error.
  for (const char* name : {"missing.ttf", "folder.otf"}) {
    if (std::string(name) == "folder.otf") fs::create_directory(dir.path() / name);
    auto r = load_font_file(dir.path() / name, Lang::Fr);
    ASSERT_FALSE(r) << name;
    EXPECT_FALSE(r.error().empty()) << name;
  }
  auto missing_ufo = load_font_file(dir.path() / "missing.ufo", Lang::Fr);
  ASSERT_FALSE(missing_ufo);
  EXPECT_EQ(missing_ufo.error(), (dir.path() / "missing.ufo").string() + " n’existe pas : aucun fichier ni dossier de ce nom");
  put(dir.path() / "file.ufo", "x");
  auto file_ufo = load_font_file(dir.path() / "file.ufo", Lang::Fr);
  ASSERT_FALSE(file_ufo);
  EXPECT_EQ(file_ufo.error(), (dir.path() / "file.ufo").string() + " : pas un dossier UFO");
}

// A UFO of one glyph "A" carrying the code points, with `fontinfo` as the
// body of fontinfo.plist's dictionary.
void put_ufo(const fs::path& ufo, std::string_view fontinfo, std::string_view unicodes = "") {
  put(ufo / "metainfo.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>creator</key><string>test</string><key>formatVersion</key><integer>3</integer></dict></plist>)");
  put(ufo / "fontinfo.plist", fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>{}</dict></plist>)", fontinfo));
  put(ufo / "layercontents.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><array><string>public.default</string><string>glyphs</string></array></array></plist>)");
  put(ufo / "glyphs" / "contents.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>A</key><string>A_.glif</string></dict></plist>)");
  put(ufo / "glyphs" / "A_.glif", fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?>
<glyph name="A" format="2"><advance width="500"/>{}</glyph>)", unicodes));
}

// A unitsPerEm the font cannot hold unchanged stops the opening at the value,
// where it was opened as another number (0, 65535, a whole part).
TEST(LoadFontFile, UfoUnitsPerEmOutsideTheRangeIsRefusedByValue) {
  TempDir dir;
  const std::pair<const char*, const char*> refused[] = {
      {"<integer>-1000</integer>", "-1000"}, {"<integer>1000000000</integer>", "1000000000"},
      {"<real>1000.5</real>", "1000.5"},     {"<integer>0</integer>", "0"},       {"<integer>16385</integer>", "16385"},
  };
  for (const auto& [value, shown] : refused) {
    const fs::path ufo = dir.path() / "Bad.ufo";
    fs::remove_all(ufo);
    put_ufo(ufo, std::string("<key>unitsPerEm</key>") + value);
    auto font = load_font_file(ufo, Lang::Fr);
    ASSERT_FALSE(font) << value;
    EXPECT_EQ(font.error(), fmt::format("fontinfo.plist : unitsPerEm {} n’est pas un nombre entier de 16 à 16384", shown));
  }
  {
    auto font = load_font_file(dir.path() / "Bad.ufo", Lang::En);
    ASSERT_FALSE(font);
    EXPECT_EQ(font.error(), "fontinfo.plist: unitsPerEm 16385 is not a whole number from 16 to 16384");
  }
  {
    // A real that is no finite number is refused where it stands, whatever its key.
    const fs::path ufo = dir.path() / "Bad.ufo";
    fs::remove_all(ufo);
    put_ufo(ufo, "<key>unitsPerEm</key><real>nan</real>");
    auto font = load_font_file(ufo, Lang::Fr);
    ASSERT_FALSE(font);
    EXPECT_EQ(font.error(), "fontinfo.plist : <real> ne contient pas de nombre fini à la ligne 2, colonne 50");
  }
  for (int upm : {16, 2048, 16384}) {
    const fs::path ufo = dir.path() / fmt::format("Good{}.ufo", upm);
    put_ufo(ufo, fmt::format("<key>unitsPerEm</key><integer>{}</integer>", upm));
    auto font = load_font_file(ufo, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ(font->info.upm, upm);
  }
}

// Code points that are no characters leave the glyph with a named repair, as
// when a project is opened.
TEST(LoadFontFile, UfoCodePointsThatAreNoCharactersAreNamed) {
  TempDir dir;
  const fs::path ufo = dir.path() / "Points.ufo";
  put_ufo(ufo, "", R"(<unicode hex="0041"/><unicode hex="110000"/><unicode hex="D800"/>)");
  auto font = load_font_file(ufo, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  EXPECT_EQ(font->glyphs[0]->unicodes, std::vector<std::uint32_t>{0x41});
  ASSERT_EQ(font->opening_repairs.size(), 1u);
  EXPECT_TRUE(font->opening_repairs[0].first.starts_with("glyphe « A » : U+110000, U+D800 retirés "))
      << font->opening_repairs[0].first;
}

// A package whose glyph list is missing, empty or partial opens with every
// glyph file it holds, and says which files the list leaves out; saving over
// it (as the window and the command line save) keeps every glyph file, read
// and written again or left as it was.
TEST(LoadFontFile, UfoGlyphFilesTheListLeavesOutAreNamedAndKeptBySaving) {
  const std::string kB = "B_.glif (B), C_.glif (C)", kAB = "A_.glif (A), " + kB;
  const struct {
    const char* what;
    std::optional<std::string> contents;  // none: as put_ufo writes it, listing A alone; "": removed
    std::string read_fr, read_en;
  } cases[] = {
      {"partial", std::nullopt, "2 fichiers de glyphe, lus aussi, chacun sous le nom qu’il porte : " + kB,
       "2 glyph files, read too under the name each carries: " + kB},
      {"empty", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict/></plist>)",
       "3 fichiers de glyphe, lus aussi, chacun sous le nom qu’il porte : " + kAB,
       "3 glyph files, read too under the name each carries: " + kAB},
      {"missing", "", "3 fichiers de glyphe, lus aussi, chacun sous le nom qu’il porte : " + kAB,
       "3 glyph files, read too under the name each carries: " + kAB},
  };
  for (const auto& [what, contents, read_fr, read_en] : cases) {
    TempDir dir;
    const fs::path ufo = dir.path() / "Damaged.ufo";
    put_ufo(ufo, "<key>unitsPerEm</key><integer>1000</integer>");
    // Written by this program earlier, so that a save may replace it.
    put(ufo / "metainfo.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>creator</key><string>com.brambleway.quillora</string><key>formatVersion</key><integer>3</integer></dict></plist>)");
    put(ufo / "glyphs" / "B_.glif", R"(<glyph name="B" format="2"><advance width="600"/></glyph>)");
    put(ufo / "glyphs" / "C_.glif", R"(<glyph name="C" format="2"><advance width="700"/></glyph>)");
    const std::string broken = "<glyph";
    put(ufo / "glyphs" / "x.glif", broken);
    if (contents && contents->empty()) fs::remove(ufo / "glyphs" / "contents.plist");
    else if (contents) put(ufo / "glyphs" / "contents.plist", *contents);
    const struct {
      Lang lang;
      std::string read, left;
    } words[] = {
        {Lang::Fr, "calque « public.default » : contents.plist ne liste pas " + read_fr,
         "calque « public.default » : contents.plist ne liste pas 1 fichier de glyphe, laissé de côté et gardé dans le "
         "paquet : x.glif (illisible)"},
        {Lang::En, "layer \"public.default\": contents.plist does not list " + read_en,
         "layer \"public.default\": contents.plist does not list 1 glyph file, left unread and kept in the package: "
         "x.glif (unreadable)"},
    };
    for (const auto& w : words) {
      auto font = load_font_file(ufo, w.lang);
      ASSERT_TRUE(font) << what << ": " << font.error();
      ASSERT_EQ(font->opening_repairs.size(), 1u) << what;
      const std::string& said = w.lang == Lang::Fr ? font->opening_repairs[0].first : font->opening_repairs[0].second;
      EXPECT_EQ(said, w.read + "\n" + w.left) << what;
    }
    auto font = load_font_file(ufo, Lang::En);
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ(font->glyphs.size(), 3u) << what;
    ASSERT_TRUE(save_font_file(*font, ufo, Lang::En)) << what;
    std::ifstream in(ufo / "glyphs" / "x.glif");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), broken) << what;
    auto again = load_font_file(ufo, Lang::En);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->glyphs.size(), 3u) << what;
    for (const auto& [name, width] : {std::pair{"A", 500}, {"B", 600}, {"C", 700}}) {
      auto index = glyph_index(*again, name);
      ASSERT_TRUE(index) << what << " " << name;
      EXPECT_EQ(again->glyphs[*index]->layers.at("m01").width, width) << what << " " << name;
    }
    // Only the broken file is left out now.
    ASSERT_EQ(again->opening_repairs.size(), 1u);
    EXPECT_EQ(again->opening_repairs[0].second.find("read too"), std::string::npos) << again->opening_repairs[0].second;
  }
}

// Opens the write end of a named pipe after a while, so that a reader waiting
// on the pipe is freed (it then reads nothing) and a test that should never
// have opened the pipe fails instead of hanging.
class PipeRelease {
 public:
  explicit PipeRelease(fs::path pipe)
      : thread_([pipe = std::move(pipe), done = done_.get_future()]() {
          if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
          if (const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
        }) {}
  ~PipeRelease() {
    done_.set_value();
    thread_.join();
  }

 private:
  std::promise<void> done_;
  std::thread thread_;
};

TEST(LoadFontFile, OnlyRegularFilesAndFoldersAreOpened) {
  TempDir dir;
  // A named pipe of each reader's kind, and a link to a device that never
  // ends, are refused by name before anything is read.
  for (const char* name : {"pipe.ttf", "pipe.woff2", "pipe.quillora", "pipe.glyphs", "pipe.designspace"}) {
    const fs::path pipe = dir.path() / name;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    PipeRelease release(pipe);
    auto r = load_font_file(pipe, Lang::Fr);
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error(), fmt::format("«\u00a0{}\u00a0» n’est ni un fichier ordinaire ni un dossier\u00a0: il n’est "
                                     "pas lu", name));
  }
  fs::create_symlink("/dev/zero", dir.path() / "zero.ttf");
  auto zero = load_font_file(dir.path() / "zero.ttf", Lang::Fr);
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error(), "«\u00a0zero.ttf\u00a0» n’est ni un fichier ordinaire ni un dossier\u00a0: il n’est pas lu");
  {
    auto r = load_font_file(dir.path() / "zero.ttf", Lang::En);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "“zero.ttf” is neither a regular file nor a folder: it is not read");
  }
  // A link to a font is followed.
  fs::create_symlink(kThirdParty / "mutatorsans" / "MutatorSans.ttf", dir.path() / "linked.ttf");
  EXPECT_TRUE(load_font_file(dir.path() / "linked.ttf", Lang::Fr));
}

TEST(LoadFontFile, LargeFilesAreRefusedBeforeTheyAreRead) {
  TempDir dir;
  // Files without data blocks (sparse): their size costs no disk.
  auto sized = [&](const char* name, std::uint64_t size, std::string_view head) {
    const fs::path path = dir.path() / name;
    put(path, head);
    fs::resize_file(path, size);
    return path;
  };
  const std::uint64_t over = kOpenedFileLimit + 1;
  for (const char* name : {"big.ttf", "big.woff", "big.quillora", "big.glyphs"}) {
    auto r = load_font_file(sized(name, over, "wOFF"), Lang::Fr);
    ASSERT_FALSE(r) << name;
    EXPECT_NE(r.error().find(fmt::format("«\u00a0{}\u00a0» dépasse 2\u00a0Gio\u00a0: il n’est pas lu", name)),
              std::string::npos) << r.error();
  }
  {
    auto r = load_font_file(dir.path() / "big.ttf", Lang::En);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "“big.ttf” is larger than 2\u00a0GiB: it is not read");
  }
  // Within the limit, a compiled font or a WOFF whose first bytes are not
  // its format's is refused by those bytes alone, with the reader's message.
  const std::uint64_t large = std::uint64_t{1} << 30;
  auto ttf = load_font_file(sized("zeros.ttf", large, ""), Lang::Fr);
  ASSERT_FALSE(ttf);
  EXPECT_EQ(ttf.error(), "version sfnt 0x00000000 invalide : ce n’est pas une fonte");
  auto woff = load_font_file(sized("zeros.woff", large, "wOF2"), Lang::Fr);
  ASSERT_FALSE(woff);
  EXPECT_EQ(woff.error(), "pas un fichier WOFF");
  auto woff2 = load_font_file(sized("zeros.woff2", large, "wOFF"), Lang::Fr);
  ASSERT_FALSE(woff2);
  EXPECT_EQ(woff2.error(), "pas un fichier WOFF2");
}

TEST(LoadFontFile, ComponentLoopsOfAUfoAreBrokenOnceEach) {
  TempDir dir;
  const fs::path ufo = dir.path() / "Loop.ufo";
  put(ufo / "metainfo.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>creator</key><string>test</string><key>formatVersion</key><integer>3</integer></dict></plist>)");
  put(ufo / "layercontents.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><array><string>public.default</string><string>glyphs</string></array></array></plist>)");
  put(ufo / "glyphs" / "contents.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>A</key><string>A_.glif</string><key>B</key><string>B_.glif</string></dict></plist>)");
  put(ufo / "glyphs" / "A_.glif", R"(<?xml version="1.0" encoding="UTF-8"?>
<glyph name="A" format="2"><advance width="500"/><outline><component base="B"/></outline></glyph>)");
  put(ufo / "glyphs" / "B_.glif", R"(<?xml version="1.0" encoding="UTF-8"?>
<glyph name="B" format="2"><advance width="500"/><outline><component base="A"/></outline></glyph>)");
  auto font = load_font_file(ufo, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  EXPECT_FALSE(find_component_cycle(*font).has_value());
  ASSERT_EQ(font->broken_cycles.size(), 1u);
  EXPECT_NE(font->broken_cycles[0].find("→"), std::string::npos);

  // A project already breaks its loops when it is read: the opener adds nothing.
  ASSERT_TRUE(save_project(*font, dir.path() / "loop.quillora", Lang::Fr));
  auto project = load_font_file(dir.path() / "loop.quillora", Lang::Fr);
  ASSERT_TRUE(project) << project.error();
  EXPECT_FALSE(find_component_cycle(*project).has_value());
}

}  // namespace

TEST(LoadFontFile, CompiledFontsAndTheirWebContainersImport) {
  TempDir dir;
  auto bytes_of = [](const fs::path& p) {
    auto r = read_file(p);
    return r ? Bytes(r->begin(), r->end()) : Bytes{};
  };
  auto write = [](const fs::path& p, const Bytes& b) {
    ASSERT_TRUE(write_file_safely(p, std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
  };
  const Bytes vf = bytes_of(kThirdParty / "mutatorsans" / "MutatorSans-VF.ttf");
  const Bytes names = bytes_of(fs::path(QUILLORA_TEST_DATA) / "import" / "names.ttf");
  auto woff = write_woff(vf, Lang::Fr);
  auto woff2 = write_woff2(vf, Lang::Fr);
  ASSERT_TRUE(woff && woff2);
  write(dir.path() / "VF.TTF", vf);
  write(dir.path() / "vf.woff", *woff);
  write(dir.path() / "vf.woff2", *woff2);
  write(dir.path() / "cff.otf", bytes_of(fs::path(QUILLORA_TEST_DATA) / "import" / "cff.otf"));
  write(dir.path() / "two.ttc", bytes_of(fs::path(QUILLORA_TEST_DATA) / "import" / "two_fonts.ttc"));
  write(dir.path() / "loops.otc", names);  // the extension picks the importer, not the content
  const struct {
    const char* name;
    size_t glyphs, masters;
  } cases[] = {{"VF.TTF", 49, 7}, {"vf.woff", 49, 7}, {"vf.woff2", 49, 7},
               {"cff.otf", 3, 1}, {"two.ttc", 2, 1},  {"loops.otc", 14, 1}};
  for (const auto& c : cases) {
    auto font = load_font_file(dir.path() / c.name, Lang::Fr);
    ASSERT_TRUE(font) << c.name << ": " << font.error();
    EXPECT_EQ(font->glyphs.size(), c.glyphs) << c.name;
    EXPECT_EQ(font->masters.size(), c.masters) << c.name;
    EXPECT_TRUE(font->import_report) << c.name;
    EXPECT_FALSE(find_component_cycle(*font).has_value()) << c.name;
  }
  // The importer breaks the loop; the opener finds none left and lists it once.
  auto loops = load_font_file(dir.path() / "loops.otc", Lang::Fr);
  ASSERT_TRUE(loops);
  EXPECT_EQ(loops->broken_cycles.size(), 1u);
  // Bytes that are no font give the reader's message, whatever the extension.
  write(dir.path() / "junk.ttf", Bytes(64, 0x20));
  auto junk = load_font_file(dir.path() / "junk.ttf", Lang::Fr);
  ASSERT_FALSE(junk);
  EXPECT_FALSE(junk.error().empty());
}
