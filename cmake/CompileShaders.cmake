# zv_compile_shaders(TARGET <target> [SOURCE_DIR <dir>] [INCLUDE_DIR <dir>] DATA <name> STAGES <row>...)
# Compiles each GLSL stage of SOURCE_DIR (default: the calling folder's
# shaders/) to SPIR-V (glslangValidator, with INCLUDE_DIR, default
# SOURCE_DIR, searched for #include), validates it (spirv-val), writes its
# Metal source (spirv-cross) with the entry renamed, checks spirv-cross's
# reflection against the row's resources (CheckShaderReflection.cmake), and
# embeds both forms into TARGET as <stage name>_spv / <stage name>_msl in
# <DATA>.cpp (EmbedShaders.cmake). A row is "file.stage|entry|resources",
# resources as "ubo:set:binding:bytes,sampler:set:binding,..." (may be empty).
# The console backend's Metal entries keep spirv-cross's own name, main0.
# Any failed step fails the build.
find_program(ZV_GLSLANG glslangValidator REQUIRED)
find_program(ZV_SPIRV_CROSS spirv-cross REQUIRED)
find_program(ZV_SPIRV_VAL spirv-val REQUIRED)

function(zv_compile_shaders)
  cmake_parse_arguments(ARG "" "TARGET;SOURCE_DIR;INCLUDE_DIR;DATA" "STAGES" ${ARGN})
  if(NOT ARG_SOURCE_DIR)
    set(ARG_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/shaders)
  endif()
  if(NOT ARG_INCLUDE_DIR)
    set(ARG_INCLUDE_DIR ${ARG_SOURCE_DIR})
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/shaders)
  file(GLOB includes ${ARG_INCLUDE_DIR}/*.glsl)
  set(names)
  set(files)
  foreach(row ${ARG_STAGES})
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 stage)
    list(GET fields 1 entry)
    list(LENGTH fields field_count)
    set(expect "")
    if(field_count GREATER 2)
      list(GET fields 2 expect)
    endif()
    string(REPLACE "." "_" name ${stage})
    get_filename_component(kind ${stage} LAST_EXT)
    string(SUBSTRING ${kind} 1 -1 kind)
    set(out ${dir}/${name})
    add_custom_command(
      OUTPUT ${out}.spv ${out}.msl ${out}.checked
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${ZV_GLSLANG} -V --target-env vulkan1.0 -I${ARG_INCLUDE_DIR} -o ${out}.spv
              ${ARG_SOURCE_DIR}/${stage} > ${out}.log
      COMMAND ${ZV_SPIRV_VAL} --target-env vulkan1.0 ${out}.spv
      COMMAND ${ZV_SPIRV_CROSS} ${out}.spv --msl --msl-decoration-binding --rename-entry-point main ${entry} ${kind}
              --output ${out}.msl
      COMMAND ${ZV_SPIRV_CROSS} ${out}.spv --reflect --output ${out}.json
      COMMAND ${CMAKE_COMMAND} -DREFLECTION=${out}.json -DMSL=${out}.msl -DENTRY=${entry} "-DEXPECT=${expect}"
              -DSTAMP=${out}.checked -P ${PROJECT_SOURCE_DIR}/cmake/CheckShaderReflection.cmake
      DEPENDS ${ARG_SOURCE_DIR}/${stage} ${includes} ${PROJECT_SOURCE_DIR}/cmake/CheckShaderReflection.cmake
      COMMENT "Compiling and checking shader ${stage}")
    list(APPEND names ${name})
    list(APPEND files ${out}.spv ${out}.msl ${out}.checked)
  endforeach()
  string(REPLACE ";" "," list "${names}")
  add_custom_command(
    OUTPUT ${dir}/${ARG_DATA}.cpp
    COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DNAMES=${list} -DOUTPUT=${dir}/${ARG_DATA}.cpp
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedShaders.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/EmbedShaders.cmake ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
    COMMENT "Embedding the shaders of ${ARG_DATA}")
  target_sources(${ARG_TARGET} PRIVATE ${dir}/${ARG_DATA}.cpp)
endfunction()
