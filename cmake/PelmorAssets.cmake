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

# The application icon sizes that draw_icons makes from the interface's icon; the
# window takes all of them, the installed hicolor theme each.
set(PELMOR_APP_ICON_SIZES 16 24 32 48 64 128 256)

# pelmor_draw_icons(<folder> <source PNG> OUTPUTS <variable>)
#   Runs the draw_icons host tool: the application icon in every size, and the
#   tray glyphs. Sets <variable> to the files it writes.
function(pelmor_draw_icons folder source)
  cmake_parse_arguments(ARG "" "OUTPUTS" "" ${ARGN})
  set(pngs "${folder}/tray.png" "${folder}/tray-light.png")
  foreach(size ${PELMOR_APP_ICON_SIZES})
    list(APPEND pngs "${folder}/${size}x${size}.png")
  endforeach()
  add_custom_command(
    OUTPUT ${pngs}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND draw_icons "${source}" "${folder}"
    DEPENDS draw_icons "${source}"
    COMMENT "Drawing the icons"
    VERBATIM)
  set(${ARG_OUTPUTS} ${pngs} PARENT_SCOPE)
endfunction()
