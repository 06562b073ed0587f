// The hand-off to the review program: links in both directions, the inbox
// watcher, and the editor's handling of the requests it receives.
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "app/services/review_bridge.h"
#include "app/shell/documents.h"
#include "app/shell/opening.h"
#include "app_fixture.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

TEST(ReviewLinks, EncodingAndParsing) {
  // The colon, the backslash and the space are escaped, while the slash and the characters - _ . ~
  // stay as they are.
  EXPECT_EQ(percent_encode_value("C:\\Fonts\\My Font.quillora"), "C%3A%5CFonts%5CMy%20Font.quillora");
  EXPECT_EQ(percent_encode_value("é/-_.~"), "%C3%A9/-_.~");
  // Code 0 stands for a glyph without a code point. When it is the only one, the link carries no
  // codes part at all.
  ReviewLink out{"Sans", {"A"}, {0}, fs::path("C:\\Fonts\\My Font.quillora")};
  EXPECT_EQ(review_link_text(BridgeRole::ReviewProgram, out),
            "quillora-control://glyphes?fichier=C%3A%5CFonts%5CMy%20Font.quillora&famille=Sans&noms=A");
  out.codes = {0x41};
  EXPECT_TRUE(review_link_text(BridgeRole::ReviewProgram, out).ends_with("&noms=A&codes=41"));

  auto link = parse_bridge_link("quillora://x?noms=a+b&codes=41+zz", BridgeRole::Editor);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->names, (std::vector<std::string>{"a", "b"}));
  // A code that cannot be read becomes 0 instead of being dropped, so each code stays in line with
  // the name at the same position.
  EXPECT_EQ(link->codes, (std::vector<uint32_t>{0x41, 0}));
  // Three refusals: no glyph names, the scheme addressed to the other program, and a scheme whose
  // letter case differs.
  EXPECT_FALSE(parse_bridge_link("quillora://glyphes?famille=Sans", BridgeRole::Editor));
  EXPECT_FALSE(parse_bridge_link("quillora-control://glyphes?noms=a", BridgeRole::Editor));
  EXPECT_FALSE(parse_bridge_link("Quillora://glyphes?noms=a", BridgeRole::Editor));
  // Empty values count as absent, so neither the one before nor the one after replaces the real
  // path.
  link = parse_bridge_link("quillora://glyphes?fichier=&fichier=C%3A%2Fa.ufo&fichier=", BridgeRole::Editor);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->file, fs::path("C:/a.ufo"));
  // An escape cut short stays as written. A complete one that yields invalid UTF-8, such as the
  // lone byte E9, becomes U+FFFD.
  link = parse_bridge_link("quillora://g?noms=x%4&famille=%e9", BridgeRole::Editor);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->names, std::vector<std::string>{"x%4"});
  EXPECT_EQ(link->family, "\xEF\xBF\xBD");
  // Codes are hexadecimal with an optional plus sign. FFFFFFFF is the largest that fits in 32
  // bits; 100000000 needs one more bit and gives 0.
  const std::pair<const char*, uint32_t> codes[] = {{"41", 0x41}, {"+1F600", 0x1F600}, {"+", 0}, {"-", 0},
                                                    {"FFFFFFFF", 0xFFFFFFFF}, {"100000000", 0}, {"g", 0}};
  for (const auto& [t, v] : codes) EXPECT_EQ(parse_code_point(t), v) << t;
  EXPECT_EQ(family_key("My Font-Bold"), family_key("myfontbold"));
}

TEST(ReviewLinks, DecodedValuesHoldingAControlCharacterRefuseTheLink) {
  // (link, refused for a control character)
  const std::pair<const char*, bool> cases[] = {
      {"quillora://glyphes?fichier=/f/real.ttf%00.glyphs", true},
      {"quillora://glyphes?fichier=/f/a%0A.ufo&noms=A", true},
      {"quillora://glyphes?famille=A%09B&noms=A", true},
      {"quillora://glyphes?noms=A%7F", true},
      {"quillora://glyphes?noms=A%C2%85", true},
      {"quillora://glyphes?fichier=/f/%C3%A9t%C3%A9.ufo&noms=A%C2%A0B", false},
      {"quillora://glyphes?noms=A+B", false},
  };
  for (const auto& [text, refused] : cases) {
    // Starts at the opposite of the expected value, so the parser has to set the flag for accepted
    // links as well.
    bool control = !refused;
    const auto link = parse_bridge_link(text, BridgeRole::Editor, &control);
    EXPECT_EQ(link.has_value(), !refused) << text;
    EXPECT_EQ(control, refused) << text;
  }
}

