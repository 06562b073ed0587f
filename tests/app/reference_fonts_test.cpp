#include <gtest/gtest.h>

#include <fstream>

#include "app/reference_fonts.h"
#include "binary/woff.h"
#include "binary/woff2.h"
#include "platform/files.h"
#include "app_fixture.h"
#include "test_support.h"

namespace quillora {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A curl on PATH that serves DejaVu Sans for addresses containing $SERVE, a
// listing for the directory address, 404 otherwise, and logs each address.
class ReferenceDownload : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    std::ofstream(bin.path() / "curl") << "#!/bin/sh\nout=\"\"; url=\"\"\n"
                                          "while [ $# -gt 0 ]; do case \"$1\" in -o) out=\"$2\"; shift;; *) url=\"$1\";; esac; shift; done\n"
                                          "echo \"$url\" >> \"" << (bin.path() / "log").string() << "\"\n"
                                          "case \"$url\" in\n"
                                          " *api.github.com*) printf '%s' \"$LISTING\" > \"$out\"; printf 200;;\n"
                                          " *\"$SERVE\"*) cp " << kDejaVu << " \"$out\"; printf 200;;\n"
                                          " *) printf 404;;\nesac\n";
    std::filesystem::permissions(bin.path() / "curl", std::filesystem::perms::owner_all);
  }
  std::string log() {
    std::ifstream in(bin.path() / "log");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  TempDir bin;
  EnvVar path{"PATH", (bin.path().string() + ":/usr/bin:/bin").c_str()};
};

TEST(ReferenceLicence, NotesAreCutAt60Characters) {
  const std::string sixty(60, 'a');
  EXPECT_EQ(reference_licence_note(sixty), sixty);
  EXPECT_EQ(reference_licence_note(sixty + "b"), std::string(59, 'a') + "…");
  EXPECT_EQ(reference_licence_note("Licensed under the SIL OPEN FONT LICENSE, Version 1.1"), "OFL");
  EXPECT_EQ(reference_licence_note(""), "");
}

TEST(ReferenceListing, OnlyBareTtfNamesAreUsed) {
  for (const char* bad : {"../x.ttf", "a/b.ttf", ".ttf", ".hidden.ttf", "a\\b.ttf", "x.otf", "a\nb.ttf"})
    EXPECT_FALSE(safe_listing_name(bad)) << bad;
  EXPECT_TRUE(safe_listing_name("Jost[wght].ttf"));
  EXPECT_EQ(encode_file_name("VovoruModa[opsz,wght].ttf"), "VovoruModa%5Bopsz%2Cwght%5D.ttf");
  EXPECT_EQ(pick_font_file({"Jost-Italic[wght].ttf", "Jost[wght].ttf", "Jost-Regular.ttf"}), "Jost[wght].ttf");
  EXPECT_EQ(pick_font_file({"Jost-Italic[wght].ttf", "Jost-Regular.ttf"}), "Jost-Regular.ttf");
}

TEST_F(ReferenceDownload, ARefusalKeepsThePreviousReference) {
  load_reference_font(s(), std::filesystem::path(kDejaVu));
  ASSERT_TRUE(s().reference_profile);
  EXPECT_EQ(s().status_text.rfind("Fantômes d’après\xC2\xA0: DejaVu Sans", 0), 0u) << s().status_text;
  const auto kept = s().reference_profile;
  TempDir d;
  std::ofstream(d.path() / "broken.WOFF2") << "not a font";
  load_reference_font(s(), d.path() / "broken.WOFF2");
  EXPECT_EQ(s().status_text, "Cette fonte ne peut pas servir de référence (illisible, ou sans H ni x).");
  EXPECT_EQ(s().reference_profile, kept);
  std::filesystem::copy_file(kDejaVu, d.path() / "sans-extension");
  load_reference_font(s(), d.path() / "sans-extension");
  EXPECT_NE(s().reference_profile, kept);
  load_reference_font_by_index(s(), 14);  // nothing, not even a message
  EXPECT_FALSE(s().reference_download);
}

TEST_F(ReferenceDownload, WoffAndWoff2AreDecodedWhateverTheCaseOfTheirExtension) {
  auto sfnt = read_file(kDejaVu);
  ASSERT_TRUE(sfnt);
  const ByteView view(reinterpret_cast<const uint8_t*>(sfnt->data()), sfnt->size());
  auto woff = write_woff(view);
  auto woff2 = write_woff2(view);
  ASSERT_TRUE(woff && woff2);
  TempDir d;
  const std::pair<const char*, const Bytes*> cases[] = {
      {"Ref.WOFF2", &*woff2}, {"Ref.Woff2", &*woff2}, {"Ref.woff", &*woff}, {"Ref.WOFF", &*woff}};
  for (const auto& c : cases) {
    s().reference_profile.reset();
    std::ofstream(d.path() / c.first, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.second->data()), std::streamsize(c.second->size()));
    load_reference_font(s(), d.path() / c.first);
    ASSERT_TRUE(s().reference_profile) << c.first << ": " << s().status_text;
    EXPECT_EQ(s().reference_profile->family, "DejaVu Sans") << c.first;
  }
}

TEST_F(ReferenceDownload, TheListingGivesTheFileWhenTheNamedOneIsMissing) {
  EnvVar serve("SERVE", "Jost%5Bwght%5D.ttf");
  EnvVar listing("LISTING", "[{\"name\":\"../x.ttf\"},{\"name\":\"Jost[wght].ttf\"}]");
  const ReferenceFontEntry entry{"Jost", "jost", "Jost-Missing.ttf", "", "", "https://example.org/jost", 1};
  auto got = reference_fonts_download(entry);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->filename(), "Jost[wght].ttf");
  EXPECT_FALSE(std::filesystem::exists(got->parent_path().parent_path() / "x.ttf"));
  EXPECT_NE(log().find("/ofl/jost/Jost%5Bwght%5D.ttf"), std::string::npos) << log();
}

TEST_F(ReferenceDownload, FailuresNameTheCodeAndKeepNothing) {
  EnvVar serve("SERVE", "nothing-served");
  EnvVar listing("LISTING", "[{\"name\":\"../x.ttf\"},{\"name\":\"a/b.ttf\"}]");
  const ReferenceFontEntry entry{"Jost", "jost", "Jost[wght].ttf", "", "", "https://example.org/jost", 1};
  auto got = reference_fonts_download(entry);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Jost : téléchargement impossible (code 404) ; vérifiez la connexion, ou prenez le fichier sur "
                         "https://example.org/jost");
  const auto cache = settings_dir() / "references";
  EXPECT_TRUE(std::filesystem::is_empty(cache));
  EnvVar no_curl("PATH", "/nonexistent");
  auto missing = reference_fonts_download(entry);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().rfind("curl : ", 0), 0u) << missing.error();
}

}  // namespace
}  // namespace quillora
