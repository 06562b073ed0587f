// The HarfBuzz functions the program calls, each forwarding to the shared
// HarfBuzz opened on the first call. The program links this archive in place
// of libharfbuzz (app/CMakeLists.txt): a start that never shapes text or
// reads a binary font maps neither HarfBuzz nor what it brings (GLib, PCRE2,
// Graphite2, a shared FreeType). Each definition repeats the declaration of
// hb.h inside extern "C", so a signature that drifts fails to compile, and a
// function the program starts calling without a definition here fails to
// link.
#include <dlfcn.h>
#include <hb-ot.h>
#include <hb.h>
#include <unistd.h>

#include <cstdio>

namespace {

// HarfBuzz is as much a part of the program as a library it links: when it
// cannot be opened the process stops with the loader's reason and the status
// the loader gives a program whose libraries are missing.
[[noreturn]] void stop(const char* what, const char* name) {
  const char* why = ::dlerror();
  std::fprintf(stderr, "quillora: %s %s: %s\n", what, name, why ? why : "unknown reason");
  ::_exit(127);
}

void* harfbuzz_function(const char* name) {
  // RTLD_LOCAL: HarfBuzz's own libraries stay out of the names modules see.
  static void* const library = [] {
    void* handle = ::dlopen(QUILLORA_HARFBUZZ_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) stop("cannot open", QUILLORA_HARFBUZZ_SONAME);
    return handle;
  }();
  void* function = ::dlsym(library, name);
  if (!function) stop("cannot find", name);
  return function;
}

template <class Function>
Function harfbuzz(const char* name) {
  return reinterpret_cast<Function>(harfbuzz_function(name));
}

}  // namespace

// The function's address, looked up once (the function-local static is the
// once-only guard, safe from any thread).
#define QUILLORA_HARFBUZZ(name) static const auto real = harfbuzz<decltype(&name)>(#name); return real