class ReviewRequests : public AppFixture {
 protected:
  fs::path inbox() { return *bridge_dir() / "quillora"; }
  void drop(const std::string& name, const std::string& link) {
    fs::create_directories(inbox());
    // The blanks and the line break around the link check that the watcher trims what it reads.
    std::ofstream(inbox() / name) << "  " << link << "\n";
  }
  // The watcher's pass, then the frame's handling.
  void frame_with_requests() {
    // The pass has to come first: it collects what the inbox holds, and the step then acts on it
    // within the same frame.
    bridge_watcher_pass(BridgeRole::Editor, memory);
    review_requests_step(s(), ctx);
  }
  WatcherMemory memory;
};

TEST_F(ReviewRequests, TheLastLinkOfAFrameOpensItsGlyphsByNameOrCode) {
  install_document(s(), drawn_font(3, "My Font"), std::nullopt);  // g0 a, g1 b, g2 c
  drop("100.url", "quillora://glyphes?famille=my-font&noms=g1");
  // The name zz is unknown, but its code 63 in hexadecimal is the letter c, which finds g2. The
  // second code is 0, so g0 is found by its name. The family matches despite its letter case.
  drop("200.url", "quillora://glyphes?famille=MY%20FONT&noms=zz+g0&codes=63+0");
  drop("300.tmp", "quillora://glyphes?famille=my-font&noms=g0");
  frame_with_requests();
  EXPECT_EQ(doc(s()).view, View::Edit);
  EXPECT_EQ(doc(s()).editor.tabs, (std::vector<std::string>{"g2", "g0"}));
  EXPECT_EQ(s().status_text, "Depuis Quillora Control\xC2\xA0: zz g0");
  EXPECT_FALSE(s().review_request);
  // The request met, the window comes to the front, once.
  EXPECT_EQ(ctx.raised, 1);
  // The earlier request is used up although only the last one was acted on; the .tmp file is
  // neither read nor removed.
  EXPECT_FALSE(fs::exists(inbox() / "100.url"));
  EXPECT_TRUE(fs::exists(inbox() / "300.tmp"));
  // A heartbeat of this process was written.
  EXPECT_TRUE(fs::exists(*bridge_dir() / "quillora.txt"));
}

TEST_F(ReviewRequests, RequestsForAnOpenSourceShowThatDocumentInsteadOfACopy) {
  const fs::path ufo = fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSansLightCondensed.ufo";
  // The source becomes document 0 and the drawn font installed next takes the front, so a return
  // to index 0 shows that the request switched documents.
  open_path_now(s(), ufo);
  install_document(s(), drawn_font(2, "Autre"), std::nullopt);
  ASSERT_EQ(s().documents.size(), 2u);
  ASSERT_FALSE(doc(s()).path);  // a source is never saved in place
  // The file under another written form, then the very path.
  drop("100.url", "quillora://glyphes?fichier=" + percent_encode_value((ufo.parent_path() / "." / ufo.filename()).string()) +
                      "&noms=A");
  frame_with_requests();
  EXPECT_EQ(s().active, 0u);
  drop("200.url", "quillora://glyphes?fichier=" + percent_encode_value(ufo.string()) + "&noms=B");
  frame_with_requests();
  EXPECT_EQ(s().documents.size(), 2u);
  EXPECT_EQ(s().active, 0u);
  EXPECT_EQ(doc(s()).view, View::Edit);
  EXPECT_EQ(doc(s()).editor.tabs, std::vector<std::string>{"B"});
  EXPECT_FALSE(s().review_request);
}

