# Install-time part of cmake/Install.cmake: writes the menu entry for the prefix being installed
# to. Needs VOMB_DESKTOP_IN, VOMB_BINDIR, VOMB_DATADIR, VOMB_APP_ID, VOMB_DISPLAY_NAME and
# VOMB_PACKAGE, set by the
# rule that includes it.

if(VOMB_PACKAGE)
  # A package puts the program on every session's PATH.
  set(VOMB_DESKTOP_EXEC "vomb")
else()
  # The menu entry names the program by its full installed path: ~/.local/bin is often not on a
  # desktop session's PATH, and the prefix is only known now (cmake --install --prefix).
  set(_bin "${CMAKE_INSTALL_PREFIX}/${VOMB_BINDIR}/vomb")
  # Exec quoting: inside double quotes, " ` $ and \ take a backslash, and the entry's string
  # escaping doubles that backslash.
  string(REGEX REPLACE [=[(["`$\])]=] [=[\\\\\1]=] _quoted "${_bin}")
  set(VOMB_DESKTOP_EXEC "\"${_quoted}\"")
endif()
# Written straight to its place: each prefix gets its own entry, even from parallel installs.
set(_entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VOMB_DATADIR}/applications/${VOMB_APP_ID}.desktop")
message(STATUS "Installing: ${_entry}")
configure_file("${VOMB_DESKTOP_IN}" "${_entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_entry}")
