# Warnings for our own code; third-party headers come in as system includes.
function(zv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# zv_library(NAME [FLAT] [EXCLUDE files...] [LINK libs...]): a static library
# of every .cpp file in the calling folder and, unless FLAT, its subfolders.
# Folders are listed when CMake configures, not at every build: the set-up
# scripts configure again when a source folder changed (a file added,
# removed or renamed), so a build that changed nothing starts at once.
function(zv_library name)
  cmake_parse_arguments(ARG "FLAT" "" "EXCLUDE;LINK" ${ARGN})
  if(ARG_FLAT)
    file(GLOB sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB_RECURSE sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  zv_warnings(${name})
endfunction()

# zv_test_suite(NAME [EXCLUDE files...] [LINK libs...]): one test program of
# every *_test.cpp file in the calling folder, registered with CTest.
function(zv_test_suite name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LINK" ${ARGN})
  file(GLOB sources ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} zv_test_support GTest::gtest_main)
  zv_warnings(${name})
  zv_test_pch(${name})
  # SDL's dummy audio driver unless a test picks another: no test reaches
  # for the machine's sound card.
  zv_discover_tests(${name} PROPERTIES ENVIRONMENT "SDL_AUDIO_DRIVER=dummy")
endfunction()

# zv_discover_tests(TARGET [gtest_discover_tests options...]): registers a
# test program's cases with CTest when CTest starts. Listing the cases of a
# sanitized program on a busy two-core machine can take far longer than the
# module's five seconds, and a listing that times out fails the whole run, so
# the listing gets ten minutes. Each program also gets the start-up file
# that makes the leak checker's scan at exit cheap.
function(zv_discover_tests target)
  target_link_libraries(${target} PRIVATE zv_test_startup)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 600 ${ARGN})
endfunction()

# The test framework's header, precompiled once a test program: parsing it
# took about half of a test file's compile time.
function(zv_test_pch target)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
endfunction()
