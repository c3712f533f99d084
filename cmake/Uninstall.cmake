# Removes what an install into PREFIX put there, by the list that install left in it.
# Usage: cmake -DPREFIX=<prefix> -P cmake/Uninstall.cmake
# The saved inputs (bin/vomb.dat beside the program, share/vomb/vomb.dat) were never installed
# and stay.
if(NOT PREFIX)
  message(FATAL_ERROR "Usage: cmake -DPREFIX=<prefix> -P Uninstall.cmake")
endif()
set(_list "${PREFIX}/share/vomb/installed-files")
if(NOT EXISTS "${_list}")
  message(FATAL_ERROR "vomb is not installed in ${PREFIX}: ${_list} is missing")
endif()
file(STRINGS "${_list}" _files)
foreach(_file IN LISTS _files)
  if(IS_SYMLINK "${_file}" OR EXISTS "${_file}")
    message(STATUS "Removing: ${_file}")
    file(REMOVE "${_file}")
  endif()
endforeach()
# Only the folder that is vomb's own goes with its files, and only once empty: in ~/.local it is
# also the user's data folder, where an installed build keeps the inputs. Shared ones (bin, the
# icon theme's folders) may hold other programs' files now or later.
file(GLOB _left LIST_DIRECTORIES true "${PREFIX}/share/vomb/*")
if(NOT _left)
  file(REMOVE_RECURSE "${PREFIX}/share/vomb")
endif()
