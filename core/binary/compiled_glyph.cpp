/*
 * Draws glyph outlines through FreeType in font units at a variation location.
 * compiled_glyph_paths needs a face already scaled and set to the location: it opens one for the
 * call or, while a GlyphFaceScope lives in the thread, takes it from a thread-local list. Kept
 * faces are matched by the address and length of the font bytes, not their content, so the bytes
 * must stay unchanged and in place while a scope lives.
 */
#include "core/binary/compiled_glyph.h"

#include "core/binary/freetype_face.h"

#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillora {

void set_face_location(FT_Library library, FT_Face face, const std::vector<AxisSetting>& location) {
  if (location.empty() || !FT_HAS_MULTIPLE_MASTERS(face)) return;
  FT_MM_Var* mm = nullptr;
  if (FT_Get_MM_Var(face, &mm) != 0) return;
  std::vector<FT_Fixed> coords(mm->num_axis);
  bool any = false;
  for (FT_UInt i = 0; i < mm->num_axis; ++i) {
    const FT_Var_Axis& axis = mm->axis[i];
    // FreeType takes the coordinates by position, so an axis without a setting needs its default
    // filled in.
    coords[i] = axis.def;
    for (const AxisSetting& s : location) {
      auto tag = axis_setting_tag(s.tag);
      if (!tag || !std::isfinite(s.value)) continue;
      if (FT_MAKE_TAG((*tag)[0], (*tag)[1], (*tag)[2], (*tag)[3]) != axis.tag) continue;
      // Design coordinates are 16.16, so 400 becomes 26214400. Clamping while still a double keeps
      // a huge value from overflowing the conversion. When a tag is given twice, the later setting
      // wins.
      const double v = std::clamp(static_cast<double>(s.value) * 65536.0, static_cast<double>(axis.minimum),
                                  static_cast<double>(axis.maximum));
      coords[i] = static_cast<FT_Fixed>(std::lround(v));
      any = true;
    }
  }
  if (any) FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
  FT_Done_MM_Var(library, mm);
}

std::optional<std::array<uint8_t, 4>> axis_setting_tag(std::string_view tag) {
  if (tag.empty() || tag.size() > 4 || tag[0] <= ' ' || tag[0] > '~') return std::nullopt;
  std::array<uint8_t, 4> out = {' ', ' ', ' ', ' '};
  bool after_space = false;
  for (size_t i = 0; i < tag.size(); ++i) {
    const char c = tag[i];
    // Once a space is seen only spaces may follow: "wg" and "wg " both give "wg" and two spaces,
    // while "w gt" is refused.
    if (c < ' ' || c > '~' || (after_space && c != ' ')) return std::nullopt;
    after_space = c == ' ';
    out[i] = static_cast<uint8_t>(c);
  }
  return out;
}

namespace {

// A face opened at a location and scaled to font units; none when the bytes
// cannot be opened or scaled.
std::optional<FreeTypeFace> open_scaled_face(ByteView font, const std::vector<AxisSetting>& location) {
  // The reader's message is not kept: a face that cannot be opened gives no outline.
  auto opened = FreeTypeFace::open(font, Lang::Fr);
  if (!opened || !set_font_unit_scale(opened->face())) return std::nullopt;
  set_face_location(opened->library(), opened->face(), location);
  return std::move(opened).value();
}

struct KeptFace {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::vector<AxisSetting> location;
  // Empty when the font could not be opened. The entry is kept all the same, so the failure is not
  // tried again for every glyph.
  std::optional<FreeTypeFace> face;
};

// The faces of the thread's live GlyphFaceScope, the last used at the back.
struct KeptFaces {
  int depth = 0;
  std::vector<KeptFace> faces;
};

KeptFaces& kept_faces() {
  thread_local KeptFaces kept;
  return kept;
}

constexpr size_t kMaxKeptFaces = 8;

// The kept face for the bytes and location, opened on first use; null when
// no scope is live or the font cannot be opened.
const FreeTypeFace* kept_face(ByteView font, const std::vector<AxisSetting>& location) {
  KeptFaces& kept = kept_faces();
  if (kept.depth == 0) return nullptr;
  for (KeptFace& entry : kept.faces)
    if (entry.data == font.data() && entry.size == font.size() && entry.location == location)
      return entry.face ? &*entry.face : nullptr;
  if (kept.faces.size() >= kMaxKeptFaces) kept.faces.erase(kept.faces.begin());
  // The pointer returned below leads into this vector, so it holds only until a later call adds or
  // removes a face.
  kept.faces.push_back({font.data(), font.size(), location, open_scaled_face(font, location)});
  return kept.faces.back().face ? &*kept.faces.back().face : nullptr;
}

}  // namespace

GlyphFaceScope::GlyphFaceScope() { ++kept_faces().depth; }

GlyphFaceScope::~GlyphFaceScope() {
  KeptFaces& kept = kept_faces();
  // Only the outermost scope brings the depth to 0, so an inner one leaves the faces open for the
  // rest of the page.
  if (--kept.depth == 0) kept.faces.clear();
}

std::vector<Path> compiled_glyph_paths(ByteView font, const std::vector<uint32_t>& glyph_ids,
                                       const std::vector<AxisSetting>& location) {
  // Sized up front: an id that is skipped below leaves an empty path at its own index.
  std::vector<Path> paths(glyph_ids.size());
  std::optional<FreeTypeFace> own;
  const FreeTypeFace* opened = kept_faces().depth > 0 ? kept_face(font, location) : nullptr;
  // Tests the depth rather than a null face: inside a scope, null means the font already failed to
  // open.
  if (kept_faces().depth == 0) {
    own = open_scaled_face(font, location);
    if (own) opened = &*own;
  }
  if (!opened) return paths;
  FT_Face face = opened->face();
  for (size_t i = 0; i < glyph_ids.size(); ++i) {
    if (glyph_ids[i] >= static_cast<FT_ULong>(face->num_glyphs)) continue;
    if (FT_Load_Glyph(face, glyph_ids[i], FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM) != 0) {
      continue;
    }
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    paths[i] = freetype_outline_path(face->glyph->outline);
  }
  return paths;
}

Path compiled_glyph_path(ByteView font, uint32_t glyph_id, const std::vector<AxisSetting>& location) {
  // Indexing is valid even when the font cannot be opened, as one id always gives one path.
  return std::move(compiled_glyph_paths(font, {glyph_id}, location)[0]);
}

}  // namespace quillora
