/*
 * Gets a font's bytes, measures them and installs the result as the reference the ghosts are drawn
 * from. A download runs as a task: load_reference_font_by_index starts it with its own copies of
 * what it needs, reference_fonts_download fills the cache, and poll_reference_download hands the
 * resulting path to load_reference_font on the frame. That last method alone replaces the profile,
 * so the built-in font, a chosen file and a download meet the same test. Fetched files are checked
 * in a private folder and then renamed into the cache.
 */
#include "app/services/reference_fonts.h"

#include <nettle/sha2.h>

#include <fmt/format.h>

#include <functional>

#include "app/shell/app_state.h"
#include "app/resources/embedded.h"
#include "app/shell/saving.h"
#include "app/shell/settings.h"
#include "core/binary/loaded_font.h"
#include "core/binary/woff.h"
#include "core/binary/woff2.h"
#include "core/glyphdata/proposals.h"
#include "core/json/reader.h"
#include "core/json/value.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/process.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// The folder and the encoded file name are appended as they are, so the closing slash is needed:
// "jost" gives ".../ofl/jost/Jost%5Bwght%5D.ttf".
constexpr const char* kRawBase = "https://raw.githubusercontent.com/google/fonts/main/ofl/";
// Asked only when the file name in the table brought no readable font.
constexpr const char* kListingBase = "https://api.github.com/repos/google/fonts/contents/ofl/";


// An error, a missing file included, counts as zero bytes and so falls under the 1000-byte floor
// of the checks; the error_code form keeps it from throwing.
std::uintmax_t file_size_or_zero(const std::filesystem::path& p) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(p, ec);
  return ec ? 0 : n;
}

// Whether downloaded bytes may be kept as the entry's font.
enum class Check { Good, NotFont, WrongDigest };

// The order of the tests matters to reference_fonts_download: an unreadable file is NotFont even
// when its digest differs too, which lets the search go on, while WrongDigest ends it. 1000 bytes
// are refused, 1001 go to the font reader.
Check check_font(const std::string& bytes, const char* digest) {
  if (bytes.size() <= 1000 || !load_binary_font(Bytes(bytes.begin(), bytes.end()), Lang::Fr)) return Check::NotFont;
  // The comparison is exact text, so a digest written in capitals would not match what sha256_hex
  // gives.
  if (digest && sha256_hex(bytes) != digest) return Check::WrongDigest;
  return Check::Good;
}

// The size is asked first, so a missing file or a short error page is refused without being read.
Check check_font_file(const std::filesystem::path& p, const char* digest) {
  if (file_size_or_zero(p) <= 1000) return Check::NotFont;
  auto bytes = read_file(p);
  return bytes ? check_font(*bytes, digest) : Check::NotFont;
}

// A transfer that ran but brought nothing usable is still a Fetched, with NotFont and the status;
// the surrounding Result fails only when the private folder or curl itself could not be had.
struct Fetched {
  std::string status;
  Check check = Check::NotFont;  // Good: the target now holds the file
};

// Fetches into a new private folder of the cache, so that nothing half
// written or refused ever bears the target's name, and renames the file in
// only after status 200 and `check` says Good.
Result<Fetched> fetch_into(const std::string& address, const std::filesystem::path& target,
                           const std::function<Check(const std::filesystem::path&)>& check) {
  // Made beside the target, so that the rename stays within one folder tree and replaces the
  // target in one step. The target's parent must therefore exist already.
  auto folder = make_private_temp_dir_in(target.parent_path(), ".telechargement-");
  if (!folder) return fail(folder.error().description);
  const auto partial = *folder / "fichier";
  auto status = curl_download(address, partial);
  Fetched out;
  std::error_code ec;
  if (status) {
    out.status = *status;
    // With another status the check is not called and the verdict stays NotFont.
    if (out.status == "200") out.check = check(partial);
    if (out.check == Check::Good) {
      std::filesystem::rename(partial, target, ec);
      // This also catches a check that accepts anything: when curl failed after a 200, for
      // instance on the size limit, curl_download has removed the partial file and there is
      // nothing to rename.
      if (ec) out.check = Check::NotFont;
    }
  }
  // Runs before the error return below, so a failed transfer leaves no folder behind either. Its
  // own failure is ignored.
  std::filesystem::remove_all(*folder, ec);
  if (!status) return fail(status.error());
  return out;
}

