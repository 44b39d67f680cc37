# Installs the application into a per-user prefix (default ~/.local):
#   lib/pelmor/<version>/bin/pelmor      one folder per version
#   lib/pelmor/current -> <version>       switched in one rename
#   bin/pelmor -> ../lib/pelmor/current/bin/pelmor
#   share/applications/com.torqa.pelmor.desktop, share/icons/hicolor/<N>x<N>/apps/
#   pelmor_install(<target> ICON_DIR <folder of drawn NxN.png icons>)
include("${CMAKE_CURRENT_LIST_DIR}/PelmorAssets.cmake")  # the icon sizes

function(pelmor_install target)
  cmake_parse_arguments(ARG "" "ICON_DIR" "" ${ARGN})
  set(version_dir "lib/pelmor/${PROJECT_VERSION}")
  install(TARGETS ${target} RUNTIME DESTINATION "${version_dir}/bin")
  foreach(size ${PELMOR_APP_ICON_SIZES})
    install(FILES "${ARG_ICON_DIR}/${size}x${size}.png" DESTINATION "share/icons/hicolor/${size}x${size}/apps"
      RENAME com.torqa.pelmor.png)
  endforeach()
  install(CODE "set(PELMOR_VERSION \"${PROJECT_VERSION}\")
set(PELMOR_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/config/com.torqa.pelmor.desktop.in\")")
  install(SCRIPT "${PROJECT_SOURCE_DIR}/cmake/install_links.cmake")
endfunction()
