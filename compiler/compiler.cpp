#include "compiler/compiler.h"

#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "compiler/ttf/build_static.h"
#include "compiler/ufo_input.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

namespace quillora::compiler {
namespace fs = std::filesystem;

struct CompilerInput::State {
  ufo::UfoFont master;  // the one master of a static build
};

CompilerInput::CompilerInput(std::unique_ptr<State> state) : state_(std::move(state)) {}
CompilerInput::~CompilerInput() = default;
CompilerInput::CompilerInput(CompilerInput&&) noexcept = default;
CompilerInput& CompilerInput::operator=(CompilerInput&&) noexcept = default;

std::string CompileError::display() const {
  switch (kind) {
    case Kind::FeatureCode: return "FEA: " + message;
    case Kind::Source: return message;
    case Kind::Internal: return "panicked: " + message;
  }
  return message;
}

CompileOptions CompileOptions::from_word(uint32_t word) {
  CompileOptions o;
  o.prefer_simple_glyphs = word & 4;
  o.flatten_components = word & 8;
  o.decompose_transformed = word & 16;
  o.keep_direction = word & 64;
  o.production_names = word & 128;
  o.decompose_components = word & 256;
  return o;
}

namespace {

Failure<CompileError> source_error(std::string message) {
  return fail_with(CompileError{CompileError::Kind::Source, std::move(message)});
}

double design_default(const ufo::DsAxis& axis) {
  const double user = axis.default_value;
  if (axis.map.size() < 2) return user;
  // Piecewise linear through the map, clamped at its ends.
  std::vector<std::pair<double, double>> m;
  for (const auto& p : axis.map) m.emplace_back(p.input, p.output);
  std::sort(m.begin(), m.end());
  if (user <= m.front().first) return m.front().second;
  if (user >= m.back().first) return m.back().second;
  for (size_t i = 1; i < m.size(); ++i)
    if (user <= m[i].first) {
      const double t = (user - m[i - 1].first) / (m[i].first - m[i - 1].first);
      return m[i - 1].second + t * (m[i].second - m[i - 1].second);
    }
  return user;
}

Result<CompilerInput, CompileError> open_designspace(const fs::path& path) {
  auto doc = ufo::read_designspace(path);
  if (!doc) return source_error(doc.error().description);
  if (doc->sources.empty()) return source_error(fmt::format("{} : aucune source", path.filename().string()));
  if (doc->sources.size() > 1 && !doc->axes.empty())
    return source_error("les fontes variables ne sont pas encore compilées : une seule source est prise en charge");
  const ufo::DsSource& source = doc->sources.front();
  for (const auto& axis : doc->axes) {
    const double want = design_default(axis);
    for (const auto& d : source.location)
      if (d.name == axis.name && d.xvalue && std::abs(*d.xvalue - want) > 1e-6)
        return source_error(fmt::format("la source {} n'est pas au défaut des axes", source.filename));
  }
  fs::path ufo_path = path.parent_path() / source.filename;
  auto font = ufo::read_ufo(ufo_path);
  if (!font) return source_error(font.error());
  auto state = std::make_unique<CompilerInput::State>();
  state->master = std::move(font).value();
  return CompilerInput(std::move(state));
}

}  // namespace

Result<CompilerInput, CompileError> open_compiler_input(const fs::path& path) {
  try {
    const std::string ext = path.extension().string();
    if (ext == ".designspace") return open_designspace(path);
    if (ext == ".ufo") {
      auto font = ufo::read_ufo(path);
      if (!font) return source_error(font.error());
      auto state = std::make_unique<CompilerInput::State>();
      state->master = std::move(font).value();
      return CompilerInput(std::move(state));
    }
    return source_error(fmt::format("{} : ni .designspace ni .ufo", path.string()));
  } catch (const std::exception& e) {
    return fail_with(CompileError{CompileError::Kind::Internal, e.what()});
  }
}

Result<CompiledFont, CompileError> compile_font(const CompilerInput& input, const CompileOptions& options) {
  try {
    StaticFontInput in = static_input_from_ufo(input.state().master);
    BuildOptions b;
    b.prefer_simple_glyphs = options.prefer_simple_glyphs;
    b.production_names = options.production_names;
    b.flatten_components = options.flatten_components;
    b.decompose_transformed = options.decompose_transformed;
    b.keep_direction = options.keep_direction;
    b.decompose_components = options.decompose_components;
    BuildReport report;
    auto bytes = build_static_ttf(in, b, &report);
    if (!bytes) return source_error(bytes.error());
    CompiledFont out;
    out.bytes = std::move(bytes).value();
    for (size_t i = 0; i < report.glyph_order.size(); ++i)
      out.production_names.emplace(report.glyph_order[i], report.font_names[i]);
    out.glyph_order = std::move(report.glyph_order);
    return out;
  } catch (const std::exception& e) {
    return fail_with(CompileError{CompileError::Kind::Internal, e.what()});
  }
}

}  // namespace quillora::compiler
