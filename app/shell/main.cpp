#include <iostream>
#include <string>
#include <vector>

#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/shell/entry.h"
#include "app/shell/window_layer.h"
#include "platform/module.h"

#ifdef QUILLORA_PROGRAM_BUILDS_FMT_SPDLOG
// fmt's and spdlog's functions compiled here from their own headers, as their
// libraries compile them: the program is linked without either shared
// library, which each start would map and bind. The window module takes them
// from the program.
#include <mutex>

#include <fmt/format-inl.h>
FMT_BEGIN_NAMESPACE
namespace detail {
template FMT_API auto dragonbox::to_decimal(float x) noexcept -> dragonbox::decimal_fp<float>;
template FMT_API auto dragonbox::to_decimal(double x) noexcept -> dragonbox::decimal_fp<double>;
template FMT_API locale_ref::locale_ref(const std::locale& loc);
template FMT_API auto locale_ref::get<std::locale>() const -> std::locale;
template FMT_API auto thousands_sep_impl(locale_ref) -> thousands_sep_result<char>;
template FMT_API auto decimal_point_impl(locale_ref) -> char;
template FMT_API void buffer<char>::append(const char*, const char*);
template FMT_API void vformat_to(buffer<char>&, string_view, basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);
}  // namespace detail
FMT_END_NAMESPACE

#include <spdlog/cfg/helpers-inl.h>
#include <spdlog/common-inl.h>
#include <spdlog/details/backtracer-inl.h>
#include <spdlog/details/log_msg-inl.h>
#include <spdlog/details/log_msg_buffer-inl.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/details/os-inl.h>
#include <spdlog/details/periodic_worker-inl.h>
#include <spdlog/details/registry-inl.h>
#include <spdlog/logger-inl.h>
#include <spdlog/pattern_formatter-inl.h>
#include <spdlog/sinks/ansicolor_sink-inl.h>
#include <spdlog/sinks/base_sink-inl.h>
#include <spdlog/sinks/sink-inl.h>
#include <spdlog/sinks/stdout_color_sinks-inl.h>
#include <spdlog/spdlog-inl.h>
template class SPDLOG_API spdlog::sinks::base_sink<std::mutex>;
template class SPDLOG_API spdlog::sinks::base_sink<spdlog::details::null_mutex>;
template class SPDLOG_API spdlog::sinks::ansicolor_sink<spdlog::details::console_mutex>;
template class SPDLOG_API spdlog::sinks::ansicolor_stderr_sink<spdlog::details::console_mutex>;
template SPDLOG_API std::shared_ptr<spdlog::logger> spdlog::stderr_color_mt<spdlog::synchronous_factory>(
    const std::string& logger_name, spdlog::color_mode mode);
#endif

namespace {

using quillora::Result;

// The window layer lives in quillora_window.so beside the program (SDL2,
// OpenGL and ImGui's back ends behind it), opened only when a window opens:
// the headless commands, help and version map none of it.
Result<const quillora::WindowLayer*, std::string> open_window_module() {
  static const Result<const quillora::WindowLayer*, std::string> opened =
      []() -> Result<const quillora::WindowLayer*, std::string> {
    auto entry = quillora::program_module_symbol("quillora_window.so", "quillora_window_layer");
    if (!entry) return quillora::fail_with(entry.error());
    using Entry = const quillora::WindowLayer* (*)();
    return reinterpret_cast<Entry>(*entry)();
  }();
  return opened;
}

const quillora::WindowLayer& module_window_layer() {
  static const quillora::WindowLayer layer{
      [](const quillora::WindowOptions& options, const quillora::AppCreator& create) -> Result<int> {
        auto module = open_window_module();
        if (!module) return quillora::fail(module.error());
        return (*module)->run(options, create);
      },
      [](const std::string& title, const std::string& text) {
        auto module = open_window_module();
        if (module && (*module)->show_error_box) (*module)->show_error_box(title, text);
      }};
  return layer;
}

}  // namespace

int main(int argc, char** argv) {
  // Log records go to standard error; SPDLOG_LEVEL sets the level filter.
  spdlog::set_default_logger(spdlog::stderr_color_mt("quillora"));
  spdlog::cfg::load_env_levels();
  std::vector<std::string> args(argv, argv + argc);
  return quillora::run_program(args, std::cout, std::cerr, &module_window_layer());
}
