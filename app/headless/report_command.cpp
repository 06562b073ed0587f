// `--inspect`: a report on a font file, in the order a designer reads it
// (repairs made while reading, the glyph set, each master, axes and
// instances, then the checks), and the compiled font when a path is given.
#include <chrono>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "app/headless/headless.h"
#include "app/shell/lang_text.h"
#include "core/batch/batch.h"
#include "core/binary/loaded_font.h"
#include "core/formats/import/import_report.h"
#include "core/fontbuild/font_build.h"
#include "core/fontbuild/vertical_metrics.h"
#include "core/common/io_error_text.h"
#include "core/common/text.h"
#include "core/formats/load_font_file.h"
#include "core/glyphdata/cursive.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace quillora {

namespace {

// Gives a form such as {"wght": 700.0, "wdth": 100.0}; with no axis in the location it gives {}.
std::string location_text(const Location& location) {
  std::string out = "{";
  bool first = true;
  for (const auto& [tag, value] : location) {
    if (!first) out += ", ";
    first = false;
    out += quoted_text(tag) + ": " + with_decimal(value);
  }
  return out + "}";
}

// Looks through all the layers, so one drawn layer is enough to make the glyph not empty. A
// component counts as drawing even when the glyph has no contour of its own, so no glyph falls
// under both "empty" and "with components" in the report. A glyph without layers is empty.
bool glyph_is_empty(const Glyph& glyph) {
  for (const auto& [key, layer] : glyph.layers) {
    if (!layer.contours.empty() || !layer.components.empty()) return false;
  }
  return true;
}

// One component in one layer is enough: a glyph mixing contours and components counts here too.
bool glyph_has_components(const Glyph& glyph) {
  for (const auto& [key, layer] : glyph.layers) {
    if (!layer.components.empty()) return true;
  }
  return false;
}

// Adds up the row sizes, since the kerning is stored as one row per first side. An entry counts by
// being there, whatever its value, zero included.
std::size_t kerning_pairs(const Master& master) {
  std::size_t n = 0;
  for (const auto& [first, row] : master.kerning) n += row.size();
  return n;
}

// Counts lines whether or not the last one ends with a newline: "a\nb" and "a\nb\n" both give 2,
// "\n" gives 1 and an empty text 0.
std::size_t line_count(std::string_view text) {
  std::size_t n = 0, start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    ++n;
    // Must leave here: npos + 1 wraps to 0, and the loop would start over from the beginning
    // without end.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return n;
}

// Holds the font until the process ends and never frees it: it stays
// reachable (a leak checker sees it held), and the system takes its memory
// back at once at the exit.
void keep_to_the_end(Font font) {
  // Held by pointer because a static vector by value would be destroyed at exit, freeing the fonts
  // after all. It is created at the first call; later calls add to it.
  static auto* kept = new std::vector<Font>();
  kept->push_back(std::move(font));
}

}  // namespace

