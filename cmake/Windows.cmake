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
