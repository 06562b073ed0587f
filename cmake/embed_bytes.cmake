# Turns a file into a C++ source that defines its bytes under a symbol of
# namespace quillora::embedded (a byte array and its size). Run at build time:
#   cmake -DINPUT=file -DOUTPUT=out.cpp -DSYMBOL=name -P embed_bytes.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n"
  "namespace quillora::embedded {\n"
  "alignas(16) extern const unsigned char ${SYMBOL}[] = {${bytes}};\n"
  "extern const std::size_t ${SYMBOL}_size = sizeof ${SYMBOL};\n"
  "}  // namespace quillora::embedded\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