Result<Fetched> fetch_font(const std::string& address, const std::filesystem::path& target, const char* digest) {
  return fetch_into(address, target, [digest](const std::filesystem::path& p) { return check_font_file(p, digest); });
}

}  // namespace

// The position in this table is the index that tasks carry and that poll_reference_download looks
// up again. The folder and file fields become parts of both the address and the cache names. The
// array size is fixed in the header: a shorter list would still compile, with null names from
// which classic_command would build strings.
const std::array<ReferenceFontEntry, 14> kReferenceFonts = {{
    {"Pinyon Script", "pinyonscript", "PinyonScript-Regular.ttf",
     "script copperplate (anglaise des maîtres graveurs, XVIIIe) · référence pour une écriture liée", "Nicole Fally",
     "https://fonts.google.com/specimen/Pinyon+Script", 60},
    {"Great Vibes", "greatvibes", "GreatVibes-Regular.ttf", "script de plume souple, plus libre que la copperplate",
     "Robert Leuschke", "https://fonts.google.com/specimen/Great+Vibes", 130},
    {"Dancing Script", "dancingscript", "DancingScript[wght].ttf", "script casual au pinceau, graisse variable",
     "Pablo Impallari", "https://fonts.google.com/specimen/Dancing+Script", 130},
    {"Cardo", "cardo", "Cardo-Regular.ttf", "aldine vénitienne (Bembo, 1495)", "David Perry",
     "https://fonts.google.com/specimen/Cardo", 350},
    {"EB Garamond", "ebgaramond", "EBGaramond[wght].ttf", "garalde parisienne (Garamont, XVIe)", "Georg Duffner, Octavio Pardo",
     "https://fonts.google.com/specimen/EB+Garamond", 850},
    {"Libre Caslon Text", "librecaslontext", "LibreCaslonText[wght].ttf", "romain anglais (Caslon, XVIIIe)",
     "Pablo Impallari, Rodrigo Fuenzalida", "https://fonts.google.com/specimen/Libre+Caslon+Text", 130},
    {"Libre Baskerville", "librebaskerville", "LibreBaskerville[wght].ttf", "réale de transition (Baskerville, 1757)",
     "Pablo Impallari, Rodrigo Fuenzalida", "https://fonts.google.com/specimen/Libre+Baskerville", 170},
    {"Bodoni Moda", "bodonimoda", "BodoniModa[opsz,wght].ttf", "didone (Bodoni, fin XVIIIe)", "Owen Earl",
     "https://fonts.google.com/specimen/Bodoni+Moda", 160},
    {"Rokkitt", "rokkitt", "Rokkitt[wght].ttf", "mécane géométrique (Rockwell, 1934)", "Vernon Adams",
     "https://fonts.google.com/specimen/Rokkitt", 200},
    {"Libre Franklin", "librefranklin", "LibreFranklin[wght].ttf", "grotesque américaine (Franklin Gothic, 1902)",
     "Pablo Impallari, Rodrigo Fuenzalida", "https://fonts.google.com/specimen/Libre+Franklin", 190},
    {"Jost", "jost", "Jost[wght].ttf", "linéale géométrique (Futura, 1927)", "Owen Earl",
     "https://fonts.google.com/specimen/Jost", 135},
    {"Source Sans 3", "sourcesans3", "SourceSans3[wght].ttf", "linéale humaniste contemporaine", "Paul D. Hunt",
     "https://fonts.google.com/specimen/Source+Sans+3", 300},
    {"UnifrakturMaguntia", "unifrakturmaguntia", "UnifrakturMaguntia-Book.ttf", "fraktur (Peter Wiegel)", "J. 'Mach' Wust",
     "https://fonts.google.com/specimen/UnifrakturMaguntia", 90},
    {"Recursive", "recursive", "Recursive[CASL,CRSV,MONO,slnt,wght].ttf",
     "variable à cinq axes, de la chasse fixe au casual : la fonte du logotype", "Arrow Type",
     "https://fonts.google.com/specimen/Recursive", 2400},
}};

