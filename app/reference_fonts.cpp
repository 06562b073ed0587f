/*
 * Loads the font whose measurements serve as the ghost reference, from the built-in fallback, a
 * file the user picks, or a catalogue entry downloaded into a cache folder. A catalogue choice
 * starts a background task that returns a path or an error; poll_reference_download collects it
 * and passes the path to load_reference_font, the one place that replaces the profile, the saved
 * setting and the ghost cache. The download tries the file name of the table first, then asks the
 * folder listing for another. A font that cannot be measured leaves the previous reference in use.
 */
#include "app/reference_fonts.h"

#include <fmt/format.h>

#include "app/app_state.h"
#include "app/resources/embedded.h"
#include "app/saving.h"
#include "app/settings.h"
#include "binary/loaded_font.h"
#include "binary/woff.h"
#include "binary/woff2.h"
#include "glyphdata/proposals.h"
#include "json/reader.h"
#include "json/value.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/process.h"
#include "unicode/unicode.h"

namespace quillora {
namespace {

// Both prefixes end with a slash, since the entry's folder name is appended directly.
constexpr const char* kRawBase = "https://raw.githubusercontent.com/google/fonts/main/ofl/";
constexpr const char* kListingBase = "https://api.github.com/repos/google/fonts/contents/ofl/";

bool en(const AppState& s) { return s.lang == Lang::En; }

// An error counts as size 0, so a missing file fails the size test of readable_font without a
// separate check.
std::uintmax_t file_size_or_zero(const std::filesystem::path& p) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(p, ec);
  return ec ? 0 : n;
}

// A download kept only when it is a font file the reader opens.
bool readable_font(const std::filesystem::path& p) {
  if (file_size_or_zero(p) <= 1000) return false;
  auto bytes = read_file(p);
  return bytes && static_cast<bool>(load_binary_font(Bytes(bytes->begin(), bytes->end())));
}

// Fetches into a temporary sibling, kept under `target` only after status
// 200 and a successful font read; the status text either way.
Result<std::string> fetch_font(const std::string& address, const std::filesystem::path& target) {
  // The partial file sits in the target's own folder, so the rename stays within one directory and
  // a half-written download never bears the final name.
  const auto partial = target.parent_path() / (target.filename().string() + ".partiel");
  auto status = curl_download(address, partial);
  std::error_code ec;
  // A status of "200" does not tell the caller that the file was kept: a web page served with 200
  // fails the font read and is dropped, yet the status returned is still "200".
  if (status && *status == "200" && readable_font(partial)) std::filesystem::rename(partial, target, ec);
  // Clears what a refused download left; after a successful rename there is nothing under this
  // name and the call does nothing.
  std::filesystem::remove(partial, ec);
  return status;
}

}  // namespace

// The position in this table is the index that load_reference_font_by_index takes and that the
// download outcome carries back. File names are written plainly, brackets included, because they
// also name the cached file; encode_file_name escapes them for the address.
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

// Gives a short licence text for the status line. Letters are lowered in ASCII only, enough to
// find the English phrase whatever its case. Other texts are cut by characters, not bytes, so an
// accented letter is never split. An empty licence gives an empty note.
std::string reference_licence_note(const std::string& licence) {
  std::string lower;
  for (char c : licence) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower.find("open font license") != std::string::npos) return "OFL";
  std::vector<size_t> starts;  // the byte offset of each character
  for (size_t i = 0; i < licence.size();) {
    starts.push_back(i);
    unicode::next_utf8_char(licence, i);
  }
  if (starts.size() <= 60) return licence;
  // starts[59] is where the 60th character begins, so 59 characters remain and the ellipsis makes
  // 60. A text of exactly 60 characters has already been returned whole.
  return licence.substr(0, starts[59]) + "…";
}

