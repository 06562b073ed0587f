// Every test and benchmark program inks layers the way the program does: the
// stroke tools' inker is installed before anything runs.
#include "core/stroke/inking.h"

namespace {

const bool installed = [] {
  quillora::install_layer_inker();
  return true;
}();

}  // namespace
