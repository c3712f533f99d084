# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the posix
# thread model, which std::thread and Qt need). Programs link statically: they import only DLLs
# every Windows has, and Wine runs them without any mingw runtime beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(VOMB_CROSS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VOMB_CROSS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VOMB_CROSS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VOMB_CROSS_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VOMB_CROSS_TRIPLET})
# The static Qt for Windows (scripts/build-qt windows prints its folder) is a root of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VOMB_WINDOWS_QT)
if(VOMB_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VOMB_WINDOWS_QT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs the tests, through a runner that repeats a run Wine itself lost (tests/cross/wine_run.sh);
# they are listed when CTest runs, under the test's own Wine prefix.
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/cross/wine_run.sh
                       ABSOLUTE)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
# Debian has no Windows builds of the optional test libraries (MPFR): none are found.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${VOMB_CROSS_TRIPLET}/lib/pkgconfig)

# No libstdc++, libgcc or winpthread DLL beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Qt's build tools (moc, rcc, uic) come from the host's Qt, whose CMake files Debian keeps in its
# multiarch folder.
set(QT_HOST_PATH /usr)
if(NOT DEFINED QT_HOST_PATH_CMAKE_DIR)
  execute_process(COMMAND gcc -print-multiarch OUTPUT_VARIABLE _vomb_host_multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${_vomb_host_multiarch}/cmake)
endif()
