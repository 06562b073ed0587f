# Turns a file into a C++ source holding its bytes as an EmbeddedFile
# (app/resources/embedded.h). Run at build time:
#   cmake -DINPUT=file -DOUTPUT=out.cpp -DSYMBOL=name -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include \"app/resources/embedded.h\"\n"
  "namespace quillora::resources {\n"
  "namespace {\n"
  "alignas(16) const unsigned char bytes[] = {${bytes}};\n"
  "}  // namespace\n"
  "extern const EmbeddedFile ${SYMBOL}{bytes, sizeof bytes};\n"
  "}  // namespace quillora::resources\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