// Without a path the built-in fallback font is measured. A file that cannot be read, decoded or
// measured leaves `profile` empty, and these cases share the one message below; nothing but the
// status text has changed by then.
void load_reference_font(AppState& s, const std::optional<std::filesystem::path>& path) {
  std::optional<ReferenceProfile> profile;
  if (!path) {
    const auto& f = resources::font_sans_fallback;
    profile = measure_reference_font(Bytes(f.data, f.data + f.size));
  } else if (auto bytes = read_file(*path)) {
    const std::string name = path->filename().string();
    const auto dot = name.rfind('.');
    // The extension is what follows the last dot: "a.b.WOFF2" gives "woff2" once lowered. A name
    // without a dot gives none and is measured as a plain font file.
    std::string ext = dot == std::string::npos || name == ".." ? "" : name.substr(dot + 1);
    for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const ByteView view(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (ext == "woff" || ext == "woff2") {
      // WOFF and WOFF2 wrap or compress the font tables, so they are unpacked before measuring.
      auto decoded = ext == "woff" ? read_woff(view) : read_woff2(view);
      if (decoded) profile = measure_reference_font(std::move(*decoded));
    } else {
      profile = measure_reference_font(Bytes(bytes->begin(), bytes->end()));
    }
  }
  if (!profile) {
    s.status_text = en(s) ? "This font cannot serve as a reference (unreadable, or without H and x)."
                          : "Cette fonte ne peut pas servir de référence (illisible, ou sans H ni x).";
    return;
  }
  const std::string note = reference_licence_note(profile->licence);
  // Built before the profile is moved from below, as it still reads the family name.
  s.status_text = fmt::format("{}{} {}{}", en(s) ? "Ghosts after" : "Fantômes d’après", en(s) ? ":" : "\xC2\xA0:",
                              profile->family, note.empty() ? "" : " (" + note + ")");
  // Each success makes a new object, which poll_reference_download relies on to tell a loaded font
  // from a refused one.
  s.reference_profile = std::make_shared<const ReferenceProfile>(std::move(*profile));
  s.settings.ghost_font = path ? lossy_text(path->string()) : std::string();
  save_settings(s.settings);
  reset_ghost_cache(s.ghosts);
  s.edit_generation += 1;
}

void load_reference_font_by_index(AppState& s, size_t index) {
  if (index >= kReferenceFonts.size()) return;
  // Copied, and captured by value below, so the task holds its own entry and does not touch the
  // application state from its thread of work.
  const ReferenceFontEntry entry = kReferenceFonts[index];
  s.reference_download = spawn_task<DownloadOutcome>(
      s.edit_generation, s.active, entry.name, [entry, index](TaskProgress&) {
        DownloadOutcome out;
        out.index = index;
        auto got = reference_fonts_download(entry);
        if (got) out.path = *got;
        else out.error = got.error();
        return out;
      });
  s.status_text = fmt::format("{}{} {}", entry.name, en(s) ? ":" : "\xC2\xA0:", en(s) ? "downloading…" : "téléchargement…");
}

// Meant to be called repeatedly: it returns at once while the task is pending. Once the outcome is
// taken the handle is dropped, so a result is handled a single time. A cancelled task ends without
// a message.
void poll_reference_download(AppState& s) {
  if (!s.reference_download) return;
  auto outcome = take_task_outcome(*s.reference_download);
  if (outcome.kind == OutcomeKind::Pending) return;
  s.reference_download.reset();
  if (outcome.kind == OutcomeKind::Cancelled) return;
  // The kind is tested first because a failed task has no value to look into. A task can also
  // finish normally and carry an error instead of a path, when the download itself did not
  // succeed.
  if (outcome.kind == OutcomeKind::Failed || !outcome.value->path) {
    show_error(s, outcome.kind == OutcomeKind::Failed ? outcome.text : outcome.value->error);
    return;
  }
  const ReferenceFontEntry& entry = kReferenceFonts[outcome.value->index];
  // Holding the old profile keeps its address from being reused, so the pointer comparison after
  // loading is reliable. If the pointer has not changed, the font was refused and the message set
  // by load_reference_font must stay.
  const auto before = s.reference_profile;
  load_reference_font(s, outcome.value->path);
  if (s.reference_profile && s.reference_profile != before)
    s.status_text = fmt::format("{} {} · {} · {}", en(s) ? "Reference:" : "Référence\xC2\xA0:", s.reference_profile->family,
                                font_licence_label(*s.reference_profile, en(s)), entry.page);
}

void choose_reference_font(AppState& s) {
  auto chosen = open_file_dialog(en(s) ? "Ghost reference font" : "Fonte de référence des fantômes",
                                 {FileFilter{"TrueType / OpenType / WOFF", {"ttf", "otf", "woff", "woff2"}}});
  // The first test covers a dialog that failed, the second one that gave no path; either way the
  // current reference stays.
  if (chosen && *chosen) load_reference_font(s, **chosen);
}

// The whole name must match, ignoring ASCII case: "jost" starts the download of Jost. An unknown
// name does nothing.
void classic_command(AppState& s, const std::string& name) {
  auto lower = [](std::string t) {
    for (char& c : t) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t;
  };
  for (size_t i = 0; i < kReferenceFonts.size(); ++i)
    if (lower(kReferenceFonts[i].name) == lower(name)) return load_reference_font_by_index(s, i);
}

// Percent-encodes byte by byte: "Jost[wght].ttf" becomes "Jost%5Bwght%5D.ttf", and a comma becomes
// %2C. A slash is escaped too, so this takes a single file name, not a path. The unsigned type
// keeps std::isalnum defined for bytes above 127.
std::string encode_file_name(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += char(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

// The name comes from a downloaded listing and becomes a file name in the cache, so separators,
// control characters and a leading dot are refused. The length test runs before the substr that
// needs four characters. The extension must be in lower case.
bool safe_listing_name(const std::string& name) {
  if (name.size() <= 4 || name.front() == '.' || name.substr(name.size() - 4) != ".ttf") return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

// Three passes, from the best match to the last resort: an upright file with axes in brackets,
// then a Regular, then whatever .ttf comes first. From X-Italic[wght].ttf, X-Regular.ttf and
// X[wght].ttf it takes the last.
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

// The body goes to `target` and -w prints the status code, so the process output holds just that
// code. A 404 is therefore a successful result with the text "404", its error page written to
// `target`; callers must compare the status. Plain http is refused, for redirects as well.
Result<std::string> curl_download(const std::string& address, const std::filesystem::path& target) {
  ProcessRequest request;
  request.program = "curl";
  request.args = {"-sL", "--proto", "=https", "--proto-redir", "=https", "--max-time", "120",
                  "-w", "%{http_code}", "-o", target.string(), address};
  // Ten seconds more than curl's own limit, so curl normally stops by itself first.
  request.time_limit = std::chrono::seconds(130);
  auto done = run_process(request);
  if (!done) return fail("curl : " + done.error().description);
  std::string out = lossy_text(done->out);
  const auto a = out.find_first_not_of(" \t\r\n"), b = out.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

Result<std::filesystem::path> reference_fonts_download(const ReferenceFontEntry& e) {
  namespace fs = std::filesystem;
  const fs::path cache = settings_dir() / "references";
  std::error_code ec;
  fs::create_directories(cache, ec);
  if (ec) return fail(ec.message());
  const fs::path target = cache / e.file;
  // A cached copy that still reads as a font is returned without using the network.
  if (readable_font(target)) return target;
  const std::string family = std::string(kRawBase) + e.folder;
  auto first = fetch_font(family + "/" + encode_file_name(e.file), target);
  if (!first) return fail(first.error());
  // The result is dropped on purpose: a missing licence file does not make the font download fail.
  auto licence = [&] { (void)curl_download(family + "/OFL.txt", cache / (std::string(e.folder) + "-OFL.txt")); };
  if (fs::exists(target)) {
    licence();
    return target;
  }
  const fs::path listing = cache / (std::string(e.folder) + ".json");
  auto listed = curl_download(std::string(kListingBase) + e.folder, listing);
  if (!listed) return fail(listed.error());
  // Another status skips to the final message. So does a listing of an unexpected shape: each
  // level of the JSON is tested, and what does not fit adds no name.
  if (*listed == "200") {
    std::vector<std::string> names;
    if (auto text = read_file(listing)) {
      JsonReader r(*text);
      JsonValue v;
      if (read_json(r, v))
        if (auto* items = std::get_if<JsonValue::Array>(&v.data))
          for (const JsonValue& item : *items)
            if (auto* object = std::get_if<JsonValue::Object>(&item.data))
              if (auto it = object->find("name"); it != object->end())
                if (auto* name = std::get_if<std::string>(&it->second.data))
                  if (safe_listing_name(*name)) names.push_back(*name);
    }
    // The listing has served once its names are read; removing it here also covers the returns
    // below.
    fs::remove(listing, ec);
    if (auto chosen = pick_font_file(names)) {
      const fs::path chosen_path = cache / *chosen;
      auto second = fetch_font(family + "/" + encode_file_name(*chosen), chosen_path);
      if (!second) return fail(second.error());
      if (fs::exists(chosen_path)) {
        licence();
        return chosen_path;
      }
    }
  }
  fs::remove(listing, ec);
  // The code shown is that of the first attempt, under the table's file name, even when the
  // listing was tried afterwards.
  return fail(fmt::format("{} : téléchargement impossible (code {}) ; vérifiez la connexion, ou prenez le fichier sur {}",
                          e.name, *first, e.page));
}

}  // namespace quillora
