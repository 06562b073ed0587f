// The build road: pre-flight checks on the model, one master for a static
// build, anchored components re-aligned, colour layers, the UFO records handed
// to the in-process compiler (which writes every table, the colour ones too), its errors translated.
#include "core/fontbuild/font_build.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <exception>
#include <initializer_list>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/common/text.h"
#include "compiler/compiler.h"
#include "compiler/memory_input.h"
#include "core/fontbuild/otf_build.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/ufo/ufo_kept.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/interpolation/compatibility.h"
#include "core/formats/glyphs/glyphs_to_ufo.h"
#include "core/interpolation/instance_font.h"
#include "core/interpolation/variation_model.h"
#include "core/model/align.h"
#include "core/model/color.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"
#include "platform/memory.h"
#include "platform/thread_pool.h"

namespace quillora {
namespace {

std::string cycle_message(const std::vector<std::string>& chain, Lang lang) {
  std::string joined;
  for (std::size_t i = 0; i < chain.size(); ++i) joined += (i ? " → " : "") + chain[i];
  return fmt::format(fmt::runtime(tr(lang, "composants en cycle : {} (un glyphe ne peut pas se contenir, même de proche en proche)",
                                             "component cycle: {} (a glyph cannot contain itself, even indirectly)")),
                     joined);
}

std::optional<std::string> cycle_refusal(const Font& font, Lang lang) {
  if (auto chain = find_component_cycle(font)) return cycle_message(*chain, lang);
  return std::nullopt;
}

// The message of the first value its table field cannot hold, else nothing;
// `message` takes the owner, the value's name and the value.
std::optional<std::string> first_beyond(std::string_view owner, std::initializer_list<std::pair<double, TextPair>> values,
                                        bool (*fits)(double), TextPair message, Lang lang) {
  for (const auto& [value, what] : values)
    if (!fits(value)) return fmt::format(fmt::runtime(message.in(lang)), owner, what.in(lang), number_text(value));
  return std::nullopt;
}

constexpr TextPair kMetricBeyond{"master « {} » : {} {} hors des limites des tables hhea et OS/2 (de -32768 à 32767)",
                                 "master “{}”: {} {} outside the range of the hhea and OS/2 tables (-32768 to 32767)"};
constexpr TextPair kAxisValueBeyond{
    "axe « {} » : {} {} hors des limites de la table fvar (de -32768 à moins de 32768)",
    "axis “{}”: {} {} outside the range of the fvar table (-32768 to less than 32768)"};

// hhea and OS/2 hold the ascender, the descender and the line gap as 16-bit
// fields, and fvar (for a variable build) the axis values as 16.16 numbers:
// a value beyond is refused by name, never clamped nor shown as its
// conversion for the compiler.
std::optional<std::string> range_refusal(const Font& font, bool variable, Lang lang) {
  const auto in_16_bits = [](double v) { return std::round(v) >= -32768 && std::round(v) <= 32767; };
  const auto in_16_16 = [](double v) { return v >= -32768 && v < 32768; };
  for (const Master& m : font.masters) {
    const std::string_view name = master_display_name(font, m.id);
    if (auto refused = first_beyond(name,
                                    {{m.ascender, {"ascendante", "ascender"}},
                                     {m.descender, {"descendante", "descender"}},
                                     {m.line_gap, {"interligne", "line gap"}}},
                                    in_16_bits, kMetricBeyond, lang))
      return refused;
  }
  if (!variable) return std::nullopt;
  for (const Axis& a : font.axes) {
    if (auto refused = first_beyond(
            a.tag, {{a.min, {"minimum", "minimum"}}, {a.default_, {"défaut", "default"}}, {a.max, {"maximum", "maximum"}}},
            in_16_16, kAxisValueBeyond, lang))
      return refused;
  }
  return std::nullopt;
}

std::string problems_message(const std::vector<std::pair<std::string, std::string>>& problems, Lang lang) {
  std::string list;
  for (std::size_t i = 0; i < problems.size() && i < 8; ++i)
    list += fmt::format("{}{} ({})", i ? ", " : "", problems[i].first, problems[i].second);
  return counted_format(tr(lang, "{} {glyphe non interpolable|glyphes non interpolables} : {}{}",
                                   "{} {glyph|glyphs} that cannot interpolate: {}{}"),
                        lang, problems.size(), list, problems.size() >= 9 ? "…" : "");
}

constexpr TextPair kUnsavedIncludes{
    "la fonte n'a jamais été enregistrée : les fichiers inclus se trouvent à côté du projet, "
    "enregistrez-le avant d'exporter",
    "the font has never been saved: the included files lie beside the project, save it before exporting"};

// In the words of the compiler's other include refusals.
constexpr TextPair kIncludesRefused{"le dossier du projet est hors des dossiers autorisés",
                                    "the project folder lies outside the allowed folders"};

// Where the feature code names included files from: the folder of the package
// it was read from (below the project's folder in a designspace layout), and
// the folders they may lie in.
struct IncludeFolders {
  std::filesystem::path base;
  std::vector<std::filesystem::path> fences;
};

IncludeFolders include_folders(const Font& font, const BuildContext& context) {
  IncludeFolders out{context.includes_refused ? std::filesystem::path() : context.project_folder, {}};
  if (out.base.empty()) return out;
  out.fences.push_back(out.base);
  if (auto folder = designspace_features_folder(font); folder && std::filesystem::path(*folder).is_relative()) {
    const std::filesystem::path sources = (out.base / *folder).lexically_normal();
    const std::filesystem::path from_project = sources.lexically_relative(out.base.lexically_normal());
    // Sources kept beside the project's folder bring their own.
    if (from_project.empty() || *from_project.begin() == "..") out.fences.push_back(sources);
    out.base = sources;
  }
  return out;
}

std::string translate_compile_error(const compiler::CompileError& error, Lang lang) {
  using Kind = compiler::CompileError::Kind;
  switch (error.kind) {
    case Kind::Internal:
      return std::string(tr(lang, "le compilateur s'est arrêté sur une erreur interne",
                                    "the compiler stopped on an internal error"));
    case Kind::Cancelled: return build_cancelled_message(lang);
    case Kind::FeatureCode:
    case Kind::Source: break;
  }
  return error.display(lang);
}

// Why the feature code's includes fail when the build has no folder to read
// them from.
std::string include_refusal(const BuildContext& context) {
  if (context.includes_refused) return std::string(kIncludesRefused.in(context.lang));
  if (!context.include_refusal.empty()) return context.include_refusal;
  return std::string(kUnsavedIncludes.in(context.lang));
}

constexpr std::string_view kFeatureWritersKey = "com.github.googlei18n.ufo2ft.featureWriters";

// Whether the feature code has a kern block of its own: a line that opens one.
bool has_kern_block(std::string_view code) {
  for (std::size_t at = 0; at < code.size();) {
    std::size_t end = code.find('\n', at);
    if (end == std::string_view::npos) end = code.size();
    std::string_view line = code.substr(at, end - at);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (line.rfind("feature", 0) == 0) {
      line.remove_prefix(7);
      const std::size_t tag = line.find_first_not_of(" \t");
      if (tag > 0 && tag != std::string_view::npos && line.substr(tag, 4) == "kern" &&
          (line.size() == tag + 4 || line[tag + 4] == ' ' || line[tag + 4] == '\t' || line[tag + 4] == '{'))
        return true;
    }
    at = end + 1;
  }
  return false;
}

// The feature writer settings the family states beside its masters, as
// fontmake and glyphsLib give them to every master: those of the designspace
// the font was read from; for a Glyphs source those of its user data, else,
// when its kern feature is written by hand, the kern writer in "append" mode
// and the mark writer in "skip" mode (Glyphs keeps the kerning beside such a
// feature, and glyphsLib asks ufo2ft to do the same).
std::optional<compiler::FamilySettings> family_settings(const Font& font) {
  using Origin = compiler::FamilySettings::Origin;
  auto with = [](ufo::PlistValue writers, Origin origin) {
    compiler::FamilySettings out;
    out.lib.set(std::string(kFeatureWritersKey), std::move(writers));
    out.origin = origin;
    return out;
  };
  if (const KeptValue* stated = kept_designspace_lib_entry(font, kFeatureWritersKey))
    return with(plist_from_kept(*stated), Origin::Designspace);
  const KeptValue* glyphs = font.kept.find(kGlyphsSection);
  if (!glyphs) return std::nullopt;
  const KeptValue* keys = glyphs->find("keys");
  const KeptValue* user = keys ? keys->find("userData") : nullptr;
  if (const KeptValue* stated = user && user->is_dict() ? user->find(kFeatureWritersKey) : nullptr)
    return with(plist_from_kept(*stated), Origin::GlyphsUserData);
  const KeptValue* extras = glyphs->find("feature_extras");
  const KeptValue* kern = extras ? extras->find("features/kern") : nullptr;
  if (glyphs_number(kern ? kern->find("automatic") : nullptr).value_or(0) == 1 || !has_kern_block(font.features))
    return std::nullopt;
  auto writer = [](const char* name, const char* mode) {
    ufo::PlistDict options;
    options.set("mode", ufo::PlistValue(std::string(mode)));
    ufo::PlistDict w;
    w.set("class", ufo::PlistValue(std::string(name)));
    w.set("options", ufo::PlistValue(std::move(options)));
    return ufo::PlistValue(std::move(w));
  };
  ufo::PlistArray list;
  list.push_back(writer("KernFeatureWriter", "append"));
  list.push_back(writer("MarkFeatureWriter", "skip"));
  return with(ufo::PlistValue(std::move(list)), Origin::GlyphsHandKern);
}

// The Windows language identifiers of the languages a Glyphs source names
// its labels in, as glyphsLib writes them for fontmake.
constexpr std::pair<std::string_view, std::uint16_t> kGlyphsLabelLanguages[] = {
    {"AFK", 0x0436}, {"ARA", 0x0C01}, {"ASM", 0x044D}, {"AZE", 0x042C}, {"BEL", 0x0423}, {"BEN", 0x0845},
    {"BGR", 0x0402}, {"BRE", 0x047E}, {"CAT", 0x0403}, {"CSY", 0x0405}, {"DAN", 0x0406}, {"DEU", 0x0407},
    {"ELL", 0x0408}, {"ENG", 0x0409}, {"ESP", 0x0C0A}, {"ETI", 0x0425}, {"EUQ", 0x042D}, {"FIN", 0x040B},
    {"FLE", 0x0813}, {"FOS", 0x0438}, {"FRA", 0x040C}, {"FRI", 0x0462}, {"GRN", 0x046F}, {"GUJ", 0x0447},
    {"HAU", 0x0468}, {"HIN", 0x0439}, {"HRV", 0x041A}, {"HUN", 0x040E}, {"HVE", 0x042B}, {"IRI", 0x083C},
    {"ISL", 0x040F}, {"ITA", 0x0410}, {"IWR", 0x040D}, {"JPN", 0x0411}, {"KAN", 0x044B}, {"KAT", 0x0437},
    {"KAZ", 0x043F}, {"KHM", 0x0453}, {"KOK", 0x0457}, {"LAO", 0x0454}, {"LSB", 0x082E}, {"LTH", 0x0427},
    {"LVI", 0x0426}, {"MAR", 0x044E}, {"MKD", 0x042F}, {"MLR", 0x044C}, {"MLY", 0x043E}, {"MNG", 0x0352},
    {"MTS", 0x043A}, {"NEP", 0x0461}, {"NLD", 0x0413}, {"NOB", 0x0414}, {"ORI", 0x0448}, {"PAN", 0x0446},
    {"PAS", 0x0463}, {"PLK", 0x0415}, {"PTG", 0x0816}, {"PTG-BR", 0x0416}, {"RMS", 0x0417}, {"ROM", 0x0418},
    {"RUS", 0x0419}, {"SAN", 0x044F}, {"SKY", 0x041B}, {"SLV", 0x0424}, {"SQI", 0x041C}, {"SRB", 0x081A},
    {"SVE", 0x041D}, {"TAM", 0x0449}, {"TAT", 0x0444}, {"TEL", 0x044A}, {"THA", 0x041E}, {"TIB", 0x0451},
    {"TRK", 0x041F}, {"UKR", 0x0422}, {"URD", 0x0420}, {"USB", 0x042E}, {"UYG", 0x0480}, {"UZB", 0x0443},
    {"VIT", 0x042A}, {"WEL", 0x0452}, {"ZHH", 0x0C04}, {"ZHS", 0x0804}, {"ZHT", 0x0404}};

// Whether the tag names a stylistic set, ss01 to ss20: the only features a
// featureNames block may stand in.
bool stylistic_set_tag(std::string_view tag) {
  if (tag.size() != 4 || tag.substr(0, 2) != "ss" || !std::isdigit(static_cast<unsigned char>(tag[2])) ||
      !std::isdigit(static_cast<unsigned char>(tag[3])))
    return false;
  const int n = (tag[2] - '0') * 10 + (tag[3] - '0');
  return n >= 1 && n <= 20;
}

// The featureNames block of a Glyphs feature's labels, empty when none of
// its labels is in a language the name table has an identifier for.
std::string feature_names_block(const KeptValue& labels) {
  std::string lines;
  for (const KeptValue& label : labels.items) {
    const KeptValue* language = label.find("language");
    const KeptValue* value = label.find("value");
    if (!language || !language->as_text() || !value || !value->as_text()) continue;
    std::string text;
    for (char c : *value->as_text()) {
      if (c == '\\') text += "\\005c";
      else if (c == '"') text += "\\0022";
      else text += c;
    }
    const std::string& tag = *language->as_text();
    if (tag == "dflt") {
      lines += fmt::format("  name \"{}\";\n", text);
      continue;
    }
    for (const auto& [known, id] : kGlyphsLabelLanguages)
      if (known == tag) lines += fmt::format("  name 3 1 0x{:X} \"{}\";\n", id, text);
  }
  return lines.empty() ? lines : "featureNames {\n" + lines + "};\n";
}

// The names a Glyphs source gives its stylistic sets (a feature's "labels"):
// each set's tag with its featureNames block, in the source's order.
std::vector<std::pair<std::string, std::string>> stylistic_set_names(const Font& font) {
  std::vector<std::pair<std::string, std::string>> out;
  const KeptValue* glyphs = font.kept.find(kGlyphsSection);
  const KeptValue* extras = glyphs ? glyphs->find("feature_extras") : nullptr;
  if (!extras) return out;
  for (const KeptValue& entry : extras->items) {
    const std::string_view key = entry.key;
    if (key.rfind("features/", 0) != 0 || !stylistic_set_tag(key.substr(9))) continue;
    const KeptValue* labels = entry.find("labels");
    if (!labels) continue;
    std::string block = feature_names_block(*labels);
    if (!block.empty()) out.emplace_back(std::string(key.substr(9)), std::move(block));
  }
  return out;
}

// The feature code with the stylistic sets' names as featureNames blocks at
// the start of each set's block, where its code does not name the set itself.
std::string with_stylistic_set_names(const std::vector<std::pair<std::string, std::string>>& names, std::string code) {
  for (const auto& [tag, block] : names) {
    // The set's block: a line opening it, up to the line that closes it.
    const std::string opening = "feature " + tag + " {\n";
    std::size_t at = 0;
    while ((at = code.find(opening, at)) != std::string::npos && at != 0 && code[at - 1] != '\n') at += opening.size();
    if (at == std::string::npos) continue;
    const std::size_t body = at + opening.size();
    const std::size_t end = code.find("} " + tag + ";", body);
    if (code.substr(body, end == std::string::npos ? std::string::npos : end - body).find("featureNames") !=
        std::string::npos)
      continue;
    code.insert(body, block);
  }
  return code;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> interpolation_problems(const Font& font, Lang lang,
                                                                       const std::atomic<bool>* cancel) {
  std::vector<std::pair<std::string, std::string>> out;
  if (font.masters.size() < 2) return out;
  for (const auto& handle : font.glyphs) {
    if (cancel && cancel->load(std::memory_order_relaxed)) break;
    if (!handle->export_) continue;
    if (auto reason = check_compatibility(font, *handle, lang)) out.emplace_back(handle->name, std::move(*reason));
  }
  return out;
}

std::uint64_t estimate_cmap_format4_size(const Font& font) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  std::uint32_t id = 0;
  for (const auto& handle : font.glyphs) {
    if (!handle->export_ || handle->name == ".notdef") continue;
    ++id;
    for (std::uint32_t c : handle->unicodes)
      if (c < 0x10000) pairs.emplace_back(c, id);
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              pairs.end());
  std::uint64_t total = 0;
  std::size_t i = 0;
  while (i < pairs.size()) {
    std::size_t j = i + 1;
    while (j < pairs.size() && pairs[j].first == pairs[j - 1].first + 1 && pairs[j].second == pairs[j - 1].second + 1) ++j;
    total += std::min<std::size_t>(j - i, 4);
    i = j;
  }
  return total;
}

std::vector<std::pair<std::string, std::size_t>> open_contour_glyphs(const Font& font) {
  std::vector<std::pair<std::string, std::size_t>> out;
  for (const auto& handle : font.glyphs) {
    if (!handle->export_) continue;
    std::size_t count = 0;
    for (const auto& [key, layer] : handle->layers) {
      if (layer.ink) continue;
      for (const auto& c : layer.contours) {
        if (c.closed || c.ink) continue;
        if (std::count_if(c.nodes.begin(), c.nodes.end(), [](const Node& n) { return is_on_curve(n.kind); }) >= 2)
          ++count;
      }
    }
    if (count) out.emplace_back(handle->name, count);
  }
  return out;
}

std::optional<std::string> open_contour_warning(const Font& font, Lang lang) {
  const auto list = open_contour_glyphs(font);
  if (list.empty()) return std::nullopt;
  std::size_t total = 0;
  std::string names;
  for (std::size_t i = 0; i < list.size(); ++i) {
    total += list[i].second;
    if (i < 8) names += (i ? " " : "") + list[i].first;
  }
  return counted_format(tr(lang,
                           "{} {contour ouvert non encré|contours ouverts non encrés} dans {} {glyphe|glyphes} ({}{}) : "
                           "ils ne seront pas remplis à l'export. Fermer le contour (Édition › Fermer) ou encrer le "
                           "calque.",
                           "{} open uninked {contour|contours} in {} {glyph|glyphs} ({}{}): they will not be filled on "
                           "export. Close the contour (Edit › Close) or ink the layer."),
                        lang, total, list.size(), names, list.size() >= 9 ? " …" : "");
}

Font font_for_master(const Font& font, std::string_view master_id) {
  Font copy = font;
  const Master* found = master_by_id(font, master_id);
  if (found) {
    apply_rules_at_location(copy, found->location);
  }
  copy.rules.clear();
  Master kept = found ? *found : font.masters.front();
  kept.location.clear();
  copy.masters = {kept};
  copy.axes.clear();
  copy.instances.clear();
  for (std::size_t i = 0; i < copy.glyphs.size(); ++i) {
    const Glyph& g = *copy.glyphs[i];
    if (g.layers.size() == 1 && g.layers.begin()->first == kept.id) continue;
    Glyph& e = edit_glyph(copy, i);
    OrderedMap<Layer> layers;
    if (auto it = e.layers.find(kept.id); it != e.layers.end()) layers.insert_or_assign(kept.id, std::move(it->second));
    e.layers = std::move(layers);
  }
  reindex_glyphs(copy);
  return copy;
}

namespace {

// A handed-over font the build no longer reads, freed now rather than at the
// build's end.
void let_go_of(Font& font) { const Font dropped = std::move(font); }

// Takes out of a handed-over font each layer's entries of the Glyphs file's
// own section, which only writing that file back reads (the sources a build
// makes carry none of them): in a Glyphs font they are about half of what the
// model holds, and they would otherwise stay beside the sources while those
// are made. The first glyph the font shares with another holder (a font
// copied from an open document) ends it, as taking them out of a shared
// glyph copies that glyph whole.
void drop_glyphs_file_layer_entries(Font& font) {
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& read = *font.glyphs[i];
    const bool any = std::any_of(read.layers.begin(), read.layers.end(),
                                 [](const auto& entry) { return entry.second.kept.find(kGlyphsSection) != nullptr; });
    if (!any) continue;
    Glyph& own = edit_glyph(font, i);
    for (auto& [key, layer] : own.layers) layer.kept.erase(kGlyphsSection);
    if (&own != &read) return;
  }
}

// The build's steps below the pre-flight checks. `given`, when set, is `font`
// itself handed over by the caller: the build may move from it, and lets it
// go once the sources are made.
BuildResult compile_sources_of(const Font& font, Font* given, const BuildContext& context);

BuildResult run_font_compiler_of(const Font& font, Font* given, const BuildContext& context) {
  if (auto refusal = cycle_refusal(font, context.lang)) return fail(*refusal);
  const Lang lang = context.lang;
  if (count_glyphs(font).exported == 0)
    return fail(tr(lang, "la fonte ne contient aucun glyphe à exporter", "the font has no glyph to export"));
  if (estimate_cmap_format4_size(font) > kCmapFormat4Limit)
    return fail(tr(lang,
                   "table cmap trop grande pour le format 4 : trop de caractères du plan de base pour trop peu de "
                   "glyphes (fonte de repli couvrant tout Unicode) ; retirez des Unicode avant d'exporter",
                   "cmap table too large for format 4: too many characters of the basic plane for too few glyphs "
                   "(a fallback font covering all of Unicode); remove Unicode values before exporting"));
  if (font.info.upm < 16 || font.info.upm > 16384)
    return fail(fmt::format(fmt::runtime(tr(lang, "unités par em hors limites : {} (de 16 à 16384)",
                                            "units per em out of range: {} (16 to 16384)")),
                            font.info.upm));
  const bool variable = font.masters.size() > 1 && !font.axes.empty();
  if (auto refusal = range_refusal(font, variable, context.lang)) return fail(*refusal);
  // A variable build and a static one take the same road from here.
  return compile_sources_of(font, given, context);
}

BuildResult compile_sources_of(const Font& font, Font* given, const BuildContext& context) {
  // The sources stay in memory: nothing is written to a shared folder, so
  // concurrent builds share nothing. A font with an axis and several masters
  // gives a designspace with its masters, compiled as one variable font.
  if (build_cancel_requested(context)) return fail(build_cancelled_message(context.lang));
  if (given) {
    // What the sources do not need goes first, and in a process that ends
    // with the build, the pages the reading left free go back to the system
    // before the sources take more.
    drop_glyphs_file_layer_entries(*given);
    give_back_freed_memory();
  }
  auto records = build_ufo_sources(font, /*for_build=*/true, context.lang, context.cancel, context.cff_outlines);
  // A stopped build returns at once: the sources it made are freed off its path.
  if (build_cancel_requested(context)) {
    std::vector<std::string> fallbacks = records ? records->ink_fallbacks : std::vector<std::string>{};
    release_value_later(std::move(records));
    return fail_with(BuildError(build_cancelled_message(context.lang), std::move(fallbacks)));
  }
  if (!records) return fail(records.error());
  // Failing from here on, the build still names the glyphs whose inking fell back.
  const auto failed = [&records](std::string why) {
    return fail_with(BuildError(std::move(why), records->ink_fallbacks));
  };
  try {
    IncludeFolders folders = include_folders(font, {.project_folder = context.project_folder});
    std::optional<compiler::FamilySettings> family = family_settings(font);
    const auto set_names = stylistic_set_names(font);
    if (given) {
      // Nothing reads the model from here on: a handed-over one goes before
      // the compile takes the helpers' heaps, and in a process that ends with
      // the build its pages go back to the system.
      let_go_of(*given);
      give_back_freed_memory();
    }
    for (ufo::UfoFont& u : records->fonts)
      if (u.features) *u.features = with_stylistic_set_names(set_names, std::move(*u.features));
    auto open_input = [&]() {
      if (!records->designspace)
        return compiler::open_compiler_input(std::move(records->fonts.front()), folders.base, std::move(folders.fences),
                                             std::move(family).value_or(compiler::FamilySettings{}));
      std::map<std::string, ufo::UfoFont> fonts;
      for (std::size_t i = 0; i < records->fonts.size(); ++i)
        fonts.emplace(records->file_names[i], std::move(records->fonts[i]));
      return compiler::open_compiler_input(std::move(*records->designspace), std::move(fonts), folders.base,
                                           context.lang, std::move(folders.fences), std::move(family));
    };
    auto input = open_input();
    if (!input) return failed(translate_compile_error(input.error(), context.lang));
    compiler::CompileOptions options = compiler::CompileOptions::from_word(compiler::kFontBuildOptionWord);
    options.cancel = context.cancel;
    options.lang = context.lang;
    options.include_refusal = include_refusal(context);
    if (context.cff_outlines) {
      options.outlines = compiler::OutlineFormat::Cff;
      options.merge_overlaps = stem_overlap_merger();
    }
    // The sources are this build's own: the compile frees their outlines once read.
    auto compiled = compiler::compile_font(std::move(*input), options);
    if (build_cancel_requested(context)) {
      release_value_later(std::move(input));
      auto cancelled = failed(build_cancelled_message(context.lang));
      release_value_later(std::move(records));
      return cancelled;
    }
    if (!compiled) return failed(translate_compile_error(compiled.error(), context.lang));
    BuiltFont out;
    out.bytes = std::move(compiled->bytes);
    out.names.glyph_order = std::move(compiled->glyph_order);
    out.names.production_names = std::move(compiled->production_names);
    out.post_without_names = compiled->post_without_names;
    out.left_out = std::move(compiled->warnings);
    out.dropped_color_layers = std::move(compiled->dropped_color_layers);
    out.ink_fallbacks = std::move(records->ink_fallbacks);
    return out;
  } catch (const std::exception&) {
    return failed(tr(context.lang, "le compilateur s'est arrêté sur une erreur interne",
                     "the compiler stopped on an internal error"));
  }
}

}  // namespace

std::optional<std::string> glyph_names_note(const BuiltFont& built, Lang lang) {
  if (!built.post_without_names) return std::nullopt;
  return fmt::format(fmt::runtime(tr(lang, "{} glyphes : plus de noms qu'une table post de format 2 n'en contient, "
                                             "la fonte est écrite sans noms de glyphes (post de format 3)",
                                             "{} glyphs: more names than a format 2 post table holds, the font is "
                                             "written without glyph names (post format 3)")),
                     built.names.glyph_order.size());
}

std::vector<std::string> build_notes(const BuiltFont& built, Lang lang) {
  std::vector<std::string> notes = built.left_out;
  if (auto names = glyph_names_note(built, lang)) notes.push_back(std::move(*names));
  return notes;
}

BuildResult compile_variable_ttf(const Font& font, const BuildContext& context) {
  return compile_sources(font, context);
}

namespace {

BuildResult compile_with_color_of(const Font& font, Font* given, const BuildContext& context) {
  if (auto aligned = font_with_aligned_components(font)) {
    if (!given) return compile_with_color_of(*aligned, nullptr, context);
    // The aligned copy stands in for the handed-over font.
    let_go_of(*given);
    return compile_with_color_of(*aligned, &*aligned, context);
  }
  const bool has_color = std::any_of(font.glyphs.begin(), font.glyphs.end(),
                                     [](const GlyphHandle& g) { return !g->color_layers.empty(); });
  if (!has_color) return run_font_compiler_of(font, given, context);
  // Layer glyphs the user keeps unexported still reach the compiled font.
  Font copy = given ? Font(std::move(*given)) : Font(font);
  for (const auto& name : layer_glyph_names(copy))
    if (auto i = glyph_index(copy, name); i && !copy.glyphs[*i]->export_) edit_glyph(copy, *i).export_ = true;
  return run_font_compiler_of(copy, given ? &copy : nullptr, context);
}

BuildResult compile_ttf_of(const Font& font, Font* given, const BuildContext& context) {
  if (build_cancel_requested(context)) return fail(build_cancelled_message(context.lang));
  if (auto refusal = cycle_refusal(font, context.lang)) return fail(*refusal);
  if (font.masters.size() > 1 && !font.axes.empty()) {
    if (auto problem = default_master_problem(font, context.lang)) return fail(*problem);
    const auto problems = interpolation_problems(font, context.lang, context.cancel);
    if (build_cancel_requested(context)) return fail(build_cancelled_message(context.lang));
    if (!problems.empty()) return fail(problems_message(problems, context.lang));
    return compile_with_color_of(font, given, context);
  }
  Font single = font_for_master(font, font.masters.front().id);
  if (!given) return compile_with_color_of(single, nullptr, context);
  // The one master's copy stands in for the handed-over font.
  let_go_of(*given);
  return compile_with_color_of(single, &single, context);
}

}  // namespace

BuildResult run_font_compiler(const Font& font, const BuildContext& context) {
  return run_font_compiler_of(font, nullptr, context);
}

BuildResult compile_sources(const Font& font, const BuildContext& context) {
  return compile_sources_of(font, nullptr, context);
}

BuildResult compile_with_color(const Font& font, const BuildContext& context) {
  return compile_with_color_of(font, nullptr, context);
}

BuildResult compile_ttf(const Font& font, const BuildContext& context) { return compile_ttf_of(font, nullptr, context); }

BuildResult compile_handed_over_ttf(Font&& font, const BuildContext& context) {
  return compile_ttf_of(font, &font, context);
}

BuildResult compile_master_ttf(const Font& font, std::string_view master_id, const BuildContext& context) {
  return compile_with_color(font_for_master(font, master_id), context);
}

Result<Font> instance_font(const Font& font, const Instance& instance, Lang lang) {
  auto out = interpolate_font_at(font, instance.location, instance.name, lang);
  if (!out) return out;
  // The names of the static font follow from its family and its one master's name.
  out->info.family = instance_family_name(font, instance);
  return out;
}

BuildResult compile_instance_ttf(const Font& font, const Instance& instance, const BuildContext& context) {
  if (build_cancel_requested(context)) return fail(build_cancelled_message(context.lang));
  auto made = instance_font(font, instance, context.lang);
  if (!made) return fail(made.error());
  return compile_with_color(*made, context);
}

BuildResult compile_instance_ttf(const Font& font, const Location& location, std::string_view name,
                                       const BuildContext& context) {
  if (build_cancel_requested(context)) return fail(build_cancelled_message(context.lang));
  // A Glyphs source's bracket layers apply at the instance's place.
  const std::optional<Font> bracketed = font_with_bracket_alternates(font);
  auto instance = interpolate_font_at(bracketed ? *bracketed : font, location, name, context.lang);
  if (!instance) return fail(instance.error());
  return compile_with_color(*instance, context);
}

}  // namespace quillora
