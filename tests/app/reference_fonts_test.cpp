/*
 * Checks how a reference font is downloaded, verified, decoded and loaded, with a shell script
 * placed first on PATH to answer as curl. The fixture writes that script into a temporary folder,
 * and tests steer it through environment variables that must be set before
 * reference_fonts_download runs. Results are read back from the returned path or error text, from
 * the references folder in the settings, and from the script's two logs. The licence, file name
 * and digest helpers work on plain strings and are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/services/reference_fonts.h"
#include "core/binary/woff.h"
#include "core/binary/woff2.h"
#include "platform/files.h"
#include "app_fixture.h"
#include "test_support.h"

namespace quillora {
namespace {

// The fixture copies, hashes and loads this file without a fallback, so the tests built on it need
// the font installed at this exact path.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A curl on PATH that serves DejaVu Sans for addresses containing $SERVE, a
// listing for the directory address, 404 otherwise, logs each address (and
// its whole argument list in "args") and exits with $EXIT. $SERVED names
// another file to serve.
class ReferenceDownload : public AppFixture {
 protected:
  // The script walks its arguments: -o takes the next one as the output, and any other overwrites
  // url, so the address must come last. The listing branch is tested before $SERVE. An empty or
  // unset SERVE would match any address, so a test that wants a 404 must set it to text that no
  // address contains. The printed HTTP code and the exit status are independent, which lets a test
  // pair a 200 with a failed transfer.
  void SetUp() override {
    AppFixture::SetUp();
    std::ofstream(bin.path() / "curl") << "#!/bin/sh\nout=\"\"; url=\"\"\n"
                                          "printf '%s\\n' \"$@\" >> \"" << (bin.path() / "args").string() << "\"\n"
                                          "while [ $# -gt 0 ]; do case \"$1\" in -o) out=\"$2\"; shift;; *) url=\"$1\";; esac; shift; done\n"
                                          "echo \"$url\" >> \"" << (bin.path() / "log").string() << "\"\n"
                                          "case \"$url\" in\n"
                                          " *api.github.com*) printf '%s' \"$LISTING\" > \"$out\"; printf 200;;\n"
                                          " *\"$SERVE\"*) cp \"${SERVED:-" << kDejaVu << "}\" \"$out\"; printf 200;;\n"
                                          " *) printf 404;;\nesac\nexit ${EXIT:-0}\n";
    // A newly written file has no execute bit; without it the PATH search would go past this
    // script to whatever curl /usr/bin holds.
    std::filesystem::permissions(bin.path() / "curl", std::filesystem::perms::owner_all);
  }
  // Gives an empty string when the script has not run yet, since iterating over a stream that
  // failed to open ends at once.
  std::string log(const char* name = "log") {
    std::ifstream in(bin.path() / name);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::string dejavu_digest() { return sha256_hex(*read_file(kDejaVu)); }
  // The directory iterator throws when the references folder does not exist, so this can only be
  // called once a download or the test itself has created it.
  static std::vector<std::filesystem::path> cached() {
    std::vector<std::filesystem::path> out;
    for (const auto& f : std::filesystem::directory_iterator(settings_dir() / "references")) out.push_back(f.path().filename());
    return out;
  }
  // Must stay declared before path, whose initializer reads bin.path(); members are built in
  // declaration order. The system folders stay on PATH because the script calls cp.
  TempDir bin;
  EnvVar path{"PATH", (bin.path().string() + ":/usr/bin:/bin").c_str()};
};

TEST(ReferenceLicence, NotesAreCutAt60Characters) {
  const std::string sixty(60, 'a');
  EXPECT_EQ(reference_licence_note(sixty), sixty);
  // 61 characters become 59 plus the ellipsis, so the result is again 60 characters long, though
  // the ellipsis takes three bytes in UTF-8.
  EXPECT_EQ(reference_licence_note(sixty + "b"), std::string(59, 'a') + "…");
  EXPECT_EQ(reference_licence_note("Licensed under the SIL OPEN FONT LICENSE, Version 1.1"), "OFL");
  EXPECT_EQ(reference_licence_note(""), "");
}

TEST(ReferenceListing, OnlyBareTtfNamesAreUsed) {
  // A listing name becomes a file name in the cache, so separators of both kinds, a leading dot, a
  // line break and other extensions are refused.
  for (const char* bad : {"../x.ttf", "a/b.ttf", ".ttf", ".hidden.ttf", "a\\b.ttf", "x.otf", "a\nb.ttf"})
    EXPECT_FALSE(safe_listing_name(bad)) << bad;
  EXPECT_TRUE(safe_listing_name("Jost[wght].ttf"));
  // Brackets and commas are usual in variable font names and must be escaped in the address: [
  // gives %5B, the comma %2C and ] %5D.
  EXPECT_EQ(encode_file_name("VovoruModa[opsz,wght].ttf"), "VovoruModa%5Bopsz%2Cwght%5D.ttf");
  // The upright variable font wins over the static Regular; once it is gone, Regular wins over the
  // variable italic.
  EXPECT_EQ(pick_font_file({"Jost-Italic[wght].ttf", "Jost[wght].ttf", "Jost-Regular.ttf"}), "Jost[wght].ttf");
  EXPECT_EQ(pick_font_file({"Jost-Italic[wght].ttf", "Jost-Regular.ttf"}), "Jost-Regular.ttf");
}

TEST_F(ReferenceDownload, ARefusalKeepsThePreviousReference) {
  load_reference_font(s(), std::filesystem::path(kDejaVu));
  ASSERT_TRUE(s().reference_profile);
  // Searching with rfind from position 0 is a prefix test, so the rest of the message may vary.
  EXPECT_EQ(s().status_text.rfind("Fantômes d’après\xC2\xA0: DejaVu Sans", 0), 0u) << s().status_text;
  const auto kept = s().reference_profile;
  TempDir d;
  std::ofstream(d.path() / "broken.WOFF2") << "not a font";
  // The failed load may change only the status text; the profile loaded before it has to survive.
  load_reference_font(s(), d.path() / "broken.WOFF2");
  EXPECT_EQ(s().status_text, "Cette fonte ne peut pas servir de référence (illisible, ou sans H ni x).");
  EXPECT_EQ(s().reference_profile, kept);
  std::filesystem::copy_file(kDejaVu, d.path() / "sans-extension");
  load_reference_font(s(), d.path() / "sans-extension");
  // The copy holds the same font, so the inequality shows that a new load took place, even for a
  // name without an extension.
  EXPECT_NE(s().reference_profile, kept);
  load_reference_font_by_index(s(), 14);  // nothing, not even a message
  EXPECT_FALSE(s().reference_download);
}

TEST_F(ReferenceDownload, WoffAndWoff2AreDecodedWhateverTheCaseOfTheirExtension) {
  auto sfnt = read_file(kDejaVu);
  ASSERT_TRUE(sfnt);
  // The view borrows the bytes of sfnt, which must therefore outlive both conversions below.
  const ByteView view(reinterpret_cast<const uint8_t*>(sfnt->data()), sfnt->size());
  auto woff = write_woff(view, Lang::Fr);
  auto woff2 = write_woff2(view, Lang::Fr);
  ASSERT_TRUE(woff && woff2);
  TempDir d;
  const std::pair<const char*, const Bytes*> cases[] = {
      {"Ref.WOFF2", &*woff2}, {"Ref.Woff2", &*woff2}, {"Ref.woff", &*woff}, {"Ref.WOFF", &*woff}};
  for (const auto& c : cases) {
    // Without the reset, the profile left by the previous case would satisfy the assertion even if
    // this load failed.
    s().reference_profile.reset();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the font is loaded.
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
  // The address of Jost-Missing.ttf does not contain $SERVE and gets a 404. The listing then
  // offers two names: ../x.ttf is refused, and Jost[wght].ttf, once escaped, matches $SERVE.
  const ReferenceFontEntry entry{"Jost", "jost", "Jost-Missing.ttf", "", "", "https://example.org/jost", 1};
  auto got = reference_fonts_download(entry);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->filename(), "Jost[wght].ttf");
  // This is where ../x.ttf would have landed if it had been joined to the cache folder.
  EXPECT_FALSE(std::filesystem::exists(got->parent_path().parent_path() / "x.ttf"));
  EXPECT_NE(log().find("/ofl/jost/Jost%5Bwght%5D.ttf"), std::string::npos) << log();
}

TEST_F(ReferenceDownload, FailuresNameTheCodeAndKeepNothing) {
  EnvVar serve("SERVE", "nothing-served");
  // Neither name passes the listing check, so the fallback has no candidate and the 404 is what
  // gets reported.
  EnvVar listing("LISTING", "[{\"name\":\"../x.ttf\"},{\"name\":\"a/b.ttf\"}]");
  const ReferenceFontEntry entry{"Jost", "jost", "Jost[wght].ttf", "", "", "https://example.org/jost", 1};
  auto got = reference_fonts_download(entry);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Jost : téléchargement impossible (code 404) ; vérifiez la connexion, ou prenez le fichier sur "
                         "https://example.org/jost");
  auto english = reference_fonts_download(entry, Lang::En);
  ASSERT_FALSE(english);
  EXPECT_EQ(english.error(), "Jost: download failed (code 404); check the connection, or get the file from "
                             "https://example.org/jost");
  const auto cache = settings_dir() / "references";
  // is_empty throws on an absent folder, so this also requires the cache folder to exist, with no
  // partial download left in it.
  EXPECT_TRUE(std::filesystem::is_empty(cache));
  // Hides both the script and the system's curl, so the program cannot be started at all; that
  // failure has its own message.
  EnvVar no_curl("PATH", "/nonexistent");
  auto missing = reference_fonts_download(entry);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().rfind("curl : ", 0), 0u) << missing.error();
}

// The other tests compute their expected digests with sha256_hex itself, so an error in it could
// cancel out there; fixed values catch it here.
TEST(ReferenceDigest, Sha256OfKnownTexts) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(ReferenceDownload, CurlGetsHttpsOnlyBoundedLiteralRequests) {
  EnvVar serve("SERVE", "Jost%5Bwght%5D.ttf");
  const ReferenceFontEntry entry{"Jost", "jost", "Jost[wght].ttf", "", "", "https://example.org/jost", 1};
  ASSERT_TRUE(reference_fonts_download(entry));
  // The call for the font: each call's arguments end with its address.
  const std::string address = "https://raw.githubusercontent.com/google/fonts/main/ofl/jost/Jost%5Bwght%5D.ttf";
  std::vector<std::string> args, call;
  std::istringstream lines(log("args"));
  for (std::string line; args.empty() && std::getline(lines, line);) {
    call.push_back(line);
    if (line == address) args = call;
    if (line.rfind("https://", 0) == 0) call.clear();
  }
  // Has to be an ASSERT, because args[14] is read next and would be out of bounds on a shorter
  // list.
  ASSERT_EQ(args.size(), 16u) << log("args");
  // The output is written one folder below the cache, not under its final name, so an unfinished
  // file is not taken for a cached font.
  EXPECT_EQ(std::filesystem::path(args[14]).parent_path().parent_path(), settings_dir() / "references");
  args[14] = "TEMPORARY";
  // =https allows that protocol alone, and --proto-redir repeats the limit for the redirects that
  // -L follows. --globoff stops curl from expanding brackets or braces in an address. 33554432
  // bytes is 32 × 1024 × 1024, or 32 MiB.
  EXPECT_EQ(args, (std::vector<std::string>{"-sL", "--proto", "=https", "--proto-redir", "=https", "--fail", "--globoff",
                                            "--max-time", "120", "--max-filesize", "33554432", "-w", "%{http_code}",
                                            "-o", "TEMPORARY", address}));
}

TEST_F(ReferenceDownload, AFileIsKeptOnlyWhenItsDigestMatches) {
  EnvVar serve("SERVE", "Ref.ttf");
  const std::string digest = dejavu_digest();
  const ReferenceFontEntry good{"Ref", "ref", "Ref.ttf", "", "", "https://example.org/ref", 1, digest.c_str()};
  // A cached font that is not the one the digest names is fetched again.
  std::filesystem::create_directories(settings_dir() / "references");
  // Stored under the entry's own file name, so a cache that looked at names alone would accept the
  // bold font.
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", settings_dir() / "references" / "Ref.ttf");
  auto got = reference_fonts_download(good);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(sha256_hex(*read_file(*got)), digest);
  EXPECT_NE(log().find("https://raw.githubusercontent.com/google/fonts/main/ofl/ref/Ref.ttf\n"), std::string::npos) << log();
  // Removes the good copy, so that the emptiness check below sees only what the refused downloads
  // leave.
  std::filesystem::remove_all(settings_dir() / "references");

  const std::string wrong(64, '0');
  const ReferenceFontEntry bad{"Ref", "ref", "Ref.ttf", "", "", "https://example.org/ref", 1, wrong.c_str()};
  for (Lang lang : {Lang::Fr, Lang::En}) {
    auto refused = reference_fonts_download(bad, lang);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), lang == Lang::En
                                   ? "Ref: the downloaded file does not match its expected SHA-256 digest; nothing was "
                                     "kept. Get the file from https://example.org/ref"
                                   : "Ref : le fichier reçu ne correspond pas à son empreinte SHA-256 attendue ; rien "
                                     "n’a été gardé. Prenez le fichier sur https://example.org/ref");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(cached().empty()) << cached().front();
  }
}

TEST_F(ReferenceDownload, AFailedTransferOrANonFontKeepsNothing) {
  TempDir d;
  std::ofstream(d.path() / "page.html") << std::string(5000, 'x');
  struct Case {
    const char* exit_code;
    std::string served;
  };
  // The first case serves a valid font, so only the exit status can cause the refusal; the second
  // succeeds as a transfer, so only the content can.
  const Case cases[] = {{"63", kDejaVu},  // past --max-filesize, after a 200
                        {"0", (d.path() / "page.html").string()}};
  for (const Case& c : cases) {
    EnvVar serve("SERVE", "ofl/");  // every file is served, the listing's too
    EnvVar served("SERVED", c.served.c_str());
    EnvVar exit_code("EXIT", c.exit_code);
    EnvVar listing("LISTING", "[{\"name\":\"Jost[wght].ttf\"}]");
    const ReferenceFontEntry entry{"Jost", "jost", "Jost-Regular.ttf", "", "", "https://example.org/jost", 1};
    auto got = reference_fonts_download(entry);
    ASSERT_FALSE(got) << c.served;
    EXPECT_NE(got.error().find("(code 200)"), std::string::npos) << got.error();
    EXPECT_TRUE(cached().empty()) << cached().front();
  }
}

}  // namespace
}  // namespace quillora
