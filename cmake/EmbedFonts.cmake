# cmake -DFILES=<name=path,...> -DOUTPUT=<file.cpp> -P EmbedFonts.cmake
# Writes each font file whole as a byte array <name> with its size in
# <name>_len.
include(${CMAKE_CURRENT_LIST_DIR}/EmbedBytes.cmake)
string(REPLACE "," ";" files "${FILES}")
set(text "// Generated from the fonts of the dependency cache; do not edit.\n#include <stdint.h>\n\n")
foreach(entry ${files})
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 path)
  zv_embed_bytes(text ${name} "${path}" OFF)
endforeach()
zv_write_if_changed("${OUTPUT}" "${text}")
