# pelmor_embed_folder(<output.cpp> <symbol> <folder> DEPENDS <files...>)
#   Runs the embed_assets host tool over a folder, writing the generated table.
function(pelmor_embed_folder output symbol folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  get_filename_component(output_dir "${output}" DIRECTORY)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_dir}"
    COMMAND embed_assets "${output}" "${symbol}" "${folder}"
    DEPENDS embed_assets ${ARG_DEPENDS}
    COMMENT "Embedding ${folder}"
    VERBATIM)
endfunction()
