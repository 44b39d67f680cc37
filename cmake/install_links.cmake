# Install-time step: the current-version link, the program link and the desktop
# entry, which names the program by its installed path.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# Exec= is one quoted argument; characters that need escaping inside the quotes
# are refused rather than guessed at.
set(program "${CMAKE_INSTALL_PREFIX}/bin/pelmor")
if(program MATCHES "[\"`$\\\\%\n]")
  message(FATAL_ERROR "The install prefix ${CMAKE_INSTALL_PREFIX} has a character a desktop entry cannot run "
                      "(one of \" ` $ \\ %); choose another prefix")
endif()

# A new link at a temporary name, then rename(2) over the old one: whoever
# starts the program sees the old version or the new one, never none.
function(switch_link target link)
  get_filename_component(dir "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  if(IS_DIRECTORY "${link}" AND NOT IS_SYMLINK "${link}")
    message(FATAL_ERROR "${link} is a folder, not a link; move it away and install again")
  endif()
  string(RANDOM LENGTH 8 suffix)
  set(temporary "${link}.new-${suffix}")
  file(CREATE_LINK "${target}" "${temporary}" SYMBOLIC)
  file(RENAME "${temporary}" "${link}")
  message(STATUS "Link: ${link} -> ${target}")
endfunction()

switch_link("${PELMOR_VERSION}" "${root}/lib/pelmor/current")
switch_link("../lib/pelmor/current/bin/pelmor" "${root}/bin/pelmor")

set(PELMOR_EXEC "\"${program}\"")
set(entry "${root}/share/applications/com.torqa.pelmor.desktop")
configure_file("${PELMOR_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
message(STATUS "Installing: ${entry}")
