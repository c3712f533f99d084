# Install-time: the list of what was installed, kept in the installed tree itself. The build
# folder's install_manifest.txt names only the latest install from that build, whatever its
# prefix; uninstalling reads this list instead (cmake/Uninstall.cmake). Needs VOMB_DATADIR.
set(_list "${CMAKE_INSTALL_PREFIX}/${VOMB_DATADIR}/vomb/installed-files")
set(_lines "")
foreach(_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  # A staged install (DESTDIR) lists the paths the files will have once in place.
  if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "")
    string(LENGTH "$ENV{DESTDIR}" _n)
    string(SUBSTRING "${_file}" 0 ${_n} _head)
    if(_head STREQUAL "$ENV{DESTDIR}")
      string(SUBSTRING "${_file}" ${_n} -1 _file)
    endif()
  endif()
  string(APPEND _lines "${_file}\n")
endforeach()
string(APPEND _lines "${_list}\n")
message(STATUS "Installing: $ENV{DESTDIR}${_list}")
file(WRITE "$ENV{DESTDIR}${_list}" "${_lines}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "$ENV{DESTDIR}${_list}")
