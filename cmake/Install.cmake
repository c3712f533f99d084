# Installing vomb as a desktop program: the program, its menu entry and its icons in the
# hicolor theme. The saved inputs live beside the program, so only a prefix that its user can
# write (the Makefile's default, ~/.local) keeps them from run to run.
include(GNUInstallDirs)

install(TARGETS vomb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(_vomb_desktop ${PROJECT_SOURCE_DIR}/desktop)
foreach(_size 16 32 48)
  install(FILES ${_vomb_desktop}/icons/vomb-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME vomb.png)
endforeach()
install(FILES ${_vomb_desktop}/vomb.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(CODE "
  set(VOMB_DESKTOP_IN \"${_vomb_desktop}/vomb.desktop.in\")
  set(VOMB_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VOMB_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntry.cmake)
# Deferred to the end of the top-level folder, so that the list follows every install rule.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
               CALL install SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallList.cmake)
