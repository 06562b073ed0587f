// A library preloaded into a program by the start-up tests: when the program
// ends, it copies the program's /proc/self/maps into the file named by
// QUILLORA_MAPS_OUT, which shows every library the run mapped.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((destructor)) void copy_maps_at_exit() {
  const char* target = std::getenv("QUILLORA_MAPS_OUT");
  if (!target || !*target) return;
  std::FILE* in = std::fopen("/proc/self/maps", "r");
  if (!in) return;
  std::FILE* out = std::fopen(target, "w");
  if (out) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, n, out);
    std::fclose(out);
  }
  std::fclose(in);
}

}  // namespace
