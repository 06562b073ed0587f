#include <iostream>
#include <string>
#include <vector>

#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/program/program.h"
#include "app/shell/window_layer.h"
#include "platform/module.h"

#ifdef QUILLORA_PROGRAM_BUILDS_FMT_SPDLOG
#include "app/shell/fmt_spdlog_compiled.h"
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
