#include "inflate/inflate_settings.h"

#include <cmath>

#include "common/ascii_case.h"

namespace quillora {
namespace {

struct ModelRow {
  std::string_view name;
  std::string_view french;
  std::string_view english;
  InflateSettings preset;
};

// amount, tip, lip, fusion, pressure, tension, flare, elasticity, softness,
// round_ends, entry, calm.
const std::array<ModelRow, kInflateModelCount> kModels = {{
    {"Net", "Net", "Clean", {34, 3, 7, 0, 0.6, 5, 5, 0, 0, 0, 0, 0}},
    {"InkTrap", "Ink trap", "Ink trap", {34, 0, 16, 0, 0.6, 0, 0, 0, 0, 0, 0, 0}},
    {"Bubble", "Bulle", "Bubble", {46, 0, 6, 0, 1.0, 16, 14, 0, 0, 0, 0, 0}},
    {"Flop", "Flop", "Flop", {62, 0, 7, 0, 1.4, 26, 20, 0, 0, 0, 0, 0}},
    {"Rubber", "Caoutchouc", "Rubber", {42, 1, 7, 0, 1.0, 14, 14, 0.9, 18, 0, 0, 0}},
    {"RubberFlop", "Caoutchouc flop", "Rubber flop", {50, 1, 8, 0, 1.2, 20, 18, 1.2, 26, 0, 0, 0}},
}};

std::array<double, 12> fields(const InflateSettings& s) {
  return {s.amount, s.tip,        s.lip,      s.fusion,     s.pressure, s.tension,
          s.flare,  s.elasticity, s.softness, s.round_ends, s.entry,    s.calm};
}

}  // namespace

InflateSettings inflate_preset(InflateModel model) { return kModels[std::size_t(model)].preset; }

TextPair inflate_model_label(InflateModel model) {
  const ModelRow& row = kModels[std::size_t(model)];
  return {row.french, row.english};
}

std::string_view inflate_model_name(InflateModel model) { return kModels[std::size_t(model)].name; }

std::optional<InflateModel> current_inflate_model(const InflateSettings& settings) {
  const auto have = fields(settings);
  for (std::size_t m = 0; m < kModels.size(); ++m) {
    const auto want = fields(kModels[m].preset);
    bool same = true;
    for (std::size_t i = 0; i < want.size() && same; ++i) same = std::abs(have[i] - want[i]) <= 1e-6;
    if (same) return InflateModel(m);
  }
  return std::nullopt;
}

std::optional<InflateModel> inflate_model_by_name(std::string_view name) {
  for (std::size_t m = 0; m < kModels.size(); ++m)
    if (ascii_iequals(kModels[m].name, name)) return InflateModel(m);
  return std::nullopt;
}

}  // namespace quillora