TEST_F(ReviewRequests, StaleFilesAreDroppedAndUnmatchedRequestsGiveUpAfterSixSeconds) {
  drop("100.url", "quillora://glyphes?noms=A");
  // The age is read from the file's modification time, so moving it back 200 seconds replaces the
  // wait.
  timespec old[2] = {{std::time(nullptr) - 200, 0}, {std::time(nullptr) - 200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (inbox() / "100.url").c_str(), old, 0), 0);
  frame_with_requests();
  EXPECT_FALSE(fs::exists(inbox() / "100.url"));
  EXPECT_FALSE(s().review_request);

  drop("200.url", "quillora://glyphes?famille=Absente&noms=A+B");
  frame_with_requests();
  // A request without a matching document is kept for a while, since the user may still open the
  // source.
  ASSERT_TRUE(s().review_request);
  // Moving the start back seven seconds passes the six-second limit without sleeping.
  s().review_request_time -= std::chrono::seconds(7);
  review_requests_step(s(), ctx);
  EXPECT_FALSE(s().review_request);
  // The literals are split because A is a hexadecimal digit: written directly after \xA0, it would
  // be read as part of the escape.
  EXPECT_EQ(s().status_text, "Ouvrez la source de «\xC2\xA0" "Absente\xC2\xA0» dans Quillora pour modifier «\xC2\xA0" "A "
                             "B\xC2\xA0».");
  // Requests that found no document leave the window where it is.
  EXPECT_EQ(ctx.raised, 0);
}

TEST_F(ReviewRequests, ARequestCutShortByANulOrLargerThanOneMebibyteIsDroppedWithAWord) {
  TempDir dir;
  const fs::path ttf = dir.path() / "real.ttf";
  std::ofstream(ttf) << "not opened";
  // The kind is read past the NUL ("…glyphs"), the open would stop at it.
  drop("100.url", "quillora://glyphes?fichier=" + percent_encode_value(ttf.string()) + "%00.glyphs&noms=A");
  frame_with_requests();
  EXPECT_FALSE(s().review_request);
  EXPECT_FALSE(s().opening);
  EXPECT_TRUE(s().documents.empty() || !doc(s()).path);
  EXPECT_EQ(s().status_text,
            "Demande de Quillora Control ignorée (100.url)\xC2\xA0: une de ses valeurs contient un caractère de contrôle.");

  // The family alone fills 1 << 20 bytes, exactly one mebibyte, so the rest of the link takes the
  // file over the limit.
  drop("200.url", "quillora://glyphes?noms=A&famille=" + std::string(size_t(1) << 20, 'x'));
  s().lang = Lang::En;
  // The pass reports news even though it kept no request, because the step that follows still has
  // a message to show.
  EXPECT_TRUE(bridge_watcher_pass(BridgeRole::Editor, memory));
  review_requests_step(s(), ctx);
  EXPECT_FALSE(fs::exists(inbox() / "200.url"));
  EXPECT_FALSE(s().review_request);
  EXPECT_EQ(s().status_text, "Request from Quillora Control dropped (200.url): it is larger than 1\xC2\xA0MiB.");
}

TEST_F(ReviewRequests, NothingIsSentWhenTheReviewProgramIsNeitherRunningNorInstalled) {
  // With nothing to find on PATH and no heartbeat file, both ways of reaching the review program
  // are closed.
  EnvVar path("PATH", "/nonexistent");
  const auto out = send_review_link(BridgeRole::ReviewProgram, ReviewLink{"F", {"A"}, {}, std::nullopt}, true);
  EXPECT_EQ(out.kind, SendKind::NotInstalled);
  EXPECT_FALSE(fs::exists(*bridge_dir() / "control"));
  // A heartbeat that names a program is never trusted to start it; a fresh one
  // means the program runs and reads its inbox.
  std::ofstream(*bridge_dir() / "control.txt") << "1\n/bin/sh\n";
  EXPECT_EQ(send_review_link(BridgeRole::ReviewProgram, ReviewLink{"F", {"A"}, {}, std::nullopt}, true).kind,
            SendKind::Sent);
  // Each comparison adds 0 or 1, so this counts the .url files; just one means that the first,
  // refused call left none behind.
  size_t requests = 0;
  for (const auto& e : fs::directory_iterator(*bridge_dir() / "control")) requests += e.path().extension() == ".url";
  EXPECT_EQ(requests, 1u);
  struct stat st {};
  ASSERT_EQ(::stat(bridge_dir()->c_str(), &st), 0);
  // Only the owner may enter the folder, which keeps other accounts from reading requests or
  // dropping their own.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace quillora
