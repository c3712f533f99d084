# vomb_installed_variant(PRESET QT_VARIABLE): the installed kind of vomb, which keeps the inputs
# in the user's data folder, as a build of its own (the configure preset PRESET, handed the static
# Qt this build names in QT_VARIABLE) in installed/ of this build, run as a step of this one: the
# target vomb_installed. Sets VOMB_INSTALLED_PROGRAM to the program it makes.
include(ExternalProject)
function(vomb_installed_variant preset qt_variable)
  set(folder ${PROJECT_BINARY_DIR}/installed)
  set(program ${folder}/vomb${CMAKE_EXECUTABLE_SUFFIX})
  # Always built: it is the same sources, so any change here is one there.
  ExternalProject_Add(vomb_installed
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${folder}
    CONFIGURE_COMMAND ${CMAKE_COMMAND} --preset ${preset} -S ${PROJECT_SOURCE_DIR} -B ${folder}
                      -G ${CMAKE_GENERATOR} -D${qt_variable}=${${qt_variable}}
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${program})
  set(VOMB_INSTALLED_PROGRAM ${program} PARENT_SCOPE)
endfunction()