// The report goes out in full before any compilation, so a failed build still leaves it in `out`.
// `process_ends` counts only without a `ttf` path: with one, the font is given to the build
// instead of being kept.
Status run_inspect_command(const std::filesystem::path& file,
                           const std::optional<std::filesystem::path>& ttf, Lang lang, std::ostream& out,
                           bool process_ends) {
  // The report and the build never save the font: what a UFO keeps only for
  // a save is left out.
  auto loaded = load_font_file(file, lang, {.package_files = false});
  if (!loaded) return fail(loaded.error());
  Font& font = *loaded;

  // The repairs come first and print only when there were some: a file read without repair starts
  // directly with the glyph line.
  if (font.repaired_count != 0) {
    out << counted_format_plain(
        tr(lang,
           "  {} {valeur non finie réparée|valeurs non finies réparées} à la lecture (nœuds, chasses ou crénage "
           "retirés) : réenregistrer pour fixer le fichier\n",
           "  {} non-finite {value|values} repaired on reading (nodes, advances or kerning removed): save again "
           "to fix the file\n"),
        lang, font.repaired_count);
  }
  for (const auto& [french, english] : font.opening_repairs)
    out << tr(lang, "  changé à la lecture : ", "  changed on reading: ") << tr(lang, french, english)
        << tr(lang, " (réenregistrer pour fixer le fichier)\n", " (save again to fix the file)\n");
  if (font.import_report) out << tr(lang, "  import : ", "  import: ") << import_report_text(*font.import_report, lang) << '\n';
  for (const auto& cycle : font.broken_cycles) {
    out << fmt::format(
        fmt::runtime(
            tr(lang,
               "  composants en cycle rompus à la lecture : {} (le dernier composant de la boucle est retiré ; "
               "réenregistrer pour fixer le fichier)\n",
               "  component cycle broken on reading: {} (the loop's last component is removed; save again to fix "
               "the file)\n")),
        cycle);
  }
  std::size_t empty = 0, composite = 0;
  for (const auto& glyph : font.glyphs) {
    // Each bool adds 0 or 1, so one pass over the glyphs gives both counts.
    empty += glyph_is_empty(*glyph);
    composite += glyph_has_components(*glyph);
  }
  out << counted_format_plain(tr(lang, "{} — {} {glyphe|glyphes} ({} {vide|vides}, {} avec composants), UPM {:d}\n",
                                 "{} — {} {glyph|glyphs} ({} empty, {} with components), UPM {:d}\n"),
                              lang, font.info.family, font.glyphs.size(), empty, composite, font.info.upm);
  for (const auto& m : font.masters) {
    out << counted_format_plain(tr(lang, "  master {} {} : asc {} cap {} x {} desc {}, {} {paire|paires} de crénage\n",
                                   "  master {} {}: asc {} cap {} x {} desc {}, {} kerning {pair|pairs}\n"),
                                lang, m.name, location_text(m.location), format_number(m.ascender),
                                format_number(m.cap_height), format_number(m.x_height), format_number(m.descender),
                                kerning_pairs(m));
  }
  std::vector<std::string> axes, instances;
  for (const auto& a : font.axes) {
    // Reads minimum, default, maximum: an axis from 100 to 900 with its default at 400 gives "wght
    // 100..400..900".
    axes.push_back(fmt::format("{} {}..{}..{}", a.tag, format_number(a.min), format_number(a.default_),
                               format_number(a.max)));
  }
  for (const auto& i : font.instances) instances.push_back(i.name);
  out << "  axes " << quoted_list(axes) << '\n';
  out << "  instances " << quoted_list(instances) << '\n';
  out << counted_format_plain(tr(lang, "  groupes {} · features {} {ligne|lignes}\n", "  groups {} · features {} {line|lines}\n"),
                              lang, font.groups.size(), line_count(font.features));
  // Analysed once for both uses below: the heading's "to correct" mark and the body speak of the
  // same figures.
  const VerticalMetricsAnalysis metrics = analyze_vertical_metrics(font, {}, 1.25);
  out << fmt::format(fmt::runtime(tr(lang, "  métriques verticales{} :\n", "  vertical metrics{}:\n")),
                     analysis_warns(metrics) ? tr(lang, " — à corriger", " — to correct") : "")
      << format_vertical_metrics_report(metrics, lang);
  // With a single master there is nothing to interpolate between, so the check is left out.
  if (font.masters.size() >= 2) {
    const auto problems = interpolation_problems(font, lang);
    if (!problems.empty()) {
      // The count covers all the problems but only the first is spelled out; front() is valid
      // because the list was just found not empty.
      out << counted_format_plain(
          tr(lang, "  {} {glyphe non interpolable|glyphes non interpolables}, par ex. {} : {}\n",
             "  {} {glyph|glyphs} that cannot interpolate, e.g. {}: {}\n"),
          lang, problems.size(), problems.front().first, problems.front().second);
    }
  }
  if (const auto stale = stale_connection_anchors(font); !stale.empty()) {
    std::string names;
    // Lists at most twelve names, parted by spaces. With 15 stale glyphs the line says 15, shows
    // the first 12 and ends them with " …"; with exactly 12 there is no ellipsis.
    for (std::size_t i = 0; i < stale.size() && i < 12; ++i) names += (i ? " " : "") + stale[i];
    out << counted_format_plain(
        tr(lang,
           "  ancres de liaison périmées sur {} {glyphe|glyphes} ({}{}) : la feature curs placera mal les lettres. "
           "`--batch \"anchors refresh\"` les recalcule, `--batch \"anchors off\"` les retire (lettres "
           "détachées).\n",
           "  stale connection anchors on {} {glyph|glyphs} ({}{}): the curs feature will misplace the letters. "
           "`--batch \"anchors refresh\"` recomputes them, `--batch \"anchors off\"` removes them (unjoined "
           "letters).\n"),
        lang, stale.size(), names, stale.size() > 12 ? " …" : "");
  }
  if (const auto warning = open_contour_warning(font, lang)) out << "  " << *warning << '\n';
  // Flushed before the build, which can take a while, so that the report can be read meanwhile.
  out << std::flush;
  if (!ttf) {
    // Moving the font out leaves `loaded` almost nothing to free on return. When the process goes
    // on, the font is freed normally at the end of this function.
    if (process_ends) keep_to_the_end(std::move(font));
    return {};
  }

  // The compiled font, written whole and read back: what a designer would
  // install. The time covers all three steps.
  const auto start = std::chrono::steady_clock::now();
  BuildContext context;
  // Made absolute first: a bare file name has an empty parent path, while run from /work it gives
  // /work.
  context.project_folder = std::filesystem::absolute(file).parent_path();
  context.lang = lang;
  // The report is written: the build takes the font and lets it go once its
  // sources are made.
  auto built = compile_handed_over_ttf(std::move(font), context);
  if (!built) return fail(built.error().message);
  // The build's sources and tables are freed: reading the font back takes
  // pages given back to the system rather than adding to them.
  give_back_freed_memory();
  const std::size_t size = built->bytes.size();
  // The error is passed on as it is: write_font_file has already put the path and the reason in
  // it.
  if (auto written = write_font_file(*ttf, built->bytes, lang); !written) return written;
  // Read from the disk rather than from `built->bytes`, so the figures below describe the file
  // that was written.
  auto reread = read_file(*ttf);
  if (!reread) return fail(file_message(*ttf, io_error_text(reread.error(), lang), lang));
  auto loaded_font = load_binary_font(Bytes(reread->begin(), reread->end()), lang);
  if (!loaded_font) return fail(loaded_font.error());
  // Taken before anything is printed, so the time leaves out the formatting and the output.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  out << fmt::format(fmt::runtime(tr(lang, "  compilé : {} ({} octets, {} glyphes, {} ms) ; features {}\n",
                                     "  compiled: {} ({} bytes, {} glyphs, {} ms); features {}\n")),
                     ttf->string(), size, loaded_font->glyph_names.size(), ms.count(),
                     quoted_list(loaded_font->feature_tags));
  // `built` has to live until here: the notes are drawn from it, after the line that announces
  // success.
  for (const std::string& note : build_notes(*built, lang)) out << "  " << note << '\n';
  out << std::flush;
  return {};
}

}  // namespace quillora
