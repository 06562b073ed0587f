/*
 * Two constant tables drive everything here: one row per model with its names and preset, one row
 * per setting with its key, label, range and member pointer. Presets, labels and names are read by
 * using the enum value as an index, while the searches by key, name or settings scan from the
 * first row and report no match with a null pointer or an empty optional. The tables never change,
 * so returned views and row pointers stay valid while the program runs.
 */
#include "core/inflate/inflate_settings.h"

#include <cmath>

#include "core/common/ascii_case.h"

namespace quillora {
namespace {

// Rows must stand in the order of the InflateModel values, which index them unchecked.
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
    {"InkTrap", "Piège à encre", "Ink trap", {34, 0, 16, 0, 0.6, 0, 0, 0, 0, 0, 0, 0}},
    {"Bubble", "Bulle", "Bubble", {46, 0, 6, 0, 1.0, 16, 14, 0, 0, 0, 0, 0}},
    {"Flop", "Affaissé", "Flop", {62, 0, 7, 0, 1.4, 26, 20, 0, 0, 0, 0, 0}},
    {"Rubber", "Caoutchouc", "Rubber", {42, 1, 7, 0, 1.0, 14, 14, 0.9, 18, 0, 0, 0}},
    {"RubberFlop", "Caoutchouc affaissé", "Rubber flop", {50, 1, 8, 0, 1.2, 20, 18, 1.2, 26, 0, 0, 0}},
}};

using S = InflateSettings;
// Slider order, not struct order: flare is fourth here but seventh in a preset's braces. Models
// are matched through these rows, so a field without a row would be ignored.
const std::array<InflateSettingInfo, kInflateSettingCount> kSettings = {{
    {"amount", {"Gonflement", "Inflation"}, " u", 0, 120, &S::amount},
    {"tip", {"Fond du pli", "Crease tip"}, " u", 0, 20, &S::tip},
    {"lip", {"Bouche du pli", "Crease mouth"}, " u", 0, 30, &S::lip},
    {"flare", {"Évasement", "Flare"}, " u", 0, 30, &S::flare},
    {"fusion", {"Fusion", "Fusion"}, " u", 0, 60, &S::fusion},
    {"pressure", {"Pression", "Pressure"}, "", 0, 2, &S::pressure},
    {"tension", {"Tension", "Tension"}, " u", 0, 40, &S::tension},
    {"elasticity", {"Élasticité", "Elasticity"}, "", 0, 1.5, &S::elasticity},
    {"softness", {"Souplesse", "Softness"}, " u", 0, 40, &S::softness},
    {"round_ends", {"Bouts ronds", "Round ends"}, "", 0, 1, &S::round_ends},
    {"entry", {"Entrée du pli", "Crease entry"}, "", 0, 1.2, &S::entry},
    {"calm", {"Lissage", "Smoothing"}, "", 0, 1, &S::calm},
}};

}  // namespace

const std::array<InflateSettingInfo, kInflateSettingCount>& inflate_setting_rows() { return kSettings; }

const InflateSettingInfo* inflate_setting_by_key(std::string_view key) {
  for (const InflateSettingInfo& row : kSettings)
    if (row.key == key) return &row;
  return nullptr;
}

InflateSettings inflate_preset(InflateModel model) { return kModels[std::size_t(model)].preset; }

TextPair inflate_model_label(InflateModel model) {
  const ModelRow& row = kModels[std::size_t(model)];
  return {row.french, row.english};
}

std::string_view inflate_model_name(InflateModel model) { return kModels[std::size_t(model)].name; }

// The first matching row wins, and a NaN matches none. Default settings (amount 50, tension 20,
// softness 26) give RubberFlop.
std::optional<InflateModel> current_inflate_model(const InflateSettings& settings) {
  for (std::size_t m = 0; m < kModels.size(); ++m) {
    bool same = true;
    for (const InflateSettingInfo& row : kSettings)
      same = same && std::abs(settings.*row.field - kModels[m].preset.*row.field) <= 1e-6;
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
