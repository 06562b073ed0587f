// quillora_compile SOURCE OUT.ttf: compiles one UFO package or designspace into
// a TrueType file, with the options and the safe write of the font build. A
// process of its own, so the whole compile can be timed beside other compilers.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "compiler/compiler.h"
#include "compiler/driver/short_run_allocator.h"
#include "ufo/ufo.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/thread_pool.h"

#ifdef QUILLORA_COMPILE_STATIC
// The formatting functions the libraries call, compiled here as fmt builds its
// own shared library (the program is linked without it).
#include <fmt/format-inl.h>
namespace fmt {
inline namespace v9 {
namespace detail {
template auto thousands_sep_impl<char>(locale_ref) -> thousands_sep_result<char>;
template auto decimal_point_impl<char>(locale_ref) -> char;
}  // namespace detail
}  // namespace v9
}  // namespace fmt

// Every allocation of the program, its threads' at once, is served by the
// allocator of short runs; the font is written before anything is given back.
void* operator new(std::size_t bytes) {
  if (void* block = quillora::compiler::short_run_allocate(bytes)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) { return ::operator new(bytes); }
void operator delete(void* block) noexcept { quillora::compiler::short_run_release(block); }
void operator delete[](void* block) noexcept { quillora::compiler::short_run_release(block); }
void operator delete(void* block, std::size_t) noexcept { quillora::compiler::short_run_release(block); }
void operator delete[](void* block, std::size_t) noexcept { quillora::compiler::short_run_release(block); }
#endif

int main(int argc, char** argv) {
  using namespace quillora;
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage : quillora_compile <source.ufo|source.designspace> <sortie.ttf>\n"
                 "usage: quillora_compile <source.ufo|source.designspace> <output.ttf>\n");
    return 2;
  }
  prepare_memory_for_short_run();
#ifdef QUILLORA_COMPILE_STATIC
  // The XML parser's pages and copies of each file, too. Every thread then
  // allocates from blocks of its own, so passes take every thread.
  pugi::set_memory_management_functions(compiler::short_run_allocate, compiler::short_run_release);
  threads_allocate_on_their_own();
#endif
  // The helpers that reading the sources will take, started while the first
  // files are read.
  if (std::string_view(argv[1]).ends_with(".ufo")) start_helper_threads(ufo::ufo_reading_helpers(argv[1]));
  // The tool words its failures in French, the program's first language.
  constexpr Lang lang = Lang::Fr;
  auto input = compiler::open_compiler_input(argv[1], lang);
  if (!input) {
    std::fprintf(stderr, "%s: %s\n", argv[1], input.error().display(lang).c_str());
    return 1;
  }
  compiler::CompileOptions options = compiler::CompileOptions::from_word(compiler::kFontBuildOptionWord);
  options.lang = lang;
  auto font = compiler::compile_font(*input, options);
  if (!font) {
    std::fprintf(stderr, "%s: %s\n", argv[1], font.error().display(lang).c_str());
    return 1;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(font->bytes.data()), font->bytes.size());
  if (auto written = write_file_safely(argv[2], bytes); !written) {
    std::fprintf(stderr, "%s: %s\n", argv[2], io_error_text(written.error(), Lang::Fr).c_str());
    return 1;
  }
  for (const std::string& left_out : font->warnings) std::fprintf(stderr, "%s: %s\n", argv[1], left_out.c_str());
  if (font->post_without_names)
    std::fprintf(stderr,
                 "%s : trop de noms de glyphes pour une table post de format 2, écrite au format 3 (sans noms)\n"
                 "%s: too many glyph names for a format 2 post table, written as format 3 (no names)\n",
                 argv[2], argv[2]);
  // The file is written: the process ends without taking the sources and the
  // font apart piece by piece, which the system does at once.
  std::exit(0);
}
