# SDL3, libchdr, yyjson and miniz come from the prefix the set-up scripts
# build from Debian's source packages; zstd, zlib and stb from the system.
find_package(SDL3 3.2 CONFIG REQUIRED)
find_package(yyjson CONFIG REQUIRED)
find_package(zstd CONFIG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

find_path(ZV_CHDR_INCLUDE libchdr/chd.h REQUIRED)
find_library(ZV_CHDR_LIBRARY chdr REQUIRED)
add_library(zv::chdr UNKNOWN IMPORTED)
set_target_properties(zv::chdr PROPERTIES
  IMPORTED_LOCATION "${ZV_CHDR_LIBRARY}"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ZV_CHDR_INCLUDE}"
  INTERFACE_INCLUDE_DIRECTORIES "${ZV_CHDR_INCLUDE}")

find_path(ZV_MINIZ_INCLUDE miniz/miniz.h REQUIRED)
find_library(ZV_MINIZ_LIBRARY NAMES libminiz.a miniz REQUIRED)
add_library(zv::miniz STATIC IMPORTED)
set_target_properties(zv::miniz PROPERTIES
  IMPORTED_LOCATION "${ZV_MINIZ_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${ZV_MINIZ_INCLUDE}"
  INTERFACE_COMPILE_DEFINITIONS "MINIZ_NO_ARCHIVE_APIS;MINIZ_NO_STDIO;MINIZ_NO_TIME")

find_path(ZV_STB_INCLUDE stb_truetype.h PATH_SUFFIXES stb REQUIRED)
add_library(zv::stb INTERFACE IMPORTED)
set_target_properties(zv::stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ZV_STB_INCLUDE}")