std::string reference_licence_note(const std::string& licence) {
  std::string lower;
  for (char c : licence) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower.find("open font license") != std::string::npos) return "OFL";
  // Counting characters, not bytes, keeps the cut from splitting a UTF-8 sequence. For 61 times
  // "é" (122 bytes), starts[59] is 118: 59 letters stay and the ellipsis makes 60.
  std::vector<size_t> starts;  // the byte offset of each character
  for (size_t i = 0; i < licence.size();) {
    starts.push_back(i);
    unicode::next_utf8_char(licence, i);
  }
  if (starts.size() <= 60) return licence;
  return licence.substr(0, starts[59]) + "…";
}

// Each way of failing leaves the profile empty, so all of them meet in one refusal below, and the
// state is changed only after it.
void load_reference_font(AppState& s, const std::optional<std::filesystem::path>& path) {
  std::optional<ReferenceProfile> profile;
  if (!path) {
    const auto& f = resources::font_sans_fallback;
    profile = measure_reference_font(Bytes(f.data, f.data + f.size));
  } else if (auto bytes = read_file(*path)) {
    const std::string name = path->filename().string();
    const auto dot = name.rfind('.');
    // The text after the last dot, even when that dot comes first: "Jost.WOFF2" gives "WOFF2", and
    // a file named ".woff" counts as WOFF here.
    std::string ext = dot == std::string::npos || name == ".." ? "" : name.substr(dot + 1);
    for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The view borrows the bytes just read, which must outlive the decoding.
    const ByteView view(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (ext == "woff" || ext == "woff2") {
      auto decoded = ext == "woff" ? read_woff(view, s.lang) : read_woff2(view, s.lang);
      if (decoded) profile = measure_reference_font(std::move(*decoded));
    } else {
      // Any other extension, or none, is measured as it stands: the content decides, not the name.
      profile = measure_reference_font(Bytes(bytes->begin(), bytes->end()));
    }
  }
  if (!profile) {
    s.status_text = tr(s.lang, "Cette fonte ne peut pas servir de référence (illisible, ou sans H ni x).",
                       "This font cannot serve as a reference (unreadable, or without H and x).");
    return;
  }
  // Taken, like the status text, before the profile is moved away below.
  const std::string note = reference_licence_note(profile->licence);
  s.status_text = fmt::format("{}{} {}{}", tr(s.lang, "Fantômes d’après", "Ghosts after"), tr(s.lang, "\xC2\xA0:", ":"),
                              profile->family, note.empty() ? "" : " (" + note + ")");
  // Each accepted load makes a new object, which is how poll_reference_download recognises
  // success. Holders of the previous profile keep theirs alive.
  s.reference_profile = std::make_shared<const ReferenceProfile>(std::move(*profile));
  s.settings.ghost_font = path ? lossy_text(path->string()) : std::string();
  save_settings(s.settings);
  // The cached ghosts were made from the previous profile. Raising the edit generation also makes
  // a modified document due for a new rescue copy, since rescue_copy_needed compares that counter.
  reset_ghost_cache(s.ghosts);
  s.edit_generation += 1;
}

// The task captures the entry, index and language by value and does not touch the application
// state, which may change while it runs. Storing the new task replaces the one held before.
void load_reference_font_by_index(AppState& s, size_t index) {
  if (index >= kReferenceFonts.size()) return;
  const ReferenceFontEntry entry = kReferenceFonts[index];
  s.reference_download = spawn_task<DownloadOutcome>(
      s.edit_generation, s.active, entry.name, [entry, index, lang = s.lang](TaskProgress&) {
        DownloadOutcome out;
        out.index = index;
        auto got = reference_fonts_download(entry, lang);
        if (got) out.path = *got;
        else out.error = got.error();
        return out;
      });
  s.status_text =
      fmt::format("{}{} {}", entry.name, tr(s.lang, "\xC2\xA0:", ":"), tr(s.lang, "téléchargement…", "downloading…"));
}

void poll_reference_download(AppState& s) {
  if (!s.reference_download) return;
  auto outcome = take_task_outcome(*s.reference_download);
  if (outcome.kind == OutcomeKind::Pending) return;
  // Dropped before the answer is handled, so that each answer is used once and the next frame
  // finds nothing to poll.
  s.reference_download.reset();
  if (outcome.kind == OutcomeKind::Cancelled) return;
  // A failed task is tested first because its message is in the outcome's text; only a finished
  // one has a value to look into.
  if (outcome.kind == OutcomeKind::Failed || !outcome.value->path) {
    show_error(s, outcome.kind == OutcomeKind::Failed ? outcome.text : outcome.value->error);
    return;
  }
  const ReferenceFontEntry& entry = kReferenceFonts[outcome.value->index];
  // Holding the old profile keeps its address from being reused, so a different pointer afterwards
  // surely means a new profile. When the load refuses the file, the pointer is unchanged and the
  // refusal's status text stays.
  const auto before = s.reference_profile;
  load_reference_font(s, outcome.value->path);
  if (s.reference_profile && s.reference_profile != before)
    s.status_text =
        fmt::format("{} {} · {} · {}", tr(s.lang, "Référence\xC2\xA0:", "Reference:"), s.reference_profile->family,
                    font_licence_label(*s.reference_profile, s.lang), entry.page);
}

void choose_reference_font(AppState& s) {
  auto chosen = open_file_dialog(tr(s.lang, "Fonte de référence des fantômes", "Ghost reference font"),
                                 {FileFilter{"TrueType / OpenType / WOFF", {"ttf", "otf", "woff", "woff2"}}});
  // The outer test is for a dialog that failed, the inner one for a user who chose nothing; both
  // leave the reference as it is.
  if (chosen && *chosen) load_reference_font(s, **chosen);
}

// The whole name must match: "eb garamond" starts entry 4, "garamond" alone does nothing, and an
// unknown name is ignored silently.
void classic_command(AppState& s, const std::string& name) {
  auto lower = [](std::string t) {
    for (char& c : t) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t;
  };
  for (size_t i = 0; i < kReferenceFonts.size(); ++i)
    if (lower(kReferenceFonts[i].name) == lower(name)) return load_reference_font_by_index(s, i);
}

std::string sha256_hex(std::string_view bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest);
  std::string out;
  // The padding to two digits matters: a byte 0x0a must give "0a", so that 32 bytes make 64
  // characters and can equal a stored digest.
  for (uint8_t b : digest) out += fmt::format("{:02x}", b);
  return out;
}

