#include <iostream>
#include <string>
#include <vector>

#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/shell/entry.h"
#include "app/gui/sdl_window.h"

int main(int argc, char** argv) {
  // Log records go to standard error; SPDLOG_LEVEL sets the level filter.
  spdlog::set_default_logger(spdlog::stderr_color_mt("quillora"));
  spdlog::cfg::load_env_levels();
  std::vector<std::string> args(argv, argv + argc);
  return quillora::run_program(args, std::cout, std::cerr, &quillora::gui::sdl_window_layer());
}
