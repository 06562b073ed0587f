#include "core/features/feature_assembly.h"

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "core/features/auto_features.h"
#include "core/common/ascii_case.h"
#include "compiler/fea/parser.h"
#include "core/spacing/collision_fixes.h"

namespace quillora {
namespace {

void put(std::string& key, std::string_view text) {
  const auto size = static_cast<std::uint32_t>(text.size());
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(text);
}

template <typename T>
void put_value(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void put_location(std::string& key, const Location& location) {
  put_value(key, location.size());
  for (const auto& [tag, value] : location) {
    put(key, tag);
    put_value(key, value);
  }
}

// Everything the automatic block is made from, in one comparable text.
std::string generator_inputs(const Font& font, std::string_view existing) {
  std::string key;
  key.reserve(font.glyphs.size() * 24 + existing.size() + 256);
  put_value(key, font.glyphs.size());
  for (const GlyphHandle& handle : font.glyphs) {
    const Glyph& g = *handle;
    put(key, g.name);
    put_value(key, g.export_);
    put_value(key, g.unicodes.size());
    if (!g.unicodes.empty()) key.append(reinterpret_cast<const char*>(g.unicodes.data()), g.unicodes.size() * 4);
  }
  put_value(key, font.fixes.size());
  for (const Fix& fix : font.fixes) {
    put(key, fix.first);
    put(key, fix.second);
    put_value(key, fix.kind);
  }
  put_value(key, font.axes.size());
  for (const Axis& axis : font.axes) {
    put(key, axis.tag);
    put(key, axis.name);
    put_value(key, axis.default_);
  }
  put_value(key, font.masters.size());
  for (const Master& master : font.masters) put_location(key, master.location);
  put_value(key, font.instances.size());
  for (const Instance& instance : font.instances) {
    put(key, instance.name);
    put_location(key, instance.location);
  }
  put(key, existing);
  return key;
}

template <typename MakeAuto>
void assemble(Font& font, MakeAuto make_auto) {
  const std::string user = user_feature_code(font);
  const std::string collisions = collision_feature_block(font);
  std::string automatic;
  if (font.auto_features) automatic = make_auto(collisions + "\n" + user);
  std::string out;
  out.reserve(collisions.size() + automatic.size() + user.size() + 256);
  if (!collisions.empty()) {
    out.append(kCollisionsBegin).append("\n").append(collisions).append("\n").append(kCollisionsEnd).append("\n");
  }
  if (!automatic.empty()) {
    out.append(kAutoFeaturesBegin).append("\n").append(automatic).append("\n").append(kAutoFeaturesEnd).append("\n");
  }
  out.append(user);
  font.features = std::move(out);
}

}  // namespace

// Searched by skips, since the text of a large font holds an "i" every few bytes.
bool has_include(std::string_view text) {
  static constexpr std::string_view kInclude = "include";
  const std::boyer_moore_horspool_searcher searcher(kInclude.begin(), kInclude.end());
  for (auto at = text.begin();;) {
    at = std::search(at, text.end(), searcher);
    if (at == text.end()) return false;
    at += kInclude.size();
    auto next = at;
    while (next != text.end() && (*next == ' ' || *next == '\t' || *next == '\r' || *next == '\n')) ++next;
    if (next != text.end() && *next == '(') return true;
  }
}

std::string user_feature_code(const Font& font) {
  return remove_marked_block(strip_collision_block(font), kAutoFeaturesBegin, kAutoFeaturesEnd);
}

void assemble_feature_code(Font& font) {
  assemble(font, [&](const std::string& existing) { return generate_auto_features(font, existing); });
}

void assemble_feature_code(Font& font, AutoFeatureCache& cache) {
  assemble(font, [&](const std::string& existing) {
    std::string inputs = generator_inputs(font, existing);
    if (!cache.valid || inputs != cache.inputs) {
      cache.block = generate_auto_features(font, existing);
      cache.inputs = std::move(inputs);
      cache.valid = true;
    }
    return cache.block;
  });
}

namespace {

// The first error of a parse, located in the main text as one line in `lang`;
// nothing for a parse without error or with its first error in another file.
std::optional<std::string> located_error(std::string_view text, const compiler::fea::ParseResult& parsed,
                                         std::string_view main_file, Lang lang) {
  const compiler::fea::Diagnostic* error = compiler::fea::first_error(parsed.diagnostics);
  if (!error || error->file != main_file) return std::nullopt;
  const std::size_t offset = std::min<std::size_t>(error->range.begin, text.size());
  const std::size_t k = static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
  std::string_view line;
  std::size_t start = 0;
  for (std::size_t i = 0; i < k && start != std::string_view::npos; ++i) {
    start = text.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start != std::string_view::npos && start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  line = ascii_trimmed(line);
  if (lang == Lang::En) {
    if (line.empty()) return fmt::format("line {}: {}", k + 1, error->message);
    return fmt::format("line {}: {} — “{}”", k + 1, error->message, line);
  }
  if (line.empty()) return fmt::format("ligne {} : {}", k + 1, error->message);
  return fmt::format("ligne {} : {} — « {} »", k + 1, error->message, line);
}

}  // namespace

namespace {

std::vector<std::string> fence_names(const std::vector<std::filesystem::path>& fences) {
  std::vector<std::string> out;
  for (const auto& f : fences) out.push_back(f.string());
  return out;
}

}  // namespace

std::optional<std::string> check_feature_code(std::string_view text, Lang lang) {
  if (ascii_trimmed(text).empty() || has_include(text)) return std::nullopt;
  constexpr std::string_view kMain = "features.fea";
  return located_error(text, compiler::fea::parse_feature_text(text, std::string(kMain), {.lang = lang}), kMain, lang);
}

std::optional<std::string> check_feature_includes(std::string_view text, const std::filesystem::path& include_root,
                                                  std::string_view refusal, Lang lang,
                                                  const std::vector<std::filesystem::path>& fences) {
  if (!has_include(text)) return std::nullopt;
  const std::string main_file = "features.fea";
  const compiler::fea::SourceResolver main = compiler::fea::single_text_resolver(main_file, std::string(text));
  const compiler::fea::SourceResolver folder =
      include_root.empty() ? compiler::fea::SourceResolver()
                           : compiler::fea::folder_resolver(include_root.string(), lang, fence_names(fences));
  const std::string refused(refusal);
  const auto resolver = [&](const std::string& wanted, const std::string& from) -> compiler::fea::ResolvedSource {
    if (from.empty()) return main(wanted, from);
    if (!folder) return {false, {}, refused};
    return folder(wanted, from);
  };
  return located_error(text, compiler::fea::parse_feature_file(main_file, resolver, {.lang = lang}), main_file, lang);
}

void set_collision_fix(Font& font, std::string_view first, std::string_view second, std::optional<FixKind> answer) {
  if (record_collision_fix(font, first, second, answer)) assemble_feature_code(font);
}

}  // namespace quillora
