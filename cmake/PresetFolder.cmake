# Prints the build folder of configure preset PRESET, its binaryDir in CMakePresets.json, relative
# to the source tree: each folder is written there alone, and the Makefile and the scripts ask.
#   cmake -DPRESET=default -P cmake/PresetFolder.cmake        prints build
get_filename_component(_source ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
file(READ ${_source}/CMakePresets.json _presets)
string(JSON _count LENGTH "${_presets}" configurePresets)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE ${_last})
  string(JSON _name GET "${_presets}" configurePresets ${_i} name)
  if(_name STREQUAL PRESET)
    string(JSON _folder ERROR_VARIABLE _error GET "${_presets}" configurePresets ${_i} binaryDir)
    if(NOT _error)
      string(REPLACE "\${sourceDir}/" "" _folder "${_folder}")
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${_folder}")
      return()
    endif()
  endif()
endforeach()
message(FATAL_ERROR "CMakePresets.json has no configure preset ${PRESET} with a binaryDir of its own")
