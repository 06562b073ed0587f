/*
 * Rebuilds the font's feature code from its own stored text: the two marked blocks are stripped to
 * recover the user's code, the blocks are generated afresh, and all is written back as collisions,
 * automatic block, user code. The collisions come first because the automatic generator must know
 * the code that will surround it. A cache can spare that generator when a key of its inputs is
 * unchanged. Recording a collision fix triggers the same rebuild, and a separate check parses a
 * text and reports its first error.
 */
#include "core/features/feature_assembly.h"

#include <algorithm>
#include <functional>

#include "core/features/auto_features.h"
#include "core/common/ascii_case.h"
#include "compiler/fea/parser.h"
#include "core/spacing/collision_fixes.h"

namespace quillora {
namespace {

// The length goes first so that neighbouring texts cannot run together: "ab", "c" and "a", "bc"
// give different keys.
void put(std::string& key, std::string_view text) {
  const auto size = static_cast<std::uint32_t>(text.size());
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(text);
}

// Copies the object's raw bytes, so it suits plain values only; a string has to go through put.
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
  // Any further font data the generator comes to read must be added here, or the cache would hand
  // back an outdated block. Lists are preceded by their count, which keeps the end of one apart
  // from the start of the next.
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
  // Both texts are taken before font.features is overwritten at the end, because they are derived
  // from the stored code.
  const std::string user = user_feature_code(font);
  const std::string collisions = collision_feature_block(font);
  std::string automatic;
  // With automatic features off the generator is not called, and an earlier automatic block
  // disappears, since the user's code was extracted without it.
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
    // The search resumes after the whole word; "include" cannot overlap itself, so no occurrence
    // is missed. "include (" counts, while "included(" does not and the loop goes on.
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
    // The full keys are compared, not hashes, so different inputs cannot pass for equal. The
    // surrounding code is part of the key, so an edit by the user also renews the block.
    if (!cache.valid || inputs != cache.inputs) {
      cache.block = generate_auto_features(font, existing);
      cache.inputs = std::move(inputs);
      cache.valid = true;
    }
    return cache.block;
  });
}

std::optional<std::string> check_feature_code(std::string_view text, Lang lang) {
  // Blank text and text with an include are not parsed, so an empty result means that no error was
  // reported, not that the code was checked.
  if (ascii_trimmed(text).empty() || has_include(text)) return std::nullopt;
  const compiler::fea::ParseResult parsed = compiler::fea::parse_feature_text(text, "features.fea", {.lang = lang});
  const compiler::fea::Diagnostic* error = compiler::fea::first_error(parsed.diagnostics);
  if (!error) return std::nullopt;
  return compiler::fea::located_text(compiler::fea::locate(*error, parsed.texts), lang);
}

void set_collision_fix(Font& font, std::string_view first, std::string_view second, std::optional<FixKind> answer) {
  // The code is rebuilt only when the recording returns true, and without the cache.
  if (record_collision_fix(font, first, second, answer)) assemble_feature_code(font);
}

}  // namespace quillora
