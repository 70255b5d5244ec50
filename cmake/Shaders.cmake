# zv_embed_shaders(TARGET DATA_FILE STAGES... [METAL_ENTRIES vert-entry frag-entry]):
# each shaders/<stage> of the calling folder (GLSL, e.g. console.vert) built
# to SPIR-V (glslangValidator) and Metal source (spirv-cross, whose entry is
# "main0" unless METAL_ENTRIES renames the vertex and fragment ones), all
# embedded into DATA_FILE (EmbedShaders.cmake) and added to TARGET.
find_program(ZV_GLSLANG glslangValidator REQUIRED)
find_program(ZV_SPIRV_CROSS spirv-cross REQUIRED)

function(zv_embed_shaders target data_file)
  cmake_parse_arguments(ARG "" "" "METAL_ENTRIES" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/shaders)
  set(names)
  set(files)
  foreach(stage ${ARG_UNPARSED_ARGUMENTS})
    string(REPLACE "." "_" name ${stage})
    set(rename)
    if(ARG_METAL_ENTRIES)
      string(REGEX REPLACE "^.*\\." "" kind ${stage})
      list(GET ARG_METAL_ENTRIES 0 vertex_entry)
      list(GET ARG_METAL_ENTRIES 1 fragment_entry)
      if(kind STREQUAL "vert")
        set(rename --rename-entry-point main ${vertex_entry} vert)
      else()
        set(rename --rename-entry-point main ${fragment_entry} frag)
      endif()
    endif()
    add_custom_command(
      OUTPUT ${dir}/${name}.spv ${dir}/${name}.msl
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${ZV_GLSLANG} -V --target-env vulkan1.0 -o ${dir}/${name}.spv
              ${CMAKE_CURRENT_SOURCE_DIR}/shaders/${stage} > ${dir}/${name}.log
      COMMAND ${ZV_SPIRV_CROSS} ${dir}/${name}.spv --msl --msl-decoration-binding ${rename}
              --output ${dir}/${name}.msl
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shaders/${stage}
      COMMENT "Compiling shader ${stage}")
    list(APPEND names ${name})
    list(APPEND files ${dir}/${name}.spv ${dir}/${name}.msl)
  endforeach()
  string(REPLACE ";" "," list "${names}")
  add_custom_command(
    OUTPUT ${dir}/${data_file}
    COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DNAMES=${list} -DOUTPUT=${dir}/${data_file}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedShaders.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/EmbedShaders.cmake ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
    COMMENT "Embedding the shaders of ${target}")
  target_sources(${target} PRIVATE ${dir}/${data_file})
endfunction()
