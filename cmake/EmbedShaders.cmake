# cmake -DDIR=<dir> -DNAMES=<a,b,...> -DOUTPUT=<file.cpp> -P EmbedShaders.cmake
# Writes every DIR/<name>.spv and DIR/<name>.msl as a byte array <name>_spv
# or <name>_msl with its length in <name>_spv_len / <name>_msl_len. The Metal
# source also gets a terminating zero that its length does not count.
string(REPLACE "," ";" names "${NAMES}")
set(text "// Generated from the GLSL shaders at build time; do not edit.\n#include <stdint.h>\n\n")
foreach(name ${names})
  foreach(kind spv msl)
    file(READ "${DIR}/${name}.${kind}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
    if(kind STREQUAL "msl")
      string(APPEND bytes "0x00,")
    endif()
    string(APPEND text "extern const unsigned char ${name}_${kind}[] = {\n    ${bytes}\n};\n")
    string(APPEND text "extern const uint32_t ${name}_${kind}_len = ${size};\n\n")
  endforeach()
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