extern "C" {

hb_blob_t* hb_blob_create(const char* data, unsigned int length, hb_memory_mode_t mode, void* user_data,
                          hb_destroy_func_t destroy) {
  QUILLORA_HARFBUZZ(hb_blob_create)(data, length, mode, user_data, destroy);
}
void hb_blob_destroy(hb_blob_t* blob) { QUILLORA_HARFBUZZ(hb_blob_destroy)(blob); }
const char* hb_blob_get_data(hb_blob_t* blob, unsigned int* length) {
  QUILLORA_HARFBUZZ(hb_blob_get_data)(blob, length);
}

hb_buffer_t* hb_buffer_create(void) { QUILLORA_HARFBUZZ(hb_buffer_create)(); }
void hb_buffer_destroy(hb_buffer_t* buffer) { QUILLORA_HARFBUZZ(hb_buffer_destroy)(buffer); }
void hb_buffer_reset(hb_buffer_t* buffer) { QUILLORA_HARFBUZZ(hb_buffer_reset)(buffer); }
hb_bool_t hb_buffer_allocation_successful(hb_buffer_t* buffer) {
  QUILLORA_HARFBUZZ(hb_buffer_allocation_successful)(buffer);
}
void hb_buffer_add_utf8(hb_buffer_t* buffer, const char* text, int text_length, unsigned int item_offset,
                        int item_length) {
  QUILLORA_HARFBUZZ(hb_buffer_add_utf8)(buffer, text, text_length, item_offset, item_length);
}
void hb_buffer_guess_segment_properties(hb_buffer_t* buffer) {
  QUILLORA_HARFBUZZ(hb_buffer_guess_segment_properties)(buffer);
}
void hb_buffer_set_direction(hb_buffer_t* buffer, hb_direction_t direction) {
  QUILLORA_HARFBUZZ(hb_buffer_set_direction)(buffer, direction);
}
void hb_buffer_set_language(hb_buffer_t* buffer, hb_language_t language) {
  QUILLORA_HARFBUZZ(hb_buffer_set_language)(buffer, language);
}
void hb_buffer_set_script(hb_buffer_t* buffer, hb_script_t script) {
  QUILLORA_HARFBUZZ(hb_buffer_set_script)(buffer, script);
}
hb_glyph_info_t* hb_buffer_get_glyph_infos(hb_buffer_t* buffer, unsigned int* length) {
  QUILLORA_HARFBUZZ(hb_buffer_get_glyph_infos)(buffer, length);
}
hb_glyph_position_t* hb_buffer_get_glyph_positions(hb_buffer_t* buffer, unsigned int* length) {
  QUILLORA_HARFBUZZ(hb_buffer_get_glyph_positions)(buffer, length);
}

hb_face_t* hb_face_create(hb_blob_t* blob, unsigned int index) { QUILLORA_HARFBUZZ(hb_face_create)(blob, index); }
void hb_face_destroy(hb_face_t* face) { QUILLORA_HARFBUZZ(hb_face_destroy)(face); }
hb_face_t* hb_face_get_empty(void) { QUILLORA_HARFBUZZ(hb_face_get_empty)(); }
unsigned int hb_face_get_glyph_count(const hb_face_t* face) { QUILLORA_HARFBUZZ(hb_face_get_glyph_count)(face); }
unsigned int hb_face_get_upem(const hb_face_t* face) { QUILLORA_HARFBUZZ(hb_face_get_upem)(face); }
void hb_face_make_immutable(hb_face_t* face) { QUILLORA_HARFBUZZ(hb_face_make_immutable)(face); }
hb_blob_t* hb_face_reference_table(const hb_face_t* face, hb_tag_t tag) {
  QUILLORA_HARFBUZZ(hb_face_reference_table)(face, tag);
}

hb_font_t* hb_font_create(hb_face_t* face) { QUILLORA_HARFBUZZ(hb_font_create)(face); }
void hb_font_destroy(hb_font_t* font) { QUILLORA_HARFBUZZ(hb_font_destroy)(font); }
hb_face_t* hb_font_get_face(hb_font_t* font) { QUILLORA_HARFBUZZ(hb_font_get_face)(font); }
hb_bool_t hb_font_get_glyph_extents(hb_font_t* font, hb_codepoint_t glyph, hb_glyph_extents_t* extents) {
  QUILLORA_HARFBUZZ(hb_font_get_glyph_extents)(font, glyph, extents);
}
void hb_font_make_immutable(hb_font_t* font) { QUILLORA_HARFBUZZ(hb_font_make_immutable)(font); }
void hb_font_set_scale(hb_font_t* font, int x_scale, int y_scale) {
  QUILLORA_HARFBUZZ(hb_font_set_scale)(font, x_scale, y_scale);
}
void hb_font_set_var_coords_normalized(hb_font_t* font, const int* coords, unsigned int coords_length) {
  QUILLORA_HARFBUZZ(hb_font_set_var_coords_normalized)(font, coords, coords_length);
}
void hb_font_set_variations(hb_font_t* font, const hb_variation_t* variations, unsigned int variations_length) {
  QUILLORA_HARFBUZZ(hb_font_set_variations)(font, variations, variations_length);
}

hb_language_t hb_language_from_string(const char* str, int len) {
  QUILLORA_HARFBUZZ(hb_language_from_string)(str, len);
}
void hb_shape(hb_font_t* font, hb_buffer_t* buffer, const hb_feature_t* features, unsigned int num_features) {
  QUILLORA_HARFBUZZ(hb_shape)(font, buffer, features, num_features);
}

hb_bool_t hb_ot_metrics_get_position(hb_font_t* font, hb_ot_metrics_tag_t metrics_tag, hb_position_t* position) {
  QUILLORA_HARFBUZZ(hb_ot_metrics_get_position)(font, metrics_tag, position);
}
float hb_ot_metrics_get_variation(hb_font_t* font, hb_ot_metrics_tag_t metrics_tag) {
  QUILLORA_HARFBUZZ(hb_ot_metrics_get_variation)(font, metrics_tag);
}
void hb_ot_var_normalize_coords(hb_face_t* face, unsigned int coords_length, const float* design_coords,
                                int* normalized_coords) {
  QUILLORA_HARFBUZZ(hb_ot_var_normalize_coords)(face, coords_length, design_coords, normalized_coords);
}
float hb_style_get_value(hb_font_t* font, hb_style_tag_t style_tag) {
  QUILLORA_HARFBUZZ(hb_style_get_value)(font, style_tag);
}

}  // extern "C"
