// The update check's pieces: versions, the manifest, the trusted addresses,
// local manifests under the test switch, and the texts of each outcome.
#include <fstream>

#include <gtest/gtest.h>

#include "app/services/update_check.h"
#include "test_support.h"

namespace quillora {
namespace {

// Follows the update check in the order its data travels: version text becomes three numbers,
// addresses are kept or emptied, a manifest becomes a Dispo or an UpdateFailure, and that outcome
// becomes a status line or nothing. The tests share no state, and most are tables of inputs with
// their expected results. Expectations assume a running version of 1.3.0, so they must move with
// it.
TEST(UpdateCheck, Versions) {
  using V = std::array<uint64_t, 3>;
  // An unreadable piece counts as zero and leaves the others in place, so 1.x.5 gives 1, 0, 5. A
  // number too large for 64 bits also gives zero instead of wrapping, and a fourth piece is
  // dropped.
  const std::pair<const char*, V> cases[] = {
      {"v1.2.3", {1, 2, 3}}, {"+1.2", {0, 0, 0}},       {" 1.4 ", {1, 4, 0}},    {"2.0.0-beta.1", {2, 0, 0}},
      {"1.3.0+build7", {1, 3, 0}}, {"vv2", {2, 0, 0}}, {"V2", {0, 0, 0}},       {"1.3.0.9", {1, 3, 0}},
      {"1.x.5", {1, 0, 5}},   {"1. 2 .3", {1, 2, 3}},   {"99999999999999999999", {0, 0, 0}},
  };
  for (const auto& [text, v] : cases) EXPECT_EQ(parse_version(text), v) << text;
  // Pieces compare as numbers: 10 is above 3, although "1.10.0" sorts before "1.3.0" as text.
  EXPECT_TRUE(is_newer_version("1.10.0"));
  EXPECT_FALSE(is_newer_version("1.3.0+build7"));
  EXPECT_FALSE(is_newer_version("1.2.99"));
}

TEST(UpdateCheck, TrustedAddresses) {
  // The host must be followed by a slash or the end of the text, so a longer host that merely
  // starts with a known one is refused, and so is a query placed straight after it.
  const std::pair<const char*, bool> cases[] = {
      {"https://brambleway.fr/page", true}, {"https://quillora.fr", true},     {"https://quillora.fr?x", false},
      {"HTTPS://quillora.fr", false},        {"https://quillora.fr/a b", false}, {"https://quillora.fr.evil/x", false},
      {"https://quillora.fr/a\\b", false},   {"https://quillora.fr/\xC2\x85", false},
  };
  for (const auto& [address, kept] : cases) EXPECT_EQ(trusted_address(address), kept ? address : "") << address;
}

TEST(UpdateCheck, ManifestsAndLocalFiles) {
  auto d = parse_dispo(R"({"notes":"https://evil.example","version":"2.0","x":1})");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->version, "2.0");
  EXPECT_TRUE(parse_dispo(R"(["2.0","d"])"));
  for (const char* bad : {"[]", R"({"version":"1","version":"2"})", R"({"version":2})", R"({"date":"x"})", "\"2.0\""})
    EXPECT_FALSE(parse_dispo(bad)) << bad;
  TempDir dir;
  const auto file = dir.path() / "ver sion.json";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // fetched.
  std::ofstream(file) << R"({"version":"1.3.0","url":"https://evil.example/x"})";
  const std::string address = "file://localhost" + dir.path().string() + "/ver%20sion.json";
  const auto local = fetch_update_manifest(address, true);
  ASSERT_TRUE(std::holds_alternative<Dispo>(local));
  // A foreign link is emptied, but the manifest itself is still accepted.
  EXPECT_EQ(std::get<Dispo>(local).url, "");
  EXPECT_EQ(std::get<UpdateFailure>(fetch_update_manifest(address, false)), UpdateFailure::Download);
  EXPECT_EQ(std::get<UpdateFailure>(fetch_update_manifest("http://quillora.fr/version.json", true)),
            UpdateFailure::Download);
  std::ofstream(dir.path() / "blank.json") << R"({"version":"  "})";
  // The file is read, but a blank version makes it unusable, hence Answer and not Download.
  EXPECT_EQ(std::get<UpdateFailure>(fetch_update_manifest((dir.path() / "blank.json").string(), true)),
            UpdateFailure::Answer);
  EXPECT_EQ(curl_arguments("https://quillora.fr/v.json"),
            (std::vector<std::string>{"-fsSL", "--proto", "=https", "--proto-redir", "=https", "--max-time", "5",
                                      "-A", "Quillora/1.3.0", "https://quillora.fr/v.json"}));
}

TEST(UpdateCheck, OutcomeTexts) {
  const UpdateOutcome current = Dispo{"1.3.0", "", "", ""};
  EXPECT_EQ(update_status_text(current, true, Lang::En), "Quillora 1.3.0 is up to date.");
  // With false, only a newer version produces a text; being up to date or failing stays silent.
  EXPECT_EQ(update_status_text(current, false, Lang::En), std::nullopt);
  EXPECT_EQ(update_status_text(UpdateOutcome(Dispo{"9.9.9", "", "", ""}), false, Lang::Fr),
            "Quillora 9.9.9 est disponible… (menu Aide)");
  EXPECT_EQ(update_status_text(UpdateOutcome(UpdateFailure::Download), true, Lang::Fr),
            "Impossible de vérifier les mises à jour (pas de connexion\xC2\xA0?).");
  EXPECT_EQ(update_status_text(UpdateOutcome(UpdateFailure::Answer), false, Lang::Fr), std::nullopt);
}

}  // namespace
}  // namespace quillora
