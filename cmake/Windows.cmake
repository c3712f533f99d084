# The Windows programs' own parts: resources (icon, version information, manifest) and the window
# program's GUI subsystem. What the program carries as any on a static Qt: cmake/Carried.cmake.
enable_language(RC)

# Windows numbers a version in four parts; the fourth, a build number, is not used.
set(VOMB_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(VOMB_VERSION_QUAD "${PROJECT_VERSION}.0")
set(VOMB_RC_MANIFEST "${PROJECT_BINARY_DIR}/windows/vomb.manifest")
# The product's facts for the installer (scripts/build-windows hands the file to makensis).
configure_file(${PROJECT_SOURCE_DIR}/windows/product.nsh.in ${PROJECT_BINARY_DIR}/windows/product.nsh
               @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/windows/vomb.manifest ${VOMB_RC_MANIFEST} @ONLY)

# windows/version.rc.in made into NAME.rc for the program file NAME.exe and added to it, with
# the file's description in English and in Russian.
function(vomb_windows_resources target description description_ru icon)
  set(VOMB_RC_NAME ${target})
  set(VOMB_RC_FILE ${target}.exe)
  set(VOMB_RC_DESCRIPTION "${description}")
  set(VOMB_RC_DESCRIPTION_RU "${description_ru}")
  if(icon)
    set(VOMB_RC_ICON "1 ICON \"${icon}\"")
    set(VOMB_RC_ICON_LINE "icon,")
  else()
    set(VOMB_RC_ICON "")
    set(VOMB_RC_ICON_LINE "")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/windows/version.rc.in
                 ${PROJECT_BINARY_DIR}/windows/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/windows/${target}.rc)
  set_property(SOURCE ${PROJECT_BINARY_DIR}/windows/${target}.rc APPEND PROPERTY
               OBJECT_DEPENDS ${VOMB_RC_MANIFEST} ${PROJECT_SOURCE_DIR}/windows/vomb.ico)
endfunction()

# For every program linked against the static Qt. Qt 6.4's Windows plugin refers to its
# DirectWrite font database, and its Windows print engine to that database's font engine, both of
# which the static mingw build of QtGui leaves out; only the fontengine=directwrite platform option
# would make them. The references are bound to abort(): no program here asks for that engine, so
# the print engine never meets one of its fonts.
set(VOMB_WINDOWS_QT_LINK_OPTIONS -Wl,--defsym,_ZN31QWindowsDirectWriteFontDatabaseC1Ev=abort
    -Wl,--defsym,_ZNK29QWindowsFontEngineDirectWrite11createHFONTEv=abort)

vomb_windows_resources(vomb-calc "vomb batch tax calculator" "Пакетный расчёт налогов vomb" "")
# The programs ship without their symbol tables.
target_link_options(vomb-calc PRIVATE $<$<CONFIG:Release>:-s>)

if(TARGET vomb)
  set_target_properties(vomb PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(vomb PRIVATE $<$<CONFIG:Release>:-s>)
  target_link_options(vomb PRIVATE ${VOMB_WINDOWS_QT_LINK_OPTIONS})
  vomb_windows_resources(vomb "Taxes and contributions of an individual entrepreneur"
                         "Налоги и взносы индивидуального предпринимателя"
                         "${PROJECT_SOURCE_DIR}/windows/vomb.ico")
endif()

# The installer, made with the portable programs (make windows): makensis packs vomb-calc.exe and
# the installed kind of vomb.exe, which keeps the inputs in %APPDATA%\vomb. That one is a build
# of its own (the preset windows-installed) in installed/ of this build, run as a step of this one.
if(TARGET vomb AND NOT VOMB_INSTALLED)
  find_program(VOMB_MAKENSIS makensis REQUIRED)
  include(${CMAKE_CURRENT_LIST_DIR}/InstalledVariant.cmake)
  vomb_installed_variant(windows-installed VOMB_WINDOWS_QT)

  # vomb-calc.exe beside vomb.exe at the top of the build, as the portable edition is handed out.
  set(_vomb_calc ${PROJECT_BINARY_DIR}/vomb-calc.exe)
  add_custom_command(OUTPUT ${_vomb_calc}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vomb-calc> ${_vomb_calc}
    DEPENDS vomb-calc $<TARGET_FILE:vomb-calc>
    VERBATIM)

  # The licences of everything the programs carry: vomb's, Qt's and its bundled libraries', the
  # DejaVu font's, and those of the mingw-w64 and GCC runtime code linked in.
  set(_vomb_licenses ${PROJECT_BINARY_DIR}/licenses)
  set(_vomb_copyrights /usr/share/doc/fonts-dejavu-extra/copyright
      /usr/share/doc/mingw-w64-common/copyright /usr/share/doc/gcc-mingw-w64-base/copyright)
  add_custom_command(OUTPUT ${_vomb_licenses}/vomb-LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_vomb_licenses}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_vomb_licenses}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${VOMB_WINDOWS_QT}/licenses ${_vomb_licenses}/Qt
    COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-dejavu-extra/copyright
            ${_vomb_licenses}/DejaVu-fonts-copyright.txt
    COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/mingw-w64-common/copyright
            ${_vomb_licenses}/mingw-w64-copyright.txt
    COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/gcc-mingw-w64-base/copyright
            ${_vomb_licenses}/GCC-runtime-copyright.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${_vomb_licenses}/vomb-LICENSE.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${_vomb_copyrights}
    VERBATIM)

  set(VOMB_INSTALLER ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}-setup.exe)
  add_custom_command(OUTPUT ${VOMB_INSTALLER}
    COMMAND ${VOMB_MAKENSIS} -V2 -DPRODUCT=${PROJECT_BINARY_DIR}/windows/product.nsh
            -DOUTFILE=${VOMB_INSTALLER} -DPROGRAM=${VOMB_INSTALLED_PROGRAM}
            -DCALC=${_vomb_calc} -DLICENSES=${_vomb_licenses}
            -DPROGRAM_ICON=${PROJECT_SOURCE_DIR}/windows/vomb.ico
            ${PROJECT_SOURCE_DIR}/windows/installer.nsi
    DEPENDS ${PROJECT_SOURCE_DIR}/windows/installer.nsi ${PROJECT_BINARY_DIR}/windows/product.nsh
            ${PROJECT_SOURCE_DIR}/windows/vomb.ico ${VOMB_INSTALLED_PROGRAM}
            ${_vomb_licenses}/vomb-LICENSE.txt ${_vomb_calc} vomb_installed
    VERBATIM)
  add_custom_target(installer ALL DEPENDS ${VOMB_INSTALLER})
endif()
