# zv_embed_bytes(TEXT_VAR NAME FILE ZERO): appends to TEXT_VAR the C++ text of
# a byte array NAME holding FILE whole, and NAME_len with the file's size.
# With ZERO set, the array gets a terminating zero that the length does not
# count (for text handed to APIs that want one).
function(zv_embed_bytes text_var name file zero)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  if(zero)
    string(APPEND bytes "0x00,")
  endif()
  set(text "${${text_var}}")
  string(APPEND text "extern const unsigned char ${name}[] = {\n    ${bytes}\n};\n")
  string(APPEND text "extern const uint32_t ${name}_len = ${size};\n\n")
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Writes TEXT to OUTPUT only when it changed, so dependants do not rebuild.
function(zv_write_if_changed output text)
  file(WRITE "${output}.tmp" "${text}")
  file(COPY_FILE "${output}.tmp" "${output}" ONLY_IF_DIFFERENT)
  file(REMOVE "${output}.tmp")
endfunction()
