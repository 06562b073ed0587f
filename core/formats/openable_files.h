#pragma once
// The extensions the program opens, each with the reader it picks: the one
// list that the loader, the open dialogs and the review links read.
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

enum class FontFileKind { Ufo, Compiled, Woff, Woff2, Glyphs, Project, Designspace };

struct OpenableExtension {
  std::string_view extension;  // lower-case, without the dot
  FontFileKind kind;
  // Kept for files written under the program's former name: opened, never
  // offered by name in a dialog's own filter.
  bool former = false;
};

// In the order the open dialogs list them.
inline constexpr std::array<OpenableExtension, 12> kOpenableExtensions = {{
    {"quillora", FontFileKind::Project},
    {"inkhollow", FontFileKind::Project, true},
    {"glyphs", FontFileKind::Glyphs},
    {"glyphspackage", FontFileKind::Glyphs},
    {"ufo", FontFileKind::Ufo},
    {"designspace", FontFileKind::Designspace},
    {"ttf", FontFileKind::Compiled},
    {"otf", FontFileKind::Compiled},
    {"ttc", FontFileKind::Compiled},
    {"otc", FontFileKind::Compiled},
    {"woff", FontFileKind::Woff},
    {"woff2", FontFileKind::Woff2},
}};

// The kind an extension (lower-case, as font_file_extension gives it) opens
// as; none when the program does not open it.
inline std::optional<FontFileKind> openable_kind(std::string_view extension) {
  for (const OpenableExtension& e : kOpenableExtensions)
    if (e.extension == extension) return e.kind;
  return std::nullopt;
}

// Sources are edited where they are: every kind but the compiled fonts.
inline bool is_source_kind(FontFileKind kind) {
  return kind != FontFileKind::Compiled && kind != FontFileKind::Woff && kind != FontFileKind::Woff2;
}

// Every openable extension, in the list's order.
inline std::vector<std::string> openable_extensions() {
  std::vector<std::string> out;
  for (const OpenableExtension& e : kOpenableExtensions) out.emplace_back(e.extension);
  return out;
}

// The extensions of the given kinds that a dialog offers by name (the former
// project extension left out), in the list's order.
inline std::vector<std::string> offered_extensions(std::initializer_list<FontFileKind> kinds) {
  std::vector<std::string> out;
  for (const OpenableExtension& e : kOpenableExtensions)
    for (FontFileKind kind : kinds)
      if (e.kind == kind && !e.former) out.emplace_back(e.extension);
  return out;
}

}  // namespace quillora