std::string encode_file_name(const std::string& name) {
  std::string out;
  // Read as unsigned, since a negative char would be outside what isalnum accepts and would print
  // wrongly in hexadecimal. "Jost[wght].ttf" becomes "Jost%5Bwght%5D.ttf".
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += char(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

// An accepted name is joined to the cache folder, so separators and a leading dot are refused,
// which rules out "../a.ttf". The ending is compared with its case, and ".ttf" alone is too short.
bool safe_listing_name(const std::string& name) {
  if (name.size() <= 4 || name.front() == '.' || name.substr(name.size() - 4) != ".ttf") return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

std::vector<std::string> listed_font_names(std::string_view listing) {
  std::vector<std::string> names;
  JsonReader r(listing);
  JsonValue v;
  // An item of another shape is skipped without losing the rest, and an answer that is an object,
  // not an array, gives no names. The listing's order is kept, and pick_font_file takes the first
  // match in it.
  if (read_json(r, v))
    if (auto* items = std::get_if<JsonValue::Array>(&v.data))
      for (const JsonValue& item : *items)
        if (auto* object = std::get_if<JsonValue::Object>(&item.data))
          if (auto it = object->find("name"); it != object->end())
            if (auto* name = std::get_if<std::string>(&it->second.data))
              if (safe_listing_name(*name)) names.push_back(*name);
  return names;
}

// Three separate passes let the preference win over the order: from "A-Regular.ttf" and then
// "A[wght].ttf" the second is taken, because the bracket marks a variable font. The last pass may
// return an italic when nothing better is listed.
std::optional<std::string> pick_font_file(const std::vector<std::string>& names) {
  auto ends = [](const std::string& s, std::string_view t) { return s.size() >= t.size() && s.substr(s.size() - t.size()) == t; };
  for (const auto& n : names)
    if (ends(n, ".ttf") && n.find('[') != std::string::npos && n.find("Italic") == std::string::npos) return n;
  for (const auto& n : names)
    if (ends(n, "Regular.ttf")) return n;
  for (const auto& n : names)
    if (ends(n, ".ttf")) return n;
  return std::nullopt;
}

Result<std::string> curl_download(const std::string& address, const std::filesystem::path& target) {
  ProcessRequest request;
  request.program = "curl";
  // https only, redirects included; a refused status, a file past 32 MiB or
  // two minutes end the transfer as failed; the address is taken literally.
  request.args = {"-sL", "--proto", "=https", "--proto-redir", "=https", "--fail", "--globoff",
                  "--max-time", "120", "--max-filesize", "33554432",
                  "-w", "%{http_code}", "-o", target.string(), address};
  // Ten seconds more than curl's own limit, so that curl normally ends by itself and still prints
  // its status.
  request.time_limit = std::chrono::seconds(130);
  auto done = run_process(request);
  if (!done) return fail("curl : " + done.error().description);
  // A transfer curl gave up on is not an error of this method: the file goes and the status, such
  // as "404", is still returned. The callers tell the cases apart by that text.
  if (!done->succeeded()) {
    std::error_code ec;
    std::filesystem::remove(target, ec);
  }
  std::string out = lossy_text(done->out);
  const auto a = out.find_first_not_of(" \t\r\n"), b = out.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

// Tries the cache, then the file name of the table, then the name picked from the folder's
// listing. It blocks while curl runs, which is why it is called from a task.
Result<std::filesystem::path> reference_fonts_download(const ReferenceFontEntry& e, Lang lang) {
  namespace fs = std::filesystem;
  const fs::path cache = settings_dir() / "references";
  std::error_code ec;
  fs::create_directories(cache, ec);
  if (ec) return fail(ec.message());
  const fs::path target = cache / e.file;
  // A cached file is checked as a new download is; a refused one is fetched again.
  if (check_font_file(target, e.sha256) == Check::Good) return target;
  fs::remove(target, ec);
  // For the licence text and the listing, which are not fonts: a status of 200 is enough.
  const auto any_file = [](const fs::path&) { return Check::Good; };
  const std::string family = std::string(kRawBase) + e.folder;
  // Called with Good or WrongDigest only. On a wrong digest fetch_into has not renamed the file,
  // so the message's claim that nothing was kept holds. The licence text is fetched beside the
  // font, and failing to get it does not refuse the font.
  auto kept = [&](const Fetched& got, const fs::path& path) -> Result<fs::path> {
    if (got.check == Check::WrongDigest)
      return fail(tr(lang,
                     fmt::format("{} : le fichier reçu ne correspond pas à son empreinte SHA-256 attendue ; rien n’a "
                                 "été gardé. Prenez le fichier sur {}",
                                 e.name, e.page),
                     fmt::format("{}: the downloaded file does not match its expected SHA-256 digest; nothing was "
                                 "kept. Get the file from {}",
                                 e.name, e.page)));
    (void)fetch_into(family + "/OFL.txt", cache / (std::string(e.folder) + "-OFL.txt"), any_file);
    return path;
  };
  auto first = fetch_font(family + "/" + encode_file_name(e.file), target, e.sha256);
  // Here curl could not run or no folder could be made, so the listing is not tried; a refused
  // status comes back as NotFont and goes on to it.
  if (!first) return fail(first.error());
  if (first->check != Check::NotFont) return kept(*first, target);
  const fs::path listing = cache / (std::string(e.folder) + ".json");
  auto listed = fetch_into(std::string(kListingBase) + e.folder, listing, any_file);
  if (!listed) return fail(listed.error());
  if (listed->check == Check::Good) {
    std::vector<std::string> names;
    if (auto text = read_file(listing)) names = listed_font_names(*text);
    fs::remove(listing, ec);
    if (auto chosen = pick_font_file(names)) {
      const fs::path chosen_path = cache / *chosen;
      // The entry's digest applies to the picked file as well, so another file than the expected
      // one is still refused.
      auto second = fetch_font(family + "/" + encode_file_name(*chosen), chosen_path, e.sha256);
      if (!second) return fail(second.error());
      if (second->check != Check::NotFont) return kept(*second, chosen_path);
    }
  }
  fs::remove(listing, ec);
  // The code shown is that of the first attempt, even when the listing was tried after it.
  return fail(tr(lang,
                 fmt::format("{} : téléchargement impossible (code {}) ; vérifiez la connexion, ou prenez le "
                             "fichier sur {}",
                             e.name, first->status, e.page),
                 fmt::format("{}: download failed (code {}); check the connection, or get the file from {}", e.name,
                             first->status, e.page)));
}

}  // namespace quillora
