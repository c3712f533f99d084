# Installing vomb as a desktop program: the program, its menu entry and its icons in the
# hicolor theme. Per user (the Makefile's default, ~/.local), the saved inputs stay beside the
# program. VOMB_PACKAGE installs for a system package instead (debian/rules): /usr, a menu
# entry that names the program plainly, the batch calculator, AppStream metainfo and man pages,
# and no list of installed files, since the package manager keeps that.
# Everything but the programs is the component "desktop": the self-contained program's tarball
# and .rpm take that component alone and their own build of the programs (scripts/pack-linux).
include(GNUInstallDirs)

option(VOMB_PACKAGE "Install as a system package" OFF)
# The product's facts (VOMB_APP_ID, VOMB_DISPLAY_NAME, …) come from cmake/Product.cmake.

install(TARGETS vomb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(_vomb_desktop ${PROJECT_SOURCE_DIR}/desktop)
foreach(_size 16 32 48)
  install(FILES ${_vomb_desktop}/icons/vomb-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME vomb.png COMPONENT desktop)
endforeach()
install(FILES ${_vomb_desktop}/vomb.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desktop)

install(CODE "
  set(VOMB_DESKTOP_IN \"${_vomb_desktop}/vomb.desktop.in\")
  set(VOMB_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VOMB_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(VOMB_APP_ID \"${VOMB_APP_ID}\")
  set(VOMB_DISPLAY_NAME \"${VOMB_DISPLAY_NAME}\")
  set(VOMB_PACKAGE \"${VOMB_PACKAGE}\")
" COMPONENT desktop)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntry.cmake COMPONENT desktop)

if(VOMB_PACKAGE)
  install(TARGETS vomb-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(${_vomb_desktop}/vomb.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/${VOMB_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${VOMB_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
  foreach(_page vomb.1 vomb-calc.1)
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${_page}.in ${PROJECT_BINARY_DIR}/man/${_page} @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/man/${_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT desktop)
  endforeach()
else()
  # Deferred to the end of the top-level folder, so that the list follows every install rule.
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
                 CALL install SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallList.cmake)
endif()
