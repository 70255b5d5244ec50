# cmake -DDIR=<dir> -DNAMES=<a,b,...> -DOUTPUT=<file.cpp> -P EmbedShaders.cmake
# Writes every DIR/<name>.spv and DIR/<name>.msl as a byte array <name>_spv
# or <name>_msl with its length in <name>_spv_len / <name>_msl_len. The Metal
# source also gets a terminating zero that its length does not count.
include(${CMAKE_CURRENT_LIST_DIR}/EmbedBytes.cmake)
string(REPLACE "," ";" names "${NAMES}")
set(text "// Generated from the GLSL shaders at build time; do not edit.\n#include <stdint.h>\n\n")
foreach(name ${names})
  zv_embed_bytes(text ${name}_spv "${DIR}/${name}.spv" OFF)
  zv_embed_bytes(text ${name}_msl "${DIR}/${name}.msl" ON)
endforeach()
zv_write_if_changed("${OUTPUT}" "${text}")
