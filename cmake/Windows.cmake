# The Windows programs' own parts: resources (icon, version information, manifest), the window
# program's GUI subsystem, and the font the window is drawn for, carried inside the program.
enable_language(RC)

set(VOMB_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
set(VOMB_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(VOMB_RC_MANIFEST "${PROJECT_BINARY_DIR}/windows/vomb.manifest")
configure_file(${PROJECT_SOURCE_DIR}/windows/vomb.manifest ${VOMB_RC_MANIFEST} @ONLY)

# windows/version.rc.in made into NAME.rc for the program file NAME.exe and added to it.
function(vomb_windows_resources target description icon)
  set(VOMB_RC_NAME ${target})
  set(VOMB_RC_FILE ${target}.exe)
  set(VOMB_RC_DESCRIPTION "${description}")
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

vomb_windows_resources(vomb-calc "vomb batch tax calculator" "")
# The programs ship without their symbol tables.
target_link_options(vomb-calc PRIVATE $<$<CONFIG:Release>:-s>)

if(TARGET vomb)
  set_target_properties(vomb PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(vomb PRIVATE $<$<CONFIG:Release>:-s>)
  vomb_windows_resources(vomb "Taxes and contributions of an individual entrepreneur"
                         "${PROJECT_SOURCE_DIR}/windows/vomb.ico")
  find_file(VOMB_FONT_FILE DejaVuSansCondensed.ttf
            PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  get_filename_component(_vomb_font_dir ${VOMB_FONT_FILE} DIRECTORY)
  qt_add_resources(vomb fonts PREFIX /fonts BASE ${_vomb_font_dir} FILES ${VOMB_FONT_FILE})
endif()
