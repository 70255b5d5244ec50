# Warnings for our own code; third-party headers come in as system includes.
function(zv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# zv_library(NAME SOURCES... [LINK libs...])
function(zv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  zv_warnings(${name})
endfunction()
